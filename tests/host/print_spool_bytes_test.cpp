// The bytes of a printed job, pinned: the spool files of the test and the
// dense document in vector and image-print mode, on the monochrome and the
// colour sample, are the bytes the printer has always been sent.  A change
// that makes printing faster must leave every byte as it is.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::AddColourSamplePrinter;
using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace print_spool_bytes_test {

namespace {

struct Job {
    const char* printer;
    std::vector<std::string> options;
    long long bytes;
    std::uint64_t digest; // FNV-1a, 64 bits
};

const Job kJobs[] = {
    {"ZELP Sample 186", {"--pages", "2"}, 14262, 0x12f6a9a8b24c4bf3ull},
    {"ZELP Sample 186", {"--pages", "2", "--document", "dense"}, 523616, 0x4bbaf73f891fa19cull},
    {"ZELP Sample 186",
     {"--pages", "2", "--set", "zdmImagePrint=1"},
     65285366,
     0xa8003a16ab1b234eull},
    {"ZELP Sample 186",
     {"--pages", "1", "--document", "dense", "--set", "zdmImagePrint=1"},
     32642981,
     0x06ca72062da2e5aeull},
    {"ZELP Sample 186 C",
     {"--pages", "1", "--set", "zdmImagePrint=1"},
     97899220,
     0x5ed4b105558e35b5ull},
};

// The size and digest of a host file.
std::uint64_t Digest(const std::string& path, long long* bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    *bytes = -1;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return 0;
    }
    *bytes = 0;
    std::vector<unsigned char> buffer(1 << 20);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            hash = (hash ^ buffer[i]) * 0x100000001b3ull;
        }
        *bytes += static_cast<long long>(n);
    }
    std::fclose(f);
    return hash;
}

class PrintSpoolBytesTest : public MachineTest {};

TEST_F(PrintSpoolBytesTest, JobsKeepTheirBytes) {
    ASSERT_EQ(AddSamplePrinter().status, 0);
    ASSERT_EQ(AddColourSamplePrinter().status, 0);
    for (const Job& job : kJobs) {
        std::vector<std::string> args = {"print", job.printer};
        args.insert(args.end(), job.options.begin(), job.options.end());
        std::string what = job.printer;
        for (const std::string& option : job.options) {
            what += " " + option;
        }
        SCOPED_TRACE(what);
        const HostResult r = RunHost(args);
        ASSERT_EQ(r.status, 0) << r.both();
        // "...; job file: C:\Windows\System32\spool\PRINTERS\00001.SPL"
        const std::size_t at = r.out.find("job file: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string file = r.out.substr(at + 10, r.out.find('\n', at) - at - 10);
        const std::string host = machine.Host(std::u16string(file.begin(), file.end()));
        long long bytes = 0;
        const std::uint64_t digest = Digest(host, &bytes);
        char shown[32];
        std::snprintf(shown, sizeof shown, "0x%016llxull", static_cast<unsigned long long>(digest));
        EXPECT_EQ(bytes, job.bytes);
        EXPECT_EQ(digest, job.digest) << "digest " << shown;
        std::remove(host.c_str());
    }
}

} // namespace

} // namespace print_spool_bytes_test
