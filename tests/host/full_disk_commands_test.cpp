// Every command of the host that writes the machine, on a disk with from
// nothing to 1 MiB free: it either does all it does, or fails with exit
// status 1, says that the disk is full, and leaves the machine as it was
// (every file, and the registry's keys and values).  The writers are
// checked against the host's own command list, so that a new command is
// placed here as a writer or a reader before the test passes again.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace full_disk_commands_test {

namespace {

namespace fs = std::filesystem;

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

const std::string kPrinter = "ZELP Sample 186";

// A command that writes, as it is run here.
struct Writer {
    std::string command; // its words in the host's command list
    std::vector<std::string> args;
};

// The commands that change nothing of the machine, or that cannot run on
// the machine this test makes, with the reason.
const std::map<std::string, std::string> kNotWriters = {
    {"machine init", "makes the machine root the disk belongs to"},
    {"machine show", "reads"},
    {"printer list", "reads"},
    {"printer show", "reads"},
    {"description check", "reads"},
    {"description dump", "reads"},
    {"device query", "reads"},
    {"pull", "needs a terminal-server machine and a print server"},
    {"jobcontrol", "reads"},
    {"plugins", "reads"},
    {"settings", "reads"},
    {"options", "reads"},
    {"devcaps", "reads"},
    {"gdi", "draws on a canvas of its own"},
    {"job decode", "reads"},
    {"job header", "reads"},
    {"job render", "reads"},
    {"job list", "reads"},
    {"ui pages", "reads"},
    {"ui controls", "reads"},
    {"ui picture", "writes a picture to the host only"},
    {"ui bmp", "reads"},
    {"ui message", "reads"},
    {"ui dialog", "shows a dialog without its page's settings"},
    {"ui files", "a file dialog: the file is written by the command that opened it"},
    {"ui subdialog", "its settings are kept by the page that opens it (ui page)"},
    {"api caps", "reads"},
    {"api devmode", "hands a device mode to the caller"},
    {"exc devmode", "hands a device mode to the caller"},
    {"exc ini", "reads"},
    {"exc base", "hands the command texts to the caller"},
    {"settings-file show", "reads"},
    {"preset list", "reads"},
    {"stamp list", "reads"},
    {"custom-size list", "reads"},
    {"form list", "reads"},
    {"batch show", "reads"},
};

std::vector<Writer> Writers(const std::string& root) {
    const std::string sample = ZELP_SOURCE_DIR "/data/sample";
    const std::string libs = ZELP_BINARY_DIR "/lib";
    const std::string P = kPrinter;
    return {
        {"machine server-config", {"machine", "server-config", "on"}},
        {"printer add", {"printer", "add", "Another", "--driver-dir", sample, "--libs", libs}},
        {"printer event", {"printer", "event", P, "initialize"}},
        {"printer upgrade", {"printer", "upgrade", P}},
        {"printer setup", {"printer", "setup", P, "--type", "1"}},
        {"printer first-use", {"printer", "first-use", P}},
        {"install files", {"install", "files", P}},
        {"device attach", {"device", "attach", "ZELP Bidi", root + "/device.ini"}},
        {"device set", {"device", "set", P, "Duplex=on", "zdmPrinterMemory=RAM512"}},
        {"printer delete", {"printer", "delete", "Spare"}},
        {"docprops", {"docprops", P, "--out", "C:\\Users\\fresh.dm"}},
        {"devmode", {"devmode", P, "--set", "dmCopies=5"}},
        {"convert", {"convert", P, "--in", "C:\\Users\\app.dm", "--out", "C:\\Users\\new.dm"}},
        {"lock", {"lock", P, "duplex", "on"}},
        {"commit", {"commit", P}},
        {"commit", {"commit", P, "--device"}},
        {"print", {"print", P}},
        {"job cancel", {"job", "cancel", "1"}},
        {"ui page", {"ui", "page", P, "1002", "--script", root + "/page.script"}},
        {"sheet document", {"sheet", "document", P, "--script", root + "/ok.script"}},
        {"sheet device", {"sheet", "device", P, "--script", root + "/user-code.script"}},
        {"settings-file save", {"settings-file", "save", P, "C:\\Users\\new.zst"}},
        {"settings-file load", {"settings-file", "load", P, "C:\\Users\\office.zst"}},
        {"scenario export", {"scenario", "export", P, "C:\\Users\\other.zst"}},
        {"scenario delete", {"scenario", "delete", P, "C:\\Users\\scene.zst"}},
        {"default-section", {"default-section", P, "save"}},
        {"default-section", {"default-section", P, "load"}},
        {"preset save", {"preset", "save", P, "Fresh", "--comment", "new"}},
        {"preset save", {"preset", "save", P, "Draft", "--comment", "over"}},
        {"preset load", {"preset", "load", P, "Draft"}},
        {"preset rename", {"preset", "rename", P, "Draft", "Quick"}},
        {"preset delete", {"preset", "delete", P, "Draft"}},
        {"form add", {"form", "add", P, "Postcard Tall", "--size", "100x200"}},
        {"form delete", {"form", "delete", P, "Postcard Wide"}},
        {"run", {"run", root + "/saves.run"}},
    };
}

// The commands of the host's command list ("printer add", "settings").
std::set<std::string> HostCommands() {
    std::set<std::string> out;
    for (const std::vector<std::string>& words : zelp::test::UsageCommands(RunHost({"--help"}).out))
        out.insert(words.size() > 1 ? words[0] + " " + words[1] : words.at(0));
    return out;
}

// What a run may change without changing the machine: the registry's
// files (its keys and values are compared instead) and its change count.
bool RegistryFile(const std::string& leaf) {
    return leaf.rfind("registry.db", 0) == 0;
}

// Every file and folder of the machine root: a file by its bytes (the
// large unchanging ones by size and time), a folder by its name.
std::map<std::string, std::string> Files(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (RegistryFile(rel))
            continue;
        if (e.is_directory()) {
            out[rel] = "<folder>";
        } else if (e.is_regular_file()) {
            if (e.file_size() > (1u << 20))
                out[rel] = std::to_string(e.file_size()) + " bytes, written " +
                           std::to_string(e.last_write_time().time_since_epoch().count());
            else
                out[rel] = zelp::test::ReadHostFile(e.path().string());
        }
    }
    return out;
}

