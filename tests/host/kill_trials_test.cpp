// Writers killed at every write, flush, rename and removal they make: the
// file a user or the driver reads back is afterwards exactly the old one or
// exactly the new one, never a mix, and the next writer clears what the
// killed one left beside it.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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
    int kills = 0;
    int apart = 0; // kills after which the next opening showed neither state
};

// The crash point preloaded: killed before (or after) call `at`, -1 never;
// the calls counted into countFile.
std::vector<std::string> CrashEnv(long at, const std::string& countFile, bool after = false) {
    return {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB,
            "ZELP_CRASH_AT=" + std::to_string(at), "ZELP_CRASH_COUNT_FILE=" + countFile,
            std::string("ZELP_CRASH_AFTER=") + (after ? "1" : "0"),
            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
}

// One writer under test: what makes the machine ready, the command killed,
// and the files it replaces (machine paths).
struct KillCase {
    const char* name;
    std::vector<std::string> command;
    std::vector<std::u16string> files;
    // Makes the state before the command (the "old" files); may run commands.
    std::function<void(zelp::test::TempMachine&)> prepare;
    // A command that opens what the files hold together (a list and the
    // files it names); after a kill it shows the state before or after.
    std::vector<std::string> view = {};
    // What the files hold together, read without a command ("" without).
    std::function<std::string()> state = {};
    // The machine's registry is put back before each run, as the files are
    // (its database's bytes are not compared: the view says what it holds).
    bool registry = false;
    // Files and folders (a path ending in a backslash) put back before each
    // run as the files are, whose bytes are not compared.
    std::vector<std::u16string> restored = {};
    // More of the environment of every run (a clock that stands still).
    std::vector<std::string> env = {};
};

// Seconds since 1970 at which the clock of a case that dates what it
// writes stands still: every run names its files alike.
const std::string kFixedTime = "ZELP_FIXED_TIME=1797148800";

// The files of the machine's registry.
const char* const kRegistryFiles[] = {"registry.db", "registry.db-wal", "registry.db-shm",
                                      "registry.db.changes"};

// The registry's files of the machine at root, as they stand ("<none>" for
// one that is not there), and their return to such a state.
std::map<std::string, std::string> RegistrySnapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const char* leaf : kRegistryFiles) {
        const std::string path = root + "/" + leaf;
        out[path] = fs::exists(path) ? zelp::test::ReadHostFile(path) : "<none>";
    }
    return out;
}
void RegistryRestore(const std::map<std::string, std::string>& files) {
    for (const auto& [path, bytes] : files) {
        std::error_code ec;
        if (bytes == "<none>")
            fs::remove(path, ec);
        else
            zelp::test::WriteHostFile(path, bytes);
    }
}

class KillTrialsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }

    // The file's bytes, or "<none>" when it does not exist; of a folder (a
    // path ending in a backslash), each file below it by its path and bytes.
    std::string Snapshot(const std::u16string& file) {
        const std::string host = machine.Host(file);
        if (!fs::exists(host)) {
            return "<none>";
        }
        if (!file.ends_with(u'\\')) {
            return zelp::test::ReadHostFile(host);
        }
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(host)) {
            files[fs::relative(e.path(), host).string() + (e.is_directory() ? "/" : "")] =
                e.is_regular_file() ? zelp::test::ReadHostFile(e.path().string()) : "";
        }
        std::string text = "<folder>";
        for (const auto& [path, bytes] : files) {
            text += "\n" + path + " " + std::to_string(bytes.size()) + "\n" + bytes;
        }
        return text;
    }
    void Restore(const std::u16string& file, const std::string& bytes) {
        const std::string host = machine.Host(file);
        std::error_code ec;
        if (!file.ends_with(u'\\')) {
            if (bytes == "<none>") {
                fs::remove(host, ec);
            } else {
                zelp::test::WriteHostFile(host, bytes);
            }
            return;
        }
        fs::remove_all(host, ec);
        if (bytes == "<none>") {
            return;
        }
        fs::create_directories(host);
        // "<folder>", then for each entry a line "PATH SIZE" and its bytes.
        std::size_t at = bytes.find('\n');
        while (at != std::string::npos && at + 1 < bytes.size()) {
            const std::size_t end = bytes.find('\n', at + 1);
            const std::string head = bytes.substr(at + 1, end - at - 1);
            const std::size_t blank = head.rfind(' ');
            const std::string path = head.substr(0, blank);
            const std::size_t size = std::stoul(head.substr(blank + 1));
            if (path.ends_with('/')) {
                fs::create_directories(host + "/" + path);
            } else {
                fs::create_directories(fs::path(host + "/" + path).parent_path());
                zelp::test::WriteHostFile(host + "/" + path, bytes.substr(end + 1, size));
            }
            at = end + 1 + size;
            at = at < bytes.size() ? at : std::string::npos;
        }
    }

    // Temporary files left in the folders of the files.
    std::vector<std::string> Leftovers(const KillCase& c) {
        std::vector<std::string> out;
        for (const std::u16string& file : c.files) {
            if (file.ends_with(u'\\'))
                continue;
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

    // What the case's view command shows ("" without one).
    static std::string View(const KillCase& c) {
        if (c.state)
            return c.state();
        if (c.view.empty())
            return "";
        const HostResult r = RunHost(c.view);
        return std::to_string(r.status) + "\n" + r.out;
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
        const std::map<std::string, std::string> registryBefore =
            c.registry ? RegistrySnapshot(machine.root()) : std::map<std::string, std::string>{};
        std::vector<std::string> restoredBefore;
        for (const std::u16string& file : c.restored) {
            restoredBefore.push_back(Snapshot(file));
        }
        const auto putBack = [&]() {
            for (size_t i = 0; i < c.files.size(); ++i) {
                Restore(c.files[i], before[i]);
            }
            for (size_t i = 0; i < c.restored.size(); ++i) {
                Restore(c.restored[i], restoredBefore[i]);
            }
            RegistryRestore(registryBefore);
        };
        const auto env = [&c](std::vector<std::string> crash) {
            crash.insert(crash.end(), c.env.begin(), c.env.end());
            return crash;
        };
        const std::string viewOld = View(c);
        HostResult whole = RunHost(c.command, env(CrashEnv(-1, countFile)));
        EXPECT_EQ(whole.status, 0) << c.name << ": " << whole.both();
        std::vector<std::string> after;
        for (const std::u16string& file : c.files) {
            after.push_back(Snapshot(file));
        }
        const std::string viewNew = View(c);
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
                putBack();
                const HostResult killed = RunHost(c.command, env(CrashEnv(at, "/dev/null", late)));
                if (killed.status == 0) {
                    break; // the run got past its last call
                }
                ++counts.kills;
                for (size_t i = 0; i < c.files.size(); ++i) {
                    const std::string now = Snapshot(c.files[i]);
                    if (now == before[i]) {
                        ++counts.old;
                    } else if (now == after[i]) {
                        ++counts.fresh;
                    } else {
                        ++counts.torn;
                        ADD_FAILURE() << c.name << ": killed " << (late ? "after" : "before")
                                      << " call " << at << " of about " << calls
                                      << " leaves neither file: " << machine.Host(c.files[i]);
                    }
                }
                const std::string view = View(c);
                if (view != viewOld && view != viewNew) {
                    ++counts.apart;
                    ADD_FAILURE() << c.name << ": killed " << (late ? "after" : "before")
                                  << " call " << at << ", the next opening shows neither state:\n"
                                  << view;
                }
            }
        }
        // The next whole run clears what the killed ones left.
        putBack();
        whole = RunHost(c.command, env(CrashEnv(-1, "/dev/null")));
        EXPECT_EQ(whole.status, 0) << c.name << ": " << whole.both();
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(Snapshot(c.files[i]), after[i]) << c.name;
        }
        EXPECT_EQ(Leftovers(c), std::vector<std::string>{}) << c.name;
        std::printf("[ kill trials ] %s: %ld calls, %d kills; files old %d, new %d, torn %d; "
                    "opened apart %d\n",
                    c.name, calls, counts.kills, counts.old, counts.fresh, counts.torn,
                    counts.apart);
        return counts;
    }
};

