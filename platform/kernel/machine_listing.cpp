// Folder listings remembered for mapping paths, the change notices that
// keep them current, and watches on files.
#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/machine_internal.h"
#include "platform/kernel/utf.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelp::platform {

using namespace machine_detail;

namespace {

std::int64_t StampNs(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Folder listings remembered for the case-insensitive lookup of path
// components, and whole mappings remembered on top of them.
//
// Every folder read is watched for change notices: the kernel queues a
// notice, while the changing call runs in whichever process makes it, for
// an entry created, removed or renamed in the folder, for a change of the
// status or security record of the folder or of an entry, and for the
// folder itself moved or removed.  A listing whose folder has had no notice
// since it was read is current without asking the file system; a mapping
// is current while every folder its walk looked in is.  The queue is read
// once per lookup, so a change another process finished before the lookup
// is always seen.
//
// Without notices (none can be had, or a folder could not be watched) a
// listing stays valid while the folder keeps its identity and its change
// and modification times; a listing read within the file system's clock
// granularity of the folder's last change is read again, so an entry
// another process adds at the same tick is still seen.
constexpr std::int64_t kStampGranularityNs = 20 * 1000000;
constexpr size_t kMaxListings = 64;  // unwatched ones hold a descriptor of their folder
constexpr size_t kMaxWatches = 1024; // watches of one notice queue before it is renewed
constexpr std::uint32_t kNoticeMask = IN_ATTRIB | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                      IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
// Added to the folder of a watched file: its entries' contents written.
// These notices leave the folder's listing current.
constexpr std::uint32_t kWriteMask = IN_MODIFY | IN_CLOSE_WRITE;

// The change-notice queue of the process.  A child made by fork shares its
// parent's queue and must never read it (the parent would miss the notices
// it took), so the child drops it and makes its own.
struct Notices {
    int fd = -1;
    bool tried = false;      // a queue was asked for since the last renewal
    std::uint64_t queue = 1; // which queue: listings of another one are not trusted
    std::unordered_map<int, std::uint64_t> count;  // notices read per watch
    std::unordered_map<int, std::uint64_t> writes; // every notice, writes too, per watch
    std::unordered_set<int> writeWatched;          // watches that also report writes
};

std::unordered_map<std::string, std::shared_ptr<const Listing>> gListings;
Notices gNotices;
std::atomic<std::uint64_t> gListingReads{0};

void NoticesAfterFork() {
    if (gNotices.fd >= 0) {
        close(gNotices.fd);
    }
    gNotices.fd = -1;
    gNotices.tried = false;
    ++gNotices.queue;
}

bool SameStamp(const Listing& l, const struct stat& st) {
    return l.dev == st.st_dev && l.ino == st.st_ino && l.mtime == StampNs(st.st_mtim) &&
           l.ctime == StampNs(st.st_ctim);
}

} // namespace

namespace machine_detail {

std::mutex gListingLock;
// Mappings by the Windows path as given, one table per pattern flag.
std::unordered_map<std::u16string, Mapped, ViewHash, std::equal_to<>> gMapped[2];
std::atomic<bool> gListingCache{true};

// Forgets every listing and mapping; renew also drops the notice queue
// with its watches (a new one is made on the next read).
void ForgetListingsLocked(bool renew) {
    gListings.clear();
    gMapped[0].clear();
    gMapped[1].clear();
    if (renew) {
        NoticesAfterFork();
        gNotices.count.clear();
        gNotices.writes.clear();
        gNotices.writeWatched.clear();
    }
}

// Reads the queued notices; false when there is no queue (then nothing is
// trusted without its times).  A queue that overflowed forgets everything.
bool ReadNoticesLocked() {
    if (!gNotices.tried && gListingCache.load(std::memory_order_relaxed)) {
        static std::once_flag registered;
        std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, NoticesAfterFork); });
        gNotices.tried = true;
        gNotices.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        gNotices.count.clear();
        gNotices.writes.clear();
        gNotices.writeWatched.clear();
        return gNotices.fd >= 0;
    }
    if (gNotices.fd < 0) {
        return false;
    }
    alignas(struct inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = read(gNotices.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return true;
        }
        if (n <= 0) {
            ForgetListingsLocked(true);
            gNotices.tried = true; // the queue failed: times decide from now on
            return false;
        }
        for (size_t at = 0; at + sizeof(struct inotify_event) <= static_cast<size_t>(n);) {
            struct inotify_event e {};
            std::memcpy(&e, buf + at, sizeof e);
            if (e.mask & IN_Q_OVERFLOW) {
                ForgetListingsLocked(true);
                return false;
            }
            if (e.mask & ~kWriteMask) {
                ++gNotices.count[e.wd];
            }
            ++gNotices.writes[e.wd];
            at += sizeof e + e.len;
        }
        // A read that left room for the largest notice emptied the queue.
        if (static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buf) {
            return true;
        }
    }
}

