// zelphost api caps plays a program on the settings interface of the sample
// printer: the versions and the bitmap of the available status items.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace api_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class ApiCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
};

TEST_F(ApiCommandTest, StatusBitmapOfTheNewestVersion) {
    const HostResult r = RunHost({"api", "caps", kPrinter, "0"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "offered version 16\ncurrent version 16\nanswer 64\n")) << r.out;
    EXPECT_TRUE(Has(r, "available status items: 1 2 3")) << r.out;
    EXPECT_TRUE(Has(r, " 36 38 ")) << r.out;   // 37 is never available
    EXPECT_TRUE(Has(r, " 262 264 ")) << r.out; // nor 263
    EXPECT_TRUE(Has(r, "last error 0\n")) << r.out;
}

TEST_F(ApiCommandTest, AnOlderProgramSeesFewerItems) {
    const HostResult r = RunHost({"api", "caps", kPrinter, "0", "--version", "5"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "current version 5\nanswer 32\n")) << r.out;
    EXPECT_TRUE(Has(r, " 35 36\n")) << r.out;
    EXPECT_FALSE(Has(r, "last error")) << r.out; // below version 9
}

TEST_F(ApiCommandTest, ListsAndPairsArePrintedElementByElement) {
    const HostResult sizes = RunHost({"api", "caps", kPrinter, "12"});
    ASSERT_EQ(sizes.status, 0) << sizes.both();
    EXPECT_TRUE(Has(sizes, "size 2100 x 2970\n")) << sizes.out; // A4 in 0.1 mm
    const HostResult ids = RunHost({"api", "caps", kPrinter, "10"});
    ASSERT_EQ(ids.status, 0) << ids.both();
    EXPECT_TRUE(Has(ids, "value 9\n")) << ids.out;
    const HostResult pair = RunHost({"api", "caps", kPrinter, "124"});
    ASSERT_EQ(pair.status, 0) << pair.both();
    EXPECT_TRUE(Has(pair, "answer 1\nsize ")) << pair.out;
    const HostResult flag = RunHost({"api", "caps", kPrinter, "24"});
    EXPECT_TRUE(Has(flag, "answer 1\nlast error 0\n")) << flag.out;
}

// The saved qualities a program may pick: its own (160) first, then each
// place's quality by its place's value and name, the shipped "Fine text" in
// the first place and "Photo" in the second.
TEST_F(ApiCommandTest, SavedQualitiesAreNamedByTheirPlaces) {
    const HostResult values = RunHost({"api", "caps", kPrinter, "271"});
    ASSERT_EQ(values.status, 0) << values.both();
    EXPECT_TRUE(Has(values, "answer 3\nvalue 160\nvalue 32\nvalue 33\n")) << values.out;
    const HostResult names = RunHost({"api", "caps", kPrinter, "272"});
    ASSERT_EQ(names.status, 0) << names.both();
    EXPECT_TRUE(
        Has(names, "answer 3\nname \"Application Quality\"\nname \"Fine text\"\nname \"Photo\"\n"))
        << names.out;
}

TEST_F(ApiCommandTest, BadArgumentsAndPrinters) {
    EXPECT_EQ(RunHost({"api", "caps", kPrinter, "x"}).status, 2);
    EXPECT_EQ(RunHost({"api", "caps", kPrinter, "0", "--version", "17"}).status, 2);
    const HostResult r = RunHost({"api", "caps", "No Such Printer", "0"});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_TRUE(Has(r, "cannot open a session")) << r.both();
}

} // namespace

} // namespace api_command_test