// The registry's keys and values, one line each.
std::string Registry(const std::string& root) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2((root + "/registry.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return "(no registry)";
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT k.id, k.parent, k.name, v.name, v.type, hex(v.data) FROM reg_key k "
                       "LEFT JOIN reg_value v ON v.key = k.id ORDER BY k.id, v.folded",
                       -1, &st, nullptr);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 6; ++c) {
            const unsigned char* text = sqlite3_column_text(st, c);
            out += text != nullptr ? reinterpret_cast<const char*>(text) : "-";
            out += c < 5 ? "|" : "\n";
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// What differs between two listings, for the failure message.
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::string out;
    for (const auto& [path, bytes] : after) {
        const auto was = before.find(path);
        if (was == before.end())
            out += "  new: " + path + "\n";
        else if (was->second != bytes)
            out += "  changed: " + path + "\n";
    }
    for (const auto& [path, bytes] : before)
        if (!after.contains(path))
            out += "  gone: " + path + "\n";
    return out;
}

class FullDiskCommandsTest : public MachineTest {
  protected:
    // The machine every run starts from: two printers and a bidi one, a
    // preset, a settings file and a scenario, a form, a printed job, and the
    // files and scripts the commands read.
    void SetUp() override {
        const std::string sample = ZELP_SOURCE_DIR "/data/sample";
        const std::string libs = ZELP_BINARY_DIR "/lib";
        const std::string root = machine.root();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(root, &why)) << why;
        const HostResult add = zelp::test::AddSamplePrinter({"--job-control"});
        ASSERT_EQ(add.status, 0) << add.both();
        zelp::test::WriteHostFile(root + "/device.ini",
                                  "[Device]\nModel=ZLP186\nTrays=3,5\nMemory=262144\n");
        zelp::test::WriteHostFile(root + "/ok.script", "ok\n");
        zelp::test::WriteHostFile(root + "/page.script", "select 2017 41\nok\n");
        zelp::test::WriteHostFile(root + "/user-code.script",
                                  "select 0x3020 1\nclick 2368\ntype 2370 \"12345678\"\nok\n");
        zelp::test::WriteHostFile(root + "/saves.run", "preset save \"" + kPrinter + "\" Ran\n");
        for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
                 {"printer", "add", "Spare", "--driver-dir", sample, "--libs", libs},
                 {"printer", "add", "ZELP Bidi", "--driver-dir", sample, "--libs", libs, "--bidi"},
                 {"preset", "save", kPrinter, "Draft"},
                 {"settings-file", "save", kPrinter, "C:\\Users\\office.zst"},
                 {"scenario", "export", kPrinter, "C:\\Users\\scene.zst"},
                 {"form", "add", kPrinter, "Postcard Wide", "--size", "120x180"},
                 {"docprops", kPrinter, "--out", "C:\\Users\\app.dm"},
                 {"print", kPrinter},
                 {"default-section", kPrinter, "save"},
                 {"devmode", kPrinter, "--set", "dmCopies=3"},
             }) {
            const HostResult r = RunHost(step);
            ASSERT_EQ(r.status, 0) << step[0] << " " << step[1] << "\n" << r.both();
        }
        kept_ = root + ".kept";
        fs::remove_all(kept_);
        fs::copy(root, kept_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        files_ = Files(root);
        registry_ = Registry(root);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(kept_, ec);
    }

    // Puts back what a run changed.
    void PutBack() {
        const std::string root = machine.root();
        for (const auto& e : fs::directory_iterator(root))
            if (RegistryFile(e.path().filename().string()))
                fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(kept_))
            if (RegistryFile(e.path().filename().string()))
                fs::copy_file(e.path(), root + "/" + e.path().filename().string());
        const std::map<std::string, std::string> now = Files(root);
        for (auto it = now.rbegin(); it != now.rend(); ++it) {
            const auto was = files_.find(it->first);
            std::error_code ec;
            if (was == files_.end())
                fs::remove_all(root + "/" + it->first, ec);
            else if (was->second != it->second)
                fs::copy_file(kept_ + "/" + it->first, root + "/" + it->first,
                              fs::copy_options::overwrite_existing);
        }
        for (const auto& [path, bytes] : files_) {
            if (now.contains(path))
                continue;
            if (bytes == "<folder>")
                fs::create_directories(root + "/" + path);
            else
                fs::copy_file(kept_ + "/" + path, root + "/" + path,
                              fs::copy_options::overwrite_existing);
        }
    }

    std::string kept_;
    std::map<std::string, std::string> files_;
    std::string registry_;
};

