// zelphost job header shows the job header, page header and page trailer
// text that the sample printer's current settings produce.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace job_header_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class JobHeaderCommandTest : public MachineTest {};

TEST_F(JobHeaderCommandTest, ShowsTheTextsOfTheCurrentSettings) {
    const HostResult add =
        RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                 "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(add.status, 0) << add.both();
    HostResult r = RunHost({"job", "header", kPrinter});
    ASSERT_EQ(r.status, 0) << r.both();
    // The copies line in the command interface's own form; collated by
    // default; the monochrome sample's grey rendering.
    for (const char* line :
         {"job header (535 bytes)\n    <1B>%-12345X@PJL<0D><0A>\n",
          "    @PJL SET COPIES = 1 <0D><0A>\n", "    @PJL SET QTY=ON<0D><0A>\n",
          "    @PJL SET DUPLEX=OFF<0D><0A>\n", "    @PJL SET RENDERMODE=GRAYSCALE<0D><0A>\n",
          "page header (99 bytes)\n    @PJL SET PAPER=LETTER<0D><0A>\n",
          "page trailer (16 bytes)\n    @ZELP PAGE END<0D><0A>\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    const HostResult set = RunHost({"devmode", kPrinter, "--set", "dmCopies=3"});
    ASSERT_EQ(set.status, 0) << set.both();
    r = RunHost({"job", "header", kPrinter});
    EXPECT_NE(r.out.find("    @PJL SET COPIES = 3 <0D><0A>\n"), std::string::npos) << r.out;

    r = RunHost({"job", "header", "No Such Printer"});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_EQ(RunHost({"job", "header"}).status, 2);
}

} // namespace

} // namespace job_header_command_test
