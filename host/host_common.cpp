// What every command shares: messages with their reasons in words, the
// machine root check, opening a printer by name, text conversion.
#include "host/description_file.h"
#include "host/host.h"
#include "host/host_shell.h"

#include "config/cfg_work_folders.h"
#include "context/context_open.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/kernel/text.h"
#include "platform/kernel/utf.h"
#include "platform/spooler/spooler.h"
#include "settings/text_convert.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zelp::host {

// Progress lines appear when stderr is a terminal, so logs and pipes stay free of them. The test
// is made once per process.
void Progress(const std::string& step) {
    static const bool shown = isatty(STDERR_FILENO) != 0;
    if (shown) {
        std::fprintf(stderr, "zelphost: %s...\n", step.c_str());
        std::fflush(stderr);
    }
}

// Gives back the exit code for a command that failed; wrong usage has its own code, which
// OpenNamedPrinter sets over this one for an unquoted name.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zelphost: %s\n", ShownMessage(message).c_str());
    return kExitFailure;
}

// Reads the thread's last error, so call it straight after the failed call, before another one can
// change the code. The text begins with ": " to be appended to a message, and is empty for other
// errors.
std::string DiskFullText() {
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ": " + ErrorText(error)
                                                                       : std::string();
}

// Returns an empty string when the name fits the code page. Otherwise the text names the character
// reported in `lost`, with at least four hex digits: 0x20AC is shown as U+20AC.
std::string CodePageLoss(const std::u16string& name, const std::string& keeps,
                         const std::string& what) {
    const StgAnsiFit fit = StgMeasureAnsi(name.c_str());
    if (fit.lost == 0) {
        return {};
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(fit.lost));
    return "the " + what + " holds characters (" + code + ") that this machine's code page (" +
           std::to_string(GetACP()) + ") cannot hold, and " + keeps +
           ": choose a name of its characters";
}

// Returns the complaint, or an empty string when the name may be used. For "C:\work\a.txt." the
// last part is "a.txt.", and its point is the fault.
std::string FileNameEndFault(const std::u16string& path) {
    if (path.empty() || (path.back() != u'.' && path.back() != u' ')) {
        return {};
    }
    const std::size_t leaf = path.find_last_of(u"\\/");
    // Without a separator the whole path is the name. The name cannot be empty here, since the
    // path ends in a point or a blank.
    const std::u16string name = path.substr(leaf == std::u16string::npos ? 0 : leaf + 1);
    if (name.find_first_not_of(u". ") == std::u16string::npos) {
        return {}; // "." and ".." name folders, not files
    }
    return "a file's name cannot end in a " + std::string(path.back() == u'.' ? "point" : "blank") +
           ": the machine drops it, and \"" + U(name) + "\" would be another file's name";
}

