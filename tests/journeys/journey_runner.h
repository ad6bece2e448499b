// User journeys: what a user or an application does, step by step, on a
// fresh machine with the sample printer installed, and what each step must
// and must not print.  Each step runs zelphost with an argument list in
// which "{script}" stands for a file holding the step's script (its host
// path; "{winscript}" is the same file as the machine's programs name it),
// "{root}" for the machine root and "{out}" for the journey's output
// device mode.
#pragma once

#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelp::test {

struct JourneyStep {
    std::vector<std::string> args;
    std::string script;               // written to {script}; empty: none
    std::vector<std::string> present; // texts the output must hold
    std::vector<std::string> absent;  // texts it must not hold
};

struct Journey {
    std::string name; // a test name: letters, digits and '_'
    std::vector<JourneyStep> steps;
};

inline std::ostream& operator<<(std::ostream& os, const Journey& j) {
    return os << j.name;
}

class JourneyTest : public MachineTest, public ::testing::WithParamInterface<Journey> {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }

    std::string Expand(const std::string& arg, int step) const {
        std::string out = arg;
        const std::string leaf = "step" + std::to_string(step) + ".txt";
        const std::pair<std::string, std::string> names[] = {
            {"{script}", machine.root() + "/c/" + leaf},
            {"{winscript}", "C:\\" + leaf},
            {"{root}", machine.root()},
            {"{out}", machine.root() + "/out.dm"}};
        for (const auto& [name, value] : names) {
            for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name)) {
                out.replace(at, name.size(), value);
            }
        }
        return out;
    }

    void Play(const Journey& journey) {
        int n = 0;
        for (const JourneyStep& step : journey.steps) {
            ++n;
            if (!step.script.empty()) {
                WriteHostFile(Expand("{script}", n), step.script);
            }
            std::vector<std::string> args;
            for (const std::string& a : step.args) {
                args.push_back(Expand(a, n));
            }
            const HostResult r = RunHost(args);
            SCOPED_TRACE("step " + std::to_string(n) + ": " + step.args.front() + " " +
                         (step.args.size() > 1 ? step.args[1] : ""));
            ASSERT_EQ(r.status, 0) << r.both();
            for (const std::string& text : step.present) {
                EXPECT_NE(r.out.find(text), std::string::npos) << "missing: " << text << "\n"
                                                               << r.out;
            }
            for (const std::string& text : step.absent) {
                EXPECT_EQ(r.out.find(text), std::string::npos) << "unwanted: " << text << "\n"
                                                               << r.out;
            }
        }
    }
};

} // namespace zelp::test
