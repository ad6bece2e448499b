// The Basic page's scaling as a person plays it: every way of entering a
// zoom (typing it, the edit's arrow keys, the spin's arrows) turns Scale on,
// so that the zoom entered is the zoom printed; the scaling list is greyed
// while Scale is off, and "Centre on page", sent with a zoom only, while no
// zoom applies; a greyed control takes no focus, so no key reaches it.  Both samples, on an English
// and a Japanese machine.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/journeys/journey_machine.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace scale_journey_test {

namespace {

namespace journey = zelp::journey_test;
using zelp::test::HostResult;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

const journey::SamplePrinter kSamples[] = {{"Scale mono", "data/sample"},
                                           {"Scale colour", "data/sample-color"}};

// The Basic page's controls: the zoom edit and its spin, the Scale box,
// the scaling list, "Centre on page" and the copies edit (somewhere else
// for the focus to go).
constexpr const char* kZoom = "2049";
constexpr const char* kSpin = "2050";
constexpr const char* kScale = "2069";
constexpr const char* kList = "2070";
constexpr const char* kCentre = "2075";
constexpr const char* kCopies = "2059";

struct Case {
    const char* what;
    std::string steps;    // played on a fresh page, Scale off
    std::string expected; // a line the page's trace holds
    std::string failure;  // a step that fails with this reason ("" none)
};

std::string S(const char* a, const char* b, const char* c) {
    return std::string(a) + b + c;
}

TEST(ScaleJourney, AZoomEnteredAnyWayTurnsScaleOnAndScaleOffGreysWhatItGoverns) {
    const std::vector<Case> cases = {
        {"a zoom typed", S("type ", kZoom, " \"150\"\n") + S("focus ", kCopies, "\n"),
         "wrote zdmFuncSelectScale = 1", ""},
        {"the spin's up arrow", S("scroll ", kSpin, " LINEUP\n"), "wrote zdmFuncSelectScale = 1",
         ""},
        {"the spin's down arrow", S("scroll ", kSpin, " LINEDOWN\n"),
         "wrote zdmFuncSelectScale = 1", ""},
        {"the edit's up arrow key", S("focus ", kZoom, "\nkey UP\n"),
         "wrote zdmFuncSelectScale = 1", ""},
        {"the edit's down arrow key", S("focus ", kZoom, "\nkey DOWN\n"),
         "wrote zdmFuncSelectScale = 1", ""},
        {"Scale off: the list and the centring greyed",
         S("expect ", kList, " enabled 0\n") + S("expect ", kCentre, " enabled 0\n"), "", ""},
        {"Scale ticked, fitting to the print size: the list live, no zoom to centre",
         S("click ", kScale, "\n") + S("expect ", kList, " enabled 1\n") +
             S("expect ", kCentre, " enabled 0\n"),
         "wrote zdmFuncSelectScale = 1", ""},
        {"Scale ticked, Zoom picked: the centring live",
         S("click ", kScale, "\n") + S("select ", kList, " 62\n") +
             S("expect ", kCentre, " enabled 1\n"),
         "wrote zdmScaleType = 1", ""},
        {"the greyed list takes no focus",
         S("focus ", kList, "\nkey DOWN\nkey DOWN\n") + S("expect ", kList, " enabled 0\n"), "",
         "is greyed: it takes no focus"},
        {"the greyed centring takes no focus", S("focus ", kCentre, "\nkey SPACE\n"), "",
         "is greyed: it takes no focus"},
    };
    for (const journey::MachineLanguage& l : journey::kMachineLanguages) {
        const zelp::test::TempMachine machine(journey::FactsOf(l));
        ASSERT_TRUE(journey::InstallSheetHost(machine));
        for (const journey::SamplePrinter& s : kSamples) {
            ASSERT_TRUE(journey::AddPrinter(s.printer, s.folder));
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(l.name) + ", " + s.printer + ": " + c.what);
                const std::string path = machine.root() + "/scale.script";
                WriteHostFile(path, c.steps + "ok\n");
                const HostResult r = RunHost({"ui", "page", s.printer, "1002", "--script", path});
                if (!c.expected.empty()) {
                    EXPECT_NE(r.out.find(c.expected), std::string::npos)
                        << "the trace lacks \"" << c.expected << "\":\n"
                        << r.out;
                }
                if (c.failure.empty()) {
                    EXPECT_EQ(r.out.find("failed:"), std::string::npos) << r.out;
                } else {
                    EXPECT_NE(r.out.find(c.failure), std::string::npos) << r.out;
                }
                // Nothing a greyed control was given reached a setting.
                if (!c.failure.empty()) {
                    EXPECT_EQ(r.out.find("wrote zdmScaleType"), std::string::npos) << r.out;
                }
                EXPECT_EQ(r.out.find("wrote zdmScaleCentering"), std::string::npos) << r.out;
            }
        }
    }
}

} // namespace

} // namespace scale_journey_test