// Takes system error codes as GetLastError gives them; errno values belong to SystemErrorText,
// because the same number means something else there. The texts are parts of a sentence, put after
// a colon by the callers.
std::string ErrorText(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
        return "access denied (administrator rights needed)";
    case ERROR_FILE_NOT_FOUND:
        return "not found";
    case ERROR_PATH_NOT_FOUND:
        return "the folder does not exist";
    case ERROR_FILENAME_EXCED_RANGE:
        return "the file's name is too long for the machine's file system";
    case ERROR_INVALID_PRINTER_NAME:
        return "no such printer, or an invalid printer name";
    case ERROR_PRINTER_NOT_FOUND:
        return "no such printer";
    case ERROR_PRINTER_ALREADY_EXISTS:
        return "the printer exists already";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
        return "its printer driver is not installed";
    case ERROR_INVALID_NAME:
        return "invalid name (a name cannot hold control characters or < > : \" | ? *)";
    case ERROR_BAD_PATHNAME:
        return "invalid path (\"..\" leads above the drive's root)";
    case ERROR_ALREADY_EXISTS:
        return "a file or link of that name is in the way";
    // Reached when a call failed without setting a code; "success" would make no sense in a
    // failure message.
    case ERROR_SUCCESS:
        return "it gave no reason";
    case ERROR_INVALID_PARAMETER:
        return "an invalid value was given";
    case ERROR_NO_SUCH_USER:
        return "a held job (locked, sample set or stored) names no user ID, so nobody could "
               "release it at the printer, and the printing user's name is no user ID (one to "
               "eight letters and digits): give the user ID in the print type's settings";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "not enough memory";
    case ERROR_WRITE_FAULT:
    case ERROR_CANTWRITE:
        return "the machine root cannot be written";
    case ERROR_READ_FAULT:
    case ERROR_CANTREAD:
        return "the machine root cannot be read";
    case ERROR_CANTOPEN:
        return "the machine's registry database cannot be opened";
    case ERROR_REGISTRY_CORRUPT:
    case ERROR_BADDB:
        return "the machine's registry database (registry.db) is damaged";
    case ERROR_REGISTRY_IO_FAILED:
        return "the machine's registry database (registry.db) cannot be read or written";
    case ERROR_LOCK_VIOLATION:
        return "the machine's registry database is locked by another process";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "no space left on the disk: the disk is full";
    case ERROR_SHARING_VIOLATION:
        return "the file is in use by another process";
    case ERROR_INVALID_HANDLE:
        return "invalid handle";
    case ERROR_INVALID_LEVEL:
        return "unsupported information level";
    case ERROR_INVALID_ENVIRONMENT:
        return "unsupported driver environment";
    case ERROR_MOD_NOT_FOUND:
        return "a library is missing";
    case ERROR_BAD_EXE_FORMAT:
        return "a library is not a loadable program file";
    default: {
        // The longest text has 13 + 10 + 4 + 8 + 1 = 36 characters and its end mark, so 48 bytes
        // hold it.
        char hex[48]; // "system error " 4294967295 " (0x" FFFFFFFF ")"
        std::snprintf(hex, sizeof hex, "system error %u (0x%X)", static_cast<unsigned>(code),
                      static_cast<unsigned>(code));
        return hex;
    }
    }
}

namespace {

// What a person without a machine root does: make one once and name it for
// the commands that follow.
constexpr char kMakeMachineRoot[] = "; 'zelphost machine init DIR' makes one, and "
                                    "'export ZELP_MACHINE=DIR' names it for the commands "
                                    "that follow";

} // namespace

std::string SystemErrorText(int error) {
    return std::strerror(error);
}

// Sets *exitCode, and prints the message, when it returns false; on true the code is left
// untouched.
bool NeedMachineRoot(int* exitCode) {
    std::string why;
    if (platform::MachineRoot(&why).empty()) {
        *exitCode = Fail("no machine root: " + why + kMakeMachineRoot);
        return false;
    }
    return true;
}

namespace {

// The command line's operands, for the quoting hint of a printer not found.
std::vector<std::string>& CommandOperands() {
    // Kept inside a function so that it is built at first use. It is empty until NoteOperands is
    // called, and then no quoting hint can be found.
    static std::vector<std::string> operands;
    return operands;
}

} // namespace

// Has to run before a printer is opened, since UnquotedPrinterName reads these words when the
// opening fails. The list replaces an earlier one.
void NoteOperands(const std::vector<std::string>& operands) {
    CommandOperands() = operands;
}

// Asks twice: once without a buffer to learn the size, then with one of that size. Success on the
// first call means there is nothing to list, which is true with no names; false comes with the
// reason in *error.
bool ReadPrinterNames(std::vector<std::string>* names, DWORD* error) {
    names->clear();
    DWORD count = 0, needed = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    if (EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count))
        return true;
    *error = GetLastError();
    // A too small buffer is the expected answer to the first call; another code is a real failure.
    if (*error != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return false;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
        *error = GetLastError();
        return false;
    }
    // The records and the strings they point to share this buffer, so the names are copied out
    // before it is released.
    const auto* list = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        names->push_back(U(list[i].pPrinterName));
    return true;
}

// A failed reading gives an empty list, just as a machine without printers does. Use
// ReadPrinterNames where the difference matters.
std::vector<std::string> PrinterNames() {
    std::vector<std::string> names;
    DWORD error = ERROR_SUCCESS;
    ReadPrinterNames(&names, &error);
    return names;
}

