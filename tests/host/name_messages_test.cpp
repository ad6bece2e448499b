// Refused names and paths say what is wrong with them: a path above the
// drive's root, a character no name may hold, a printer name two printers
// could share.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace name_messages_test {

namespace {

namespace fs = std::filesystem;

class NameMessageTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

// A refused name or path says what is wrong with it, not some other reason.
TEST_F(NameMessageTest, RefusedNamesAndPathsSayWhatIsWrong) {
    const struct {
        std::vector<std::string> command;
        const char* says;
        const char* never;
    } cases[] = {
        {{"settings-file", "save", "ZELP Sample 186", "C:\\..\\..\\x.zst"},
         "\"..\" leads above the drive's root",
         "administrator"},
        {{"settings-file", "save", "ZELP Sample 186", "C:\\Users\\a\x01z.zst"},
         "cannot hold control characters",
         "SERVER"},
        {{"printer", "add", "Office ", "--driver-dir", ZELP_SOURCE_DIR "/data/sample"},
         "cannot begin or end with a blank",
         "no such printer"},
        {{"printer", "add",
          "Off\x7F"
          "ice",
          "--driver-dir", ZELP_SOURCE_DIR "/data/sample"},
         "cannot hold control characters (U+007F)",
         "no such printer"},
        {{"printer", "add", "a,b", "--driver-dir", ZELP_SOURCE_DIR "/data/sample"},
         "cannot hold ','",
         "no such printer"},
    };
    for (const auto& c : cases) {
        const HostResult r = RunHost(c.command);
        EXPECT_NE(r.status, 0) << c.command[3];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.command[3] << "\n" << r.both();
        EXPECT_EQ(r.err.find(c.never), std::string::npos) << c.command[3] << "\n" << r.both();
    }
    EXPECT_FALSE(fs::exists(machine.Host(u"C:\\x.zst")));
}

} // namespace

} // namespace name_messages_test
