// A description file named on the command line: read, checked to be text,
// compiled with its diagnostics kept (the first hundred) and counted.
#include "host/description_file.h"

#include "host/host.h"
#include "platform/kernel/machine.h"
#include "settings/library_memory.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelp::host {
namespace {

// The compiler's report callback: user is the DescriptionCheck that CheckDescription put into the
// listing. Keyword and reason are copied into strings, a null one as empty text, so nothing kept
// here points into the compiler's memory. With 103 diagnostics, 100 are kept and hidden ends at 3.
void Collect(void* user, DWORD line, const char* keyword, const char* reason, bool warning) {
    auto* check = static_cast<DescriptionCheck*>(user);
    if (check->shown.size() < kShownDiagnostics) {
        check->shown.push_back(
            {line, keyword != nullptr ? keyword : "", reason != nullptr ? reason : "", warning});
    } else {
        ++check->hidden;
    }
}

// "C:WindowsSystem32..." : a path of the machine whose backslashes the
// shell took, as it takes them from an unquoted word.
bool LostBackslashes(const std::string& path) {
    // True for a drive letter and colon with no separator after them: "C:WindowsSystem32" matches,
    // "C:\\Windows" and the bare "C:" do not. The cast is needed because isalpha is undefined for
    // negative char values.
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
           path[1] == ':' && path.find_first_of("\\/") == std::string::npos;
}

} // namespace

DescriptionCheck::~DescriptionCheck() {
    // Runs before the members are destroyed, so the text and listing still exist while the state
    // is freed. The state is still null here when CheckDescription stopped before compiling.
    // Copying is deleted in the class, so no second object frees the same state.
    DscFreeParseState(state);
}

// OpenMachineFileForRead answers with a descriptor, with -1 when it has failed and filled in why,
// or with -2, which sends the path on to HostFilePath and a plain open. The caller owns the
// returned descriptor and must close it; on failure size stays 0.
int OpenRegularFile(const std::string& path, unsigned long long& size, std::string& why) {
    size = 0;
    // A file of the machine is read under the user's rights.
    int fd = OpenMachineFileForRead(path, why);
    if (fd == -1)
        return -1;
    std::string host;
    if (fd == -2 && !HostFilePath(path, &host, &why))
        return -1;
    // Not blocking: a pipe or device named by mistake must not hang the host.
    if (fd == -2)
        fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = "cannot read " + path + ": " + SystemErrorText(errno);
        if (errno == ENOENT && LostBackslashes(path))
            why += " (a path of the machine written unquoted loses its backslashes to the "
                   "shell: quote it, as in 'C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL')";
        return -1;
    }
    struct stat st {};
    // The test is made on the open descriptor and not on the path, so it concerns the very file
    // that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "cannot read " + path + ": " +
              (S_ISDIR(st.st_mode) ? std::string("it is a folder, not a file")
                                   : std::string("it is not a regular file"));
        ::close(fd);
        return -1;
    }
    size = static_cast<unsigned long long>(st.st_size);
    return fd;
}

int OpenWholeFile(const std::string& path, std::size_t& size, std::string& why) {
    size = 0;
    unsigned long long bytes = 0;
    const int fd = OpenRegularFile(path, bytes, why);
    // The largest size let through is 4294967295 bytes; one byte more is refused, and size is then
    // left at 0.
    if (fd >= 0 && bytes > 0xFFFFFFFFull) {
        why = "cannot read " + path + ": it is larger than 4 GB";
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(bytes);
    return fd;
}

// An empty file is a success with empty bytes; CheckDescription turns that into its own message.
// The descriptor is closed on every way out once it is open.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why) {
    bytes.clear();
    std::size_t size = 0;
    const int fd = OpenWholeFile(path, size, why);
    if (fd < 0)
        return false;
    bytes.resize(size);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal can interrupt a read before any byte arrives; that is no error, and the same
        // range is asked for again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = "cannot read " + path + ": " + SystemErrorText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // The file may have become shorter since its size was taken, so the buffer is cut to what was
    // read. Without this, zero bytes would trail the text. Bytes added meanwhile are not read.
    bytes.resize(done);
    ::close(fd);
    return true;
}

