// A user who is no administrator ("Bob") on a machine an administrator set
// up: every file a command writes is written under Bob's rights, so the
// driver's files, another user's files and the system folder stay as they
// were, while Bob's own folder takes what he writes.
#include "build_paths.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/older_sealed_value.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;

namespace user_rights_test {

namespace {

namespace fs = std::filesystem;

const std::string kPrinter = "ZELP Sample 186";
const std::u16string kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

class UserRightsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        const HostResult files = RunHost({"install", "files", kPrinter});
        ASSERT_EQ(files.status, 0) << files.both();
        // The administrator's own settings file in the administrator's folder.
        const HostResult saved = RunHost({"settings-file", "save", kPrinter, kTheirs});
        ASSERT_EQ(saved.status, 0) << saved.both();
    }
    void BecomeBob() {
        const HostResult r =
            RunHost({"machine", "init", machine.root(), "--user", "Bob", "--no-admin"});
        ASSERT_EQ(r.status, 0) << r.both();
    }
    void BecomeCarol() {
        const HostResult r =
            RunHost({"machine", "init", machine.root(), "--user", "Carol", "--no-admin"});
        ASSERT_EQ(r.status, 0) << r.both();
    }
    // The job header of a print's job.
    std::string HeaderOf(const HostResult& printed) const {
        const std::size_t at = printed.out.find("job file: ");
        const std::size_t from = at == std::string::npos ? 0 : at + 10;
        return RunHost(
                   {"job", "header", printed.out.substr(from, printed.out.find('\n', from) - from)})
            .out;
    }
    std::string Bytes(const std::u16string& path) const {
        const std::string host = machine.Host(path);
        return fs::exists(host) ? ReadHostFile(host) : std::string("(none)");
    }
    static constexpr const char* kTheirs = "C:\\Users\\User\\mine.zst";
};

TEST_F(UserRightsTest, OutputFilesAreWrittenUnderTheUsersRights) {
    // A device mode and a job to give the verbs that read one.
    const std::string devmode = "C:\\Users\\Bob\\in.dm";
    BecomeBob();
    ASSERT_EQ(RunHost({"docprops", kPrinter, "--out", devmode}).status, 0);
    const HostResult printed = RunHost({"print", kPrinter});
    ASSERT_EQ(printed.status, 0) << printed.both();
    const std::string job = "C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL";
    ASSERT_NE(printed.out.find("job file: " + job), std::string::npos) << printed.out;

    const std::vector<std::u16string> targets = {
        kDriverDir + u"ZLP186.ZPD",         // the driver's description
        kDriverDir + u"ZLMODEL1.ini",       // the driver's model ini
        u"C:\\Users\\User\\mine.zst",       // another user's file
        u"C:\\Windows\\System32\\made.bin", // a new file in the system folder
    };
    struct Verb {
        std::string shown;
        std::vector<std::string> args; // the target follows
    };
    const std::vector<Verb> verbs = {
        {"api devmode", {"api", "devmode", kPrinter, "--out"}},
        {"exc devmode", {"exc", "devmode", kPrinter, "--out"}},
        {"docprops", {"docprops", kPrinter, "--out"}},
        {"devmode --merge", {"devmode", kPrinter, "--merge", devmode, "--out"}},
        {"job render", {"job", "render", job, "--out"}},
        {"ui picture", {"ui", "picture", kPrinter, "1003", "2085", "--png"}},
    };
    for (const Verb& verb : verbs) {
        for (const std::u16string& target : targets) {
            std::string shown;
            for (char16_t c : target)
                shown += static_cast<char>(c);
            const std::string before = Bytes(target);
            std::vector<std::string> args = verb.args;
            args.push_back(shown);
            const HostResult r = RunHost(args);
            EXPECT_NE(r.status, 0) << verb.shown << " " << shown << "\n" << r.both();
            EXPECT_NE(r.err.find("access denied"), std::string::npos)
                << verb.shown << " " << shown << "\n"
                << r.both();
            EXPECT_EQ(Bytes(target), before) << verb.shown << " changed " << shown;
        }
        // Bob's own folder takes the file.
        std::vector<std::string> args = verb.args;
        args.push_back("C:\\Users\\Bob\\out.bin");
        const HostResult own = RunHost(args);
        EXPECT_EQ(own.status, 0) << verb.shown << "\n" << own.both();
        EXPECT_NE(Bytes(u"C:\\Users\\Bob\\out.bin"), "(none)") << verb.shown;
        fs::remove(machine.Host(u"C:\\Users\\Bob\\out.bin"));
    }
}

// A scenario export refused for the file Bob may not write leaves every
// file of the work folder as it was, the text export too; one he may write
// is saved.
TEST_F(UserRightsTest, ARefusedScenarioExportLeavesNothing) {
    BecomeBob();
    auto folder = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(machine.Host(u"C:\\_zelp"))) {
            files[e.path().string()] = e.is_regular_file() ? ReadHostFile(e.path().string()) : "";
        }
        return files;
    };
    for (const char* refused : {"C:\\Windows\\made.zst", kTheirs}) {
        SCOPED_TRACE(refused);
        const std::map<std::string, std::string> before = folder();
        const HostResult r = RunHost({"scenario", "export", kPrinter, refused});
        EXPECT_EQ(r.status, 1) << r.both();
        EXPECT_NE(r.err.find("access denied"), std::string::npos) << r.both();
        const std::map<std::string, std::string> after = folder();
        for (const auto& [file, bytes] : after) {
            EXPECT_TRUE(before.count(file) != 0 && before.at(file) == bytes) << file;
        }
        EXPECT_EQ(after.size(), before.size());
    }
    const HostResult own = RunHost({"scenario", "export", kPrinter, "C:\\Users\\Bob\\ok.zst"});
    EXPECT_EQ(own.status, 0) << own.both();
    EXPECT_NE(Bytes(u"C:\\_zelp\\KVSETEXP.txt"), "(none)");
}

