#include "platform/kernel/profile.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/profile_test_hooks.h"
#include "platform/kernel/security.h"
#include "platform/kernel/text.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zelp::platform {
namespace {

// Files larger than this are not ini files; they read as empty.
constexpr off_t kMaxFileSize = 256 * 1024 * 1024;
// File times may lag the clock by up to a scheduler tick: a file changed
// less than this before it was read may change again without a new time.
constexpr std::int64_t kTimeGranularityNs = 50'000'000;
constexpr size_t kCacheEntries = 64;

std::atomic<int> gWriteFailureAfter{-1};
std::atomic<bool> gWriteInterrupt{false};
std::atomic<std::uint64_t> gParseCount{0};
std::atomic<std::uint64_t> gLookupCount{0};
std::atomic<std::uint64_t> gTempCounter{0};

std::int64_t NowNs() {
    // The wall clock, which file times follow.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t MtimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

DWORD ErrorFromErrno(int e, DWORD fallback) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return fallback;
    }
}

// The host path of an ini file name: a name without a folder lives in the
// Windows directory; a null name is win.ini.
bool ResolveIniPath(LPCWSTR fileName, std::string& host) {
    std::u16string name = fileName ? std::u16string(fileName) : std::u16string(u"win.ini");
    if (name.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (name.find_first_of(u"\\/:") == std::u16string::npos) {
        name = u"C:\\Windows\\" + name;
    }
    return MapPathEx(name, host, kMapFollowLeaf);
}

bool ReadAll(int fd, off_t size, std::string& bytes) {
    bytes.clear();
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (true) {
        if (done == bytes.size()) {
            // The file may have grown since it was measured.
            bytes.resize(bytes.size() + 4096);
        }
        ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
        if (done > static_cast<size_t>(kMaxFileSize)) {
            errno = EFBIG;
            return false;
        }
    }
    bytes.resize(done);
    return true;
}

enum class ReadResult { Ok, Missing, Failed };

// Reads a whole file with the status of the descriptor it was read through.
ReadResult ReadFile(const std::string& path, std::string& bytes, struct stat& st) {
    int fd = OpenBeneath(path, O_RDONLY);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize;
    if (ok) {
        ok = ReadAll(fd, st.st_size, bytes);
    } else if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
    }
    int saved = errno;
    close(fd);
    errno = saved;
    return ok ? ReadResult::Ok : ReadResult::Failed;
}

// Parsed files, so that a run of reads of one unchanged file parses it once.
// An entry is valid while the file keeps its identity, size and time; a file
// whose time lies within the clock's granularity of the moment it was read
// is compared byte for byte before the entry is trusted.
struct CacheEntry {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtime = 0;
    std::int64_t readAt = 0; // clock time just before the bytes were read
    UINT codePage = 0;
    std::string bytes;
    std::shared_ptr<const IniDocument> doc;
    std::uint64_t lastUse = 0;
};

std::mutex gCacheLock;
std::unordered_map<std::string, CacheEntry> gCache;
std::uint64_t gUseClock = 0;

// One held key write: a null key (hasKey false) deletes the section, a null
// value the key; or, with wholeText, the file's new text.
struct HeldWrite {
    bool wholeText = false;
    std::string text;
    std::u16string section;
    bool hasKey = false;
    std::u16string key;
    bool hasValue = false;
    std::u16string value;
};

struct HeldFile {
    std::string path;
    std::u16string fileName;
    std::vector<HeldWrite> writes;
};

thread_local int tDeferDepth = 0;
thread_local std::vector<HeldFile> tHeld;

bool ApplyHeld(IniDocument& doc, const HeldWrite& w) {
    if (w.wholeText) {
        doc = IniDocument::Parse(w.text, GetACP());
        return true;
    }
    if (!w.hasKey) {
        return doc.DeleteSection(w.section);
    }
    if (!w.hasValue) {
        return doc.DeleteKey(w.section, w.key);
    }
    return doc.SetValue(w.section, w.key, w.value);
}

HeldFile* FindHeld(const std::string& path) {
    for (HeldFile& f : tHeld) {
        if (f.path == path) {
            return &f;
        }
    }
    return nullptr;
}

bool SameFile(const CacheEntry& e, const struct stat& st, UINT codePage) {
    return e.dev == st.st_dev && e.ino == st.st_ino && e.size == st.st_size &&
           e.mtime == MtimeNs(st) && e.codePage == codePage;
}

