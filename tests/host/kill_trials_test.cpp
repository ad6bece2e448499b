// Writers killed at every write, flush, rename and removal they make: the
// file a user or the driver reads back is afterwards exactly the old one or
// exactly the new one, never a mix, and the next writer clears what the
// killed one left beside it.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace kill_trials_test {

namespace {

namespace fs = std::filesystem;

const std::string kPrinter = "ZELP Sample 186";

struct TrialCounts {
    int old = 0;
    int fresh = 0;
    int torn = 0;
};

// One writer under test: what makes the machine ready, the command killed,
// and the files it replaces (machine paths).
struct KillCase {
    const char* name;
    std::vector<std::string> command;
    std::vector<std::u16string> files;
    // Makes the state before the command (the "old" files); may run commands.
    std::function<void(zelp::test::TempMachine&)> prepare;
};

class KillTrialsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }

    // The file's bytes, or "<none>" when it does not exist.
    std::string Snapshot(const std::u16string& file) {
        const std::string host = machine.Host(file);
        if (!fs::exists(host)) {
            return "<none>";
        }
        return zelp::test::ReadHostFile(host);
    }
    void Restore(const std::u16string& file, const std::string& bytes) {
        const std::string host = machine.Host(file);
        std::error_code ec;
        if (bytes == "<none>") {
            fs::remove(host, ec);
        } else {
            zelp::test::WriteHostFile(host, bytes);
        }
    }

    static std::vector<std::string> CrashEnv(long at, const std::string& countFile,
                                             bool after = false) {
        return {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB,
                "ZELP_CRASH_AT=" + std::to_string(at), "ZELP_CRASH_COUNT_FILE=" + countFile,
                std::string("ZELP_CRASH_AFTER=") + (after ? "1" : "0"),
                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    }

    // Temporary files left in the folders of the files.
    std::vector<std::string> Leftovers(const KillCase& c) {
        std::vector<std::string> out;
        for (const std::u16string& file : c.files) {
            const fs::path folder = fs::path(machine.Host(file)).parent_path();
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec)) {
                const std::string leaf = e.path().filename().string();
                if (leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, ".tmp") == 0) {
                    out.push_back(e.path().string());
                }
            }
        }
        return out;
    }

    // Runs the command once whole, then killed before and after each of its
    // counted calls in turn, and sorts the files each kill leaves.
    TrialCounts Run(const KillCase& c) {
        TrialCounts counts;
        c.prepare(machine);
        std::vector<std::string> before;
        for (const std::u16string& file : c.files) {
            before.push_back(Snapshot(file));
        }
        const std::string countFile =
            (fs::temp_directory_path() / ("crash-count-" + std::to_string(getpid()))).string();
        HostResult whole = RunHost(c.command, CrashEnv(-1, countFile));
        EXPECT_EQ(whole.status, 0) << c.name << ": " << whole.both();
        std::vector<std::string> after;
        for (const std::u16string& file : c.files) {
            after.push_back(Snapshot(file));
        }
        const std::string count = zelp::test::ReadHostFile(countFile);
        std::remove(countFile.c_str());
        const long calls = std::atol(count.c_str());
        EXPECT_GT(calls, 0) << c.name;
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_NE(before[i], after[i]) << c.name << ": the command changes nothing";
        }
        // The number of calls varies a little from run to run (the registry
        // database's own bookkeeping): the kills go on until a run ends by
        // itself, before and after each call.
        const long limit = 4 * calls + 64;
        for (const bool late : {false, true}) {
            for (long at = 1; at <= limit; ++at) {
                for (size_t i = 0; i < c.files.size(); ++i) {
                    Restore(c.files[i], before[i]);
                }
                const HostResult killed = RunHost(c.command, CrashEnv(at, "/dev/null", late));
                if (killed.status == 0) {
                    break; // the run got past its last call
                }
                for (size_t i = 0; i < c.files.size(); ++i) {
                    const std::string now = Snapshot(c.files[i]);
                    if (now == before[i]) {
                        ++counts.old;
                    } else if (now == after[i]) {
                        ++counts.fresh;
                    } else {
                        ++counts.torn;
                        ADD_FAILURE()
                            << c.name << ": killed " << (late ? "after" : "before") << " call "
                            << at << " of about " << calls << " leaves neither file";
                    }
                }
            }
        }
        // The next whole run clears what the killed ones left.
        for (size_t i = 0; i < c.files.size(); ++i) {
            Restore(c.files[i], before[i]);
        }
        whole = RunHost(c.command);
        EXPECT_EQ(whole.status, 0) << c.name << ": " << whole.both();
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(Snapshot(c.files[i]), after[i]) << c.name;
        }
        EXPECT_EQ(Leftovers(c), std::vector<std::string>{}) << c.name;
        std::printf("[ kill trials ] %s: %ld calls; old %d, new %d, torn %d\n", c.name, calls,
                    counts.old, counts.fresh, counts.torn);
        return counts;
    }
};

const std::string kFile = "C:\\Users\\office.zst";
const std::u16string kFileW = u"C:\\Users\\office.zst";

// A settings file saved before the printer's copies changed to 4: the next
// save differs from it.
void SavedThenChanged(zelp::test::TempMachine& machine) {
    ASSERT_EQ(RunHost({"settings-file", "save", kPrinter, kFile}).status, 0);
    const std::string host = machine.Host(kFileW);
    const std::string saved = zelp::test::ReadHostFile(host);
    std::string changed = saved;
    const size_t at = changed.find("dmCopies=1\r\n");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 12, "dmCopies=4\r\n");
    // Changed by hand, the file loads without its check line, as an older
    // version's does.
    const size_t check = changed.find("ZstCheck=");
    if (check != std::string::npos)
        changed.erase(check, changed.find('\n', check) + 1 - check);
    zelp::test::WriteHostFile(host, changed);
    const HostResult load = RunHost({"settings-file", "load", kPrinter, kFile});
    ASSERT_EQ(load.status, 0) << load.both();
    zelp::test::WriteHostFile(host, saved);
}

TEST_F(KillTrialsTest, SettingsFileSaveLeavesTheOldOrTheNewFile) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the crash point is preloaded into plain builds only";
#endif
    const KillCase cases[] = {
        {"settings-file save over a file",
         {"settings-file", "save", kPrinter, kFile},
         {kFileW},
         SavedThenChanged},
        {"settings-file save to a new name",
         {"settings-file", "save", kPrinter, "C:\\Users\\fresh.zst"},
         {u"C:\\Users\\fresh.zst"},
         [](zelp::test::TempMachine&) {}},
    };
    for (const KillCase& c : cases) {
        const TrialCounts counts = Run(c);
        EXPECT_EQ(counts.torn, 0) << c.name;
        EXPECT_GT(counts.old, 0) << c.name;
        EXPECT_GT(counts.fresh, 0) << c.name;
    }
}

} // namespace

} // namespace kill_trials_test
