// The writes beneath a profile file's rewrite: all of a text's bytes (with
// the test hook of a failing disk), the folder lock every writer holds, and
// the temporary files written beside a file, with the clean-up of those an
// interrupted writer left.
#include "platform/kernel/machine.h"
#include "platform/kernel/profile_internal.h"
#include "platform/kernel/profile_test_hooks.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace zelp::platform {

namespace {

std::atomic<int> gWriteFailureAfter{-1};

} // namespace

void SetProfileWriteFailure(int afterBytes) {
    gWriteFailureAfter.store(afterBytes < 0 ? -1 : afterBytes);
}

namespace profile_detail {

// Writes all bytes to fd, honouring the test hook for a failing disk.
bool WriteAll(int fd, const std::string& bytes) {
    size_t limit = bytes.size();
    int failAfter = gWriteFailureAfter.load();
    bool fail = failAfter >= 0 && static_cast<size_t>(failAfter) < limit;
    if (fail) {
        limit = static_cast<size_t>(failAfter);
    }
    size_t done = 0;
    while (done < limit) {
        ssize_t n = write(fd, bytes.data() + done, limit - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fail) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// The name of a writer's temporary file beside leaf: ".<leaf>.<pid>-<n>.tmp".
std::string TempName(const std::string& leaf, pid_t pid, unsigned n) {
    return "." + leaf + "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

// The writer's process of a temporary file of leaf; 0 when name is none.
pid_t TempWriter(const std::string& name, const std::string& leaf) {
    std::string prefix = "." + leaf + ".";
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0) {
        return 0;
    }
    std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() ||
        middle.find_first_not_of("0123456789-") != std::string::npos ||
        middle.find('-', dash + 1) != std::string::npos || dash > 9) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(middle.substr(0, dash)));
}

// Removes what interrupted writes of leaf left behind.  Called under the
// folder lock, which every writer holds while its temporary file exists, so
// a file found here belongs to a writer that ended; one whose process still
// runs is left alone all the same.
void RemoveStaleTemps(int folderFd, const std::string& leaf) {
    int fd = dup(folderFd);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) {
            close(fd);
        }
        return;
    }
    rewinddir(d);
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        pid_t writer = TempWriter(e->d_name, leaf);
        if (writer > 0 && (writer == getpid() || (kill(writer, 0) != 0 && errno == ESRCH))) {
            stale.emplace_back(e->d_name);
        }
    }
    closedir(d);
    for (const std::string& name : stale) {
        unlinkat(folderFd, name.c_str(), 0);
    }
}

FolderLock::FolderLock(const std::string& folder) {
    fd_ = OpenBeneath(folder, O_RDONLY | O_DIRECTORY);
    if (fd_ < 0) {
        return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            int saved = errno;
            close(fd_);
            fd_ = -1;
            errno = saved;
            return;
        }
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
}

} // namespace profile_detail

} // namespace zelp::platform
