// What the machine facets share: the root's descriptor, and the folder
// listings remembered for mapping paths with the tables they live in.
// Internal to the platform library.
#pragma once

#include "platform/kernel/machine.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zelp::platform::machine_detail {

// The machine root's folder (O_PATH), opened once for the calls that open
// beneath it.
int RootFd(const std::string& root);

inline constexpr size_t kMaxMapped = 256; // remembered mappings

struct Entry {
    std::string name;
    ino_t ino = 0;
    unsigned char type = DT_UNKNOWN;
};

struct Listing {
    ~Listing() {
        if (fd >= 0) {
            close(fd);
        }
    }
    std::string path;
    int fd = -1;    // unwatched: the folder itself, for checking its times without a path walk
    int watch = -1; // the folder's watch, or -1
    std::uint64_t queue = 0;   // the notice queue the watch belongs to
    std::uint64_t notices = 0; // notices of the watch counted when the folder was read
    dev_t dev = 0;
    ino_t ino = 0;
    std::int64_t mtime = 0;
    std::int64_t ctime = 0;
    std::int64_t readAt = 0;
    bool hasRecord = false; // the folder's own security record
    std::string record;
    std::unordered_map<std::string, Entry> exact;
    std::unordered_map<std::u16string, const Entry*> folded; // first entry of each folded name

    const Entry* Find(const std::string& name, std::u16string_view wide) const {
        auto e = exact.find(name);
        if (e != exact.end()) {
            return &e->second;
        }
        auto f = folded.find(Folded(wide));
        return f != folded.end() ? f->second : nullptr;
    }
    static std::u16string Folded(std::u16string_view name) {
        std::u16string out(name);
        for (auto& c : out) {
            c = FoldChar(c);
        }
        return out;
    }
};

// A remembered mapping: its result and every listing its walk looked in.
struct Mapped {
    std::string host;
    std::vector<std::shared_ptr<const Listing>> chain;
    bool file = false; // every folder found without links, the last component a file
};

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

// Everything below is used under gListingLock.
extern std::mutex gListingLock;
// Mappings by the Windows path as given, one table per pattern flag.
extern std::unordered_map<std::u16string, Mapped, ViewHash, std::equal_to<>> gMapped[2];
extern std::atomic<bool> gListingCache;

// Forgets every listing and mapping; renew also drops the notice queue
// with its watches (a new one is made on the next read).
void ForgetListingsLocked(bool renew);
// Reads the queued notices; false when there is no queue (then nothing is
// trusted without its times).  A queue that overflowed forgets everything.
bool ReadNoticesLocked();
// The folder has had no notice since it was read.
bool Unchanged(const Listing& l);
// The listing of the folder dir, whose status is st; null when it cannot be read.
std::shared_ptr<const Listing> ListingOfLocked(const std::string& dir, const struct stat& st);
// The status of the folder at path, which its parent's listing says is the
// inode ino (0: a drive folder, whose parent is the root): taken from its
// remembered listing when that has had no notice, else through the
// remembered descriptor of the same folder, else through the path.
bool StatFolderLocked(const std::string& path, ino_t ino, struct stat& st);

} // namespace zelp::platform::machine_detail
