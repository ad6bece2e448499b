// zelphost printer add installs a driver folder so that the spooler finds
// its files; list and show report it.
#include "build_paths.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "tests/host/host_run.h"
#include "tests/support/granting_descriptor.h"
#include "tests/support/test_machine.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using zelp::test::GrantingDescriptor;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::TempMachine;
using zelp::test::WriteHostFile;

namespace printer_command_test {

namespace {

const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";

std::vector<std::string> AddSample(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"printer", "add", "ZELP Sample 186", "--driver-dir", kSample,
                                  "--libs",  kLibs};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

} // namespace

TEST_F(MachineTest, PrinterAddInstallsTheSamplePrinter) {
    HostResult add = RunHost(AddSample());
    ASSERT_EQ(add.status, 0) << add.both();

    std::u16string name = u"ZELP Sample 186";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    DWORD needed = 0;
    ASSERT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buffer.data(), needed, &needed));
    const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    EXPECT_EQ(std::u16string(d->pName), u"ZELP Sample 186");
    EXPECT_EQ(std::u16string(d->pDriverPath), dir + u"zelpgr.dll");
    EXPECT_EQ(std::u16string(d->pConfigFile), dir + u"zelpui.dll");
    EXPECT_EQ(std::u16string(d->pDataFile), dir + u"ZLP186.ZPD");
    EXPECT_EQ(std::u16string(d->pHelpFile), dir + u"ZLP186US.HLP");
    ClosePrinter(h);

    // The libraries come from the build under their Windows names; the
    // other files from the folder, byte for byte.
    EXPECT_EQ(ReadHostFile(machine.Host(dir + u"zelpgr.dll")),
              ReadHostFile(kLibs + "/libzelpgr.so"));
    EXPECT_EQ(ReadHostFile(machine.Host(dir + u"zelpui.dll")),
              ReadHostFile(kLibs + "/libzelpui.so"));
    EXPECT_EQ(ReadHostFile(machine.Host(dir + u"zelpexc.dll")),
              ReadHostFile(kLibs + "/libzelpexc.so"));
    // The model ini as the folder has it, with the mark the printer's set-up
    // leaves once it moved the stored lists over.
    std::string ini = ReadHostFile(machine.Host(dir + u"ZLMODEL1.ini"));
    EXPECT_EQ(ini, ReadHostFile(kSample + "/ZLMODEL1.ini") +
                       "\r\n[BatchInstallDone]\r\nBatchInstallDone=1\r\n");
    EXPECT_NE(ini.find("[Models]\r\nZELP Sample 186="), std::string::npos);

    HostResult list = RunHost({"printer", "list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.both().find("ZELP Sample 186  ZELP Sample 186  FILE:"), std::string::npos)
        << list.both();
    HostResult show = RunHost({"printer", "show", "zelp sample 186"});
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.both().find("driver path:      C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"
                               "zelpgr.dll"),
              std::string::npos)
        << show.both();
    // Printer data as what it means: names as text, counts as numbers,
    // bytes only where the value is bytes.
    for (const char* value :
         {"  TTFontDefTable1\tREG_BINARY\t\"Arial\"\n",
          "  DevFontDefTable2\tREG_BINARY\t\"Times\"\n", "  DeviceFontNum\tREG_BINARY\t8\n",
          "  BatchInstallDone\tREG_BINARY\t1\n", "  Tray1\tREG_BINARY\t17 bytes 00 00 "}) {
        EXPECT_NE(show.out.find(value), std::string::npos) << value << show.out;
    }
    EXPECT_EQ(show.out.find("41 00 72 00"), std::string::npos) << show.out;

    HostResult again = RunHost(AddSample());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.both().find("exists already"), std::string::npos) << again.both();
}

// The line "settings" prints for an item, or "" when it prints none.
std::string SettingLine(const std::string& out, const std::string& item) {
    const std::size_t at = out.find("  " + item + " ");
    if (at == std::string::npos)
        return {};
    const std::size_t begin = out.rfind('\n', at) + 1;
    return out.substr(begin, out.find('\n', at) - begin);
}