// For "ZELP Sample 186" typed without quotes, `name` is "ZELP"; the words after it are added until
// the joined text equals a known printer. An empty result means no such printer was found.
std::string UnquotedPrinterName(const std::string& name) {
    // The words after the name on the command line may complete a printer's
    // name that was not quoted.
    const std::vector<std::string>& words = CommandOperands();
    const std::vector<std::string> names = PrinterNames();
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The name may also occur as an earlier operand, so each place where it stands is tried as
        // a start.
        if (words[i] != name)
            continue;
        std::string joined = name;
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            joined += " " + words[j];
            for (const std::string& known : names)
                if (joined == known)
                    return known;
        }
    }
    return {};
}

// Goes from the most telling reason to the least: no printers at all, a name that lacked quotes,
// then a similar spelling with the full list.
std::string PrinterNotFoundText(const std::string& name) {
    const std::vector<std::string> names = PrinterNames();
    if (names.empty())
        return "no printers on this machine (add one with 'zelphost printer add')";
    const std::string known = UnquotedPrinterName(name);
    if (!known.empty())
        return "no such printer; \"" + known + "\" is a printer: quote a name with blanks (\"" +
               known + "\")";
    std::string list;
    for (const std::string& each : names)
        list += (list.empty() ? "" : ", ") + ("\"" + each + "\"");
    std::string hint = DidYouMean(name, names);
    return "no such printer" + hint + "; the printers are " + list;
}

// On true the caller owns the handle and must pass it to ClosePrinter. On false the message has
// been printed and *exitCode is set.
bool OpenNamedPrinter(const std::string& name, void** printer, int* exitCode) {
    *printer = nullptr;
    if (!NeedMachineRoot(exitCode))
        return false;
    std::u16string wide;
    // Converted strictly, unlike W, so that a malformed name is refused here instead of being
    // looked up in altered form.
    if (!platform::Utf8ToUtf16(name, wide)) {
        *exitCode = Fail("cannot open printer \"" + name + "\": the name is not valid UTF-8");
        return false;
    }
    if (!OpenPrinterW(wide.data(), printer, nullptr)) {
        // Saved at once, because building the message lists the printers again and can change the
        // last error.
        const DWORD error = GetLastError();
        const bool missing =
            error == ERROR_INVALID_PRINTER_NAME || error == ERROR_PRINTER_NOT_FOUND;
        *exitCode = Fail("cannot open printer \"" + name +
                         "\": " + (missing ? PrinterNotFoundText(name) : ErrorText(error)));
        // An unquoted name is a mistake of the command line, as every
        // command that sees more words than it takes says.
        if (missing && !UnquotedPrinterName(name).empty())
            *exitCode = kExitUsage;
        return false;
    }
    return true;
}

// On success the caller owns both the context and the handle, and frees the context first, as
// WithPrinterSettings does. On null the handle is already closed and *exitCode set.
SettingContext* OpenPrinterSettings(const std::string& name, HANDLE* printer, int* exitCode) {
    if (!OpenNamedPrinter(name, printer, exitCode))
        return nullptr;
    SettingContext* ctx =
        StgOpenContextLoadMode(*printer, *printer, nullptr, kLoadFull, kKindGeneral);
    if (ctx == nullptr) {
        // The reason is asked for through the handle, so this has to come before ClosePrinter.
        const std::string why = PrinterDescriptionTrouble(*printer);
        ClosePrinter(*printer);
        *printer = nullptr;
        *exitCode = Fail("cannot open the settings of printer \"" + name + "\": " + why);
    }
    return ctx;
}

// Has no way to report bad input. Where a malformed text must be refused, use
// platform::Utf8ToUtf16 and check its result.
std::u16string W(const std::string& s) {
    return platform::Utf16Shown(s);
}

std::string U(std::u16string_view s) {
    return platform::Utf8Shown(s);
}

// A drive letter, a colon and a separator are needed: "C:\a" and "C:/a" pass, "C:" and "C:a" are
// taken as host paths. The cast keeps isalpha defined for bytes above 127.
bool IsMachinePath(const std::string& file) {
    return file.size() >= 3 && std::isalpha(static_cast<unsigned char>(file[0])) != 0 &&
           file[1] == ':' && (file[2] == '\\' || file[2] == '/');
}

