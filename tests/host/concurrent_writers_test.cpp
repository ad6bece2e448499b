// Commands started together that each read, change and write back the
// printer's shared state: every change survives, whichever ends first.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace concurrent_writers_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
constexpr int kTrials = 12;

// The value a public field shows in "devmode NAME".
std::string Field(const std::string& shown, const std::string& name) {
    const size_t at = shown.find("  " + name + " ");
    if (at == std::string::npos)
        return "(none)";
    size_t from = shown.find_first_not_of(' ', at + 2 + name.size());
    return shown.substr(from, shown.find('\n', from) - from);
}

class ConcurrentWritersTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(ConcurrentWritersTest, TwoDevmodeSetsOnDifferentItemsBothSurvive) {
    for (int trial = 0; trial < kTrials; ++trial) {
        const std::string copies = std::to_string(2 + trial % 5);
        const std::string orientation = trial % 2 == 0 ? "2" : "1";
        HostResult first, second;
        std::thread a([&] {
            first = RunHost({"devmode", kPrinter, "--set", "dmCopies=" + copies});
        });
        std::thread b([&] {
            second = RunHost({"devmode", kPrinter, "--set", "dmOrientation=" + orientation});
        });
        a.join();
        b.join();
        ASSERT_EQ(first.status, 0) << first.both();
        ASSERT_EQ(second.status, 0) << second.both();
        const HostResult shown = RunHost({"devmode", kPrinter});
        ASSERT_EQ(shown.status, 0) << shown.both();
        EXPECT_EQ(Field(shown.out, "dmCopies"), copies)
            << "trial " << trial << ": the copies were lost\n"
            << shown.out;
        EXPECT_EQ(Field(shown.out, "dmOrientation"), orientation)
            << "trial " << trial << ": the orientation was lost\n"
            << shown.out;
    }
}

} // namespace

} // namespace concurrent_writers_test
