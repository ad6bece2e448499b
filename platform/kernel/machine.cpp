#include "platform/kernel/machine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine_fonts.h"
#include "platform/kernel/utf.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/openat2.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelp::platform {
namespace {

thread_local DWORD tLastError = 0;

std::mutex gRootLock;
bool gRootChecked = false;
std::string gRoot;
std::string gRootWhy;
MachineFacts gFacts;

// Folders every machine root has, relative to the root.
const char* const kTree[] = {
    "c",
    "c/windows",
    "c/windows/system32",
    "c/windows/system32/spool",
    "c/windows/system32/spool/drivers",
    "c/windows/system32/spool/drivers/x64",
    "c/windows/system32/spool/drivers/x64/3",
    "c/windows/temp",
    "c/program files",
    "c/programdata",
    "c/users",
};

bool MakeDir(const std::string& path, std::string* why) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
        return true;
    }
    if (why) {
        *why = "cannot create " + path + ": " + std::strerror(errno);
    }
    return false;
}

bool IsDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& text, std::uint32_t& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFul) {
        return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool IsPatternChar(char16_t c) {
    return c == u'*' || c == u'?';
}

bool IsInvalidNameChar(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'*' ||
           c == u'?';
}

} // namespace

char16_t FoldChar(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c < 0x80) {
        return c;
    }
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A)) {
        return static_cast<char16_t>(c >= 0xFF41 ? c - 0x20 : c - 0x20);
    }
    if (c >= 0x450 && c <= 0x45F) {
        return static_cast<char16_t>(c - 0x50);
    }
    if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        return static_cast<char16_t>(c - 1);
    }
    return c;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i])) {
            return false;
        }
    }
    return true;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCode = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kFirstLow = 0xDC00, kLastSurrogate = 0xDFFF;
constexpr char32_t kPlaneOne = 0x10000;

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < kPlaneOne) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// With replace, what cannot be converted becomes U+FFFD; without, the
// conversion stops there and answers false.
bool ToUtf8(std::u16string_view in, std::string& out, bool replace) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= kFirstSurrogate && c < kFirstLow) {
            if (i + 1 < in.size() && in[i + 1] >= kFirstLow && in[i + 1] <= kLastSurrogate) {
                c = kPlaneOne + ((c - kFirstSurrogate) << 10) + (in[i + 1] - kFirstLow);
                ++i;
            } else if (replace) {
                c = kReplacement;
            } else {
                return false;
            }
        } else if (c >= kFirstLow && c <= kLastSurrogate) {
            if (!replace) {
                return false;
            }
            c = kReplacement;
        }
        AppendUtf8(c, out);
    }
    return true;
}

