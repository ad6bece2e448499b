// The files under the profile functions: reading them through a cache of
// parsed documents, rewriting them beside the old file under a folder lock,
// and the writes a thread holds back until it ends its deferred writes.
#include "platform/kernel/clock.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/profile_internal.h"
#include "platform/kernel/profile_stamp.h"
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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zelp::platform {

using namespace profile_detail;

namespace {

// Files larger than this are not ini files; they read as empty.
constexpr off_t kMaxFileSize = 256 * 1024 * 1024;
// File times may lag the clock by up to a scheduler tick: a file changed
// less than this before it was read may change again without a new time.
constexpr std::int64_t kTimeGranularityNs = 50'000'000;
constexpr size_t kCacheEntries = 64;

std::atomic<bool> gWriteInterrupt{false};
std::atomic<std::uint64_t> gParseCount{0};
std::atomic<std::uint64_t> gLookupCount{0};
std::atomic<std::uint64_t> gTempCounter{0};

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
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return fallback;
    }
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
    bool digested = false; // digest holds the digest of bytes
    std::uint64_t digest = 0;
    std::uint64_t rewrite = 0; // the process's rewrite that wrote bytes; 0: read
};

std::mutex gCacheLock;
std::unordered_map<std::string, CacheEntry> gCache;
std::uint64_t gUseClock = 0;
// How often this process replaced each file, by path (never forgotten).
std::unordered_map<std::string, std::uint64_t> gRewrites;

