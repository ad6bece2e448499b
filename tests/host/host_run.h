// Runs the zelphost program with an argument list (no shell) on the test's
// machine and keeps its exit code, standard output and standard error.
#pragma once

#include "build_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelp::test {

struct HostResult {
    int status = -1; // exit code, or -1 when the program did not exit
    std::string out;
    std::string err;
    long peakKiB = 0; // the program's peak memory (maximum resident set)
    std::string both() const { return out + err; }
};

inline std::string SlurpAndRemove(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    return bytes;
}

// A sanitizer's report in a program's output, from its first line to the
// end, or "" when there is none.  In the sanitizer tree a finding ends the
// program with some exit code, which a table expecting a refusal could take
// for one: the report itself fails the test.
inline std::string SanitizerReport(const std::string& output) {
    std::size_t first = std::string::npos;
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "ERROR: UndefinedBehaviorSanitizer", ": runtime error: "})
        first = std::min(first, output.find(mark));
    if (first == std::string::npos)
        return "";
    const std::size_t line = output.rfind('\n', first);
    return output.substr(line == std::string::npos ? 0 : line + 1);
}

// Fails the test that ran the command when its output holds a report.
inline void ExpectNoSanitizerReport(const std::vector<std::string>& args,
                                    const std::string& output) {
    const std::string report = SanitizerReport(output);
    if (report.empty())
        return;
    std::string line = "zelphost";
    for (const std::string& a : args)
        line += " [" + a + "]";
    ADD_FAILURE() << line << " ended on a sanitizer's report:\n" << report;
}

// env holds extra "NAME=VALUE" entries; "NAME=" alone removes NAME.
inline HostResult RunHost(const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}) {
    // ZELP_HOST_PROGRAM runs another build's program (to compare two builds).
    const char* other = std::getenv("ZELP_HOST_PROGRAM");
    const std::string program = other != nullptr && other[0] != '\0'
                                    ? std::string(other)
                                    : std::string(ZELP_BINARY_DIR) + "/bin/zelphost";
    std::string outPath = std::filesystem::temp_directory_path().string() + "/zelphost-out-XXXXXX";
    std::string errPath = std::filesystem::temp_directory_path().string() + "/zelphost-err-XXXXXX";
    int outFd = mkstemp(outPath.data());
    int errFd = mkstemp(errPath.data());
    HostResult r;
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& extra : env)
            replaced = replaced || entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
        if (!replaced)
            envText.push_back(entry);
    }
    for (const std::string& extra : env) {
        if (extra.back() != '=')
            envText.push_back(extra);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = -1;
    // Why the program gave no exit code, told after what it wrote.
    std::string why;
    const int spawned = outFd < 0 || errFd < 0 ? errno
                                               : posix_spawn(&pid, program.c_str(), &actions,
                                                             nullptr, argv.data(), envp.data());
    if (spawned != 0) {
        why = "cannot run " + program + ": " + std::strerror(spawned);
    } else {
        int status = 0;
        pid_t waited = -1;
        struct rusage usage {};
        while ((waited = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
        }
        r.peakKiB = usage.ru_maxrss;
        if (waited == pid && WIFEXITED(status))
            r.status = WEXITSTATUS(status);
        else if (waited == pid && WIFSIGNALED(status))
            why = program + " ended by signal " + std::to_string(WTERMSIG(status));
        else
            why = "cannot wait for " + program + ": " + std::strerror(errno);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    r.out = SlurpAndRemove(outPath);
    r.err = SlurpAndRemove(errPath);
    if (!why.empty())
        r.err += "[test] " + why + "\n";
    ExpectNoSanitizerReport(args, r.err);
    return r;
}

// Installs the bundled sample printer "ZELP Sample 186" on the test's
// machine root, with the options of printer add given (--job-control, ...).
inline HostResult AddSamplePrinter(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"printer",
                                     "add",
                                     "ZELP Sample 186",
                                     "--driver-dir",
                                     ZELP_SOURCE_DIR "/data/sample",
                                     "--libs",
                                     ZELP_BINARY_DIR "/lib"};
    args.insert(args.end(), options.begin(), options.end());
    return RunHost(args);
}

// The commands of the grouped list of `zelphost --help`: {"printer", "add"}
// of "  printer add NAME ...", {"settings"} of "  settings NAME ...".
inline std::vector<std::vector<std::string>> UsageCommands(const std::string& usage) {
    std::vector<std::vector<std::string>> commands;
    bool inGroup = false;
    std::istringstream in(usage);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == ':' && line[0] != ' ') {
            inGroup = line != "Examples:";
            continue;
        }
        if (!inGroup || line.size() < 3 || line[0] != ' ' || line[2] == ' ')
            continue;
        std::istringstream words(line);
        std::vector<std::string> command;
        for (std::string w; words >> w && w[0] >= 'a' && w[0] <= 'z' && command.size() < 2;)
            command.push_back(w);
        commands.push_back(command);
    }
    return commands;
}

// Installs the colour sample printer under the name given (the name the
// colour tests use by default) on the test's machine root.
inline HostResult AddColourSamplePrinter(const std::string& name = "ZELP Sample 186 C") {
    return RunHost({"printer", "add", name, "--driver-dir", ZELP_SOURCE_DIR "/data/sample-color",
                    "--libs", ZELP_BINARY_DIR "/lib"});
}

// One text that `zelphost job header` shows: "LABEL (N bytes)" and its
// lines, each indented by four spaces, a byte outside plain text shown as
// "<XX>".  bytes is N, shown the number of bytes the lines hold; both -1
// when the output has no such label.  A test compares the two rather than
// pinning a header's length, so that a line added to a job moves no count.
struct ShownText {
    long bytes = -1;
    long shown = -1;
};

inline ShownText ShownTextOf(const std::string& out, const std::string& label) {
    ShownText t;
    const std::string head = label + " (";
    std::size_t at = out.rfind("\n" + head);
    at = at == std::string::npos ? (out.rfind(head, 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos)
        return t;
    t.bytes = std::strtol(out.c_str() + at + head.size(), nullptr, 10);
    t.shown = 0;
    std::size_t line = out.find('\n', at);
    while (line != std::string::npos && out.compare(line + 1, 4, "    ") == 0) {
        const std::size_t end = std::min(out.find('\n', line + 1), out.size());
        for (std::size_t i = line + 5; i < end; ++i, ++t.shown) {
            if (out[i] == '<' && i + 3 < end && out[i + 3] == '>')
                i += 3; // "<XX>" is one byte
        }
        line = end < out.size() ? end : std::string::npos;
    }
    return t;
}

} // namespace zelp::test
