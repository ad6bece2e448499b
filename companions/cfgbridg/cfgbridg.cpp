// A stand-in of the device-management library ("CFGBRIDG.dll") through
// which a terminal server pulls a printer's configuration from its print
// server.  It serves the print server's printer of a connection
// "\\SERVER\Printer" from the same machine root: its printer data and device
// mode from the server's hive (the spooler's "\\SERVER\Printer"), its files
// from the server's folders C:\Servers\SERVER (its %SystemDrive%; its
// %SystemRoot% is C:\Servers\SERVER\Windows), and its facts from
// C:\Servers\SERVER\server.ini, section [Server]:
//   Kind=18        the server kind (17, 18 or 19; 18 when missing)
//   OSMajor=6  OSMinor=1  Platform=2    the server's OS version
//   Fail=ZMGetDataFile  FailError=5     an export that fails, and its result
// A server path that would leave the server's folders is refused.
#include "install/inst_server_library.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the print server for a set of C exports, from state kept on the local machine. A caller
// names the server either by a connection name, which SplitConnection takes apart, or by the
// handle that ZMPrintConfigConnectEx allocates and ZMPrintConfigDisConnect frees; the calls
// between those two find the server's name through that handle. The working exports check their
// arguments, let Fails look for a configured failure, and then go to the spooler, the ini file or
// the server's folders. Device modes, printer data and files are fetched in two steps, a size call
// and then a data call. A result of 0 means success, except in ZMGetServerType, where it means
// failure.
constexpr DWORD kGeneralFailure = 31;

// The heap object behind a connection handle: its address, widened to DWORD64, is what the caller
// holds. ZMPrintConfigDisConnect deletes it, so a handle must not be used after that call.
struct Connection {
    std::u16string server; // "SERVER"
};

// Gives each byte the character of the same number, with no code page involved. The step through
// unsigned char stops sign extension, so byte 0xE9 becomes 0x00E9 and not 0xFFE9. A null pointer
// yields an empty string.
std::u16string Wide(const char* text) {
    std::u16string out;
    for (; text != nullptr && *text != 0; ++text) {
        out += static_cast<WCHAR>(static_cast<unsigned char>(*text));
    }
    return out;
}

// Cuts the text to size - 1 characters and then ends it, so size must be at least 1 because the
// final zero is written in any case. Characters from 0x80 up become '?'. With size 5, "\\SERVER"
// comes out as "\\SE".
void Ansi(const std::u16string& text, char* out, std::size_t size) {
    std::size_t n = 0;
    for (; n < text.size() && n + 1 < size; ++n) {
        out[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : '?';
    }
    out[n] = 0;
}

std::u16string FactsIni(const std::u16string& server) {
    return u"C:\\Servers\\" + server + u"\\server.ini";
}

// The failure result when the named export is to fail, else 0.
DWORD Fails(const std::u16string& server, const char* call) {
    WCHAR fail[64] = {};
    const std::u16string ini = FactsIni(server);
    GetPrivateProfileStringW(u"Server", u"Fail", u"", fail, 64, ini.c_str());
    // The match is exact, case included, and covers one export name per server. A missing file or
    // entry leaves the buffer empty, which equals no export's name, so nothing fails by default.
    if (Wide(call) != fail) {
        return 0;
    }
    const UINT code = GetPrivateProfileIntW(u"Server", u"FailError", kGeneralFailure, ini.c_str());
    // Callers take 0 as "go on", so FailError=0 is turned into the general failure to keep the
    // configured failure visible.
    return code != 0 ? code : kGeneralFailure;
}

// "\\SERVER\Printer" -> SERVER and Printer.
bool SplitConnection(const WCHAR* name, std::u16string* server, std::u16string* printer) {
    // The tests run left to right, so an empty or one-character name stops the check before
    // anything behind its terminator is read.
    if (name == nullptr || name[0] != u'\\' || name[1] != u'\\') {
        return false;
    }
    const std::u16string all = name + 2;
    const std::size_t slash = all.find(u'\\');
    // Refuses an empty server, a missing separator and an empty printer name. For "SERVER\Printer"
    // slash is 6, the server is the first 6 characters and the printer starts at 7; further
    // backslashes stay in the printer name.
    if (slash == 0 || slash == std::u16string::npos || slash + 1 >= all.size()) {
        return false;
    }
    *server = all.substr(0, slash);
    *printer = all.substr(slash + 1);
    // The server name becomes a folder name under C:\Servers, so characters that could change the
    // path are refused. Both outputs are already written at this point; callers may use them only
    // when the result is true.
    return server->find_first_of(u"/:.") == std::u16string::npos;
}

// Folds ASCII letters only, whatever the locale: 'a' (0x61) less 32 is 'A' (0x41). Other
// characters pass unchanged.
WCHAR Upper(WCHAR c) {
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
}

// Removes the prefix when the text starts with it, ignoring ASCII case. On a mismatch the text
// stays untouched, which lets ServerFile try one prefix after another on the same string.
bool TakePrefix(std::u16string* text, const std::u16string& prefix) {
    if (text->size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Upper((*text)[i]) != Upper(prefix[i])) {
            return false;
        }
    }
    text->erase(0, prefix.size());
    return true;
}