// The folder has had no notice since it was read.
bool Unchanged(const Listing& l) {
    if (l.watch < 0 || l.queue != gNotices.queue || gNotices.fd < 0) {
        return false;
    }
    auto it = gNotices.count.find(l.watch);
    return (it == gNotices.count.end() ? 0 : it->second) == l.notices;
}

// The listing of the folder dir, whose status is st; null when it cannot be read.
std::shared_ptr<const Listing> ListingOfLocked(const std::string& dir, const struct stat& st) {
    bool cache = gListingCache.load(std::memory_order_relaxed);
    if (cache) {
        auto it = gListings.find(dir);
        if (it != gListings.end()) {
            const Listing& l = *it->second;
            if (l.dev == st.st_dev && l.ino == st.st_ino &&
                (Unchanged(l) ||
                 (l.watch < 0 && SameStamp(l, st) && l.ctime < l.readAt - kStampGranularityNs &&
                  l.mtime < l.readAt - kStampGranularityNs))) {
                return it->second;
            }
        }
    }
    auto l = std::make_shared<Listing>();
    l->path = dir;
    l->readAt = NowNs();
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat now {};
    if (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        close(fd);
        return nullptr;
    }
    gListingReads.fetch_add(1, std::memory_order_relaxed);
    // Watched before it is read, so that a change made while it is read
    // leaves a notice.
    if (cache && gNotices.fd >= 0) {
        if (gNotices.count.size() >= kMaxWatches) {
            ForgetListingsLocked(true);
            ReadNoticesLocked();
        }
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        int watch =
            gNotices.fd >= 0 ? inotify_add_watch(gNotices.fd, self, kNoticeMask | IN_MASK_ADD) : -1;
        if (watch >= 0) {
            l->watch = watch;
            l->queue = gNotices.queue;
            l->notices = gNotices.count[watch];
        }
    }
    if (l->watch < 0) {
        l->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    char record[4096];
    ssize_t n = fgetxattr(fd, kSecurityAttribute, record, sizeof record);
    if (n >= 0) {
        l->hasRecord = true;
        l->record.assign(record, static_cast<size_t>(n));
    }
    l->dev = now.st_dev;
    l->ino = now.st_ino;
    l->mtime = StampNs(now.st_mtim);
    l->ctime = StampNs(now.st_ctim);
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return nullptr;
    }
    while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) {
            continue;
        }
        auto& entry = l->exact[e->d_name];
        entry.name = e->d_name;
        entry.ino = e->d_ino;
        entry.type = e->d_type;
    }
    for (const auto& [name, entry] : l->exact) {
        std::u16string wide;
        if (Utf8ToUtf16(name, wide)) {
            l->folded.emplace(Listing::Folded(wide), &entry);
        }
    }
    closedir(d);
    if (!cache) {
        return l;
    }
    if (gListings.size() >= kMaxListings) {
        gListings.clear();
    }
    gListings[dir] = l;
    return l;
}