void Remember(const std::string& path, const struct stat& st, std::int64_t readAt, UINT codePage,
              std::string bytes, std::shared_ptr<const IniDocument> doc) {
    std::lock_guard<std::mutex> lock(gCacheLock);
    if (gCache.size() >= kCacheEntries && gCache.find(path) == gCache.end()) {
        auto oldest = gCache.begin();
        for (auto it = gCache.begin(); it != gCache.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) {
                oldest = it;
            }
        }
        gCache.erase(oldest);
    }
    CacheEntry& e = gCache[path];
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    e.size = st.st_size;
    e.mtime = MtimeNs(st);
    e.readAt = readAt;
    e.codePage = codePage;
    e.bytes = std::move(bytes);
    e.doc = std::move(doc);
    e.lastUse = ++gUseClock;
}

void Forget(const std::string& path) {
    std::lock_guard<std::mutex> lock(gCacheLock);
    gCache.erase(path);
}

std::shared_ptr<const IniDocument> ParseBytes(std::string_view bytes, UINT codePage) {
    gParseCount.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const IniDocument>(IniDocument::Parse(bytes, codePage));
}

// The document of a file for reading; a missing or unreadable file is an
// empty document (exists false).
std::shared_ptr<const IniDocument> LoadFileForRead(const std::string& path, bool& exists) {
    gLookupCount.fetch_add(1, std::memory_order_relaxed);
    UINT codePage = GetACP();
    exists = false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !FileAccessAllowed(path, FILE_READ_DATA)) {
        Forget(path);
        return std::make_shared<const IniDocument>();
    }
    bool racy = false;
    {
        std::lock_guard<std::mutex> lock(gCacheLock);
        auto it = gCache.find(path);
        if (it != gCache.end() && SameFile(it->second, st, codePage)) {
            it->second.lastUse = ++gUseClock;
            if (it->second.mtime < it->second.readAt - kTimeGranularityNs) {
                exists = true;
                return it->second.doc;
            }
            racy = true;
        }
    }
    std::int64_t readAt = NowNs();
    std::string bytes;
    ReadResult r = ReadFile(path, bytes, st);
    if (r != ReadResult::Ok) {
        Forget(path);
        return std::make_shared<const IniDocument>();
    }
    exists = true;
    if (racy) {
        std::lock_guard<std::mutex> lock(gCacheLock);
        auto it = gCache.find(path);
        if (it != gCache.end() && SameFile(it->second, st, codePage) && it->second.bytes == bytes) {
            it->second.readAt = readAt;
            return it->second.doc;
        }
    }
    auto doc = ParseBytes(bytes, codePage);
    Remember(path, st, readAt, codePage, std::move(bytes), doc);
    return doc;
}

// The document of a file for reading, with this thread's held writes.
std::shared_ptr<const IniDocument> LoadForRead(const std::string& path, bool& exists) {
    auto doc = LoadFileForRead(path, exists);
    const HeldFile* held = tDeferDepth > 0 ? FindHeld(path) : nullptr;
    if (held == nullptr || held->writes.empty()) {
        return doc;
    }
    auto copy = std::make_shared<IniDocument>(*doc);
    for (const HeldWrite& w : held->writes) {
        ApplyHeld(*copy, w);
    }
    exists = true;
    return copy;
}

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

// Holds an exclusive lock on a folder for the read-modify-write of a file in
// it; every writer of the profile functions takes it, in any process.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder) {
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
    ~FolderLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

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

// Reads the file under the folder lock, lets edit change the document and,
// when the text changed, replaces the file by a new one written beside it.
bool FlushHeld(HeldFile& held);