// A server path as a path of this machine inside the server's folders, or
// empty when it would leave them.
std::u16string ServerFile(const std::u16string& server, const char* serverPath) {
    std::u16string rest = Wide(serverPath);
    std::u16string base = u"C:\\Servers\\" + server;
    // The empty branch is deliberate: for the system drive the base is already the server's own
    // folder, and TakePrefix has done the work in the condition. "%SystemRoot%\inf\a.inf" on
    // SERVER ends as C:\Servers\SERVER\Windows\inf\a.inf.
    if (TakePrefix(&rest, u"%SystemDrive%") || TakePrefix(&rest, u"C:")) {
    } else if (TakePrefix(&rest, u"%SystemRoot%")) {
        base += u"\\Windows";
    } else if (TakePrefix(&rest, u"%Driver%")) {
        base += u"\\Windows\\System32\\spool\\drivers\\x64\\3";
    } else {
        return {};
    }
    // What follows the prefix must start with a backslash, or "C:file" would be glued onto the
    // server's folder name. Two dots are refused anywhere, even inside a name such as "a..b", and
    // a slash or a further colon is refused as well.
    if (rest.empty() || rest[0] != u'\\' || rest.find(u"..") != std::u16string::npos ||
        rest.find_first_of(u"/:") != std::u16string::npos) {
        return {};
    }
    return base + rest;
}

// Loads a whole file into the vector and returns false when it can't be opened or fewer bytes
// arrive than its size promised. An empty file counts as success with an empty vector.
bool ReadAll(const std::u16string& path, std::vector<BYTE>* bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD size = GetFileSize(file, nullptr);
    bytes->assign(size, 0);
    DWORD read = 0;
    const bool ok =
        size == 0 || (ReadFile(file, bytes->data(), size, &read, nullptr) && read == size);
    CloseHandle(file);
    return ok;
}

// Opens the printer under its full connection name and returns null on failure. The caller owns
// the handle and must pass it to ClosePrinter. A null printer name is treated as empty by Wide.
HANDLE OpenServerPrinter(const std::u16string& server, const char* printer) {
    std::u16string name = u"\\\\" + server + u"\\" + Wide(printer);
    HANDLE handle = nullptr;
    return OpenPrinterW(name.data(), &handle, nullptr) ? handle : nullptr;
}

// Only converts the number back to a pointer. Handle 0 becomes null, which the exports test for;
// any other value must come from ZMPrintConfigConnectEx and still be connected.
const Connection* Of(DWORD64 connection) {
    return reinterpret_cast<const Connection*>(static_cast<std::uintptr_t>(connection));
}

} // namespace

