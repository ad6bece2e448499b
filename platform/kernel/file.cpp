// Open files: sharing between handles, reading, writing and the file
// pointer, and what the file facets share (stored attributes, names of
// existing files).
#include "platform/kernel/file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_internal.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zelp::platform {

using namespace file_detail;

namespace {

// A descriptor closed at scope end unless released.
struct OpenedFd {
    explicit OpenedFd(int d) : fd(d) {}
    ~OpenedFd() { Close(); }
    OpenedFd(const OpenedFd&) = delete;
    OpenedFd& operator=(const OpenedFd&) = delete;
    void Close() {
        if (fd >= 0) {
            close(fd);
        }
        fd = -1;
    }
    int Release() {
        int d = fd;
        fd = -1;
        return d;
    }
    int fd;
};

// ---------------------------------------------------------------- sharing

std::mutex gShareLock;
std::map<FileId, std::vector<const ShareEntry*>> gShares;
std::map<FileId, int> gMappedViews;

bool ShareConflict(const ShareEntry& have, unsigned access, DWORD share) {
    auto denied = [](unsigned acc, DWORD sh) {
        return ((acc & kRead) && !(sh & FILE_SHARE_READ)) ||
               ((acc & kWrite) && !(sh & FILE_SHARE_WRITE)) ||
               ((acc & kDelete) && !(sh & FILE_SHARE_DELETE));
    };
    return denied(access, have.share) || denied(have.access, share);
}

// True when an access with the given share mode may join the open handles of
// the file (checked under gShareLock by the caller).
bool ShareAllowedLocked(const FileId& id, unsigned access, DWORD share) {
    auto it = gShares.find(id);
    if (it == gShares.end()) {
        return true;
    }
    for (const ShareEntry* e : it->second) {
        if (ShareConflict(*e, access, share)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- helpers

constexpr const char* kAttributesName = "user.zelp.attributes";
constexpr DWORD kStoredAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                                    FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Fail(DWORD code) {
    SetLastError(code);
    return false;
}

// The error of a missing file: not found, or path not found when its folder
// is missing too.
DWORD MissingError(const std::string& host) {
    return IsDirectory(ParentOf(host)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

namespace file_detail {

bool ShareAllowed(const struct stat& st, unsigned access, DWORD share) {
    std::lock_guard<std::mutex> lock(gShareLock);
    return ShareAllowedLocked({st.st_dev, st.st_ino}, access, share);
}

FileObject::~FileObject() {
    if (registered) {
        std::lock_guard<std::mutex> lock(gShareLock);
        auto it = gShares.find(id);
        if (it != gShares.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), &entry), v.end());
            if (v.empty()) {
                gShares.erase(it);
            }
        }
    }
    if (deleteOnClose && !host.empty()) {
        BeneathName name(host);
        if (name.ok()) {
            unlinkat(name.dir(), name.leaf(), 0);
        }
    }
    if (fd >= 0) {
        close(fd);
    }
}

DWORD FailErrno(int error) {
    DWORD code = WinErrorFromErrno(error);
    SetLastError(code);
    return code;
}

// The drive folder ("<root>/c") of a host path inside the root.
std::string DriveOf(const std::string& host) {
    const std::string& root = MachineRoot();
    if (host.size() < root.size() + 2) {
        return {};
    }
    return host.substr(0, root.size() + 2);
}

bool ReadStoredAttributes(const std::string& host, int fd, DWORD& stored) {
    unsigned char buf[4];
    ssize_t n = fd >= 0 ? fgetxattr(fd, kAttributesName, buf, sizeof buf) : -1;
    if (fd < 0 || (n < 0 && errno == EBADF)) {
        n = getxattr(host.c_str(), kAttributesName, buf, sizeof buf);
    }
    if (n != 4) {
        return false;
    }
    stored = Le32(buf);
    return true;
}

// Writes attributes of a host file or folder; false with the last error set.
bool StoreAttributes(const std::string& host, const struct stat& st, DWORD attributes) {
    bool dir = S_ISDIR(st.st_mode);
    DWORD stored = attributes & kStoredAttributes;
    if (dir) {
        stored |= attributes & FILE_ATTRIBUTE_READONLY;
    }
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = mode;
    if (!dir) {
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            wanted = mode & ~0222;
        } else if (!(mode & 0222)) {
            wanted = mode | 0200 | ((mode & 040) ? 020 : 0) | ((mode & 04) ? 02 : 0);
        }
    }
    // The file itself, reached beneath the root; its /proc name lets the
    // path calls below act on exactly that file.
    int fd = OpenBeneath(host, O_PATH);
    if (fd < 0) {
        FailErrno(errno == ELOOP || errno == EXDEV ? EACCES : errno);
        return false;
    }
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    // Make the file writable before the record is written and read-only after.
    if (wanted != mode && (wanted & 0200) && chmod(self.c_str(), wanted) != 0) {
        FailErrno(errno);
        return false;
    }
    unsigned char buf[4] = {
        static_cast<unsigned char>(stored), static_cast<unsigned char>(stored >> 8),
        static_cast<unsigned char>(stored >> 16), static_cast<unsigned char>(stored >> 24)};
    if (setxattr(self.c_str(), kAttributesName, buf, sizeof buf, 0) != 0) {
        bool unsupported = errno == ENOTSUP || errno == EOPNOTSUPP;
        if (!unsupported || (stored & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) ||
            (dir && (stored & FILE_ATTRIBUTE_READONLY))) {
            FailErrno(errno);
            return false;
        }
    }
    if (wanted != mode && !(wanted & 0200) && chmod(self.c_str(), wanted) != 0) {
        FailErrno(errno);
        return false;
    }
    return true;
}

std::shared_ptr<FileObject> GetFile(HANDLE h) {
    return HandleGet<FileObject>(h);
}

std::shared_ptr<FileObject> GetFileStatus(HANDLE h, struct stat& st) {
    auto f = GetFile(h);
    if (f && fstat(f->fd, &st) != 0) {
        FailErrno(errno);
        return nullptr;
    }
    return f;
}

// The file of a handle opened for writing, or null with the error set.
std::shared_ptr<FileObject> GetWritableFile(HANDLE h) {
    auto f = GetFile(h);
    if (f && !f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return f;
}

// Maps an existing file or folder.  With follow set a link in the last
// component is resolved (the call acts on what it leads to); without, the
// host path names the link itself and st describes what it leads to.
bool MapExisting(LPCWSTR path, std::string& host, struct stat& st, bool follow) {
    if (!path) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!MapPathEx(path, host, follow ? kMapFollowLeaf : 0)) {
        return false;
    }
    if (lstat(host.c_str(), &st) != 0) {
        DWORD code = errno == ENOENT ? MissingError(host) : WinErrorFromErrno(errno);
        return Fail(code);
    }
    if (S_ISLNK(st.st_mode) && stat(host.c_str(), &st) != 0) {
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    return true;
}

std::string ParentOf(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

bool IsDirectory(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDriveRoot(const std::string& host) {
    return host == DriveOf(host);
}

DWORD AttributesOf(const std::string& host, const struct stat& st, int fd) {
    DWORD a = 0;
    bool dir = S_ISDIR(st.st_mode);
    DWORD stored = 0;
    bool have = ReadStoredAttributes(host, fd, stored);
    if (dir) {
        a |= FILE_ATTRIBUTE_DIRECTORY;
        a |= stored & (kStoredAttributes | FILE_ATTRIBUTE_READONLY);
    } else {
        if (!(st.st_mode & 0222)) {
            a |= FILE_ATTRIBUTE_READONLY;
        }
        a |= have ? (stored & kStoredAttributes) : FILE_ATTRIBUTE_ARCHIVE;
    }
    return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

bool ReadCreated(const std::string& host, int fd, const struct stat& st, FILETIME& created) {
    unsigned char buf[8];
    ssize_t n = fd >= 0 ? fgetxattr(fd, kCreatedName, buf, sizeof buf) : -1;
    if (fd < 0 || (n < 0 && errno == EBADF)) {
        n = getxattr(host.c_str(), kCreatedName, buf, sizeof buf);
    }
    if (n == 8) {
        created.dwLowDateTime = Le32(buf);
        created.dwHighDateTime = Le32(buf + 4);
        return true;
    }
    struct statx sx {};
    int dirfd = fd >= 0 ? fd : AT_FDCWD;
    const char* path = fd >= 0 ? "" : host.c_str();
    if (statx(dirfd, path, fd >= 0 ? AT_EMPTY_PATH : 0, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME)) {
        created = FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        return true;
    }
    created = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return true;
}

BOOL CopyName(std::u16string_view text, LPWSTR buffer, UINT size, UINT& result) {
    if (buffer && size > text.size()) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        result = static_cast<UINT>(text.size());
    } else {
        result = static_cast<UINT>(text.size() + 1);
    }
    return TRUE;
}

void FillFindData(const std::string& host, const std::u16string& name, const struct stat& st,
                  WIN32_FIND_DATAW& d) {
    std::memset(&d, 0, sizeof d);
    d.dwFileAttributes = AttributesOf(host, st);
    ReadCreated(host, -1, st, d.ftCreationTime);
    d.ftLastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    d.ftLastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (!S_ISDIR(st.st_mode)) {
        auto size = static_cast<std::uint64_t>(st.st_size);
        d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        d.nFileSizeLow = static_cast<DWORD>(size);
    }
    std::copy(name.begin(), name.end(), d.cFileName);
}

} // namespace file_detail

bool FileHandleInfo(HANDLE file, int& fd, bool& readable, bool& writable) {
    auto f = GetFile(file);
    if (!f || f->directory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    fd = f->fd;
    readable = f->canRead;
    writable = f->canWrite;
    return true;
}

void MappedFileAdjust(std::uint64_t device, std::uint64_t inode, int delta) {
    std::lock_guard<std::mutex> lock(gShareLock);
    int& n = gMappedViews[{device, inode}];
    n += delta;
    if (n <= 0) {
        gMappedViews.erase({device, inode});
    }
}

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE) {
    if (!fileName || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (shareMode & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool wantRead = desiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
    bool wantWrite =
        desiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
    bool wantDelete = desiredAccess & (GENERIC_ALL | DELETE);
    if (disposition == TRUNCATE_EXISTING && !wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string host;
    std::vector<PathLevel> levels; // the security records of the folders on the way
    if (!MapPathEx(fileName, host, kMapFollowLeaf | kMapFolderLevels, &levels)) {
        return INVALID_HANDLE_VALUE;
    }
    if (IsDriveRoot(host) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int oflags = O_CLOEXEC | (wantWrite ? O_RDWR : O_RDONLY);
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) {
        oflags |= O_DSYNC;
    }
    // An existing file is opened first, neither created nor cut, and its
    // status and own security record are read from the object opened: one
    // walk of its path.  It is closed again when the checks refuse it.
    // Whatever that open cannot settle is looked at through the path.
    struct stat st {};
    OpenedFd opened(OpenBeneath(host, oflags | O_NONBLOCK | O_NOCTTY));
    bool exists = false;
    if (opened.fd >= 0 && fstat(opened.fd, &st) == 0) {
        exists = true;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            fcntl(opened.fd, F_SETFL, fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
        }
    } else {
        int e = opened.fd >= 0 ? EBADF : errno;
        opened.Close();
        exists = e != ENOENT && stat(host.c_str(), &st) == 0;
        if (!exists && e != ENOENT && errno != ENOENT) {
            FailErrno(errno);
            return INVALID_HANDLE_VALUE;
        }
    }
    DWORD requested = flagsAndAttributes & (kStoredAttributes | FILE_ATTRIBUTE_READONLY);
    bool directory = exists && S_ISDIR(st.st_mode);
    if (exists) {
        if (disposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (directory) {
            // Folders open only for their times and attributes, with backup semantics.
            if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite ||
                disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
        } else if (wantWrite || wantDelete || disposition == CREATE_ALWAYS) {
            // A plain read looks at no stored attribute.
            DWORD have = AttributesOf(host, st, opened.fd);
            if ((wantWrite || wantDelete) && (have & FILE_ATTRIBUTE_READONLY)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
            if (disposition == CREATE_ALWAYS && (have & hiddenSystem & ~requested)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        SetLastError(MissingError(host));
        return INVALID_HANDLE_VALUE;
    }
    // The stored security of the file, or of its folder for a new one.
    if (exists && !directory) {
        ACCESS_MASK rights = (wantRead ? FILE_READ_DATA : 0) | (wantWrite ? FILE_WRITE_DATA : 0) |
                             (wantDelete ? DELETE : 0) |
                             (desiredAccess & (FILE_WRITE_ATTRIBUTES | FILE_EXECUTE));
        if (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
            rights |= FILE_WRITE_DATA;
        }
        if (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) {
            rights |= DELETE;
        }
        // The file's own level, from the file opened when there is one.
        if (!levels.empty() && !AddFileLevel(host, opened.fd, levels)) {
            levels.clear();
        }
        if (!FileAccessAllowed(host, rights, &levels)) {
            return INVALID_HANDLE_VALUE;
        }
    } else if (!exists && !FileCreateAllowed(host, false)) {
        return INVALID_HANDLE_VALUE;
    }

    if (directory) {
        oflags = O_CLOEXEC | O_RDONLY | O_DIRECTORY;
    }
    bool created = false;
    bool fresh = opened.fd < 0; // its status is read again from the descriptor
    int fd = opened.Release();
    if (!exists) {
        mode_t mode = (requested & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        fd = OpenBeneath(host, oflags | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            created = true;
        } else if (errno == EEXIST && disposition != CREATE_NEW) {
            exists = true; // another process created it meanwhile
        } else {
            SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : WinErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
    }
    if (fd < 0) {
        fd = OpenBeneath(host, oflags);
        if (fd < 0 && errno == EACCES && !wantRead && !wantWrite) {
            fd = OpenBeneath(host, O_CLOEXEC | O_PATH);
        }
        if (fd < 0 && (errno == ELOOP || errno == EXDEV)) {
            errno = EACCES; // a link planted since the path was mapped
        }
        if (fd < 0) {
            FailErrno(errno == ENOENT ? ENOTDIR : errno);
            return INVALID_HANDLE_VALUE;
        }
    }
    auto object = std::make_shared<FileObject>();
    object->fd = fd;
    object->host = host;
    object->canRead = wantRead;
    object->canWrite = wantWrite;
    object->canWriteAttributes = wantWrite || (desiredAccess & FILE_WRITE_ATTRIBUTES);
    object->directory = directory;
    object->deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    if (fresh) {
        fstat(fd, &st);
    }
    object->id = {st.st_dev, st.st_ino};
    unsigned access =
        (wantRead ? kRead : 0) | (wantWrite ? kWrite : 0) | (wantDelete ? kDelete : 0);
    if (access) {
        object->entry = {access, shareMode};
        std::lock_guard<std::mutex> lock(gShareLock);
        if (!ShareAllowedLocked(object->id, access, shareMode)) {
            object->deleteOnClose = false;
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        gShares[object->id].push_back(&object->entry);
        object->registered = true;
    }
    if (access & (kRead | kWrite)) {
        int op = (shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE)) ? LOCK_SH : LOCK_EX;
        if (flock(fd, op | LOCK_NB) != 0) {
            object->deleteOnClose = created;
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (exists && !directory &&
        (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
        int w = wantWrite ? fd : OpenBeneath(host, O_WRONLY);
        bool cut = w >= 0 && ftruncate(w, 0) == 0;
        int e = errno;
        if (w >= 0 && w != fd) {
            close(w);
        }
        if (!cut) {
            FailErrno(e);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (created || (exists && !directory && disposition == CREATE_ALWAYS)) {
        fstat(fd, &st);
        if (!StoreAttributes(host, st, requested | FILE_ATTRIBUTE_ARCHIVE) ||
            (created && !ApplyCreatorOwner(host, false))) {
            object->deleteOnClose = created;
            return INVALID_HANDLE_VALUE;
        }
    }
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return HandleInsert(std::move(object));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    if (read) {
        *read = 0;
    }
    auto f = GetFile(file);
    if (!f) {
        return FALSE;
    }
    if (!buffer && toRead) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    if (!f->canRead || f->directory) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t offset =
        overlapped ? static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) |
                                        overlapped->Offset)
                   : 0;
    DWORD total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < toRead) {
        ssize_t n = overlapped ? pread(f->fd, out + total, toRead - total, offset + total)
                               : ::read(f->fd, out + total, toRead - total);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            FailErrno(errno);
            if (read) {
                *read = total;
            }
            return FALSE;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<DWORD>(n);
    }
    if (read) {
        *read = total;
    }
    if (overlapped && total == 0 && toRead > 0) {
        SetLastError(ERROR_HANDLE_EOF);
        return FALSE;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped) {
    if (written) {
        *written = 0;
    }
    auto f = GetFile(file);
    if (!f) {
        return FALSE;
    }
    if (!buffer && toWrite) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    if (!f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    bool append =
        overlapped && overlapped->Offset == 0xFFFFFFFFu && overlapped->OffsetHigh == 0xFFFFFFFFu;
    off_t offset = 0;
    if (append) {
        offset = lseek(f->fd, 0, SEEK_END);
    } else if (overlapped) {
        offset = static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) |
                                    overlapped->Offset);
    }
    DWORD total = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (total < toWrite) {
        ssize_t n = overlapped ? pwrite(f->fd, in + total, toWrite - total, offset + total)
                               : ::write(f->fd, in + total, toWrite - total);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            FailErrno(n < 0 ? errno : ENOSPC);
            if (written) {
                *written = total;
            }
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (written) {
        *written = total;
    }
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LONGLONG distance, LONGLONG* newPosition, DWORD method) {
    auto f = GetFile(file);
    if (!f) {
        return FALSE;
    }
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t base = 0;
    if (method == FILE_CURRENT) {
        base = lseek(f->fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st {};
        fstat(f->fd, &st);
        base = st.st_size;
    }
    if (base < 0) {
        FailErrno(errno);
        return FALSE;
    }
    if ((distance < 0 && base + distance < 0) ||
        (distance > 0 && base > std::numeric_limits<off_t>::max() - distance)) {
        SetLastError(distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t pos = lseek(f->fd, base + distance, SEEK_SET);
    if (pos < 0) {
        FailErrno(errno);
        return FALSE;
    }
    if (newPosition) {
        *newPosition = pos;
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    LONGLONG move =
        distanceHigh ? static_cast<LONGLONG>(
                           (static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                           static_cast<DWORD>(distance))
                     : static_cast<LONGLONG>(distance);
    LONGLONG pos = 0;
    if (!SetFilePointerEx(file, move, &pos, method)) {
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) {
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(pos) >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(pos);
}

BOOL SetEndOfFile(HANDLE file) {
    auto f = GetWritableFile(file);
    if (!f) {
        return FALSE;
    }
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    struct stat st {};
    if (pos < 0 || fstat(f->fd, &st) != 0) {
        FailErrno(errno);
        return FALSE;
    }
    if (pos < st.st_size) {
        std::lock_guard<std::mutex> lock(gShareLock);
        if (gMappedViews.count({st.st_dev, st.st_ino})) {
            SetLastError(ERROR_USER_MAPPED_FILE);
            return FALSE;
        }
    }
    if (ftruncate(f->fd, pos) != 0) {
        FailErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LONGLONG* size) {
    struct stat st {};
    auto f = GetFileStatus(file, st);
    if (!f) {
        return FALSE;
    }
    if (size) {
        *size = f->directory ? 0 : st.st_size;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    LONGLONG size = 0;
    if (!GetFileSizeEx(file, &size)) {
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh) {
        *sizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size) >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE file) {
    auto f = GetWritableFile(file);
    if (!f) {
        return FALSE;
    }
    if (fsync(f->fd) != 0) {
        FailErrno(errno);
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
