// What binding and filling the pages of the document property sheet costs,
// beside opening the context itself from the context cache: the ratio of
// the two runs is the figure to watch.
#include "bench/bench_printer.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "settings/item_access.h"
#include "settings/item_record.h"
#include "uicommon/ui_control_binding.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct BenchMachine : BenchPrinterMachine {
    ~BenchMachine() { StgFlushContextCaches(TRUE); }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// Reads every bound control's value the way a fill does: texts as texts,
// the rest as options.
LONG_PTR FillPage(SettingContext* ctx, PageRecord& page, std::vector<WCHAR>& text) {
    LONG_PTR sum = 0;
    for (SHORT c = 0; c < page.controlCount; ++c) {
        ControlRecord& control = page.controls[c];
        if (control.item == nullptr) {
            continue;
        }
        const DWORD type = StgDescriptorType(StgItemDescriptor(control.item));
        if (StgIsAnsiType(type) || StgIsWideType(type)) {
            text.resize(StgDescriptorSize(StgItemDescriptor(control.item)) + 1);
            StgGetItemText(ctx, control.item, text.data());
            sum += text[0];
        } else {
            sum += StgGetControlOption(ctx, &control);
        }
    }
    return sum;
}

void Run(benchmark::State& state, bool bindAndFill) {
    HANDLE printer = Machine().printer;
    if (printer == nullptr) {
        state.SkipWithError("no printer");
        return;
    }
    StgFlushContextCaches(TRUE);
    std::vector<WCHAR> text;
    for (auto _ : state) {
        SettingContext* ctx =
            StgOpenContextLoadMode(printer, printer, nullptr, 1 | kModeReuseAnyMode, kKindGeneral);
        if (ctx == nullptr) {
            state.SkipWithError("open failed");
            return;
        }
        if (bindAndFill) {
            // A parked context keeps its binding: forget it so that every
            // round binds again.
            for (WORD p = 0; p < ctx->pages.count; ++p) {
                for (SHORT c = 0; c < ctx->pages.first[p].controlCount; ++c) {
                    ctx->pages.first[p].controls[c].ruleNode = nullptr;
                }
            }
            for (WORD p = 0; p < ctx->pages.count; ++p) {
                PageRecord& page = ctx->pages.first[p];
                if ((page.flags & kPageDocument) == 0) {
                    continue;
                }
                UiBindControls(ctx, &page);
                benchmark::DoNotOptimize(FillPage(ctx, page, text));
            }
        }
        benchmark::DoNotOptimize(ctx->settings);
        StgFreeContext(ctx, kCloseRelease);
    }
    StgFlushContextCaches(TRUE);
}

void BM_OpenCached(benchmark::State& state) {
    Run(state, false);
}
void BM_OpenCachedBindFillDocumentPages(benchmark::State& state) {
    Run(state, true);
}

BENCHMARK(BM_OpenCached);
BENCHMARK(BM_OpenCachedBindFillDocumentPages);

} // namespace