std::uint64_t Digest(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// The digest of an entry's bytes, worked out once per text.
std::uint64_t EntryDigest(CacheEntry& e) {
    if (!e.digested) {
        e.digest = Digest(e.bytes);
        e.digested = true;
    }
    return e.digest;
}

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

bool IsKeySet(const HeldWrite& w) {
    return !w.wholeText && w.hasKey && w.hasValue;
}

// Replays held writes in their order; a run of key writes to one section is
// applied as one batch, so a rewrite costs one pass over the document
// however many keys it adds.
bool ApplyHeldWrites(IniDocument& doc, const std::vector<HeldWrite>& writes) {
    bool changed = false;
    std::vector<std::pair<std::u16string, std::u16string>> run;
    for (size_t i = 0; i < writes.size();) {
        const HeldWrite& w = writes[i];
        if (!IsKeySet(w)) {
            changed = ApplyHeld(doc, w) || changed;
            ++i;
            continue;
        }
        run.clear();
        size_t end = i;
        for (; end < writes.size() && IsKeySet(writes[end]) && writes[end].section == w.section;
             ++end) {
            run.emplace_back(writes[end].key, writes[end].value);
        }
        changed = doc.SetValues(w.section, run) || changed;
        i = end;
    }
    return changed;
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
              std::string bytes, std::shared_ptr<const IniDocument> doc,
              std::uint64_t rewrite = 0) {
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
    if (e.bytes != bytes) {
        e.digested = false;
        e.rewrite = 0;
    }
    if (rewrite != 0) {
        e.rewrite = rewrite;
    }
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

// A document to edit for the bytes of a file: the remembered one when it
// was read from the same bytes, taken out of the cache when nobody else
// holds it and copied otherwise; both cost less than a parse.
std::shared_ptr<IniDocument> EditableDocument(const std::string& path, const std::string& bytes,
                                              UINT codePage) {
    std::shared_ptr<const IniDocument> known;
    {
        std::lock_guard<std::mutex> lock(gCacheLock);
        auto it = gCache.find(path);
        if (it != gCache.end() && it->second.codePage == codePage && it->second.bytes == bytes) {
            if (it->second.doc.use_count() == 1) {
                // Only the cache holds it, and nobody can take it while the
                // lock is held: it is edited in place.
                auto taken = std::const_pointer_cast<IniDocument>(std::move(it->second.doc));
                gCache.erase(it);
                return taken;
            }
            known = it->second.doc;
        }
    }
    if (known != nullptr) {
        return std::make_shared<IniDocument>(*known);
    }
    gParseCount.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<IniDocument>(IniDocument::Parse(bytes, codePage));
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

// Documents this thread read inside its read scope, by path.
struct PinnedDocument {
    std::shared_ptr<const IniDocument> doc;
    bool exists = false;
};
thread_local int tReadScopeDepth = 0;
thread_local std::unordered_map<std::string, PinnedDocument> tPinned;

// The document of a file for reading; inside a read scope the one read
// first in the scope.
std::shared_ptr<const IniDocument> LoadPinnedForRead(const std::string& path, bool& exists) {
    if (tReadScopeDepth == 0) {
        return LoadFileForRead(path, exists);
    }
    if (auto it = tPinned.find(path); it != tPinned.end()) {
        exists = it->second.exists;
        return it->second.doc;
    }
    auto doc = LoadFileForRead(path, exists);
    tPinned[path] = PinnedDocument{doc, exists};
    return doc;
}

bool FlushHeld(HeldFile& held);

} // namespace

namespace profile_detail {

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

thread_local int tDeferDepth = 0;

// The document of a file for reading, with this thread's held writes.
std::shared_ptr<const IniDocument> LoadForRead(const std::string& path, bool& exists) {
    auto doc = LoadPinnedForRead(path, exists);
    const HeldFile* held = tDeferDepth > 0 ? FindHeld(path) : nullptr;
    if (held == nullptr || held->writes.empty()) {
        return doc;
    }
    auto copy = std::make_shared<IniDocument>(*doc);
    ApplyHeldWrites(*copy, held->writes);
    exists = true;
    return copy;
}

} // namespace profile_detail

namespace {

// A file's new text, written beside it to take its place, under the lock of
// its folder.
struct StagedFile {
    std::string path;
    std::string leaf;
    std::shared_ptr<FolderLock> lock;
    UINT codePage = 0;
    // What the file said when read (kept as the file's when nothing changes).
    bool exists = false;
    struct stat old {};
    std::int64_t readAt = 0;
    std::string bytes;
    // The new text and document, and the temporary file that holds it ("":
    // the file already says it, nothing to write).
    std::string text;
    std::shared_ptr<IniDocument> doc;
    std::string temp;
};

// Reads the file under its folder's lock (held by the caller), lets edit
// change the document and, when the text changed, writes the new text to a
// temporary file beside it.  False with the last error when it cannot.
bool StageFile(const std::string& path, std::shared_ptr<FolderLock> lock,
               const std::function<bool(IniDocument&)>& edit, StagedFile& out) {
    out.path = path;
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    out.leaf = path.substr(slash + 1);
    out.lock = std::move(lock);
    const std::string& leaf = out.leaf;
    if (out.lock->fd() < 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const FolderLock& held = *out.lock;
    RemoveStaleTemps(held.fd(), leaf);
    out.codePage = GetACP();
    out.readAt = NowNs();
    ReadResult r = ReadFile(path, out.bytes, out.old);
    if (r == ReadResult::Failed) {
        SetLastError(ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
        return false;
    }
    out.exists = r == ReadResult::Ok;
    const bool exists = out.exists;
    const struct stat& old = out.old;
    // A read-only file (no write bit: FILE_ATTRIBUTE_READONLY) is refused
    // whoever writes, as Windows refuses it.
    if (exists ? ((old.st_mode & 0222) == 0 || !FileAccessAllowed(path, FILE_WRITE_DATA) ||
                  faccessat(held.fd(), leaf.c_str(), W_OK, AT_EACCESS) != 0)
               : !FileCreateAllowed(path, false)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    out.doc = EditableDocument(path, out.bytes, out.codePage);
    if (!edit(*out.doc)) {
        return true; // nothing to change: the file already says it
    }
    out.text = out.doc->Serialize();

    std::string temp = TempName(leaf, getpid(), gTempCounter.fetch_add(1));
    mode_t mode = exists ? (old.st_mode & 07777) : 0666;
    int fd = openat(held.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, ERROR_WRITE_FAULT));
        return false;
    }
    // Written through to the file, as the profile functions write, but not
    // forced to the device: the rename makes the new text take the old one's
    // place whole, so a process that ends at any point leaves one or the
    // other, and every reader in any process sees the new one at once.
    bool ok = (!exists || fchmod(fd, mode) == 0) && WriteAll(fd, out.text);
    if (gWriteInterrupt.load()) {
        _exit(3); // the process ends before the new file takes the old one's place
    }
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // The new file takes the old one's stored owner and access list, as a
    // replaced file keeps them; a first one gets its creator as owner.
    if (ok) {
        const std::string written = folder + "/" + temp;
        ok = exists ? KeepStoredSecurity(path, written) : ApplyCreatorOwner(written, false);
        if (!ok) {
            saved = EACCES;
        }
    }
    if (!ok) {
        unlinkat(held.fd(), temp.c_str(), 0);
        Forget(path);
        SetLastError(ErrorFromErrno(saved, ERROR_WRITE_FAULT));
        return false;
    }
    out.temp = std::move(temp);
    return true;
}

// Removes a staged file's temporary file: the file stays as it was.
void DropStaged(StagedFile& staged) {
    if (!staged.temp.empty()) {
        unlinkat(staged.lock->fd(), staged.temp.c_str(), 0);
        staged.temp.clear();
        Forget(staged.path);
    }
}

// Puts a staged file's new text in the file's place (or keeps the file's
// own when nothing changed).  False with the last error when it cannot.
bool FinishStaged(StagedFile& staged) {
    const std::string& path = staged.path;
    if (staged.temp.empty()) {
        if (staged.exists) {
            Remember(path, staged.old, staged.readAt, staged.codePage, std::move(staged.bytes),
                     std::move(staged.doc));
        }
        return true;
    }
    std::int64_t writtenAt = NowNs();
    if (renameat(staged.lock->fd(), staged.temp.c_str(), staged.lock->fd(), staged.leaf.c_str()) !=
        0) {
        const int saved = errno;
        DropStaged(staged);
        SetLastError(ErrorFromErrno(saved, ERROR_WRITE_FAULT));
        return false;
    }
    staged.temp.clear();
    std::uint64_t rewrite = 0;
    {
        std::lock_guard<std::mutex> count(gCacheLock);
        rewrite = ++gRewrites[path];
    }
    struct stat now {};
    if (stat(path.c_str(), &now) == 0) {
        Remember(path, now, writtenAt, staged.codePage, std::move(staged.text),
                 std::move(staged.doc), rewrite);
    } else {
        Forget(path);
    }
    return true;
}

} // namespace

namespace profile_detail {

// Reads the file under the folder lock, lets edit change the document and,
// when the text changed, replaces the file by a new one written beside it.
bool ModifyFile(LPCWSTR fileName, const std::function<bool(IniDocument&)>& edit) {
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        return false;
    }
    tPinned.erase(path); // the thread's next read sees this write
    if (HeldFile* held = tDeferDepth > 0 ? FindHeld(path) : nullptr) {
        // Held writes go first, so the file sees every write in its order.
        if (!FlushHeld(*held)) {
            return false;
        }
    }
    auto lock = std::make_shared<FolderLock>(path.substr(0, path.rfind('/')));
    if (lock->fd() < 0) {
        SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
        return false;
    }
    StagedFile staged;
    if (!StageFile(path, std::move(lock), edit, staged)) {
        return false;
    }
    return FinishStaged(staged);
}

} // namespace profile_detail

namespace {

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
    const bool ok = ModifyFile(held.fileName.c_str(),
                               [&](IniDocument& doc) { return ApplyHeldWrites(doc, writes); });
    tDeferDepth = depth;
    return ok;
}

} // namespace

namespace profile_detail {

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

} // namespace profile_detail

void SetProfileWriteInterrupt(bool on) {
    gWriteInterrupt.store(on);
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
    return ProfileEndDeferredWritesAfter(nullptr);
}

BOOL ProfileEndDeferredWritesAfter(const std::function<BOOL()>& keep) {
    if (tDeferDepth <= 0) {
        return keep ? keep() : TRUE;
    }
    if (--tDeferDepth > 0) {
        return keep ? keep() : TRUE;
    }
    std::vector<HeldFile> held = std::move(tHeld);
    tHeld.clear();
    // Every file's new text is written beside it before any takes its
    // file's place, so a write that fails (the disk full) leaves every file
    // as it was.  The folders are locked first, in one order, so that two
    // writers of the same folders never wait for each other.
    std::map<std::string, std::shared_ptr<FolderLock>> locks;
    for (const HeldFile& f : held) {
        if (!f.writes.empty()) {
            tPinned.erase(f.path);
            locks.emplace(f.path.substr(0, f.path.rfind('/')), nullptr);
        }
    }
    for (auto& [folder, lock] : locks) {
        lock = std::make_shared<FolderLock>(folder);
        if (lock->fd() < 0) {
            SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
            return FALSE;
        }
    }
    std::vector<StagedFile> staged;
    staged.reserve(held.size());
    for (const HeldFile& f : held) {
        if (f.writes.empty()) {
            continue;
        }
        staged.emplace_back();
        if (!StageFile(
                f.path, locks[f.path.substr(0, f.path.rfind('/'))],
                [&](IniDocument& doc) { return ApplyHeldWrites(doc, f.writes); }, staged.back())) {
            const DWORD error = GetLastError();
            for (StagedFile& s : staged) {
                DropStaged(s);
            }
            SetLastError(error);
            return FALSE;
        }
    }
    if (keep && !keep()) {
        const DWORD error = GetLastError();
        for (StagedFile& s : staged) {
            DropStaged(s);
        }
        SetLastError(error);
        return FALSE;
    }
    bool ok = true;
    DWORD firstError = ERROR_SUCCESS;
    for (StagedFile& s : staged) {
        if (!FinishStaged(s) && ok) {
            ok = false;
            firstError = GetLastError();
        }
    }
    if (!ok) {
        SetLastError(firstError);
    }
    return ok ? TRUE : FALSE;
}

BOOL ProfileClearLeftovers(LPCWSTR fileName) {
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        return FALSE;
    }
    const size_t slash = path.rfind('/');
    FolderLock lock(path.substr(0, slash));
    if (lock.fd() < 0) {
        SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
        return FALSE;
    }
    RemoveStaleTemps(lock.fd(), path.substr(slash + 1));
    return TRUE;
}

