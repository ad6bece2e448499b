// What a chapter costs an application: 500 chapters added one status call
// at a time through a settings-interface session, next to the yardstick of
// one context opened from the cache.  The ratio of the two times is the
// figure: each add costs in proportion to one entry, not to the list.
#include "api/api_session.h"
#include "api/api_status.h"
#include "api/api_status_item_records.h"
#include "api/api_status_layouts.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "settings/context_cache.h"

#include "bench/bench_printer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kPrinterAnsi = "ZELP Bench";
constexpr DWORD kChapterItem = 67;
constexpr DWORD kAdds = 500;
constexpr DWORD kBreak = 1;
constexpr INT kChapterVersion = 16; // the interface version the chapter records need

struct BenchMachine : BenchPrinterMachine {
    BenchMachine() {
        // The interface version of the model, and room for the chapters.
        std::string dir;
        zelp::platform::MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64", dir);
        // Beside the driver's files as the spooler keeps them (version 3).
        for (const std::string& folder : {dir, dir + "/3"}) {
            if (FILE* out = std::fopen((folder + "/ZLMODEL1.ini").c_str(), "w")) {
                std::fputs("[ZUDAVAZ]\r\nZUDAVAZVer=16\r\n", out);
                std::fclose(out);
            }
        }
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        if (ctx != nullptr) {
            CfgWriteIniString(u"ZELP Bench", u"ChapterMax", u"511", CfgGetDriverIniPath(ctx));
            StgCloseContext(ctx);
        }
        StgFlushContextCaches(TRUE);
    }
    ~BenchMachine() { StgFlushContextCaches(TRUE); }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void BM_CachedContextOpen(benchmark::State& state) {
    BenchCachedContextOpen(state, Machine().printer);
}

void BM_ChapterAdds(benchmark::State& state) {
    Machine();
    for (auto _ : state) {
        state.PauseTiming();
        const INT version = ApiCheckApiVersion(kPrinterAnsi);
        const DWORD handle = ApiEnable(kPrinterAnsi);
        const ApiInitRecord init{0, 16};
        const INT initialised = ApiInit(1, &init);
        if (version < kChapterVersion || handle == 0 || initialised != 1) {
            const std::string why = "no session: version " + std::to_string(version) + ", handle " +
                                    std::to_string(handle) + ", init " +
                                    std::to_string(initialised);
            state.SkipWithError(why.c_str());
            return;
        }
        ChapterStatusRecord clear{};
        clear.revision = 2;
        clear.operation = 3; // delete all
        ApiSetStatus(handle, kChapterItem, &clear, nullptr, 0);
        state.ResumeTiming();
        const auto adds = static_cast<DWORD>(state.range(0));
        for (DWORD page = 1; page <= adds; ++page) {
            ChapterStatusRecord add{};
            add.revision = 2;
            add.enabled = 1;
            add.operation = 1;
            add.page = page;
            add.kind = kBreak;
            if (ApiSetStatus(handle, kChapterItem, &add, nullptr, 0) < 0) {
                const std::string why = "chapter " + std::to_string(page) +
                                        " was refused, last error " +
                                        std::to_string(ApiGetLastError(handle));
                state.SkipWithError(why.c_str());
                ApiDisable(handle);
                return;
            }
        }
        state.PauseTiming();
        ApiDisable(handle);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CachedContextOpen);
// 500 adds is the figure; 100 beside it shows whether an add costs in
// proportion to the list (500 would take more than five times as long).
BENCHMARK(BM_ChapterAdds)->Arg(100)->Arg(kAdds)->Unit(benchmark::kMillisecond);
