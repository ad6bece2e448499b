// A machine root of a benchmark's own with the sample driver installed and
// one printer added, removed again at the end.
#pragma once

#include "build_paths.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "settings/context_cache.h"
#include "settings/context_open.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct BenchPrinterMachine {
    std::string root;
    HANDLE printer = nullptr;

    BenchPrinterMachine() {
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
