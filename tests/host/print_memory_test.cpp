// A plain print, as a person types it, holds its memory flat: the peak of
// the printing process does not grow with the pages of the job, whose
// stream goes to its spool file as it is made (the report that follows the
// job included).
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace print_memory_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

// How much more the peak of the long job may be than the short one's: the
// pages' own allocations come and go, a few pages of memory may not.
constexpr long kMarginKiB = 2048;

struct Job {
    const char* what;
    std::vector<std::string> options;
};

const Job kJobs[] = {
    {"the test document, image-print", {"--set", "zdmImagePrint=1"}},
    {"the test document, vector", {}},
    {"the dense document, vector", {"--document", "dense"}},
};

// A printed job: the process's peak and the size of its spool file, which
// goes once measured.
struct Printed {
    long peakKiB = 0;
    long long bytes = 0;
};

class PrintMemoryTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }

    static Printed Print(const Job& job, int pages) {
        std::vector<std::string> args = {"print", kPrinter, "--pages", std::to_string(pages)};
        args.insert(args.end(), job.options.begin(), job.options.end());
        const HostResult r = RunHost(args);
        Printed printed;
        EXPECT_EQ(r.status, 0) << r.both();
        // "job 3 spooled: 10 pages, 123 bytes, on ..."
        const std::string spooled = " spooled: " + std::to_string(pages) + " pages, ";
        const std::size_t at = r.out.find(spooled);
        EXPECT_NE(at, std::string::npos) << r.both();
        if (at == std::string::npos) {
            return printed;
        }
        printed.peakKiB = r.peakKiB;
        printed.bytes = std::stoll(r.out.substr(at + spooled.size()));
        const std::string id = r.out.substr(4, r.out.find(' ', 4) - 4);
        const HostResult cancel = RunHost({"job", "cancel", id});
        EXPECT_EQ(cancel.status, 0) << cancel.both();
        return printed;
    }
};

TEST_F(PrintMemoryTest, PeakStaysFlatFromTenPagesToAHundred) {
    for (const Job& job : kJobs) {
        SCOPED_TRACE(job.what);
        const Printed ten = Print(job, 10);
        const Printed hundred = Print(job, 100);
        ASSERT_GT(ten.bytes, 0);
        ASSERT_GT(hundred.bytes, ten.bytes);
        EXPECT_LE(hundred.peakKiB, ten.peakKiB + kMarginKiB)
            << "peak " << ten.peakKiB << " KiB at 10 pages (" << ten.bytes << " bytes of job), "
            << hundred.peakKiB << " KiB at 100 pages (" << hundred.bytes << " bytes)";
        // Streamed: the process never holds the job, which is larger than
        // its whole peak for the image-print and the dense pages.
        if (hundred.bytes > 20LL << 20) {
            EXPECT_LT(hundred.peakKiB * 1024LL, hundred.bytes)
                << "peak " << hundred.peakKiB << " KiB for a job of " << hundred.bytes << " bytes";
        }
    }
}

} // namespace

} // namespace print_memory_test