TEST_F(UserRightsTest, ScenarioDeleteRemovesOnlyAScenariosOwnFiles) {
    const std::string scenario = "C:\\Users\\Bob\\office.zst";
    BecomeBob();
    ASSERT_EQ(RunHost({"scenario", "export", kPrinter, scenario}).status, 0);
    // Files that are no scenario's: the driver ini, the administrator's
    // preset and settings file, and Bob's own settings file.
    ASSERT_EQ(RunHost({"settings-file", "save", kPrinter, "C:\\Users\\Bob\\plain.zst"}).status, 0);
    for (const std::u16string& path :
         {std::u16string(u"C:\\_zelp\\ZLSETTNG.ini"), std::u16string(u"C:\\_zelp\\ZLPRE1.zsr"),
          std::u16string(u"C:\\Users\\User\\mine.zst"),
          std::u16string(u"C:\\Users\\Bob\\plain.zst")}) {
        std::string shown;
        for (char16_t c : path)
            shown += static_cast<char>(c);
        const std::string before = Bytes(path);
        ASSERT_NE(before, "(none)") << shown;
        const HostResult r = RunHost({"scenario", "delete", kPrinter, shown});
        EXPECT_NE(r.status, 0) << shown << "\n" << r.both();
        EXPECT_NE(r.err.find("deleted nothing"), std::string::npos) << r.both();
        EXPECT_EQ(Bytes(path), before) << shown;
    }
    // A list file Bob writes beside another file does not make it a scenario's.
    const std::string list = ReadHostFile(machine.Host(u"C:\\Users\\Bob\\office.lst"));
    zelp::test::WriteHostFile(machine.Host(u"C:\\Users\\Bob\\plain.lst"), list);
    HostResult r = RunHost({"scenario", "delete", kPrinter, "C:\\Users\\Bob\\plain.zst"});
    EXPECT_NE(r.status, 0) << r.both();
    EXPECT_NE(Bytes(u"C:\\Users\\Bob\\plain.zst"), "(none)");
    // The scenario itself goes, and the command says what went.
    r = RunHost({"scenario", "delete", kPrinter, scenario});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("deleted " + scenario), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("deleted scenario folder C:\\_zelp\\zelp\\"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("deleted C:\\Users\\Bob\\office.lst"), std::string::npos) << r.out;
    EXPECT_EQ(Bytes(u"C:\\Users\\Bob\\office.zst"), "(none)");
}

// The scenario folders of the printer's work folder.
std::vector<std::string> ScenarioFolders(const zelp::test::TempMachine& machine) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(machine.Host(u"C:\\_zelp\\zelp"), ec))
        out.push_back(e.path().filename().string());
    return out;
}

TEST_F(UserRightsTest, AScenarioExportThatFailsLeavesNoFolder) {
    // A target Bob may not write.
    BecomeBob();
    HostResult r = RunHost({"scenario", "export", kPrinter, kTheirs});
    EXPECT_NE(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("its folder was removed"), std::string::npos) << r.both();
    EXPECT_EQ(ScenarioFolders(machine), std::vector<std::string>{});
    // A full disk under the work folder's scenario folders (the fault is
    // preloaded into plain builds only).
    if (ZELP_ADDRESS_SANITIZER)
        return;
    fs::create_directories(machine.Host(u"C:\\_zelp\\zelp"));
    const std::string full = fs::canonical(machine.Host(u"C:\\_zelp\\zelp")).string();
    r = RunHost({"scenario", "export", kPrinter, "C:\\Users\\Bob\\office.zst"},
                {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB, "ZELP_DISK_FULL_IN=" + full});
    EXPECT_NE(r.status, 0) << r.both();
    // The save's mark beside the folder is the first thing it cannot write.
    EXPECT_NE(r.out.find("no scenario: its folders could not be created in the work folder: "
                         "no space left on the disk: the disk is full"),
              std::string::npos)
        << r.both();
    EXPECT_EQ(ScenarioFolders(machine), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Users\\Bob\\office.lst")));
}

TEST_F(UserRightsTest, PrinterWideSetUpNeedsAnAdministratorAndKeepsUserPresets) {
    // The administrator's own preset, and then Bob's.
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Office"}).status, 0);
    BecomeBob();
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Bobs"}).status, 0);
    const std::u16string ini = u"C:\\_zelp\\ZLSETTNG.ini";
    const std::string before = Bytes(ini);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"printer", "setup", kPrinter, "--type", "1"},
          std::vector<std::string>{"printer", "setup", kPrinter, "--type", "0"},
          std::vector<std::string>{"install", "files", kPrinter}}) {
        const HostResult r = RunHost(command);
        EXPECT_NE(r.status, 0) << command[0] << " " << command[1] << "\n" << r.both();
        EXPECT_NE(r.err.find("access denied"), std::string::npos) << r.both();
        EXPECT_EQ(Bytes(ini), before) << command[0] << " " << command[1];
    }
    // An administrator's set-up starts the list again from the default
    // presets and keeps what users saved.
    machine.SetFacts(zelp::platform::MachineFacts{});
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"printer", "setup", kPrinter, "--type", "1"},
          std::vector<std::string>{"install", "files", kPrinter}}) {
        const HostResult r = RunHost(command);
        EXPECT_EQ(r.status, 0) << command[0] << " " << command[1] << "\n" << r.both();
        const HostResult list = RunHost({"preset", "list", kPrinter});
        EXPECT_NE(list.out.find("\"2 in 1\""), std::string::npos) << list.out;
        EXPECT_NE(list.out.find("Office"), std::string::npos) << command[1] << "\n" << list.out;
        EXPECT_NE(list.out.find("Bobs"), std::string::npos) << command[1] << "\n" << list.out;
    }
}

