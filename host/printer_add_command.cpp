// zelphost printer add NAME --driver-dir DIR: installs a driver folder as a
// printer of the machine the way a package manager installs: every input is
// checked first, the files are staged beside their place, then the files and
// the spooler's records are committed together.  A failure changes nothing.
#include "host/description_file.h"
#include "host/host.h"
#include "install/inst_help_file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/system_info.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/language.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace zelp::host {
namespace {

namespace fs = std::filesystem;

// Bytes compared or copied at a time.
constexpr std::size_t kCompareChunk = 1 << 20;
constexpr char16_t kVersionDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr char16_t kNotifyLibrary[] = u"C:\\Windows\\System32\\JOBDONE.dll";
constexpr char kNotifyBuildFile[] = "libjobdone.so";
// Where the print-notification library keeps the printers it serves.
constexpr DWORD kNotifyBothJobEvents = 0x3;
// The job-control component of the printer family, beside the driver files.
constexpr char16_t kJobControlLibrary[] =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\USACC64.DLL";
constexpr char kJobControlBuildFile[] = "libusacc.so";
// The bidirectional communication library of the printer family.
constexpr char16_t kBidiLibraryFile[] =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\bdlib464.dll";
constexpr char kBidiBuildFile[] = "libbdlib.so";
constexpr char16_t kDriverKeys[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\";

// The manifest of a driver folder (driver.conf): which file is which, and
// which files come from the build's libraries.  A package may ship a help
// file per interface language ("help" lines); the machine's language
// chooses the one installed.
struct Manifest {
    std::string name, driver, config, data, datatype;
    std::vector<std::string> help, dependent;
    std::map<std::string, std::string> libraries; // Windows name -> build file name
};

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:*?\"<>|") == std::string::npos;
}

// A printer, driver or server name the spooler accepts.
bool IsObjectName(const std::string& name, std::size_t max) {
    std::u16string wide;
    if (name.empty() || !platform::Utf8ToUtf16(name, wide) || wide.size() > max)
        return false;
    for (char16_t c : wide) {
        if (c < 0x20 || c == u'\\' || c == u',')
            return false;
    }
    return true;
}

// 1 when text is one of the two-letter codes of the driver's languages,
// which name its ini files' language sections.
bool IsLanguageCode(const std::u16string& text) {
    for (const LanguageRecord* r = StgGetLanguageTable(); r->code != kLanguageNotFound; ++r) {
        if (platform::EqualNoCase(text, r->code2))
            return true;
    }
    return false;
}

// 1 when text is letters, then one or more digits, then one of the
// language codes ("Stamp0us", "FreeSize9jp"), letter case aside.
bool IsListSection(const std::u16string& text, std::u16string_view head) {
    if (text.size() < head.size() + 3 ||
        !platform::EqualNoCase(text.substr(0, head.size()), std::u16string(head)))
        return false;
    std::size_t i = head.size();
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return i > head.size() && i + 2 == text.size() && IsLanguageCode(text.substr(i));
}

// The driver's ini files keep a printer's settings in a section named
// after it, beside sections of their own: a printer named like one of those
// would share it, and its deletion would take the other's settings along.
std::string SectionNameProblem(const std::u16string& name) {
    const std::string cannot = "a printer name cannot be \"" + U(name) + "\": ";
    constexpr std::u16string_view kDefault = u".DefaultSection";
    if (name.size() >= kDefault.size() &&
        platform::EqualNoCase(name.substr(name.size() - kDefault.size()), std::u16string(kDefault)))
        return "a printer name cannot end in \".DefaultSection\": the driver keeps each "
               "printer's default section under its name with that ending";
    if (IsLanguageCode(name))
        return cannot + "the driver's ini files keep the settings of the language of that code "
                        "in a section of that name";
    if (IsListSection(name, u"Stamp") || IsListSection(name, u"FreeSize"))
        return cannot + "the driver ini keeps a stamp or custom paper size in a section of "
                        "that name";
    for (const char16_t* own : {u"condition", u"disable", u"ScenarioInstallData"}) {
        if (platform::EqualNoCase(name, own))
            return cannot + "settings files keep a section of that name of their own";
    }
    return {};
}

