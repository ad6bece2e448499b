// zelphost preset, stamp list and custom-size list: the stored lists of a
// printer edited and shown as a user does it.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace preset_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class PresetCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(PresetCommandTest, PresetsAreSavedListedRenamedLoadedAndDeleted) {
    struct Step {
        std::vector<std::string> args;
        int status;
        std::string output;
    } steps[] = {
        // The set-up at add time brought the model's three default presets.
        {{"preset", "list", kPrinter}, 0, "3 presets"},
        {{"preset", "save", kPrinter, "Default", "--comment", "as set up"},
         0,
         "saved preset \"Default\" as slot 3: C:\\_zelp\\user0000.zst"},
        {{"preset", "save", kPrinter, "Draft"}, 0, "as slot 4: C:\\_zelp\\user0001.zst"},
        {{"preset", "save", kPrinter, "Draft"}, 0, "as slot 4: C:\\_zelp\\user0001.zst"},
        {{"preset", "list", kPrinter}, 0, "    as set up"},
        {{"preset", "rename", kPrinter, "Draft", "Default"}, 1, "has a preset \"Default\""},
        {{"preset", "rename", kPrinter, "Draft", "Quick"}, 0, "renamed preset"},
        {{"preset", "load", kPrinter, "Quick"}, 0, "as the printer's default device mode"},
        {{"preset", "load", kPrinter, "Draft"}, 1, "has no preset \"Draft\""},
        {{"preset", "delete", kPrinter, "Standard"}, 1, "is the default preset and stays"},
        {{"preset", "delete", kPrinter, "Quick"}, 0, "deleted preset \"Quick\""},
        {{"preset", "list", kPrinter}, 0, "4 presets\n"},
        {{"preset", "save", kPrinter, std::string(37, 'x')}, 2, "1 to 36 characters"},
    };
    for (const Step& s : steps) {
        const HostResult r = RunHost(s.args);
        EXPECT_EQ(r.status, s.status) << s.args[1] << "\n" << r.both();
        EXPECT_NE(r.both().find(s.output), std::string::npos) << s.output << "\n" << r.both();
    }
}

TEST_F(PresetCommandTest, StampAndCustomSizeListsShowWhatIsStored) {
    const HostResult stamps = RunHost({"stamp", "list", kPrinter});
    EXPECT_EQ(stamps.status, 0) << stamps.both();
    // The sample's five default stamps, set up from its model ini.
    EXPECT_NE(stamps.out.find("5 stamps"), std::string::npos) << stamps.out;
    EXPECT_NE(stamps.out.find(" 0  zdmWmKind=1  wdmWmCharName=\"Confidential\""), std::string::npos)
        << stamps.out;
    const HostResult sizes = RunHost({"custom-size", "list", kPrinter});
    EXPECT_EQ(sizes.status, 0) << sizes.both();
    EXPECT_NE(sizes.out.find("   9   393"), std::string::npos) << sizes.out;
    const HostResult missing = RunHost({"stamp", "list", "No Such Printer"});
    EXPECT_EQ(missing.status, 1) << missing.both();
}

// A preset is named as the list shows it: by its slot number or its name in
// any letter case (as printer names are), and a name near one is offered.
TEST_F(PresetCommandTest, APresetIsNamedAsTheListShowsIt) {
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Draft", "--comment", "fast"}).status, 0);
    struct Step {
        std::vector<std::string> args;
        int status;
        std::string output;
    } steps[] = {
        {{"preset", "load", kPrinter, "draft"}, 0, "loaded preset \"draft\" (slot 3)"},
        {{"preset", "load", kPrinter, "3"}, 0, "(slot 3)"},
        {{"preset", "load", kPrinter, "Dratf"}, 1, "no preset \"Dratf\" (did you mean 'Draft'?)"},
        {{"preset", "load", kPrinter, "9"}, 1, "no preset \"9\""},
        // A name in another letter case is the preset's: the answer names
        // the preset it replaced, which keeps its name.
        {{"preset", "save", kPrinter, "DRAFT"},
         0,
         "saved preset \"Draft\" as slot 3: C:\\_zelp\\user0000.zst\nreplaced the settings of "
         "preset \"Draft\" (\"DRAFT\" names it: preset names are matched in any letter case)"},
        {{"preset", "list", kPrinter}, 0, " 3  \"Draft\""},
        {{"preset", "rename", kPrinter, "Standard", "draft"},
         1,
         "has a preset \"Draft\" already (preset names are matched in any letter case)"},
        {{"preset", "rename", kPrinter, "draft", "Quick"}, 0, "renamed preset"},
        {{"preset", "delete", kPrinter, "QUICK"}, 0, "deleted preset \"QUICK\""},
        {{"preset", "list", kPrinter}, 0, "3 presets\n"},
    };
    for (const Step& s : steps) {
        const HostResult r = RunHost(s.args);
        EXPECT_EQ(r.status, s.status) << s.args[1] << " " << s.args[3] << "\n" << r.both();
        EXPECT_NE(r.both().find(s.output), std::string::npos) << s.output << "\n" << r.both();
    }
}

