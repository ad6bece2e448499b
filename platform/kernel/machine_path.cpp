// Paths of the machine: Windows paths mapped to host paths inside the root
// and back, opening beneath the root, and the levels of a path that its
// security is read from.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/machine_internal.h"
#include "platform/kernel/utf.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace zelp::platform {

using namespace machine_detail;

namespace {

// Turns Windows paths into host paths under the machine's root and back, opens host paths beneath
// that root, and gathers the security records along a path. MapPathEx first looks for a remembered
// mapping; failing that, it normalises the text and walks down folder by folder through the shared
// listings, then remembers the walk if watched listings alone decided it. Listings and mappings
// are shared state under gListingLock, and the notice queue has to be read under that lock before
// either is relied on. Opening checks for links afresh, because the folders can change after a
// path was mapped.
bool IsPatternChar(char16_t c) {
    return c == u'*' || c == u'?';
}

// Separators are not in this set: MapPathEx has already split on them, and ValidMachineName tests
// for them itself. The pattern characters are, so a caller that allows patterns has to make the
// exception.
bool IsInvalidNameChar(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'*' ||
           c == u'?';
}

// True when host (a resolved path) is a drive folder of the root or lies inside one.
bool InsideDrives(const std::string& root, const std::string& host) {
    // A comparison of text only; the file system is not asked. With root /r, /r/c and /r/c/x pass,
    // while /r, /r/C and /r/cd do not: one lower-case letter must be followed by the end or a
    // slash.
    if (host.size() < root.size() + 2 || host.compare(0, root.size(), root) != 0 ||
        host[root.size()] != '/') {
        return false;
    }
    char d = host[root.size() + 1];
    return d >= 'a' && d <= 'z' && (host.size() == root.size() + 2 || host[root.size() + 2] == '/');
}

// Where the link at host leads, when that is inside the machine's drives.
bool ResolveLink(const std::string& root, const std::string& host, std::string& target) {
    char resolved[PATH_MAX];
    if (!realpath(host.c_str(), resolved)) {
        // A dangling link leads nowhere that can be checked.
        return false;
    }
    // Set before the check, so after a false result target may name a place outside the drives;
    // callers must go by the result.
    target = resolved;
    return InsideDrives(root, target);
}

// Opens rel beneath dirfd one component at a time, refusing every link.
int OpenByWalk(int dirfd, const std::string& rel, int flags, mode_t mode) {
    // A duplicate, so that the loop can close cur at each step and leave the caller's descriptor
    // open.
    int cur = dup(dirfd);
    size_t pos = 0;
    while (cur >= 0) {
        size_t slash = rel.find('/', pos);
        if (slash == std::string::npos) {
            // No slash is left, so this is the leaf: only here do the caller's flags and mode
            // apply. errno is saved around close, which could overwrite the reason of a failed
            // open.
            int fd = openat(cur, rel.c_str() + pos, flags | O_NOFOLLOW, mode);
            int saved = errno;
            close(cur);
            errno = saved;
            return fd;
        }
        std::string part = rel.substr(pos, slash - pos);
        pos = slash + 1;
        // Doubled slashes give empty parts, which openat would refuse with ENOENT.
        if (part.empty()) {
            continue;
        }
        // O_PATH is enough to go on from a folder and needs no read permission on it.
        int next = openat(cur, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int saved = errno;
        close(cur);
        errno = saved;
        cur = next;
    }
    return -1;
}

} // namespace

bool ResolveInside(const std::string& host, std::string& target) {
    const std::string& root = MachineRoot();
    return !root.empty() && ResolveLink(root, host, target);
}

// Accepts a single component, not a path. Names ending in a dot or blank are refused because
// MapPathEx strips those endings, so such a name would map to a different file. Two dots in a row
// are refused anywhere, even in a..b.
bool ValidMachineName(std::u16string_view name) {
    if (name.empty() || name.find(u"..") != std::u16string_view::npos || name == u"." ||
        name.back() == u' ' || name.back() == u'.') {
        return false;
    }
    for (char16_t c : name) {
        if (c == u'\\' || c == u'/' || IsInvalidNameChar(c)) {
            return false;
        }
    }
    return true;
}

int OpenBeneath(const std::string& host, int flags, mode_t mode) {
    const std::string& root = MachineRoot();
    if (root.empty() || !InsideDrives(root, host)) {
        errno = EXDEV;
        return -1;
    }
    int rootFd = RootFd(root);
    if (rootFd < 0) {
        return -1;
    }
    // Relative to the root's descriptor, without a leading slash: /r/c/x under root /r becomes
    // c/x. An absolute path would be refused by RESOLVE_BENEATH.
    std::string rel = host.substr(root.size() + 1);
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    static std::atomic<bool> noOpenat2{false};
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        long fd = syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how);
        // Any other error is the real answer of the open and goes to the caller. ENOSYS (a kernel
        // without the call) and EPERM (as a system-call filter may answer) switch the whole
        // process to the walk from then on.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return static_cast<int>(fd);
        }
        noOpenat2.store(true, std::memory_order_relaxed);
    }
    return OpenByWalk(rootFd, rel, flags | O_CLOEXEC, mode);
}

