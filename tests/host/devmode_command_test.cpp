// zelphost devmode shows the sample printer's device mode and writes values
// through validation; zelphost settings lists the validated values.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::Host;
using zelp::test::HostRun;
using zelp::test::MachineTest;

namespace {

const std::string kPrinter = "'ZELP Sample 186'";

class DevmodeCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostRun add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.output;
    }
    static bool Has(const HostRun& r, const std::string& text) {
        return r.output.find(text) != std::string::npos;
    }
};

TEST_F(DevmodeCommandTest, ShowsPublicFieldsAndTheStamp) {
    const HostRun r = Host("devmode " + kPrinter);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* line :
         {"built from:       the defaults", "  dmSize                 220",
          "  dmPaperSize            9", "  signature              \"ZELP\"",
          "  version                322 (3.22)", "  area offsets           0 1236 6500",
          "  model code, variant    186, 1", "  identity               this driver's (exact)"}) {
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
    }
}

TEST_F(DevmodeCommandTest, SetWritesThroughValidationAndStores) {
    struct Case {
        std::string set;
        int status;
        std::vector<std::string> output;
        std::string paper, copies; // the stored device mode afterwards
    } cases[] = {
        {"dmCopies=1000",
         1,
         {"refused: dmCopies=1000 breaks the description's ZPD_IDC_PRESET_EDIT_COPIES: outside 1 "
          "to 999; nothing stored"},
         "9",
         "1"},
        {"zdmDstResolutionW=333",
         1,
         {"refused: zdmDstResolutionW=333 breaks the description's ZPD_zdmDstResolutionW: not one "
          "of its options"},
         "9",
         "1"},
        {"zdmGammaC=12", 1, {"refused: zdmGammaC=12 breaks the item's built-in rule"}, "9", "1"},
        {"nosuch=1", 1, {"no setting item \"nosuch\""}, "9", "1"},
        {"dmCopies=abc", 1, {"neither a number nor one of its option names"}, "9", "1"},
        // A postcard is fed from the bypass tray: the rules change the source.
        {"dmPaperSize=IDS_PAPERSIZE_43 dmCopies=5",
         0,
         {"set      dmPaperSize                  43", "set      dmCopies                     5",
          "changed  dmDefaultSource              7 -> 4",
          "stored as the printer's default device mode"},
         "43",
         "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const HostRun r = Host("devmode " + kPrinter + " --set " + c.set);
        EXPECT_EQ(r.status, c.status) << r.output;
        for (const std::string& line : c.output) {
            EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
        }
        const HostRun shown = Host("devmode " + kPrinter);
        EXPECT_TRUE(Has(shown, "  dmPaperSize            " + c.paper + "\n")) << shown.output;
        EXPECT_TRUE(Has(shown, "  dmCopies               " + c.copies + "\n")) << shown.output;
    }
    // The stored device mode is the driver's own and is adopted.
    const HostRun shown = Host("devmode " + kPrinter);
    EXPECT_TRUE(Has(shown, "built from:       the printer's stored device mode"));
    EXPECT_TRUE(Has(shown, "identity               this driver's (exact)"));
}

TEST_F(DevmodeCommandTest, SettingsListSymbolsAndOptionNames) {
    const HostRun r = Host("settings " + kPrinter);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* line :
         {"    8  dmPaperSize                      9              "
          "ZPD_IDC_PRESET_CHOICE_PAPERSIZE      IDS_PAPERSIZE_9",
          "   35  zdmMachineID                     186            ZPD_zdmMachineID"}) {
        EXPECT_TRUE(Has(r, line)) << line;
    }
}

} // namespace