// The tests run from cheap to costly: readable, not empty, text, compiled, then holding a
// statement and a setting item. True does not mean free of refusals; callers look at
// listing.refused and listing.unclosedLine for that.
bool CheckDescription(const std::string& path, DescriptionCheck& check, std::string& why) {
    check.path = path;
    if (!ReadWholeFile(path, check.bytes, why))
        return false;
    const std::string prefix = path + " is not a printer description: ";
    if (check.bytes.empty()) {
        why = prefix + "the file is empty";
        return false;
    }
    DWORD line = 0;
    BYTE b = 0;
    if (DscFindNotText(check.bytes.data(), check.bytes.size(), &line, &b)) {
        char text[96];
        std::snprintf(text, sizeof text, "it is not text (byte 0x%02X on line %u)", b,
                      static_cast<unsigned>(line));
        why = prefix + text;
        return false;
    }
    check.listing.report = Collect;
    // Collect writes to check through this pointer while the compile runs, so both fields are set
    // before DscCompileBuffer is called.
    check.listing.user = &check;
    check.state = DscCompileBuffer(check.bytes.data(), check.bytes.size(), nullptr, &check.listing);
    if (check.state == nullptr) {
        why = "cannot compile " + path + ": " +
              (check.listing.failReason != nullptr ? check.listing.failReason : "compile failed");
        return false;
    }
    // A file whose first statement is left open can have no finished statement, so an unclosed
    // line keeps this message from being given.
    if (check.listing.statements == 0 && check.listing.unclosedLine == 0) {
        why = prefix + "it holds no statement (a line beginning with '*')";
        return false;
    }
    if (check.state->header->nodeList == nullptr) {
        why = prefix + "it defines no setting item (*OpenUI ... *CloseUI)";
        return false;
    }
    return true;
}

std::string UnclosedText(const DescriptionCheck& check) {
    const DscCompileListing& l = check.listing;
    if (l.unclosedLine == 0)
        return {};
    // Kept as a number for the choice of the plural: 1 gives "1 line", 7 gives "7 lines".
    const unsigned lines = static_cast<unsigned>(l.unclosedLines);
    return check.path + ":" + std::to_string(l.unclosedLine) + ": error: a " +
           (l.unclosedWhat != nullptr ? l.unclosedWhat : "quote") +
           " opened here is never closed; it swallows " + std::to_string(lines) +
           (lines == 1 ? " line" : " lines") +
           " to the end of the file, and the statement of line " +
           std::to_string(l.unclosedStatementLine) + " is lost";
}

// Kept diagnostics come first in the order they were reported, then the count of the hidden ones,
// then the unclosed text. The result is empty when there is none of these.
std::string DiagnosticLines(const DescriptionCheck& check, const std::string& file) {
    std::string text;
    for (const DescriptionCheck::Diagnostic& d : check.shown) {
        text += file + ":" + std::to_string(d.line) + ": " + (d.warning ? "note" : "refused") +
                " *" + d.keyword + ": " + d.reason + "\n";
    }
    if (check.hidden != 0) {
        text += file + ": " + std::to_string(check.hidden) + " more diagnostic" +
                (check.hidden == 1 ? "" : "s") + " not shown\n";
    }
    const std::string unclosed = UnclosedText(check);
    if (!unclosed.empty())
        text += unclosed + "\n";
    return text;
}

} // namespace zelp::host

namespace zelp::host {

// Repeats the path from printer to compiled description step by step and returns the reason of the
// first step that fails. It always returns a text, so it is meant for a load that has already
// failed.
std::string PrinterDescriptionTrouble(HANDLE printer) {
    WCHAR* dataFile = DscGetDataFileName(printer);
    if (dataFile == nullptr)
        return "its driver names no description file";
    const std::string windowsPath = U(dataFile);
    std::string hostPath;
    const bool mapped = platform::MapPath(std::u16string_view(dataFile), hostPath);
    // Freed only after windowsPath has been copied and the path mapped, since both read dataFile.
    DscFreeMemory(dataFile);
    if (!mapped)
        return "its description file " + windowsPath + " is not a path of the machine";
    DescriptionCheck check;
    std::string why;
    if (!CheckDescription(hostPath, check, why)) {
        // Named as the machine names it.
        for (std::size_t at = why.find(hostPath); at != std::string::npos;
             at = why.find(hostPath, at + windowsPath.size()))
            why.replace(at, hostPath.size(), windowsPath);
        return why;
    }
    const DscCompileListing& l = check.listing;
    if (l.refused != 0 || l.unclosedLine != 0) {
        // The driver does not use a description with refused statements.
        std::string first;
        if (l.unclosedLine != 0) {
            first = "a " + std::string(l.unclosedWhat != nullptr ? l.unclosedWhat : "quote") +
                    " opened on line " + std::to_string(l.unclosedLine) + " is never closed";
        } else {
            // Only kept diagnostics are searched. If the first hundred are all notes, first stays
            // empty and the message gives the count alone.
            for (const DescriptionCheck::Diagnostic& d : check.shown) {
                if (!d.warning) {
                    first = "line " + std::to_string(d.line) + ", *" + ShownBytes(d.keyword) +
                            ": " + ShownBytes(d.reason);
                    break;
                }
            }
        }
        const unsigned refused = static_cast<unsigned>(l.refused);
        return "its description " + windowsPath + " is damaged or cut short (" +
               std::to_string(refused) + (refused == 1 ? " statement" : " statements") +
               " refused" + (first.empty() ? "" : "; " + first) +
               "); the driver does not use it and leaves its compiled file as it was";
    }
    return "its description " + windowsPath + " compiles, but the settings cannot be opened";
}

} // namespace zelp::host