// Printer adds killed at calls spread over the whole add, each bringing
// driver files that differ from those in place (so that it stages them):
// a killed add leaves its stage folder, with a replaced file moved aside
// in it, and the next whole add sweeps every one that a dead add left.
TEST_F(KillTrialsTest, APrinterAddSweepsTheStageFoldersOfKilledAdds) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the crash point is preloaded into plain builds only";
#endif
    const std::string drivers = machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    const auto stages = [&drivers]() {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(drivers)) {
            const std::string leaf = e.path().filename().string();
            if (leaf.starts_with(".zelphost-stage-") || leaf.ends_with(".replaced"))
                found.push_back(fs::relative(e.path(), drivers).string());
        }
        return found;
    };
    const std::string colour = ZELP_SOURCE_DIR "/data/sample-color";
    const std::string mono = ZELP_SOURCE_DIR "/data/sample";
    const auto add = [](const std::string& name, const std::string& dir) {
        return std::vector<std::string>{
            "printer", "add", name, "--driver-dir", dir, "--libs", ZELP_BINARY_DIR "/lib"};
    };
    const std::string countFile =
        (fs::temp_directory_path() / ("crash-count-" + std::to_string(getpid()))).string();
    ASSERT_EQ(RunHost(add("Counted", colour), CrashEnv(-1, countFile)).status, 0);
    const long calls = std::atol(zelp::test::ReadHostFile(countFile).c_str());
    std::remove(countFile.c_str());
    ASSERT_GT(calls, 0);
    constexpr int kKills = 15;
    int left = 0;
    for (int i = 0; i < kKills; ++i) {
        const long at = calls * (i + 1) / (kKills + 1);
        const HostResult killed =
            RunHost(add("Killed " + std::to_string(i), i % 2 == 0 ? mono : colour),
                    CrashEnv(at, "/dev/null"));
        left += killed.status != 0 && !stages().empty() ? 1 : 0;
    }
    EXPECT_GT(left, 0) << "no kill left a stage folder: the trial shows nothing";
    const HostResult whole = RunHost(add("Whole", mono));
    ASSERT_EQ(whole.status, 0) << whole.both();
    EXPECT_EQ(stages(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(drivers + "/ZLMODEL1.ini"));
}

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

// A settings file loaded into the printer: the printer's settings (in the
// registry) are, after a kill at any call, the old ones or the loaded ones.
TEST_F(KillTrialsTest, SettingsFileLoadLeavesTheOldOrTheLoadedSettings) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the crash point is preloaded into plain builds only";
#endif
    KillCase load{"settings-file load",
                  {"settings-file", "load", kPrinter, kFile},
                  {},
                  [](zelp::test::TempMachine& m) {
                      SavedThenChanged(m);
                      // The printer's copies differ from the file's.
                      ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=4"}).status, 0);
                  },
                  {"settings", kPrinter}};
    load.registry = true;
    const TrialCounts counts = Run(load);
    EXPECT_EQ(counts.apart, 0);
    EXPECT_GT(counts.kills, 0);
}

// A scenario is the chosen file, the list file beside it and a folder of
// the printer's work folder that the list names.  An export killed at any
// call leaves the chosen file and the list file each old or new, and the
// next opening of the settings-file dialog shows the scenario as it was or
// as the export made it: no folder written in part or with nothing naming
// it, no chosen file without its list, nothing of the export's own left in
// the folder of scenarios.
TEST_F(KillTrialsTest, ScenarioExportLeavesItsFileAndListWhole) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the crash point is preloaded into plain builds only";
#endif
    const std::u16string chosen = u"C:\\Users\\User\\scene.zst";
    const std::u16string list = u"C:\\Users\\User\\scene.lst";
    const std::u16string scenarios = u"C:\\_zelp\\zelp\\";
    const std::string cancel = machine.root() + "/cancel.script";
    zelp::test::WriteHostFile(cancel, "click IDCANCEL\n");
    // The scenario as the next opening of the dialog leaves it: the chosen
    // file, the main file its list names, the folders of scenarios and the
    // files beside them.
    const auto state = [this, chosen, list, scenarios, cancel]() {
        const HostResult opened =
            RunHost({"ui", "subdialog", kPrinter, "4009", "--script", cancel});
        std::string text = opened.status == 0 ? "" : "the dialog failed: " + opened.both();
        const std::string file = machine.Host(chosen);
        text += fs::exists(file) ? "file; " : "no file; ";
        const std::string listed = machine.Host(list);
        std::string main;
        if (fs::exists(listed)) {
            const std::string bytes = zelp::test::ReadHostFile(listed);
            const std::size_t at = bytes.find("DefaultZst=");
            if (at != std::string::npos) {
                main = bytes.substr(at + 11, bytes.find_first_of("\r\n", at) - at - 11);
            }
            const std::size_t leaf = main.rfind('\\');
            text += main.empty()
                        ? "a list naming nothing; "
                        : "a list of " +
                              main.substr(0, leaf).substr(main.rfind('\\', leaf - 1) + 1) + "; ";
        } else {
            text += "no list; ";
        }
        if (!main.empty()) {
            const std::u16string path(main.begin(), main.end());
            text += fs::exists(machine.Host(path)) ? "its main file; " : "no main file; ";
        }
        std::size_t folders = 0;
        std::string others;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(machine.Host(scenarios), ec)) {
            if (e.is_directory())
                ++folders;
            else
                others += " " + e.path().filename().string();
        }
        return text + std::to_string(folders) + " folders; other files:" + others;
    };
    const std::vector<std::string> command = {"scenario", "export", kPrinter,
                                              "C:\\Users\\User\\scene.zst"};
    const std::vector<std::string> env = {kFixedTime};
    const struct {
        const char* name;
        std::function<void(zelp::test::TempMachine&)> prepare;
    } cases[] = {
        {"scenario export to a new file",
         [](zelp::test::TempMachine&) {
             ASSERT_EQ(RunHost({"install", "files", kPrinter}).status, 0);
         }},
        // The scenario saved with the file before, then the settings
        // changed: the export replaces the file, the list and the folder.
        {"scenario export over its own scenario",
         [&command, &env](zelp::test::TempMachine&) {
             ASSERT_EQ(RunHost(command, env).status, 0);
             ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=4"}).status, 0);
         }},
    };
    for (const auto& c : cases) {
        KillCase exportCase{c.name, command, {chosen, list}, c.prepare};
        exportCase.state = state;
        exportCase.env = env;
        exportCase.restored = {scenarios};
        const TrialCounts counts = Run(exportCase);
        EXPECT_EQ(counts.torn, 0) << c.name;
        EXPECT_EQ(counts.apart, 0) << c.name;
        EXPECT_GT(counts.old, 0) << c.name;
        EXPECT_GT(counts.fresh, 0) << c.name;
        // Whole, and nothing of the export's own left beside it.
        const std::string made = state();
        EXPECT_TRUE(made.starts_with("file; a list of ") &&
                    made.ends_with("; its main file; 1 folders; other files:"))
            << c.name << ": " << made;
    }
}