// A name or comment the list file cannot keep as given (a line end, a tab,
// any control character, a space at either end, double quotes around it)
// is refused before anything is written, as a
// printer name is; the list is as it was.
TEST_F(PresetCommandTest, ANameWithAControlCharacterIsRefused) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"preset", "save", kPrinter, "Zz\nzz"},
         "a preset name cannot hold control characters (U+000A)"},
        {{"preset", "save", kPrinter, "Zz\r\nzz"}, "(U+000D)"},
        {{"preset", "save", kPrinter, "Zz\tzz"}, "(U+0009)"},
        {{"preset", "save", kPrinter, "Zz\x7Fzz"}, "(U+007F)"},
        {{"preset", "save", kPrinter, "Zz", "--comment", "two\nlines"},
         "a preset comment cannot hold control characters (U+000A)"},
        {{"preset", "rename", kPrinter, "2 in 1", "Zz\nzz"}, "(U+000A)"},
        // The list file drops blanks at either end and quotes around it.
        {{"preset", "save", kPrinter, " Zz"}, "a preset name cannot begin or end with a space"},
        {{"preset", "save", kPrinter, "Zz "}, "a preset name cannot begin or end with a space"},
        {{"preset", "save", kPrinter, "\"Zz\""},
         "a preset name cannot be wrapped in double quotes"},
        {{"preset", "save", kPrinter, "Zz", "--comment", "\"fast\""},
         "a preset comment cannot be wrapped in double quotes"},
        {{"preset", "rename", kPrinter, "2 in 1", "Zz "}, "cannot begin or end with a space"},
        // The comment is kept in the code page too, in 512 bytes.
        {{"preset", "save", kPrinter, "Zz", "--comment", "\xEF\xBC\xAD"},
         "the comment holds characters (U+FF2D) that this machine's code page (1252) cannot "
         "hold"},
        {{"preset", "save", kPrinter, "Zz", "--comment", std::string(513, 'c')},
         "a preset comment has at most 512 characters"},
    };
    const std::string before = RunHost({"preset", "list", kPrinter}).out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[3]);
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, 2) << r.both();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.both();
        EXPECT_EQ(RunHost({"preset", "list", kPrinter}).out, before);
    }
}

// A user who is no administrator prints with a preset of their own: the
// job has its settings and the printer keeps its own; loading it as the
// printer's default is refused with the way that works.
TEST_F(PresetCommandTest, AUserPrintsWithTheirOwnPresetAndThePrinterStays) {
    ASSERT_EQ(
        RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectNup=on", "--set", "zdmNUPType=UP4"})
            .status,
        0);
    const auto become = [&](std::vector<std::string> user) {
        std::vector<std::string> args = {"machine", "init", machine.root()};
        args.insert(args.end(), user.begin(), user.end());
        const HostResult r = RunHost(args);
        ASSERT_EQ(r.status, 0) << r.both();
    };
    become({"--user", "Bob", "--no-admin"});
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Four up"}).status, 0);
    become({"--user", "User"});
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectNup=off"}).status, 0);
    become({"--user", "Bob", "--no-admin"});
    const HostResult load = RunHost({"preset", "load", kPrinter, "four up"});
    EXPECT_EQ(load.status, 1) << load.both();
    EXPECT_NE(load.err.find("only an administrator may change; nothing changed"), std::string::npos)
        << load.err;
    EXPECT_NE(load.err.find("--preset \"four up\"' prints with it"), std::string::npos) << load.err;
    struct Print {
        std::vector<std::string> args;
        std::vector<std::string> sent; // lines the job carries
        std::string notSent;           // a line it must not
    } prints[] = {
        {{"print", kPrinter, "--preset", "four up"}, {"NUP=4"}, ""},
        {{"print", kPrinter, "--preset", "3", "--set", "dmCopies=2"}, {"NUP=4", "COPIES = 2"}, ""},
        // The printer's own settings stay as they were.
        {{"print", kPrinter}, {}, "NUP=4"},
    };
    for (const Print& p : prints) {
        const HostResult printed = RunHost(p.args);
        ASSERT_EQ(printed.status, 0) << printed.both();
        const std::size_t at = printed.out.find("job ");
        const std::string id = printed.out.substr(at + 4, printed.out.find(' ', at + 4) - at - 4);
        const std::string header = RunHost({"job", "header", id}).out;
        for (const std::string& line : p.sent) {
            EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
        }
        if (!p.notSent.empty()) {
            EXPECT_EQ(header.find(p.notSent), std::string::npos) << header;
        }
    }
    const HostResult both =
        RunHost({"print", kPrinter, "--preset", "3", "--devmode", "C:\\Users\\Bob\\app.dm"});
    EXPECT_EQ(both.status, 2) << both.both();
}

