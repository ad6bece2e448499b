// zelphost ui message and ui dialog on the sample printer: its resource
// modules are installed with it and found by the printer's language.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace {

const std::string kPrinter = "ZELP Sample 186";
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";

class UiCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs", kLibs});
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(UiCommandTest, MessageBoxesOfThePrintersStrings) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"10031"},
         "message box \"ZELP Sample 186\": \"Enter a name for the preset.\" [0x30] -> ok"},
        {{"10026", "--answer", "cancel"},
         "message box \"ZELP Sample 186\": \"The file already exists. Overwrite it?\" [0x31] -> "
         "cancel"},
        {{"10016", "--answer", "yes"},
         "message box \"ZELP Sample 186\": \"Do you want to delete the selected settings?\" "
         "[0x34] -> yes"},
        {{"10043", "--insert", "a.zst"}, "\"The file cannot be used: a.zst\""},
        // Numbers in order; the text takes as many as it names.
        {{"10043", "--insert", "5", "--insert", "7"}, "\"The file cannot be used: 5\""},
        {{"60000"}, "message box \"ZELP Sample 186\": \"\" [0x30] -> ok"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"ui", "message", kPrinter};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.both();
    }
}

TEST_F(UiCommandTest, TheLanguageChoosesTheModule) {
    const HostResult set = RunHost({"devmode", kPrinter, "--set", "zdmLanguageID=0"});
    ASSERT_EQ(set.status, 0) << set.both();
    const HostResult r = RunHost({"ui", "message", kPrinter, "10031"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("プリセットの名前を入力してください。"), std::string::npos) << r.both();
}

TEST_F(UiCommandTest, DialogTemplatesWithAScript) {
    HostResult r = RunHost({"ui", "dialog", kPrinter, "4006"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("5005"), std::string::npos) << r.out;

    const std::string script = std::string(::testing::TempDir()) + "/wait.script";
    zelp::test::WriteHostFile(script, "expect 5005 text \"\"\nexpect 5005 visible 1\n");
    r = RunHost({"ui", "dialog", kPrinter, "4006", "--script", script});
    EXPECT_EQ(r.status, 0) << r.both();
    zelp::test::WriteHostFile(script, "expect 5005 text \"Ready\"\n");
    r = RunHost({"ui", "dialog", kPrinter, "4006", "--script", script});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_NE(r.both().find("line 1"), std::string::npos) << r.both();

    r = RunHost({"ui", "dialog", kPrinter, "4999"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no dialog template 4999"), std::string::npos) << r.err;
}

TEST_F(UiCommandTest, WrongUsageIsTold) {
    const std::vector<std::vector<std::string>> wrong = {
        {"ui", "message", kPrinter, "0"},
        {"ui", "message", kPrinter, "70000"},
        {"ui", "message", kPrinter, "10031", "--answer", "maybe"},
        {"ui", "message", kPrinter, "10031", "--insert", "a", "--insert", "b"},
        {"ui", "dialog", kPrinter, "x"},
    };
    for (const auto& args : wrong) {
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 2) << r.both();
    }
    const HostResult r = RunHost({"ui", "message", "No Such Printer", "10031"});
    EXPECT_EQ(r.status, 1) << r.both();
}

} // namespace