ZELP_EXPORT DWORD ZMGetServerType(const WCHAR* printer, DWORD nameBytes, DWORD textBytes,
                                  WCHAR* serverPrinter, char* serverText) {
    std::u16string server, name;
    // Each buffer needs room for at least its terminator. Without the lower limit on nameBytes,
    // the subtraction below would wrap around for 0 or 1.
    if (!SplitConnection(printer, &server, &name) || serverPrinter == nullptr ||
        serverText == nullptr || nameBytes < 2 || textBytes < 1) {
        return 0;
    }
    // The configured error code is dropped here, since this export has only 0 to signal failure.
    if (Fails(server, "ZMGetServerType") != 0) {
        return 0;
    }
    // nameBytes counts bytes, so 20 bytes hold 20 / 2 - 1 = 9 characters and the terminator. A
    // longer printer name is cut, not refused.
    const std::size_t chars = std::min<std::size_t>(name.size(), nameBytes / 2 - 1);
    std::memcpy(serverPrinter, name.data(), chars * 2);
    serverPrinter[chars] = 0;
    Ansi(u"\\\\" + server, serverText, textBytes);
    // Only the low byte is returned: Kind=274 would come back as 18.
    return GetPrivateProfileIntW(u"Server", u"Kind", 18, FactsIni(server).c_str()) & 0xFF;
}

// Has no saved information to clear; it checks the connection name and reports a configured
// failure.
ZELP_EXPORT DWORD ZMSaveInformationClear(const WCHAR* printer, DWORD) {
    std::u16string server, name;
    if (!SplitConnection(printer, &server, &name)) {
        return ERROR_INVALID_PARAMETER;
    }
    return Fails(server, "ZMSaveInformationClear");
}

ZELP_EXPORT DWORD ZMPrintConfigConnectEx(DWORD, DWORD64* connection, char* connectionText,
                                         char* serverText, DWORD*) {
    if (connection == nullptr || serverText == nullptr || serverText[0] != '\\' ||
        serverText[1] != '\\') {
        return ERROR_INVALID_PARAMETER;
    }
    const std::u16string server = Wide(serverText + 2);
    if (const DWORD failed = Fails(server, "ZMPrintConfigConnectEx")) {
        return failed;
    }
    *connection = reinterpret_cast<std::uintptr_t>(new Connection{server});
    if (connectionText != nullptr) {
        // No size is passed for this text, so the caller's buffer must be prepared for up to 512
        // bytes.
        Ansi(u"connected to \\\\" + server, connectionText, 512);
    }
    return 0;
}

