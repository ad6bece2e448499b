// zelphost sheet document / device: the printer's sheets opened as an
// application opens them, the user played by a script.
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace sheet_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class SheetCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }
    std::string Script(const std::string& text) {
        const std::string path = machine.root() + "/script.txt";
        zelp::test::WriteHostFile(path, text);
        return path;
    }
};

TEST_F(SheetCommandTest, DocumentSheetOkGivesTheChangedDevmode) {
    const std::string out = machine.root() + "/out.dm";
    const std::string png = machine.root() + "/pictures";
    std::filesystem::create_directories(png);
    const HostResult r =
        RunHost({"sheet", "document", kPrinter, "--script",
                 Script("set 2029 5\nselect 0x3020 1\nexpect 0x3020 cursel 1\nok\n"), "--out", out,
                 "--png", png});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("pages offered: 1001 ZPD_IDD_PRESET 1002 ZPD_IDD_BASIC"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("ZPD_IDD_ADVANCED"), std::string::npos) << r.out; // a device page
    EXPECT_NE(r.out.find("> set 2029 5\n  wrote dmCopies = 5 (was 1)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("page 1002 ZPD_IDD_BASIC shown"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dmCopies         1 -> 5"), std::string::npos) << r.out;
    const std::size_t items = r.out.find("items changed:\n");
    ASSERT_NE(items, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  dmCopies: 1 -> 5\n", items), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(png + "/page-1001.png"));
    EXPECT_TRUE(std::filesystem::exists(png + "/page-1002.png"));
    EXPECT_EQ(std::filesystem::file_size(out), 1236u);
}

// Every button of every page pressed in turn opens its dialog, pictured
// once under its page id; those the pages' code opens (custom sizes, the
// overlay, the settings files) as well as those the description names.
TEST_F(SheetCommandTest, EveryDialogPicturesEachDialogAButtonOpens) {
    const std::string png = machine.root() + "/dialogs";
    const HostResult r = RunHost({"sheet", "document", kPrinter, "--every-dialog", "--png", png});
    ASSERT_EQ(r.status, 0) << r.both();
    std::set<std::string> dialogs;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("dialog "))
            continue;
        const std::string id = line.substr(7, line.find(' ', 7) - 7);
        EXPECT_TRUE(dialogs.insert(id).second) << "dialog " << id << " twice";
        EXPECT_NE(line.find(" opened by page "), std::string::npos) << line;
        EXPECT_TRUE(std::filesystem::exists(png + "/dialog-" + id + ".png")) << line;
    }
    // (and those a dialog's own buttons open: the margins' display units,
    // the image stamp's file; and those a greyed button's description names:
    // the folding and extension unit dialogs, and the user settings, whose
    // three pages open together as one sheet)
    for (const char* id : {"1017", "1037", "4002", "1024", "1025", "1040", "1013", "4003", "4008",
                           "4034", "4033", "1021", "1038", "1029"})
        EXPECT_TRUE(dialogs.contains(id)) << "dialog " << id << "\n" << r.out;
    // the pages themselves are the sheet's pictures, not this walk's
    EXPECT_FALSE(std::filesystem::exists(png + "/page-1001.png"));
    EXPECT_NE(r.out.find("result 2 (Cancel)"), std::string::npos) << r.out;
}

