// Files and folders by name: their attributes, copying, moving and deleting
// files, and making and removing folders.
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_internal.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelp::platform {

using namespace file_detail;

namespace {

bool CopyData(int in, int out) {
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        for (ssize_t off = 0; off < n;) {
            ssize_t w = write(out, buf.data() + off, static_cast<size_t>(n - off));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                return false;
            }
            off += w;
        }
    }
}

// Copies a host file to target through a temporary file in the target's
// folder, so a failed copy leaves the old target in place.
constexpr char kCopyTempPrefix[] = ".zelp-copy-";

// Removes the temporary files that copies into a folder left when their
// process ended before the copy did: ".zelp-copy-<pid>-<n>".
void RemoveStaleCopies(int folderFd) {
    int fd = dup(folderFd);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (d == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        return;
    }
    const size_t prefix = sizeof kCopyTempPrefix - 1;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix, kCopyTempPrefix) != 0) {
            continue;
        }
        const long pid = std::strtol(name.c_str() + prefix, nullptr, 10);
        if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            stale.push_back(name);
        }
    }
    closedir(d);
    for (const std::string& name : stale) {
        unlinkat(folderFd, name.c_str(), 0);
    }
}

bool CopyHostFile(const std::string& source, const struct stat& st, const std::string& target) {
    int in = OpenBeneath(source, O_RDONLY);
    if (in < 0) {
        FailErrno(errno);
        return false;
    }
    BeneathName folder(target);
    if (folder.ok()) {
        RemoveStaleCopies(folder.dir());
    }
    std::string tmpLeaf;
    int out = -1;
    for (int attempt = 0; folder.ok() && out < 0 && attempt < 100; ++attempt) {
        tmpLeaf = kCopyTempPrefix + std::to_string(getpid()) + "-" + std::to_string(random());
        out = openat(folder.dir(), tmpLeaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST) {
            break;
        }
    }
    std::string tmp = ParentOf(target) + "/" + tmpLeaf;
    if (out < 0) {
        int e = errno;
        close(in);
        FailErrno(e == ENOENT ? ENOTDIR : e);
        return false;
    }
    // The copy is on disk before it takes the target's place.
    bool ok = CopyData(in, out) && fsync(out) == 0;
    int e = errno;
    DWORD stored = 0;
    bool haveStored = ReadStoredAttributes(source, in, stored);
    close(in);
    if (ok) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        fchmod(out, (st.st_mode & 0777) | 0200);
        futimens(out, times);
    }
    if (close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok) {
        struct stat tst {};
        stat(tmp.c_str(), &tst);
        DWORD attributes = (haveStored ? stored : 0) | FILE_ATTRIBUTE_ARCHIVE;
        if (!(st.st_mode & 0222)) {
            attributes |= FILE_ATTRIBUTE_READONLY;
        }
        if (!StoreAttributes(tmp, tst, attributes)) {
            e = EIO;
            ok = false;
        }
    }
    if (ok && renameat(folder.dir(), tmpLeaf.c_str(), folder.dir(), folder.leaf()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlinkat(folder.dir(), tmpLeaf.c_str(), 0);
        FailErrno(e);
        return false;
    }
    return true;
}

} // namespace

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

