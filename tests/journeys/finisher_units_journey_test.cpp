// A finisher without its punch unit: on both samples, with the multi-folding
// finisher installed and the punch unit not (as `device set` and the device
// sheet's OK store them), staple reaches the job on every road a program
// takes (a value handed to the print, a device mode, the printer's default)
// and every view of it says so; punch, which needs the unit, reaches none.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace finisher_units_journey_test {
namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;

constexpr const char* kStapleLine = "@PJL SET STAPLE=TOPLEFT";
constexpr const char* kPunchLine = "@PJL SET PUNCH=";

struct Sample {
    const char* printer;
    const char* driverDir;
};

void PrintTo(const Sample& sample, std::ostream* os) {
    *os << sample.printer;
}

const Sample kSamples[] = {
    {"ZELP Sample 186", ZELP_SOURCE_DIR "/data/sample"},
    {"ZELP Sample 186 C", ZELP_SOURCE_DIR "/data/sample-color"},
};

class FinisherUnitsJourneyTest : public zelp::test::MachineTest,
                                 public ::testing::WithParamInterface<Sample> {
  protected:
    void SetUp() override {
        const Sample& s = GetParam();
        const HostResult add = RunHost({"printer", "add", s.printer, "--driver-dir", s.driverDir,
                                        "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
        const HostResult units = RunHost({"device", "set", s.printer, "FinMF=on", "PunchUnit=off"});
        ASSERT_EQ(units.status, 0) << units.both();
    }
    // The command lines of the printer's latest job.
    std::string LatestJob() {
        const HostResult header = RunHost({"job", "header", GetParam().printer});
        EXPECT_EQ(header.status, 0) << header.both();
        return header.out;
    }
};

TEST_P(FinisherUnitsJourneyTest, StapleReachesTheJobWithoutThePunchUnit) {
    const std::string printer = GetParam().printer;
    // A value handed to the print is kept, with no word of a replacement.
    const HostResult asked = RunHost({"print", printer, "--set", "zdmFuncSelectStaple=on"});
    ASSERT_EQ(asked.status, 0) << asked.both();
    EXPECT_EQ(asked.err.find("replaced"), std::string::npos) << asked.err;
    EXPECT_NE(LatestJob().find(kStapleLine), std::string::npos);
    // A device mode made with staple on prints it.
    const std::string devmode = "C:\\Users\\User\\stapled.dm";
    const HostResult made =
        RunHost({"devmode", printer, "--set", "zdmFuncSelectStaple=on", "--out", devmode});
    ASSERT_EQ(made.status, 0) << made.both();
    const HostResult printed = RunHost({"print", printer, "--devmode", devmode});
    ASSERT_EQ(printed.status, 0) << printed.both();
    EXPECT_NE(LatestJob().find(kStapleLine), std::string::npos);
    // The views agree: the options call it allowed, the printer's default
    // with staple on shows the line for its next job, and that job has it.
    const HostResult options = RunHost({"options", printer, "zdmFuncSelectStaple"});
    ASSERT_EQ(options.status, 0) << options.both();
    EXPECT_EQ(options.out.find("not allowed"), std::string::npos) << options.out;
    ASSERT_EQ(RunHost({"devmode", printer, "--set", "zdmFuncSelectStaple=on"}).status, 0);
    const HostResult next = RunHost({"job", "header", printer, "--settings"});
    ASSERT_EQ(next.status, 0) << next.both();
    EXPECT_NE(next.out.find(kStapleLine), std::string::npos) << next.out;
    ASSERT_EQ(RunHost({"print", printer}).status, 0);
    EXPECT_NE(LatestJob().find(kStapleLine), std::string::npos);
}

TEST_P(FinisherUnitsJourneyTest, PunchNeedsItsUnit) {
    const std::string printer = GetParam().printer;
    const HostResult options = RunHost({"options", printer, "zdmFuncSelectPunch"});
    ASSERT_EQ(options.status, 0) << options.both();
    EXPECT_NE(options.out.find("not allowed"), std::string::npos) << options.out;
    const HostResult asked = RunHost(
        {"print", printer, "--set", "zdmFuncSelectStaple=on", "--set", "zdmFuncSelectPunch=on"});
    ASSERT_EQ(asked.status, 0) << asked.both();
    const std::string job = LatestJob();
    EXPECT_EQ(job.find(kPunchLine), std::string::npos) << job;
    EXPECT_NE(job.find(kStapleLine), std::string::npos) << job;
}

// A preset kept while the finisher was installed, printed once it is
// removed: every print with the preset, with or without a --set of
// something else, says that the staple the preset keeps goes, and why.
TEST_P(FinisherUnitsJourneyTest, APresetsStapleIsToldOnceTheFinisherIsRemoved) {
    const std::string printer = GetParam().printer;
    const HostResult saved = RunHost({"preset", "save", printer, "Stapled", "--set",
                                      "dmPaperSize=A4", "--set", "zdmFuncSelectStaple=on"});
    ASSERT_EQ(saved.status, 0) << saved.both();
    const HostResult removed = RunHost({"device", "set", printer, "FinMF=off"});
    ASSERT_EQ(removed.status, 0) << removed.both();
    const std::vector<std::vector<std::string>> roads = {
        {},
        {"--set", "dmCopies=2"},
        {"--set", "dmPaperSize=A4"},
        {"--set", "zdmFuncSelectNup=on", "--set", "zdmNUPType=UP2"},
    };
    for (const std::vector<std::string>& road : roads) {
        std::vector<std::string> args = {"print", printer, "--preset", "Stapled"};
        args.insert(args.end(), road.begin(), road.end());
        SCOPED_TRACE(road.empty() ? std::string("no --set") : road[1]);
        const HostResult printed = RunHost(args);
        ASSERT_EQ(printed.status, 0) << printed.both();
        EXPECT_EQ(LatestJob().find(kStapleLine), std::string::npos);
        EXPECT_NE(printed.err.find("zdmFuncSelectStaple=on is replaced by off in a job: needs "),
                  std::string::npos)
            << printed.err;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSamples, FinisherUnitsJourneyTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             return info.index == 0 ? std::string("Monochrome")
                                                    : std::string("Colour");
                         });

} // namespace
} // namespace finisher_units_journey_test
