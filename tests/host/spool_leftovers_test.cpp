// A print killed at any point of its job, or stopped by a full disk, leaves
// nothing in the queue once the spooler starts again: no part file
// ("NNNNN.TMP") and no job that can never print.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include "platform/spooler/spooler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace spool_leftovers_test {

namespace {

namespace fs = std::filesystem;

const std::string kPrinter = "ZELP Sample 186";
constexpr DWORD kJobsLooked = 400; // more job ids than the trials make

class SpoolLeftoversTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        spool_ = machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS");
        fs::create_directories(spool_);
    }
    // The files of the spool folder whose names end so.
    std::vector<std::string> Files(const std::string& ending) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(spool_, ec)) {
            const std::string leaf = e.path().filename().string();
            if (leaf.size() > ending.size() &&
                leaf.compare(leaf.size() - ending.size(), ending.size(), ending) == 0)
                out.push_back(leaf);
        }
        return out;
    }
    // The ids of the printer's jobs that are not complete, as this process
    // (a spooler starting) sees them.
    std::vector<DWORD> UnfinishedJobs() const {
        std::vector<DWORD> out;
        std::u16string name(kPrinter.begin(), kPrinter.end());
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) {
            ADD_FAILURE() << "cannot open the printer";
            return out;
        }
        for (DWORD id = 1; id <= kJobsLooked; ++id) {
            std::vector<BYTE> info(4096);
            DWORD needed = 0;
            if (GetJobW(printer, id, 1, info.data(), static_cast<DWORD>(info.size()), &needed) &&
                (reinterpret_cast<JOB_INFO_1W*>(info.data())->Status & JOB_STATUS_COMPLETE) == 0)
                out.push_back(id);
        }
        ClosePrinter(printer);
        return out;
    }
    static std::vector<std::string> Preloaded(std::vector<std::string> env) {
        env.push_back(std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB);
        env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
        return env;
    }
    std::string spool_;
};

TEST_F(SpoolLeftoversTest, APrintKilledAnywhereLeavesNothingAfterTheNextStart) {
    if (ZELP_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the crash point is preloaded into plain builds only";
    const std::string countFile =
        (fs::temp_directory_path() / ("spool-count-" + std::to_string(getpid()))).string();
    const HostResult whole =
        RunHost({"print", kPrinter}, Preloaded({"ZELP_CRASH_COUNT_FILE=" + countFile}));
    ASSERT_EQ(whole.status, 0) << whole.both();
    const long calls = std::atol(zelp::test::ReadHostFile(countFile).c_str());
    std::remove(countFile.c_str());
    ASSERT_GT(calls, 0);
    int killed = 0;
    int leftBehind = 0; // kills after which a part file stood before the next start
    for (const bool late : {false, true}) {
        for (long at = 1; at <= calls + 8; ++at) {
            const HostResult r =
                RunHost({"print", kPrinter},
                        Preloaded({"ZELP_CRASH_AT=" + std::to_string(at),
                                   std::string("ZELP_CRASH_AFTER=") + (late ? "1" : "0")}));
            if (r.status == 0)
                break;
            ++killed;
            leftBehind += Files(".TMP").empty() ? 0 : 1;
            // The next command that opens a printer starts the spooler.
            const HostResult next = RunHost({"printer", "show", kPrinter});
            EXPECT_EQ(next.status, 0) << next.both();
            EXPECT_EQ(Files(".TMP"), std::vector<std::string>{})
                << "killed " << (late ? "after" : "before") << " call " << at;
        }
    }
    EXPECT_GT(killed, 0);
    std::printf("[ spool kills ] %ld calls, %d kills, %d left a part file\n", calls, killed,
                leftBehind);
    EXPECT_EQ(UnfinishedJobs(), std::vector<DWORD>{});
}

TEST_F(SpoolLeftoversTest, APrintOnAFullDiskSaysSoAndLeavesNoJob) {
    if (ZELP_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the full disk is preloaded into plain builds only";
    ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
    const std::vector<std::string> spooled = Files(".SPL");
    const HostResult full = RunHost(
        {"print", kPrinter}, Preloaded({"ZELP_DISK_FULL_IN=" + fs::canonical(spool_).string()}));
    EXPECT_NE(full.status, 0) << full.both();
    EXPECT_NE(full.err.find("the disk is full"), std::string::npos) << full.both();
    EXPECT_EQ(Files(".TMP"), std::vector<std::string>{});
    EXPECT_EQ(Files(".SPL"), spooled);
    // Neither the failed process nor a spooler starting afterwards keeps a
    // job that can never print.
    EXPECT_EQ(UnfinishedJobs(), std::vector<DWORD>{});
    ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
    EXPECT_EQ(Files(".SPL").size(), spooled.size() + 1);
}

} // namespace

} // namespace spool_leftovers_test