TEST_F(UserRightsTest, AUserChangesOnlyTheirOwnFilesOfTheSharedFolder) {
    // The administrator's preset, made before Bob comes.
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Office", "--comment", "theirs"}).status, 0);
    const std::string listed = RunHost({"preset", "list", kPrinter}).out;
    const std::size_t at = listed.find("C:\\_zelp\\user", listed.find("\"Office\""));
    ASSERT_NE(at, std::string::npos) << listed;
    const std::string officeFile = listed.substr(at, listed.find_first_of(" \n", at) - at);
    const std::u16string office(officeFile.begin(), officeFile.end());
    const std::u16string ini = u"C:\\_zelp\\ZLSETTNG.ini";
    const std::u16string preset = u"C:\\_zelp\\ZLPRE1.zsd";
    BecomeBob();
    const std::string iniBefore = Bytes(ini), officeBefore = Bytes(office),
                      presetBefore = Bytes(preset);
    struct Refused {
        std::vector<std::string> args;
        const char* why;
    };
    const char* kDriversOwn = "where the driver keeps its own settings";
    const std::vector<Refused> refused = {
        {{"preset", "save", kPrinter, "Office"}, "is not yours"},
        {{"preset", "rename", kPrinter, "Office", "Mine"}, "is not yours"},
        {{"preset", "delete", kPrinter, "Office"}, "is not yours"},
        // No settings file goes where the driver keeps its own.
        {{"settings-file", "save", kPrinter, "C:\\_zelp\\ZLSETTNG.ini"}, kDriversOwn},
        {{"settings-file", "save", kPrinter, "c:/_zelp/./zlsettng.ini"}, kDriversOwn},
        // The default section is a part of the same shared file.
        {{"default-section", kPrinter, "save"}, "the driver's ini"},
        {{"settings-file", "save", kPrinter, officeFile}, kDriversOwn},
        {{"scenario", "export", kPrinter, "C:\\_zelp\\ZLPRE1.zsd"}, kDriversOwn},
        {{"settings-file", "save", kPrinter, "C:\\_zelp\\bobs.zst"}, kDriversOwn},
        // Nor through a command's output file, which would make it Bob's.
        {{"docprops", kPrinter, "--out", officeFile}, "is not yours"},
    };
    for (const Refused& r : refused) {
        const HostResult result = RunHost(r.args);
        EXPECT_EQ(result.status, 1) << r.args[0] << " " << r.args[1] << "\n" << result.both();
        EXPECT_NE(result.err.find(r.why), std::string::npos) << result.both();
        // Nothing half-done: the list, the preset's file and the default
        // preset's file are as they were, and no scenario folder was left.
        EXPECT_EQ(Bytes(ini), iniBefore) << r.args[0] << " " << r.args[1];
        EXPECT_EQ(Bytes(office), officeBefore) << r.args[0] << " " << r.args[1];
        EXPECT_EQ(Bytes(preset), presetBefore) << r.args[0] << " " << r.args[1];
        EXPECT_EQ(ScenarioFolders(machine), std::vector<std::string>{});
    }
    // Bob's own presets and files are his to make, change and delete.
    const std::string bobsFile = "C:\\Users\\Bob\\bobs.zst", bobsDevmode = "C:\\_zelp\\bobs.dev";
    const auto allowed = [&](const std::vector<std::vector<std::string>>& commands) {
        for (const std::vector<std::string>& command : commands) {
            const HostResult r = RunHost(command);
            EXPECT_EQ(r.status, 0) << command[0] << " " << command[1] << "\n" << r.both();
        }
    };
    allowed({{"preset", "save", kPrinter, "Bobs"},
             {"preset", "save", kPrinter, "Bobs", "--comment", "again"},
             {"preset", "rename", kPrinter, "Bobs", "Bobs2"},
             {"preset", "delete", kPrinter, "Bobs2"},
             {"settings-file", "save", kPrinter, bobsFile},
             {"settings-file", "save", kPrinter, bobsFile},
             {"docprops", kPrinter, "--out", bobsDevmode},
             {"docprops", kPrinter, "--out", bobsDevmode}});
    const std::string after = RunHost({"preset", "list", kPrinter}).out;
    EXPECT_NE(after.find("\"Office\""), std::string::npos) << after;
    EXPECT_EQ(after.find("Bobs"), std::string::npos) << after;
    // The administrator may change every preset and file; Bob's files stay his.
    machine.SetFacts(zelp::platform::MachineFacts{});
    allowed({{"preset", "save", kPrinter, "Office"},
             {"preset", "rename", kPrinter, "Office", "Shared"},
             {"settings-file", "save", kPrinter, bobsFile},
             {"docprops", kPrinter, "--out", bobsDevmode}});
    BecomeBob();
    allowed({{"settings-file", "save", kPrinter, bobsFile},
             {"docprops", kPrinter, "--out", bobsDevmode}});
    EXPECT_EQ(RunHost({"preset", "delete", kPrinter, "Shared"}).status, 1);
}

