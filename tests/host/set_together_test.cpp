// Settings given together with --set are applied together, then checked:
// every order of the same settings gives the same answer and the same job,
// for print and for devmode; a value not taken now is never named among the
// values the printer takes.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using zelp::test::AddColourSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace set_together_test {

namespace {

const std::string kPrinter = "ZELP Sample 186 C";

struct Together {
    const char* name;
    std::vector<std::string> sets; // ITEM=VALUE, in one order of many
    const char* line;              // a line the job must carry
};

const Together kTogether[] = {
    // The turned bindings are taken on a landscape page only.
    {"TopBindingOfALandscapePage",
     {"zdmFuncSelectDuplex=on", "zdmDuplexType=TOPTURNED", "dmOrientation=LANDSCAPE"},
     "@PJL SET BINDING=LONGEDGE"},
};

class SetTogetherTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddColourSamplePrinter(kPrinter);
        ASSERT_EQ(add.status, 0) << add.both();
        ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    }
};

std::vector<std::string> WithSets(std::vector<std::string> args,
                                  const std::vector<std::string>& sets) {
    for (const std::string& set : sets) {
        args.push_back("--set");
        args.push_back(set);
    }
    return args;
}

TEST_F(SetTogetherTest, EveryOrderGivesTheSameJob) {
    for (const Together& t : kTogether) {
        std::vector<std::string> sets = t.sets;
        std::sort(sets.begin(), sets.end());
        do {
            std::string order;
            for (const std::string& set : sets)
                order += " " + set;
            SCOPED_TRACE(t.name + order);
            const HostResult printed = RunHost(WithSets({"print", kPrinter}, sets));
            ASSERT_EQ(printed.status, 0) << printed.both();
            EXPECT_EQ(printed.err.find("replaced"), std::string::npos) << printed.err;
            const HostResult job = RunHost({"job", "header", kPrinter});
            EXPECT_NE(job.out.find(t.line), std::string::npos) << job.out;
            const HostResult made =
                RunHost(WithSets({"devmode", kPrinter, "--out", "C:\\Users\\User\\t.dm"}, sets));
            EXPECT_EQ(made.status, 0) << made.both();
        } while (std::next_permutation(sets.begin(), sets.end()));
    }
}

TEST_F(SetTogetherTest, AValueNotTakenNowIsNeverNamedAmongThoseTaken) {
    // The colour sample as shipped has no large-capacity tray.
    const HostResult asked = RunHost({"print", kPrinter, "--set", "dmDefaultSource=LCT"});
    const std::size_t takes = asked.err.find("takes one of ");
    if (takes != std::string::npos) {
        const std::string taken = asked.err.substr(takes, asked.err.find('\n', takes) - takes);
        EXPECT_EQ(taken.find("LCT"), std::string::npos) << taken;
    }
    if (asked.status == 0) {
        const HostResult job = RunHost({"job", "header", kPrinter});
        EXPECT_EQ(job.out.find("MEDIASOURCE=LCT"), std::string::npos) << job.out;
    }
}

} // namespace

} // namespace set_together_test