// What is wrong with a new printer's name, or "" when nothing is.  The
// driver's ini files know a printer by a section of its name, and ini files
// drop the blanks around section names: "Office" and "Office " would share
// one.
std::string PrinterNameProblem(const std::string& name) {
    std::u16string wide;
    if (name.empty())
        return "a printer name cannot be empty";
    if (!platform::Utf8ToUtf16(name, wide))
        return "the name is not valid UTF-8";
    if (wide.size() > 220)
        return "a printer name has at most 220 characters";
    for (char16_t c : wide) {
        if (c == u'\\')
            return "a printer name cannot hold '\\'";
        if (c == u',')
            return "a printer name cannot hold ','";
        if (c < 0x20 || c == 0x7F) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return std::string("a printer name cannot hold control characters (") + code + ")";
        }
    }
    if (wide.front() == u' ' || wide.back() == u' ')
        return "a printer name cannot begin or end with a blank";
    return SectionNameProblem(wide);
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    std::size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool ReadManifest(const std::string& path, Manifest& m, std::string& why) {
    std::string text;
    if (!ReadWholeFile(path, text, why))
        return false;
    std::size_t start = 0;
    int lineNo = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = Trim(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        auto fail = [&](const std::string& reason) {
            why = path + ":" + std::to_string(lineNo) + ": " + reason;
            return false;
        };
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected key=value");
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (value.empty())
            return fail("empty value for '" + key + "'");
        if (key == "name") {
            m.name = value;
        } else if (key == "datatype") {
            m.datatype = value;
        } else if (key == "library") {
            std::size_t sp = value.find_first_of(" \t");
            std::string win = value.substr(0, sp);
            std::string lib = sp == std::string::npos ? std::string() : Trim(value.substr(sp));
            if (!IsPlainFileName(win) || !IsPlainFileName(lib))
                return fail("expected 'library=WINDOWS-NAME BUILD-FILE'");
            m.libraries[win] = lib;
        } else {
            if (!IsPlainFileName(value))
                return fail("'" + value + "' is not a plain file name");
            if (key == "driver") {
                m.driver = value;
            } else if (key == "config") {
                m.config = value;
            } else if (key == "data") {
                m.data = value;
            } else if (key == "help") {
                m.help.push_back(value);
            } else if (key == "dependent") {
                m.dependent.push_back(value);
            } else {
                return fail("unknown key '" + key + "'");
            }
        }
    }
    for (auto [key, value] : {std::pair<const char*, const std::string*>{"name", &m.name},
                              {"driver", &m.driver},
                              {"config", &m.config},
                              {"data", &m.data}}) {
        if (value->empty()) {
            why = path + ": no '" + key + "' line";
            return false;
        }
    }
    return true;
}

// One driver file: where it comes from, opened, and where it goes.  The
// bytes are copied a piece at a time, not whole through the host's memory:
// the driver libraries of a build with debug information are large.
struct DriverFile {
    std::string name;              // file name in the driver directory
    std::string source;            // host path it is read from
    std::u16string target;         // its place on the machine
    std::shared_ptr<const int> fd; // the source, open for reading
    std::size_t size = 0;
    bool unchanged = false; // the installed file has these bytes already
};

// Opens the source of f; false with "cannot read FILE: <reason>".
bool OpenSource(DriverFile& f, std::string& why) {
    const int fd = OpenWholeFile(f.source, f.size, why);
    if (fd < 0)
        return false;
    f.fd = std::shared_ptr<const int>(new int(fd), [](const int* p) {
        ::close(*p);
        delete p;
    });
    return true;
}