// The dialogs no button opens are reached by the steps make demo plays: the
// custom paper size asks for its size, and the locked print's and the
// authentication's passwords are typed a second time (the printer's
// authentication switched on first, and off again after).
TEST_F(SheetCommandTest, APersonsStepsReachTheDialogsNoButtonOpens) {
    const std::string walks = ZELP_SOURCE_DIR "/scripts/walks/";
    const std::string png = machine.root() + "/steps";
    const HostResult on =
        RunHost({"sheet", "device", kPrinter, "--script", walks + "authentication-switch.txt"});
    ASSERT_EQ(on.status, 0) << on.both();
    EXPECT_NE(on.out.find("wrote zdmPrnFuncAuthenticationMode = 1 (was 0)"), std::string::npos)
        << on.out;
    const HostResult r = RunHost(
        {"sheet", "document", kPrinter, "--script", walks + "dialogs-by-steps.txt", "--png", png});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* id : {"1041", "4005", "4020"}) {
        EXPECT_NE(r.out.find(std::string("picture of dialog ") + id), std::string::npos)
            << id << "\n"
            << r.out;
        EXPECT_TRUE(std::filesystem::exists(png + "/dialog-" + id + ".png")) << id;
    }
    // the passwords typed are never shown
    EXPECT_EQ(r.out.find("8642"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("secret"), std::string::npos) << r.out;
    const HostResult off =
        RunHost({"sheet", "device", kPrinter, "--script", walks + "authentication-switch.txt"});
    ASSERT_EQ(off.status, 0) << off.both();
    EXPECT_NE(off.out.find("wrote zdmPrnFuncAuthenticationMode = 0 (was 1)"), std::string::npos)
        << off.out;
}

