// The document sheet as a user waits on it: opened through the common
// property-sheet host to its first page (nothing parked, and with the
// context cache warm), and opened and closed with OK through to the output
// device mode, beside the cold context open they stand on.
#include "build_paths.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window_script.h"
#include "settings/settings_block.h"
#include "ui/ui_entry.h"

#include "bench/bench_printer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace {

struct BenchMachine : BenchPrinterMachine {
    BenchMachine() {
        std::string why;
        zelp::platform::InstallPropertySheetHost(root, &why);
        // The language module of this build, where the driver's files are.
        for (const char16_t* folder : {u"C:\\Windows\\System32\\spool\\drivers\\x64",
                                       u"C:\\Windows\\System32\\spool\\drivers\\x64\\3"}) {
            std::string dir;
            zelp::platform::MapPath(folder, dir);
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            std::filesystem::copy_file(ZELP_BINARY_DIR "/lib/ZL186RUS.DLL", dir + "/ZL186RUS.DLL",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    ~BenchMachine() { StgFlushContextCaches(TRUE); }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

std::u16string gName = u"ZELP Bench";

// Opens the document sheet; with ok the user presses OK at once, else the
// sheet is closed as soon as its first page is shown.
LONG RunSheet(HANDLE printer, std::vector<BYTE>& output, bool ok) {
    zelp::platform::ClearWindowLog();
    if (ok) {
        zelp::platform::WindowScript script;
        zelp::platform::ParseWindowScript("click IDOK\n", script, nullptr);
        zelp::platform::StartWindowScript(std::move(script));
    }
    const LONG r = UiDocumentProperties(nullptr, printer, gName.data(),
                                        reinterpret_cast<DEVMODEW*>(output.data()), nullptr,
                                        DM_PROMPT | DM_OUT_BUFFER);
    zelp::platform::StopWindowScript();
    return r;
}

void BM_ContextOpen_Cold(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    for (auto _ : state) {
        state.PauseTiming();
        StgFlushContextCaches(TRUE);
        state.ResumeTiming();
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        benchmark::DoNotOptimize(ctx);
        StgCloseContext(ctx);
    }
    StgFlushContextCaches(TRUE);
}

void BM_DocumentSheet_FirstPage_Cold(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    std::vector<BYTE> output(StgDevmodeSize);
    for (auto _ : state) {
        state.PauseTiming();
        StgFlushContextCaches(TRUE);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunSheet(printer, output, false));
    }
    StgFlushContextCaches(TRUE);
}

void BM_DocumentSheet_FirstPage_Warm(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    std::vector<BYTE> output(StgDevmodeSize);
    StgFlushContextCaches(TRUE);
    RunSheet(printer, output, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunSheet(printer, output, false));
    }
    StgFlushContextCaches(TRUE);
}

void BM_DocumentSheet_OkToOutputDevmode(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    std::vector<BYTE> output(StgDevmodeSize);
    StgFlushContextCaches(TRUE);
    for (auto _ : state) {
        if (RunSheet(printer, output, true) != IDOK) {
            state.SkipWithError("the sheet did not end with OK");
            break;
        }
    }
    StgFlushContextCaches(TRUE);
}

BENCHMARK(BM_ContextOpen_Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentSheet_FirstPage_Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentSheet_FirstPage_Warm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentSheet_OkToOutputDevmode)->Unit(benchmark::kMicrosecond);

} // namespace