void ProfileBeginReadScope() {
    ++tReadScopeDepth;
}

void ProfileEndReadScope() {
    if (tReadScopeDepth > 0 && --tReadScopeDepth == 0) {
        tPinned.clear();
    }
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

bool ProfileFileStamp(LPCWSTR fileName, ProfileStamp& stamp) {
    stamp = ProfileStamp{};
    std::string path;
    struct stat st {};
    if (!ResolveIniPath(fileName, path) || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !FileAccessAllowed(path, FILE_READ_DATA)) {
        return false;
    }
    const UINT codePage = GetACP();
    // The bytes themselves: a file's times move in steps coarser than
    // writes come, and a replaced file may take its predecessor's inode.
    // The text this process last read or wrote is digested once; a file
    // that may have changed within the clock's step is read and compared
    // with it, which costs a copy of the file, not a digest.
    {
        std::lock_guard<std::mutex> lock(gCacheLock);
        auto it = gCache.find(path);
        if (it != gCache.end() && SameFile(it->second, st, codePage) &&
            it->second.mtime < it->second.readAt - kTimeGranularityNs) {
            stamp.size = static_cast<std::int64_t>(it->second.bytes.size());
            stamp.digest = EntryDigest(it->second);
            return true;
        }
    }
    std::string bytes;
    if (ReadFile(path, bytes, st) != ReadResult::Ok) {
        return false;
    }
    stamp.size = static_cast<std::int64_t>(bytes.size());
    {
        std::lock_guard<std::mutex> lock(gCacheLock);
        auto it = gCache.find(path);
        if (it != gCache.end() && it->second.bytes == bytes) {
            stamp.digest = EntryDigest(it->second);
            return true;
        }
    }
    stamp.digest = Digest(bytes);
    return true;
}

bool ProfileRewriteStamp(LPCWSTR fileName, std::uint64_t rewrite, ProfileStamp& stamp) {
    stamp = ProfileStamp{};
    std::string path;
    if (rewrite == 0 || !ResolveIniPath(fileName, path)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(gCacheLock);
        auto it = gCache.find(path);
        if (it == gCache.end() || it->second.rewrite != rewrite) {
            return false;
        }
    }
    // The file still holds that text when its stamp is the text's; the
    // stamp's own check of the file decides.
    ProfileStamp now;
    if (!ProfileFileStamp(fileName, now)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(gCacheLock);
    auto it = gCache.find(path);
    if (it == gCache.end() || it->second.rewrite != rewrite ||
        static_cast<std::int64_t>(it->second.bytes.size()) != now.size ||
        EntryDigest(it->second) != now.digest) {
        return false;
    }
    stamp = now;
    return true;
}

std::uint64_t ProfileRewriteCount(LPCWSTR fileName) {
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(gCacheLock);
    auto it = gRewrites.find(path);
    return it == gRewrites.end() ? 0 : it->second;
}

} // namespace zelp::platform