// A preset a user who is no administrator saves is theirs alone: another
// such user neither sees its name and comment nor reads its file, while the
// administrator's presets stay for everyone and the administrator sees all.
TEST_F(UserRightsTest, AUsersPresetsAreTheirsAlone) {
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Office", "--comment", "for all"}).status, 0);
    BecomeBob();
    const HostResult saved = RunHost({"preset", "save", kPrinter, "Bobs", "--comment", "payroll"});
    ASSERT_EQ(saved.status, 0) << saved.both();
    const std::size_t at = saved.out.find("C:\\");
    ASSERT_NE(at, std::string::npos) << saved.out;
    const std::string file = saved.out.substr(at, saved.out.find('\n', at) - at);
    // Saved again, the file keeps its rights.
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Bobs", "--comment", "payroll 2"}).status, 0);
    const HostResult carol =
        RunHost({"machine", "init", machine.root(), "--user", "Carol", "--no-admin"});
    ASSERT_EQ(carol.status, 0) << carol.both();
    const HostResult listed = RunHost({"preset", "list", kPrinter});
    EXPECT_EQ(listed.status, 0) << listed.both();
    EXPECT_NE(listed.out.find("\"Office\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("for all"), std::string::npos) << listed.out;
    const std::vector<std::vector<std::string>> reads = {
        {"preset", "list", kPrinter},    {"preset", "load", kPrinter, "Bobs"},
        {"settings-file", "show", file}, {"settings-file", "load", kPrinter, file},
        {"api", "caps", kPrinter, "86"}, // the preset names of the settings interface
    };
    for (const std::vector<std::string>& args : reads) {
        const HostResult r = RunHost(args);
        // Neither the comment nor the name (other than as typed) shows.
        EXPECT_EQ(r.both().find("payroll"), std::string::npos) << args[1] << "\n" << r.both();
        EXPECT_EQ(r.both().find("Bobs", args.back() == "Bobs" ? r.both().find("Bobs") + 1 : 0),
                  std::string::npos)
            << args[1] << "\n"
            << r.both();
    }
    EXPECT_NE(RunHost({"settings-file", "show", file}).err.find("access denied"),
              std::string::npos);
    // Bob reads his own; the administrator reads every user's.
    BecomeBob();
    EXPECT_NE(RunHost({"preset", "list", kPrinter}).out.find("payroll"), std::string::npos);
    EXPECT_NE(RunHost({"api", "caps", kPrinter, "86"}).out.find("name \"Bobs\""),
              std::string::npos);
    EXPECT_EQ(RunHost({"settings-file", "show", file}).status, 0);
    machine.SetFacts(zelp::platform::MachineFacts{});
    EXPECT_NE(RunHost({"preset", "list", kPrinter}).out.find("payroll"), std::string::npos);
    EXPECT_EQ(RunHost({"settings-file", "show", file}).status, 0);
}

// The entries (item data) of control ID as each dump of a sheet's script
// shows them, in order.
std::vector<std::string> DumpedData(const std::string& out, const std::string& id) {
    std::vector<std::string> lists;
    const std::string control = " " + id + " ";
    for (std::size_t at = out.find(control); at != std::string::npos;
         at = out.find(control, at + 1)) {
        const std::size_t end = out.find('\n', at);
        const std::size_t data = out.find(" data=", at);
        if (data != std::string::npos && data < end)
            lists.push_back(out.substr(data + 6, end - data - 6));
    }
    return lists;
}

// A sheet lists only the presets its user may read: another user's are
// missing from the preset page, the presets dialog and the settings pages'
// preset box, and a preset moved in the dialog trades places with the
// user's own, the others' staying where they stand.
TEST_F(UserRightsTest, TheSheetsListOnlyThePresetsTheUserMayRead) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    // Slots 3, 4 and 5 (options 122, 123, 124) after the three shipped ones.
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Office"}).status, 0);
    BecomeBob();
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Bobs", "--comment", "payroll"}).status, 0);
    const HostResult carol =
        RunHost({"machine", "init", machine.root(), "--user", "Carol", "--no-admin"});
    ASSERT_EQ(carol.status, 0) << carol.both();
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Carols"}).status, 0);

    const std::string script = machine.root() + "/presets.script";
    zelp::test::WriteHostFile(script, "dump\n"
                                      "click 2002\n"
                                      "dump\n"
                                      "select 2139 124\n"
                                      "click 2143\n"
                                      "click 8\n"
                                      "select 0x3020 1\n"
                                      "dump\n"
                                      "ok\n");
    const HostResult sheet = RunHost({"sheet", "document", kPrinter, "--script", script});
    ASSERT_EQ(sheet.status, 0) << sheet.both();
    EXPECT_EQ(sheet.out.find("Bobs"), std::string::npos) << sheet.out;
    EXPECT_EQ(sheet.out.find("payroll"), std::string::npos) << sheet.out;
    const std::string carols = "119,120,121,122,124";
    const std::vector<std::string> presetPage = DumpedData(sheet.out, "2001");
    ASSERT_FALSE(presetPage.empty()) << sheet.out;
    EXPECT_EQ(presetPage.front(), carols);
    EXPECT_EQ(DumpedData(sheet.out, "2139"), std::vector<std::string>{carols}) << sheet.out;
    // Carol's preset moved up one place: it traded with the one before it
    // she sees, Office, and not with Bob's.
    EXPECT_EQ(DumpedData(sheet.out, "2036"), std::vector<std::string>{carols}) << sheet.out;
    machine.SetFacts(zelp::platform::MachineFacts{});
    const std::string listed = RunHost({"preset", "list", kPrinter}).out;
    const std::size_t at = listed.find("\"Carols\"");
    EXPECT_LT(at, listed.find("\"Bobs\"")) << listed;
    EXPECT_LT(listed.find("\"Bobs\""), listed.find("\"Office\"")) << listed;
    EXPECT_NE(listed.find(" 3  \"Carols\""), std::string::npos) << listed;
    EXPECT_NE(listed.find(" 4  \"Bobs\""), std::string::npos) << listed;

    // Bob sees his own and the shared ones, not Carol's.
    BecomeBob();
    zelp::test::WriteHostFile(script, "dump\nclick 2002\ndump\nclick 8\ncancel\n");
    const HostResult bobs = RunHost({"sheet", "document", kPrinter, "--script", script});
    ASSERT_EQ(bobs.status, 0) << bobs.both();
    EXPECT_EQ(DumpedData(bobs.out, "2001"), std::vector<std::string>{"119,120,121,123,124"});
    EXPECT_EQ(DumpedData(bobs.out, "2139"), std::vector<std::string>{"119,120,121,123,124"});
    EXPECT_EQ(bobs.out.find("Carols"), std::string::npos) << bobs.out;
}

// The job file a print names ("job file: C:\...").
std::string JobFileOf(const std::string& printed) {
    const std::size_t at = printed.find("job file: ");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + std::string("job file: ").size();
    return printed.substr(from, printed.find('\n', from) - from);
}

// Locked print with a PIN typed in the print type's dialog.
constexpr const char* kLockedPrint = "select 2032 57\n"
                                     "click 2033\n"
                                     "type 2241 \"alice\"\n"
                                     "type 2245 \"8642\"\n"
                                     "click 1\n"
                                     "type 2527 \"8642\"\n"
                                     "click 1\n"
                                     "ok\n";

// The machine's first user (an administrator) prints a locked job; a second
// user who is no administrator then tries every way to read it and the
// first user's files.  Nothing of them is shown: each read is refused with
// access denied.  The typed PIN shows as **** in every trace.
TEST_F(UserRightsTest, AnotherUsersJobAndProfileAreNotReadable) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const std::string script = "C:\\Users\\User\\locked.txt";
    const std::string devmode = "C:\\Users\\User\\locked.dm";
    zelp::test::WriteHostFile(machine.Host(u"C:\\Users\\User\\locked.txt"), kLockedPrint);
    const HostResult sheet =
        RunHost({"sheet", "document", kPrinter, "--script", script, "--out", devmode});
    ASSERT_EQ(sheet.status, 0) << sheet.both();
    EXPECT_EQ(sheet.both().find("8642"), std::string::npos) << sheet.both();
    EXPECT_NE(sheet.out.find("> type 2245 \"****\""), std::string::npos) << sheet.out;
    EXPECT_NE(sheet.out.find("wrote zdmJOBPassword = ****"), std::string::npos) << sheet.out;
    const HostResult printed = RunHost({"print", kPrinter, "--devmode", devmode});
    ASSERT_EQ(printed.status, 0) << printed.both();
    const std::string job = JobFileOf(printed.out);
    ASSERT_FALSE(job.empty()) << printed.out;
    ASSERT_NE(RunHost({"job", "header", job}).out.find("HOLDKEY = \"8642\""), std::string::npos);

    const std::string run = machine.Host(u"C:\\Users\\User\\locked.run");
    zelp::test::WriteHostFile(run, "printer list\n");
    BecomeBob();
    const std::vector<std::vector<std::string>> reads = {
        {"run", run},
        {"job", "header", job},
        {"job", "decode", job},
        {"job", "render", job, "--out", "C:\\Users\\Bob\\page.png"},
        {"print", kPrinter, "--devmode", devmode},
        {"devmode", kPrinter, "--merge", devmode},
        {"settings-file", "show", kTheirs},
        {"settings-file", "load", kPrinter, kTheirs},
        {"sheet", "document", kPrinter, "--script", script},
    };
    for (const std::vector<std::string>& args : reads) {
        const HostResult r = RunHost(args);
        EXPECT_NE(r.status, 0) << args[0] << " " << args[1] << "\n" << r.both();
        EXPECT_NE(r.err.find("access denied"), std::string::npos)
            << args[0] << " " << args[1] << "\n"
            << r.both();
        EXPECT_EQ(r.both().find("8642"), std::string::npos) << args[0] << " " << args[1];
        EXPECT_EQ(r.both().find("HOLDKEY"), std::string::npos) << args[0] << " " << args[1];
    }
    // By its number, as job list shows it to Bob: not his to read, and said so.
    const std::string id = std::to_string(std::stoi(job.substr(job.rfind('\\') + 1)));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"job", "header", id},
          {"job", "decode", id},
          {"job", "render", id, "--out", "C:\\Users\\Bob\\page.png"}}) {
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 1) << args[1] << "\n" << r.both();
        EXPECT_NE(r.err.find("job " + id + " is not yours to read"), std::string::npos)
            << args[1] << "\n"
            << r.both();
        EXPECT_EQ(r.both().find("is not there"), std::string::npos) << args[1] << "\n" << r.both();
    }
    EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Users\\Bob\\page.png")));
    // Bob's own job is his to read; the administrator reads every job.
    const HostResult own = RunHost({"print", kPrinter});
    ASSERT_EQ(own.status, 0) << own.both();
    EXPECT_EQ(RunHost({"job", "header", JobFileOf(own.out)}).status, 0);
    machine.SetFacts(zelp::platform::MachineFacts{});
    EXPECT_EQ(RunHost({"job", "header", JobFileOf(own.out)}).status, 0);
    EXPECT_EQ(RunHost({"job", "header", job}).status, 0);
}

