// zelphost ui page: keys typed into edits one at a time, the display unit
// and decimal separator switched, tabs and information icons asked for.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace ui_page_kinds_command_test {

namespace {

// Plays short scripts on page 1001 of the sample printer and checks what the steps report. The
// tests go through Play, which writes the script to a file and runs the page with it. A script
// that plays to its end gives status 0; a step that cannot be done gives 1, with its reason in the
// standard output.
const std::string kPrinter = "ZELP Sample 186";

class UiPageKindsCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    // Each call overwrites the same script.txt, which is enough because a script is played before
    // the next is written.
    HostResult Play(const std::string& page, const std::string& text) {
        const std::string path = machine.root() + "/script.txt";
        zelp::test::WriteHostFile(path, text);
        return RunHost({"ui", "page", kPrinter, page, "--script", path});
    }
};

TEST_F(UiPageKindsCommandTest, KeysAreReportedOneByOne) {
    const HostResult r = Play("1001", "keys 2408 \"ab\"\nkeys 2029 \"3\"\ncancel\n");
    ASSERT_EQ(r.status, 0) << r.both();
    // The step's echo and its first key are sought as one string, which ties the key to its step.
    EXPECT_NE(r.out.find("> keys 2408 \"ab\"\n  key 'a' "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  key 'b' "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> keys 2029 \"3\"\n  key '3' "), std::string::npos) << r.out;
}

TEST_F(UiPageKindsCommandTest, UnitAndSeparatorSwitch) {
    // The set-up gave the printer the region's unit: inches in this
    // machine's US locale.
    const HostResult r = Play("1001", "unit mm\ndecimal comma\nunit inch\ncancel\n");
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("  wrote zdmDspUnit = 0 (was 1)\n"), std::string::npos) << r.out;
    // The unit must be written in its own step, before the next one starts. A missing echo would
    // also pass here, but the check after this one catches it.
    EXPECT_LT(r.out.find("  wrote zdmDspUnit = 0 (was 1)\n"), r.out.find("> decimal comma\n"))
        << r.out;
    // The comma shows as a change of zdmLanguageID, not of a separator field.
    EXPECT_NE(r.out.find("> decimal comma\n  wrote zdmLanguageID = 4 (was 1)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("> unit inch\n  wrote zdmDspUnit = 1 (was 0)\n"), std::string::npos)
        << r.out;
}

TEST_F(UiPageKindsCommandTest, BadArgumentsAreTold) {
    struct Case {
        const char* script;
        const char* why;
    } cases[] = {
        {"unit cm\n", "the unit is mm or inch, not 'cm'"},
        {"decimal dash\n", "the separator is point or comma, not 'dash'"},
        {"icon 2029\n", "control 2029 has no information icon"},
        {"tab 2029 1\n", "control 2029 has no tab 1"},
        {"keys 9999 \"1\"\n", "the page has no control 9999"},
    };
    for (const Case& c : cases) {
        const HostResult r = Play("1001", c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.out.find(c.why), std::string::npos) << r.out;
    }
}

} // namespace

} // namespace ui_page_kinds_command_test