// A preset is a file and its entry in the driver ini's list.  A save, a
// rename or a delete killed at any call leaves each file old or new, and
// the list the next opening shows is the old or the new one.
TEST_F(KillTrialsTest, PresetEditsLeaveTheListAndItsFilesInOneState) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the crash point is preloaded into plain builds only";
#endif
    const std::u16string ini = u"C:\\_zelp\\ZLSETTNG.ini";
    const std::u16string draft = u"C:\\_zelp\\user0000.zst";
    const std::u16string fresh = u"C:\\_zelp\\user0001.zst";
    const std::vector<std::string> list = {"preset", "list", kPrinter};
    // "Draft" saved with one copy, then the copies changed: a save over it
    // differs from it.
    const auto drafted = [](zelp::test::TempMachine&) {
        for (const std::vector<std::string>& step :
             std::vector<std::vector<std::string>>{{"devmode", kPrinter, "--set", "dmCopies=1"},
                                                   {"preset", "save", kPrinter, "Draft"},
                                                   {"devmode", kPrinter, "--set", "dmCopies=4"}})
            ASSERT_EQ(RunHost(step).status, 0) << step[0] << " " << step[1];
    };
    const auto asItIs = [](zelp::test::TempMachine&) {};
    // One after the other on one machine: each starts where the one before
    // left the list.
    const KillCase cases[] = {
        {"preset save of a new preset",
         {"preset", "save", kPrinter, "Fresh", "--comment", "new"},
         {ini, fresh},
         drafted,
         list},
        {"preset save over a preset",
         {"preset", "save", kPrinter, "Draft"},
         {draft},
         drafted,
         list},
        {"preset delete", {"preset", "delete", kPrinter, "Fresh"}, {ini, fresh}, asItIs, list},
        {"preset rename", {"preset", "rename", kPrinter, "Draft", "Quick"}, {ini}, asItIs, list},
        {"default-section save",
         {"default-section", kPrinter, "save"},
         {ini},
         asItIs,
         {"default-section", kPrinter, "show"}},
    };
    for (const KillCase& c : cases) {
        const TrialCounts counts = Run(c);
        EXPECT_EQ(counts.torn, 0) << c.name;
        EXPECT_EQ(counts.apart, 0) << c.name;
        EXPECT_GT(counts.old, 0) << c.name;
        EXPECT_GT(counts.fresh, 0) << c.name;
    }
}