bool ToUtf16(std::string_view in, std::u16string& out, bool replace) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        auto b = static_cast<unsigned char>(in[i]);
        char32_t c = 0;
        size_t n = 0;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        }
        bool ok = n != 0 && i + n <= in.size();
        for (size_t k = 1; ok && k < n; ++k) {
            auto t = static_cast<unsigned char>(in[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, kPlaneOne};
        ok = ok && c >= kMin[n] && c <= kLastCode && (c < kFirstSurrogate || c > kLastSurrogate);
        if (!ok) {
            if (!replace) {
                return false;
            }
            // One bad byte at a time, so that the text after it is kept.
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        if (c >= kPlaneOne) {
            c -= kPlaneOne;
            out += static_cast<char16_t>(kFirstSurrogate + (c >> 10));
            out += static_cast<char16_t>(kFirstLow + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return true;
}

} // namespace

bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
    return ToUtf8(in, out, false);
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
    return ToUtf16(in, out, false);
}

std::string Utf8Shown(std::u16string_view in) {
    std::string out;
    ToUtf8(in, out, true);
    return out;
}

std::u16string Utf16Shown(std::string_view in) {
    std::u16string out;
    ToUtf16(in, out, true);
    return out;
}

bool ReadFacts(const std::string& root, MachineFacts& facts, std::string* why) {
    std::ifstream in(root + "/" + kFactsFile);
    if (!in) {
        if (why) {
            *why = root + " is not a machine root (no " + kFactsFile + ")";
        }
        return false;
    }
    MachineFacts f;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        size_t eq = line.find('=');
        std::string key = Trim(line.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        std::uint32_t n = 0;
        bool number = ParseNumber(value, n);
        bool ok = true;
        if (eq == std::string::npos) {
            ok = false;
        } else if (key == "codepage") {
            ok = number;
            f.codePage = n;
        } else if (key == "lcid") {
            ok = number;
            f.userLcid = n;
        } else if (key == "uilanguage") {
            ok = number && n <= 0xFFFF;
            f.uiLanguage = static_cast<std::uint16_t>(n);
        } else if (key == "osmajor") {
            ok = number;
            f.osMajor = n;
        } else if (key == "osminor") {
            ok = number;
            f.osMinor = n;
        } else if (key == "osbuild") {
            ok = number;
            f.osBuild = n;
        } else if (key == "servicepack") {
            ok = number;
            f.servicePack = n;
        } else if (key == "producttype") {
            ok = number && n >= 1 && n <= 3;
            f.productType = n;
        } else if (key == "systemlcid") {
            ok = number;
            f.systemLcid = n;
        } else if (key == "is64bit") {
            ok = number && n <= 1;
            f.is64Bit = n != 0;
        } else if (key == "administrator") {
            ok = number && n <= 1;
            f.administrator = n != 0;
        } else if (key == "terminalserver") {
            ok = number && n <= 1;
            f.terminalServer = n != 0;
        } else if (key == "screenwidth") {
            ok = number && n >= 320 && n <= 16384;
            f.screenWidth = n;
        } else if (key == "screenheight") {
            ok = number && n >= 200 && n <= 16384;
            f.screenHeight = n;
        } else if (key == "palettedisplay") {
            ok = number && n <= 1;
            f.paletteDisplay = n != 0;
        } else if (key == "taskbarheight") {
            ok = number && n <= 400;
            f.taskbarHeight = n;
        } else if (key == "visualstyles") {
            ok = number && n <= 1;
            f.visualStyles = n != 0;
        } else if (key.rfind("syscolor", 0) == 0) {
            std::uint32_t index = 0;
            ok = number && n <= 0xFFFFFF && ParseNumber(key.substr(8), index) && index <= 30;
            f.sysColors[index] = n;
        } else if (key == "username") {
            ok = Utf8ToUtf16(value, f.userName) && ValidMachineName(f.userName);
        } else if (key == "computername") {
            ok = Utf8ToUtf16(value, f.computerName) && !value.empty();
        } // unknown keys are left for newer versions
        if (!ok) {
            if (why) {
                *why = root + "/" + kFactsFile + ":" + std::to_string(lineNo) +
                       ": bad value for '" + key + "'";
            }
            return false;
        }
    }
    facts = f;
    return true;
}

bool WriteFacts(const std::string& root, const MachineFacts& facts, std::string* why) {
    if (!ValidMachineName(facts.userName)) {
        if (why) {
            *why = "the user name must be one valid file name (no separator, no \"..\")";
        }
        return false;
    }
    std::string user, computer;
    Utf16ToUtf8(facts.userName, user);
    Utf16ToUtf8(facts.computerName, computer);
    std::ostringstream s;
    s << "# Facts of this machine; the platform layer reads them at process start.\n"
      << "codepage=" << facts.codePage << "\n"
      << "lcid=0x" << std::hex << facts.userLcid << "\n"
      << "uilanguage=0x" << facts.uiLanguage << std::dec << "\n"
      << "osmajor=" << facts.osMajor << "\n"
      << "osminor=" << facts.osMinor << "\n"
      << "osbuild=" << facts.osBuild << "\n"
      << "servicepack=" << facts.servicePack << "\n"
      << "producttype=" << facts.productType << "\n"
      << "systemlcid=0x" << std::hex << facts.systemLcid << std::dec << "\n"
      << "is64bit=" << (facts.is64Bit ? 1 : 0) << "\n"
      << "username=" << user << "\n"
      << "computername=" << computer << "\n"
      << "administrator=" << (facts.administrator ? 1 : 0) << "\n"
      << "terminalserver=" << (facts.terminalServer ? 1 : 0) << "\n"
      << "screenwidth=" << facts.screenWidth << "\n"
      << "screenheight=" << facts.screenHeight << "\n"
      << "palettedisplay=" << (facts.paletteDisplay ? 1 : 0) << "\n"
      << "taskbarheight=" << facts.taskbarHeight << "\n"
      << "visualstyles=" << (facts.visualStyles ? 1 : 0) << "\n";
    for (const auto& [index, color] : facts.sysColors)
        s << "syscolor" << std::dec << index << "=0x" << std::hex << color << std::dec << "\n";
    std::string path = root + "/" + kFactsFile;
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << s.str();
        out.flush();
        if (!out) {
            if (why) {
                *why = "cannot write " + tmp;
            }
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (why) {
            *why = "cannot replace " + path + ": " + std::strerror(errno);
        }
        return false;
    }
    return true;
}

bool MachineInit(const std::string& dir, const MachineFacts& facts, std::string* why) {
    if (dir.empty()) {
        if (why) {
            *why = "no folder given";
        }
        return false;
    }
    if (!ValidMachineName(facts.userName)) {
        if (why) {
            *why = "the user name must be one valid file name (no separator, no \"..\")";
        }
        return false;
    }
    if (!MakeDir(dir, why)) {
        return false;
    }
    for (const char* sub : kTree) {
        if (!MakeDir(dir + "/" + sub, why)) {
            return false;
        }
    }
    std::u16string user = facts.userName;
    std::string user8;
    Utf16ToUtf8(user, user8);
    if (!MakeDir(dir + "/c/users/" + user8, why) || !FillMachineFonts(dir, why)) {
        return false;
    }
    return WriteFacts(dir, facts, why);
}

const std::string& MachineRoot(std::string* why) {
    std::lock_guard<std::mutex> lock(gRootLock);
    if (!gRootChecked) {
        gRootChecked = true;
        gRoot.clear();
        gRootWhy.clear();
        gFacts = MachineFacts();
        const char* env = std::getenv(kMachineEnv);
        if (!env || !*env) {
            gRootWhy = std::string(kMachineEnv) + " is not set: it must name a machine root";
        } else {
            std::string root = env;
            while (root.size() > 1 && root.back() == '/') {
                root.pop_back();
            }
            char resolved[4096];
            if (!IsDir(root) || !realpath(root.c_str(), resolved)) {
                gRootWhy = std::string(kMachineEnv) + "=" + env + " is not a folder";
            } else if (ReadFacts(resolved, gFacts, &gRootWhy)) {
                gRoot = resolved;
            }
        }
    }
    if (why) {
        *why = gRootWhy;
    }
    return gRoot;
}

const MachineFacts& Facts() {
    MachineRoot();
    return gFacts;
}

namespace {
void ForgetPathState();
}

void MachineReset() {
    ForgetPathState();
    std::lock_guard<std::mutex> lock(gRootLock);
    gRootChecked = false;
}

namespace {

std::int64_t NowNs() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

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
constexpr size_t kMaxMapped = 256;   // remembered mappings
constexpr size_t kMaxWatches = 1024; // watches of one notice queue before it is renewed
constexpr std::uint32_t kNoticeMask = IN_ATTRIB | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                      IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
// Added to the folder of a watched file: its entries' contents written.
// These notices leave the folder's listing current.
constexpr std::uint32_t kWriteMask = IN_MODIFY | IN_CLOSE_WRITE;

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
std::mutex gListingLock;
std::unordered_map<std::string, std::shared_ptr<const Listing>> gListings;
Notices gNotices;
// Mappings by the Windows path as given, one table per pattern flag.
std::unordered_map<std::u16string, Mapped, ViewHash, std::equal_to<>> gMapped[2];
std::atomic<std::uint64_t> gListingReads{0};
std::atomic<bool> gListingCache{true};

void NoticesAfterFork() {
    if (gNotices.fd >= 0) {
        close(gNotices.fd);
    }
    gNotices.fd = -1;
    gNotices.tried = false;
    ++gNotices.queue;
}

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

bool SameStamp(const Listing& l, const struct stat& st) {
    return l.dev == st.st_dev && l.ino == st.st_ino && l.mtime == StampNs(st.st_mtim) &&
           l.ctime == StampNs(st.st_ctim);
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

// True when host (a resolved path) is a drive folder of the root or lies inside one.
bool InsideDrives(const std::string& root, const std::string& host) {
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
    target = resolved;
    return InsideDrives(root, target);
}

int gRootFd = -1;
std::string gRootFdPath;

int RootFd(const std::string& root) {
    std::lock_guard<std::mutex> lock(gRootLock);
    if (gRootFd < 0 || gRootFdPath != root) {
        if (gRootFd >= 0) {
            close(gRootFd);
        }
        gRootFd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        gRootFdPath = root;
    }
    return gRootFd;
}

// Forgets the remembered listings and the root's descriptor when the process
// switches machines (a root removed and made again is a new folder).
void ForgetPathState() {
    {
        std::lock_guard<std::mutex> lock(gListingLock);
        ForgetListingsLocked(true);
    }
    std::lock_guard<std::mutex> lock(gRootLock);
    if (gRootFd >= 0) {
        close(gRootFd);
        gRootFd = -1;
    }
    gRootFdPath.clear();
}

// Opens rel beneath dirfd one component at a time, refusing every link.
int OpenByWalk(int dirfd, const std::string& rel, int flags, mode_t mode) {
    int cur = dup(dirfd);
    size_t pos = 0;
    while (cur >= 0) {
        size_t slash = rel.find('/', pos);
        if (slash == std::string::npos) {
            int fd = openat(cur, rel.c_str() + pos, flags | O_NOFOLLOW, mode);
            int saved = errno;
            close(cur);
            errno = saved;
            return fd;
        }
        std::string part = rel.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) {
            continue;
        }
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
    std::string rel = host.substr(root.size() + 1);
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    static std::atomic<bool> noOpenat2{false};
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        long fd = syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return static_cast<int>(fd);
        }
        noOpenat2.store(true, std::memory_order_relaxed);
    }
    return OpenByWalk(rootFd, rel, flags | O_CLOEXEC, mode);
}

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

void SetPathListingCache(bool on) {
    gListingCache.store(on);
    std::lock_guard<std::mutex> lock(gListingLock);
    ForgetListingsLocked(true);
}

bool PathLevels(const std::string& host, std::vector<PathLevel>& levels) {
    levels.clear();
    const std::string& root = MachineRoot();
    if (root.empty() || !InsideDrives(root, host)) {
        return false;
    }
    std::string cur = host.substr(0, root.size() + 2);
    std::lock_guard<std::mutex> lock(gListingLock);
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

int OpenParentBeneath(const std::string& host, std::string& leaf) {
    size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash + 1 == host.size()) {
        errno = EINVAL;
        return -1;
    }
    leaf = host.substr(slash + 1);
    return OpenBeneath(host.substr(0, slash), O_PATH | O_DIRECTORY);
}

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

std::uint64_t PathListingReads() {
    return gListingReads.load(std::memory_order_relaxed);
}

namespace {

// The levels of a remembered mapping's folders, from its drive folder down.
void LevelsOf(const Mapped& m, std::vector<PathLevel>& levels) {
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
    auto& table = gMapped[(flags & kMapPattern) ? 1 : 0];
    auto it = table.find(winPath);
    if (it == table.end()) {
        return false;
    }
    for (const auto& l : it->second.chain) {
        if (!Unchanged(*l)) {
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
            levels->clear();
        }
        return true;
    }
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
        drive = static_cast<char16_t>(d + 0x20);
        pos = 2;
    }
    std::vector<std::u16string> parts;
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
        if (part.empty()) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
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
        std::shared_ptr<const Listing> listing;
        if (exists && S_ISDIR(st.st_mode)) {
            listing = ListingOfLocked(out, st);
            entry = listing ? listing->Find(name, parts[i]) : nullptr;
            if (listing) {
                mapped.chain.push_back(listing);
            }
            remember = remember && listing && listing->watch >= 0;
        }
        exists = entry != nullptr;
        collect = collect && exists && (entry->type == DT_DIR || (last && entry->type == DT_REG));
        if (exists) {
            name = entry->name;
        }
        std::string candidate = out + "/" + name;
        if (exists) {
            if (entry->type == DT_DIR && !last) {
                exists = StatFolderLocked(candidate, entry->ino, st);
            } else if (entry->type == DT_DIR || entry->type == DT_REG) {
                st.st_mode = entry->type == DT_DIR ? S_IFDIR : S_IFREG;
            } else {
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
            if (last && !(flags & kMapFollowLeaf)) {
                out = std::move(candidate);
                break;
            }
            candidate = std::move(target);
            exists = stat(candidate.c_str(), &st) == 0;
        }
        out = std::move(candidate);
    }
    file = collect && st.st_mode == S_IFREG;
    if (levels != nullptr && file) {
        LevelsOf(mapped, *levels);
    }
    if (remember && !parts.empty()) {
        auto& table = gMapped[allowPattern ? 1 : 0];
        if (table.size() >= kMaxMapped) {
            table.clear();
        }
        mapped.host = out;
        mapped.file = file;
        table.insert_or_assign(std::u16string(winPath), std::move(mapped));
    }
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

extern "C" {
void SetLastError(DWORD code) {
    zelp::platform::tLastError = code;
}
DWORD GetLastError() {
    return zelp::platform::tLastError;
}
}
