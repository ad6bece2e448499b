/*
 * Starts real host processes through CreateProcessW and follows them by their handles. Small shell
 * scripts, written under Windows paths of the temporary machine, play the programs; they report
 * back through exit codes, a marker file or the time they take. A handle is waited on first and
 * asked for its exit code afterwards, since a running program reports STILL_ACTIVE instead.
 * Closing the handles ends only the caller's interest, and the platform must still collect the
 * finished process.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/process.h"
#include "platform/kernel/sync.h"
#include "tests/support/test_machine.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::WriteHostFile;

namespace process_test {

namespace {

class ProcessTest : public MachineTest {
  protected:
    // A program of the machine: a script that the host runs by its "#!" line.
    void Program(const char16_t* winPath, const std::string& body, mode_t mode = 0755) {
        // The mode decides whether the host may execute the file; passing 0644 produces a program
        // that exists but cannot be started.
        std::string host = machine.Host(winPath);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        WriteHostFile(host, "#!/bin/sh\n" + body);
        chmod(host.c_str(), mode);
    }

    BOOL Start(const char16_t* app, const char16_t* line, const char16_t* dir,
               PROCESS_INFORMATION& pi) {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        // CreateProcessW takes a writable command line, so the literal is copied first. A null
        // line stays null and does not become an empty string, so the program is then named by app
        // alone.
        std::u16string text = line ? line : u"";
        return CreateProcessW(app, line ? text.data() : nullptr, nullptr, nullptr, FALSE, 0,
                              nullptr, dir, &si, &pi);
    }
};

TEST_F(ProcessTest, RunsInTheCurrentDirectoryAndReportsItsExitCode) {
    std::filesystem::create_directories(machine.Host(u"C:\\Work"));
    // The script records its argument count and both arguments. The leading "mark" is the program
    // name and is not counted, the quotes group "two words", and \" becomes a plain quote, which
    // gives 2:two words:x"y. The relative file name also proves the working directory.
    Program(u"C:\\Tools\\mark.exe", "echo \"$#:$1:$2\" > marker\nexit 7\n");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(Start(u"C:\\Tools\\mark.exe", u"mark \"two words\" x\\\"y", u"C:\\Work", pi));
    EXPECT_NE(pi.dwProcessId, 0u);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0); // the thread ended with it
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(ReadHostFile(machine.Host(u"C:\\Work\\marker")), "2:two words:x\"y\n");
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
}

TEST_F(ProcessTest, ARunningProgramIsStillActiveUntilItEnds) {
    Program(u"C:\\Tools\\slow.exe", "sleep 0.3\n");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(Start(u"C:\\Tools\\slow.exe", nullptr, nullptr, pi));
    DWORD code = 0;
    // A timeout of 0 only polls, and the script's 0.3 second sleep keeps it alive for this check
    // and the next.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST_F(ProcessTest, AProgramWhoseHandlesAreClosedIsReapedWhenItEnds) {
    Program(u"C:\\Tools\\brief.exe", "sleep 0.2\n");
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(Start(u"C:\\Tools\\brief.exe", nullptr, nullptr, pi));
    // The process id is the host's own pid, which lets kill look the program up once both handles
    // are gone.
    pid_t pid = static_cast<pid_t>(pi.dwProcessId);
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // A zombie still answers kill(pid, 0); a reaped program does not.
    bool gone = false;
    // Up to 500 rounds of 10 ms allow about five seconds for a program that sleeps 0.2.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone) {
            usleep(10000);
        }
    }
    EXPECT_TRUE(gone);
}

TEST_F(ProcessTest, RefusedStartsSayWhy) {
    Program(u"C:\\Tools\\plain.txt", "exit 0\n", 0644);
    std::filesystem::create_directories(machine.Host(u"C:\\Tools\\folder"));
    WriteHostFile(machine.Host(u"C:\\Tools\\junk.exe"), "MZ not a host program");
    // The execute bit is set so that the start fails on the content and not on the permission.
    chmod(machine.Host(u"C:\\Tools\\junk.exe").c_str(), 0755);
    Program(u"C:\\Tools\\ok.exe", "exit 0\n");
    struct Case {
        const char16_t* app;
        const char16_t* dir;
        DWORD error;
    } cases[] = {
        {u"C:\\Tools\\missing.exe", nullptr, ERROR_FILE_NOT_FOUND},
        {u"C:\\Tools\\plain.txt", nullptr, ERROR_ACCESS_DENIED},
        {u"C:\\Tools\\folder", nullptr, ERROR_ACCESS_DENIED},
        {u"C:\\Tools\\junk.exe", nullptr, ERROR_BAD_EXE_FORMAT},
        {u"\\\\SRV\\share\\x.exe", nullptr, ERROR_PATH_NOT_FOUND},
        {u"C:\\Tools\\ok.exe", u"C:\\NoSuchFolder", ERROR_DIRECTORY},
        {u"", nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION pi{};
        SetLastError(0);
        EXPECT_FALSE(Start(c.app, nullptr, c.dir, pi));
        EXPECT_EQ(GetLastError(), c.error);
        // A refused start leaves the structure zeroed, so there is no handle to close.
        EXPECT_EQ(pi.hProcess, nullptr);
    }
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
}

} // namespace

} // namespace process_test
