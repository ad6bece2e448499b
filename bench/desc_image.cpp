// What a printer's description costs a process: a fresh compile of the
// description (compile, flatten, check, relocate), a load of its compiled
// file (read, check, relocate), and a hit in the process cache; for the
// sample printer and for a printer with the large generated description
// (300 items x 8 options, 5,000 rules).
#include "build_paths.h"
#include "config/cfg_locks.h"
#include "description/desc_cache.h"
#include "description/desc_compile.h"
#include "description/desc_compiled_file.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "settings/library_memory.h"

#include "bench/bench_printer.h"
#include "bench/desc_generator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A machine root of its own with the sample description's printer and a
// printer of the large generated description.
struct BenchMachine {
    BenchPrinterMachine machine;
    HANDLE printer = machine.printer;
    HANDLE largePrinter = nullptr;
    WorkArea work{};
    SettingContext ctx{};
    SettingContext largeCtx{};
    const char16_t* data = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD";
    const char16_t* largeData = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLPLARGE.ZPD";

    BenchMachine() {
        if (FILE* out = std::fopen((machine.driverDir + "/ZLPLARGE.ZPD").c_str(), "w")) {
            std::string text = zelp::bench::GenerateDescription(zelp::bench::DescShape{});
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        ctx.printer = ctx.driverPrinter = printer;
        ctx.work = &work;
        work.useMutex = 1;
        largePrinter = machine.AddBenchPrinter(u"ZELP Large", u"ZLPLARGE.ZPD", u"ZELP Bench Large");
        largeCtx = ctx;
        largeCtx.printer = largeCtx.driverPrinter = largePrinter;
    }
    ~BenchMachine() {
        DscFreeImageCache();
        ClosePrinter(largePrinter);
    }
};

BenchMachine& Machine() {
    static BenchMachine* machine = new BenchMachine;
    return *machine;
}

void FreshCompile(benchmark::State& state, SettingContext& ctx, const char16_t* data) {
    for (auto _ : state) {
        DescImage* image = DscCompileImage(&ctx, data, FALSE);
        if (image == nullptr) {
            state.SkipWithError("the description does not compile");
            return;
        }
        benchmark::DoNotOptimize(image);
        DscFreeMemory(image);
    }
}

void CompiledFileLoad(benchmark::State& state, SettingContext& ctx) {
    DscFreeImageCache();
    if (DscLoadDescription(&ctx) == nullptr) { // writes the compiled file
        state.SkipWithError("no description");
        return;
    }
    for (auto _ : state) {
        DscFreeImageCache(); // every load misses the cache and reads the file
        if (DscLoadDescription(&ctx) == nullptr || DscGetLoadCounters().fileLoads != 1) {
            state.SkipWithError("the compiled file was not used");
            return;
        }
    }
}

void ProcessCacheHit(benchmark::State& state, SettingContext& ctx) {
    DscFreeImageCache();
    DscLoadDescription(&ctx);
    for (auto _ : state)
        benchmark::DoNotOptimize(DscLoadDescription(&ctx));
    if (DscGetLoadCounters().cacheHits == 0)
        state.SkipWithError("the cache was not used");
}

void FreshCompile(benchmark::State& state) {
    FreshCompile(state, Machine().ctx, Machine().data);
}
void CompiledFileLoad(benchmark::State& state) {
    CompiledFileLoad(state, Machine().ctx);
}
void ProcessCacheHit(benchmark::State& state) {
    ProcessCacheHit(state, Machine().ctx);
}
void FreshCompileLarge(benchmark::State& state) {
    FreshCompile(state, Machine().largeCtx, Machine().largeData);
}
void CompiledFileLoadLarge(benchmark::State& state) {
    CompiledFileLoad(state, Machine().largeCtx);
}

BENCHMARK(FreshCompile)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompiledFileLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessCacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreshCompileLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompiledFileLoadLarge)->Unit(benchmark::kMicrosecond);

} // namespace
// The steps of a compiled-file load, one by one.
namespace {

void StepDataFileName(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state)
        DscFreeMemory(DscGetDataFileName(m.printer));
}

void StepGlobalMutex(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        CfgLockGlobalMutex(&m.ctx);
        CfgUnlockGlobalMutex(&m.ctx);
    }
}

void StepReadCompiledFile(benchmark::State& state) {
    BenchMachine& m = Machine();
    DscFreeImageCache();
    DscLoadDescription(&m.ctx); // writes the compiled file
    for (auto _ : state) {
        DWORD n = 0;
        void* block = DscReadBcsFile(m.data, &n);
        if (block == nullptr) {
            state.SkipWithError("no compiled file");
            break;
        }
        DscFreeMemory(block);
    }
}

void StepProbeVersion(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        WCHAR v[15] = {};
        DscProbeFileVersion(m.data, v);
    }
}

void StepCheckImage(benchmark::State& state, const char16_t* data) {
    DWORD n = 0;
    void* b = DscReadBcsFile(data, &n);
    for (auto _ : state) {
        DscRelocationPlan p{};
        if (!DscCheckImage(b, n, &p)) {
            state.SkipWithError("no compiled file");
            break;
        }
        DscFreeRelocationPlan(&p);
    }
    state.counters["image_bytes"] = n;
    DscFreeMemory(b);
}

void StepCheckImage(benchmark::State& state) {
    StepCheckImage(state, Machine().data);
}

// The check of the large description's compiled file, and reading it.
void StepCheckImageLarge(benchmark::State& state) {
    DscFreeImageCache();
    DscLoadDescription(&Machine().largeCtx); // writes the compiled file
    StepCheckImage(state, Machine().largeData);
}

// The check of the large image as a load runs it: relocating in the same
// walk, on a fresh copy of the file's bytes each time.  pause: the copy is
// left out of the time (pausing the clock costs more than the copy);
// otherwise the copy is timed too, and relocate false times it alone.
void RelocateImageLarge(benchmark::State& state, bool pause, bool relocate) {
    DscFreeImageCache();
    DscLoadDescription(&Machine().largeCtx);
    DWORD n = 0;
    void* file = DscReadBcsFile(Machine().largeData, &n);
    void* copy = DscAllocUnfilled(n);
    if (file == nullptr || copy == nullptr) {
        state.SkipWithError("no compiled file");
    } else {
        for (auto _ : state) {
            if (pause)
                state.PauseTiming();
            std::memcpy(copy, file, n);
            if (pause)
                state.ResumeTiming();
            if (relocate && !DscRelocateImage(copy)) {
                state.SkipWithError("the image was refused");
                break;
            }
            benchmark::ClobberMemory();
        }
    }
    DscFreeMemory(copy);
    DscFreeMemory(file);
}

void StepRelocateImageLarge(benchmark::State& state) {
    RelocateImageLarge(state, true, true);
}

void StepCopyAndRelocateImageLarge(benchmark::State& state) {
    RelocateImageLarge(state, false, true);
}

void StepCopyImageLarge(benchmark::State& state) {
    RelocateImageLarge(state, false, false);
}

void StepReadCompiledFileLarge(benchmark::State& state) {
    DscFreeImageCache();
    DscLoadDescription(&Machine().largeCtx);
    for (auto _ : state) {
        DWORD n = 0;
        DscFreeMemory(DscReadBcsFile(Machine().largeData, &n));
    }
}

BENCHMARK(StepDataFileName)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepGlobalMutex)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepReadCompiledFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepProbeVersion)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCheckImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCheckImageLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepRelocateImageLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepReadCompiledFileLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCopyAndRelocateImageLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCopyImageLarge)->Unit(benchmark::kMicrosecond);

} // namespace