// Appends the level of the file itself, read through fd when there is one, else by path without
// following a link at the end. A file without a record still gets a level, with hasRecord left
// unset; any other failure, such as a record larger than the buffer, adds nothing and returns
// false.
bool AddFileLevel(const std::string& host, int fd, std::vector<PathLevel>& levels) {
    PathLevel file;
    file.path = host;
    char record[4096];
    ssize_t n = fd >= 0 ? fgetxattr(fd, kSecurityAttribute, record, sizeof record)
                        : lgetxattr(host.c_str(), kSecurityAttribute, record, sizeof record);
    if (n >= 0) {
        file.hasRecord = true;
        file.record.assign(record, static_cast<size_t>(n));
    } else if (errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    levels.push_back(std::move(file));
    return true;
}

namespace {

bool FileLevel(const std::string& host, std::vector<PathLevel>& levels) {
    return AddFileLevel(host, -1, levels);
}

} // namespace

// Takes a host path, whose names must match the listings exactly, case included. Levels run from
// the drive folder down to the last component. After false, levels may still hold the folders
// passed so far, so the result must be checked first.
bool PathLevels(const std::string& host, std::vector<PathLevel>& levels) {
    levels.clear();
    const std::string& root = MachineRoot();
    if (root.empty() || !InsideDrives(root, host)) {
        return false;
    }
    // The root, a slash and the drive letter: with root /r, the path /r/c/a/f.txt starts at /r/c.
    std::string cur = host.substr(0, root.size() + 2);
    std::lock_guard<std::mutex> lock(gListingLock);
    // Must come before the listings are used: Unchanged compares against the counts this call
    // brings up to date.
    ReadNoticesLocked();
    struct stat st {};
    if (!StatFolderLocked(cur, 0, st) || !S_ISDIR(st.st_mode)) {
        return false;
    }
    size_t pos = cur.size();
    for (;;) {
        auto listing = ListingOfLocked(cur, st);
        if (!listing) {
            return false;
        }
        PathLevel level;
        level.path = cur;
        level.folder = true;
        level.hasRecord = listing->hasRecord;
        level.record = listing->record;
        levels.push_back(std::move(level));
        if (pos >= host.size()) {
            return true;
        }
        // pos stands on the slash before the next name. For /r/c/a/f.txt it is 4, next is 6 and
        // the name is a; then pos is 6, next is 12 and the name is f.txt.
        size_t next = host.find('/', pos + 1);
        if (next == std::string::npos) {
            next = host.size();
        }
        std::string name = host.substr(pos + 1, next - pos - 1);
        auto e = listing->exact.find(name);
        if (e == listing->exact.end()) {
            return false;
        }
        std::string child = cur + "/" + name;
        bool last = next >= host.size();
        // A folder, even the last one, goes round the loop again to have its own listing read and
        // level added. The inode from the parent's listing lets StatFolderLocked tell whether a
        // remembered listing is still of this folder.
        if (e->second.type == DT_DIR) {
            if (!StatFolderLocked(child, e->second.ino, st)) {
                return false;
            }
        } else if (!last || e->second.type != DT_REG) {
            return false; // a link, or a type the listing does not tell
        } else {
            return FileLevel(child, levels);
        }
        cur = std::move(child);
        pos = next;
    }
}

// Splits off the last name and opens the folder holding it, so that the caller can act on leaf
// relative to that descriptor. leaf is set even when the open fails.
int OpenParentBeneath(const std::string& host, std::string& leaf) {
    size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash + 1 == host.size()) {
        errno = EINVAL;
        return -1;
    }
    leaf = host.substr(slash + 1);
    // The parent must itself lie inside a drive: for /r/c it would be the root /r, and OpenBeneath
    // answers EXDEV.
    return OpenBeneath(host.substr(0, slash), O_PATH | O_DIRECTORY);
}

