// What a settings context costs: opening and releasing one for a printer,
// built afresh each time (the release frees it) and served from the context
// cache (the release parks it for the next open), in load modes 1 and 4.
#include "context/context_open.h"
#include "context/context_cache.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"

#include "bench/bench_printer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The sample printer's machine; parked contexts are flushed before it goes.
struct BenchMachine : BenchPrinterMachine {
    ~BenchMachine() { StgFlushContextCaches(TRUE); }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void OpenAndRelease(benchmark::State& state, WORD mode, DWORD closeType) {
    HANDLE printer = Machine().printer;
    if (printer == nullptr) {
        state.SkipWithError("no printer");
        return;
    }
    StgFlushContextCaches(TRUE);
    for (auto _ : state) {
        SettingContext* ctx = StgOpenContextLoadMode(printer, printer, nullptr, mode, kKindGeneral);
        if (ctx == nullptr) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(ctx->settings);
        StgFreeContext(ctx, closeType);
    }
    StgFlushContextCaches(TRUE);
}

void BM_OpenFresh_LoadMode1(benchmark::State& state) {
    OpenAndRelease(state, 1 | kModeReuseAnyMode, kCloseFreeNow);
}
void BM_OpenCached_LoadMode1(benchmark::State& state) {
    OpenAndRelease(state, 1 | kModeReuseAnyMode, kCloseRelease);
}
void BM_OpenFresh_LoadMode4(benchmark::State& state) {
    OpenAndRelease(state, 4, kCloseRelease); // load mode 4 is never parked
}

BENCHMARK(BM_OpenFresh_LoadMode1);
BENCHMARK(BM_OpenCached_LoadMode1);
BENCHMARK(BM_OpenFresh_LoadMode4);

} // namespace
