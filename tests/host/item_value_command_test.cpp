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
                             "A4, A5, A6, B4, B5, LETTER, LEGAL, EXECUTIVE, LEDGER, POSTCARD\n";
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

} // namespace

} // namespace item_value_command_test
