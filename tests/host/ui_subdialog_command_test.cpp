// zelphost ui subdialog: settings-file dialogs and modal pages of the
// sample printer played by scripts.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace ui_subdialog_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class UiSubdialogCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        std::filesystem::create_directories(machine.root() + "/c/Users/Work");
    }
    HostResult Play(const std::string& page, const std::string& script) {
        const std::string file = machine.root() + "/play.script";
        zelp::test::WriteHostFile(file, script);
        return RunHost({"ui", "subdialog", kPrinter, page, "--script", file});
    }
};

TEST_F(UiSubdialogCommandTest, SaveThenLoadThenDeleteASettingsFile) {
    const HostResult save =
        Play("4009", "type 1152 C:\\Users\\office.txt\nclick IDOK\nanswer #10025 OK\n");
    ASSERT_EQ(save.status, 0) << save.both();
    EXPECT_NE(save.out.find("saved C:\\Users\\office.zst\n"), std::string::npos) << save.out;
    // Saving changes no setting: the dialog's level is let go unchanged.
    EXPECT_NE(save.out.find("rolled back: nothing was changed"), std::string::npos) << save.out;
    EXPECT_TRUE(std::filesystem::exists(machine.root() + "/c/Users/office.zst"));

    const HostResult load =
        Play("ZPD_ZSTOPENSAVE", "type 1152 C:\\Users\\office.zst\nclick 5002\n");
    ASSERT_EQ(load.status, 0) << load.both();
    EXPECT_NE(load.out.find("loaded C:\\Users\\office.zst\n"), std::string::npos) << load.out;

    const HostResult cancel = Play("4002", "type 1152 C:\\Users\\office.zst\n"
                                           "click 5003\nanswer #10028 CANCEL\nclick IDCANCEL\n");
    ASSERT_EQ(cancel.status, 0) << cancel.both();
    EXPECT_NE(cancel.out.find("rolled back: nothing was changed"), std::string::npos) << cancel.out;
    EXPECT_TRUE(std::filesystem::exists(machine.root() + "/c/Users/office.zst"));

    const HostResult del = Play("4002", "type 1152 C:\\Users\\office.zst\n"
                                        "click 5003\nanswer #10028 OK\n");
    ASSERT_EQ(del.status, 0) << del.both();
    EXPECT_NE(del.out.find("deleted C:\\Users\\office.zst\n"), std::string::npos) << del.out;
    EXPECT_FALSE(std::filesystem::exists(machine.root() + "/c/Users/office.zst"));
}

// A name the scenario's files refuse is told while the settings-file
// dialog is open, as the dialog's own checks are: the person answers the
// message, finds the name still in the box with the focus, types another
// and saves, without opening the dialog again; in either language, from the
// save dialog and from the combined one.
TEST(UiSubdialogRefusalTest, ARefusedNameIsToldWhileTheDialogIsOpen) {
    struct Language {
        const char* locale;
        std::uint32_t codePage;
        std::uint16_t language;
        const char* foreign; // a name the machine's code page cannot hold
    } const languages[] = {
        {"en-US", 1252, 0x0409, "C:\\\\Users\\\\\u30c7\u30fc\u30bf.zst"},
        {"ja-JP", 932, 0x0411, "C:\\\\Users\\\\caf\u00e9.zst"},
    };
    struct Dialog {
        const char* page;
        const char* save; // the button that saves
    } const dialogs[] = {{"4009", "IDOK"}, {"4002", "5001"}};
    for (const Language& l : languages) {
        zelp::platform::MachineFacts facts;
        facts.codePage = l.codePage;
        facts.userLcid = facts.systemLcid = facts.uiLanguage = l.language;
        const zelp::test::TempMachine machine(facts);
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        // A file of the list's name that is no scenario's list.
        zelp::test::WriteHostFile(machine.Host(u"C:\\Users\\plain.lst"), "no list\r\n");
        const struct {
            std::string name; // as the script types it
            const char* message;
        } refused[] = {{"C:\\\\Users\\\\plain.zst", "#10096"}, {l.foreign, "#10097"}};
        for (const Dialog& d : dialogs) {
            for (const auto& r : refused) {
                SCOPED_TRACE(std::string(l.locale) + " " + d.page + " " + r.name);
                const std::string script = machine.root() + "/play.script";
                zelp::test::WriteHostFile(
                    script, "type 1152 \"" + r.name + "\"\nclick " + d.save + "\nanswer " +
                                r.message + " OK\nexpect 1152 text \"" + r.name +
                                "\"\nexpect 1152 focus\ntype 1152 \"C:\\\\Users\\\\office.zst\"\n"
                                "click " +
                                d.save + "\n");
                const HostResult save =
                    RunHost({"ui", "subdialog", kPrinter, d.page, "--script", script});
                EXPECT_EQ(save.status, 0) << save.both();
                EXPECT_NE(save.out.find("saved C:\\Users\\office.zst\n"), std::string::npos)
                    << save.out;
                std::filesystem::remove(machine.Host(u"C:\\Users\\office.zst"));
                std::filesystem::remove(machine.Host(u"C:\\Users\\office.lst"));
            }
        }
    }
}

