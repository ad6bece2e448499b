// A machine root of a benchmark's own with the sample driver installed and
// one printer added, removed again at the end.
#pragma once

#include "build_paths.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct BenchPrinterMachine {
    std::string root;
    std::string driverDir; // the host folder drivers are installed from
    HANDLE printer = nullptr;

    BenchPrinterMachine() {
        char pattern[] = "/tmp/zelp-bench-XXXXXX";
        root = mkdtemp(pattern);
        zelp::platform::MachineInit(root, {});
        setenv(zelp::platform::kMachineEnv, root.c_str(), 1);
        zelp::platform::MachineReset();
        zelp::platform::MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64", driverDir);
        std::filesystem::create_directories(driverDir);
        for (const char* f : {"zelpgr.dll", "zelpui.dll", "ZLP186US.HLP"}) {
            FILE* out = std::fopen((driverDir + "/" + f).c_str(), "w");
            if (out != nullptr) {
                std::fclose(out);
            }
        }
        // The sample description, so that load modes 0 to 3 have one to load.
        std::error_code ec;
        std::filesystem::copy_file(ZELP_SOURCE_DIR "/data/sample/ZLP186.ZPD",
                                   driverDir + "/ZLP186.ZPD",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        printer = AddBenchPrinter(u"ZELP Office 2070", u"ZLP186.ZPD", u"ZELP Bench");
    }

    // Installs a driver of the bench's libraries with the description file
    // `data` of the driver folder, and adds a printer of it on FILE:.
    HANDLE AddBenchPrinter(std::u16string driver, std::u16string data, std::u16string name) {
        std::u16string path = u"zelpgr.dll", config = u"zelpui.dll", help = u"ZLP186US.HLP",
                       port = u"FILE:";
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
        return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    }
    ~BenchPrinterMachine() {
        ClosePrinter(printer);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    BenchPrinterMachine(const BenchPrinterMachine&) = delete;
    BenchPrinterMachine& operator=(const BenchPrinterMachine&) = delete;
};

// The yardstick of the interface's figures: a context opened (load mode 1)
// and released again, served from the context cache after the first round.
inline void BenchCachedContextOpen(benchmark::State& state, HANDLE printer) {
    StgFlushContextCaches(TRUE);
    for (auto _ : state) {
        SettingContext* ctx =
            StgOpenContextLoadMode(printer, printer, nullptr, 1 | kModeReuseAnyMode, kKindGeneral);
        if (ctx == nullptr) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(ctx->settings);
        StgFreeContext(ctx, kCloseRelease);
    }
    StgFlushContextCaches(TRUE);
}
