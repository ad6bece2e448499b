// The process cache of description images, and loading a printer's
// description from it, from the compiled file or by compiling.
#include "description/desc_cache.h"

#include "description/desc_compile.h"
#include "description/desc_compiled_file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "settings/global_mutex.h"
#include "settings/library_memory.h"
#include "settings/vocab_tables.h"

#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kModelSlotExpectedVersion = 57;

// The same file as the machine holds it: a hit whose host file still has
// this identity, size and times is answered without mapping the
// description's path again.  Any write, replacement, rename or change of
// the machine root makes it differ.  While the file's watch has had no
// change notice, the file is as it was without asking its status.
struct HostStamp {
    std::string root;
    std::string path;
    struct stat st;
    bool valid;
    std::shared_ptr<const zelp::platform::FileWatch> watch;
};

bool SameHostFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

HostStamp HostStampOf(LPCWSTR path) {
    HostStamp h{};
    h.root = zelp::platform::MachineRoot();
    if (!h.root.empty()) {
        // Armed before the status is taken, so that a later change leaves a notice.
        h.watch = zelp::platform::WatchMappedFile(path, h.path);
        h.valid = !h.path.empty() && stat(h.path.c_str(), &h.st) == 0 && S_ISREG(h.st.st_mode);
    }
    return h;
}

// What identifies one state of a description file when the host check
// above cannot answer: its last write time and size, taken from the same
// lookup of the file.  A file that cannot be looked up has no stamp, and
// no stamp matches another.
struct FileStamp {
    long long seconds;
    long nanoseconds;
    ULONGLONG size;
    bool valid;
    bool operator==(const FileStamp& other) const {
        return valid && other.valid && seconds == other.seconds &&
               nanoseconds == other.nanoseconds && size == other.size;
    }
};

FileStamp StampOf(const HostStamp& host) {
    if (!host.valid)
        return {};
    return {static_cast<long long>(host.st.st_mtim.tv_sec), host.st.st_mtim.tv_nsec,
            static_cast<ULONGLONG>(host.st.st_size), true};
}

FileStamp StampOf(LPCWSTR path) {
    return StampOf(HostStampOf(path));
}

struct DescCacheEntry {
    DescCacheEntry* next;
    DescImage* image;
    WCHAR* path; // the description file's full path
    FileStamp stamp;
    bool current; // false once a newer image of the same file was inserted
    HostStamp* host;
};

// The entry's file is, as far as the host tells, as it was when stamped.
bool StillTheSame(const DescCacheEntry& e) {
    if (e.host == nullptr || !e.host->valid || e.host->root != zelp::platform::MachineRoot())
        return false;
    if (e.host->watch != nullptr && zelp::platform::FileUnchanged(*e.host->watch))
        return true;
    auto watch = zelp::platform::WatchFile(e.path, e.host->path);
    struct stat now {};
    if (stat(e.host->path.c_str(), &now) != 0 || !SameHostFile(now, e.host->st))
        return false;
    e.host->watch = std::move(watch);
    return true;
}

// The cache and its counters are used only under the global mutex.
DescCacheEntry* g_head = nullptr;
DescCacheEntry* g_tail = nullptr;
DscLoadCounters g_counters{};

WCHAR* CopyPath(LPCWSTR path) {
    std::size_t length = lstrlenW(path);
    auto* copy = static_cast<WCHAR*>(DscAllocZeroed((length + 1) * sizeof(WCHAR)));
    if (copy != nullptr)
        lstrcpynW(copy, path, static_cast<int>(length + 1));
    return copy;
}

// The same path, ignoring case; the common prefix of equal units (usually
// the whole path) is passed over without folding.
bool SamePath(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b || lstrcmpiW(a, b) == 0;
}

DescCacheEntry* FindCurrent(LPCWSTR path) {
    for (DescCacheEntry* e = g_head; e != nullptr; e = e->next)
        if (e->current && SamePath(e->path, path))
            return e;
    return nullptr;
}

DescImage* Lookup(LPCWSTR path, const FileStamp& stamp) {
    DescCacheEntry* e = FindCurrent(path);
    return e != nullptr && e->stamp == stamp ? e->image : nullptr;
}

// A hit found by the host check alone, or null (then the full check runs).
DescImage* QuickLookup(LPCWSTR path) {
    DescCacheEntry* e = FindCurrent(path);
    return e != nullptr && StillTheSame(*e) ? e->image : nullptr;
}

void Insert(DescImage* image, LPCWSTR path, const FileStamp& stamp, const HostStamp& host) {
    if (image == nullptr || path == nullptr || path[0] == 0)
        return;
    auto* entry = static_cast<DescCacheEntry*>(DscAllocZeroed(sizeof(DescCacheEntry)));
    WCHAR* copy = entry != nullptr ? CopyPath(path) : nullptr;
    if (copy == nullptr) {
        // Without an entry the image cannot be kept; contexts may still be
        // using it, so it stays allocated (a leak only when memory ran out).
        DscFreeMemory(entry);
        return;
    }
    // An image of an older state of the file stays allocated (contexts may
    // refer to it) but is never found again.
    if (DescCacheEntry* old = FindCurrent(path))
        old->current = false;
    *entry = {nullptr, image, copy, stamp, true, new (std::nothrow) HostStamp(host)};
    if (g_tail != nullptr)
        g_tail->next = entry;
    else
        g_head = entry;
    g_tail = entry;
}

