// The gate of every printer entry point: the first-use check of a printer
// that is already set up, against a context open served from the cache
// (what the entry point does next).  On a plain machine and on a terminal
// server whose user copy is current.
#include "config/cfg_locks.h"
#include "context/context_cache.h"
#include "install/inst_first_use.h"
#include "install/inst_setup.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"

#include "bench/bench_printer.h"

#include <benchmark/benchmark.h>

namespace {

struct BenchMachine : BenchPrinterMachine {
    BenchMachine() {
        if (printer != nullptr) {
            InstRunSpoolerSetup(printer, nullptr, kSetupDriverDefault);
        }
    }
    ~BenchMachine() { StgFlushContextCaches(TRUE); }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void TerminalServer(bool on) {
    zelp::platform::MachineFacts facts = zelp::platform::Facts();
    facts.terminalServer = on;
    facts.osMajor = on ? 5 : 6;
    facts.osMinor = on ? 2 : 1;
    zelp::platform::WriteFacts(Machine().root, facts);
    zelp::platform::MachineReset();
    CfgResetEnvironmentCache();
}

void BM_FirstUse_SetUpPrinter(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    TerminalServer(state.range(0) != 0);
    if (state.range(0) != 0) {
        // The spooler's set-up on a terminal server leaves the machine
        // record; the first check makes the user's copy.
        InstWriteInstallRecord(printer, kInstTypeSetup, kInstRecordMachine);
        InstSyncInstallState(printer);
        InstSyncInstallState(printer);
        if (InstGetFirstUseReport()->recordState != kInstStateCurrent) {
            state.SkipWithError("the user's copy is not current");
        }
    }
    for (auto _ : state) {
        if (!InstSyncInstallState(printer)) {
            state.SkipWithError("check failed");
            break;
        }
    }
    TerminalServer(false);
}

void BM_OpenCached_LoadMode1(benchmark::State& state) {
    BenchCachedContextOpen(state, Machine().printer);
}

BENCHMARK(BM_FirstUse_SetUpPrinter)->Arg(0)->Arg(1);
BENCHMARK(BM_OpenCached_LoadMode1);

} // namespace