// What "job header --settings" tells a locked job will carry is what the
// job carries: the PIN the user typed in the sheet, which no device mode
// holds, is told to that user, and to no other.
TEST_F(UserRightsTest, TheSettingsHeaderTellsTheHeldPinToItsUserAlone) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const std::string devmode = "C:\\Users\\User\\locked.dm";
    zelp::test::WriteHostFile(machine.Host(u"C:\\Users\\User\\locked.txt"), kLockedPrint);
    const HostResult sheet = RunHost({"sheet", "document", kPrinter, "--script",
                                      "C:\\Users\\User\\locked.txt", "--out", devmode});
    ASSERT_EQ(sheet.status, 0) << sheet.both();
    const HostResult told =
        RunHost({"job", "header", kPrinter, "--settings", "--devmode", devmode});
    ASSERT_EQ(told.status, 0) << told.both();
    EXPECT_NE(told.out.find("HOLDKEY = \"8642\""), std::string::npos) << told.out;
    const HostResult printed = RunHost({"print", kPrinter, "--devmode", devmode});
    ASSERT_EQ(printed.status, 0) << printed.both();
    EXPECT_NE(RunHost({"job", "header", JobFileOf(printed.out)}).out.find("HOLDKEY = \"8642\""),
              std::string::npos);

    BecomeBob();
    const HostResult theirs = RunHost({"job", "header", kPrinter, "--settings"});
    EXPECT_EQ(theirs.both().find("8642"), std::string::npos) << theirs.both();
}

