// The machine root: the folder that holds one simulated Windows machine
// (its drives, registry database and facts), shared by every process that
// names it in ZELP_MACHINE.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zelp::platform {

// Facts of the machine that the system's callers read through the platform.
struct MachineFacts {
    std::uint32_t codePage = 1252; // system (ANSI) code page
    std::uint32_t userLcid = 0x0409;
    std::uint16_t uiLanguage = 0x0409;
    std::uint32_t osMajor = 6;
    std::uint32_t osMinor = 1;
    std::uint32_t osBuild = 7601;
    std::uint32_t servicePack = 1;
    std::uint32_t productType = 1; // 1 workstation, 2 domain controller, 3 server
    std::uint32_t systemLcid = 0x0409;
    bool is64Bit = true;
    std::u16string userName = u"User";
    std::u16string computerName = u"ZELPHOST";
    bool administrator = true;
    bool terminalServer = false;
    // The display: its size in pixels, whether it is palette-based (256
    // colours), the height of the task bar along its bottom (0: none), the
    // system colours that differ from the classic ones (index to
    // 0x00BBGGRR), and whether the small visual-style and common-controls
    // version stand-ins are installed.
    std::uint32_t screenWidth = 1280;
    std::uint32_t screenHeight = 1024;
    bool paletteDisplay = false;
    std::uint32_t taskbarHeight = 30;
    std::map<std::uint32_t, std::uint32_t> sysColors;
    bool visualStyles = false;
};

inline constexpr const char* kMachineEnv = "ZELP_MACHINE";
inline constexpr const char* kFactsFile = "machine.conf";

// Creates a machine root in dir (the folder may exist and be empty) with the
// Windows-like tree and the given facts.  Returns false with a reason.
ZELP_PLATFORM_API bool MachineInit(const std::string& dir, const MachineFacts& facts,
                                   std::string* why = nullptr);

// The machine root named by ZELP_MACHINE, checked once per process (and again
// after MachineReset).  Empty with a reason when it is missing or not a root.
ZELP_PLATFORM_API const std::string& MachineRoot(std::string* why = nullptr);

// The machine facts of the current root (defaults when none can be read).
ZELP_PLATFORM_API const MachineFacts& Facts();

// Reads or writes the facts file of a root.
ZELP_PLATFORM_API bool ReadFacts(const std::string& root, MachineFacts& facts,
                                 std::string* why = nullptr);
ZELP_PLATFORM_API bool WriteFacts(const std::string& root, const MachineFacts& facts,
                                  std::string* why = nullptr);

// Forgets the cached root and facts, so that a test can switch machines.
ZELP_PLATFORM_API void MachineReset();

// Maps a Windows path (drive-letter, root-relative or relative to C:\) to the
// host path inside the machine root.  Names are matched case-insensitively
// against what exists; components that do not exist keep the given spelling.
// Refuses UNC and device paths, invalid names and ".." above a drive root
// (false, last error set).  A trailing pattern component ('*', '?') is kept
// as it is when allowPattern is set.
ZELP_PLATFORM_API bool MapPath(std::u16string_view winPath, std::string& hostPath,
                               bool allowPattern = false);

// MapPath with options: kMapPattern keeps a trailing pattern component;
// kMapFollowLeaf resolves a link in the last component too, so that the
// result names no link at all.  Without it a last-component link is kept
// (calls that act on a name, such as delete and rename, act on the link).
// Every link met must lead into a drive folder of this machine (a relative
// or absolute link to anywhere else, to the root's own files, or one that
// leads nowhere is refused with ERROR_ACCESS_DENIED); the folders it passes
// are replaced by where they lead.  Resolved folders, and whole mappings
// reached without links, are remembered in the process and read again as
// soon as any process changes a folder they were read from.
// When levels is given and the path is an existing file reached without
// links, it receives what PathLevels would give for the result, taken in
// the same walk (so an access check that follows needs no second walk);
// otherwise it is left empty.  With kMapFolderLevels the file's own level
// is left out, for a caller that reads it from the file it opens.
inline constexpr unsigned kMapPattern = 1;
inline constexpr unsigned kMapFollowLeaf = 2;
inline constexpr unsigned kMapFolderLevels = 4;
struct PathLevel;
ZELP_PLATFORM_API bool MapPathEx(std::u16string_view winPath, std::string& hostPath, unsigned flags,
                                 std::vector<PathLevel>* levels = nullptr);

// Opens a host path that MapPathEx gave (with kMapFollowLeaf), resolving it
// beneath the machine root and refusing any link met on the way, so that a
// link planted after the mapping cannot lead the call out of the root.
// Returns the descriptor (O_CLOEXEC added) or -1 with errno set.
ZELP_PLATFORM_API int OpenBeneath(const std::string& host, int flags, mode_t mode = 0);

