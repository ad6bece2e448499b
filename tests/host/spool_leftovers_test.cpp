// A print killed at any point of its job, or stopped by a full disk, leaves
// nothing in the queue once the spooler starts again: no part file
// ("NNNNN.TMP") and no job that can never print.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include "platform/spooler/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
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

// The ids "job list NAME" shows, or none when the printer is gone.
std::vector<std::string> ListedJobs(const std::string& printer) {
    std::vector<std::string> ids;
    const HostResult list = RunHost({"job", "list", printer});
    std::size_t at = 0;
    while (list.status == 0 && at < list.out.size()) {
        const std::size_t end = list.out.find('\n', at);
        const std::string line = list.out.substr(at, end - at);
        const std::size_t digits = line.find_first_not_of("0123456789");
        if (digits > 0 && digits != std::string::npos && line[digits] == ' ')
            ids.push_back(line.substr(0, digits));
        at = end == std::string::npos ? list.out.size() : end + 1;
    }
    return ids;
}

// The machine's registry files and the spool folder, kept and put back
// between the kills (the driver files stay as they are).
class SpoolSnapshot {
  public:
    SpoolSnapshot(const std::string& root, const std::string& spool) : root_(root), spool_(spool) {
        for (const auto& e : fs::directory_iterator(root_))
            if (e.path().filename().string().rfind("registry.db", 0) == 0)
                registry_.emplace_back(e.path().string(), zelp::test::ReadHostFile(e.path()));
        for (const auto& e : fs::directory_iterator(spool_))
            spooled_.emplace_back(e.path().string(), zelp::test::ReadHostFile(e.path()));
    }
    void Restore() const {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root_, ec))
            if (e.path().filename().string().rfind("registry.db", 0) == 0)
                fs::remove(e.path(), ec);
        for (const auto& e : fs::directory_iterator(spool_, ec))
            fs::remove(e.path(), ec);
        for (const auto* files : {&registry_, &spooled_})
            for (const auto& [path, bytes] : *files)
                zelp::test::WriteHostFile(path, bytes);
    }

  private:
    std::string root_, spool_;
    std::vector<std::pair<std::string, std::string>> registry_, spooled_;
};

// A printer's deletion or a job's cancel killed after the spooler's records
// changed leaves spool files of jobs that are gone (a held job's key among
// them); the next start of the spooler removes those, and only those.
TEST_F(SpoolLeftoversTest, AKilledDeleteOrCancelLeavesNoSpoolFileOfNoJob) {
    if (ZELP_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the crash point is preloaded into plain builds only";
    const std::string spare = "Spare";
    ASSERT_EQ(RunHost({"printer", "add", spare, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                       "--libs", ZELP_BINARY_DIR "/lib"})
                  .status,
              0);
    for (const std::string& printer : {kPrinter, spare, kPrinter, spare})
        ASSERT_EQ(RunHost({"print", printer}).status, 0) << printer;
    ASSERT_EQ(Files(".SPL").size(), 4u);
    const SpoolSnapshot snapshot(machine.root(), spool_);
    struct Case {
        const char* name;
        std::vector<std::string> command;
        bool recordsFirst; // kills before the records changed leave the printer
    } cases[] = {
        {"printer delete", {"printer", "delete", spare}, true},
        {"job cancel", {"job", "cancel", "4"}, false},
    };
    const std::string countFile =
        (fs::temp_directory_path() / ("spool-count-" + std::to_string(getpid()))).string();
    for (const Case& c : cases) {
        snapshot.Restore();
        const HostResult whole =
            RunHost(c.command, Preloaded({"ZELP_CRASH_COUNT_FILE=" + countFile}));
        ASSERT_EQ(whole.status, 0) << c.name << ": " << whole.both();
        const long calls = std::atol(zelp::test::ReadHostFile(countFile).c_str());
        std::remove(countFile.c_str());
        int killed = 0, leftBehind = 0;
        for (const bool late : {false, true}) {
            // From the last call back to the change of the records.
            for (long at = calls + 8; at >= 1; --at) {
                snapshot.Restore();
                const HostResult r = RunHost(
                    c.command, Preloaded({"ZELP_CRASH_AT=" + std::to_string(at),
                                          std::string("ZELP_CRASH_AFTER=") + (late ? "1" : "0")}));
                if (r.status == 0)
                    continue; // the run got past its last call
                ++killed;
                const std::size_t left = Files(".SPL").size();
                const HostResult next = RunHost({"printer", "show", kPrinter});
                EXPECT_EQ(next.status, 0) << next.both();
                std::vector<std::string> owned;
                for (const std::string& printer : {kPrinter, spare})
                    for (const std::string& id : ListedJobs(printer)) {
                        char leaf[32];
                        std::snprintf(leaf, sizeof leaf, "%05d.SPL", std::atoi(id.c_str()));
                        owned.push_back(leaf);
                    }
                std::vector<std::string> files = Files(".SPL");
                std::sort(files.begin(), files.end());
                std::sort(owned.begin(), owned.end());
                EXPECT_EQ(files, owned) << c.name << " killed " << (late ? "after" : "before")
                                        << " call " << at << " of " << calls;
                leftBehind += left > owned.size() ? 1 : 0;
                if (c.recordsFirst && !ListedJobs(spare).empty())
                    break; // killed before the printer's records went
            }
        }
        EXPECT_GT(killed, 0) << c.name;
        std::printf("[ spool kills ] %s: %ld calls, %d kills, %d left a spool file of no job\n",
                    c.name, calls, killed, leftBehind);
    }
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
