// zelphost print plays an application and GDI through the test document on
// the sample printer: pages go through the driver and its output module to
// the spooler, which keeps one spool file per job.
#include "graphics/jobdecode/job_decode.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace {

const std::string kPrinter = "ZELP Sample 186";

class PrintCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(PrintCommandTest, ThreePagesLandInTheJobsSpoolFile) {
    const HostResult r = RunHost({"print", kPrinter, "--pages", "3", "--set", "dmCopies=2"});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line : {"job 1: \"ZELP test document\"", "page 1 of 3 sent",
                             "page 3 of 3 sent", "job 1 spooled: 3 pages",
                             "job file: C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    std::ifstream in(machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL"),
                     std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const auto listing = zelp::jobdecode::JobDecodeStream(bytes.data(), bytes.size());
    ASSERT_TRUE(listing.ok) << listing.fault;
    std::vector<int> types;
    for (const auto& item : listing.items) {
        if (item.kind == zelp::jobdecode::JobItemKind::Packet) {
            types.push_back(item.code);
        }
    }
    std::vector<int> expected = {243, 243};
    for (int page = 0; page < 3; ++page) {
        expected.insert(expected.end(), {244, 240, 245, 241});
    }
    EXPECT_EQ(types, expected);
    // The copies given reach the job header.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("@PJL SET COPIES=2"), std::string::npos);
}

TEST_F(PrintCommandTest, WrongUsageAndUnknownPrintersAreRefused) {
    EXPECT_EQ(RunHost({"print", kPrinter, "--pages", "0"}).status, 2);
    EXPECT_EQ(RunHost({"print", kPrinter, "--pages", "x"}).status, 2);
    EXPECT_EQ(RunHost({"print", kPrinter, "--set", "novalue"}).status, 2);
    const HostResult missing = RunHost({"print", "No Such Printer"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(RunHost({"print", kPrinter, "--set", "dmCopies=banana"}).status, 0);
}

} // namespace