// A dialog a page's button opens plays its own steps inside the step that
// pressed the button: what the dialog showed (a notice, a step it could not
// play) is told once, with the dialog's step, and not again when the
// button's step ends.
TEST_F(SheetCommandTest, WhatADialogShowsIsToldOnce) {
    struct Case {
        const char* what;
        const char* script;
        const char* told; // a line told once
    };
    const Case cases[] = {
        {"a stored print held under the login name",
         "select 0x3020 1\nselect 2041 56\nclick 2042\nclick IDOK\nanswer #10087 OK\nok\n",
         "No user ID was entered: the printer holds the job under your login name"},
        {"a step the dialog cannot play",
         "select 0x3020 1\nselect 2041 56\nclick 2042\ntype 9999 \"x\"\n",
         "script failed at line 1: no window 9999"},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost({"sheet", "document", kPrinter, "--script", Script(c.script)});
        std::size_t count = 0;
        for (std::size_t at = r.out.find(c.told); at != std::string::npos;
             at = r.out.find(c.told, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << c.what << "\n" << r.out;
    }
}

TEST_F(SheetCommandTest, OkWithoutAChangeSaysNoItemChanged) {
    const HostResult r = RunHost({"sheet", "document", kPrinter, "--script", Script("ok\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("items changed: none\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("items changed:\n"), std::string::npos) << r.out;
}

// A preset saved with the layout page's save button closes the sheet with
// OK, as the driver does: a step left after it was never played, and the
// run fails on it instead of passing without it.
TEST_F(SheetCommandTest, StepsLeftWhenTheSheetClosesFailTheRun) {
    const HostResult r =
        RunHost({"sheet", "document", kPrinter, "--script",
                 Script("select 0x3020 2\nclick 2080\nclick 1\nexpect 2001 cursel 0\n")});
    EXPECT_NE(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("failed: line 4: the sheet closed before this step was played"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.out;
}

TEST_F(SheetCommandTest, CancelAndAnEndedScriptAnswerCancel) {
    for (const char* text :
         {"set 2029 5\ncancel\n", "set 2029 4\n", "set 2029 3\napply\ncancel\n"}) {
        const HostResult r = RunHost({"sheet", "document", kPrinter, "--script", Script(text)});
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find("result 2 (Cancel)"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("output device mode"), std::string::npos) << r.out;
    }
}

TEST_F(SheetCommandTest, DeviceSheetOffersItsPagesAndAnswers) {
    HostResult r = RunHost({"sheet", "device", kPrinter, "--script", Script("cancel\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    // Titled as the printer folder titles it, as the document sheet is.
    EXPECT_NE(r.out.find("sheet \"" + std::string(kPrinter) + " Properties\""), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("4019 ZPD_IDD_ADVANCED"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ZPD_IDD_BASIC"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result 2 (Cancel)"), std::string::npos) << r.out;
    r = RunHost({"sheet", "device", kPrinter, "--script", Script("ok\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("result 1 (OK, the printer's settings were kept)"), std::string::npos)
        << r.out;
}

// The device sheet's opening tells that the preset list is refreshed; the
// refresh is made as the sheet closes, cancelled or accepted, and once made
// the next opening says nothing of it.
TEST_F(SheetCommandTest, TheRefreshADeviceSheetTellsOfIsMadeWhenItCloses) {
    const std::string ini = machine.root() + "/c/_zelp/ZLSETTNG.ini";
    const std::string notice = "\"The installed options will be read from the printer.\"";
    for (const std::string close : {"cancel\n", "ok\n"}) {
        SCOPED_TRACE(close);
        // The refresh owed again, as a printer that never had it.
        std::string text = zelp::test::ReadHostFile(ini);
        const std::size_t mark = text.find("PresetRefresh=1");
        if (mark != std::string::npos)
            text.replace(mark, 15, "PresetRefresh=0");
        zelp::test::WriteHostFile(ini, text);
        const HostResult first = RunHost({"sheet", "device", kPrinter, "--script", Script(close)});
        ASSERT_EQ(first.status, 0) << first.both();
        EXPECT_NE(first.out.find(notice), std::string::npos) << first.out;
        EXPECT_NE(zelp::test::ReadHostFile(ini).find("PresetRefresh=1"), std::string::npos);
        const HostResult again = RunHost({"sheet", "device", kPrinter, "--script", Script(close)});
        ASSERT_EQ(again.status, 0) << again.both();
        EXPECT_EQ(again.out.find(notice), std::string::npos) << again.out;
    }
}

// Each About... button asks the printer for its system and language
// versions, and the version dialog shows what it answered in its boxes.
TEST_F(SheetCommandTest, AboutShowsTheVersionsThePrinterAnswers) {
    const std::string name = "ZELP Talking";
    const HostResult add =
        RunHost({"printer", "add", name, "--driver-dir", ZELP_SOURCE_DIR "/data/sample", "--libs",
                 ZELP_BINARY_DIR "/lib", "--bidi"});
    ASSERT_EQ(add.status, 0) << add.both();
    const std::string device = machine.root() + "/device.ini";
    zelp::test::WriteHostFile(device, "[Device]\nModel=ZLP186\nTrays=3,5\nMemory=262144\n"
                                      "SystemVersion=SYS 2.40\nEmulationVersion=ZELP 5.1\n");
    ASSERT_EQ(RunHost({"device", "attach", name, device}).status, 0);
    struct Case {
        const char* sheet;
        int tab;
        int button;
    };
    // the presets page's, the set-up page's and the options page's
    for (const Case& c :
         {Case{"document", 0, 3016}, Case{"document", 7, 2112}, Case{"device", 0, 2706}}) {
        SCOPED_TRACE(c.button);
        const std::string script = "select 0x3020 " + std::to_string(c.tab) + "\nclick " +
                                   std::to_string(c.button) +
                                   "\nexpect 2555 text \"SYS 2.40\"\n"
                                   "expect 2557 text \"ZELP 5.1\"\ncancel\ncancel\n";
        const HostResult r = RunHost({"sheet", c.sheet, name, "--script", Script(script)});
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
    }
}

TEST_F(SheetCommandTest, BadStepsFailAndAMissingHostIsTold) {
    HostResult r = RunHost({"sheet", "document", kPrinter, "--script", Script("set 9999 1\n")});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_NE(r.out.find("failed: line 1: the page has no control 9999"), std::string::npos)
        << r.out;
    r = RunHost({"sheet", "document", kPrinter, "--script", Script("jump\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1: unknown action 'jump'"), std::string::npos) << r.both();
    std::filesystem::remove(machine.Host(u"C:\\Windows\\System32\\compstui.dll"));
    r = RunHost({"sheet", "document", kPrinter});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_NE(r.err.find("cannot be shown"), std::string::npos) << r.both();
}

} // namespace

} // namespace sheet_command_test
