// What a settings context costs: opening and releasing one for a printer,
// built afresh each time (the release frees it) and served from the context
// cache (the release parks it for the next open), in load modes 1 and 4.
#include "settings/context_open.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "settings/context_cache.h"
#include "settings/item_access.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A machine root of its own with the sample driver and one printer.
struct BenchMachine {
    std::string root;
    HANDLE printer = nullptr;

    BenchMachine() {
        char pattern[] = "/tmp/zelp-bench-XXXXXX";
        root = mkdtemp(pattern);
        zelp::platform::MachineInit(root, {});
        setenv(zelp::platform::kMachineEnv, root.c_str(), 1);
        zelp::platform::MachineReset();
        std::u16string driver = u"ZELP Office 2070", path = u"zelpgr.dll", config = u"zelpui.dll",
                       data = u"ZLP186.ZPD", help = u"ZLP186US.HLP", name = u"ZELP Bench",
                       port = u"FILE:";
        std::string dir;
        zelp::platform::MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64", dir);
        std::filesystem::create_directories(dir);
        for (const char* f : {"zelpgr.dll", "zelpui.dll", "ZLP186US.HLP"}) {
            FILE* out = std::fopen((dir + "/" + f).c_str(), "w");
            if (out != nullptr) {
                std::fclose(out);
            }
        }
        // The sample description, so that load modes 0 to 3 have one to load.
        std::error_code ec;
        std::filesystem::copy_file(ZELP_SOURCE_DIR "/data/sample/ZLP186.ZPD", dir + "/ZLP186.ZPD",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = driver.data();
        info.pDriverPath = path.data();
        info.pDataFile = data.data();
        info.pConfigFile = config.data();
        info.pHelpFile = help.data();
        AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES);
        PRINTER_INFO_2W p{};
        p.pPrinterName = name.data();
        p.pPortName = port.data();
        p.pDriverName = driver.data();
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    }
    ~BenchMachine() {
        StgFlushContextCaches(TRUE);
        ClosePrinter(printer);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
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
