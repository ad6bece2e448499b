// Slow work says what it is doing, step by step, when standard error is a
// terminal, and nothing of it when standard error is a file or a pipe.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace host_progress_test {

namespace {

// Runs zelphost with its standard error on a terminal; what the terminal
// showed, or "" when it could not run.
std::string OnTerminal(const std::vector<std::string>& args, int* status) {
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        const std::string program = std::string(ZELP_BINARY_DIR) + "/bin/zelphost";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break; // the program ended: its terminal closed
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    close(terminal);
    waitpid(pid, status, 0);
    return shown;
}

TEST_F(MachineTest, SlowWorkShowsItsStepsOnATerminalOnly) {
    const std::vector<std::string> add = {"printer",
                                          "add",
                                          "ZELP Sample 186",
                                          "--driver-dir",
                                          ZELP_SOURCE_DIR "/data/sample",
                                          "--libs",
                                          ZELP_BINARY_DIR "/lib"};
    int status = -1;
    const std::string shown = OnTerminal(add, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    std::size_t at = 0;
    for (const char* step :
         {"zelphost: checking the driver folder", "zelphost: checking the description",
          "zelphost: staging", "zelphost: installing the driver files",
          "zelphost: adding the printer"}) {
        const std::size_t found = shown.find(step, at);
        EXPECT_NE(found, std::string::npos) << step << "\n" << shown;
        at = found == std::string::npos ? at : found;
    }
    // Standard error in a file: the same work, no steps.
    const HostResult quiet = RunHost({"scenario", "export", "ZELP Sample 186", "C:\\Users\\s.zst"});
    ASSERT_EQ(quiet.status, 0) << quiet.both();
    EXPECT_EQ(quiet.err.find("zelphost: "), std::string::npos) << quiet.err;
    const std::string scenario =
        OnTerminal({"scenario", "export", "ZELP Sample 186", "C:\\Users\\t.zst"}, &status);
    EXPECT_NE(scenario.find("zelphost: copying the presets"), std::string::npos) << scenario;
}

} // namespace

} // namespace host_progress_test
