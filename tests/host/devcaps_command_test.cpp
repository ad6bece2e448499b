// zelphost devcaps answers the sample printer's capabilities as the driver's
// device-capabilities entry does.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace devcaps_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class DevcapsCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(DevcapsCommandTest, AnswersEachCapability) {
    struct Case {
        std::string cap;
        std::vector<std::string> lines;
    } cases[] = {
        {"papers",
         {"papers: 22 (id, width x length in 0.1 mm, name, option constant)",
          "      9   2100 x 2970   \"A4 (210 x 297 mm)\"  IDS_PAPERSIZE_9",
          "     43   1000 x 1480   \"Postcard (100 x 148 mm)\" IDS_PAPERSIZE_43",
          // The custom size, at the size its free-size items hold (A4).
          "    256   2100 x 2970   \"Custom Size\"        IDS_PAPERSIZE_256",
          // A named custom size, by its name and at its size (the model's
          // default sizes are A4).
          "    384   2100 x 2970   \"User size 1 (8.27 x 11.70 in)\" IDS_PAPERSIZE_384"}},
        {"DC_PAPERSIZE", {"papers: 22"}},
        {"bins",
         {"bins: 5 (id, name, option constant)", "      7  \"Auto Select\"        IDS_SOURCE_AUTO",
          "      4  \"Bypass Tray\"        IDS_DEFAULTSOURCE_4"}},
        {"resolutions", {"resolutions: 3 (x by y dpi)", "    300 x 300", "   1200 x 1200"}},
        {"extents",
         {"  minimum   1000 x 1397  (0x057503E8)", "  maximum   3050 x 6000  (0x17700BEA)"}},
        // A fresh printer has the trays the bins list installed: the papers
        // they hold are ready (tray 1 and the bypass tray A4, tray 2 A3,
        // tray 3 Letter).
        {"DC_MEDIAREADY",
         {"DC_MEDIAREADY (29): 3", "  \"A4 (210 x 297 mm)\"", "  \"A3 (297 x 420 mm)\"",
          "  \"Letter (8.5 x 11 in)\""}},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost({"devcaps", kPrinter, c.cap});
        ASSERT_EQ(r.status, 0) << c.cap << "\n" << r.both();
        for (const std::string& line : c.lines)
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST_F(DevcapsCommandTest, RefusesWhatItCannotAnswer) {
    HostResult r = RunHost({"devcaps", kPrinter, "staples"});
    EXPECT_EQ(r.status, 2) << r.both();
    EXPECT_NE(r.err.find("unknown capability \"staples\""), std::string::npos) << r.err;
    r = RunHost({"devcaps", "No Such Printer", "papers"});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_NE(r.err.find("cannot open printer \"No Such Printer\""), std::string::npos) << r.err;
}

} // namespace

} // namespace devcaps_command_test