// Owns the parent's descriptor until destruction. A failure leaves fd_ negative with the reason in
// errno.
BeneathName::BeneathName(const std::string& host) {
    fd_ = OpenParentBeneath(host, leaf_);
    if (fd_ < 0 && (errno == ELOOP || errno == EXDEV)) {
        errno = EACCES; // a link planted on the way since the path was mapped
    }
}

BeneathName::~BeneathName() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

namespace {

// The levels of a remembered mapping's folders, from its drive folder down.
void LevelsOf(const Mapped& m, std::vector<PathLevel>& levels) {
    // One more than the folders, for the file's own level that FileLevel may append.
    levels.reserve(m.chain.size() + 1);
    for (const auto& l : m.chain) {
        PathLevel level;
        level.path = l->path;
        level.folder = true;
        level.hasRecord = l->hasRecord;
        level.record = l->record;
        levels.push_back(std::move(level));
    }
}

// A remembered mapping of winPath whose folders have all had no notice.
bool RememberedLocked(std::u16string_view winPath, unsigned flags, std::string& hostPath,
                      std::vector<PathLevel>* levels, bool& file) {
    // The flags for following a leaf link and for levels need no table of their own: a walk that
    // met a link is not remembered, and levels are built from the chain on each call. The key is
    // the path as given, so C:\a and c:/a are separate entries.
    auto& table = gMapped[(flags & kMapPattern) ? 1 : 0];
    auto it = table.find(winPath);
    if (it == table.end()) {
        return false;
    }
    for (const auto& l : it->second.chain) {
        if (!Unchanged(*l)) {
            // One changed folder may alter the result, so the mapping is dropped and the caller
            // walks again.
            table.erase(it);
            return false;
        }
    }
    hostPath = it->second.host;
    file = it->second.file;
    if (levels != nullptr && file) {
        LevelsOf(it->second, *levels);
    }
    return true;
}

} // namespace

