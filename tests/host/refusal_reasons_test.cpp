// A value the printer's rules do not keep is dropped by one rule wherever
// it is asked for (print, devmode): the command goes on, says what replaced
// the value and what the rules say it needs, found from the description's
// own rules; options marks the choice with the same words.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace refusal_reasons_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class RefusalReasonsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

// Each value needs a unit the sample printer lacks: a finisher, the punch
// unit with it, the large tray, the duplex unit.
struct Missing {
    const char* pair;
    const char* replaced; // what the line says took its place
    const char* needs;
};
const Missing kMissing[] = {
    {"zdmFuncSelectStaple=on", "was replaced by off", "needs the Multi-Fold Fin."},
    {"zdmFuncSelectPunch=on", "was replaced by off",
     "needs the Multi-Fold Fin. and the Punch Unit"},
    {"dmDefaultSource=LCT", "was replaced by AUTO", "needs the Large Tray"},
    {"dmDuplex=2", "was replaced by 1", "needs the Duplex Unit"},
    {"zdmFuncSelectDuplex=on", "was replaced by off", "needs the Duplex Unit"},
};

TEST_F(RefusalReasonsTest, AMissingUnitDropsTheValueAndSaysWhatItNeeds) {
    for (const Missing& m : kMissing) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"print", kPrinter, "--set", m.pair},
              {"devmode", kPrinter, "--set", m.pair, "--out", machine.root() + "/app.dm"}}) {
            SCOPED_TRACE(args[0] + " " + m.pair);
            const HostResult r = RunHost(args);
            EXPECT_EQ(r.status, 0) << r.both();
            const std::string line = "zelphost: " + args[0] + ": " + m.pair + " " + m.replaced;
            EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(std::string(": ") + m.needs + "\n"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("the printer's rules do not keep it"), std::string::npos) << r.err;
        }
    }
}

// The printer's default keeps no value the rules exclude: a job would
// replace it anyway.
TEST_F(RefusalReasonsTest, TheStoredDefaultKeepsNoExcludedValue) {
    const HostResult set = RunHost({"devmode", kPrinter, "--set", "dmDefaultSource=LCT"});
    ASSERT_EQ(set.status, 0) << set.both();
    EXPECT_NE(set.out.find("changed  dmDefaultSource              11 -> 7"), std::string::npos)
        << set.out;
    const HostResult now = RunHost({"options", kPrinter, "dmDefaultSource"});
    EXPECT_NE(now.out.find("*AUTO"), std::string::npos) << now.out;
    EXPECT_NE(now.out.find("LCT \"Large Capacity Tray\" (not allowed now: needs the Large Tray)"),
              std::string::npos)
        << now.out;
}

// The reasons follow the printer: installed, the unit is no longer needed,
// and what is still missing is named alone.
TEST_F(RefusalReasonsTest, AnInstalledUnitLeavesWhatIsStillMissing) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "PunchUnit=on"}).status, 0);
    const HostResult punch = RunHost({"options", kPrinter, "zdmFuncSelectPunch"});
    EXPECT_NE(punch.out.find("on (not allowed now: needs the Multi-Fold Fin.)"), std::string::npos)
        << punch.out;
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "FinMF=on"}).status, 0);
    const HostResult print = RunHost({"print", kPrinter, "--set", "zdmFuncSelectPunch=on"});
    EXPECT_EQ(print.status, 0) << print.both();
    EXPECT_EQ(print.err, "");
}

// The job header of the printer's settings is the one a job carries: a
// setting stored before its unit was removed is replaced, and the reason
// is told.
TEST_F(RefusalReasonsTest, TheSettingsHeaderIsAJobsAndSaysWhatItReplaces) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "zdmFuncSelectDuplex=on"}).status, 0);
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=off"}).status, 0);
    const HostResult header = RunHost({"job", "header", kPrinter, "--settings"});
    ASSERT_EQ(header.status, 0) << header.both();
    EXPECT_EQ(header.err, "zelphost: job header: zdmFuncSelectDuplex=on is replaced by off in a "
                          "job: needs the Duplex Unit\n");
    EXPECT_NE(header.out.find("@PJL SET DUPLEX=OFF"), std::string::npos) << header.out;
    ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
    const HostResult job = RunHost({"job", "header", "1"});
    EXPECT_NE(job.out.find("@PJL SET DUPLEX=OFF"), std::string::npos) << job.out;
}

} // namespace

} // namespace refusal_reasons_test