DWORD GetFileAttributesW(LPCWSTR fileName) {
    std::string host;
    struct stat st {};
    if (!MapExisting(fileName, host, st)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(host, st);
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (level != GetFileExInfoStandard || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string host;
    struct stat st {};
    if (!MapExisting(fileName, host, st)) {
        return FALSE;
    }
    WIN32_FIND_DATAW d;
    FillFindData(host, u"", st, d);
    auto* out = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    out->dwFileAttributes = d.dwFileAttributes;
    out->ftCreationTime = d.ftCreationTime;
    out->ftLastAccessTime = d.ftLastAccessTime;
    out->ftLastWriteTime = d.ftLastWriteTime;
    out->nFileSizeHigh = d.nFileSizeHigh;
    out->nFileSizeLow = d.nFileSizeLow;
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
    std::string host;
    struct stat st {};
    if (!MapExisting(fileName, host, st) || !FileAccessAllowed(host, FILE_WRITE_ATTRIBUTES)) {
        return FALSE;
    }
    return StoreAttributes(host, st, attributes) ? TRUE : FALSE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
    std::string source, dest;
    struct stat st {};
    if (!MapExisting(existing, source, st)) {
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!MapPathEx(target, dest, kMapFollowLeaf)) {
        return FALSE;
    }
    struct stat dst {};
    if (stat(dest.c_str(), &dst) == 0) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dst.st_mode) ||
            (AttributesOf(dest, dst) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        if (!ShareAllowed(dst, kWrite, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    } else if (!IsDirectory(ParentOf(dest))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!ShareAllowed(st, kRead, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    bool replacing = access(dest.c_str(), F_OK) == 0;
    if (!FileAccessAllowed(source, FILE_READ_DATA) ||
        !(replacing ? FileAccessAllowed(dest, FILE_WRITE_DATA) : FileCreateAllowed(dest, false))) {
        return FALSE;
    }
    return CopyHostFile(source, st, dest) ? TRUE : FALSE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
    std::string host;
    struct stat st {};
    if (!MapExisting(fileName, host, st, false)) {
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || (AttributesOf(host, st) & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!ShareAllowed(st, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (!FileAccessAllowed(host, DELETE)) {
        return FALSE;
    }
    BeneathName name(host);
    if (!name.ok() || unlinkat(name.dir(), name.leaf(), 0) != 0) {
        FailErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::string source, dest;
    struct stat st {};
    if (!MapExisting(existing, source, st, false)) {
        return FALSE;
    }
    if (!target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!MapPath(target, dest)) {
        return FALSE;
    }
    bool dir = S_ISDIR(st.st_mode);
    if (IsDriveRoot(source) || IsDriveRoot(dest)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!ShareAllowed(st, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (DriveOf(source) != DriveOf(dest) && (dir || !(flags & MOVEFILE_COPY_ALLOWED))) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    struct stat dst {};
    if (stat(dest.c_str(), &dst) == 0) {
        if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) {
            // The same file: only the spelling of its name changes.
            std::u16string want(target);
            size_t cut = want.find_last_of(u"\\/");
            std::string leaf;
            Utf16ToUtf8(cut == std::u16string::npos ? want : want.substr(cut + 1), leaf);
            while (!leaf.empty() && (leaf.back() == '.' || leaf.back() == ' ')) {
                leaf.pop_back();
            }
            if (!leaf.empty()) {
                dest = ParentOf(dest) + "/" + leaf;
            }
        } else {
            if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            if (dir || S_ISDIR(dst.st_mode) ||
                (AttributesOf(dest, dst) & FILE_ATTRIBUTE_READONLY)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            if (!ShareAllowed(dst, kDelete,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return FALSE;
            }
        }
    } else if (!IsDirectory(ParentOf(dest))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    bool replacing =
        !(dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) && lstat(dest.c_str(), &dst) == 0;
    if (!FileAccessAllowed(source, DELETE) || !FileCreateAllowed(dest, dir) ||
        (replacing && !FileAccessAllowed(dest, DELETE))) {
        return FALSE;
    }
    BeneathName from(source), to(dest);
    if (!from.ok() || !to.ok()) {
        FailErrno(errno);
        return FALSE;
    }
    if (renameat(from.dir(), from.leaf(), to.dir(), to.leaf()) != 0) {
        if (errno != EXDEV || dir || !(flags & MOVEFILE_COPY_ALLOWED)) {
            FailErrno(errno);
            return FALSE;
        }
        if (!CopyHostFile(source, st, dest)) {
            return FALSE;
        }
        unlinkat(from.dir(), from.leaf(), 0);
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        int d = open(ParentOf(dest).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            fsync(d);
            close(d);
        }
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) {
    return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    std::string host;
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!MapPath(path, host)) {
        return FALSE;
    }
    struct stat st {};
    if (lstat(host.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (IsDirectory(ParentOf(host)) && !FileCreateAllowed(host, true)) {
        return FALSE;
    }
    BeneathName name(host);
    if (!name.ok() || mkdirat(name.dir(), name.leaf(), 0777) != 0) {
        SetLastError(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                     : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                       : WinErrorFromErrno(errno));
        return FALSE;
    }
    if (!ApplyCreatorOwner(host, true)) {
        const DWORD error = GetLastError();
        unlinkat(name.dir(), name.leaf(), AT_REMOVEDIR);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    std::string host;
    struct stat st {};
    if (!MapExisting(path, host, st, false)) {
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (IsDriveRoot(host) || !FileAccessAllowed(host, DELETE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    BeneathName name(host);
    if (!name.ok() || unlinkat(name.dir(), name.leaf(), AT_REMOVEDIR) != 0) {
        FailErrno(errno == EEXIST ? ENOTEMPTY : errno);
        return FALSE;
    }
    return TRUE;
}
} // extern "C"