// A job belongs to its user whatever the letter case of the name the user
// logs on with: Windows account names are not case-sensitive.
TEST_F(UserRightsTest, AJobIsCancelledByItsUserInAnyLetterCase) {
    BecomeBob();
    const HostResult printed = RunHost({"print", kPrinter});
    ASSERT_EQ(printed.status, 0) << printed.both();
    const HostResult r =
        RunHost({"machine", "init", machine.root(), "--user", "BOB", "--no-admin"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(RunHost({"job", "header", JobFileOf(printed.out)}).status, 0);
    const std::string file = JobFileOf(printed.out);
    const std::string id = std::to_string(std::stoi(file.substr(file.rfind('\\') + 1)));
    const HostResult cancelled = RunHost({"job", "cancel", id});
    EXPECT_EQ(cancelled.status, 0) << cancelled.both();
}

// The held passwords of the machine's current user, as a value of the
// user's registry: the sealed bytes, or "" when there is none.
std::string HeldValue(std::u16string_view name, const std::string* put = nullptr) {
    const std::u16string valueName(name);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\ZELP\\DRIVER\\HELDPASSWORDS", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return {};
    if (put != nullptr)
        RegSetValueExW(key, valueName.c_str(), 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(put->data()), static_cast<DWORD>(put->size()));
    std::string bytes(4096, '\0');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(bytes.size());
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS)
        size = 0;
    RegCloseKey(key);
    bytes.resize(size);
    return bytes;
}

// A locked job's password an older version held (sealed with the machine's
// secret) prints once as it was typed and is then sealed again with the
// user's own secret, in place of the older value.
TEST_F(UserRightsTest, AnOlderHeldPasswordPrintsAndIsSealedAgainForItsUser) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const std::string script = "C:\\Users\\User\\locked.txt";
    const std::string locked = "C:\\Users\\User\\locked.dm";
    zelp::test::WriteHostFile(machine.Host(u"C:\\Users\\User\\locked.txt"), kLockedPrint);
    const HostResult sheet =
        RunHost({"sheet", "document", kPrinter, "--script", script, "--out", locked});
    ASSERT_EQ(sheet.status, 0) << sheet.both();
    // What an older version held in its place.
    ASSERT_TRUE(zelp::test::PutOlderMachineSecret(machine.root()));
    const std::string older(zelp::test::kOlderSealedValue);
    ASSERT_EQ(HeldValue(zelp::test::kOlderSealedName, &older), older);
    for (int print = 0; print < 2; ++print) {
        const HostResult printed = RunHost({"print", kPrinter, "--devmode", locked});
        ASSERT_EQ(printed.status, 0) << printed.both();
        const std::string header = RunHost({"job", "header", JobFileOf(printed.out)}).out;
        EXPECT_NE(header.find("HOLDKEY = \"4829\""), std::string::npos) << print << "\n" << header;
        const std::string now = HeldValue(zelp::test::kOlderSealedName);
        ASSERT_GT(now.size(), zelp::test::kSealedFlagsOffset + 4) << print;
        EXPECT_EQ(now.substr(zelp::test::kSealedFlagsOffset, 4), std::string("\0\0\0\x80", 4))
            << print;
    }
}

// The print type picked in one user's document sheet is that document's:
// the printer's print type in the driver ini stays, so neither another user's
// plain print nor the same user's next one is held.  It changes where the
// printer's default device mode is stored.
TEST_F(UserRightsTest, APrintTypePickedInASheetStaysWithItsDocument) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const std::u16string ini = u"C:\\_zelp\\ZLSETTNG.ini";
    const auto printType = [&] {
        const std::string text = Bytes(ini);
        const std::size_t at = text.find("\nPrnMethod=");
        return at == std::string::npos
                   ? std::string("(none)")
                   : text.substr(at + 11, text.find_first_of("\r\n", at + 1) - at - 11);
    };
    const auto plainHeader = [&] {
        const HostResult printed = RunHost({"print", kPrinter});
        EXPECT_EQ(printed.status, 0) << printed.both();
        return RunHost({"job", "header", JobFileOf(printed.out)}).out;
    };
    ASSERT_EQ(printType(), "0");
    zelp::test::WriteHostFile(machine.Host(u"C:\\Users\\User\\locked.txt"), kLockedPrint);
    const std::string devmode = "C:\\Users\\User\\locked.dm";
    const HostResult sheet = RunHost({"sheet", "document", kPrinter, "--script",
                                      "C:\\Users\\User\\locked.txt", "--out", devmode});
    ASSERT_EQ(sheet.status, 0) << sheet.both();
    EXPECT_EQ(printType(), "0");
    const HostResult locked = RunHost({"print", kPrinter, "--devmode", devmode});
    ASSERT_EQ(locked.status, 0) << locked.both();
    EXPECT_NE(RunHost({"job", "header", JobFileOf(locked.out)}).out.find("HOLD=ON"),
              std::string::npos);
    EXPECT_EQ(plainHeader().find("HOLD"), std::string::npos);
    BecomeBob();
    EXPECT_EQ(plainHeader().find("HOLD"), std::string::npos);

    // The printer's default device mode, stored by an administrator, carries
    // the printer's print type to every user's documents.
    machine.SetFacts(zelp::platform::MachineFacts{});
    const HostResult stored = RunHost({"devmode", kPrinter, "--set", "zdmPrnMethod=PROOF"});
    ASSERT_EQ(stored.status, 0) << stored.both();
    EXPECT_EQ(printType(), "2");
    BecomeBob();
    EXPECT_NE(plainHeader().find("HOLD=PROOF"), std::string::npos);
}

// What an administrator locked holds for another user on every road a job
// takes, a row of the lock table each: the administrator stores a value as
// the printer's and locks it; another user asks for another value on both
// roads (a value handed to the print, and a device mode made before the
// lock), and the job keeps the locked value.  The rows run on the sample
// printer, on one whose driver has the job-control component and on a
// bidirectional one; the colour lock on the colour sample.
struct LockRow {
    const char* lock;                // the lock command's name for it
    bool colour;                     // the row needs a colour printer
    std::vector<std::string> locked; // the administrator's values
    std::vector<std::string> asked;  // the other user's
    const char* sent;                // a line the job must carry ("": none)
    const char* refused;             // a line it must not ("": none)
};
const LockRow kLockRows[] = {
    {"tray",
     false,
     {"dmDefaultSource=TRAY2"},
     {"dmDefaultSource=TRAY1"},
     "MEDIASOURCE=TRAY2",
     "MEDIASOURCE=TRAY1"},
    {"media",
     false,
     {"zdmMediaType=PLAIN"},
     {"zdmMediaType=RECYCLED"},
     "MEDIATYPE=PLAIN",
     "MEDIATYPE=RECYCLED"},
    {"print type", false, {"zdmPrnMethod=NORMAL"}, {"zdmPrnMethod=PROOF"}, "", "HOLD="},
    {"N-up kind",
     false,
     {"zdmFuncSelectNup=on", "zdmNUPType=UP2"},
     {"zdmFuncSelectNup=off"},
     "NUP=2",
     ""},
    {"duplex",
     false,
     {"zdmFuncSelectDuplex=on"},
     {"zdmFuncSelectDuplex=off"},
     "BINDING=LONGEDGE",
     "DUPLEX=OFF"},
    {"resolution",
     false,
     {"zdmDstResolutionW=600dpi"},
     {"zdmDstResolutionW=1200dpi"},
     "RESOLUTION=600",
     "RESOLUTION=1200"},
    {"colour",
     true,
     {"dmColor=COLOR"},
     {"dmColor=MONO"},
     "RENDERMODE=COLOR",
     "RENDERMODE=GRAYSCALE"},
};

