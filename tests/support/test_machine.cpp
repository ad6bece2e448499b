#include "tests/support/test_machine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zelp::test {

TempMachine::TempMachine(const platform::MachineFacts& facts) {
    std::string base = std::filesystem::temp_directory_path().string() + "/zelp-machine-XXXXXX";
    if (!mkdtemp(base.data())) {
        ADD_FAILURE() << "cannot create a temporary folder";
        return;
    }
    root_ = base;
    std::string why;
    if (!platform::MachineInit(root_, facts, &why)) {
        ADD_FAILURE() << why;
    }
    setenv(platform::kMachineEnv, root_.c_str(), 1);
    platform::MachineReset();
}

TempMachine::~TempMachine() {
    unsetenv(platform::kMachineEnv);
    platform::MachineReset();
    std::error_code ec;
    if (!root_.empty()) {
        std::filesystem::remove_all(root_, ec);
    }
}

std::string TempMachine::Host(std::u16string_view winPath) const {
    std::string host;
    EXPECT_TRUE(platform::MapPath(winPath, host));
    return host;
}

void TempMachine::SetFacts(const platform::MachineFacts& facts) {
    std::string why;
    EXPECT_TRUE(platform::WriteFacts(root_, facts, &why)) << why;
    platform::MachineReset();
}

int RunInChild(const std::function<int()>& fn) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = fn();
        _exit(rc & 0xFF);
    }
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::vector<int> RunInChildren(int count, const std::function<int()>& fn) {
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            int rc = fn();
            _exit(rc & 0xFF);
        }
        pids.push_back(pid);
    }
    std::vector<int> results;
    for (pid_t pid : pids) {
        int status = 0;
        bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
        results.push_back(ok ? WEXITSTATUS(status) : -1);
    }
    return results;
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace zelp::test