TEST_F(FullDiskCommandsTest, EveryWriterDoesAllOrSaysTheDiskIsFullAndChangesNothing) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the full disk is preloaded into plain builds only";
#endif
    const std::string root = machine.root();
    const std::vector<Writer> writers = Writers(root);
    // Each command of the host is a writer here or says why it is not.
    std::set<std::string> placed;
    for (const Writer& w : writers)
        placed.insert(w.command);
    for (const std::string& command : HostCommands())
        EXPECT_TRUE(placed.contains(command) || kNotWriters.contains(command))
            << "\"" << command << "\" is neither a writer of this test nor a reader";

    const std::string disk = fs::canonical(root).string();
    int runs = 0, refused = 0, done = 0;
    for (const Writer& w : writers) {
        std::string name;
        for (std::size_t i = 0; i < w.args.size() && i < 4; ++i)
            name += (i > 0 ? " " : "") + w.args[i];
        // With room to spare the command works: its row is real.
        PutBack();
        const HostResult free = RunHost(w.args);
        EXPECT_EQ(free.status, 0) << name << "\n" << free.both();
        for (const long room : {0L, 4096L, 16384L, 65536L, 262144L, 1048576L}) {
            PutBack();
            const HostResult r = RunHost(
                w.args, {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB,
                         "ZELP_DISK_FULL_IN=" + disk, "ZELP_DISK_FREE=" + std::to_string(room),
                         "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
            ++runs;
            (r.status == 0 ? done : refused) += 1;
            // What is wrong with the run, "" when nothing is.
            std::string fault;
            if (r.status == 0 && room == 0)
                fault += " succeeded where nothing can be written;";
            if (r.status != 0) {
                if (r.status != 1)
                    fault += " exit status " + std::to_string(r.status) + ";";
                if (r.err.find("the disk is full") == std::string::npos)
                    fault += " does not say the disk is full;";
                const std::string changed = Differences(files_, Files(root));
                if (!changed.empty())
                    fault += " changed files:\n" + changed;
                if (Registry(root) != registry_)
                    fault += " changed the registry;";
            }
            const std::string where = name + ", " + std::to_string(room) + " bytes free";
            EXPECT_EQ(fault, "") << where << "\n" << r.both();
        }
    }
    std::printf("[ full disk ] %zu writers, %d runs: %d failed, %d did all\n", writers.size(), runs,
                refused, done);
}

// Commands that read, on a disk with nothing free: each shows what it shows
// with room, or fails saying the disk is full; none tells of an empty
// store it could not read.
TEST_F(FullDiskCommandsTest, EveryReaderShowsWhatItShowsWithRoomOrSaysTheDiskIsFull) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the full disk is preloaded into plain builds only";
#endif
    const std::string disk = fs::canonical(machine.root()).string();
    const std::vector<std::vector<std::string>> readers = {
        {"job", "list"},
        {"job", "list", kPrinter},
        {"printer", "list"},
        {"preset", "list", kPrinter},
        {"form", "list", kPrinter},
        {"custom-size", "list", kPrinter},
        {"stamp", "list", kPrinter},
    };
    for (const std::vector<std::string>& args : readers) {
        std::string name;
        for (const std::string& word : args)
            name += (name.empty() ? "" : " ") + word;
        const HostResult room = RunHost(args);
        ASSERT_EQ(room.status, 0) << name << "\n" << room.both();
        const HostResult full = RunHost(
            args, {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB, "ZELP_DISK_FULL_IN=" + disk,
                   "ZELP_DISK_FREE=0", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
        if (full.status == 0) {
            EXPECT_EQ(full.out, room.out) << name;
        } else {
            EXPECT_EQ(full.status, 1) << name << "\n" << full.both();
            EXPECT_NE(full.err.find("the disk is full"), std::string::npos) << name << "\n"
                                                                            << full.both();
        }
    }
}

// A machine root changed on a full disk (another user) fails saying so
// and leaves no file of its own half written; changed again with room, it
// leaves none either.
TEST_F(FullDiskCommandsTest, AMachineInitOnAFullDiskLeavesNoHalfWrittenFile) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the full disk is preloaded into plain builds only";
#endif
    const std::string root = machine.root() + ".fresh";
    ASSERT_EQ(RunHost({"machine", "init", root}).status, 0);
    const auto temporaries = [&root]() {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ".tmp")
                found.push_back(fs::relative(e.path(), root).string());
        return found;
    };
    for (const char* room : {"0", "64"}) {
        const HostResult full = RunHost({"machine", "init", root, "--user", "Bob"},
                                        {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB,
                                         "ZELP_DISK_FULL_IN=" + fs::canonical(root).string(),
                                         std::string("ZELP_DISK_FREE=") + room,
                                         "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
        EXPECT_EQ(full.status, 1) << room << "\n" << full.both();
        EXPECT_NE(full.err.find("No space left"), std::string::npos) << full.both();
        EXPECT_EQ(temporaries(), std::vector<std::string>{}) << room << "\n" << full.both();
    }
    const HostResult made = RunHost({"machine", "init", root, "--user", "Bob"});
    EXPECT_EQ(made.status, 0) << made.both();
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    fs::remove_all(root);
}

// The preset list's lines of a printer's section of the driver ini.
std::string PresetListLines(const std::string& ini, const std::string& printer) {
    std::istringstream in(zelp::test::ReadHostFile(ini));
    std::string line, out;
    bool own = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            own = line.rfind("[" + printer + "]", 0) == 0;
        else if (own && (line.rfind("Count=", 0) == 0 || line.rfind("PresetList", 0) == 0))
            out += line + "\n";
    }
    return out;
}

// The first device commit of a printer writes its preset list again: a
// disk that fills half way leaves the list as it was, never cut short.
TEST_F(MachineTest, APresetListWrittenAgainOnAFullDiskIsNeverCutShort) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the full disk is preloaded into plain builds only";
#endif
    const std::string root = machine.root();
    ASSERT_EQ(RunHost({"printer", "add", "P", "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                       "--libs", ZELP_BINARY_DIR "/lib"})
                  .status,
              0);
    ASSERT_EQ(RunHost({"print", "P"}).status, 0);
    const std::string ini = root + "/c/_zelp/ZLSETTNG.ini";
    const std::string list = PresetListLines(ini, "P");
    ASSERT_NE(list.find("Count=3"), std::string::npos) << list;
    const std::string kept = root + ".list";
    fs::remove_all(kept);
    fs::copy(root, kept, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string disk = fs::canonical(root).string();
    for (long room = 4096; room <= 40960; room += 4096) {
        fs::remove_all(root);
        fs::copy(kept, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const HostResult r =
            RunHost({"commit", "P", "--device"},
                    {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB, "ZELP_DISK_FULL_IN=" + disk,
                     "ZELP_DISK_FREE=" + std::to_string(room)});
        EXPECT_EQ(PresetListLines(ini, "P"), list) << room << " bytes free\n" << r.both();
    }
    fs::remove_all(kept);
}

// A device commit on a disk that fills on the way, at every few pages of
// free space: one that fails keeps neither the preset list written again
// nor its refresh mark, in the driver ini or in the registry.
TEST_F(MachineTest, AFailedDeviceCommitKeepsNoneOfItsPresetRefresh) {
#if ZELP_ADDRESS_SANITIZER
    GTEST_SKIP() << "the full disk is preloaded into plain builds only";
#endif
    const std::string root = machine.root();
    ASSERT_EQ(RunHost({"printer", "add", "P", "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                       "--libs", ZELP_BINARY_DIR "/lib"})
                  .status,
              0);
    ASSERT_EQ(RunHost({"print", "P"}).status, 0);
    const std::string ini = root + "/c/_zelp/ZLSETTNG.ini";
    const std::string before = zelp::test::ReadHostFile(ini);
    const std::string registry = Registry(root);
    const std::string kept = root + ".refresh";
    fs::remove_all(kept);
    fs::copy(root, kept, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string disk = fs::canonical(root).string();
    int failed = 0;
    for (long room = 0; room <= 32768; room += 2048) {
        fs::remove_all(root);
        fs::copy(kept, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const HostResult r =
            RunHost({"commit", "P", "--device"},
                    {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB, "ZELP_DISK_FULL_IN=" + disk,
                     "ZELP_DISK_FREE=" + std::to_string(room)});
        if (r.status == 0)
            continue;
        ++failed;
        EXPECT_EQ(zelp::test::ReadHostFile(ini), before) << room << " bytes free\n" << r.both();
        EXPECT_EQ(Registry(root), registry) << room << " bytes free\n" << r.both();
    }
    EXPECT_GT(failed, 0) << "no commit failed: the disk never filled";
    fs::remove_all(kept);
}

// Printing Preferences that find the preset list's refresh owed ask for it
// as they open; the refresh and the options confirmed with it are made by
// the sheet's OK: a sheet cancelled after the question leaves every file and
// the registry as they were, and is asked again at its next opening.
TEST_F(MachineTest, PrintingPreferencesCancelledWriteNothingOfTheRefreshTheyAsked) {
    const std::string root = machine.root();
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(root, &why)) << why;
    const HostResult add = zelp::test::AddSamplePrinter();
    ASSERT_EQ(add.status, 0) << add.both();
    const std::string ini = root + "/c/_zelp/ZLSETTNG.ini";
    ASSERT_NE(zelp::test::ReadHostFile(ini).find("PresetRefresh=0"), std::string::npos);
    const std::string notice = "\"The installed options will be read from the printer.\"";
    // (the scripts written before anything is compared)
    const std::map<std::string, std::string> scripts = {
        {"cancel\n", root + "/declined.script"},
        {"ok\ncancel\n", root + "/cancelled.script"},
        {"ok\nok\n", root + "/kept.script"}};
    for (const auto& [steps, file] : scripts)
        zelp::test::WriteHostFile(file, steps);
    auto open = [&](const std::string& steps) {
        return RunHost(
            {"sheet", "document", kPrinter, "--preferences", "--script", scripts.at(steps)});
    };
    // The question declined: nothing is owed, and the first opening's own
    // files are made.
    const HostResult declined = open("cancel\n");
    ASSERT_EQ(declined.status, 0) << declined.both();
    EXPECT_NE(declined.out.find(notice), std::string::npos) << declined.out;
    const std::map<std::string, std::string> files = Files(root);
    const std::string registry = Registry(root);

    // Confirmed, then the sheet cancelled.
    const HostResult cancelled = open("ok\ncancel\n");
    ASSERT_EQ(cancelled.status, 0) << cancelled.both();
    EXPECT_NE(cancelled.out.find("dialog 1011 ZPD_IDD_DIALOG_OPTION shown"), std::string::npos)
        << cancelled.out;
    EXPECT_NE(cancelled.out.find("result 2 (Cancel)"), std::string::npos) << cancelled.out;
    EXPECT_EQ(Differences(files, Files(root)), "");
    EXPECT_EQ(Registry(root), registry);

    // Confirmed and kept with OK: made, and not asked again.
    const HostResult kept = open("ok\nok\n");
    ASSERT_EQ(kept.status, 0) << kept.both();
    EXPECT_NE(kept.out.find(notice), std::string::npos) << kept.out;
    EXPECT_NE(zelp::test::ReadHostFile(ini).find("PresetRefresh=1"), std::string::npos);
    const HostResult again = open("cancel\n");
    ASSERT_EQ(again.status, 0) << again.both();
    EXPECT_EQ(again.out.find(notice), std::string::npos) << again.out;
}

} // namespace

} // namespace full_disk_commands_test
