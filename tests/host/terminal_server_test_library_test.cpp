// The terminal-server test library of the driver directory is asked once by
// each driver library of a process, which keeps its answer: a print opens
// many settings contexts, and each used to load, ask and free the library
// again.  The library is freed once it has answered, so that a driver update
// may replace its file.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace terminal_server_test_library_test {

namespace {

TEST_F(MachineTest, OnePrintLoadsTheTerminalServerLibraryOnce) {
    ASSERT_EQ(zelp::test::AddSamplePrinter().status, 0);
    const std::string library =
        machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KVTSTEST.dll");
    ASSERT_TRUE(std::filesystem::exists(library));
    std::filesystem::copy_file(ZELP_BINARY_DIR "/lib/libzelp_host_kvtstest_counting.so", library,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string log = machine.root() + "/loads.log";
    // Each driver library of the process asks once and keeps the answer: a
    // print loads the interface library, the graphics library and its
    // output module; the document sheet the interface library alone.
    const struct {
        std::vector<std::string> command;
        long loads;
    } cases[] = {
        {{"print", "ZELP Sample 186", "--pages", "2"}, 3},
        {{"docprops", "ZELP Sample 186"}, 1},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(log);
        const HostResult r = RunHost(c.command, {"ZELP_TEST_LOADS_LOG=" + log});
        ASSERT_EQ(r.status, 0) << r.both();
        const std::string loads = zelp::test::ReadHostFile(log);
        EXPECT_EQ(std::count(loads.begin(), loads.end(), '\n'), c.loads) << c.command[0];
    }
}

} // namespace

} // namespace terminal_server_test_library_test
