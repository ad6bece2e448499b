// The user code of the device sheet, as a person sets it: "Use a user code"
// ticked, the code typed, OK.  The code is the user's own: the sheet shows
// it again the next time, the job-control component hands it to that
// user's jobs, and another user of the machine neither sees nor sends it.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace user_code_journey_test {

namespace {

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

constexpr const char* kPrinter = "ZELP Sample 186";
constexpr const char* kCode = "73915062";

class UserCodeJourney : public MachineTest {
  public:
    void SetUp() override { Add(true); }
    void Add(bool jobControl) {
        const HostResult add = jobControl ? zelp::test::AddSamplePrinter({"--job-control"})
                                          : zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }
    // Plays the user code page of the device sheet (the second tab).
    HostResult Sheet(const std::string& lines) {
        const std::string path = machine.root() + "/user-code.script";
        WriteHostFile(path, "select 0x3020 1\n" + lines);
        return RunHost({"sheet", "device", kPrinter, "--script", path});
    }
    // The user code the job-control component gives this user's jobs.
    static std::string JobsCode() {
        const HostResult r = RunHost({"jobcontrol", kPrinter});
        const std::string label = "  1  zdmUserCode";
        const std::size_t at = r.out.find(label);
        if (r.status != 0 || at == std::string::npos) {
            return "(no answer) " + r.both();
        }
        const std::size_t open = r.out.find('"', at);
        return r.out.substr(open + 1, r.out.find('"', open + 1) - open - 1);
    }
    // The user code line of the job the user prints now, "" when it has
    // none; the job's header is read back as the printer receives it.
    static std::string PrintedCode() {
        const HostResult print = RunHost({"print", kPrinter});
        EXPECT_EQ(print.status, 0) << print.both();
        const HostResult header = RunHost({"job", "header", kPrinter});
        const std::string key = "@PJL SET USERCODE";
        const std::size_t at = header.out.find(key);
        return at == std::string::npos ? "" : header.out.substr(at, header.out.find('<', at) - at);
    }
    void BecomeBob() {
        const HostResult r =
            RunHost({"machine", "init", machine.root(), "--user", "Bob", "--no-admin"});
        ASSERT_EQ(r.status, 0) << r.both();
    }
};

bool Accepted(const HostResult& r) {
    return r.status == 0 && r.out.find("result 1 (OK") != std::string::npos;
}

// "Use a user code" ticked and a code typed: the code is kept when the sheet
// closes and goes to the user's jobs.
TEST_F(UserCodeJourney, ACodeTypedInTheDeviceSheetIsKeptForTheUsersJobs) {
    const HostResult set = Sheet("expect 2368 checked 0\n"
                                 "click 2368\n"
                                 "type 2370 \"" +
                                 std::string(kCode) + "\"\nok\n");
    ASSERT_TRUE(Accepted(set)) << set.both();
    EXPECT_EQ(JobsCode(), kCode);

    const HostResult again = Sheet("expect 2368 checked 1\n"
                                   "expect 2370 text " +
                                   std::string(kCode) + "\ncancel\n");
    EXPECT_EQ(again.status, 0) << again.both();
    EXPECT_EQ(again.out.find("failed"), std::string::npos) << again.both();
}

// Unticking the box takes the code off the user's jobs; the code stays in
// its box, ready for the next tick.
TEST_F(UserCodeJourney, UntickingTheBoxSendsNoCode) {
    ASSERT_TRUE(Accepted(Sheet("click 2368\ntype 2370 \"" + std::string(kCode) + "\"\nok\n")));
    const HostResult off = Sheet("click 2368\nok\n");
    ASSERT_TRUE(Accepted(off)) << off.both();
    EXPECT_EQ(JobsCode(), "");

    const HostResult again = Sheet("expect 2368 checked 0\n"
                                   "expect 2370 text " +
                                   std::string(kCode) + "\ncancel\n");
    EXPECT_EQ(again.out.find("failed"), std::string::npos) << again.both();
}

// Change... asks for the code in a dialog of its own, which shows the code
// typed for the user to confirm before the page takes it.
TEST_F(UserCodeJourney, ChangeShowsTheCodeToConfirm) {
    const HostResult r = Sheet("click 2368\n"
                               "click 2371\n"
                               "type 2375 \"" +
                               std::string(kCode) +
                               "\"\n"
                               "click IDOK\n"
                               "expect 2378 text " +
                               std::string(kCode) +
                               "\n"
                               "click IDYES\n"
                               "expect 2370 text " +
                               std::string(kCode) + "\nok\n");
    ASSERT_TRUE(Accepted(r)) << r.both();
    EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.both();
    EXPECT_EQ(JobsCode(), kCode);
}

// A code is one user's: another user of the machine opens the sheet with
// no code and prints without one.
TEST_F(UserCodeJourney, AnotherUserNeitherSeesNorSendsTheCode) {
    ASSERT_TRUE(Accepted(Sheet("click 2368\ntype 2370 \"" + std::string(kCode) + "\"\nok\n")));
    BecomeBob();
    const HostResult bob = Sheet("expect 2368 checked 0\nexpect 2370 text \"\"\ncancel\n");
    EXPECT_EQ(bob.out.find("failed"), std::string::npos) << bob.both();
    EXPECT_EQ(bob.out.find(kCode), std::string::npos) << bob.both();
    EXPECT_EQ(JobsCode(), "");
}

// The code reaches the user's jobs and never another user's: Bob's jobs
// carry no code while the first user's carry hers.
void CodeReachesOnlyTheUsersJobs(UserCodeJourney& journey) {
    EXPECT_EQ(journey.PrintedCode(), "");
    ASSERT_TRUE(
        Accepted(journey.Sheet("click 2368\ntype 2370 \"" + std::string(kCode) + "\"\nok\n")));
    const std::string line = "@PJL SET USERCODE = \"" + std::string(kCode) + "\" ";
    EXPECT_EQ(journey.PrintedCode(), line);
    const HostResult settings = RunHost({"job", "header", kPrinter, "--settings"});
    EXPECT_NE(settings.out.find(line), std::string::npos) << settings.out;
    journey.BecomeBob();
    EXPECT_EQ(journey.PrintedCode(), "");
    const HostResult bob = RunHost({"job", "header", kPrinter, "--settings"});
    EXPECT_EQ(bob.both().find(kCode), std::string::npos) << bob.both();
}

// With the job-control component, which hands the code to the user's jobs.
TEST_F(UserCodeJourney, TheCodeReachesTheUsersJobsThroughTheComponent) {
    CodeReachesOnlyTheUsersJobs(*this);
}

// Without it, from the code the user keeps.
class UserCodeWithoutComponent : public UserCodeJourney {
  protected:
    void SetUp() override { Add(false); }
};

TEST_F(UserCodeWithoutComponent, TheCodeReachesTheUsersJobs) {
    CodeReachesOnlyTheUsersJobs(*this);
}

// A user who tries to set the code from the shell is told the one place
// that sets it, the device sheet's User Code page, by every command that
// names it; that page then sets it.
TEST_F(UserCodeJourney, TheShellSaysWhichPageSetsTheCode) {
    // The page, the control's label ("Use a user code", "User code") and
    // the command that opens the sheet.
    const std::string page = "the device sheet's User Code page sets it (\"";
    const std::string opens =
        "; 'zelphost sheet device \"" + std::string(kPrinter) + "\"' opens the sheet)";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"print", kPrinter, "--set", "zdmLogCodeUse=on"},
                                               {"print", kPrinter, "--set", "zdmLogCode=1234"},
                                               {"devmode", kPrinter, "--set", "zdmLogCode=1234"},
                                               {"device", "set", kPrinter, "zdmLogCodeUse=on"}}) {
        SCOPED_TRACE(args[0]);
        const HostResult r = RunHost(args);
        EXPECT_NE(r.status, 0) << r.both();
        EXPECT_NE(r.err.find(page), std::string::npos) << r.both();
        EXPECT_NE(r.err.find(opens), std::string::npos) << r.both();
        EXPECT_EQ(r.err.find("zelphost options"), std::string::npos) << r.both();
    }
    ASSERT_TRUE(Accepted(Sheet("click 2368\ntype 2370 \"" + std::string(kCode) + "\"\nok\n")));
    EXPECT_EQ(PrintedCode(), "@PJL SET USERCODE = \"" + std::string(kCode) + "\" ");
}

} // namespace

} // namespace user_code_journey_test
