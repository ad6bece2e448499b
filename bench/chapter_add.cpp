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

struct BenchMachine : BenchPrinterMachine {
    BenchMachine() {
        // The interface version of the model, and room for the chapters.
        std::string dir;
        zelp::platform::MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64", dir);
        if (FILE* out = std::fopen((dir + "/ZLMODEL1.ini").c_str(), "w")) {
            std::fputs("[ZUDAVAZ]\r\nZUDAVAZVer=16\r\n", out);
            std::fclose(out);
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

void BM_ChapterAdds500(benchmark::State& state) {
    Machine();
    for (auto _ : state) {
        state.PauseTiming();
        ApiCheckApiVersion(kPrinterAnsi);
        const DWORD handle = ApiEnable(kPrinterAnsi);
        const ApiInitRecord init{0, 16};
        ApiInit(1, &init);
        ChapterStatusRecord clear{};
        clear.revision = 2;
        clear.operation = 3; // delete all
        ApiSetStatus(handle, kChapterItem, &clear, nullptr, 0);
        state.ResumeTiming();
        for (DWORD page = 1; page <= kAdds; ++page) {
            ChapterStatusRecord add{};
            add.revision = 2;
            add.enabled = 1;
            add.operation = 1;
            add.page = page;
            add.kind = kBreak;
            if (ApiSetStatus(handle, kChapterItem, &add, nullptr, 0) < 0) {
                state.SkipWithError("a chapter add was refused");
                break;
            }
        }
        state.PauseTiming();
        ApiDisable(handle);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CachedContextOpen);
BENCHMARK(BM_ChapterAdds500)->Unit(benchmark::kMillisecond);
