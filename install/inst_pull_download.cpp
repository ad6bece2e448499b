// The pull folder of a printer and the download of the print server's
// files into it: the device cache, the driver ini and every preset and
// quality file its lists name; then the stored device settings re-read from
// the server's printer data.
#include "install/inst_pull.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "install/inst_text.h"
#include "platform/kernel/file.h"
#include "settings/text_convert.h"

#include <cstdio>
#include <string>

namespace {

// Fetches a print server's files into one folder per printer, where the merge later looks for
// them. The device cache and the driver ini come first, since the lists naming the preset and
// quality files are read from the downloaded driver ini. Each transfer goes through
// InstDownloadServerFile, which needs a session whose library functions, connection and server
// printer name are already set. The first failed transfer ends the run, and what has arrived by
// then stays in the folder.
constexpr const WCHAR* kDeviceCacheName = u"KVBIDIFL.ini";
constexpr DWORD kListEntryChars = 261;

// A path without a backslash, or one ending in a backslash, gives an empty string, which
// InstIsSafeServerFileName then refuses. "%Driver%\a.dat" gives "a.dat".
std::u16string Leaf(const WCHAR* path) {
    const WCHAR* leaf = nullptr;
    for (const WCHAR* p = path; p != nullptr && *p != 0; ++p) {
        if (*p == u'\\') {
            leaf = p + 1;
        }
    }
    return leaf != nullptr ? std::u16string(leaf) : std::u16string();
}

// Unlike Leaf, this needs a non-null path; InstDownloadServerFiles tests the pointer before
// calling it.
bool HasBackslash(const WCHAR* path) {
    for (const WCHAR* p = path; *p != 0; ++p) {
        if (*p == u'\\') {
            return true;
        }
    }
    return false;
}

bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix) {
    for (; *prefix != 0; ++text, ++prefix) {
        if (InstUpperAscii(*text) != InstUpperAscii(*prefix)) {
            return false;
        }
    }
    return true;
}

// The loop stops at the end of a or at the first difference, so the texts are equal only when both
// stand at their terminators: "ab" against "abc" stops with b at 'c' and is unequal.
bool EqualNoCase(const WCHAR* a, const WCHAR* b) {
    for (; *a != 0 && InstUpperAscii(*a) == InstUpperAscii(*b); ++a, ++b) {
    }
    return *a == 0 && *b == 0;
}

std::u16string FormattedKey(const char* format, int n, const char* suffix = "") {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    std::string all = std::string(text) + suffix;
    return {all.begin(), all.end()};
}

// Downloads each file that a list of the server's driver ini names.
// Entries whose file name is not a plain name are skipped; false when a
// download failed.
bool DownloadList(ServerPullSession* s, SettingContext* ctx, const std::u16string& driverIni,
                  const std::u16string& folder, const WCHAR* countKey, const char* entryFormat) {
    // The list sits under the server printer's name, not the local one, so the section is
    // s->serverPrinter. A missing count reads as 0 and downloads nothing; the loop bound stops a
    // huge count at 65536 entries.
    const INT count =
        static_cast<INT>(CfgReadIniInt(s->serverPrinter, countKey, 0, driverIni.c_str()));
    for (INT i = 0; i < count && i < 0x10000; ++i) {
        WCHAR entry[kListEntryChars] = {};
        CfgReadIniString(s->serverPrinter, FormattedKey(entryFormat, i).c_str(), u"", entry,
                         kListEntryChars, driverIni.c_str());
        if (!HasBackslash(entry)) {
            continue;
        }
        const std::u16string name = Leaf(entry);
        if (!InstIsSafeServerFileName(name.c_str())) {
            continue;
        }
        const std::u16string local = folder + u"\\" + name;
        // The whole entry goes to the server as the path to fetch, while only its last part names
        // the local file, so whatever folder the server names, the file lands directly in the pull
        // folder.
        if (!InstDownloadServerFile(s, entry, local.c_str(), name.c_str(), ctx)) {
            return false;
        }
    }
    return true;
}

} // namespace

