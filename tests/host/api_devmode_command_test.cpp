// zelphost api devmode, exc devmode, exc ini and exc base play a program on
// the device-mode calls and the command interface of the sample printer.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace api_devmode_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class ApiDevmodeCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
};

TEST_F(ApiDevmodeCommandTest, DeviceModesByRoad) {
    const HostResult defaults = RunHost({"api", "devmode", kPrinter});
    ASSERT_EQ(defaults.status, 0) << defaults.both();
    EXPECT_TRUE(Has(defaults, "answer 1236\n")) << defaults.out;
    EXPECT_TRUE(Has(defaults, "last error 0\n")) << defaults.out;
    const HostResult refused = RunHost({"api", "devmode", kPrinter, "--flags", "0x10"});
    EXPECT_EQ(refused.status, 1) << refused.both();
    EXPECT_TRUE(Has(refused, "answer -1\n")) << refused.out;
    EXPECT_TRUE(Has(refused, "last error 1\n")) << refused.out;
    EXPECT_EQ(RunHost({"api", "devmode", kPrinter, "--flags", "x"}).status, 2);
    const HostResult ansi = RunHost({"exc", "devmode", kPrinter});
    ASSERT_EQ(ansi.status, 0) << ansi.both();
    EXPECT_TRUE(Has(ansi, "answer 0\nneeded 1172\ndmDeviceName ZELP Sample 186\n")) << ansi.out;
}

TEST_F(ApiDevmodeCommandTest, IniPathAndACommandBase) {
    const HostResult ini = RunHost({"exc", "ini", kPrinter});
    ASSERT_EQ(ini.status, 0) << ini.both();
    EXPECT_TRUE(Has(ini, ":\\")) << ini.out;
    EXPECT_EQ(RunHost({"exc", "ini", "No Such Printer"}).status, 1);

    // The program's file lies in this test's own machine root.
    const std::string file = machine.root() + "/exc_base.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
               "@PJL SET PAPER = A4 \r\n@PJL SET TRAY = TRAY1 \r\n";
    }
    const HostResult base =
        RunHost({"exc", "base", kPrinter, file, "--update", "@PJL SET APLPAGELAYOUT = LANDSCAPE",
                 "--values", "APLPAGELAYOUT", "--values", "DUPLEX", "--printer-value", "TRAY"});
    std::filesystem::remove(file);
    ASSERT_EQ(base.status, 0) << base.both();
    EXPECT_TRUE(Has(base, "update \"@PJL SET APLPAGELAYOUT = LANDSCAPE\" answer")) << base.out;
    EXPECT_TRUE(Has(base, "base:\n")) << base.out;
    EXPECT_TRUE(Has(base, "  @PJL SET APLPAGELAYOUT = LANDSCAPE \n")) << base.out;
    EXPECT_TRUE(Has(base, "values APLPAGELAYOUT: PORTRAIT LANDSCAPE\n")) << base.out;
    EXPECT_TRUE(Has(base, "allowed APLPAGELAYOUT: PORTRAIT LANDSCAPE\n")) << base.out;
    EXPECT_TRUE(Has(base, "values DUPLEX: ON OFF\n")) << base.out;
    EXPECT_TRUE(Has(base, "allowed DUPLEX: \n")) << base.out;     // not in the base
    EXPECT_TRUE(Has(base, "printer value TRAY: \n")) << base.out; // a command, no printer value
    EXPECT_EQ(RunHost({"exc", "base", kPrinter, "/no/such/file"}).status, 1);
}

// An update the interface cannot take is an error with its reason, never a
// silent 0: a value the command does not know, a command the base does not
// name; a value the printer refuses comes back as a change line.  The
// printer's own choice of output tray is named as its jobs name it (AUTO),
// so a base copied from a job keeps its OUTBIN line and an update of it is
// taken.
TEST_F(ApiDevmodeCommandTest, AnUpdateNotTakenIsAnErrorOrAChangeLine) {
    const std::string colour = "ZELP Sample 186 C";
    const HostResult added =
        RunHost({"printer", "add", colour, "--driver-dir", ZELP_SOURCE_DIR "/data/sample-color",
                 "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(added.status, 0) << added.both();
    const std::string file = machine.root() + "/exc_outbin.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
               "@PJL SET PAPER = A4 \r\n@PJL SET TRAY = TRAY1 \r\n"
               "@PJL SET OUTBIN = AUTO \r\n@PJL SET STAPLE = OFF \r\n";
    }
    const struct {
        const std::string* printer;
        const char* line;
        const char* answer;   // what follows "answer " (the change lines too)
        const char* baseLine; // the OUTBIN or STAPLE line of the base afterwards
    } cases[] = {
        {&kPrinter, "@PJL SET STAPLE = BOGUS",
         "-1\n  refused, nothing changed: STAPLE takes no value \"BOGUS\"; its values are OFF\n",
         "  @PJL SET STAPLE = OFF \n"},
        {&colour, "@PJL SET STAPLE = BOGUS",
         "-1\n  refused, nothing changed: STAPLE takes no value \"BOGUS\"; its values are "
         "LEFTTOPSLANT, RIGHTTOPSLANT, TOP2, LEFT2, RIGHT2, BOOKLET, LEFTTOP, RIGHTTOP, OFF\n",
         "  @PJL SET STAPLE = OFF \n"},
        {&kPrinter, "@PJL SET DUPLEX = ON",
         "-1\n  refused, nothing changed: the base does not name DUPLEX: an update changes "
         "only what the base names\n",
         "  @PJL SET OUTBIN = AUTO \n"},
        {&kPrinter, "@PJL SET NOSUCHKEY = ON",
         "-1\n  refused, nothing changed: NOSUCHKEY is no command of this printer\n",
         "  @PJL SET OUTBIN = AUTO \n"},
        // The face-down tray has no keyword of the interface.
        {&colour, "@PJL SET OUTBIN = FACEDOWN",
         "-1\n  refused, nothing changed: OUTBIN takes no value \"FACEDOWN\"; its values are "
         "AUTO, FINISHERPROOF, FINISHERSHIFT, FINISHERBOOKLET\n",
         "  @PJL SET OUTBIN = AUTO \n"},
        {&colour, "@PJL SET OUTBIN = FINISHERPROOF",
         "0\nchanges:\nbase:", "  @PJL SET OUTBIN = FINISHERPROOF \n"},
        // Without a finisher its tray is refused by the printer.
        {&kPrinter, "@PJL SET OUTBIN = FINISHERPROOF", "1\nchanges:\n  @PJL SET OUTBIN = AUTO \n",
         "  @PJL SET OUTBIN = AUTO \n"},
    };
    for (const auto& c : cases) {
        const HostResult r = RunHost({"exc", "base", *c.printer, file, "--update", c.line});
        const bool refused = std::string(c.answer).rfind("-1", 0) == 0;
        EXPECT_EQ(r.status, refused ? 1 : 0) << *c.printer << ": " << c.line << "\n" << r.both();
        EXPECT_TRUE(Has(r, "update \"" + std::string(c.line) + "\" answer " + c.answer))
            << *c.printer << ": " << c.line << "\n"
            << r.out;
        const std::size_t base = r.out.find("base:\n");
        ASSERT_NE(base, std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.baseLine, base), std::string::npos)
            << *c.printer << ": " << c.line << "\n"
            << r.out;
    }
    const HostResult lists = RunHost({"exc", "base", colour, file, "--values", "OUTBIN"});
    std::filesystem::remove(file);
    ASSERT_EQ(lists.status, 0) << lists.both();
    EXPECT_TRUE(Has(lists, "allowed OUTBIN: AUTO FINISHERPROOF FINISHERSHIFT\n")) << lists.out;
}

