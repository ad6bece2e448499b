// A preset's two-sided printing survives its load, and every view of the
// loaded settings agrees with the job: the line `job header NAME --settings`
// shows for the next job is the line the printed job carries, after a
// two-sided preset and after the printer's Standard one.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>

using zelp::test::AddColourSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace preset_duplex_test {

namespace {

const std::string kPrinter = "ZELP Sample 186 C";
constexpr const char* kTwoSided = "@PJL SET DUPLEX=ON<0D><0A>";
constexpr const char* kOneSided = "@PJL SET DUPLEX=OFF<0D><0A>";

class PresetDuplexTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddColourSamplePrinter(kPrinter);
        ASSERT_EQ(add.status, 0) << add.both();
        ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    }
    // The duplex line (one-sided or two-sided) the next job will carry and
    // the one the printed job carries: the same; "" when neither is.
    std::string AgreedDuplexLine() {
        const HostResult next = RunHost({"job", "header", kPrinter, "--settings"});
        EXPECT_EQ(next.status, 0) << next.both();
        const HostResult printed = RunHost({"print", kPrinter});
        EXPECT_EQ(printed.status, 0) << printed.both();
        const HostResult job = RunHost({"job", "header", kPrinter});
        for (const char* line : {kTwoSided, kOneSided}) {
            const bool shown = next.out.find(line) != std::string::npos;
            const bool carried = job.out.find(line) != std::string::npos;
            EXPECT_EQ(shown, carried) << line << "\n" << next.out << "\n" << job.out;
            if (shown && carried)
                return line;
        }
        return "";
    }
};

TEST_F(PresetDuplexTest, ATwoSidedPresetPrintsTwoSidedAfterAnother) {
    const HostResult set = RunHost({"devmode", kPrinter, "--set", "dmCopies=3", "--set",
                                    "zdmFuncSelectDuplex=on", "--set", "dmPaperSize=A3", "--set",
                                    "zdmFuncSelectNup=on", "--set", "zdmNUPType=UP2"});
    ASSERT_EQ(set.status, 0) << set.both();
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Mine"}).status, 0);
    ASSERT_EQ(RunHost({"preset", "load", kPrinter, "Standard"}).status, 0);
    EXPECT_NE(AgreedDuplexLine(), "") << "Standard";
    ASSERT_EQ(RunHost({"preset", "load", kPrinter, "Mine"}).status, 0);
    EXPECT_EQ(AgreedDuplexLine(), kTwoSided) << "Mine";
}

} // namespace

} // namespace preset_duplex_test