// Opens the folder of a mapped host path beneath the machine root (as
// OpenBeneath, O_PATH) and gives the last component, for the *at calls that
// act on a name: unlinkat, renameat, mkdirat.  -1 with errno set.
ZELP_PLATFORM_API int OpenParentBeneath(const std::string& host, std::string& leaf);

// The folder descriptor and name of OpenParentBeneath, closed at scope end;
// a link met on the way reads as EACCES.
class ZELP_PLATFORM_API BeneathName {
  public:
    explicit BeneathName(const std::string& host);
    ~BeneathName();
    BeneathName(const BeneathName&) = delete;
    BeneathName& operator=(const BeneathName&) = delete;
    bool ok() const { return fd_ >= 0; }
    int dir() const { return fd_; }
    const char* leaf() const { return leaf_.c_str(); }

  private:
    int fd_ = -1;
    std::string leaf_;
};

// The extended attribute that holds a file's or folder's security descriptor.
inline constexpr const char* kSecurityAttribute = "user.zelp.sd";

// One level of an existing host path, from its drive folder down to the path
// itself: whether it is a folder and its stored security record (raw bytes
// of kSecurityAttribute), taken from the remembered folder listings, which
// are read again whenever a folder or its record changes.
struct PathLevel {
    std::string path;
    bool folder = false;
    bool hasRecord = false;
    std::string record;
};
// false when host is not an existing path inside the drives reached without
// links; levels is then incomplete.
ZELP_PLATFORM_API bool PathLevels(const std::string& host, std::vector<PathLevel>& levels);

// Adds the level of the regular file at host (its own security record),
// read from fd when it is open on the file, else through the path; false
// when the record cannot be read.
ZELP_PLATFORM_API bool AddFileLevel(const std::string& host, int fd,
                                    std::vector<PathLevel>& levels);

// Where the link at host leads, when that is inside a drive folder of the
// machine root; false for a link leading anywhere else or nowhere.
ZELP_PLATFORM_API bool ResolveInside(const std::string& host, std::string& target);

// Whether a machine fact used as a path component (the user name) is a
// single, valid file name: no separator, no "..", no invalid character.
ZELP_PLATFORM_API bool ValidMachineName(std::u16string_view name);

// How many folder listings path mapping has read in this process, and a
// switch for the remembered listings (on by default; off reads every
// listing afresh, for measuring what they save).
ZELP_PLATFORM_API std::uint64_t PathListingReads();
ZELP_PLATFORM_API void SetPathListingCache(bool on);

// A watch on one file reached by a Windows path without links: it stays
// unchanged while no change notice arrived for any folder the path's
// mapping looked in, and none for an entry of the file's own folder being
// written, changed in status, created, removed or renamed.  WatchFile arms
// it (null when notices cannot be had or the path's mapping is not
// remembered, then the caller asks the file's status); arm it before
// taking the status it stands for, so that a change made after that
// status leaves a notice.  A change another process finished before
// FileUnchanged is called is always seen.
struct FileWatch;
ZELP_PLATFORM_API std::shared_ptr<const FileWatch> WatchFile(std::u16string_view winPath,
                                                             const std::string& hostPath);
// The same, mapping the path itself: hostPath receives the mapped path
// (empty when the path cannot be mapped), whether or not a watch is armed.
ZELP_PLATFORM_API std::shared_ptr<const FileWatch> WatchMappedFile(std::u16string_view winPath,
                                                                   std::string& hostPath);
ZELP_PLATFORM_API bool FileUnchanged(const FileWatch& watch);

// The Windows path of a host path inside the machine root ("C:\...").
ZELP_PLATFORM_API bool UnmapPath(std::string_view hostPath, std::u16string& winPath);

// UTF-16 and UTF-8 for host file names.  false on unpaired surrogates or bad UTF-8.
ZELP_PLATFORM_API bool Utf16ToUtf8(std::u16string_view in, std::string& out);
ZELP_PLATFORM_API bool Utf8ToUtf16(std::string_view in, std::u16string& out);

// Case folding used for every name comparison of the platform (files,
// registry keys and values, ini sections and keys, printer names).
ZELP_PLATFORM_API char16_t FoldChar(char16_t c);
ZELP_PLATFORM_API bool EqualNoCase(std::u16string_view a, std::u16string_view b);

} // namespace zelp::platform

extern "C" {
ZELP_PLATFORM_API void SetLastError(DWORD code);
ZELP_PLATFORM_API DWORD GetLastError();
}
