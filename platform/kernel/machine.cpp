// The machine root and its facts, names compared without case, and text
// between UTF-16 and UTF-8.
#include "platform/kernel/machine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine_fonts.h"
#include "platform/kernel/machine_internal.h"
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

using namespace machine_detail;

namespace {

// Keeps the process's idea of its machine root and converts and compares names for the rest of the
// platform. MachineInit builds the folder tree, the profile folder and the fonts, then writes the
// facts file. MachineRoot later takes the root from the environment, reads that file through
// ReadFacts and caches the outcome, good or bad, until MachineReset; Facts goes through it first.
// The root, its facts and its descriptor share gRootLock, while the last error code belongs to
// each thread. ReadFacts and WriteFacts rely on the strict UTF conversions, and the Shown variants
// replace bad input instead of failing.
thread_local DWORD tLastError = 0;

// Guards the four values below and also gRootFd with gRootFdPath further down. It is not
// recursive, so no function holding it may call MachineRoot, Facts or RootFd.
std::mutex gRootLock;
// Set once a check has been made, even a failed one; an empty gRoot is what marks the failure.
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
    // An existing folder counts as success, so MachineInit can run again over a tree that is
    // already there. Only the last component is created; the parent must exist.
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
    // stat follows links, so a link to a folder passes as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host folder of a user's profile: the one already there whose name
// matches without regard to case (account names are not case-sensitive),
// else one of the name as given.
std::string ProfileFolder(const std::string& dir, const std::u16string& user) {
    const std::string users = dir + "/c/users/";
    std::string user8;
    Utf16ToUtf8(user, user8);
    // A users folder that cannot be opened gives a null pointer, for which closedir is not called;
    // the loop is then skipped and the name as given is used.
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(users.c_str()), closedir);
    for (dirent* e = folder ? readdir(folder.get()) : nullptr; e != nullptr;
         e = readdir(folder.get())) {
        std::u16string name;
        // Entries that are not valid UTF-8 cannot match and are passed over. With "User" on disk,
        // asking for "USER" gives the existing folder rather than a second one.
        if (Utf8ToUtf16(e->d_name, name) && EqualNoCase(name, user) && IsDir(users + e->d_name)) {
            return users + e->d_name;
        }
    }
    return users + user8;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) {
        return {};
    }
    // A character outside the set is known to exist here, so the search succeeds. For "  a b " b
    // is 2 and e is 4, giving three characters, "a b". Stripping "\r" lets a facts file with CRLF
    // line ends read the same.
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& text, std::uint32_t& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtoul reports overflow only through errno, which it leaves alone on success, so an old
    // error must be cleared first.
    errno = 0;
    // Base 0 takes the prefix into account: "0x409" gives 1033 and "1033" the same, but a leading
    // zero means octal, so "010" is 8. WriteFacts depends on this for its hexadecimal values.
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    // Anything left after the digits refuses the whole text, and the upper limit matters where
    // unsigned long has 64 bits. out is untouched on failure.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFul) {
        return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

} // namespace

// Folds towards upper case by fixed ranges, so the answer does not vary with the process locale.
// One unit gives exactly one unit, and surrogates come back unchanged. Both sides of a comparison,
// and keys such as those Listing::Folded makes, must go through this same function.
char16_t FoldChar(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c < 0x80) {
        return c;
    }
    // Lower and upper case lie 0x20 apart in these blocks: 0xE9 becomes 0xC9. The division sign
    // 0xF7 is left out because it would turn into the multiplication sign 0xD7, and final sigma
    // 0x3C2 because 0x3A2 is not a letter.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A)) {
        return static_cast<char16_t>(c >= 0xFF41 ? c - 0x20 : c - 0x20);
    }
    // These Cyrillic letters lie 0x50 from their capitals: 0x451 becomes 0x401.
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
    // Folding never changes the length, so names of different sizes cannot be equal.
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
// High surrogates run from kFirstSurrogate up to just below kFirstLow, low ones from kFirstLow to
// kLastSurrogate.
constexpr char32_t kFirstSurrogate = 0xD800, kFirstLow = 0xDC00, kLastSurrogate = 0xDFFF;
constexpr char32_t kPlaneOne = 0x10000;

} // namespace

// Does not check c: the caller must pass a code point up to U+10FFFF that is no surrogate, as
// ToUtf8 does. The lead byte carries the top bits and each later byte six more, so U+20AC becomes
// E2 82 AC.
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

