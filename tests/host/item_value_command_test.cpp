// Values by the names users know: a number item set by the description's
// option keyword, by the option's string-id symbol or by its number gives
// the same device mode, and a refused value names what the item takes in
// the same words for every command that sets one.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace item_value_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
constexpr char kA4[] = "dmPaperSize                  9";

class ItemValueCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(ItemValueCommandTest, KeywordSymbolAndNumberNameTheSameOption) {
    for (const char* value : {"A4", "a4", "IDS_PAPERSIZE_9", "9"}) {
        const HostResult r =
            RunHost({"devmode", kPrinter, "--set", std::string("dmPaperSize=") + value});
        ASSERT_EQ(r.status, 0) << value << "\n" << r.both();
        EXPECT_NE(r.out.find(std::string("set      ") + kA4), std::string::npos) << value << "\n"
                                                                                 << r.out;
    }
    // Another option by its keyword lands on its own number (Letter is 1).
    const HostResult letter = RunHost({"devmode", kPrinter, "--set", "dmPaperSize=Letter"});
    ASSERT_EQ(letter.status, 0) << letter.both();
    EXPECT_NE(letter.out.find("set      dmPaperSize                  1"), std::string::npos)
        << letter.out;
    // A Boolean takes on and off.
    const HostResult on = RunHost({"devmode", kPrinter, "--set", "dmCollate=on"});
    EXPECT_EQ(on.status, 0) << on.both();
}

TEST_F(ItemValueCommandTest, ARefusedValueNamesWhatTheItemTakesEverywhere) {
    const std::string said = "\"A7\" is not a value of dmPaperSize; dmPaperSize takes one of A3, "
                             "A4, A5, A6, B4, B5, LETTER, LEGAL, EXECUTIVE, LEDGER, POSTCARD, "
                             "NAMED1, NAMED2, NAMED3, NAMED4, NAMED5, NAMED6, NAMED7, NAMED8, "
                             "NAMED9, NAMED10, CUSTOM\n";
    const std::vector<std::vector<std::string>> commands = {
        {"devmode", kPrinter, "--set", "dmPaperSize=A7"},
        {"print", kPrinter, "--set", "dmPaperSize=A7"},
        {"gdi", kPrinter, "--set", "dmPaperSize=A7"},
    };
    for (const auto& command : commands) {
        const HostResult r = RunHost(command);
        EXPECT_EQ(r.status, 1) << command[0] << "\n" << r.both();
        EXPECT_NE(r.err.find(said), std::string::npos) << command[0] << "\n" << r.err;
    }
    // A near miss of a keyword is answered with it.
    const HostResult near = RunHost({"devmode", kPrinter, "--set", "dmPaperSize=LETTR"});
    EXPECT_NE(near.err.find("(did you mean 'LETTER'?)"), std::string::npos) << near.err;
    // A near miss of an item too.
    const HostResult item = RunHost({"devmode", kPrinter, "--set", "dmPaperSise=A4"});
    EXPECT_NE(item.err.find("(did you mean 'dmPaperSize'?)"), std::string::npos) << item.err;
    const HostResult listed = RunHost({"settings", kPrinter, "dmCopis"});
    EXPECT_NE(listed.err.find("(did you mean 'dmCopies'?)"), std::string::npos) << listed.err;
}

// The job's own word, the option's text in any case, its symbol and its
// number all name one option, and the answer shows the option in words.
TEST_F(ItemValueCommandTest, TheJobsWordAndTheOptionsTextNameAnOption) {
    struct Case {
        const char* item;
        const char* value;
        const char* answer; // the "set" line
    };
    const Case cases[] = {
        {"dmOrientation", "LANDSCAPE", "dmOrientation                2 = LANDSCAPE \"Landscape\""},
        {"dmOrientation", "landscape", "dmOrientation                2 = LANDSCAPE"},
        {"dmOrientation", "Landscape", "dmOrientation                2 = LANDSCAPE"},
        {"dmOrientation", "IDC_ORIENTATION_2", "dmOrientation                2 = LANDSCAPE"},
        {"dmOrientation", "2", "dmOrientation                2 = LANDSCAPE"},
        {"dmDefaultSource", "TRAY2", "dmDefaultSource              3 = TRAY2 \"Tray 2\""},
        {"dmDefaultSource", "tray 2", "dmDefaultSource              3 = TRAY2"},
        {"dmDefaultSource", "IDS_DEFAULTSOURCE_3", "dmDefaultSource              3 = TRAY2"},
        {"dmPaperSize", "a4 (210 x 297 mm)", "dmPaperSize                  9 = A4"},
    };
    for (const Case& c : cases) {
        const HostResult r =
            RunHost({"devmode", kPrinter, "--set", std::string(c.item) + "=" + c.value});
        ASSERT_EQ(r.status, 0) << c.value << "\n" << r.both();
        EXPECT_NE(r.out.find(std::string("set      ") + c.answer), std::string::npos)
            << c.value << "\n"
            << r.out;
    }
    // settings shows the stored value in the same words.
    const HostResult shown = RunHost({"settings", kPrinter, "dmDefaultSource"});
    EXPECT_NE(shown.out.find("= TRAY2 \"Tray 2\""), std::string::npos) << shown.out;
    // The words reach the job: the page is printed landscape from tray 2.
    const HostResult printed =
        RunHost({"print", kPrinter, "--set", "dmOrientation=landscape", "--set", "13=Tray 2"});
    ASSERT_EQ(printed.status, 0) << printed.both();
}