struct LockedPrinter {
    std::string name;
    bool colour;
    std::vector<std::string> add; // "printer add" options (none: the fixture's printer)
    std::string asked;            // the other user's device mode, made before the lock
};

std::vector<std::string> SetArgs(std::vector<std::string> args,
                                 const std::vector<std::string>& values) {
    for (const std::string& v : values) {
        args.push_back("--set");
        args.push_back(v);
    }
    return args;
}

TEST_F(UserRightsTest, AnAdministratorsLockHoldsOnThePrintRoad) {
    const std::vector<LockedPrinter> printers = {
        {kPrinter, false, {}, "C:\\Windows\\Temp\\plain.dm"},
        {"Job Control",
         false,
         {"--driver-dir", ZELP_SOURCE_DIR "/data/sample", "--job-control"},
         "C:\\Windows\\Temp\\jobcontrol.dm"},
        {"Bidi",
         false,
         {"--driver-dir", ZELP_SOURCE_DIR "/data/sample", "--bidi"},
         "C:\\Windows\\Temp\\bidi.dm"},
        {"Colour",
         true,
         {"--driver-dir", ZELP_SOURCE_DIR "/data/sample-color"},
         "C:\\Windows\\Temp\\colour.dm"},
    };
    const auto rowsOf = [](const LockedPrinter& p) {
        std::vector<const LockRow*> rows;
        for (const LockRow& row : kLockRows)
            if (!row.colour || p.colour)
                rows.push_back(&row);
        return rows;
    };
    // The administrator: the other user's device mode first, then the
    // printer's values, locked.
    for (const LockedPrinter& p : printers) {
        SCOPED_TRACE(p.name);
        if (!p.add.empty()) {
            std::vector<std::string> add = {"printer", "add", p.name};
            add.insert(add.end(), p.add.begin(), p.add.end());
            add.insert(add.end(), {"--libs", ZELP_BINARY_DIR "/lib"});
            ASSERT_EQ(RunHost(add).status, 0);
        }
        ASSERT_EQ(RunHost({"device", "set", p.name, "Duplex=on"}).status, 0);
        std::vector<std::string> asked, locked;
        for (const LockRow* row : rowsOf(p)) {
            asked.insert(asked.end(), row->asked.begin(), row->asked.end());
            locked.insert(locked.end(), row->locked.begin(), row->locked.end());
        }
        HostResult r = RunHost(SetArgs({"devmode", p.name, "--out", p.asked}, asked));
        ASSERT_EQ(r.status, 0) << r.both();
        r = RunHost(SetArgs({"devmode", p.name}, locked));
        ASSERT_EQ(r.status, 0) << r.both();
        for (const LockRow* row : rowsOf(p)) {
            r = RunHost({"lock", p.name, row->lock, "on"});
            ASSERT_EQ(r.status, 0) << r.both();
        }
    }
    BecomeBob();
    for (const LockedPrinter& p : printers) {
        std::vector<std::string> asked;
        for (const LockRow* row : rowsOf(p))
            asked.insert(asked.end(), row->asked.begin(), row->asked.end());
        const std::vector<std::vector<std::string>> roads = {
            SetArgs({"print", p.name}, asked),
            {"print", p.name, "--devmode", p.asked},
        };
        for (const std::vector<std::string>& road : roads) {
            const HostResult printed = RunHost(road);
            ASSERT_EQ(printed.status, 0) << p.name << " " << road[2] << "\n" << printed.both();
            const std::string header = RunHost({"job", "header", JobFileOf(printed.out)}).out;
            for (const LockRow* row : rowsOf(p)) {
                SCOPED_TRACE(p.name + ", " + road[2] + ", the " + row->lock + " lock");
                if (*row->sent != '\0') {
                    EXPECT_NE(header.find(row->sent), std::string::npos) << header;
                }
                if (*row->refused != '\0') {
                    EXPECT_EQ(header.find(row->refused), std::string::npos) << header;
                }
            }
        }
    }
}

