// What the settings of a context cost: the block build alone, from the
// defaults and by adopting a stored device mode, and one validation pass
// over every item.  The cold open (a new context, the whole block build)
// and the warm open (from the context cache) are in context_open.cpp.
#include "config/cfg_settings_build.h"

#include "config/cfg_device_config.h"
#include "config/cfg_font_lists.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_build.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "description/item_validate.h"
#include "platform/kernel/memory.h"
#include "platform/spooler/spooler.h"

#include "bench/bench_printer.h"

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

SettingContext* Open(WORD mode) {
    return StgOpenContextLoadMode(Machine().printer, Machine().printer, nullptr, mode,
                                  kKindGeneral);
}

// Stores (or, with null, removes) the printer's default device mode.
void StoreDevmode(const BYTE* devmode) {
    HANDLE printer = Machine().printer;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        return;
    }
    std::vector<BYTE> copy;
    if (devmode != nullptr) {
        copy.assign(devmode, devmode + StgDevmodeSize);
    }
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode =
        copy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(copy.data());
    SetPrinterW(printer, 2, info.data(), 0);
}

void BuildBlock(benchmark::State& state, bool stored, INT mode) {
    SettingContext* ctx = Open(3);
    if (ctx == nullptr) {
        state.SkipWithError("open failed");
        return;
    }
    StoreDevmode(stored ? ctx->settings->bytes : nullptr);
    for (auto _ : state) {
        SettingsBlock* block = StgBuildSettingsBlock(ctx, mode);
        benchmark::DoNotOptimize(block);
        GlobalFree(block);
    }
    StoreDevmode(nullptr);
    StgFreeContext(ctx, kCloseFreeNow);
}

void BM_BuildBlockFromDefaults(benchmark::State& state) {
    BuildBlock(state, false, 1);
}
void BM_BuildBlockAdoptingStoredDevmode(benchmark::State& state) {
    BuildBlock(state, true, 1);
}

void BM_ValidateEveryItem(benchmark::State& state) {
    SettingContext* ctx = Open(3);
    if (ctx == nullptr) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        StgValidateAllItems(ctx->settings, ctx, kPassKeep);
    }
    StgFreeContext(ctx, kCloseFreeNow);
}

BENCHMARK(BM_BuildBlockFromDefaults);
BENCHMARK(BM_BuildBlockAdoptingStoredDevmode);
BENCHMARK(BM_ValidateEveryItem);

} // namespace
