// zelphost options: what the sheets of a printer let a user set, as
// lpoptions -l lists a queue's options, with the current choice starred,
// the choices the printer's rules would replace marked with what makes them
// possible, and the installed options under their own heading; --all lists
// everything, --json the same for programs.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace options_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class OptionsCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(OptionsCommandTest, ListsChoicesInWordsWithTheCurrentOneStarred) {
    const HostResult before = RunHost({"options", kPrinter, "dmOrientation"});
    ASSERT_EQ(before.status, 0) << before.both();
    EXPECT_EQ(before.out, "dmOrientation/Orientation: *PORTRAIT LANDSCAPE\n"
                          "    PORTRAIT \"Portrait\"\n"
                          "    LANDSCAPE \"Landscape\"\n");
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmOrientation=LANDSCAPE"}).status, 0);
    // By id and by symbol too; the star follows the stored value.
    for (const char* item : {"7", "ZPD_RADIOLIST_1"}) {
        const HostResult after = RunHost({"options", kPrinter, item});
        ASSERT_EQ(after.status, 0) << after.both();
        EXPECT_NE(after.out.find(": PORTRAIT *LANDSCAPE\n"), std::string::npos) << after.out;
    }
    // A number setting shows its value and range.
    const HostResult copies = RunHost({"options", kPrinter, "dmCopies"});
    EXPECT_EQ(copies.out, "dmCopies/Copies: *1 (a number from 1 to 999)\n") << copies.both();
}

// By default what the sheets let a user set, each line "Name/Label: ..."
// with the sheet's texts and no resource symbols or internal settings;
// --all lists everything.
TEST_F(OptionsCommandTest, ListsWhatTheSheetsLetAUserSet) {
    const HostResult shown = RunHost({"options", kPrinter});
    ASSERT_EQ(shown.status, 0) << shown.both();
    const std::regex setting("^[A-Za-z0-9_]+/[^:]+: .+$");
    std::istringstream lines(shown.out);
    std::string line;
    int settings = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line.rfind("    ", 0) == 0 || line.rfind("Installed options", 0) == 0)
            continue;
        EXPECT_TRUE(std::regex_match(line, setting)) << line;
        ++settings;
    }
    EXPECT_GT(settings, 40);
    // (nor the header and footer, which the samples' margin dialog never shows)
    for (const char* hidden : {"IDS_", "IDC_", "IDB_", "ZPD_IDC_", "zdmLock", "zdmPresetNo",
                               "zdmMachineID", "PresetList0", "zdmHF"})
        EXPECT_EQ(shown.out.find(hidden), std::string::npos) << hidden << "\n" << shown.out;
    // A list takes the label of the function switch right before it.
    for (const char* offered : {"dmPaperSize/", "zdmFuncSelectDuplex/", "zdmNUPType/",
                                "\nzdmWmID/Stamp: ", "\nInstalled options (", "\nDuplex/"})
        EXPECT_NE(shown.out.find(offered), std::string::npos) << offered << "\n" << shown.out;
    const HostResult all = RunHost({"options", kPrinter, "--all"});
    ASSERT_EQ(all.status, 0) << all.both();
    for (const char* internal :
         {"zdmLock000InfoBitDuplex", "zdmPresetNo", "zdmMachineID:", "zdmHFPageForm/"})
        EXPECT_NE(all.out.find(internal), std::string::npos) << internal;
    // A setting without choices is refused with its value; an unknown one
    // with a near miss.
    const HostResult text = RunHost({"options", kPrinter, "dmDeviceName"});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("setting dmDeviceName offers no choices"), std::string::npos)
        << text.err;
    const HostResult near = RunHost({"options", kPrinter, "dmOrientaton"});
    EXPECT_NE(near.err.find("(did you mean 'dmOrientation'?)"), std::string::npos) << near.err;
}