// The status of the folder at path, which its parent's listing says is the
// inode ino (0: a drive folder, whose parent is the root): taken from its
// remembered listing when that has had no notice, else through the
// remembered descriptor of the same folder, else through the path.
bool StatFolderLocked(const std::string& path, ino_t ino, struct stat& st) {
    if (gListingCache.load(std::memory_order_relaxed)) {
        auto it = gListings.find(path);
        if (it != gListings.end() && (ino == 0 || it->second->ino == ino)) {
            const Listing& l = *it->second;
            if (Unchanged(l)) {
                st = {};
                st.st_mode = S_IFDIR;
                st.st_dev = l.dev;
                st.st_ino = l.ino;
                return true;
            }
            if (ino != 0 && l.fd >= 0 && fstat(l.fd, &st) == 0 && st.st_ino == ino) {
                return true;
            }
        }
    }
    return lstat(path.c_str(), &st) == 0;
}

} // namespace machine_detail

void SetPathListingCache(bool on) {
    gListingCache.store(on);
    std::lock_guard<std::mutex> lock(gListingLock);
    ForgetListingsLocked(true);
}

std::uint64_t PathListingReads() {
    return gListingReads.load(std::memory_order_relaxed);
}

struct FileWatch {
    std::vector<std::shared_ptr<const Listing>> chain; // the folders of the mapping
    int watch = -1;                                    // the file's folder's watch
    std::uint64_t queue = 0;                           // the notice queue it belongs to
    std::uint64_t notices = 0;                         // every notice of that watch, when armed
};

std::shared_ptr<const FileWatch> WatchFile(std::u16string_view winPath,
                                           const std::string& hostPath) {
    std::string mapped;
    auto watch = WatchMappedFile(winPath, mapped);
    return mapped == hostPath ? watch : nullptr;
}

std::shared_ptr<const FileWatch> WatchMappedFile(std::u16string_view winPath,
                                                 std::string& hostPath) {
    if (!MapPath(winPath, hostPath)) {
        hostPath.clear();
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gListingLock);
    // The mapping just read the notice queue: a notice queued since is
    // counted at the next check against the counts taken here.
    if (gNotices.fd < 0) {
        return nullptr;
    }
    auto it = gMapped[0].find(winPath);
    if (it == gMapped[0].end() || !it->second.file || it->second.host != hostPath ||
        it->second.chain.empty()) {
        return nullptr;
    }
    for (const auto& l : it->second.chain) {
        if (!Unchanged(*l)) {
            return nullptr;
        }
    }
    const Listing& folder = *it->second.chain.back();
    if (hostPath.size() <= folder.path.size() + 1 ||
        hostPath.compare(0, folder.path.size(), folder.path) != 0 ||
        hostPath[folder.path.size()] != '/' ||
        hostPath.find('/', folder.path.size() + 1) != std::string::npos) {
        return nullptr;
    }
    if (!gNotices.writeWatched.count(folder.watch)) {
        // The same folder, since its watch has had no notice: adding to its
        // mask gives the same watch back.
        int watch = inotify_add_watch(gNotices.fd, folder.path.c_str(),
                                      kNoticeMask | kWriteMask | IN_MASK_ADD);
        if (watch != folder.watch) {
            return nullptr;
        }
        gNotices.writeWatched.insert(watch);
    }
    auto w = std::make_shared<FileWatch>();
    w->chain = it->second.chain;
    w->watch = folder.watch;
    w->queue = gNotices.queue;
    w->notices = gNotices.writes[folder.watch];
    return w;
}

bool FileUnchanged(const FileWatch& w) {
    std::lock_guard<std::mutex> lock(gListingLock);
    if (!ReadNoticesLocked() || w.queue != gNotices.queue) {
        return false;
    }
    for (const auto& l : w.chain) {
        if (!Unchanged(*l)) {
            return false;
        }
    }
    auto it = gNotices.writes.find(w.watch);
    return (it == gNotices.writes.end() ? 0 : it->second) == w.notices;
}

} // namespace zelp::platform