bool ModifyFile(LPCWSTR fileName, const std::function<bool(IniDocument&)>& edit) {
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        return false;
    }
    if (HeldFile* held = tDeferDepth > 0 ? FindHeld(path) : nullptr) {
        // Held writes go first, so the file sees every write in its order.
        if (!FlushHeld(*held)) {
            return false;
        }
    }
    size_t slash = path.rfind('/');
    std::string folder = path.substr(0, slash);
    std::string leaf = path.substr(slash + 1);
    FolderLock lock(folder);
    if (lock.fd() < 0) {
        SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
        return false;
    }
    RemoveStaleTemps(lock.fd(), leaf);
    UINT codePage = GetACP();
    std::string bytes;
    struct stat old {};
    ReadResult r = ReadFile(path, bytes, old);
    if (r == ReadResult::Failed) {
        SetLastError(ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
        return false;
    }
    bool exists = r == ReadResult::Ok;
    // A read-only file (no write bit: FILE_ATTRIBUTE_READONLY) is refused
    // whoever writes, as Windows refuses it.
    if (exists ? ((old.st_mode & 0222) == 0 || !FileAccessAllowed(path, FILE_WRITE_DATA) ||
                  faccessat(lock.fd(), leaf.c_str(), W_OK, AT_EACCESS) != 0)
               : !FileCreateAllowed(path, false)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    gParseCount.fetch_add(1, std::memory_order_relaxed);
    auto doc = std::make_shared<IniDocument>(IniDocument::Parse(bytes, codePage));
    if (!edit(*doc)) {
        return true; // nothing to change: the file already says it
    }
    std::string text = doc->Serialize();

    std::string temp = TempName(leaf, getpid(), gTempCounter.fetch_add(1));
    mode_t mode = exists ? (old.st_mode & 07777) : 0666;
    int fd = openat(lock.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, ERROR_WRITE_FAULT));
        return false;
    }
    bool ok = (!exists || fchmod(fd, mode) == 0) && WriteAll(fd, text) && fsync(fd) == 0;
    if (gWriteInterrupt.load()) {
        _exit(3); // the process ends before the new file takes the old one's place
    }
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    std::int64_t writtenAt = NowNs();
    if (ok && renameat(lock.fd(), temp.c_str(), lock.fd(), leaf.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlinkat(lock.fd(), temp.c_str(), 0);
        Forget(path);
        SetLastError(ErrorFromErrno(saved, ERROR_WRITE_FAULT));
        return false;
    }
    // The rename is durable once the folder is.
    fsync(lock.fd());
    struct stat now {};
    if (stat(path.c_str(), &now) == 0) {
        Remember(path, now, writtenAt, codePage, std::move(text), std::move(doc));
    } else {
        Forget(path);
    }
    return true;
}

// Writes the held writes of one file in one rewrite; the file keeps no held
// writes afterwards, written or not.
bool FlushHeld(HeldFile& held) {
    std::vector<HeldWrite> writes = std::move(held.writes);
    held.writes.clear();
    if (writes.empty()) {
        return true;
    }
    const int depth = tDeferDepth;
    tDeferDepth = 0;
    const bool ok = ModifyFile(held.fileName.c_str(), [&](IniDocument& doc) {
        bool changed = false;
        for (const HeldWrite& w : writes) {
            changed = ApplyHeld(doc, w) || changed;
        }
        return changed;
    });
    tDeferDepth = depth;
    return ok;
}

std::u16string WideFrom(LPCSTR s) {
    std::u16string out;
    if (!s || !*s) {
        return out;
    }
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 1) {
        return out;
    }
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string AnsiFrom(std::u16string_view s) {
    std::string out;
    if (s.empty() || s.size() > static_cast<size_t>(INT_MAX)) {
        return out;
    }
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                nullptr, nullptr);
    if (n <= 0) {
        return out;
    }
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Copies a value: the characters that fit and a zero; size - 1 when cut.
template <class Ch> DWORD CopyValue(std::basic_string_view<Ch> value, Ch* buffer, DWORD size) {
    if (!buffer || size == 0) {
        return 0;
    }
    size_t n = value.size();
    // A value holding a zero ends there, as the caller will read it.
    size_t zero = value.find(Ch(0));
    if (zero != std::basic_string_view<Ch>::npos) {
        n = zero;
    }
    if (n >= size) {
        n = size - 1;
    }
    std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = Ch(0);
    return static_cast<DWORD>(n);
}

// Copies a list of strings, each with its zero and the list with a second
// zero.  When it does not fit, the text is cut so that it ends with two
// zeros at the end of the buffer and the result is size - 2.
template <class Ch>
DWORD CopyList(const std::vector<std::basic_string<Ch>>& items, Ch* buffer, DWORD size) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::basic_string<Ch> text;
    for (const auto& item : items) {
        // A name holding a zero would split in two; it ends at the zero.
        text.append(item.c_str());
        text.push_back(Ch(0));
    }
    if (text.size() + 1 <= size) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = Ch(0);
        if (text.empty() && size >= 2) {
            buffer[1] = Ch(0);
        }
        return static_cast<DWORD>(text.size());
    }
    if (size < 2) {
        buffer[0] = Ch(0);
        return 0;
    }
    std::copy(text.begin(), text.begin() + (size - 2), buffer);
    buffer[size - 2] = Ch(0);
    buffer[size - 1] = Ch(0);
    return size - 2;
}