// A choice the rules would replace now is marked with what its rules say
// it needs: an installed option, or a paper.
TEST_F(OptionsCommandTest, MarksTheChoicesTheRulesReplaceWithWhatMakesThemPossible) {
    const HostResult duplex = RunHost({"options", kPrinter, "zdmFuncSelectDuplex", "--json"});
    ASSERT_EQ(duplex.status, 0) << duplex.both();
    EXPECT_NE(duplex.out.find("\"keyword\": \"on\", \"symbol\": \"\", \"text\": \"\", "
                              "\"current\": false, \"allowed\": false, \"needs\": \"needs "
                              "the Duplex Unit\"}"),
              std::string::npos)
        << duplex.out;
    for (const char* item : {"zdmFuncSelectStaple", "zdmFuncSelectPunch"}) {
        const HostResult r = RunHost({"options", kPrinter, item});
        EXPECT_NE(r.out.find("    on (not allowed now"), std::string::npos) << item << r.out;
    }
}

// options marks a choice exactly when a print given it puts another value
// back, and both say why in the same words: an N-up order follows the
// pages count chosen, and a printer action is the printer's for every
// document.
TEST_F(OptionsCommandTest, AChoiceAPrintPutsBackIsMarkedWithThePrintsReason) {
    struct Case {
        const char* setting;
        const char* choice;
        const char* reason;
    };
    const Case cases[] = {
        {"zdmNUPType", "UP4", "needs zdmNUPPOSTKind=UP4"},
        {"zdmNUPType", "UP4R", "needs zdmNUPPOSTKind=UP4"},
        {"zdmNUPType", "UP9", "needs zdmNUPPOSTKind=UP9"},
        {"zdmActionProof", "off", "the printer keeps one value of it for every document"},
        {"zdmActionSecurity", "off", "the printer keeps one value of it for every document"},
    };
    for (const Case& c : cases) {
        const HostResult shown = RunHost({"options", kPrinter, c.setting});
        ASSERT_EQ(shown.status, 0) << shown.both();
        // The choice's line: its keyword, the text it shows if any, then
        // the mark.
        const std::size_t line = shown.out.find("\n    " + std::string(c.choice) + " ");
        ASSERT_NE(line, std::string::npos) << c.setting << "=" << c.choice << "\n" << shown.out;
        const std::string text =
            shown.out.substr(line + 1, shown.out.find('\n', line + 1) - line - 1);
        EXPECT_NE(text.find(" (not allowed now: " + std::string(c.reason)), std::string::npos)
            << c.setting << "=" << c.choice << "\n"
            << shown.out;
        const std::string pair = std::string(c.setting) + "=" + c.choice;
        const HostResult printed = RunHost({"print", kPrinter, "--set", pair});
        ASSERT_EQ(printed.status, 0) << printed.both();
        EXPECT_NE(printed.err.find(pair + " was replaced by "), std::string::npos) << printed.err;
        EXPECT_NE(printed.err.find(c.reason), std::string::npos) << printed.err;
    }
    // The orders of the pages count chosen stay allowed, and print keeps them.
    const HostResult two = RunHost({"options", kPrinter, "zdmNUPType"});
    EXPECT_EQ(two.out.find("UP2R (not allowed"), std::string::npos) << two.out;
    const HostResult kept = RunHost({"print", kPrinter, "--set", "zdmNUPType=UP2R"});
    ASSERT_EQ(kept.status, 0) << kept.both();
    EXPECT_EQ(kept.err.find("was replaced"), std::string::npos) << kept.err;
}

