// zelphost gdi loads the sample printer's graphics library, enables a
// device from its settings (or from values given with --set) and shows the
// device description it answered.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace gdi_command_test {

namespace {

// Runs the host program's gdi command as a user would and checks its exit status and its text.
// SetUp first adds the sample printer through the same program, so the tests have a printer to
// open. Settings go in as --set pairs, and the answers are looked up as substrings of the output
// stream, or of the error stream for refusals.
const std::string kPrinter = "ZELP Sample 186";

class GdiCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
    }
    static HostResult Gdi(const std::vector<std::string>& pairs) {
        std::vector<std::string> args{"gdi", kPrinter};
        for (const std::string& pair : pairs) {
            // A pair needs its own --set in front, so two settings make four arguments.
            args.push_back("--set");
            args.push_back(pair);
        }
        return RunHost(args);
    }
};

// The printer set up at add time has the paper of the user's region
// (Letter here).
TEST_F(GdiCommandTest, ShowsWhatTheDriverAnswers) {
    // Letter at 600 dpi is 5100 x 6600 pixels; the expected 4902 x 6402 is 198 less each way. At
    // 1200 dpi both double, to 9804 x 12804.
    struct Case {
        std::vector<std::string> set;
        // Parts of the output, searched for in any order; an entry may stop early, as "pattern 11"
        // does.
        std::vector<std::string> lines;
    } cases[] = {
        {{},
         {"driver           version 0x30101, 30 hooks", "  resolution       4902 x 6402 pixels",
          "  dpi              600 x 600", "  bits/planes      8 / 3",
          "  halftone         pattern 7, format 6, flags 0x2", "  graphics caps    0x0000001F",
          "  dither format    5, 0 x 0", "palette          BGR"}},
        {{"zdmDstResolutionW=IDS_DSTRESOLUTIONW_1200"},
         {"  dpi              1200 x 1200", "  resolution       9804 x 12804 pixels",
          "  halftone         pattern 11"}},
        {{"zdmImagePrint=1", "zdmColorProcess=1", "dmColor=1"},
         {"  bits/planes      1 / 1", "  graphics caps    0x00800430",
          "  dither format    1, 8 x 8", "palette          indexed, 2 entries: 0x000000 0xFFFFFF"}},
        {{"zdmColorProcess=2"}, {"  bits/planes      24 / 1", "palette          BGR"}},
    };
    for (const Case& c : cases) {
        const HostResult r = Gdi(c.set);
        ASSERT_EQ(r.status, 0) << r.both();
        for (const std::string& line : c.lines) {
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
        }
    }
}

TEST_F(GdiCommandTest, RefusesBadSettingsAndPrinters) {
    struct Case {
        std::vector<std::string> args;
        // 2 is for an argument without the ITEM=VALUE form, 1 for a well-formed request that the
        // settings or the printer refuse.
        int status;
        std::string message;
    } cases[] = {
        {{"gdi", kPrinter, "--set", "dmCopies"}, 2, "--set takes ITEM=VALUE"},
        {{"gdi", kPrinter, "--set", "noSuchItem=1"}, 1, "no setting item \"noSuchItem\""},
        {{"gdi", kPrinter, "--set", "zdmDstResolutionW=IDS_NOPE"},
         1,
         "\"IDS_NOPE\" is not a value of zdmDstResolutionW; zdmDstResolutionW takes one of "
         "300dpi, 600dpi, 1200dpi\n"},
        {{"gdi", kPrinter, "--set", "zdmDstResolutionW=700"}, 1, "refused:"},
        {{"gdi", "No Such Printer"}, 1, "cannot open printer"},
    };
    for (const Case& c : cases) {
        // Calls RunHost directly because Gdi would put kPrinter into the command, and the last
        // case names another printer.
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, c.status) << r.both();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.both();
    }
}

} // namespace

} // namespace gdi_command_test
