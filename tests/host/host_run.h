// Runs the zelphost program of the build on the test's machine root.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace zelp::test {

struct HostRun {
    int status;
    std::string output;
};

// Runs zelphost with arguments (already quoted for the shell); the exit
// status and everything it printed.
inline HostRun Host(const std::string& args) {
    std::string cmd = std::string(ZELP_BINARY_DIR) + "/bin/zelphost " + args + " 2>&1";
    HostRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        r.output.append(buf, n);
    }
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Installs the bundled sample printer "ZELP Sample 186" on the test's
// machine root.
inline HostRun AddSamplePrinter() {
    return Host("printer add 'ZELP Sample 186' --driver-dir '" ZELP_SOURCE_DIR
                "/data/sample' --libs '" ZELP_BINARY_DIR "/lib'");
}

} // namespace zelp::test
