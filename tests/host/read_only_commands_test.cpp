// A command that only reads leaves the machine root as it found it, byte
// for byte: listing, showing, decoding and asking write nothing, not even
// the registry's change counter.  SQLite's shared-memory index beside the
// registry (registry.db-shm) is its readers' lock table, not data, and is
// left out of the comparison.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace read_only_commands_test {

namespace {

namespace fs = std::filesystem;

const std::string kPrinter = "ZELP Sample 186";
constexpr char kSharedIndex[] = "-shm";

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string path = e.path().string();
        if (!e.is_regular_file() || path.ends_with(kSharedIndex))
            continue;
        std::string bytes(static_cast<std::size_t>(e.file_size()), '\0');
        std::ifstream(path, std::ios::binary).read(bytes.data(), std::ssize(bytes));
        files[fs::relative(e.path(), root).string()] = std::move(bytes);
    }
    return files;
}

// The files added, removed or changed between two snapshots.
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::string changed;
    for (const auto& [path, bytes] : after) {
        const auto was = before.find(path);
        if (was == before.end())
            changed += " added " + path;
        else if (was->second != bytes)
            changed += " changed " + path;
    }
    for (const auto& [path, bytes] : before)
        if (!after.contains(path))
            changed += " removed " + path;
    return changed;
}

class ReadOnlyCommandsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        // A machine that has printed and saved: the state a person reads.
        ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
        ASSERT_EQ(RunHost({"settings-file", "save", kPrinter, "C:\\Users\\office.zst"}).status, 0);
        ASSERT_EQ(RunHost({"preset", "save", kPrinter, "Draft"}).status, 0);
        outside = machine.root() + ".out";
        fs::create_directories(outside);
    }
    void TearDown() override { fs::remove_all(outside); }
    std::string outside; // where read-only commands write their output files
};

TEST_F(ReadOnlyCommandsTest, LeaveTheMachineRootByteForByte) {
    const std::string job = "C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL";
    const std::vector<std::vector<std::string>> commands = {
        {"printer", "list"},
        {"printer", "show", kPrinter},
        {"machine", "show"},
        {"description", "check", ZELP_SOURCE_DIR "/data/sample/ZLP186.ZPD"},
        {"description", "dump", kPrinter},
        {"settings", kPrinter},
        {"settings", kPrinter, "dmCopies", "ZPD_zdmTSE"},
        {"options", kPrinter},
        {"options", kPrinter, "dmDefaultSource", "--json"},
        {"devcaps", kPrinter, "papers"},
        {"devcaps", kPrinter, "DC_NUP"},
        {"devcaps", kPrinter, "DC_COLORDEVICE"},
        {"job", "list"},
        {"job", "list", kPrinter},
        {"job", "decode", "1"},
        {"job", "decode", job, "--codes"},
        {"job", "header", kPrinter},
        {"job", "header", kPrinter, "--settings"},
        {"job", "header", "1"},
        {"job", "render", "1", "--page", "1", "--out", outside + "/page.png"},
        {"ui", "pages", kPrinter},
        {"ui", "controls", kPrinter, "1002"},
        {"settings-file", "show", "C:\\Users\\office.zst"},
        {"default-section", kPrinter, "show"},
        {"preset", "list", kPrinter},
        {"stamp", "list", kPrinter},
        {"custom-size", "list", kPrinter},
        {"form", "list", kPrinter, "--user"},
        {"batch", "show"},
        {"exc", "devmode", kPrinter},
        {"exc", "ini", kPrinter},
        {"devmode", kPrinter, "--set", "dmCopies=3", "--out", outside + "/copies.dm"},
        {"printer", "list"},
    };
    for (const std::vector<std::string>& args : commands) {
        std::string command;
        for (const std::string& a : args)
            command += a + " ";
        SCOPED_TRACE(command);
        const auto before = Snapshot(machine.root());
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_EQ(Differences(before, Snapshot(machine.root())), "");
    }
}

} // namespace

} // namespace read_only_commands_test