// A setting's words are unique: the description's word of each value, else
// the job's word where no other value sends it too.  A word beats a number
// ("4" pages a sheet is the word of UP4, not the stored value 4), and a word
// several values send names none of them.
TEST_F(ItemValueCommandTest, WordsAreUniqueWithinASettingAndBeatNumbers) {
    struct Case {
        const char* pair;
        const char* answer; // in the "set" line, or in the refusal
    };
    const Case cases[] = {
        {"zdmNUPType=4", "= UP4"},
        {"zdmNUPType=UP4", "= UP4"},
        {"zdmNUPType=up2t", "= UP2T"},
        {"zdmNUPType=2R", "= UP2R"},
        {"zdmNUPType=2", "\"2\" is the job's word of more than one value of zdmNUPType: give UP2 "
                         "or UP2T"},
        {"zdmScaleType=ZOOMXY", "= ZOOMXY"},
        {"zdmScaleType=FIT", "= FIT"},
        {"zdmScaleType=PAPERSCALE", "give ZOOM or ZOOMXY"},
        {"dmColor=GRAYSCALE", "= MONO"},
    };
    for (const Case& c : cases) {
        const HostResult r =
            RunHost({"devmode", kPrinter, "--set", c.pair, "--out", machine.root() + "/set.dm"});
        EXPECT_NE(r.both().find(c.answer), std::string::npos) << c.pair << "\n" << r.both();
    }
    const HostResult listed = RunHost({"options", kPrinter, "zdmNUPType"});
    EXPECT_EQ(listed.out.rfind("zdmNUPType/", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find(": *UP2 UP2R UP2T UP4 UP4R UP4LD UP4DL UP9 UP9R UP9LD UP9DL\n"),
              std::string::npos)
        << listed.out;
}

// Every verb that names a setting takes its id, its name and its symbol.
TEST_F(ItemValueCommandTest, EveryVerbNamesASettingByIdNameOrSymbol) {
    for (const char* item :
         {"12", "dmCopies", "ZPD_IDC_PRESET_EDIT_COPIES", "idc_preset_edit_copies"}) {
        const std::string pair = std::string(item) + "=3";
        const HostResult devmode = RunHost({"devmode", kPrinter, "--set", pair});
        ASSERT_EQ(devmode.status, 0) << item << "\n" << devmode.both();
        EXPECT_NE(devmode.out.find("set      dmCopies                     3"), std::string::npos)
            << item << "\n"
            << devmode.out;
        const HostResult gdi = RunHost({"gdi", kPrinter, "--set", pair});
        EXPECT_EQ(gdi.status, 0) << item << "\n" << gdi.both();
        const HostResult settings = RunHost({"settings", kPrinter, item});
        EXPECT_EQ(settings.status, 0) << item << "\n" << settings.both();
    }
    // ui picture takes a name and a word where it took ids and numbers only.
    const HostResult picture = RunHost({"ui", "picture", kPrinter, "1002", "2039", "--png",
                                        machine.root() + "/picture.png", "--set",
                                        "dmOrientation=LANDSCAPE", "--set", "7=portrait"});
    EXPECT_EQ(picture.status, 0) << picture.both();
    const HostResult unknown = RunHost({"gdi", kPrinter, "--set", "dmCopiez=3"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no setting item \"dmCopiez\" (did you mean 'dmCopies'?)"),
              std::string::npos)
        << unknown.err;
}

} // namespace

} // namespace item_value_command_test