// Reads up to n bytes of the source at offset; the count read, or -1.
ssize_t ReadAt(int fd, char* buf, std::size_t n, off_t at) {
    for (;;) {
        const ssize_t got = ::pread(fd, buf, n, at);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// A file of the machine, opened through the platform under the user's
// rights, closed when it goes.
class MachineFile {
  public:
    MachineFile(const std::u16string& path, DWORD access, DWORD disposition)
        : handle_(CreateFileW(path.c_str(), access,
                              access == GENERIC_READ
                                  ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                  : FILE_SHARE_READ,
                              nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    MachineFile(const MachineFile&) = delete;
    MachineFile& operator=(const MachineFile&) = delete;
    ~MachineFile() {
        if (open())
            CloseHandle(handle_);
    }
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Reads up to n bytes; the count read (0 at the end), or -1.
    ssize_t Read(char* buf, std::size_t n) {
        DWORD got = 0;
        if (!ReadFile(handle_, buf, static_cast<DWORD>(n), &got, nullptr))
            return -1;
        return static_cast<ssize_t>(got);
    }
    bool Write(const char* buf, std::size_t n) {
        DWORD put = 0;
        return WriteFile(handle_, buf, static_cast<DWORD>(n), &put, nullptr) && put == n;
    }
    // Closes the file; false when the last bytes could not be kept.
    bool Close() {
        const bool ok = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

  private:
    HANDLE handle_;
};

bool MachineFileExists(const std::u16string& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Why the machine refused the last file call on path.
std::string MachineRefusal(const std::string& what, const std::u16string& path) {
    return "cannot " + what + " " + U(path) + ": " + ErrorText(GetLastError());
}

// Notes whether the file's place holds these bytes already; false when the
// installed file cannot be read.
bool CompareInstalled(DriverFile& f, std::string& why) {
    if (!MachineFileExists(f.target))
        return true;
    MachineFile installed(f.target, GENERIC_READ, OPEN_EXISTING);
    LONGLONG size = 0;
    if (!installed.open()) {
        why = MachineRefusal("read", f.target);
        return false;
    }
    f.unchanged = true;
    std::vector<char> mine(kCompareChunk), theirs(kCompareChunk);
    for (off_t at = 0; f.unchanged;) {
        const ssize_t a = ReadAt(*f.fd, mine.data(), mine.size(), at);
        const ssize_t b = a >= 0 ? installed.Read(theirs.data(), theirs.size()) : 0;
        if (a < 0) {
            why = "cannot read " + f.source + ": " + SystemErrorText(errno);
            return false;
        }
        if (b < 0) {
            why = MachineRefusal("read", f.target);
            return false;
        }
        f.unchanged = a == b && std::memcmp(mine.data(), theirs.data(), a) == 0;
        if (a == 0)
            break;
        at += a;
        size += a;
    }
    f.unchanged = f.unchanged && static_cast<std::size_t>(size) == f.size;
    return true;
}

// Copies the whole source of f to out; false with why.
bool CopySource(const DriverFile& f, MachineFile& out, const std::u16string& path,
                std::string& why) {
    std::vector<char> buf(kCompareChunk);
    for (off_t in = 0; static_cast<std::size_t>(in) < f.size;) {
        const ssize_t got = ReadAt(*f.fd, buf.data(),
                                   std::min(buf.size(), f.size - static_cast<std::size_t>(in)), in);
        if (got <= 0) {
            why = "cannot read " + f.source + ": " +
                  (got == 0 ? std::string("it became shorter") : SystemErrorText(errno));
            return false;
        }
        if (!out.Write(buf.data(), static_cast<std::size_t>(got))) {
            why = MachineRefusal("stage " + f.name + " as", path);
            return false;
        }
        in += got;
    }
    if (!out.Close()) {
        why = MachineRefusal("stage " + f.name + " as", path);
        return false;
    }
    return true;
}

// Files moved into place, so that a failure can put everything back.  Every
// folder and file is made, moved and removed through the machine's file
// functions under the calling user's rights.
class FileCommit {
  public:
    FileCommit(std::u16string versionDir, std::u16string stageDir)
        : versionDir_(std::move(versionDir)), stageDir_(std::move(stageDir)) {}
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;
    ~FileCommit() {
        if (!done_)
            RollBack();
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (!DeleteFileW(it->c_str()))
                RemoveDirectoryW(it->c_str());
        }
    }

    // Writes every changed file into the stage folder.
    bool Stage(const std::vector<DriverFile>& files, std::string& why) {
        if (!MakeFolders(U(versionDir_), why)) {
            why = "cannot create the spooler's driver folder " + U(versionDir_) + ": " + why;
            return false;
        }
        SweepDeadStages();
        if (!CreateDirectoryW(stageDir_.c_str(), nullptr)) {
            why = MachineRefusal("create the staging folder", stageDir_);
            return false;
        }
        made_.push_back(stageDir_);
        for (const DriverFile& f : files) {
            if (f.unchanged)
                continue;
            const std::u16string path = Staged(f);
            MachineFile out(path, GENERIC_WRITE, CREATE_NEW);
            if (!out.open()) {
                why = MachineRefusal("stage " + f.name + " as", path);
                return false;
            }
            made_.push_back(path);
            if (!CopySource(f, out, path, why))
                return false;
        }
        return true;
    }

    // Moves the staged files into place, keeping the files they replace.
    bool Place(const std::vector<DriverFile>& files, std::string& why) {
        for (const DriverFile& f : files) {
            if (f.unchanged)
                continue;
            const std::u16string kept = Staged(f) + u".replaced";
            const bool existed = MachineFileExists(f.target);
            if (existed && !MoveFileExW(f.target.c_str(), kept.c_str(), 0)) {
                why = MachineRefusal("place", f.target);
                return false;
            }
            if (existed)
                made_.push_back(kept);
            if (!MoveFileExW(Staged(f).c_str(), f.target.c_str(), 0)) {
                why = MachineRefusal("place", f.target);
                if (existed)
                    MoveFileExW(kept.c_str(), f.target.c_str(), 0);
                return false;
            }
            placed_.push_back({f.target, existed ? kept : std::u16string()});
        }
        return true;
    }

    void Keep() { done_ = true; }

  private:
    std::u16string Staged(const DriverFile& f) const { return stageDir_ + u"\\" + W(f.name); }

    // The names a folder pattern matches ("." and ".." left out).
    static std::vector<WIN32_FIND_DATAW> Found(const std::u16string& pattern) {
        std::vector<WIN32_FIND_DATAW> found;
        WIN32_FIND_DATAW data{};
        const HANDLE search = FindFirstFileW(pattern.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE)
            return found;
        do {
            const std::u16string name = data.cFileName;
            if (name != u"." && name != u"..")
                found.push_back(data);
        } while (FindNextFileW(search, &data));
        FindClose(search);
        return found;
    }

    // The stage folders of earlier adds whose process ended before they
    // did (killed): a file one had moved aside with its place left empty
    // goes back to its place, and the rest is removed.  Another add at work
    // (its process alive) keeps its own.
    void SweepDeadStages() const {
        const std::u16string prefix = u".zelphost-stage-";
        for (const WIN32_FIND_DATAW& stage : Found(versionDir_ + u"\\" + prefix + u"*")) {
            const std::string pid = U(std::u16string(stage.cFileName).substr(prefix.size()));
            if ((stage.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || pid.empty() ||
                pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9)
                continue;
            const pid_t owner = static_cast<pid_t>(std::stol(pid));
            if (owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH)
                continue;
            const std::u16string folder = versionDir_ + u"\\" + stage.cFileName;
            const std::u16string kept = u".replaced";
            for (const WIN32_FIND_DATAW& f : Found(folder + u"\\*")) {
                const std::u16string name = f.cFileName;
                const std::u16string path = folder + u"\\" + name;
                const bool aside = name.size() > kept.size() && name.ends_with(kept);
                const std::u16string place =
                    versionDir_ + u"\\" + name.substr(0, name.size() - kept.size());
                if (!aside || MachineFileExists(place) ||
                    !MoveFileExW(path.c_str(), place.c_str(), 0))
                    DeleteFileW(path.c_str());
            }
            RemoveDirectoryW(folder.c_str());
        }
    }

    void RollBack() {
        for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
            if (it->second.empty())
                DeleteFileW(it->first.c_str());
            else
                MoveFileExW(it->second.c_str(), it->first.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        placed_.clear();
    }

    std::u16string versionDir_, stageDir_;
    std::vector<std::pair<std::u16string, std::u16string>> placed_; // target, replaced copy
    std::vector<std::u16string> made_; // the stage folder and what was put in it
    bool done_ = false;
};

bool DriverRegistered(const std::u16string& driver) {
    std::u16string path = std::u16string(kDriverKeys) + driver;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void ForgetDriver(const std::u16string& driver) {
    std::u16string path = std::u16string(kDriverKeys) + driver;
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
}

void ForgetNotify(const std::u16string& shown) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kNotifyPrintersKey, 0, KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS) {
        RegDeleteValueW(key, shown.c_str());
        RegCloseKey(key);
    }
}

// What the command line asks: the printer, where its driver comes from and
// the companions to install with it.
struct AddRequest {
    std::string name, driverDir, server, port, shown, libs;
    bool bidi = false, notify = false, jobControl = false, libsGiven = false;
};

// Reads and checks the command line's names: kExitOk or the usage error's
// exit code.
int ReadAddRequest(const HostArgs& args, AddRequest& request) {
    const HostVerb& verb = *args.verb;
    request.driverDir = args.Value("--driver-dir");
    if (args.operands.empty()) {
        // The printer takes the name the driver folder's manifest gives.
        Manifest m;
        std::string why;
        if (!ReadManifest((fs::path(request.driverDir) / "driver.conf").string(), m, why))
            return Fail(why + "; give the printer's NAME");
        request.name = m.name;
    } else {
        request.name = args.operands[0];
    }
    request.server = args.Value("--server");
    request.port = args.Value("--port", "FILE:");
    request.bidi = args.Has("--bidi");
    request.notify = args.Has("--notify");
    request.jobControl = args.Has("--job-control");
    const std::string& name = request.name;
    const std::string& server = request.server;
    if (const std::string problem = PrinterNameProblem(name); !problem.empty())
        return UsageError(verb, "invalid printer name \"" + name + "\": " + problem);
    if (!server.empty() &&
        (server.size() < 3 || server.rfind("\\\\", 0) != 0 || !IsObjectName(server.substr(2), 255)))
        return UsageError(verb, "invalid server name \"" + server + "\" (expected \\\\SERVER)");
    if (args.Has("--driver") && !IsObjectName(args.Value("--driver"), 255))
        return UsageError(verb, "invalid driver name \"" + args.Value("--driver") + "\"");
    request.shown = server.empty() ? name : server + "\\" + name;
    request.libs = args.Value("--libs");
    request.libsGiven = !request.libs.empty();
    if (!request.libsGiven)
        request.libs = OwnLibraryFolder();
    return kExitOk;
}

// A checked install: the manifest, the driver's name and folder, and the
// files in the order they are placed (the driver files, then the companions
// asked for).
struct AddPlan {
    Manifest m;
    std::string driverName, versionDir;
    std::string help; // the help file installed: the machine's language's
    std::vector<DriverFile> files;
    std::size_t driverFiles = 0, notifyFile = 0, jobControlFile = 0;
};

// Reads the manifest and opens every driver file it names, noting which the
// machine has already.
bool PlanDriverFiles(const HostArgs& args, const AddRequest& request, AddPlan& plan,
                     std::string& why) {
    const PathKind dirKind = KindOfPath(request.driverDir);
    if (dirKind == PathKind::kNone) {
        why = "the driver folder " + request.driverDir + " does not exist";
        return false;
    }
    if (dirKind != PathKind::kFolder) {
        why = request.driverDir + " is a file, not a driver folder";
        return false;
    }
    Manifest& m = plan.m;
    if (!ReadManifest((fs::path(request.driverDir) / "driver.conf").string(), m, why))
        return false;
    plan.driverName = args.Value("--driver", m.name);
    if (!IsObjectName(plan.driverName, 255)) {
        why = "invalid driver name \"" + plan.driverName + "\" in the manifest";
        return false;
    }
    // The help file of the machine's interface language; every one the
    // package lists must be there, whichever this machine installs.
    if (!m.help.empty()) {
        std::vector<std::u16string> wide;
        std::vector<const char16_t*> leaves;
        for (const std::string& h : m.help)
            wide.push_back(W(h));
        for (const std::u16string& h : wide)
            leaves.push_back(h.c_str());
        plan.help = m.help[static_cast<std::size_t>(InstChooseHelpFile(
            leaves.data(), static_cast<INT>(leaves.size()), GetSystemDefaultUILanguage()))];
        for (const std::string& h : m.help) {
            DriverFile f;
            f.source = (fs::path(request.driverDir) / h).string();
            if (h != plan.help && !OpenSource(f, why))
                return false;
        }
    }
    std::vector<std::string> names = {m.driver, m.config, m.data};
    if (!plan.help.empty())
        names.push_back(plan.help);
    names.insert(names.end(), m.dependent.begin(), m.dependent.end());
    if (!platform::MapPath(kVersionDir, plan.versionDir)) {
        why = "the machine root has no spooler driver folder";
        return false;
    }
    for (const std::string& n : names) {
        DriverFile f;
        f.name = n;
        auto lib = m.libraries.find(n);
        f.source = lib != m.libraries.end() ? (fs::path(request.libs) / lib->second).string()
                                            : (fs::path(request.driverDir) / n).string();
        if (!OpenSource(f, why)) {
            if (lib != m.libraries.end() && !request.libsGiven)
                why += " (the build's library folder; give --libs DIR)";
            return false;
        }
        // The installed file, spelled as it is on the machine.
        f.target = std::u16string(kVersionDir) + u"\\" + W(n);
        if (std::string host; !platform::MapPath(f.target, host)) {
            why = "\"" + n + "\" cannot be a file of the spooler's driver folder";
            return false;
        }
        if (!CompareInstalled(f, why))
            return false;
        plan.files.push_back(std::move(f));
    }
    plan.driverFiles = plan.files.size();
    return true;
}

// Adds a companion asked for after the driver files: the build's file,
// installed under its Windows name.
bool PlanCompanion(const AddRequest& request, const char* winName, const char* buildFile,
                   const char16_t* winPath, const char* folder, AddPlan& plan, std::string& why) {
    DriverFile f;
    f.name = winName;
    f.source = (fs::path(request.libs) / buildFile).string();
    if (!OpenSource(f, why)) {
        why += request.libsGiven ? "" : " (the build's library folder; give --libs DIR)";
        return false;
    }
    f.target = winPath;
    if (std::string host; !platform::MapPath(f.target, host)) {
        why = std::string("the machine root has no ") + folder;
        return false;
    }
    if (!CompareInstalled(f, why))
        return false;
    plan.files.push_back(std::move(f));
    return true;
}

bool PlanCompanions(const AddRequest& request, AddPlan& plan, std::string& why) {
    if (request.notify && !PlanCompanion(request, "JOBDONE.dll", kNotifyBuildFile, kNotifyLibrary,
                                         "system folder", plan, why))
        return false;
    plan.notifyFile = plan.files.size() - 1;
    if (request.jobControl &&
        !PlanCompanion(request, "USACC64.DLL", kJobControlBuildFile, kJobControlLibrary,
                       "spooler driver folder", plan, why))
        return false;
    plan.jobControlFile = plan.files.size() - 1;
    return !request.bidi || PlanCompanion(request, "bdlib464.dll", kBidiBuildFile, kBidiLibraryFile,
                                          "spooler driver folder", plan, why);
}

// Checks the printer description the driver folder brings as description
// check does, and shows its diagnostics: a description the check refuses
// (a statement refused, a text left open) is not installed, since the
// driver would refuse every job of it; notes are shown and the install goes
// on.
bool CheckPlannedDescription(const AddRequest& request, const AddPlan& plan, std::string& why) {
    Progress("checking the description " + plan.m.data);
    DescriptionCheck check;
    const std::string file = (fs::path(request.driverDir) / plan.m.data).string();
    if (!CheckDescription(file, check, why))
        return false;
    std::fputs(DiagnosticLines(check, file).c_str(), stderr);
    const auto refused = static_cast<unsigned>(check.listing.refused);
    const bool open = !UnclosedText(check).empty();
    if (refused == 0 && !open)
        return true;
    why = "its description " + file + " fails its check (" +
          (refused != 0 ? std::to_string(refused) + (refused == 1 ? " statement" : " statements") +
                              " refused"
                        : std::string()) +
          (refused != 0 && open ? ", " : "") + (open ? "a text left open at the end" : "") +
          ", as \"zelphost description check\" shows); the driver would refuse every job of "
          "it, so nothing was installed";
    return false;
}

// True when the machine has no printer of that name; anything but "no such
// printer" (a damaged registry, say) stops the install.
bool CheckPrinterIsNew(const std::u16string& shown, std::string& why) {
    std::u16string wShown = shown;
    HANDLE existing = nullptr;
    if (OpenPrinterW(wShown.data(), &existing, nullptr)) {
        // The spooler matches printer names in any letter case: name the
        // printer the name found when it is spelt otherwise.
        DWORD needed = 0;
        GetPrinterW(existing, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        std::u16string taken;
        if (needed != 0 && GetPrinterW(existing, 2, info.data(), needed, &needed)) {
            const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
            taken = printer->pPrinterName != nullptr ? printer->pPrinterName : u"";
        }
        ClosePrinter(existing);
        why = ErrorText(ERROR_PRINTER_ALREADY_EXISTS);
        if (!taken.empty() && taken != shown) {
            why = "printer \"" + U(taken) +
                  "\" exists already, and printer names are matched in any letter case";
        }
        return false;
    }
    const DWORD lookup = GetLastError();
    if (lookup != ERROR_INVALID_PRINTER_NAME && lookup != ERROR_PRINTER_NOT_FOUND &&
        lookup != ERROR_FILE_NOT_FOUND && lookup != ERROR_INVALID_NAME) {
        why = ErrorText(lookup);
        return false;
    }
    return true;
}

// The spooler's records an install writes: the driver (here and on the
// server) and the notification library's entry for the printer.  Unless
// kept, they are put back as they were when it goes: the entry forgotten, a
// driver that was not there before removed.
class RecordCommit {
  public:
    RecordCommit(std::u16string driver, std::u16string shown)
        : driver_(std::move(driver)), shown_(std::move(shown)),
          driverWasThere_(DriverRegistered(driver_)) {}
    RecordCommit(const RecordCommit&) = delete;
    RecordCommit& operator=(const RecordCommit&) = delete;
    ~RecordCommit() {
        if (kept_)
            return;
        if (notified_)
            ForgetNotify(shown_);
        if (driverAdded_ && !driverWasThere_)
            ForgetDriver(driver_);
    }

    // Installs the driver on this machine, then on the server if one is
    // named; "" or why not.
    std::string AddDriver(DRIVER_INFO_3W& info, const std::string& driverName,
                          const std::string& server) {
        if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
            return "cannot install driver \"" + driverName + "\": " + ErrorText(GetLastError());
        driverAdded_ = true;
        std::u16string wServer = W(server);
        if (!server.empty() &&
            !AddPrinterDriverExW(wServer.data(), 3, reinterpret_cast<LPBYTE>(&info), 0))
            return "cannot install driver \"" + driverName + "\" on " + server + ": " +
                   ErrorText(GetLastError());
        return {};
    }

    // The notification library learns that it serves the printer (both job
    // events) before the printer exists; "" or why not.
    std::string RegisterNotify() {
        HKEY key = nullptr;
        const DWORD events = kNotifyBothJobEvents;
        LSTATUS done = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kNotifyPrintersKey, 0, nullptr, 0,
                                       KEY_SET_VALUE, nullptr, &key, nullptr);
        if (done == ERROR_SUCCESS) {
            done = RegSetValueExW(key, shown_.c_str(), 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&events), sizeof events);
            RegCloseKey(key);
        }
        if (done != ERROR_SUCCESS)
            return "cannot register the printer with the print-notification library: " +
                   ErrorText(static_cast<DWORD>(done));
        notified_ = true;
        return {};
    }

    void Keep() { kept_ = true; }

  private:
    std::u16string driver_, shown_;
    bool driverWasThere_;
    bool driverAdded_ = false, notified_ = false, kept_ = false;
};

// Adds the printer with the installed driver; "" or why not.
std::string AddPlannedPrinter(const AddRequest& request, const AddPlan& plan) {
    std::u16string wName = W(request.name), wServer = W(request.server), wPort = W(request.port),
                   wDriver = W(plan.driverName), wType = W(plan.m.datatype),
                   wProcessor = u"winprint";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = wName.data();
    printer.pPortName = wPort.data();
    printer.pDriverName = wDriver.data();
    printer.pPrintProcessor = wProcessor.data();
    printer.pDatatype = plan.m.datatype.empty() ? nullptr : wType.data();
    printer.Attributes =
        PRINTER_ATTRIBUTE_QUEUED | (request.bidi ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0);
    printer.Priority = 1;
    Progress("adding the printer (the driver sets it up)");
    HANDLE h = AddPrinterW(request.server.empty() ? nullptr : wServer.data(), 2,
                           reinterpret_cast<LPBYTE>(&printer));
    if (h == nullptr)
        return ErrorText(GetLastError());
    ClosePrinter(h);
    return {};
}

// Installs the planned files' driver and adds the printer, with the
// notification library's entry when asked; "" or why not (and then the
// records are as they were).
std::string AddRecords(const AddRequest& request, const AddPlan& plan) {
    const Manifest& m = plan.m;
    std::u16string wDriver = W(plan.driverName), wEnv = ZELP_SPOOL_ENVIRONMENT,
                   wType = W(m.datatype);
    auto full = [](const std::string& n) { return std::u16string(kVersionDir) + u"\\" + W(n); };
    std::u16string wPath = full(m.driver), wData = full(m.data), wConfig = full(m.config),
                   wHelp = full(plan.help), deps;
    for (const auto& d : m.dependent) {
        deps += full(d);
        deps += u'\0';
    }
    deps += u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = ZELP_DRIVER_VERSION;
    info.pName = wDriver.data();
    info.pEnvironment = wEnv.data();
    info.pDriverPath = wPath.data();
    info.pDataFile = wData.data();
    info.pConfigFile = wConfig.data();
    info.pHelpFile = plan.help.empty() ? nullptr : wHelp.data();
    info.pDependentFiles = deps.data();
    info.pDefaultDataType = m.datatype.empty() ? nullptr : wType.data();
    RecordCommit records(wDriver, W(request.shown));
    std::string why = records.AddDriver(info, plan.driverName, request.server);
    if (why.empty() && request.notify)
        why = records.RegisterNotify();
    if (why.empty())
        why = AddPlannedPrinter(request, plan);
    if (why.empty())
        records.Keep();
    return why;
}

// Says what was installed and which files changed.
void ShowAdded(const AddRequest& request, const AddPlan& plan) {
    const std::vector<DriverFile>& files = plan.files;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < plan.driverFiles; ++i)
        changed += files[i].unchanged ? 0 : 1;
    std::printf("printer added: %s (driver \"%s\", %zu files in %s, %zu changed)\n",
                request.shown.c_str(), plan.driverName.c_str(), plan.driverFiles,
                plan.versionDir.c_str(), changed);
    if (plan.m.help.size() > 1) {
        const LANGID language = GetSystemDefaultUILanguage();
        const bool own =
            StgLanguageFromFileName(W(plan.help).c_str()) == InstDriverLanguageOf(language);
        std::printf("help file: %s, %s interface language 0x%04X\n", plan.help.c_str(),
                    own ? "of the machine's" : "the package has none of the machine's",
                    static_cast<unsigned>(language));
    }
    if (request.notify)
        std::printf("print notification: %s %s\n", U(kNotifyLibrary).c_str(),
                    files[plan.notifyFile].unchanged ? "(unchanged)" : "installed");
    if (request.jobControl)
        std::printf("job control: USACC64.DLL in %s %s\n", plan.versionDir.c_str(),
                    files[plan.jobControlFile].unchanged ? "(unchanged)" : "installed");
    if (request.bidi)
        std::printf("bidirectional library: bdlib464.dll in %s %s\n", plan.versionDir.c_str(),
                    files.back().unchanged ? "(unchanged)" : "installed");
}

int PrinterAddRun(const HostArgs& args) {
    AddRequest request;
    if (const int rc = ReadAddRequest(args, request); rc != kExitOk)
        return rc;

    // 1. Check everything.
    Progress("checking the driver folder " + request.driverDir);
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc))
        return rc;
    const std::string cannot = "cannot add printer \"" + request.shown + "\": ";
    if (!platform::Facts().administrator)
        return Fail(cannot + ErrorText(ERROR_ACCESS_DENIED));
    // The driver's ini files keep a printer's settings in a section of its
    // name: a name the code page cannot hold would be stored as question
    // marks, and its settings lost.
    if (const std::string lost = CodePageLoss(
            W(request.shown), "the driver keeps a printer's settings in files of that code page");
        !lost.empty())
        return Fail(cannot + lost);
    AddPlan plan;
    std::string why;
    if (!PlanDriverFiles(args, request, plan, why) || !PlanCompanions(request, plan, why) ||
        !CheckPlannedDescription(request, plan, why) || !CheckPrinterIsNew(W(request.shown), why))
        return Fail(cannot + why);

    // 2. Stage the files beside their place.
    Progress("staging " + std::to_string(plan.files.size()) + " files");
    FileCommit commit(kVersionDir, std::u16string(kVersionDir) + u"\\.zelphost-stage-" +
                                       W(std::to_string(getpid())));
    if (!commit.Stage(plan.files, why))
        return Fail(cannot + why);

    // 3. Commit the files and the spooler's records together.
    Progress("installing the driver files and the driver");
    if (!commit.Place(plan.files, why))
        return Fail(cannot + why);
    why = AddRecords(request, plan);
    if (!why.empty())
        return Fail(cannot + why);
    std::u16string wShown = W(request.shown);
    if (!request.server.empty() && !AddPrinterConnectionW(wShown.data())) {
        return Fail("printer \"" + request.name + "\" was added on " + request.server +
                    ", but the connection to it failed: " + ErrorText(GetLastError()));
    }
    commit.Keep();
    ShowAdded(request, plan);
    return kExitOk;
}

const HostOption kPrinterAddOptions[] = {
    {"--driver-dir", "DIR", "the driver folder, with its manifest driver.conf", true},
    {"--driver", "DRIVERNAME", "the driver's name (default: the manifest's name)"},
    {"--server", "\\\\SERVER", "add the printer on a print server and connect to it"},
    {"--libs", "DIR", "where the driver libraries were built (default: this build's lib)"},
    {"--port", "PORT", "the printer's port (default FILE:)"},
    {"--bidi", nullptr, "the printer talks back (bidirectional)"},
    {"--notify", nullptr,
     "install the print-notification library JOBDONE.dll and register the printer with it"},
    {"--job-control", nullptr,
     "install the job-control component USACC64.DLL beside the driver files"},
};

} // namespace

const HostVerb kPrinterAddVerb = {
    "printer add",
    "[NAME]",
    0,
    1,
    kPrinterAddOptions,
    "install a driver folder as a printer",
    "Installs the driver folder DIR as printer NAME (when NAME is left out,\n"
    "the name its manifest gives): its manifest driver.conf names the\n"
    "driver, configuration, data (the printer description), help and\n"
    "dependent files, and which of them are the build's libraries.  A package\n"
    "with a help file per language (the language's two letters before the\n"
    "extension: ZLP186US.HLP, ZLP186JP.HLP) installs the one of the machine's\n"
    "interface language, or the English (US) one when it has none; the\n"
    "driver's sheets, presets and stamps speak that language, and a new user\n"
    "of a Japanese printer starts on A4 and millimetres.  Everything is\n"
    "checked first (the manifest, every file, the description, the name:\n"
    "1 to 220 characters of the machine's code page, no '\\' or ',', no blank\n"
    "at either end, no printer's name in another letter case, and none of\n"
    "the sections the driver's ini files keep beside the printers' own: a\n"
    "language's two letters, Stamp<n> or FreeSize<n> and those letters,\n"
    "condition, disable, ScenarioInstallData, a name ending in\n"
    "\".DefaultSection\");\n"
    "then the files are staged beside the spooler's driver folder and moved into\n"
    "place together with the spooler's records.  With --notify the\n"
    "print-notification library (the build's libjobdone.so) is installed as\n"
    "JOBDONE.dll in the system folder and serves the printer's job-completed\n"
    "and job-error notifications.  With --job-control the job-control\n"
    "component (the build's libusacc.so) is installed as USACC64.DLL in the\n"
    "spooler's driver folder; the driver fetches the job data (user code,\n"
    "owner, authentication) from it.  With --bidi the printer talks back: the\n"
    "bidirectional library (the build's libbdlib.so) is installed as\n"
    "bdlib464.dll in the spooler's driver folder; it answers for the device\n"
    "that zelphost device attach describes.  When anything fails, the\n"
    "machine is left as it was.  Needs an administrator; the files are made,\n"
    "replaced and moved under the administrator's rights on the machine.",
    PrinterAddRun};

} // namespace zelp::host