// A missing file is no failure: components not found are appended as spelled, so a path about to
// be created maps too. levels is filled only for an existing regular file reached without a link;
// otherwise it stays empty although the result is true.
bool MapPathEx(std::u16string_view winPath, std::string& hostPath, unsigned flags,
               std::vector<PathLevel>* levels) {
    hostPath.clear();
    if (levels != nullptr) {
        levels->clear();
    }
    bool allowPattern = flags & kMapPattern;
    const std::string& root = MachineRoot();
    if (root.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::unique_lock<std::mutex> lock(gListingLock);
    bool notices = ReadNoticesLocked();
    bool file = false;
    if (notices && RememberedLocked(winPath, flags, hostPath, levels, file)) {
        lock.unlock();
        if (levels != nullptr && file && !(flags & kMapFolderLevels) &&
            !FileLevel(hostPath, *levels)) {
            // The file's record could not be read. The folders alone would look like a complete
            // answer, so none are given; the mapping itself still holds.
            levels->clear();
        }
        return true;
    }
    // The text is parsed without the lock, which touches no shared state.
    lock.unlock();
    std::u16string p(winPath);
    for (auto& c : p) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    if (p.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // UNC (\\server\share) and device (\\.\, \\?\) paths are not part of this machine.
    if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
        SetLastError(ERROR_BAD_NETPATH);
        return false;
    }
    // There is no current drive or folder here: \a, a and C:a all map like C:\a.
    char16_t drive = u'c';
    size_t pos = 0;
    if (p.size() >= 2 && p[1] == u':') {
        char16_t d = FoldChar(p[0]);
        if (d < u'A' || d > u'Z') {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
        if (p.size() == 2) {
            // A bare drive names no file or folder.
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
        // FoldChar gave upper case, while drive folders are lower case: C (0x43) plus 0x20 is c
        // (0x63).
        drive = static_cast<char16_t>(d + 0x20);
        pos = 2;
    }
    std::vector<std::u16string> parts;
    // pos may equal the size, as after a trailing backslash; that last part is empty and skipped.
    while (pos <= p.size()) {
        size_t next = p.find(u'\\', pos);
        if (next == std::u16string::npos) {
            next = p.size();
        }
        std::u16string part = p.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == u".") {
            continue;
        }
        // Resolved on the text alone, so C:\a\..\b is C:\b whether or not a exists. It must come
        // before the stripping of dots below, which would leave nothing of it.
        if (part == u"..") {
            if (parts.empty()) {
                SetLastError(ERROR_BAD_PATHNAME); // above the drive's root
                return false;
            }
            parts.pop_back();
            continue;
        }
        // Windows ignores trailing dots and blanks of a name.
        while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) {
            part.pop_back();
        }
        // Names of dots and blanks only, such as three dots, end up here.
        if (part.empty()) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
        // True only when the text ends with this part, so a pattern followed by a backslash is
        // refused even though no name comes after it.
        bool last = next >= p.size();
        for (char16_t c : part) {
            if (IsInvalidNameChar(c) && !(allowPattern && last && IsPatternChar(c))) {
                SetLastError(ERROR_INVALID_NAME);
                return false;
            }
        }
        parts.push_back(std::move(part));
    }
    // Walk what exists, matching names without regard to case.  A link is
    // followed only where it leads into a drive folder of this machine; the
    // result names no link but, unless asked to follow it, the last one.
    lock.lock();
    // Read again, because folders may have changed while the lock was released.
    notices = ReadNoticesLocked();
    // The walk is remembered when its result was decided by watched
    // listings alone: no link, no status asked of the file system.
    bool remember = notices && gListingCache.load(std::memory_order_relaxed);
    Mapped mapped;
    std::string out = root + "/" + static_cast<char>(drive);
    struct stat st {};
    bool exists = StatFolderLocked(out, 0, st);
    // The folder levels are kept while every component is found in its
    // folder's listing without a link; the file's own level follows them.
    bool collect = exists && S_ISDIR(st.st_mode) && !parts.empty();
    if (exists && S_ISLNK(st.st_mode)) {
        remember = false;
        std::string target;
        if (!ResolveLink(root, out, target)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        out = std::move(target);
        exists = stat(out.c_str(), &st) == 0;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string name;
        if (!Utf16ToUtf8(parts[i], name)) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
        const Entry* entry = nullptr;
        // Held for the whole step because entry points into it, and reading another listing may
        // empty the table of remembered ones.
        std::shared_ptr<const Listing> listing;
        if (exists && S_ISDIR(st.st_mode)) {
            listing = ListingOfLocked(out, st);
            entry = listing ? listing->Find(name, parts[i]) : nullptr;
            if (listing) {
                // The folder where a name was not found belongs to the chain too: creating that
                // name later leaves a notice there, which ends the remembered mapping.
                mapped.chain.push_back(listing);
            }
            remember = remember && listing && listing->watch >= 0;
        }
        exists = entry != nullptr;
        collect = collect && exists && (entry->type == DT_DIR || (last && entry->type == DT_REG));
        if (exists) {
            // The spelling on disk replaces the one asked for, since the host's names may differ
            // in case.
            name = entry->name;
        }
        std::string candidate = out + "/" + name;
        if (exists) {
            // A folder on the way needs its device and inode for the next ListingOfLocked. For the
            // last component the type from the listing is enough, which saves a system call.
            if (entry->type == DT_DIR && !last) {
                exists = StatFolderLocked(candidate, entry->ino, st);
            } else if (entry->type == DT_DIR || entry->type == DT_REG) {
                st.st_mode = entry->type == DT_DIR ? S_IFDIR : S_IFREG;
            } else {
                // A link, a special file or a type the listing does not tell: the status has to be
                // asked for, and no notice count vouches for that answer.
                remember = false;
                exists = lstat(candidate.c_str(), &st) == 0;
            }
        }
        if (exists && S_ISLNK(st.st_mode)) {
            remember = false;
            std::string target;
            if (!ResolveLink(root, candidate, target)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return false;
            }
            // The target was checked first, so a last link that dangles or leads outside the
            // drives is refused even when the caller wants the link itself.
            if (last && !(flags & kMapFollowLeaf)) {
                out = std::move(candidate);
                break;
            }
            candidate = std::move(target);
            // The target is fully resolved, so its own status lets the next step list the folder
            // it leads to.
            exists = stat(candidate.c_str(), &st) == 0;
        }
        out = std::move(candidate);
    }
    // An exact comparison works because a regular leaf taken from the listing had its mode set to
    // S_IFREG alone, without permission bits.
    file = collect && st.st_mode == S_IFREG;
    if (levels != nullptr && file) {
        // Built before mapped is moved into the table below, which would leave its chain empty.
        LevelsOf(mapped, *levels);
    }
    if (remember && !parts.empty()) {
        auto& table = gMapped[allowPattern ? 1 : 0];
        // A full table is emptied whole; the mappings lost are simply walked again.
        if (table.size() >= kMaxMapped) {
            table.clear();
        }
        mapped.host = out;
        mapped.file = file;
        table.insert_or_assign(std::u16string(winPath), std::move(mapped));
    }
    // The file's record is read without the lock, so that other threads' lookups need not wait for
    // it.
    lock.unlock();
    if (levels != nullptr && file && !(flags & kMapFolderLevels) && !FileLevel(out, *levels)) {
        levels->clear();
    }
    hostPath = std::move(out);
    return true;
}

bool MapPath(std::u16string_view winPath, std::string& hostPath, bool allowPattern) {
    return MapPathEx(winPath, hostPath, allowPattern ? kMapPattern : 0);
}

// Works on the text alone and does not ask whether the file exists. With root /r, /r/c/a/b gives
// C:\a\b and /r/c gives C:\. On failure winPath is left empty.
bool UnmapPath(std::string_view hostPath, std::u16string& winPath) {
    winPath.clear();
    const std::string& root = MachineRoot();
    if (root.empty() || hostPath.size() < root.size() + 2 ||
        hostPath.substr(0, root.size()) != root || hostPath[root.size()] != '/') {
        return false;
    }
    std::string_view rest = hostPath.substr(root.size() + 1);
    char d = rest.empty() ? 0 : rest[0];
    if (!(d >= 'a' && d <= 'z') || (rest.size() > 1 && rest[1] != '/')) {
        return false;
    }
    std::u16string tail;
    // Skips the drive letter and its slash; a bare drive has neither tail nor slash, hence the
    // size test.
    if (!Utf8ToUtf16(rest.size() > 2 ? rest.substr(2) : std::string_view(), tail)) {
        return false;
    }
    for (auto& c : tail) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    winPath = std::u16string(1, static_cast<char16_t>(d - 0x20)) + u":\\" + tail;
    return true;
}

} // namespace zelp::platform