std::u16string_view DefaultText(LPCWSTR defaultValue) {
    std::u16string_view d =
        defaultValue ? std::u16string_view(defaultValue) : std::u16string_view();
    while (!d.empty() && (d.back() == u' ' || d.back() == u'\t')) {
        d.remove_suffix(1);
    }
    return d;
}

// What a string read answers before it is copied to the caller's buffer.
struct StringAnswer {
    bool isList = false;
    std::u16string value;
    std::vector<std::u16string> list;
};

StringAnswer ReadString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName) {
    StringAnswer answer;
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        answer.isList = !section || !key;
        answer.value = DefaultText(defaultValue);
        return answer;
    }
    bool exists = false;
    auto doc = LoadForRead(path, exists);
    bool found = false;
    if (!section) {
        answer.isList = true;
        answer.list = doc->SectionNames();
        found = exists;
    } else if (!key) {
        answer.isList = true;
        found = doc->KeyNames(section, answer.list);
    } else {
        found = doc->GetValue(section, key, answer.value);
        if (!found) {
            answer.value = DefaultText(defaultValue);
        }
    }
    SetLastError(found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return answer;
}

UINT ParseInt(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - u'0');
    }
    return negative ? 0u - value : value;
}

// Splits a zero-separated, double-zero-ended list.
std::vector<std::u16string> SplitList(LPCWSTR entries) {
    std::vector<std::u16string> out;
    for (LPCWSTR p = entries; *p;) {
        std::u16string_view item(p);
        out.emplace_back(item);
        p += item.size() + 1;
    }
    return out;
}

std::u16string_view FirstLine(std::u16string_view value) {
    size_t cut = value.find_first_of(u"\r\n");
    return cut == std::u16string_view::npos ? value : value.substr(0, cut);
}

// The held writes of a file, added when missing.
HeldFile& HoldFile(const std::string& path, LPCWSTR fileName) {
    HeldFile* held = FindHeld(path);
    if (held == nullptr) {
        held = &tHeld.emplace_back();
        held->path = path;
        held->fileName = fileName ? fileName : u"win.ini";
    }
    return *held;
}

} // namespace

void SetProfileWriteInterrupt(bool on) {
    gWriteInterrupt.store(on);
}

void SetProfileWriteFailure(int afterBytes) {
    gWriteFailureAfter.store(afterBytes < 0 ? -1 : afterBytes);
}

std::uint64_t ProfileParseCount() {
    return gParseCount.load();
}

std::uint64_t ProfileFileLookupCount() {
    return gLookupCount.load();
}

void ProfileCacheClear() {
    std::lock_guard<std::mutex> lock(gCacheLock);
    gCache.clear();
}

void ProfileBeginDeferredWrites() {
    ++tDeferDepth;
}

BOOL ProfileEndDeferredWrites() {
    if (tDeferDepth <= 0) {
        return TRUE;
    }
    if (--tDeferDepth > 0) {
        return TRUE;
    }
    std::vector<HeldFile> held = std::move(tHeld);
    tHeld.clear();
    bool ok = true;
    DWORD firstError = ERROR_SUCCESS;
    for (HeldFile& f : held) {
        if (!FlushHeld(f) && ok) {
            ok = false;
            firstError = GetLastError();
        }
    }
    if (!ok) {
        SetLastError(firstError);
    }
    return ok ? TRUE : FALSE;
}

std::shared_ptr<const IniDocument> ProfileReadDocument(LPCWSTR fileName) {
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        return std::make_shared<const IniDocument>();
    }
    bool exists = false;
    return LoadForRead(path, exists);
}