bool EqualVersion(const WCHAR* a, const WCHAR* b) {
    return a != nullptr && b != nullptr && lstrcmpiW(a, b) == 0;
}

// The FileVersion of a flattened image's header, terminated.
void HeaderVersion(const void* image, WCHAR* version) {
    std::memcpy(version, image, 15 * sizeof(WCHAR));
    version[14] = 0;
}

} // namespace

const WCHAR* DscExpectedVersion(SettingContext* ctx) {
    const ModelSlot* model = ctx != nullptr && ctx->model != nullptr
                                 ? static_cast<const ModelSlot*>(ctx->model)
                                 : StgGetModelTemplate();
    const WCHAR* text = model != nullptr ? model[kModelSlotExpectedVersion].text : nullptr;
    return text != nullptr ? text : u"";
}

DescImage* DscCompileImage(SettingContext* ctx, LPCWSTR dataPath, BOOL writeAllowed) {
    if (dataPath == nullptr)
        return nullptr;
    DWORD size = 0;
    DscCompileListing listing{};
    DescParseState* state = DscCompileDescription(dataPath, nullptr, &listing);
    if (state != nullptr &&
        (listing.refused != 0 || listing.unclosedLine != 0 || listing.notTextLine != 0)) {
        // A description with a statement the compiler refused (cut short,
        // damaged or written wrong) or a byte no text holds is not used:
        // printing with it would lose what the refused statements carry,
        // and the compiled file of the good description stays as it was.
        DscFreeParseState(state);
        ++g_counters.descriptionsRefused;
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    void* image = DscBuildImage(state, &size);
    if (image == nullptr)
        return nullptr;
    ++g_counters.compiles;
    DscRelocationPlan plan{};
    if (!DscCheckImage(image, size, &plan)) {
        DscFreeMemory(image);
        return nullptr;
    }
    WCHAR version[15];
    HeaderVersion(image, version);
    if (writeAllowed && (ctx == nullptr || EqualVersion(version, DscExpectedVersion(ctx))) &&
        DscWriteBcsFile(image, dataPath))
        ++g_counters.filesWritten;
    DscApplyRelocation(image, &plan);
    return static_cast<DescImage*>(image);
}

DescImage* DscLoadDescription(SettingContext* ctx) {
    if (ctx == nullptr)
        return nullptr;
    StgLockGlobalMutex(ctx);
    DescImage* result = nullptr;
    WCHAR* path = DscGetDataFileName(ctx->driverPrinter);
    if (path != nullptr) {
        result = QuickLookup(path);
        HostStamp host{};
        FileStamp stamp{};
        if (result == nullptr) {
            // Both stamps are taken before the file is read, so that a
            // change made while it is read is seen by the next lookup.
            host = HostStampOf(path);
            stamp = StampOf(host);
            result = Lookup(path, stamp);
        }
        if (result != nullptr) {
            ++g_counters.cacheHits;
        } else {
            BOOL writeAllowed = TRUE;
            DWORD size = 0;
            WCHAR probed[15] = {};
            if (void* bcs = DscReadBcsFile(path, &size, probed)) {
                writeAllowed = EqualVersion(probed, DscExpectedVersion(ctx));
                WCHAR stored[15];
                HeaderVersion(bcs, stored);
                if (writeAllowed && EqualVersion(stored, probed)) {
                    if (DscRelocateImage(bcs)) {
                        result = static_cast<DescImage*>(bcs);
                        ++g_counters.fileLoads;
                    } else {
                        // Damaged or planted: compiled afresh and replaced.
                        ++g_counters.filesRefused;
                        DscFreeMemory(bcs);
                    }
                } else {
                    DscFreeMemory(bcs);
                    DscDeleteBcsFile(path);
                }
            }
            if (result == nullptr)
                result = DscCompileImage(ctx, path, writeAllowed);
            Insert(result, path, stamp, host);
        }
        DscFreeMemory(path);
    }
    StgUnlockGlobalMutex(ctx);
    return result;
}

DescImage* DscCacheLookup(LPCWSTR dataPath) {
    return dataPath != nullptr ? Lookup(dataPath, StampOf(dataPath)) : nullptr;
}

void DscCacheInsert(DescImage* image, LPCWSTR dataPath) {
    if (dataPath != nullptr) {
        HostStamp host = HostStampOf(dataPath);
        Insert(image, dataPath, StampOf(host), host);
    }
}

void DscFreeImageCache() {
    DescCacheEntry* e = g_head;
    while (e != nullptr) {
        DescCacheEntry* next = e->next;
        DscFreeMemory(e->image);
        DscFreeMemory(e->path);
        delete e->host;
        DscFreeMemory(e);
        e = next;
    }
    g_head = g_tail = nullptr;
    g_counters = {};
}

DscLoadCounters DscGetLoadCounters() {
    return g_counters;
}

const WCHAR* DscGetUiResDllName(SettingContext* ctx) {
    if (ctx == nullptr || ctx->description == nullptr)
        return nullptr;
    return DscImageUiResDllName(ctx->description);
}