// The device sheet's user code lives in two stores: the user's own user ini
// (the code the sheet shows) and the job-control component (the code the
// user's jobs carry).  A save killed at any of its file and registry calls
// leaves the ini whole, old or new, and the next opening brings the two to
// one code and clears what the killed save left beside the ini.
class UserCodeSaveTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter({"--job-control"});
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }

    // The code typed on the user code page of the device sheet, then OK.
    HostResult Keep(const std::string& code, bool tick, const std::vector<std::string>& env = {}) {
        const std::string path = machine.root() + "/user-code.script";
        zelp::test::WriteHostFile(path, std::string("select 0x3020 1\n") +
                                            (tick ? "click 2368\n" : "") + "type 2370 \"" + code +
                                            "\"\nok\n");
        return RunHost({"sheet", "device", kPrinter, "--script", path}, env);
    }

    std::string Ini() const {
        return machine.Host(u"C:\\Users\\User\\AppData\\LocalLow\\_zelp\\KVUSERCD.ini");
    }

    // The keys of the code in the ini's text, as "key=value" lines of the
    // printer's section and of the code used last.
    static std::string CodeKeys(const std::string& text) {
        std::string section, out;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[') {
                section = line;
                continue;
            }
            for (const char* key : {"UserCode=", "UserCodeString=", "UserCodeFIX=", "MRUUserCode="})
                if (line.rfind(key, 0) == 0)
                    out += section + line + "\n";
        }
        return out;
    }

    // Temporary files beside the ini.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(Ini()).parent_path(), ec)) {
            const std::string leaf = e.path().filename().string();
            if (leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, ".tmp") == 0)
                out.push_back(leaf);
        }
        return out;
    }

    // What the next opening shows (the sheet's code, "" when not in use)
    // and what the component gives the user's jobs.
    std::pair<std::string, std::string> Opened() const {
        const HostResult shown = RunHost({"settings", kPrinter, "zdmLogCodeUse", "zdmLogCode"});
        std::string code;
        bool inUse = false;
        std::size_t at = shown.out.find("zdmLogCode ");
        if (at != std::string::npos) {
            const std::size_t open = shown.out.find('"', at);
            code = shown.out.substr(open + 1, shown.out.find('"', open + 1) - open - 1);
        }
        at = shown.out.find("zdmLogCodeUse");
        if (at != std::string::npos)
            inUse = shown.out.substr(shown.out.find_first_not_of(' ', at + 13), 1) == "1";
        const HostResult jobs = RunHost({"jobcontrol", kPrinter});
        std::string sent = "(no answer)";
        at = jobs.out.find("  1  zdmUserCode");
        if (at != std::string::npos) {
            const std::size_t open = jobs.out.find('"', at);
            sent = jobs.out.substr(open + 1, jobs.out.find('"', open + 1) - open - 1);
        }
        return {inUse ? code : "", sent};
    }
};

TEST_F(UserCodeSaveTest, AKilledSaveLeavesTheIniWholeAndTheNextOpeningAgrees) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the crash point is preloaded into plain builds only";
#endif
    const std::string oldCode = "11111111", newCode = "22222222";
    const HostResult first = Keep(oldCode, true);
    ASSERT_EQ(first.status, 0) << first.both();
    ASSERT_EQ(Opened(), std::make_pair(oldCode, oldCode));
    const std::string iniBefore = zelp::test::ReadHostFile(Ini());
    const std::map<std::string, std::string> registryBefore = RegistrySnapshot(machine.root());

    const std::string countFile =
        (fs::temp_directory_path() / ("crash-count-" + std::to_string(getpid()))).string();
    const HostResult whole = Keep(newCode, false, CrashEnv(-1, countFile));
    ASSERT_EQ(whole.status, 0) << whole.both();
    const long calls = std::atol(zelp::test::ReadHostFile(countFile).c_str());
    std::remove(countFile.c_str());
    ASSERT_GT(calls, 0);
    const std::string keysBefore = CodeKeys(iniBefore);
    const std::string keysAfter = CodeKeys(zelp::test::ReadHostFile(Ini()));
    ASSERT_NE(keysBefore, keysAfter);
    ASSERT_EQ(Opened(), std::make_pair(newCode, newCode));

    int kills = 0, torn = 0, apart = 0, leftTemporaries = 0, keptOld = 0, keptNew = 0;
    for (const bool late : {false, true}) {
        for (long at = 1; at <= 4 * calls + 64; ++at) {
            zelp::test::WriteHostFile(Ini(), iniBefore);
            RegistryRestore(registryBefore);
            const HostResult killed = Keep(newCode, false, CrashEnv(at, "/dev/null", late));
            if (killed.status == 0)
                break; // the run got past its last call
            ++kills;
            const std::string where = std::string("killed ") + (late ? "after" : "before") +
                                      " call " + std::to_string(at) + " of " +
                                      std::to_string(calls);
            const std::string keys = CodeKeys(zelp::test::ReadHostFile(Ini()));
            if (keys != keysBefore && keys != keysAfter) {
                ++torn;
                ADD_FAILURE() << where << ": the ini holds neither the old code nor the new\n"
                              << keys;
            }
            leftTemporaries += Temporaries().empty() ? 0 : 1;
            const auto [shown, sent] = Opened();
            if (shown != sent) {
                ++apart;
                ADD_FAILURE() << where << ": the sheet shows \"" << shown << "\", the jobs carry \""
                              << sent << "\"";
            }
            EXPECT_TRUE(shown == oldCode || shown == newCode) << where << ": " << shown;
            (shown == oldCode ? keptOld : keptNew) += 1;
            EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << where;
        }
    }
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(keptNew, 0);
    std::printf("[ kill trials ] user code save: %ld calls, %d kills; old %d, new %d, torn %d, "
                "apart after the next opening %d, temporaries left by the kill %d\n",
                calls, kills, keptOld, keptNew, torn, apart, leftTemporaries);
}