ZELP_EXPORT DWORD ZMPrintConfigDisConnect(DWORD64 connection, char*, DWORD) {
    const Connection* c = Of(connection);
    if (c == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // The server name is read out of the connection, so this has to happen before the delete. The
    // connection is freed even when a failure is configured, and the caller must not disconnect it
    // a second time.
    const DWORD failed = Fails(c->server, "ZMPrintConfigDisConnect");
    delete c;
    return failed;
}

ZELP_EXPORT DWORD ZMClientOSType(DWORD64 connection, DWORD, OSVERSIONINFOW* version) {
    const Connection* c = Of(connection);
    if (c == nullptr || version == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failed = Fails(c->server, "ZMClientOSType")) {
        return failed;
    }
    const std::u16string ini = FactsIni(c->server);
    // Clears the fields that have no entry in the ini file, such as the build number and the
    // service pack text. Without OSMajor and OSMinor the version reads as 6.1.
    std::memset(version, 0, sizeof *version);
    version->dwOSVersionInfoSize = sizeof *version;
    version->dwMajorVersion = GetPrivateProfileIntW(u"Server", u"OSMajor", 6, ini.c_str());
    version->dwMinorVersion = GetPrivateProfileIntW(u"Server", u"OSMinor", 1, ini.c_str());
    version->dwPlatformId = GetPrivateProfileIntW(u"Server", u"Platform", 2, ini.c_str());
    return 0;
}

// Stores nothing: only the connection name is looked at, and the result is either a configured
// failure or 0.
ZELP_EXPORT DWORD ZMSetDevmode(DWORD, const WCHAR* printer, const WCHAR*, const WCHAR*, DWORD,
                               DWORD) {
    std::u16string server, name;
    if (!SplitConnection(printer, &server, &name)) {
        return ERROR_INVALID_PARAMETER;
    }
    return Fails(server, "ZMSetDevmode");
}

namespace {

// The device mode of the server's printer into *devmode; an error code.
DWORD ServerDevmode(DWORD64 connection, const char* call, const char* serverPrinter,
                    std::vector<BYTE>* devmode) {
    const Connection* c = Of(connection);
    if (c == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failed = Fails(c->server, call)) {
        return failed;
    }
    HANDLE printer = OpenServerPrinter(c->server, serverPrinter);
    if (printer == nullptr) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    DWORD needed = 0;
    // Called without a buffer just to learn the size; its failure is expected and only needed
    // matters.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed, 0);
    // Stays the answer when the printer information can't be read or holds no device mode.
    DWORD result = ERROR_FILE_NOT_FOUND;
    if (needed != 0 && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (p->pDevMode != nullptr) {
            const BYTE* bytes = reinterpret_cast<const BYTE*>(p->pDevMode);
            // The driver's private bytes follow the public part directly, so both lengths count:
            // dmSize 220 and dmDriverExtra 100 give 320 bytes. The copy is needed because pDevMode
            // points into info, which goes away on return.
            devmode->assign(bytes, bytes + p->pDevMode->dmSize + p->pDevMode->dmDriverExtra);
            result = 0;
        }
    }
    ClosePrinter(printer);
    return result;
}

} // namespace

// Passes its own name on as the call, so a server can be set to fail the size query and still
// answer ZMDevmode, or the reverse. The size is written only on success.
ZELP_EXPORT DWORD ZMDevmodeSize(DWORD64 connection, DWORD, const char* serverPrinter, DWORD* size) {
    if (size == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::vector<BYTE> devmode;
    const DWORD result = ServerDevmode(connection, "ZMDevmodeSize", serverPrinter, &devmode);
    if (result == 0) {
        *size = static_cast<DWORD>(devmode.size());
    }
    return result;
}

ZELP_EXPORT DWORD ZMDevmode(DWORD64 connection, DWORD, const char* serverPrinter, DWORD size,
                            BYTE* buffer) {
    if (buffer == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::vector<BYTE> devmode;
    DWORD result = ServerDevmode(connection, "ZMDevmode", serverPrinter, &devmode);
    // The size must match exactly. A larger buffer is refused too, so the caller has to pass what
    // ZMDevmodeSize returned.
    if (result == 0 && devmode.size() != size) {
        result = ERROR_INSUFFICIENT_BUFFER;
    }
    if (result == 0) {
        std::memcpy(buffer, devmode.data(), size);
    }
    return result;
}

ZELP_EXPORT DWORD ZMGetPrinterDataSize(DWORD64 connection, DWORD, const char* serverPrinter,
                                       const char*, const char* valueName, DWORD* size) {
    const Connection* c = Of(connection);
    if (c == nullptr || size == nullptr || valueName == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failed = Fails(c->server, "ZMGetPrinterDataSize")) {
        return failed;
    }
    HANDLE printer = OpenServerPrinter(c->server, serverPrinter);
    if (printer == nullptr) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    std::u16string name = Wide(valueName);
    DWORD type = 0, needed = 0;
    const DWORD rc = GetPrinterDataW(printer, name.data(), &type, nullptr, 0, &needed);
    ClosePrinter(printer);
    // A query without a buffer normally answers ERROR_MORE_DATA, so that counts as success here.
    // Other errors, such as a value that doesn't exist, go back to the caller.
    if (rc != 0 && rc != ERROR_MORE_DATA) {
        return rc;
    }
    *size = needed;
    return 0;
}

ZELP_EXPORT DWORD ZMGetPrinterData(DWORD64 connection, DWORD, const char* serverPrinter,
                                   const char*, const char* valueName, DWORD size, BYTE* buffer) {
    const Connection* c = Of(connection);
    if (c == nullptr || buffer == nullptr || valueName == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failed = Fails(c->server, "ZMGetPrinterData")) {
        return failed;
    }
    HANDLE printer = OpenServerPrinter(c->server, serverPrinter);
    if (printer == nullptr) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    std::u16string name = Wide(valueName);
    DWORD type = 0, needed = 0;
    // The spooler's result is returned as it is, so a buffer that is too small shows up as
    // ERROR_MORE_DATA. The value's type is not passed on.
    const DWORD rc = GetPrinterDataW(printer, name.data(), &type, buffer, size, &needed);
    ClosePrinter(printer);
    return rc;
}

ZELP_EXPORT DWORD ZMRegFileGetSize(DWORD64 connection, DWORD, const char* serverPath, BYTE,
                                   const char*, DWORD* size) {
    const Connection* c = Of(connection);
    if (c == nullptr || size == nullptr || serverPath == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failed = Fails(c->server, "ZMRegFileGetSize")) {
        return failed;
    }
    const std::u16string path = ServerFile(c->server, serverPath);
    // ServerFile answers a refused path with an empty string, which gets its own error here;
    // ZMGetDataFile reports the same case as ERROR_FILE_NOT_FOUND.
    if (path.empty()) {
        return ERROR_BAD_PATHNAME;
    }
    std::vector<BYTE> bytes;
    // A file the server does not have has nothing to send.
    *size = ReadAll(path, &bytes) ? static_cast<DWORD>(bytes.size()) : 0;
    return 0;
}

ZELP_EXPORT DWORD ZMGetDataFile(DWORD64 connection, DWORD, const char* serverPath,
                                const char* localPath, void*, void*, DWORD size) {
    const Connection* c = Of(connection);
    if (c == nullptr || serverPath == nullptr || localPath == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failed = Fails(c->server, "ZMGetDataFile")) {
        return failed;
    }
    const std::u16string path = ServerFile(c->server, serverPath);
    std::vector<BYTE> bytes;
    if (path.empty() || !ReadAll(path, &bytes)) {
        return ERROR_FILE_NOT_FOUND;
    }
    // Compared before the target is opened, so a file whose size differs from the caller's figure
    // leaves an existing local file untouched.
    if (bytes.size() != size) {
        return ERROR_INVALID_DATA;
    }
    const std::u16string target = Wide(localPath);
    // CREATE_ALWAYS replaces an existing target, and the share mode of 0 keeps others from opening
    // it during the write.
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Falls back to a fixed error so that a failed open can never be returned as 0, which
        // would read as success.
        return GetLastError() != 0 ? GetLastError() : ERROR_ACCESS_DENIED;
    }
    DWORD written = 0;
    // An empty source skips the write and still leaves an empty target file behind.
    const bool ok =
        size == 0 || (WriteFile(file, bytes.data(), size, &written, nullptr) && written == size);
    CloseHandle(file);
    return ok ? 0 : ERROR_WRITE_FAULT;
}

// Exported for the driver's binding; never called.
ZELP_EXPORT DWORD ZMRegFileGetData() {
    return ERROR_NOT_SUPPORTED;
}
ZELP_EXPORT DWORD ZMSaveDevmodeClear() {
    return ERROR_NOT_SUPPORTED;
}
ZELP_EXPORT DWORD ZMPrintConfigConnect() {
    return ERROR_NOT_SUPPORTED;
}
