// zelphost options: a printer's settings with their choices in words, the
// current one starred and those the rules forbid now marked, as text and as
// JSON.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(before.out, "dmOrientation (7):\n"
                          "  *PORTRAIT \"Portrait\"\n"
                          "   LANDSCAPE \"Landscape\"\n");
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmOrientation=LANDSCAPE"}).status, 0);
    // By id and by symbol too; the star follows the stored value.
    for (const char* item : {"7", "ZPD_RADIOLIST_1"}) {
        const HostResult after = RunHost({"options", kPrinter, item});
        ASSERT_EQ(after.status, 0) << after.both();
        EXPECT_NE(after.out.find("   PORTRAIT \"Portrait\"\n  *LANDSCAPE \"Landscape\"\n"),
                  std::string::npos)
            << after.out;
    }
    // A number setting shows its value and range.
    const HostResult copies = RunHost({"options", kPrinter, "dmCopies"});
    EXPECT_EQ(copies.out, "dmCopies (12): *1 (a number from 1 to 999)\n") << copies.both();
}

TEST_F(OptionsCommandTest, MarksTheChoicesTheRulesForbidNow) {
    const HostResult all = RunHost({"options", kPrinter});
    ASSERT_EQ(all.status, 0) << all.both();
    EXPECT_NE(all.out.find("zdmBalanceMacro (178):\n  *IDC_BALANCEMACRO_17 \"Natural\"\n"
                           "   IDC_BALANCEMACRO_18 \"Vivid\" (not allowed now)\n"),
              std::string::npos)
        << all.out;
    EXPECT_NE(all.out.find("dmDefaultSource (13):\n"), std::string::npos);
    // A setting without choices is refused with its value; an unknown one
    // with a near miss.
    const HostResult text = RunHost({"options", kPrinter, "dmDeviceName"});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("setting dmDeviceName offers no choices"), std::string::npos)
        << text.err;
    const HostResult near = RunHost({"options", kPrinter, "dmOrientaton"});
    EXPECT_NE(near.err.find("(did you mean 'dmOrientation'?)"), std::string::npos) << near.err;
}

TEST_F(OptionsCommandTest, JsonCarriesTheSameForPrograms) {
    const HostResult r = RunHost({"options", kPrinter, "dmDefaultSource", "--json"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out.rfind("[\n  {\"id\": 13, \"name\": \"dmDefaultSource\", \"symbol\": "
                          "\"ZPD_IDC_PRESET_CHOICE_SOURCETRAY\", \"value\": 7, \"choices\": [",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("{\"value\": 3, \"keyword\": \"TRAY2\", \"symbol\": "
                         "\"IDS_DEFAULTSOURCE_3\", \"text\": \"Tray 2\", \"current\": false, "
                         "\"allowed\": true}"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 6), "}]}\n]\n") << r.out;
}

} // namespace

} // namespace options_command_test