// A save that cannot be written says so, with the reason, and leaves the
// old code in both stores: a full disk under the user's own folder (the ini
// cannot be written) and under the whole machine (nor can the registry).
TEST_F(UserCodeSaveTest, AFullDiskIsAFailureThatKeepsTheOldCode) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the full disk is preloaded into plain builds only";
#endif
    ASSERT_EQ(Keep("11111111", true).status, 0);
    const std::string ini = zelp::test::ReadHostFile(Ini());
    for (const std::string& full : {fs::canonical(fs::path(Ini()).parent_path()).string(),
                                    fs::canonical(machine.root()).string()}) {
        SCOPED_TRACE(full);
        const HostResult r =
            Keep("22222222", false,
                 {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB, "ZELP_DISK_FULL_IN=" + full,
                  "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
        EXPECT_NE(r.status, 0) << r.both();
        EXPECT_EQ(r.out.find("result 1 (OK"), std::string::npos) << r.both();
        EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.both();
        EXPECT_EQ(zelp::test::ReadHostFile(Ini()), ini);
        EXPECT_EQ(Opened(), std::make_pair(std::string("11111111"), std::string("11111111")));
    }
}

// A user who is no administrator keeps their own user code on the device
// sheet, though not the printer's settings: the answer says the code was
// kept, and the next opening and the jobs carry it.
TEST_F(UserCodeSaveTest, ANonAdministratorIsToldTheCodeWasKept) {
    ASSERT_EQ(RunHost({"machine", "init", machine.root(), "--user", "Bob", "--no-admin"}).status,
              0);
    const HostResult r = Keep("22222222", true);
    const auto opened = Opened();
    if (r.status == 0) {
        EXPECT_EQ(opened, std::make_pair(std::string("22222222"), std::string("22222222")));
    } else {
        EXPECT_EQ(opened.first, "22222222") << r.both();
        EXPECT_NE(r.err.find("kept the user code"), std::string::npos) << r.both();
    }
}

// With a little room left on the disk a save can keep the code in both
// stores and fail after: a failure says so then, and one that does not
// say it kept the code changed nothing.
TEST_F(UserCodeSaveTest, AFailedSaveSaysWhetherItKeptTheCode) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the full disk is preloaded into plain builds only";
#endif
    ASSERT_EQ(Keep("11111111", true).status, 0);
    for (const char* room : {"0", "512", "4096", "16384"}) {
        SCOPED_TRACE(room);
        const HostResult r = Keep("22222222", false,
                                  {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB,
                                   "ZELP_DISK_FULL_IN=" + fs::canonical(machine.root()).string(),
                                   std::string("ZELP_DISK_FREE=") + room,
                                   "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
        const auto opened = Opened();
        EXPECT_EQ(opened.first, opened.second) << r.both();
        const bool kept = r.err.find("kept the user code") != std::string::npos;
        if (r.status != 0 && !kept) {
            EXPECT_EQ(opened.first, "11111111") << r.both();
        }
        if (kept || r.status == 0) {
            EXPECT_EQ(opened.first, "22222222") << r.both();
        }
        // Back to the old code for the next room.
        ASSERT_EQ(Keep("11111111", false).status, 0);
    }
}

} // namespace

} // namespace kill_trials_test
