// The merge-and-validate pipeline as every entry point runs it: an
// application's device mode merged into a printer's settings context, on
// the sample printer and on a large generated description (the shape the
// rule-evaluator benchmarks use), by the document-properties road and by
// the device-capabilities road.
#include "config/cfg_devmode_merge.h"
#include "context/context_open.h"
#include "description/desc_cache.h"
#include "description/node_queries.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/private_devmode.h"

#include "bench/bench_printer.h"
#include "bench/desc_generator.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The printer's description replaced by text (the sample one when empty).
void UseDescription(const std::string& text) {
    if (text.empty()) {
        return;
    }
    // The staged copy and the installed one.
    for (const char16_t* folder : {u"C:\\Windows\\System32\\spool\\drivers\\x64",
                                   u"C:\\Windows\\System32\\spool\\drivers\\x64\\3"}) {
        std::string dir;
        zelp::platform::MapPath(folder, dir);
        std::ofstream(dir + "/ZLP186.ZPD", std::ios::binary | std::ios::trunc) << text;
    }
    DscFreeImageCache();
}

void RunMerge(benchmark::State& state, const std::string& description, DWORD flags) {
    BenchPrinterMachine machine;
    UseDescription(description);
    SettingContext* ctx =
        StgOpenContextLoadMode(machine.printer, machine.printer, nullptr, kLoadFull, kKindGeneral);
    if (ctx == nullptr || ctx->settings == nullptr) {
        state.SkipWithError("the printer's settings did not open");
        StgFreeContext(ctx, kCloseFreeNow);
        return;
    }
    // The caller's device mode: the printer's own with a few fields changed
    // as an application changes them.
    const auto fresh = std::make_unique<SettingsBlock>(*ctx->settings);
    std::vector<BYTE> input(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
    {
        SettingsBlock* own = ctx->settings;
        auto scratch = std::make_unique<SettingsBlock>(*own);
        ctx->settings = scratch.get();
        StgSetItem(ctx, SettingItem::dmCopies, 3);      // dmCopies
        StgSetItem(ctx, SettingItem::dmOrientation, 2); // landscape
        StgSetItem(ctx, SettingItem::dmDuplex, 2);      // two-sided
        StgSetItem(
            ctx, SettingItem::dmFields,
            static_cast<LONG_PTR>(StgGetItem(ctx, SettingItem::dmFields) | 0x1101)); // the fields
        std::memcpy(input.data(), scratch->bytes, StgDevmodeSize);
        ctx->settings = own;
    }
    for (auto _ : state) {
        *ctx->settings = *fresh;
        benchmark::DoNotOptimize(StgMergeDevmode(ctx, input.data(), input.size(), flags));
    }
    int nodes = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        nodes += DscFindItemNode(ctx, static_cast<DWORD>(ctx->items.first[i].id)) != nullptr;
    }
    state.counters["items_with_rules"] = nodes;
    state.counters["merges"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    StgFreeContext(ctx, kCloseFreeNow);
}

void BM_MergeSampleDocProps(benchmark::State& state) {
    RunMerge(state, {}, kRoadDocProps | 0xA);
}
BENCHMARK(BM_MergeSampleDocProps)->Unit(benchmark::kMicrosecond);

void BM_MergeSampleDeviceCaps(benchmark::State& state) {
    RunMerge(state, {}, kRoadDeviceCaps);
}
BENCHMARK(BM_MergeSampleDeviceCaps)->Unit(benchmark::kMicrosecond);

void BM_MergeLargeDocProps(benchmark::State& state) {
    RunMerge(state, zelp::bench::GenerateDescription({}), kRoadDocProps | 0xA);
}
BENCHMARK(BM_MergeLargeDocProps)->Unit(benchmark::kMicrosecond);

void BM_MergeLargeDeviceCaps(benchmark::State& state) {
    RunMerge(state, zelp::bench::GenerateDescription({}), kRoadDeviceCaps);
}
BENCHMARK(BM_MergeLargeDeviceCaps)->Unit(benchmark::kMicrosecond);

} // namespace