// A label several pages give their own settings ("Paper type" of the paper,
// the covers, the chapters) is told apart by the page that shows each.
// On an upright and on a landscape page, with the duplex unit installed:
// no two choices of a setting read alike (the bindings "Open to the left"
// of either orientation say the pages and the edge), and a choice marked
// with what it needs prints, given that, with nothing replaced, on the edge
// it names.
TEST_F(OptionsCommandTest, ChoicesOfOneTextSayWhatTellsThemApart) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    // A choice, its text with what tells it apart, and its mark.
    const std::regex choice("    ([A-Z0-9]+) (\"[^\"]*\"(?: \\((?!not allowed)[^)]*\\))?)"
                            "(?: \\(not allowed now: (?:needs ([A-Za-z]+=[A-Z]+)|[^)]*)\\))?");
    for (const char* page : {"PORTRAIT", "LANDSCAPE"}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(
            RunHost({"devmode", kPrinter, "--set", std::string("dmOrientation=") + page}).status,
            0);
        const HostResult listed = RunHost({"options", kPrinter});
        ASSERT_EQ(listed.status, 0) << listed.both();
        std::istringstream lines(listed.out);
        std::set<std::string> texts;
        int followed = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("    ", 0) != 0) {
                texts.clear(); // the next setting
                continue;
            }
            std::smatch m;
            if (!std::regex_match(line, m, choice))
                continue;
            EXPECT_TRUE(texts.insert(m[2]).second) << "twice: " << line << "\n" << listed.out;
            const std::string edge = m[2].str().find("the long edge") != std::string::npos ? "LONG"
                                     : m[2].str().find("the short edge") != std::string::npos
                                         ? "SHORT"
                                         : "";
            if (!m[3].matched || edge.empty())
                continue;
            const HostResult printed =
                RunHost({"print", kPrinter, "--set", m[3], "--set", "zdmFuncSelectDuplex=on",
                         "--set", "zdmDuplexType=" + m[1].str()});
            ASSERT_EQ(printed.status, 0) << line << "\n" << printed.both();
            EXPECT_EQ(printed.err, "") << line;
            EXPECT_NE(RunHost({"job", "header", kPrinter}).out.find("BINDING=" + edge + "EDGE"),
                      std::string::npos)
                << line;
            ++followed;
        }
        EXPECT_EQ(followed, 3) << listed.out; // the other page's three bindings
    }
}

TEST_F(OptionsCommandTest, ALabelOfSeveralPagesNamesItsPage) {
    const HostResult r = RunHost({"options", kPrinter});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line :
         {"zdmMediaType/Paper type (Presets): ", "\nzdmCoverMediaType/Paper type (Covers): ",
          "\nzdmChapterMediaType/Paper type (Chapters): ",
          "\nzdmCopyProtectDensity/Density (Copy Protection): "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("/Paper type: "), std::string::npos) << r.out;
    const HostResult json = RunHost({"options", kPrinter, "zdmCoverMediaType", "--json"});
    EXPECT_NE(json.out.find("\"page\": \"Covers\""), std::string::npos) << json.out;
}

// A list the description greys while a box is off is labelled by that box,
// though buttons and a picture stand between them on the page: the user
// qualities by "User quality", not by the density's label above it.
TEST_F(OptionsCommandTest, AListIsLabelledByTheBoxItWaitsFor) {
    const HostResult r = RunHost({"options", kPrinter, "zdmUserPrintMacro"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out.rfind("zdmUserPrintMacro/User quality: ", 0), 0u) << r.out;
}

// A value of a plain kind (the watermark kind's 1 to 3) names no text:
// it is no string id.
TEST_F(OptionsCommandTest, PlainValuesBorrowNoTexts) {
    const HostResult r = RunHost({"options", kPrinter, "zdmWmKind"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out, "zdmWmKind: NONE *TEXT IMAGE OVERLAY\n") << r.out;
}

TEST_F(OptionsCommandTest, JsonCarriesTheSameForPrograms) {
    const HostResult r = RunHost({"options", kPrinter, "dmDefaultSource", "--json"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out.rfind("[\n  {\"id\": 13, \"name\": \"dmDefaultSource\", \"label\": ", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("{\"value\": 3, \"keyword\": \"TRAY2\", \"symbol\": "
                         "\"IDS_DEFAULTSOURCE_3\", \"text\": \"Tray 2\", \"current\": false, "
                         "\"allowed\": true, \"needs\": \"\"}"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 6), "}]}\n]\n") << r.out;
}

} // namespace

} // namespace options_command_test
