// Commands refused for want of rights change nothing: the machine root is
// byte for byte what it was before (every file, folder and link).
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace refusal_test {

namespace {

namespace fs = std::filesystem;

// Every entry below the root: its kind and permissions, and a file's bytes
// or a link's target.  The registry database's shared-memory index is left
// out: every reader of the database writes it, and it holds no data.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string leaf = p.filename().string();
        if (leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, "-shm") == 0) {
            continue;
        }
        const fs::file_status st = fs::symlink_status(p, ec);
        std::string entry = std::to_string(static_cast<int>(st.type())) + ":" +
                            std::to_string(static_cast<int>(st.permissions())) + ":";
        if (fs::is_symlink(st)) {
            entry += fs::read_symlink(p, ec).string();
        } else if (fs::is_regular_file(st)) {
            entry += zelp::test::ReadHostFile(p.string());
        }
        out[fs::relative(p, root, ec).string()] = entry;
    }
    return out;
}

class RefusalTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(RefusalTest, ANonAdministratorsRefusedCommandLeavesTheMachineAsItWas) {
    zelp::platform::MachineFacts admin;
    zelp::platform::MachineFacts user;
    user.administrator = false;
    const struct {
        bool pullOnBefore; // an administrator turned the pull on first
        std::vector<std::string> command;
    } cases[] = {
        {false, {"machine", "server-config", "on"}},
        {true, {"machine", "server-config", "off"}},
        {true,
         {"printer", "add", "Second", "--driver-dir", ZELP_SOURCE_DIR "/data/sample", "--libs",
          ZELP_BINARY_DIR "/lib"}},
    };
    for (const auto& c : cases) {
        const std::string shown = c.command[0] + " " + c.command[1] + " " + c.command[2];
        if (c.pullOnBefore) {
            machine.SetFacts(admin);
            ASSERT_EQ(RunHost({"machine", "server-config", "on"}).status, 0);
        }
        machine.SetFacts(user);
        const auto before = Snapshot(machine.root());
        const HostResult r = RunHost(c.command);
        EXPECT_NE(r.status, 0) << shown << "\n" << r.both();
        EXPECT_NE(r.err.find("access denied"), std::string::npos) << shown << "\n" << r.both();
        const auto after = Snapshot(machine.root());
        for (const auto& [path, entry] : after) {
            const auto was = before.find(path);
            EXPECT_TRUE(was != before.end() && was->second == entry)
                << shown << " changed " << path;
        }
        for (const auto& [path, entry] : before) {
            EXPECT_TRUE(after.count(path) != 0) << shown << " removed " << path;
        }
    }
}

} // namespace

} // namespace refusal_test