// A host path is handed back unchanged, without a check that it exists. A machine path is mapped
// into the machine root, or refused with the reason in *why.
bool HostFilePath(const std::string& file, std::string* hostPath, std::string* why) {
    if (!IsMachinePath(file)) {
        *hostPath = file;
        return true;
    }
    std::string reason;
    if (platform::MachineRoot(&reason).empty()) {
        *why = file + " is a path of the machine, but there is no machine root: " + reason +
               kMakeMachineRoot;
        return false;
    }
    // Links are resolved here, so that one leading out of the machine is
    // refused rather than followed by the host's own open.
    if (!platform::MapPathEx(W(file), *hostPath, platform::kMapFollowLeaf)) {
        *why = file + " is not a path inside the machine: " + ErrorText(GetLastError());
        return false;
    }
    return true;
}

namespace {

// A path of the machine, or a host path inside the machine root: the file
// belongs to the machine and is written through its file functions.
bool MachineTarget(const std::string& path, std::u16string* target, std::string* why) {
    // There are three outcomes: true with the target; false with *why set, a machine path that
    // cannot be used; false with *why untouched, a file of the host. Callers tell the last two
    // apart by an empty *why, so it must be empty on entry.
    if (IsMachinePath(path)) {
        std::string reason;
        if (platform::MachineRoot(&reason).empty()) {
            *why = path + " is a path of the machine, but there is no machine root: " + reason +
                   kMakeMachineRoot;
            return false;
        }
        *target = W(path);
        return true;
    }
    // A host path needs no machine root; without one it is simply a host file and no error.
    if (platform::MachineRoot().empty())
        return false;
    return MachineFilePath(path, target);
}

// Writes a machine file under the calling user's rights: the bytes go to a
// new file beside the target, which then takes the target's place, so that
// a reader never sees half a file and a refusal leaves the target as it was.
bool WriteMachineFile(const std::string& shown, const std::u16string& target, const void* bytes,
                      std::size_t size, std::string& why) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = "cannot write " + shown + ": it is a folder, not a file";
        return false;
    }
    // WriteFile takes its length as a 32-bit number, and a larger size would be cut by the cast
    // below.
    if (size > 0xFFFFFFFFu) {
        why = "cannot write " + shown + ": it would be larger than 4 GB";
        return false;
    }
    if (!CfgUserMayReplaceFile(target.c_str())) {
        why = "cannot write " + shown +
              ": it is not yours (another user or an administrator made it in a shared "
              "folder): only its owner or an administrator may replace it";
        return false;
    }
    // Lies in the target's own folder so that the final move is a rename, and holds the process
    // number so that two processes do not share it: "a.prn" gives "a.prn.1234.part" for process
    // 1234.
    const std::u16string part = target + u"." + W(std::to_string(getpid())) + u".part";
    // CREATE_NEW refuses a file that exists already, and the share mode 0 keeps others from
    // opening the unfinished one.
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = "cannot write " + shown + ": " + ErrorText(GetLastError());
        return false;
    }
    // A short write counts as a failure. The flush comes before the move, so that the new name
    // does not stand for data still waiting to be written.
    DWORD written = 0;
    bool ok = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) != FALSE &&
              written == size && FlushFileBuffers(file) != FALSE;
    // Taken before CloseHandle can change it. After a short write it may still be ERROR_SUCCESS,
    // which is why the message below falls back on ERROR_WRITE_FAULT.
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // CloseHandle stands first so that it runs even when the writing failed.
    ok = CloseHandle(file) != FALSE && ok;
    // A replaced file keeps its owner and access list, as a rewrite keeps them.
    std::string hostTarget, hostPart;
    // Done for a target that exists already, and before the move, while both files are still there
    // under their own names.
    if (ok && attributes != INVALID_FILE_ATTRIBUTES && platform::MapPath(target, hostTarget) &&
        platform::MapPath(part, hostPart) && !platform::KeepStoredSecurity(hostTarget, hostPart)) {
        ok = false;
        error = ERROR_ACCESS_DENIED;
    }
    if (ok && MoveFileExW(part.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        // The part file goes away on each failure after its creation. The code to report was
        // saved, so this call cannot disturb it.
        DeleteFileW(part.c_str());
        why = "cannot write " + shown + ": " +
              ErrorText(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    }
    return ok;
}

} // namespace