TEST_F(UiSubdialogCommandTest, ModalPagesAndWrongPages) {
    const HostResult ok = Play("1012", "click 1\n");
    ASSERT_EQ(ok.status, 0) << ok.both();
    EXPECT_NE(ok.out.find("result 1\n"), std::string::npos) << ok.out;
    const HostResult cancel = Play("1012", "click 2\n");
    EXPECT_NE(cancel.out.find("result 2\n"), std::string::npos) << cancel.out;
    EXPECT_NE(cancel.out.find("rolled back"), std::string::npos) << cancel.out;
    // A number no page has is refused before anything runs.
    const HostResult unknown = Play("999", "");
    EXPECT_EQ(unknown.status, 2) << unknown.both();
    EXPECT_NE(unknown.err.find("no page '999'"), std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.out.find("result"), std::string::npos) << unknown.out;
    EXPECT_EQ(Play("ZPD_NOTHING", "").status, 2);
}

// Cancel on a dialog nothing was changed in says so, and lists nothing.
TEST_F(UiSubdialogCommandTest, CancelWithNothingChangedSaysSo) {
    for (const char* page : {"1024", "4017", "1019", "1031"}) {
        const HostResult r = Play(page, "click IDCANCEL\n");
        EXPECT_EQ(r.status, 0) << page << "\n" << r.both();
        EXPECT_NE(r.out.find("rolled back: nothing was changed\n"), std::string::npos)
            << page << "\n"
            << r.out;
        EXPECT_EQ(r.out.find(" -> "), std::string::npos) << page << "\n" << r.out;
    }
}

// What a dialog reports as changed is what the settings keep beyond it: a
// tray name the device keeps is listed whatever its item is called, and a
// choice the interface uses only while the dialog is open is not.
TEST_F(UiSubdialogCommandTest, ChangesListedAreTheSettingsKept) {
    const struct {
        const char* page;
        const char* script;
        const char* listed;   // a change line that must be there, or null
        const char* unlisted; // a change line that must not be there, or null
    } cases[] = {
        {"1015", "type 2193 \"Desk A\"\nclick IDOK\n",
         "  1452 wdmPrintPostTray1Name: \"\" -> \"Desk A\"\n", nullptr},
        {"1021", "click IDOK\n", nullptr, "  1553 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const HostResult r = Play(c.page, c.script);
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find("kept"), std::string::npos) << r.out;
        if (c.listed != nullptr) {
            EXPECT_NE(r.out.find(c.listed), std::string::npos) << r.out;
        }
        if (c.unlisted != nullptr) {
            EXPECT_EQ(r.out.find(c.unlisted), std::string::npos) << r.out;
        }
    }
}

// The limitation dialog names the locked values in the interface's language:
// the option texts of the tray, print type, paper type, N-up kind and colour
// the locks hold.
TEST_F(UiSubdialogCommandTest, LimitationDialogNamesTheLockedValues) {
    for (const char* lock :
         {"dmDefaultSource", "zdmMediaType", "print type", "N-up kind", "dmColor"}) {
        const HostResult locked = RunHost({"lock", kPrinter, lock, "on"});
        ASSERT_EQ(locked.status, 0) << lock << "\n" << locked.both();
    }
    const struct {
        const char* language; // zdmLanguageID: 1 English, 0 Japanese
        const char* texts[5];
    } cases[] = {
        {"1", {"Auto Select", "Normal print", "Plain", "2 pages", "Black and White"}},
        {"0", {"自動選択", "通常印刷", "普通紙", "2ページ", "白黒"}},
    };
    const char* edits[] = {"3142", "3144", "3146", "3150", "3154"};
    for (const auto& c : cases) {
        const HostResult language =
            RunHost({"devmode", kPrinter, "--set", std::string("zdmLanguageID=") + c.language});
        ASSERT_EQ(language.status, 0) << language.both();
        std::string script;
        for (int i = 0; i < 5; ++i) {
            script += std::string("expect ") + edits[i] + " text \"" + c.texts[i] + "\"\n";
        }
        script += "click IDCANCEL\n";
        const HostResult shown = Play("4031", script);
        EXPECT_EQ(shown.status, 0) << c.language << "\n" << shown.both();
    }
}

} // namespace

} // namespace ui_subdialog_command_test