// A user who is no administrator, who may not change the printer, keeps
// settings of their own as a preset: given with --set, or as a device mode
// they made; printing with it brings them, and the printer stays.  A
// setting no preset keeps is told, not kept silently.
TEST_F(PresetCommandTest, AUserKeepsTheirOwnSettingsAsAPreset) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    ASSERT_EQ(RunHost({"machine", "init", machine.root(), "--user", "Bob", "--no-admin"}).status,
              0);
    const HostResult refused = RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectNup=on"});
    ASSERT_EQ(refused.status, 1) << refused.both();

    const HostResult set =
        RunHost({"preset", "save", kPrinter, "Four up", "--set", "zdmFuncSelectNup=on", "--set",
                 "zdmNUPType=UP4", "--set", "dmCopies=3"});
    ASSERT_EQ(set.status, 0) << set.both();
    EXPECT_NE(set.err.find("preset save: dmCopies=3 is not kept: a preset keeps no dmCopies"),
              std::string::npos)
        << set.err;
    const std::string app = machine.root() + "/two-sided.dm";
    const HostResult made = RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectDuplex=on",
                                     "--set", "zdmDuplexType=TOP", "--out", app});
    ASSERT_EQ(made.status, 0) << made.both();
    const HostResult given = RunHost({"preset", "save", kPrinter, "Two-sided", "--devmode", app});
    ASSERT_EQ(given.status, 0) << given.both();
    EXPECT_EQ(given.err, "");

    const struct {
        const char* preset;
        std::vector<std::string> sent;
        std::string notSent;
    } prints[] = {
        {"Four up", {"NUP=4", "COPIES = 1 "}, "DUPLEX=ON"},
        {"Two-sided", {"DUPLEX=ON", "BINDING=SHORTEDGE"}, "NUP=4"},
    };
    int job = 0;
    for (const auto& p : prints) {
        const HostResult printed = RunHost({"print", kPrinter, "--preset", p.preset});
        ASSERT_EQ(printed.status, 0) << printed.both();
        const std::string header = RunHost({"job", "header", std::to_string(++job)}).out;
        for (const std::string& line : p.sent)
            EXPECT_NE(header.find(line), std::string::npos) << p.preset << ": " << line << "\n"
                                                            << header;
        EXPECT_EQ(header.find(p.notSent), std::string::npos) << p.preset << "\n" << header;
    }
    const HostResult own = RunHost({"print", kPrinter});
    ASSERT_EQ(own.status, 0) << own.both();
    EXPECT_EQ(RunHost({"job", "header", "3"}).out.find("NUP=4"), std::string::npos);

    const struct {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {
        {{"preset", "save", kPrinter, "X", "--set", "nonsense"}, "--set takes ITEM=VALUE"},
        {{"preset", "save", kPrinter, "X", "--set", "dmCopies=2", "--devmode", app},
         "--devmode and --set cannot be given together"},
    };
    for (const auto& c : bad) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, 2) << r.both();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    const HostResult unknown = RunHost({"preset", "save", kPrinter, "X", "--set", "FinMF=on"});
    EXPECT_EQ(unknown.status, 1) << unknown.both();
    EXPECT_EQ(RunHost({"preset", "list", kPrinter}).out.find("\"X\""), std::string::npos);
}