// Returns a descriptor the caller must close, -1 with the reason in `why`, or -2 with `why` empty,
// which leaves the opening and its error message to the caller's ordinary host open.
int OpenMachineFileForRead(const std::string& path, std::string& why) {
    std::u16string target;
    why.clear();
    if (!MachineTarget(path, &target, &why))
        return why.empty() ? -2 : -1;
    std::string mapped;
    // The mapped path itself is not used; what counts is whether the path, links followed, stays
    // inside the machine.
    if (!platform::MapPathEx(target, mapped, platform::kMapFollowLeaf))
        return -2; // not inside the machine: told as the host's own open tells it
    // Full sharing keeps this reader from blocking writers or a replacement. The backup flag lets
    // a folder be opened too, and FileHandleInfo then sorts it out.
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        why = "cannot read " + path +
              ": access denied (only its owner, an administrator or the system may read it)";
        return -1;
    }
    if (file == INVALID_HANDLE_VALUE)
        return -2; // missing, a folder, ...: told as the host's own open tells it
    int fd = -1;
    bool readable = false, writable = false;
    if (!platform::FileHandleInfo(file, fd, readable, writable)) {
        CloseHandle(file);
        return -2; // a folder: told as the host's own open tells it
    }
    // The descriptor belongs to the handle and ends with it, so the caller gets a duplicate of its
    // own, which programs started later do not inherit.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    CloseHandle(file);
    if (own < 0) {
        why = "cannot read " + path + ": " + SystemErrorText(errno);
        return -1;
    }
    // Not blocking: a pipe or device named by mistake must not hang the host.
    ::fcntl(own, F_SETFL, ::fcntl(own, F_GETFL) | O_NONBLOCK);
    return own;
}

// Judges by the last error, so it must follow the failed file call directly; a call in between
// could turn "access denied" into "no file".
std::string MissingFileText(const std::u16string& path) {
    if (GetLastError() == ERROR_ACCESS_DENIED)
        return "cannot read \"" + U(path) + "\": access denied";
    return "no file \"" + U(path) + "\"";
}

// A machine file is replaced as a whole through WriteMachineFile; a host file is opened with "wb"
// and written in place. On false `why` holds the complete message.
bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size,
                    std::string& why) {
    std::u16string target;
    why.clear();
    if (MachineTarget(path, &target, &why))
        return WriteMachineFile(path, target, bytes, size, why);
    if (!why.empty())
        return false;
    // A file outside the machine (beside the user's own work on this host).
    if (KindOfPath(path) == PathKind::kFolder) {
        why = "cannot write " + path + ": it is a folder, not a file";
        return false;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        why = "cannot write " + path + ": " + SystemErrorText(errno);
        return false;
    }
    bool ok = std::fwrite(bytes, 1, size, out) == size;
    // Saved before fclose, which may set errno itself.
    const int error = errno;
    // Buffered bytes may reach the disk only at this point, so a full disk can show up here after
    // a successful fwrite. fclose stands first to run in both cases.
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        why = "cannot write " + path + ": " + SystemErrorText(error != 0 ? error : errno);
    return ok;
}

// Looks at a machine path through the machine's file functions and at others through the host. A
// machine path that cannot be used counts as kNone, and what exists but is no folder, a device
// included, as kFile.
PathKind KindOfPath(const std::string& path) {
    std::u16string target;
    std::string why;
    if (MachineTarget(path, &target, &why)) {
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return PathKind::kNone;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
    }
    if (!why.empty())
        return PathKind::kNone;
    // A path outside the machine (the user's own work on this host).
    std::error_code ec;
    // The form with an error code does not throw; a path that cannot be examined then counts as
    // not existing. Links are followed.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return PathKind::kNone;
    return std::filesystem::is_directory(status) ? PathKind::kFolder : PathKind::kFile;
}

