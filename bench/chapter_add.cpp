// What a chapter costs an application: 500 chapters added one status call
// at a time through a settings-interface session, next to the yardstick of
// one context opened from the cache.  The sample printer is installed as a
// user installs it (zelphost printer add), so that its set-up made the
// printer's work folder and driver ini where the chapter list is kept.
// Figures, all from one run:
//   BM_CachedContextOpen   the yardstick;
//   BM_ChapterAdds/500     the 500 adds, with counters
//     add_first_us / add_last_us  mean time of one add at entries 1-50 and
//                                 451-500 (equal when an add costs one entry,
//                                 not the list),
//     late_over_early             their ratio,
//     open_us, adds_over_open     the yardstick measured in the same run and
//                                 the 500 adds' time over it,
//     add_over_open               the mean time of one add over it.
#include "api/api_session.h"
#include "api/api_status.h"
#include "api/api_status_item_records.h"
#include "api/api_status_layouts.h"
#include "build_paths.h"
#include "config/cfg_paths.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/spooler/spooler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kPrinterAnsi = "ZELP Sample 186";
constexpr const char16_t* kPrinter = u"ZELP Sample 186";
constexpr DWORD kAdds = 500;
constexpr DWORD kWindow = 50; // entries per window of the early and late figures
constexpr DWORD kBreak = 1;
constexpr INT kChapterVersion = 16; // the interface version the chapter records need
constexpr INT kYardstickOpens = 20000;

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Runs zelphost with the arguments on the bench's machine; its exit code.
int RunHost(std::vector<std::string> args) {
    const std::string program = std::string(ZELP_BINARY_DIR) + "/bin/zelphost";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

struct SampleMachine {
    std::string root;
    HANDLE printer = nullptr;
    std::string failure;

    SampleMachine() {
        char pattern[] = "/tmp/zelp-bench-XXXXXX";
        root = mkdtemp(pattern);
        zelp::platform::MachineInit(root, {});
        setenv(zelp::platform::kMachineEnv, root.c_str(), 1);
        zelp::platform::MachineReset();
        if (RunHost({"printer", "add", kPrinterAnsi, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"}) != 0) {
            failure = "zelphost printer add failed";
            return;
        }
        std::u16string name = kPrinter;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) {
            failure = "the sample printer does not open";
            return;
        }
        // Room for the chapters, as the printer's administrator gives it.
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        if (ctx == nullptr || !WritePrivateProfileStringW(kPrinter, u"ChapterMax", u"511",
                                                          CfgGetDriverIniPath(ctx))) {
            failure = "no driver ini to give the chapter limit";
        }
        if (ctx != nullptr) {
            StgCloseContext(ctx);
        }
        StgFlushContextCaches(TRUE);
    }
    ~SampleMachine() {
        StgFlushContextCaches(TRUE);
        if (printer != nullptr) {
            ClosePrinter(printer);
        }
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    SampleMachine(const SampleMachine&) = delete;
    SampleMachine& operator=(const SampleMachine&) = delete;
};

SampleMachine& Machine() {
    static SampleMachine machine;
    return machine;
}

bool OpenCached(HANDLE printer) {
    SettingContext* ctx =
        StgOpenContextLoadMode(printer, printer, nullptr, 1 | kModeReuseAnyMode, kKindGeneral);
    if (ctx == nullptr) {
        return false;
    }
    benchmark::DoNotOptimize(ctx->settings);
    StgFreeContext(ctx, kCloseRelease);
    return true;
}

// One context opened from the cache and released again: the mean of many.
double YardstickMicroseconds(HANDLE printer) {
    StgFlushContextCaches(TRUE);
    OpenCached(printer); // the first open fills the cache
    const auto start = Clock::now();
    for (INT i = 0; i < kYardstickOpens; ++i) {
        OpenCached(printer);
    }
    const double each = Microseconds(Clock::now() - start) / kYardstickOpens;
    StgFlushContextCaches(TRUE);
    return each;
}

void BM_CachedContextOpen(benchmark::State& state) {
    SampleMachine& machine = Machine();
    if (!machine.failure.empty()) {
        state.SkipWithError(machine.failure.c_str());
        return;
    }
    StgFlushContextCaches(TRUE);
    for (auto _ : state) {
        if (!OpenCached(machine.printer)) {
            state.SkipWithError("open failed");
            break;
        }
    }
    StgFlushContextCaches(TRUE);
}

void BM_ChapterAdds(benchmark::State& state) {
    SampleMachine& machine = Machine();
    if (!machine.failure.empty()) {
        state.SkipWithError(machine.failure.c_str());
        return;
    }
    const auto adds = static_cast<DWORD>(state.range(0));
    std::vector<double> each(adds);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const INT version = ApiCheckApiVersion(kPrinterAnsi);
        const DWORD handle = ApiEnable(kPrinterAnsi);
        const ApiInitRecord init{0, kChapterVersion};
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
        ApiSetStatus(handle, StatusItem::ChapterList, &clear, nullptr, 0);
        state.ResumeTiming();
        const auto start = Clock::now();
        for (DWORD page = 1; page <= adds; ++page) {
            ChapterStatusRecord add{};
            add.revision = 2;
            add.enabled = 1;
            add.operation = 1;
            add.page = page;
            add.kind = kBreak;
            const auto before = Clock::now();
            if (ApiSetStatus(handle, StatusItem::ChapterList, &add, nullptr, 0) < 0) {
                const std::string why = "chapter " + std::to_string(page) +
                                        " was refused, last error " +
                                        std::to_string(ApiGetLastError(handle));
                state.SkipWithError(why.c_str());
                ApiDisable(handle);
                return;
            }
            each[page - 1] += Microseconds(Clock::now() - before);
        }
        total += Microseconds(Clock::now() - start);
        state.PauseTiming();
        ChapterStatusRecord count{};
        const INT size = ApiGetStatus(handle, StatusItem::ChapterList, &count, 2);
        ApiDisable(handle);
        if (size <= 0 || count.count != adds) {
            state.SkipWithError(
                ("the list holds " + std::to_string(count.count) + " chapters").c_str());
            return;
        }
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    const DWORD window = std::min(kWindow, adds);
    double early = 0, late = 0;
    for (DWORD i = 0; i < window; ++i) {
        early += each[i];
        late += each[adds - window + i];
    }
    early /= window * runs;
    late /= window * runs;
    const double open = YardstickMicroseconds(machine.printer);
    state.counters["add_first_us"] = early;
    state.counters["add_last_us"] = late;
    state.counters["late_over_early"] = late / early;
    state.counters["open_us"] = open;
    state.counters["adds_over_open"] = total / runs / open;
    state.counters["add_over_open"] = total / runs / adds / open;
}

} // namespace

BENCHMARK(BM_CachedContextOpen);
// 500 adds is the figure; 100 beside it shows whether an add costs in
// proportion to the list (500 would take more than five times as long).
BENCHMARK(BM_ChapterAdds)->Arg(100)->Arg(kAdds)->Unit(benchmark::kMillisecond)->Iterations(1);
