// Printing Preferences' opening asks to refresh the printer's preset list
// while the refresh is owed (the notice, then the installed options
// dialog), and its OK makes the refresh, which changes the printer.  A user
// who is no administrator may not change the printer: such a user is not
// asked, the refresh stays owed, and the next administrator to open
// Printing Preferences is asked and makes it.
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace printing_preferences_journey_test {
namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;

struct Sample {
    const char* printer;
    const char* driverDir;
};

void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.printer;
}

class PrintingPreferencesJourney : public ::testing::TestWithParam<Sample> {};

TEST_P(PrintingPreferencesJourney, TheRefreshWaitsForAUserWhoMayChangeThePrinter) {
    const Sample& sample = GetParam();
    const zelp::test::TempMachine machine;
    const std::string root = machine.root();
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(root, &why)) << why;
    HostResult r = RunHost({"printer", "add", sample.printer, "--driver-dir", sample.driverDir,
                            "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::string ini = root + "/c/_zelp/ZLSETTNG.ini";
    ASSERT_NE(zelp::test::ReadHostFile(ini).find("PresetRefresh=0"), std::string::npos);
    const std::string notice = "\"The installed options will be read from the printer.\"";
    const std::string dialog = "dialog 1011 ZPD_IDD_DIALOG_OPTION shown";
    const std::string script = machine.Host(u"C:\\Users\\User\\preferences.txt");
    const auto open = [&](const std::string& steps) {
        zelp::test::WriteHostFile(script, steps);
        return RunHost({"sheet", "document", sample.printer, "--preferences", "--script",
                        "C:\\Users\\User\\preferences.txt"});
    };

    // A user who is no administrator: OK, and nothing of the refresh.
    r = RunHost({"machine", "init", root, "--no-admin"});
    ASSERT_EQ(r.status, 0) << r.both();
    r = open("ok\n");
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out.find(notice), std::string::npos)
        << "a user who may not change the printer was asked:\n"
        << r.out;
    EXPECT_EQ(r.out.find(dialog), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.out;
    EXPECT_NE(zelp::test::ReadHostFile(ini).find("PresetRefresh=0"), std::string::npos);

    // An administrator then: asked, and the OK makes it.
    r = RunHost({"machine", "init", root, "--admin"});
    ASSERT_EQ(r.status, 0) << r.both();
    r = open("ok\nok\n");
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find(notice), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(dialog), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.out;
    EXPECT_NE(zelp::test::ReadHostFile(ini).find("PresetRefresh=1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    BothSamples, PrintingPreferencesJourney,
    ::testing::Values(Sample{"ZELP Sample 186", ZELP_SOURCE_DIR "/data/sample"},
                      Sample{"ZELP Sample 186 C", ZELP_SOURCE_DIR "/data/sample-color"}),
    [](const ::testing::TestParamInfo<Sample>& info) {
        return std::string(info.index == 0 ? "Monochrome" : "Colour");
    });

} // namespace
} // namespace printing_preferences_journey_test