BOOL InstIsSafeServerFileName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) {
        return FALSE;
    }
    for (const WCHAR* p = name; *p != 0; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == u'\\' || *p == u'/' || *p == u':') {
            return FALSE;
        }
        // Two dots in a row are refused anywhere in the name, so "a..b" fails too. Reading p[1] is
        // within the text, as at worst it is the terminator.
        if (p[0] == u'.' && p[1] == u'.') {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL InstPrinterNameToFolderName(WCHAR* name, DWORD size) {
    if (name == nullptr) {
        return FALSE;
    }
    DWORD length = 0;
    while (length < size && name[length] != 0) {
        ++length;
    }
    // No terminator within size characters means the text cannot be edited in place, and the name
    // is left untouched.
    if (length >= size) {
        return FALSE;
    }
    DWORD out = 0;
    // Kept characters move down over the dropped ones, so out never passes i and the terminator
    // always fits. "\\srv\Office" becomes "srvOffice"; two printer names that differ only in
    // dropped characters share one folder name.
    for (DWORD i = 0; i < length; ++i) {
        const WCHAR c = name[i];
        if (c == u'\\' || c == u'/' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|') {
            continue;
        }
        name[out++] = c;
    }
    name[out] = 0;
    return TRUE;
}

BOOL InstGetPrinterPullFolder(WCHAR* buffer, DWORD size, SettingContext* ctx) {
    if (buffer == nullptr || size == 0 || ctx == nullptr) {
        return FALSE;
    }
    buffer[0] = 0;
    WCHAR work[kPullPathChars + 1] = {};
    if (CfgGetPrinterWorkFolder(ctx, work, kPullPathChars + 1) == 0) {
        return FALSE;
    }
    WCHAR name[kPullPathChars] = {};
    const WCHAR* printer = CfgGetPrinterName(ctx);
    if (printer == nullptr) {
        return FALSE;
    }
    // A printer name longer than 259 characters is cut; the zeroed buffer supplies the terminator.
    std::char_traits<WCHAR>::copy(
        name, printer,
        std::min<std::size_t>(kPullPathChars - 1, std::char_traits<WCHAR>::length(printer)));
    InstPrinterNameToFolderName(name, kPullPathChars);
    // Colons stay in the folder name as the printer name has them; a name
    // that maps to nothing, to a dot name or keeps a colon cannot be a
    // folder beneath the work folder.
    if (name[0] == 0 || !InstIsSafeServerFileName(name) || EqualNoCase(name, u".")) {
        return FALSE;
    }
    std::u16string path = work;
    // Trailing backslashes go first so that exactly one separates the work folder from the name.
    while (!path.empty() && path.back() == u'\\') {
        path.pop_back();
    }
    path += u"\\";
    path += name;
    // Equality fails as well, because the terminator needs one more place. The buffer is still
    // empty from the start of the method, so a failure leaves no half path.
    if (path.size() >= size) {
        return FALSE;
    }
    std::char_traits<WCHAR>::copy(buffer, path.c_str(), path.size() + 1);
    return TRUE;
}

BOOL InstCreatePrinterPullFolder(SettingContext* ctx) {
    WCHAR work[kPullPathChars + 1] = {};
    WCHAR folder[kPullPathChars + 1] = {};
    if (CfgGetPrinterWorkFolder(ctx, work, kPullPathChars + 1) == 0 ||
        !InstGetPrinterPullFolder(folder, kPullPathChars + 1, ctx)) {
        return FALSE;
    }
    // The work folder is the parent of the pull folder and is therefore made first; when that
    // fails the second is not tried.
    return CfgCreateDirectory(work) && CfgCreateDirectory(folder) ? TRUE : FALSE;
}

void InstFormatServerPath(const OSVERSIONINFOW* serverOs, const WCHAR* fileName, WCHAR* out,
                          DWORD size) {
    if (out == nullptr || size == 0) {
        return;
    }
    // Major version 5 and above puts the file beneath %SystemDrive%\_zelp\, older servers and a
    // null serverOs beneath %SystemRoot%\. The variables stay unexpanded here, as they belong to
    // the server and not to this machine.
    const bool modern = serverOs != nullptr && serverOs->dwMajorVersion >= 5;
    std::u16string path = modern ? u"%SystemDrive%\\_zelp\\" : u"%SystemRoot%\\";
    path += fileName != nullptr ? fileName : u"";
    if (path.size() >= size) {
        // A path that does not fit is given as an empty string rather than a cut one, which could
        // name another file.
        out[0] = 0;
        return;
    }
    std::char_traits<WCHAR>::copy(out, path.c_str(), path.size() + 1);
}

BOOL InstCreateEmptyLocalFile(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) {
        return FALSE;
    }
    std::u16string target = path;
    constexpr const WCHAR* kPrefix = u"%SYSTEMDRIVE%";
    if (StartsWithNoCase(path, kPrefix)) {
        WCHAR windows[MAX_PATH + 1] = {};
        if (GetWindowsDirectoryW(windows, MAX_PATH + 1) < 2) {
            return FALSE;
        }
        // The first two characters of the Windows folder are the drive, and 13 is the length of
        // the prefix: with "C:\Windows", "%SystemDrive%\x\a.ini" becomes "C:\x\a.ini".
        target = std::u16string(windows, 2) + (path + 13);
    }
    // OPEN_ALWAYS keeps the content of an existing file, so the old one is deleted first to get an
    // empty one.
    DeleteFileW(target.c_str());
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    CloseHandle(file);
    return TRUE;
}

