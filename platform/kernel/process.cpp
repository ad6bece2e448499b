/*
 * Starts a host program named by a Windows path and lets callers wait for it and read its exit
 * code. CreateProcessW checks the path, splits the command line, converts the arguments to UTF-8
 * and spawns the child. The pid then goes into one ProcessState that a process object and a thread
 * object share, so both handles see the same end. Waits and exit-code reads go through Poll, which
 * reaps the child under a lock and records the code. When the last owner lets go of a program that
 * still runs, the destructor leaves the reaping to a detached thread.
 */
#include "platform/kernel/process.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

using namespace zelp::platform;

namespace {

// One started program; reaped once, by whichever waiter sees it end first.
struct ProcessState {
    pid_t pid = 0;
    std::mutex lock;
    bool ended = false;
    // Holds STILL_ACTIVE until Poll records an end, so GetExitCodeProcess can copy it without
    // testing ended.
    DWORD exitCode = STILL_ACTIVE;

    // A program still running when its last handle goes is reaped by a
    // helper thread when it ends, so that it leaves no zombie behind.
    ~ProcessState() {
        if (!Poll()) {
            // The thread gets its own copy of the pid, because this object is gone by the time the
            // child ends.
            pid_t child = pid;
            std::thread([child] {
                int status = 0;
                // A signal can interrupt the blocking wait before the child ends, so EINTR starts
                // it again.
                while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    // Reaps the program when it has ended; true when it has.
    bool Poll() {
        // The lock keeps two waiters from both calling waitpid for the child; the second finds
        // ended set and leaves the code alone.
        std::lock_guard<std::mutex> guard(lock);
        if (ended) {
            return true;
        }
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // With WNOHANG, 0 means that the child exists and has not ended yet.
        if (r == 0) {
            return false;
        }
        // Set on a waitpid error too. Once a child is reaped its pid may be given to another
        // process, so it must not be waited on again.
        ended = true;
        if (r == pid && WIFEXITED(status)) {
            exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        } else if (r == pid && WIFSIGNALED(status)) {
            exitCode = 0x100u + static_cast<DWORD>(WTERMSIG(status));
        } else {
            exitCode = 0xFFFFFFFFu; // reaped elsewhere: the code is lost
        }
        return true;
    }

    // Polls first and looks at the clock after, so a timeout of 0 is one test without sleeping,
    // and a program that has ended counts as signalled even past the deadline.
    DWORD Wait(DWORD timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        auto pause = std::chrono::microseconds(200);
        for (;;) {
            if (Poll()) {
                return WAIT_OBJECT_0;
            }
            if (timeoutMs != INFINITE && Clock::now() >= deadline) {
                return WAIT_TIMEOUT;
            }
            std::this_thread::sleep_for(pause);
            // The pause doubles from 0.2 ms while it is under 10 ms: 0.2, 0.4 and so on to 6.4,
            // then 12.8, where it stays. Short programs are noticed quickly and long ones cost
            // little; a timeout can be noticed one pause late.
            if (pause < std::chrono::milliseconds(10)) {
                pause *= 2;
            }
        }
    }
};

class ProcessObject : public KernelObject {
  public:
    explicit ProcessObject(std::shared_ptr<ProcessState> s) : state(std::move(s)) {}
    DWORD Wait(DWORD timeoutMs) override { return state->Wait(timeoutMs); }
    std::shared_ptr<ProcessState> state;
};

// The primary thread ends with its program.
class ThreadObject : public KernelObject {
  public:
    explicit ThreadObject(std::shared_ptr<ProcessState> s) : state(std::move(s)) {}
    DWORD Wait(DWORD timeoutMs) override { return state->Wait(timeoutMs); }
    std::shared_ptr<ProcessState> state;
};

// Arguments of a command line: blanks separate them, double quotes group,
// backslashes escape only a quote that follows them.
std::vector<std::u16string> SplitCommandLine(const char16_t* line) {
    std::vector<std::u16string> args;
    if (!line) {
        return args;
    }
    const char16_t* p = line;
    for (;;) {
        while (*p == u' ' || *p == u'\t') {
            ++p;
        }
        if (!*p) {
            break;
        }
        std::u16string arg;
        bool quoted = false;
        // A blank ends the argument only outside quotes, and a quote left open runs to the end of
        // the line. A pair of quotes alone still gives an argument, an empty one, since the push
        // below does not ask for text.
        while (*p && (quoted || (*p != u' ' && *p != u'\t'))) {
            size_t slashes = 0;
            while (*p == u'\\') {
                ++slashes;
                ++p;
            }
            if (*p == u'"') {
                // Before a quote, two backslashes make one, and an odd one left over makes the
                // quote literal. Three backslashes and a quote give one backslash and a quote
                // character; two give one backslash and switch quoting.
                arg.append(slashes / 2, u'\\');
                if (slashes % 2) {
                    arg.push_back(u'"');
                } else {
                    quoted = !quoted;
                }
                ++p;
            } else {
                arg.append(slashes, u'\\');
                // After the backslashes the line may be at its end or at a blank that ends the
                // argument; the loop condition deals with both.
                if (*p && (quoted || (*p != u' ' && *p != u'\t'))) {
                    arg.push_back(*p++);
                }
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// Takes an errno value, whether stat left it in errno or posix_spawn returned it.
DWORD SpawnError(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    default:
        return WinErrorFromErrno(error);
    }
}

} // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, void* environment, LPCWSTR currentDirectory,
                    LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION info) {
    if (!applicationName || !applicationName[0] || !startupInfo || !info || environment) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string program;
    if (!MapPath(applicationName, program)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st {};
    if (stat(program.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : SpawnError(errno));
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string directory;
    if (currentDirectory && currentDirectory[0]) {
        struct stat ds {};
        // The order matters: stat needs the path that MapPath fills in, and ds is read only after
        // stat succeeded.
        if (!MapPath(currentDirectory, directory) || stat(directory.c_str(), &ds) != 0 ||
            !S_ISDIR(ds.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }
    std::vector<std::string> args;
    for (const std::u16string& a : SplitCommandLine(commandLine)) {
        std::string narrow;
        if (!Utf16ToUtf8(a, narrow)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        args.push_back(std::move(narrow));
    }
    // A program expects its own name as the first argument, so a null or blank command line gets
    // the host path.
    if (args.empty()) {
        args.push_back(program);
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Handles are not inherited: nothing beyond the standard streams.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    pid_t pid = 0;
    // The error comes back as the result, not in errno. The program path is used as it is, without
    // a search along PATH.
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SetLastError(SpawnError(rc));
        return FALSE;
    }
    auto state = std::make_shared<ProcessState>();
    // The pid must be in place before a handle exists, since Poll passes it to waitpid.
    state->pid = pid;
    info->hProcess = HandleInsert(std::make_shared<ProcessObject>(state));
    info->hThread = HandleInsert(std::make_shared<ThreadObject>(state));
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = HandleGet<ProcessObject>(process);
    if (!object || !exitCode) {
        if (object) {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        return FALSE;
    }
    // Poll takes the lock itself and std::mutex cannot be locked twice by one thread, so the guard
    // comes after it.
    object->state->Poll();
    std::lock_guard<std::mutex> guard(object->state->lock);
    *exitCode = object->state->exitCode;
    return TRUE;
}

DWORD GetProcessId(HANDLE process) {
    auto object = HandleGet<ProcessObject>(process);
    return object ? static_cast<DWORD>(object->state->pid) : 0;
}
