// The interface library's entry points without dialogs: a device
// capability asked afresh (nothing parked) and again within the capability
// cache's 500 ms, and document properties without a dialog beside the
// cached context open they stand on.
#include "ui/ui_entry.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/settings_block.h"

#include "bench/bench_printer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A derived destructor runs before that of its base, so the cached contexts are dropped while the
// printer they were opened on still exists.
struct BenchMachine : BenchPrinterMachine {
    ~BenchMachine() { StgFlushContextCaches(TRUE); }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// Not const, so that data() yields a writable pointer for the calls below.
std::u16string gName = u"ZELP Bench";

void BM_DeviceCaps_First(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    for (auto _ : state) {
        // The flush is needed before every timed call, or the second pass would find what the
        // first one left. Pausing the timer keeps its cost out of the figure.
        state.PauseTiming();
        StgFlushContextCaches(TRUE);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            UiDeviceCapabilities(printer, gName.data(), DC_PAPERS, nullptr, nullptr));
    }
    StgFlushContextCaches(TRUE);
}

void BM_DeviceCaps_RepeatedWithin500ms(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    StgFlushContextCaches(TRUE);
    // This untimed call fills the cache, so that the first timed one is already a repeat.
    UiDeviceCapabilities(printer, gName.data(), DC_PAPERS, nullptr, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            UiDeviceCapabilities(printer, gName.data(), DC_PAPERS, nullptr, nullptr));
    }
    StgFlushContextCaches(TRUE);
}

// DM_OUT_BUFFER without a prompt flag asks for the settings to be written to output and for no
// dialog. The cache is flushed once, ahead of the loop, so only the first pass starts from an
// empty one.
void BM_DocumentProperties_NoDialog(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    std::vector<BYTE> output(StgDevmodeSize);
    StgFlushContextCaches(TRUE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(UiDocumentProperties(nullptr, printer, gName.data(),
                                                      reinterpret_cast<DEVMODEW*>(output.data()),
                                                      nullptr, DM_OUT_BUFFER));
    }
    StgFlushContextCaches(TRUE);
}

void BM_ContextOpen_Cached(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    StgFlushContextCaches(TRUE);
    for (auto _ : state) {
        // The open uses the same DM_OUT_BUFFER mode as the document properties benchmark, which
        // keeps the two comparable. The close belongs to the timed pass, since a context has to be
        // given back before the next open can reuse it.
        SettingContext* ctx =
            StgOpenDocPropsContext(printer, printer, nullptr, kKindDocProps, DM_OUT_BUFFER);
        benchmark::DoNotOptimize(ctx);
        StgCloseContext(ctx);
    }
    // The machine is shared by the benchmarks of this program part, so nothing cached is left for
    // the next one.
    StgFlushContextCaches(TRUE);
}

BENCHMARK(BM_DeviceCaps_First);
BENCHMARK(BM_DeviceCaps_RepeatedWithin500ms);
BENCHMARK(BM_DocumentProperties_NoDialog);
BENCHMARK(BM_ContextOpen_Cached);

} // namespace