namespace {

// Makes the missing parents first by calling itself on the path up to the last separator, and
// stops at the first folder that exists. A file in that place ends it with a reason.
bool MakeMachineFolders(const std::u16string& folder, std::string& why) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return true;
        why = "the file " + U(folder) + " is in the way";
        return false;
    }
    const std::size_t cut = folder.find_last_of(u"\\/");
    // The separator of a drive root is at 2, so "C:\a" makes no further call, while "C:\a\b" with
    // its cut at 4 first makes "C:\a".
    if (cut != std::u16string::npos && cut > 2 && !MakeMachineFolders(folder.substr(0, cut), why))
        return false;
    // Another process may have made the folder since the check above; that is as good as having
    // made it here.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        why = ErrorText(GetLastError());
        return false;
    }
    return true;
}

} // namespace

bool MakeFolders(const std::string& path, std::string& why) {
    std::u16string target;
    why.clear();
    if (MachineTarget(path, &target, &why))
        return MakeMachineFolders(target, why);
    if (!why.empty())
        return false;
    // A folder outside the machine (beside the user's own work on this host).
    std::error_code ec;
    // The result is judged by whether the folder is there afterwards, not by `ec`, which serves
    // for the message alone.
    std::filesystem::create_directories(path, ec);
    if (KindOfPath(path) != PathKind::kFolder) {
        why = ec ? ec.message() : std::string("a file of that name is in the way");
        return false;
    }
    return true;
}

// Goes two levels up from the running program and into "lib": /opt/x/bin/zelphost gives
// /opt/x/lib. An empty string means the link could not be read.
std::string OwnLibraryFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return (exe.parent_path().parent_path() / "lib").string();
}

// Accepts null, as system records may hold for a missing string, and gives an empty text for it; a
// string_view made from null would be undefined.
std::string U(const char16_t* s) {
    return s != nullptr ? U(std::u16string_view(s)) : std::string();
}

// Returns the reason for refusing, or an empty string when the file may be replaced.
std::string SharedFileRefusal(SettingContext* ctx, const std::u16string& file) {
    switch (CfgSharedFileRightOf(ctx, file.c_str())) {
    case CfgSharedFileRight::kDriverIni:
        return U(file) + " is the driver's ini, which every user of the printer shares: only an "
                         "administrator may replace it";
    case CfgSharedFileRight::kNotOwned:
        return U(file) + " is not yours (another user or an administrator made it): only its "
                         "owner or an administrator may replace it";
    case CfgSharedFileRight::kFree:
        break;
    }
    return {};
}

std::string DriverStoreRefusal(SettingContext* ctx, const std::u16string& file) {
    WCHAR folder[MAX_PATH + 1] = {};
    // The size passed counts the whole buffer, its end mark included. False means the file lies
    // outside the driver's folders, so there is nothing to refuse.
    if (!CfgFindDriverStoreFolder(ctx, file.c_str(), folder, MAX_PATH + 1)) {
        return {};
    }
    return "it lies in " + U(folder) +
           ", where the driver keeps its own settings (its ini files, presets, qualities and "
           "stamps): a settings file of yours goes in a folder of your own, such as your "
           "documents";
}

// Opens, calls `fn` and cleans up, so `fn` must neither free the context nor close the handle, nor
// keep them after it returns. Its result becomes the exit code; if the opening fails, `fn` is not
// called.
int WithPrinterSettings(const std::string& printer,
                        const std::function<int(SettingContext*, HANDLE)>& fn) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    HANDLE h = nullptr;
    SettingContext* ctx = OpenPrinterSettings(printer, &h, &exitCode);
    if (ctx == nullptr) {
        return exitCode;
    }
    // A context can open without settings; `fn` is then left out, so it may rely on ctx->settings
    // being non-null.
    const int rc = ctx->settings != nullptr
                       ? fn(ctx, h)
                       : Fail("printer \"" + printer + "\" has no settings to work on");
    // The context was opened on this printer handle, so it is freed before the handle is closed.
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

} // namespace zelp::host