BOOL InstDownloadServerFile(ServerPullSession* s, const WCHAR* serverPath, const WCHAR* localPath,
                            const WCHAR* fileName, SettingContext*) {
    if (s == nullptr || serverPath == nullptr || localPath == nullptr) {
        return FALSE;
    }
    StgWideToAnsi(s->serverPathAnsi, serverPath, sizeof s->serverPathAnsi);
    StgWideToAnsi(s->localPathAnsi, localPath, sizeof s->localPathAnsi);
    // A path relative to the driver folder can only be resolved for a particular printer, so the
    // size query then carries the server printer's name; other paths pass null.
    const bool driverRelative =
        StartsWithNoCase(serverPath, u"%%Driver%%") || StartsWithNoCase(serverPath, u"%Driver%");
    DWORD size = 0;
    // The library's calls report success as 0, the reverse of the BOOL this method returns.
    if (s->regFileGetSize(s->connection, s->serverKind, s->serverPathAnsi, 1,
                          driverRelative ? s->serverPrinterAnsi : nullptr, &size) != 0) {
        return FALSE;
    }
    if (size > 0) {
        return s->getDataFile(s->connection, s->serverKind, s->serverPathAnsi, s->localPathAnsi,
                              nullptr, nullptr, size) == 0
                   ? TRUE
                   : FALSE;
    }
    // A size of 0 counts as success. For the device cache an empty local file replaces an earlier
    // copy, and InstMergeDownloadedDeviceCache, finding no BidiFlag in it, clears the user's
    // cache.
    if (fileName != nullptr && EqualNoCase(fileName, kDeviceCacheName)) {
        InstCreateEmptyLocalFile(localPath);
    }
    return TRUE;
}

BOOL InstDownloadServerFiles(ServerPullSession* s, SettingContext* ctx) {
    if (s == nullptr || !InstCreatePrinterPullFolder(ctx)) {
        return FALSE;
    }
    // Every target is named from the one resolved pull folder, where the
    // merge reads them back.
    WCHAR folderBuffer[kPullPathChars + 1] = {};
    if (!InstGetPrinterPullFolder(folderBuffer, kPullPathChars + 1, ctx)) {
        return FALSE;
    }
    const std::u16string folder = folderBuffer;
    WCHAR serverPath[kPullPathChars] = {};
    InstFormatServerPath(&s->serverOs, kDeviceCacheName, serverPath, kPullPathChars);
    std::u16string local = folder + u"\\" + kDeviceCacheName;
    if (!InstDownloadServerFile(s, serverPath, local.c_str(), kDeviceCacheName, ctx)) {
        return FALSE;
    }
    const WCHAR* driverIniPath = CfgGetDriverIniPath(ctx);
    if (driverIniPath == nullptr || !HasBackslash(driverIniPath)) {
        return FALSE;
    }
    // The server's driver ini is expected under the same file name as the local one, and
    // InstMergeDownloadedLists builds the same name again to find it.
    const std::u16string iniName = Leaf(driverIniPath);
    if (!InstIsSafeServerFileName(iniName.c_str())) {
        return FALSE;
    }
    InstFormatServerPath(&s->serverOs, iniName.c_str(), serverPath, kPullPathChars);
    const std::u16string driverIni = folder + u"\\" + iniName;
    if (!InstDownloadServerFile(s, serverPath, driverIni.c_str(), iniName.c_str(), ctx)) {
        return FALSE;
    }
    // These read the copy just downloaded, so they must follow the driver ini's transfer.
    if (!DownloadList(s, ctx, driverIni, folder, u"Count", "PresetList%d") ||
        !DownloadList(s, ctx, driverIni, folder, u"QualityCount", "QualityList%d")) {
        return FALSE;
    }
    return TRUE;
}

BOOL InstReloadPulledSettings(ServerPullSession* s, SettingContext* ctx) {
    // The session is handed on so that the stored items can be read from the server instead of the
    // local printer.
    CfgReadStoredItems(ctx->printer, ctx, 2, kStoredReadFromServer, s);
    const DWORD refresh = 1;
    // The refresh mark is set twice, as a DWORD in the printer data and as text in the driver ini.
    // The method returns TRUE whatever these calls report.
    CfgSetPrinterDataBinary(ctx->printer, &refresh, sizeof refresh, u"PresetRefresh");
    CfgWriteIniString(CfgGetPrinterName(ctx), u"PresetRefresh", u"1", CfgGetDriverIniPath(ctx));
    return TRUE;
}
