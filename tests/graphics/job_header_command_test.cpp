// zelphost job header shows the job header, page header and page trailer
// text of a printer's latest job, or those its current settings produce.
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
    HostResult r = RunHost({"job", "header", kPrinter, "--settings"});
    ASSERT_EQ(r.status, 0) << r.both();
    // The copies line in the command interface's own form; collated by
    // default; the monochrome sample's grey rendering.
    for (const char* line :
         {"job header (", " bytes)\n    <1B>%-12345X@PJL<0D><0A>\n",
          "    @PJL SET COPIES = 1 <0D><0A>\n", "    @PJL SET QTY=ON<0D><0A>\n",
          "    @PJL SET DUPLEX=OFF<0D><0A>\n", "    @PJL SET RENDERMODE=GRAYSCALE<0D><0A>\n",
          " bytes)\n    @PJL SET PAPER=LETTER<0D><0A>\n",
          "page trailer (16 bytes)\n    @ZELP PAGE END<0D><0A>\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    // Each text's count is the bytes of the lines it shows.
    for (const char* label : {"job header", "page header", "page trailer"}) {
        const zelp::test::ShownText shown = zelp::test::ShownTextOf(r.out, label);
        EXPECT_GT(shown.bytes, 0) << label << "\n" << r.out;
        EXPECT_EQ(shown.bytes, shown.shown) << label << "\n" << r.out;
    }
    const HostResult set = RunHost({"devmode", kPrinter, "--set", "dmCopies=3"});
    ASSERT_EQ(set.status, 0) << set.both();
    r = RunHost({"job", "header", kPrinter, "--settings"});
    EXPECT_NE(r.out.find("    @PJL SET COPIES = 3 <0D><0A>\n"), std::string::npos) << r.out;

    r = RunHost({"job", "header", "No Such Printer", "--settings"});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_EQ(RunHost({"job", "header"}).status, 2);
}

// The texts of a job printed with a setting, read back as job header reads
// a printer's latest job.
struct LatestCase {
    const char* printer;
    const char* copies; // of the job printed last on it; null: none printed
};

// A printer's name shows its latest job, not the one of another printer
// printed after it, nor what its settings would make now; a printer with
// no job says so and names --settings.
TEST_F(JobHeaderCommandTest, ANameShowsThePrintersLatestJob) {
    const std::string colour = "ZELP Sample 186 C";
    for (const auto& [name, dir] :
         {std::pair{kPrinter, "/data/sample"}, std::pair{colour, "/data/sample-color"},
          std::pair{std::string("ZELP Idle"), "/data/sample"}}) {
        const HostResult add =
            RunHost({"printer", "add", name, "--driver-dir", std::string(ZELP_SOURCE_DIR) + dir,
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
    }
    for (const auto& [printer, copies] : {std::pair{kPrinter, "4"}, std::pair{colour, "6"},
                                          std::pair{kPrinter, "2"}, std::pair{colour, "5"}}) {
        const HostResult printed =
            RunHost({"print", printer, "--set", std::string("dmCopies=") + copies});
        ASSERT_EQ(printed.status, 0) << printed.both();
    }
    const LatestCase cases[] = {
        {"ZELP Sample 186", "2"}, {"ZELP Sample 186 C", "5"}, {"ZELP Idle", nullptr}};
    for (const LatestCase& c : cases) {
        SCOPED_TRACE(c.printer);
        const HostResult r = RunHost({"job", "header", c.printer});
        if (c.copies == nullptr) {
            EXPECT_EQ(r.status, 1) << r.both();
            EXPECT_NE(r.err.find("has no job"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("--settings"), std::string::npos) << r.err;
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find(std::string("@PJL SET COPIES = ") + c.copies + " <0D><0A>"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("page header of page 1 ("), std::string::npos) << r.out;
        const HostResult settings = RunHost({"job", "header", c.printer, "--settings"});
        EXPECT_NE(settings.out.find("@PJL SET COPIES = 1 <0D><0A>"), std::string::npos)
            << settings.out;
    }
}

} // namespace

} // namespace job_header_command_test