// Once the device sheet installs the multi-folding finisher and its punch
// unit, the command interface allows the staple and punch positions the
// printer offers and takes each as it is; a position the printer does not
// offer is answered with the line that turns stapling off, and stays out of
// the base.
TEST_F(ApiDevmodeCommandTest, FinishingValuesAllowedAreThoseAnUpdateTakes) {
    const HostResult installed = RunHost({"device", "set", kPrinter, "FinMF=on", "PunchUnit=on"});
    ASSERT_EQ(installed.status, 0) << installed.both();
    const std::string file = machine.root() + "/exc_finishing.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
               "@PJL SET PAPER = A4 \r\n@PJL SET TRAY = TRAY1 \r\n"
               "@PJL SET STAPLE = OFF \r\n@PJL SET PUNCH = OFF \r\n";
    }
    const HostResult lists =
        RunHost({"exc", "base", kPrinter, file, "--values", "STAPLE", "--values", "PUNCH"});
    ASSERT_EQ(lists.status, 0) << lists.both();
    EXPECT_TRUE(Has(lists, "allowed STAPLE: TOP2 LEFT2 LEFTTOP RIGHTTOP OFF\n")) << lists.out;
    EXPECT_TRUE(Has(lists, "allowed PUNCH: TOP RIGHT LEFT OFF\n")) << lists.out;
    const struct {
        const char* line;
        bool taken; // entered the base as it is; else answered with STAPLE = OFF
    } cases[] = {
        {"@PJL SET STAPLE = LEFTTOP", true},       {"@PJL SET STAPLE = RIGHTTOP", true},
        {"@PJL SET STAPLE = TOP2", true},          {"@PJL SET STAPLE = LEFT2", true},
        {"@PJL SET STAPLE = LEFTTOPSLANT", false}, {"@PJL SET STAPLE = RIGHTTOPSLANT", false},
        {"@PJL SET STAPLE = RIGHT2", false},       {"@PJL SET STAPLE = BOOKLET", false},
        {"@PJL SET PUNCH = LEFT", true},           {"@PJL SET PUNCH = TOP", true},
        {"@PJL SET PUNCH = RIGHT", true},
    };
    for (const auto& c : cases) {
        const HostResult r = RunHost({"exc", "base", kPrinter, file, "--update", c.line});
        ASSERT_EQ(r.status, 0) << r.both();
        const std::string asked = "update \"" + std::string(c.line) + "\" answer ";
        const std::string inBase = "  " + std::string(c.line) + " \n";
        const std::size_t base = r.out.find("base:\n");
        ASSERT_NE(base, std::string::npos) << r.out;
        if (c.taken) {
            EXPECT_TRUE(Has(r, asked + "0\nchanges:\nbase:")) << r.out;
            EXPECT_NE(r.out.find(inBase, base), std::string::npos) << r.out;
        } else {
            EXPECT_TRUE(Has(r, asked + "1\nchanges:\n  @PJL SET STAPLE = OFF \n")) << r.out;
            EXPECT_EQ(r.out.find(inBase, base), std::string::npos) << r.out;
        }
    }
    std::filesystem::remove(file);
    // A position the printer does not offer, given by its value, is refused
    // and named with the positions it offers.
    const HostResult slanted = RunHost({"devmode", kPrinter, "--set", "zdmStapleType=34"});
    EXPECT_EQ(slanted.status, 1) << slanted.both();
    EXPECT_TRUE(Has(slanted, "it takes one of TOPLEFT, TOPRIGHT, LEFTDOUBLE, TOPDOUBLE"))
        << slanted.both();
}

} // namespace

} // namespace api_devmode_command_test
