// Ctrl-C or a request to end during print ends the job as an application's
// AbortDoc does: the spool file is deleted, the job removed, and the host
// exits 130.
#include "build_paths.h"
#include "platform/spooler/spooler.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace print_interrupt_test {

namespace {

namespace fs = std::filesystem;

const std::string kPrinter = "ZELP Sample 186";
constexpr auto kPatience = std::chrono::seconds(120);
constexpr int kSmallPipe = 4096; // a few dozen page lines

class PrintInterruptTest : public MachineTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }

    std::vector<std::string> SpoolFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(spool_, ec))
            names.push_back(e.path().filename().string());
        return names;
    }

    const std::string spool_ = machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS");
};

TEST_P(PrintInterruptTest, LeavesNoSpoolFileAndNoJob) {
    const std::string program = std::string(ZELP_BINARY_DIR) + "/bin/zelphost";
    std::vector<std::string> args = {program, "print", kPrinter, "--pages", "999", "--verbose"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The host's page lines go into a small pipe the test does not read
    // yet: once it is full the host waits in the middle of the job, however
    // fast its pages are, and the signal surely arrives while the job is open.
    int out[2] = {-1, -1};
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[0], F_SETPIPE_SZ, kSmallPipe);
    const int capacity = fcntl(out[0], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int waiting = 0;
    while (std::chrono::steady_clock::now() < deadline &&
           (ioctl(out[0], FIONREAD, &waiting) != 0 || waiting < capacity))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(waiting, capacity) << "the host never filled its output";
    ASSERT_FALSE(SpoolFiles().empty()) << "the job is not open";
    kill(pid, GetParam());
    std::vector<char> sink(static_cast<std::size_t>(capacity));
    while (read(out[0], sink.data(), sink.size()) > 0) {
    }
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(SpoolFiles().empty()) << SpoolFiles().front();
    // The spooler keeps no job 1.
    HANDLE printer = nullptr;
    std::u16string name(kPrinter.begin(), kPrinter.end());
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    DWORD needed = 0;
    std::vector<BYTE> info(4096);
    EXPECT_FALSE(GetJobW(printer, 1, 1, info.data(), static_cast<DWORD>(info.size()), &needed));
    ClosePrinter(printer);
    // The printer prints again afterwards.
    const HostResult again = RunHost({"print", kPrinter});
    EXPECT_EQ(again.status, 0) << again.both();
}

INSTANTIATE_TEST_SUITE_P(Signals, PrintInterruptTest, ::testing::Values(SIGINT, SIGTERM));

} // namespace

} // namespace print_interrupt_test