// Each user's presets are that user's own names: a preset another user
// keeps to themselves neither takes a name from this user, in any letter
// case, nor is named to them with its file; each user prints with their own.
TEST_F(UserRightsTest, EachUserNamesTheirOwnPresets) {
    BecomeBob();
    const HostResult bobs = RunHost({"preset", "save", kPrinter, "MineP", "--set",
                                     "zdmFuncSelectNup=on", "--set", "zdmNUPType=UP4"});
    ASSERT_EQ(bobs.status, 0) << bobs.both();
    const std::size_t at = bobs.out.find("C:\\");
    ASSERT_NE(at, std::string::npos) << bobs.out;
    const std::string bobsFile = bobs.out.substr(at, bobs.out.find('\n', at) - at);
    BecomeCarol();
    for (const char* name : {"mineP", "MineP"}) {
        SCOPED_TRACE(name);
        const HostResult r = RunHost({"preset", "save", kPrinter, name, "--set",
                                      "zdmFuncSelectNup=on", "--set", "zdmNUPType=UP2"});
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_EQ(r.both().find("not yours"), std::string::npos) << r.both();
        EXPECT_EQ(r.both().find(bobsFile), std::string::npos) << r.both();
    }
    const HostResult listed = RunHost({"preset", "list", kPrinter});
    EXPECT_NE(listed.out.find("\"mineP\""), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("\"MineP\""), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find(bobsFile), std::string::npos) << listed.out;
    const HostResult carols = RunHost({"print", kPrinter, "--preset", "MineP"});
    ASSERT_EQ(carols.status, 0) << carols.both();
    EXPECT_NE(HeaderOf(carols).find("NUP=2"), std::string::npos) << HeaderOf(carols);
    BecomeBob();
    const HostResult again = RunHost({"print", kPrinter, "--preset", "MineP"});
    ASSERT_EQ(again.status, 0) << again.both();
    EXPECT_NE(HeaderOf(again).find("NUP=4"), std::string::npos) << HeaderOf(again);
    EXPECT_EQ(RunHost({"preset", "list", kPrinter}).out.find("mineP"), std::string::npos);
}

// A scenario takes what its user may read and says what it leaves out:
// another user's own presets by their number, never by name or file.
TEST_F(UserRightsTest, AScenarioExportLeavesOutAnotherUsersPresetsAndSaysSo) {
    BecomeCarol();
    const HostResult alone = RunHost({"scenario", "export", kPrinter, "C:\\Users\\Carol\\a.zst"});
    ASSERT_EQ(alone.status, 0) << alone.both();
    BecomeBob();
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Bobs", "--comment", "payroll"}).status, 0);
    BecomeCarol();
    const HostResult r = RunHost({"scenario", "export", kPrinter, "C:\\Users\\Carol\\b.zst"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("scenario main file C:\\_zelp\\zelp\\"), std::string::npos) << r.both();
    EXPECT_NE(r.out.find("left out 1 preset another user keeps to themselves"), std::string::npos)
        << r.both();
    EXPECT_EQ(r.both().find("Bobs"), std::string::npos) << r.both();
    EXPECT_EQ(r.both().find("payroll"), std::string::npos) << r.both();
    // The same presets as before Bob's: every one Carol sees.
    const std::size_t count = alone.out.find(" preset file");
    ASSERT_NE(count, std::string::npos) << alone.out;
    const std::string line = alone.out.substr(alone.out.rfind('\n', count) + 1,
                                              count - alone.out.rfind('\n', count) - 1);
    EXPECT_NE(r.out.find(line + " preset files"), std::string::npos) << line << "\n" << r.out;
    // Bob's own export takes it.
    BecomeBob();
    const HostResult own = RunHost({"scenario", "export", kPrinter, "C:\\Users\\Bob\\c.zst"});
    EXPECT_EQ(own.status, 0) << own.both();
    EXPECT_EQ(own.out.find("left out"), std::string::npos) << own.out;
}

// A settings file is neither saved nor read where the driver keeps its own
// stores: the user's copy of the driver's ini files, the preset files and
// the shared work folder stay as they were, for a user and an
// administrator alike; the user's own folder takes it.
TEST_F(UserRightsTest, ASettingsFileStaysOutOfTheDriversOwnFolders) {
    for (const bool administrator : {false, true}) {
        SCOPED_TRACE(administrator ? "administrator" : "Bob");
        if (!administrator) {
            BecomeBob();
        } else {
            machine.SetFacts(zelp::platform::MachineFacts{});
        }
        const std::string home = administrator ? "C:\\Users\\User" : "C:\\Users\\Bob";
        const HostResult saved =
            RunHost({"preset", "save", kPrinter, administrator ? "Ours" : "Mine"});
        ASSERT_EQ(saved.status, 0) << saved.both();
        const std::size_t at = saved.out.find("C:\\");
        const std::string preset = saved.out.substr(at, saved.out.find('\n', at) - at);
        // A print makes the user's own ini files.
        ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
        const std::string userIni = home + "\\AppData\\LocalLow\\_zelp\\KVUSERCD.ini";
        const struct {
            std::vector<std::string> args;
            std::string file;
        } refused[] = {
            {{"settings-file", "save", kPrinter, userIni}, userIni},
            {{"settings-file", "save", kPrinter, preset}, preset},
            {{"settings-file", "save", kPrinter, "C:\\_zelp\\new.zst"}, "C:\\_zelp\\new.zst"},
            {{"settings-file", "save", kPrinter, "c:/_zelp/./zelp/x.zst"},
             "C:\\_zelp\\zelp\\x.zst"},
            {{"settings-file", "load", kPrinter, preset}, preset},
            {{"settings-file", "load", kPrinter, "C:\\_zelp\\ZLSETTNG.ini"},
             "C:\\_zelp\\ZLSETTNG.ini"},
            {{"scenario", "export", kPrinter, "C:\\_zelp\\s.zst"}, "C:\\_zelp\\s.zst"},
            {{"scenario", "export", kPrinter, userIni}, userIni},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.args[1] + " " + c.args[3]);
            std::u16string path(c.file.begin(), c.file.end());
            const std::string before = Bytes(path);
            const HostResult r = RunHost(c.args);
            EXPECT_EQ(r.status, 1) << r.both();
            EXPECT_NE(r.err.find("where the driver keeps its own settings"), std::string::npos)
                << r.both();
            EXPECT_EQ(r.out.find("replaced"), std::string::npos) << r.both();
            EXPECT_TRUE(Bytes(path) == before) << "the file changed";
        }
        const HostResult own = RunHost({"settings-file", "save", kPrinter, home + "\\own.zst"});
        EXPECT_EQ(own.status, 0) << own.both();
        const HostResult back = RunHost({"settings-file", "load", kPrinter, home + "\\own.zst"});
        EXPECT_EQ(back.status, administrator ? 0 : 1)
            << back.both(); // Bob may not change the printer
        EXPECT_EQ(back.err.find("where the driver keeps"), std::string::npos) << back.both();
    }
}

} // namespace

} // namespace user_rights_test
