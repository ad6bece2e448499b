// zelphost commit stores the printer's settings as an applied sheet does: a
// fresh open afterwards gives the same settings; a store that refuses them
// fails the command.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace commit_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

class CommitCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    // The printer's work folder, which the printer's set-up creates.
    void MakeWorkFolder() { std::filesystem::create_directories(machine.Host(u"C:\\_zelp")); }
    // The settings listing without the font-list items 10004 to 10009, whose
    // stored form the printer's set-up writes and
    // whose block references differ from process to process.
    static std::string WithoutFontLists(const std::string& listing) {
        std::string out;
        std::size_t at = 0;
        while (at < listing.size()) {
            std::size_t end = listing.find('\n', at);
            end = end == std::string::npos ? listing.size() : end + 1;
            const std::string line = listing.substr(at, end - at);
            if (line.rfind("1000", 0) != 0 || line.size() < 5 || line[4] < '4' || line[4] > '9') {
                out += line;
            }
            at = end;
        }
        return out;
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
};

// What a commit stored is what the next open finds: committing again from
// that open stores the same settings, and the value set before survives.
TEST_F(CommitCommandTest, CommitThenFreshOpenGivesTheSameSettings) {
    MakeWorkFolder();
    const HostResult set = RunHost({"devmode", kPrinter, "--set", "dmCopies=5"});
    ASSERT_EQ(set.status, 0) << set.both();
    for (const char* sheet : {"document", "device"}) {
        SCOPED_TRACE(sheet);
        const std::vector<std::string> commit =
            std::string(sheet) == "device"
                ? std::vector<std::string>{"commit", kPrinter, "--device"}
                : std::vector<std::string>{"commit", kPrinter};
        const HostResult first = RunHost(commit);
        ASSERT_EQ(first.status, 0) << first.both();
        EXPECT_TRUE(Has(first, std::string("committed as the ") + sheet)) << first.both();
        EXPECT_TRUE(Has(first, "stored items:")) << first.both();
        const HostResult opened = RunHost({"settings", kPrinter});
        ASSERT_EQ(opened.status, 0) << opened.both();
        EXPECT_TRUE(Has(opened, "dmCopies                         5")) << opened.out;
        const HostResult second = RunHost(commit);
        ASSERT_EQ(second.status, 0) << second.both();
        const HostResult reopened = RunHost({"settings", kPrinter});
        EXPECT_EQ(WithoutFontLists(reopened.out), WithoutFontLists(opened.out));
    }
}

TEST_F(CommitCommandTest, RefusedStoreFailsTheCommit) {
    // The work folder the set-up made at add time is gone: the driver ini
    // cannot be written.
    std::filesystem::remove_all(machine.Host(u"C:\\_zelp"));
    const HostResult commit = RunHost({"commit", kPrinter});
    EXPECT_EQ(commit.status, 1) << commit.both();
    EXPECT_TRUE(Has(commit, "were not stored")) << commit.both();
}

// A user who is no administrator may not change the printer's default
// device mode: the commit fails, keeps nothing and says nothing was
// committed.
TEST_F(CommitCommandTest, AUserWithoutRightsIsToldNothingWasCommitted) {
    MakeWorkFolder();
    const HostResult bob =
        RunHost({"machine", "init", machine.root(), "--user", "Bob", "--no-admin"});
    ASSERT_EQ(bob.status, 0) << bob.both();
    const HostResult before = RunHost({"settings", kPrinter});
    ASSERT_EQ(before.status, 0) << before.both();
    const HostResult commit = RunHost({"commit", kPrinter});
    EXPECT_EQ(commit.status, 1) << commit.both();
    EXPECT_TRUE(Has(commit, "nothing stored")) << commit.both();
    EXPECT_FALSE(Has(commit, "committed as the")) << commit.both();
    EXPECT_FALSE(Has(commit, "stored as the printer's default")) << commit.both();
    const HostResult after = RunHost({"settings", kPrinter});
    EXPECT_EQ(WithoutFontLists(after.out), WithoutFontLists(before.out));
}

} // namespace

} // namespace commit_command_test