// print --preset says, as preset load does, which of the document's own
// settings the job keeps from the printer: those no --set gives.
TEST_F(PresetCommandTest, PrintWithAPresetSaysWhatThePrinterKeeps) {
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Draft"}).status, 0);
    const HostResult loaded = RunHost({"preset", "load", kPrinter, "Draft"});
    ASSERT_EQ(loaded.status, 0) << loaded.both();
    const std::size_t kept = loaded.out.find("kept     ");
    ASSERT_NE(kept, std::string::npos) << loaded.out;
    const std::string names = loaded.out.substr(kept + 9, loaded.out.find(':', kept) - kept - 9);
    const HostResult printed = RunHost({"print", kPrinter, "--preset", "Draft"});
    ASSERT_EQ(printed.status, 0) << printed.both();
    EXPECT_NE(printed.err.find("preset \"Draft\" brings no " + names +
                               ": the job keeps the "
                               "printer's"),
              std::string::npos)
        << names << "\n"
        << printed.err;
    const HostResult copies =
        RunHost({"print", kPrinter, "--preset", "Draft", "--set", "dmCopies=2"});
    ASSERT_EQ(copies.status, 0) << copies.both();
    EXPECT_NE(copies.err.find("brings no "), std::string::npos) << copies.err;
    EXPECT_EQ(copies.err.find("dmCopies"), std::string::npos) << copies.err;
    const HostResult quiet = RunHost({"print", kPrinter, "--preset", "Draft", "--quiet"});
    EXPECT_EQ(quiet.out + quiet.err, "");
}

// A load says what it brought: the preset's settings it changed, and the
// document's own settings the preset's file holds but a preset never brings.
TEST_F(PresetCommandTest, ALoadSaysWhichSettingsItBrought) {
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectNup=on", "--set",
                       "zdmNUPType=UP4", "--set", "dmCopies=3", "--set", "dmOrientation=landscape"})
                  .status,
              0);
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Four"}).status, 0);
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectNup=off", "--set", "dmCopies=1",
                       "--set", "dmOrientation=portrait"})
                  .status,
              0);
    const struct {
        const char* line;
        bool said;
    } first[] = {
        {"changed  zdmFuncSelectNup             0 -> 1\n", true},
        {"changed  dmCopies", false},
        {"changed  dmOrientation", false},
        {"kept     dmOrientation, dmPaperSize, dmScale, dmCopies: the document's own settings",
         true},
    };
    const HostResult loaded = RunHost({"preset", "load", kPrinter, "Four"});
    ASSERT_EQ(loaded.status, 0) << loaded.both();
    for (const auto& c : first) {
        EXPECT_EQ(loaded.out.find(c.line) != std::string::npos, c.said) << c.line << "\n"
                                                                        << loaded.out;
    }
    const HostResult again = RunHost({"preset", "load", kPrinter, "Four"});
    EXPECT_NE(again.out.find("nothing changed"), std::string::npos) << again.out;
    // What the load said is what the printer now prints with.
    const HostResult printed = RunHost({"print", kPrinter});
    ASSERT_EQ(printed.status, 0) << printed.both();
    const std::string header = RunHost({"job", "header", "1"}).out;
    EXPECT_NE(header.find("NUP=4"), std::string::npos) << header;
    EXPECT_EQ(header.find("COPIES = 3"), std::string::npos) << header;
}

// A save onto a full disk says the disk is full, for a new preset, one
// saved over and the printer's default section, and keeps what was there.
TEST_F(PresetCommandTest, ASaveOnAFullDiskSaysTheDiskIsFull) {
    if (ZELP_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the full disk is preloaded into plain builds only";
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Draft"}).status, 0);
    // Settings that differ from what the preset holds, to be written.
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=4"}).status, 0);
    const std::string folder = std::filesystem::canonical(machine.Host(u"C:\\_zelp")).string();
    const std::string ini = zelp::test::ReadHostFile(machine.Host(u"C:\\_zelp\\ZLSETTNG.ini"));
    const std::vector<std::vector<std::string>> saves = {
        {"preset", "save", kPrinter, "Fresh"},
        {"preset", "save", kPrinter, "Draft"},
        {"default-section", kPrinter, "save"},
    };
    for (const std::vector<std::string>& save : saves) {
        const HostResult r = RunHost(save, {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB,
                                            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
                                            "ZELP_DISK_FULL_IN=" + folder});
        EXPECT_EQ(r.status, 1) << save[0] << " " << save.back() << "\n" << r.both();
        EXPECT_NE(r.err.find("the disk is full"), std::string::npos)
            << save[0] << " " << save.back() << "\n"
            << r.both();
        EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(u"C:\\_zelp\\ZLSETTNG.ini")), ini)
            << save[0] << " " << save.back();
    }
}

} // namespace

} // namespace preset_command_test