namespace {

// With replace, what cannot be converted becomes U+FFFD; without, the
// conversion stops there and answers false.
bool ToUtf8(std::u16string_view in, std::string& out, bool replace) {
    // On a false return out holds whatever was converted before the bad unit, so callers must go
    // by the result and not by out.
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= kFirstSurrogate && c < kFirstLow) {
            if (i + 1 < in.size() && in[i + 1] >= kFirstLow && in[i + 1] <= kLastSurrogate) {
                // Each half supplies ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D <<
                // 10) + 0x200, which is 0x1F600. The extra step of i skips the low half just used.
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
    // A UTF-16 unit comes from at least one byte, replacements included, so this room is enough
    // for the whole result.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        auto b = static_cast<unsigned char>(in[i]);
        char32_t c = 0;
        // Stays 0 for a byte that cannot start a sequence, such as a stray continuation byte, and
        // is then refused below.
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
        // The length is checked before the loop reads on, so a sequence cut off at the end of the
        // text is refused without reading past it.
        bool ok = n != 0 && i + n <= in.size();
        for (size_t k = 1; ok && k < n; ++k) {
            auto t = static_cast<unsigned char>(in[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // Smallest code point that needs a sequence of each length, indexed by n. C0 AF decodes to
        // 0x2F, below the 0x80 required for two bytes, so the overlong form is refused. Encoded
        // surrogates and values above kLastCode fail here too.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, kPlaneOne};
        ok = ok && c >= kMin[n] && c <= kLastCode && (c < kFirstSurrogate || c > kLastSurrogate);
        if (!ok) {
            if (!replace) {
                return false;
            }
            // One bad byte at a time, so that the text after it is kept.
            out += static_cast<char16_t>(kReplacement);
            // The scan resumes at the very next byte: E2 82 41 gives two replacement characters
            // and then "A".
            ++i;
            continue;
        }
        if (c >= kPlaneOne) {
            // The reverse of the pairing in ToUtf8: 0x1F600 leaves 0xF600, whose upper ten bits
            // give D83D and lower ten DE00.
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
    // The result can be ignored because with replace set the conversion has no failing path.
    ToUtf8(in, out, true);
    return out;
}

std::u16string Utf16Shown(std::string_view in) {
    std::u16string out;
    ToUtf16(in, out, true);
    return out;
}

namespace {

// A key of the facts file as an error shows it: printable ASCII as it is,
// every other byte as \\xNN, so a damaged file cannot drive the terminal.
std::string ShownKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : key) {
        // char may be signed; without the cast a byte above 0x7F would give a negative index into
        // kHex.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

} // namespace

// All or nothing: facts is assigned only after every line has passed, so on failure the caller's
// value stays as it was. Keys are matched exactly, and when one is repeated the last line wins.
bool ReadFacts(const std::string& root, MachineFacts& facts, std::string* why) {
    std::ifstream in(root + "/" + kFactsFile);
    if (!in) {
        if (why) {
            *why = root + " is not a machine root (no " + kFactsFile + ")";
        }
        return false;
    }
    // Starts from the defaults of MachineFacts, which stand for every key the file does not
    // mention.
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
        // Without '=' the whole line becomes the key, so that the error can name it.
        std::string key = Trim(line.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        std::uint32_t n = 0;
        // Tried for every key before its meaning is known; the text keys simply ignore the
        // outcome. A failed parse leaves n at 0, and the values stored from it below vanish with
        // f.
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
            // The index is part of the key: "syscolor5" sets entry 5. A bare "syscolor" has no
            // digits and is refused.
            std::uint32_t index = 0;
            ok = number && n <= 0xFFFFFF && ParseNumber(key.substr(8), index) && index <= 30;
            f.sysColors[index] = n;
        } else if (key == "username") {
            // The name becomes a folder under c/users, so it must be a valid single component and
            // not just valid UTF-8.
            ok = Utf8ToUtf16(value, f.userName) && ValidMachineName(f.userName);
        } else if (key == "computername") {
            ok = Utf8ToUtf16(value, f.computerName) && !value.empty();
        } // unknown keys are left for newer versions
        if (!ok) {
            if (why) {
                *why = root + "/" + kFactsFile + ":" + std::to_string(lineNo) +
                       ": bad value for '" + ShownKey(key) + "'";
            }
            return false;
        }
    }
    facts = f;
    return true;
}

bool WriteFacts(const std::string& root, const MachineFacts& facts, std::string* why) {
    // Refused before anything is written, by the same test ReadFacts applies, so a stored user
    // name can be read back.
    if (!ValidMachineName(facts.userName)) {
        if (why) {
            *why = "the user name must be one valid file name (no separator, no \"..\")";
        }
        return false;
    }
    std::string user, computer;
    Utf16ToUtf8(facts.userName, user);
    Utf16ToUtf8(facts.computerName, computer);
    // std::hex stays in force until std::dec, so each hexadecimal value must be followed by a
    // switch back before the next decimal one; otherwise osbuild 7601 would be written as 1db1
    // with no prefix.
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
    // Written beside the target so that the rename stays within one file system and replaces the
    // file in one step; a reader finds the old facts or the new ones, not half of them.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << s.str();
        // Pushes the buffered text out now, so that a full disk shows in the stream state before
        // the rename.
        out.flush();
        if (!out) {
            // Saved at once, because closing and removing the file may change errno.
            const int error = errno;
            out.close();
            std::remove(tmp.c_str()); // a file cut short is nobody's
            if (why) {
                *why = "cannot write " + tmp +
                       (error != 0 ? ": " + std::string(std::strerror(error)) : "");
            }
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(tmp.c_str());
        if (why) {
            *why = "cannot replace " + path + ": " + std::strerror(error);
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
    // Checked before the first folder is made, so a bad name leaves nothing behind on disk.
    if (!ValidMachineName(facts.userName)) {
        if (why) {
            *why = "the user name must be one valid file name (no separator, no \"..\")";
        }
        return false;
    }
    if (!MakeDir(dir, why)) {
        return false;
    }
    // kTree lists parents before children, which MakeDir needs as it creates one level at a time.
    for (const char* sub : kTree) {
        if (!MakeDir(dir + "/" + sub, why)) {
            return false;
        }
    }
    // Needs the tree: ProfileFolder searches c/users and the font folder goes into c/windows.
    if (!MakeDir(ProfileFolder(dir, facts.userName), why) || !FillMachineFonts(dir, why)) {
        return false;
    }
    // Comes last, so that a new folder whose setup failed midway has no facts file and MachineRoot
    // refuses it.
    return WriteFacts(dir, facts, why);
}

const std::string& MachineRoot(std::string* why) {
    std::lock_guard<std::mutex> lock(gRootLock);
    if (!gRootChecked) {
        // Set before the checks, so a failure is remembered as well; a later change of the
        // environment variable goes unnoticed until MachineReset.
        gRootChecked = true;
        gRoot.clear();
        gRootWhy.clear();
        gFacts = MachineFacts();
        const char* env = std::getenv(kMachineEnv);
        if (!env || !*env) {
            gRootWhy = std::string(kMachineEnv) + " is not set: it must name a machine root";
        } else {
            std::string root = env;
            // "/srv/m//" becomes "/srv/m", while a lone "/" is kept.
            while (root.size() > 1 && root.back() == '/') {
                root.pop_back();
            }
            // realpath needs room for PATH_MAX bytes, which is 4096 on Linux.
            char resolved[4096];
            if (!IsDir(root) || !realpath(root.c_str(), resolved)) {
                gRootWhy = std::string(kMachineEnv) + "=" + env + " is not a folder";
            } else if (ReadFacts(resolved, gFacts, &gRootWhy)) {
                // Only a folder whose facts were read becomes the root. On failure ReadFacts has
                // put the reason in gRootWhy and left gFacts at its defaults.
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
    // Called for its effect of filling gFacts; the path it returns is not needed.
    MachineRoot();
    return gFacts;
}

namespace {

int gRootFd = -1;
std::string gRootFdPath;

// Forgets the remembered listings and the root's descriptor when the process
// switches machines (a root removed and made again is a new folder).
void ForgetPathState() {
    {
        // The inner scope releases the listing lock before gRootLock is taken, so the two are not
        // held together here and set no locking order.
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

} // namespace

namespace machine_detail {

// The descriptor stays owned by this cache: callers must not close it. Another root replaces it,
// and a failed open leaves -1, so the next call tries again.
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

} // namespace machine_detail

void MachineReset() {
    // Must come before the lock below, since it takes gRootLock itself. The root is then checked
    // again on the next MachineRoot call, not here.
    ForgetPathState();
    std::lock_guard<std::mutex> lock(gRootLock);
    gRootChecked = false;
}

} // namespace zelp::platform

extern "C" {
// Defined outside the namespace with C linkage, yet able to reach tLastError because the unnamed
// namespace belongs to this same source file.
void SetLastError(DWORD code) {
    zelp::platform::tLastError = code;
}
// Reading does not clear the code; a thread that has set none gets 0.
DWORD GetLastError() {
    return zelp::platform::tLastError;
}
}