bool ProfileReadFileText(LPCWSTR fileName, std::string& bytes) {
    bytes.clear();
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        return false;
    }
    const HeldFile* held = tDeferDepth > 0 ? FindHeld(path) : nullptr;
    if (held != nullptr && !held->writes.empty()) {
        bool exists = false;
        bytes = LoadForRead(path, exists)->Serialize();
        return true;
    }
    struct stat st {};
    switch (ReadFile(path, bytes, st)) {
    case ReadResult::Ok:
        if (!FileAccessAllowed(path, FILE_READ_DATA)) {
            bytes.clear();
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return true;
    case ReadResult::Missing:
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    default:
        SetLastError(ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
        return false;
    }
}

BOOL ProfileWriteFileText(LPCWSTR fileName, std::string_view bytes) {
    if (tDeferDepth > 0) {
        std::string path;
        if (!ResolveIniPath(fileName, path)) {
            return FALSE;
        }
        HeldFile& held = HoldFile(path, fileName);
        // What the file said before no longer matters.
        held.writes.clear();
        HeldWrite w;
        w.wholeText = true;
        w.text = bytes;
        held.writes.push_back(std::move(w));
        return TRUE;
    }
    return ModifyFile(fileName,
                      [&](IniDocument& doc) {
                          doc = IniDocument::Parse(bytes, GetACP());
                          return true;
                      })
               ? TRUE
               : FALSE;
}

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR fileName) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    StringAnswer a = ReadString(section, key, defaultValue, fileName);
    DWORD error = GetLastError();
    DWORD n = a.isList ? CopyList<char16_t>(a.list, buffer, size)
                       : CopyValue<char16_t>(a.value, buffer, size);
    SetLastError(error);
    return n;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string s = WideFrom(section), k = WideFrom(key), d = WideFrom(defaultValue),
                   f = WideFrom(fileName);
    StringAnswer a = ReadString(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, d.c_str(),
                                fileName ? f.c_str() : nullptr);
    DWORD error = GetLastError();
    DWORD n;
    if (a.isList) {
        std::vector<std::string> list;
        for (const auto& item : a.list) {
            list.push_back(AnsiFrom(item));
        }
        n = CopyList<char>(list, buffer, size);
    } else {
        std::string value = AnsiFrom(a.value);
        n = CopyValue<char>(value, buffer, size);
    }
    SetLastError(error);
    return n;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    if (!section || !key) {
        return static_cast<UINT>(defaultValue);
    }
    StringAnswer a = ReadString(section, key, u"", fileName);
    if (a.value.empty()) {
        return static_cast<UINT>(defaultValue);
    }
    return ParseInt(a.value);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    if (!section || !key) {
        return static_cast<UINT>(defaultValue);
    }
    std::u16string s = WideFrom(section), k = WideFrom(key), f = WideFrom(fileName);
    return GetPrivateProfileIntW(s.c_str(), k.c_str(), defaultValue,
                                 fileName ? f.c_str() : nullptr);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
    if (!section) {
        if (!key && !value) {
            return TRUE; // flush: every write is on disk already
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s(section);
    if (!IniDocument::IsValidSectionName(s) || (key && !IniDocument::IsValidKeyName(key))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (tDeferDepth > 0) {
        std::string path;
        if (!ResolveIniPath(fileName, path)) {
            return FALSE;
        }
        HeldFile* held = &HoldFile(path, fileName);
        HeldWrite w;
        w.section = s;
        w.hasKey = key != nullptr;
        if (key) {
            w.key = key;
        }
        w.hasValue = value != nullptr;
        if (value) {
            w.value = FirstLine(value);
        }
        held->writes.push_back(std::move(w));
        return TRUE;
    }
    return ModifyFile(fileName,
                      [&](IniDocument& doc) {
                          if (!key) {
                              return doc.DeleteSection(s);
                          }
                          if (!value) {
                              return doc.DeleteKey(s, key);
                          }
                          return doc.SetValue(s, key, FirstLine(value));
                      })
               ? TRUE
               : FALSE;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    std::u16string s = WideFrom(section), k = WideFrom(key), v = WideFrom(value),
                   f = WideFrom(fileName);
    return WritePrivateProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr,
                                      value ? v.c_str() : nullptr, fileName ? f.c_str() : nullptr);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    if (!buffer || size == 0 || !section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::u16string> entries;
    std::string path;
    bool found = false;
    if (ResolveIniPath(fileName, path)) {
        bool exists = false;
        found = LoadForRead(path, exists)->Entries(section, entries);
    }
    DWORD n = CopyList<char16_t>(entries, buffer, size);
    SetLastError(found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return n;
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR fileName) {
    if (!section || !IniDocument::IsValidSectionName(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s(section);
    if (!entries) {
        return ModifyFile(fileName, [&](IniDocument& doc) { return doc.DeleteSection(s); }) ? TRUE
                                                                                            : FALSE;
    }
    std::vector<std::u16string> lines = SplitList(entries);
    for (auto& line : lines) {
        line = std::u16string(FirstLine(line));
        size_t first = line.find_first_not_of(u" \t");
        if (first != std::u16string::npos && line[first] == u'[') {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    return ModifyFile(fileName, [&](IniDocument& doc) { return doc.ReplaceSection(s, lines); })
               ? TRUE
               : FALSE;
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, fileName);
}
}