// The sample ships a help file per language; the machine's interface
// language chooses the one installed, and with it the language of the
// sheets and the paper and unit a new user starts on.
TEST(PrinterAddLanguageTest, InstallsTheHelpFileOfTheMachinesLanguage) {
    struct Case {
        const char* locale;
        std::uint32_t codePage;
        std::uint16_t language;
        const char* help;
        const char* other;      // the package's help file this machine does not get
        const char* languageId; // zdmLanguageID
        const char* paper;      // dmPaperSize
        const char* unit;       // zdmDspUnit
    } const cases[] = {
        {"en-US", 1252, 0x0409, "ZLP186US.HLP", "ZLP186JP.HLP", "ZDMLANG_ENGLISH", "LETTER",
         "IDC_DSPUNIT_1"},
        {"ja-JP", 932, 0x0411, "ZLP186JP.HLP", "ZLP186US.HLP", "ZDMLANG_JAPANESE", "A4",
         "IDC_DSPUNIT_0"},
        // No help file of German in the package: the English one.
        {"de-DE", 1252, 0x0407, "ZLP186US.HLP", "ZLP186JP.HLP", "ZDMLANG_ENGLISH", nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        zelp::platform::MachineFacts facts;
        facts.codePage = c.codePage;
        facts.userLcid = facts.systemLcid = facts.uiLanguage = c.language;
        const zelp::test::TempMachine machine(facts);
        const HostResult add = RunHost(AddSample());
        ASSERT_EQ(add.status, 0) << add.both();
        EXPECT_NE(add.out.find(std::string("help file: ") + c.help), std::string::npos) << add.out;
        const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
        EXPECT_TRUE(std::filesystem::exists(
            machine.Host(dir + std::u16string(c.help, c.help + std::strlen(c.help)))));
        EXPECT_FALSE(std::filesystem::exists(
            machine.Host(dir + std::u16string(c.other, c.other + std::strlen(c.other)))));
        const HostResult show = RunHost({"printer", "show", "ZELP Sample 186"});
        EXPECT_NE(show.out.find(std::string("help file:        C:\\Windows\\System32\\spool\\"
                                            "drivers\\x64\\3\\") +
                                c.help + "\n"),
                  std::string::npos)
            << show.out;
        EXPECT_NE(show.out.find(std::string("HelpFileName\tREG_SZ\t\"") + c.help + "\""),
                  std::string::npos)
            << show.out;
        const HostResult items = RunHost({"settings", "ZELP Sample 186", "zdmLanguageID",
                                          "zdmDspLanguageID", "dmPaperSize", "zdmDspUnit"});
        ASSERT_EQ(items.status, 0) << items.both();
        for (const char* item : {"zdmLanguageID", "zdmDspLanguageID"})
            EXPECT_NE(SettingLine(items.out, item).find(c.languageId), std::string::npos)
                << items.out;
        if (c.paper != nullptr) {
            EXPECT_NE(SettingLine(items.out, "dmPaperSize").find(std::string("= ") + c.paper + " "),
                      std::string::npos)
                << items.out;
        }
        if (c.unit != nullptr) {
            EXPECT_NE(SettingLine(items.out, "zdmDspUnit").find(c.unit), std::string::npos)
                << items.out;
        }
    }
}

// A package that lists a help file it does not carry is refused on every
// machine, whichever help file that machine would install.
TEST_F(MachineTest, PrinterAddRefusesAPackageWithoutOneOfItsHelpFiles) {
    const std::string folder = machine.root() + "/driver-folder";
    std::filesystem::create_directories(folder);
    for (const auto& e : std::filesystem::directory_iterator(kSample))
        std::filesystem::copy_file(e.path(), folder + "/" + e.path().filename().string());
    std::filesystem::remove(folder + "/ZLP186JP.HLP");
    const HostResult add =
        RunHost({"printer", "add", "ZELP Sample 186", "--driver-dir", folder, "--libs", kLibs});
    EXPECT_EQ(add.status, 1) << add.both();
    EXPECT_NE(add.err.find("ZLP186JP.HLP: No such file or directory"), std::string::npos)
        << add.err;
}

// A driver folder whose description "description check" refuses is not
// installed (every print of it would fail), and the check's lines are shown;
// a description with notes only is installed, its notes shown.  The printer
// installed before from a good folder of the same driver keeps its files.
TEST_F(MachineTest, PrinterAddRefusesWhatTheDescriptionCheckRefuses) {
    const HostResult good = RunHost(AddSample());
    ASSERT_EQ(good.status, 0) << good.both();
    const std::string installed =
        machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD");
    const std::string before = ReadHostFile(installed);
    const std::string sample = ReadHostFile(kSample + "/ZLP186.ZPD");
    const std::string groupLine = "    Type: GroupType ZPD_IDC_PRESET_CHOICE_OUTPUT\n";
    const std::string row =
        "    {ZPD_IDC_PRESET_CHOICE_OUTPUT NULL NULL OutputTrayRules NULL NULL NULL NULL}";
    ASSERT_NE(sample.find(groupLine), std::string::npos);
    ASSERT_NE(sample.find(row), std::string::npos);
    const auto withGroupEntry = [&](const std::string& name) {
        std::string d = sample;
        d.insert(d.find(groupLine) + groupLine.size(), "    Type: GroupType " + name + "\n");
        return d;
    };
    std::string narrowRow = sample;
    narrowRow.replace(
        narrowRow.find(row), row.size(),
        "    {ZPD_IDC_PRESET_CHOICE_OUTPUT NULL NULL OutputTrayRules NULL NULL NULL}");
    const struct {
        const char* name;
        std::string description;
        bool installs;
        const char* shown; // a line of the check shown on the install's error output
    } cases[] = {
        {"a command group naming a node without an item",
         withGroupEntry("ZPD_IDC_PRESET_BUTTON_PRINTTYPE"), false,
         ": refused *CommandGroup: GroupType names a node without a setting item "
         "'ZPD_IDC_PRESET_BUTTON_PRINTTYPE'"},
        {"a row of the wrong width", narrowRow, false,
         ": refused *Exclusive: a row of 7 values, where the statement's rows have 8"},
        {"an unknown item in a command group", withGroupEntry("ZPD_IDC_NO_SUCH_NODE"), true,
         ": note *CommandGroup: unknown item in GroupType 'ZPD_IDC_NO_SUCH_NODE': no job carries "
         "its line"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = machine.root() + "/driver-folder-" + std::to_string(n);
        const std::string printer = "Checked " + std::to_string(n++);
        std::filesystem::create_directories(folder);
        for (const auto& e : std::filesystem::directory_iterator(kSample))
            std::filesystem::copy_file(e.path(), folder + "/" + e.path().filename().string());
        WriteHostFile(folder + "/ZLP186.ZPD", c.description);
        const HostResult check = RunHost({"description", "check", folder + "/ZLP186.ZPD"});
        EXPECT_EQ(check.status, c.installs ? 0 : 1) << check.both();
        EXPECT_NE(check.out.find(c.shown), std::string::npos) << check.out;
        const HostResult add =
            RunHost({"printer", "add", printer, "--driver-dir", folder, "--libs", kLibs});
        EXPECT_EQ(add.status, c.installs ? 0 : 1) << add.both();
        EXPECT_NE(add.err.find(c.shown), std::string::npos) << add.err;
        const HostResult show = RunHost({"printer", "show", printer});
        EXPECT_EQ(show.status, c.installs ? 0 : 1) << show.both();
        if (!c.installs) {
            EXPECT_NE(add.err.find("fails its check"), std::string::npos) << add.err;
            EXPECT_EQ(ReadHostFile(installed), before);
        }
    }
    EXPECT_EQ(RunHost({"print", "ZELP Sample 186"}).status, 0);
}

TEST_F(MachineTest, PrinterAddConnectsToAServersPrinter) {
    HostResult add = RunHost(AddSample({"--server", "\\\\PRINTSRV"}));
    ASSERT_EQ(add.status, 0) << add.both();
    HostResult show = RunHost({"printer", "show", "\\\\PRINTSRV\\ZELP Sample 186"});
    EXPECT_EQ(show.status, 0) << show.both();
    EXPECT_NE(show.both().find("server:           \\\\PRINTSRV"), std::string::npos) << show.both();
    HostResult list = RunHost({"printer", "list"});
    EXPECT_NE(list.both().find("\\\\PRINTSRV\\ZELP Sample 186"), std::string::npos) << list.both();
}

// A printer's settings live in ini sections of its name, in the machine's
// code page: a name that code page cannot hold is refused at set-up with
// the character, and leaves no section of question marks; on a machine
// whose code page holds it the same name is set up and keeps its presets.
TEST_F(MachineTest, PrinterAddRefusesANameTheCodePageCannotHold) {
    const struct {
        const char* locale;
        std::string name;
        int status;
        std::string says;
    } cases[] = {
        {"en-US", "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", 1,
         "the name holds characters (U+FF21) that this machine's code page (1252) cannot hold"},
        {"en-US", "Caf\xC3\xA9", 0, "printer added"},
        {"ja-JP", "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", 0, "printer added"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.name);
        ASSERT_EQ(RunHost({"machine", "init", machine.root(), "--locale", c.locale}).status, 0);
        HostResult r =
            RunHost({"printer", "add", c.name, "--driver-dir", kSample, "--libs", kLibs});
        EXPECT_EQ(r.status, c.status) << r.both();
        EXPECT_NE(r.both().find(c.says), std::string::npos) << r.both();
        const std::string ini = ReadHostFile(machine.Host(u"C:\\_zelp\\ZLSETTNG.ini"));
        EXPECT_EQ(ini.find("[?"), std::string::npos);
        if (c.status == 0) {
            r = RunHost({"preset", "save", c.name, "Mine"});
            EXPECT_EQ(r.status, 0) << r.both();
            EXPECT_EQ(RunHost({"printer", "delete", c.name}).status, 0);
        }
    }
}

TEST_F(MachineTest, PrinterAddReportsBadInputClearly) {
    std::string folder = machine.root() + "/driver-folder";
    std::filesystem::create_directories(folder);
    struct Case {
        std::string manifest;
        std::string message;
    } const cases[] = {
        {"", "driver.conf: No such file or directory"},
        {"name=X\ndriver=a.dll\nconfig=b.dll\nbogus line\n", "driver.conf:4: expected key=value"},
        {"name=X\ndriver=../../etc/passwd\n", "driver.conf:2: '../../etc/passwd' is not a plain"},
        {"name=X\ndriver=a.dll\nconfig=b.dll\n", "no 'data' line"},
        {"name=X\ndriver=a.dll\nconfig=b.dll\ndata=c.zpd\n", "a.dll: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder + "/driver.conf");
        if (!c.manifest.empty()) {
            WriteHostFile(folder + "/driver.conf", c.manifest);
        }
        HostResult r = RunHost({"printer", "add", "P", "--driver-dir", folder});
        EXPECT_EQ(r.status, 1) << c.manifest;
        EXPECT_NE(r.both().find(c.message), std::string::npos) << r.both();
    }
    // Wrong usage is told apart from a failure.
    EXPECT_EQ(RunHost({"printer", "add", "P"}).status, 2);
    EXPECT_EQ(RunHost({"printer", "frobnicate"}).status, 2);

    zelp::platform::MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);
    HostResult denied = RunHost(AddSample());
    EXPECT_EQ(denied.status, 1);
    EXPECT_NE(denied.both().find("access denied"), std::string::npos) << denied.both();
}

// Every file under a host folder, by its size and a digest of its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string bytes = e.is_regular_file() ? ReadHostFile(e.path().string()) : "";
        files[e.path().string()] = std::to_string(bytes.size()) + " bytes, digest " +
                                   std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

// The driver files are made, replaced and moved under the rights of the
// administrator who adds the printer: where the machine lets him only read
// (the spooler's driver folder, or the system folder a companion goes to
// after the driver files were placed), the install is refused and leaves
// the folders, the driver records and the printers as they were.
TEST(PrinterAddRightsTest, DriverFilesAreWrittenUnderTheUsersRights) {
    const std::u16string system = u"C:\\Windows\\System32";
    const std::u16string dir = system + u"\\spool\\drivers\\x64\\3";
    const DWORD readOnly = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    struct Case {
        const char* shown;
        // folders and what the administrators may do in them, in order
        std::vector<std::pair<std::u16string, DWORD>> rights;
        std::vector<std::string> options;
        const char* refusal;
    } const cases[] = {
        {"the driver folder",
         {{dir, readOnly}},
         {},
         "cannot create the staging folder C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"
         ".zelphost-stage-"},
        {"the system folder of the notification library",
         {{system, readOnly}, {dir, FILE_ALL_ACCESS}},
         {"--notify"},
         "cannot place C:\\Windows\\System32\\JOBDONE.dll: access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TempMachine fresh;
        for (const auto& [folder, rights] : c.rights) {
            const std::vector<BYTE> sd = GrantingDescriptor(
                {{WinLocalSystemSid, FILE_ALL_ACCESS}, {WinBuiltinAdministratorsSid, rights}});
            ASSERT_TRUE(SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION,
                                         const_cast<BYTE*>(sd.data())));
        }
        const std::string folder = fresh.Host(system);
        const std::map<std::string, std::string> before = FilesUnder(folder);

        const HostResult add = RunHost(AddSample(c.options));
        EXPECT_EQ(add.status, 1) << add.both();
        EXPECT_NE(add.err.find(c.refusal), std::string::npos) << add.both();
        EXPECT_NE(add.err.find("access denied"), std::string::npos) << add.both();
        EXPECT_EQ(FilesUnder(folder), before);
        std::u16string name = u"ZELP Sample 186";
        HANDLE printer = nullptr;
        EXPECT_FALSE(OpenPrinterW(name.data(), &printer, nullptr));
        HKEY driver = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                                u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\"
                                u"Windows x64\\Drivers\\Version-3\\ZELP Sample 186",
                                0, KEY_READ, &driver),
                  ERROR_SUCCESS);
    }
}

} // namespace printer_command_test
