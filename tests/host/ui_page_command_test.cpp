// zelphost ui page: a page of the sample printer played by a script, each
// step reported.
#include "build_paths.h"
#include "platform/user/window_picture.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace ui_page_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class UiPageCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    std::string Script(const std::string& text) {
        const std::string path = machine.root() + "/script.txt";
        zelp::test::WriteHostFile(path, text);
        return path;
    }
};

TEST_F(UiPageCommandTest, EachStepIsReportedByWhatItDid) {
    const HostResult r = RunHost({"ui", "page", kPrinter, "1001", "--script",
                                  Script("# copies, then OK\nset 2029 5\nok\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("page 1001 ZPD_IDD_PRESET opened as a sheet page\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("> set 2029 5\n  wrote dmCopies = 5 (was 1)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  transactions of ZPD_IDC_PRESET_EDIT_COPIES ran\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("> ok\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the page closed accepted"), std::string::npos) << r.out;
}

// A hover is the mouse resting over the control: its tooltip shows in the
// same step, with no wait after it.
TEST_F(UiPageCommandTest, AHoverShowsTheTooltip) {
    const HostResult r =
        RunHost({"ui", "page", kPrinter, "1001", "--script", Script("hover 2009\ncancel\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::size_t hover = r.out.find("> hover 2009\n");
    ASSERT_NE(hover, std::string::npos) << r.out;
    const std::size_t shown = r.out.find("  tooltip \"", hover);
    EXPECT_LT(shown, r.out.find("> cancel\n")) << r.out;
}

// A character a length edit refuses brings the notice of what it takes,
// digits and the decimal point, in the machine's language, and the page's
// picture shows it as a light yellow box where it stands.
TEST_F(UiPageCommandTest, ARefusedCharacterIsToldInThePicture) {
    const std::string japanese = machine.root() + "/ja";
    ASSERT_EQ(RunHost({"machine", "init", japanese, "--locale", "ja-JP"}).status, 0);
    const std::vector<std::string> inJapanese = {"ZELP_MACHINE=" + japanese};
    ASSERT_EQ(RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                       "--libs", ZELP_BINARY_DIR "/lib"},
                      inJapanese)
                  .status,
              0);
    const struct {
        std::vector<std::string> env;
        std::string notice;
    } machines[] = {
        {{}, "Only digits (0-9) and the decimal point (.) can be entered here."},
        {inJapanese,
         "\xE3\x81\x93\xE3\x81\x93\xE3\x81\xAB\xE3\x81\xAF\xE5\x8D\x8A\xE8\xA7\x92"
         "\xE6\x95\xB0\xE5\xAD\x97 (0-9) \xE3\x81\xA8\xE5\xB0\x8F\xE6\x95\xB0\xE7\x82\xB9 (.) "
         "\xE3\x81\xA0\xE3\x81\x91\xE3\x82\x92\xE5\x85\xA5\xE5\x8A\x9B\xE3\x81\xA7"
         "\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82"},
    };
    for (const auto& m : machines) {
        const std::string png = machine.root() + "/notice.png";
        const HostResult r = RunHost(
            {"ui", "page", kPrinter, "1017", "--script", Script("keys 2220 \"x\"\n"), "--png", png},
            m.env);
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find("  tooltip \"" + m.notice + "\" shown\n"), std::string::npos) << r.out;
        const std::string bytes = zelp::test::ReadHostFile(png);
        zelp::platform::WindowPicture picture;
        ASSERT_TRUE(zelp::platform::DecodePicturePng(reinterpret_cast<const BYTE*>(bytes.data()),
                                                     bytes.size(), picture));
        EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), 0xFFFFD8u), 1000);
    }
}

// Tray 2 of a fresh sample holds A3 while the document is Letter: the
// notice says that the tray lacks the paper, not that a size is wrong.
TEST_F(UiPageCommandTest, ATrayWithoutThePaperSaysSo) {
    const HostResult r =
        RunHost({"ui", "page", kPrinter, "1001", "--script", Script("select 2007 3\nok\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("message box \"ZELP Sample 186\": \"The chosen tray does not hold "
                         "paper of this size."),
              std::string::npos)
        << r.out;
}

TEST_F(UiPageCommandTest, SubDialogOpensAsADialogAndCancels) {
    const HostResult r = RunHost({"ui", "page", kPrinter, "ZPD_IDD_DIALOG_DENSITY", "--script",
                                  Script("expect 2 visible 1\nrclick 3031\ncancel\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("opened as a dialog"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("help \""), std::string::npos) << r.out; // pop-up help
    EXPECT_NE(r.out.find("the page closed cancelled"), std::string::npos) << r.out;
}

TEST_F(UiPageCommandTest, HeldButtonsAndClicksOnPicturesPlay) {
    const HostResult r = RunHost({"ui", "page", kPrinter, "1001", "--script",
                                  Script("hold 2003 450\nclickat 2025 1 1\ncancel\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("> hold 2003 450\n"), std::string::npos) << r.out;
    // The button's command ran on the release: it opens the sheet of the
    // preset's settings (nobody plays it, so it is cancelled).
    EXPECT_NE(r.out.find("> hold 2003 450\n  nothing left to play in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> clickat 2025 1 1\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
    const HostResult bad =
        RunHost({"ui", "page", kPrinter, "1001", "--script", Script("hold 2003 forever\n")});
    EXPECT_EQ(bad.status, 1) << bad.both();
}

TEST_F(UiPageCommandTest, MenuStepPicksInTheNextPopupMenu) {
    // The icon list's pop-up menu, dismissed, then an item that is not
    // there, each on a page of its own (a click on the list picks the
    // preset under it, which refreshes the page).
    HostResult r = RunHost(
        {"ui", "page", kPrinter, "1001", "--script", Script("menu -1\nrclick 2001\ncancel\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("> rclick 2001\n  menu dismissed\n"), std::string::npos) << r.out;
    r = RunHost(
        {"ui", "page", kPrinter, "1001", "--script", Script("menu 7\nrclick 2001\ncancel\n")});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("  menu item 7 does not exist\n"), std::string::npos) << r.out;
    const HostResult bad =
        RunHost({"ui", "page", kPrinter, "1001", "--script", Script("menu first\n")});
    EXPECT_EQ(bad.status, 1) << bad.both();
    EXPECT_NE(bad.both().find("bad menu item 'first'"), std::string::npos) << bad.both();
}

TEST_F(UiPageCommandTest, BadScriptsAndStepsAreTold) {
    HostResult r = RunHost({"ui", "page", kPrinter, "1001", "--script", Script("jump 2029\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1: unknown action 'jump'"), std::string::npos) << r.both();
    r = RunHost({"ui", "page", kPrinter, "1001", "--script", Script("answer \"x\" OK\n")});
    EXPECT_EQ(r.status, 1);
    r = RunHost({"ui", "page", kPrinter, "1001", "--script", Script("set 9999 1\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("failed: line 1: the page has no control 9999"), std::string::npos)
        << r.out;
    // A text item is typed, never set to a number.
    r = RunHost({"ui", "page", kPrinter, "1001", "--script", Script("set 2408 211\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("control 2408 holds text: type it"), std::string::npos) << r.out;
    // A list takes only what it shows: an entry's data or the value it stands for.
    r = RunHost({"ui", "page", kPrinter, "1001", "--script", Script("set 2007 6325\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("control 2007 offers no entry 6325 (its entries' data: 1 2 3 5 4)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("wrote"), std::string::npos) << r.out;
    r = RunHost({"ui", "page", kPrinter, "8888"});
    EXPECT_EQ(r.status, 2) << r.both();
}

// The custom size dialog, on an English machine (inches) and a Japanese one
// (millimetres): OK on it untouched writes nothing, and a typed size is
// kept as typed, shown again as typed.
TEST_F(UiPageCommandTest, TheCustomSizeDialogKeepsWhatWasTypedAndChangesNothingUntouched) {
    const std::string japanese = machine.root() + "/ja";
    ASSERT_EQ(RunHost({"machine", "init", japanese, "--locale", "ja-JP"}).status, 0);
    const HostResult add =
        RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                 "--libs", ZELP_BINARY_DIR "/lib"},
                {"ZELP_MACHINE=" + japanese});
    ASSERT_EQ(add.status, 0) << add.both();
    constexpr const char* kLength = "2682";
    const struct {
        const char* machine; // "" the English one
        const char* typed;   // "" untouched
        const char* shown;   // the length shown after leaving it
        const char* stored;  // the write of the typed length, or null
    } cases[] = {
        {"", "", "11.70 in", nullptr},
        {"ja", "", "297.0 mm", nullptr},
        {"", "8.50", "8.50 in", "wdmFreeSize1Length = 10200"},
        {"", "9.84", "9.84 in", "wdmFreeSize1Length = 11808"},
        {"ja", "210.5", "210.5 mm", "wdmFreeSize1Length = 9944"},
        {"ja", "148", "148.0 mm", "wdmFreeSize1Length = 6992"},
        {"ja", "250", "250.0 mm", "wdmFreeSize1Length = 11810"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.typed);
        std::string script;
        if (c.typed[0] != 0)
            script += std::string("focus 2689\ntype ") + kLength + " \"" + c.typed + "\"\n";
        script += std::string("focus 2689\nexpect ") + kLength + " text \"" + c.shown +
                  "\"\n# OK\nclick 1\n";
        const std::vector<std::string> env =
            c.machine[0] != 0 ? std::vector<std::string>{"ZELP_MACHINE=" + japanese}
                              : std::vector<std::string>{};
        const HostResult r =
            RunHost({"ui", "page", kPrinter, "1041", "--script", Script(script)}, env);
        ASSERT_EQ(r.status, 0) << r.both();
        // Untouched, nothing is written (not the size shown rounded, not
        // the preset in use); typed, the size is written once, as typed,
        // and leaving it or OK writes it no other way.
        const std::string played = r.out.substr(r.out.find("> focus 2689"));
        const auto count = [&](const std::string& what) {
            std::size_t n = 0;
            for (std::size_t at = played.find(what); at != std::string::npos;
                 at = played.find(what, at + 1))
                ++n;
            return n;
        };
        if (c.stored == nullptr) {
            EXPECT_EQ(count("  wrote "), 0u) << r.out;
        } else {
            EXPECT_EQ(count("  wrote wdmFreeSize"), 1u) << r.out;
            EXPECT_EQ(count(std::string("  wrote ") + c.stored + " "), 1u) << r.out;
        }
    }
}

} // namespace

} // namespace ui_page_command_test
