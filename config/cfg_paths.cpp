#include "config/cfg_paths.h"

#include "config/cfg_files.h"
#include "config/cfg_language.h"
#include "config/cfg_locks.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/known_folders.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/security.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/text.h"

#include <cstring>
#include <iterator>

namespace {

constexpr DWORD kFieldChars = MAX_PATH + 1; // the work-area path fields

DWORD Len(const WCHAR* s) {
    return static_cast<DWORD>(lstrlenW(s));
}

// Writes the pieces into the buffer when together they fit capacity
// characters with the terminator; otherwise the buffer becomes empty.
bool Join(WCHAR* buffer, DWORD capacity, std::initializer_list<const WCHAR*> pieces) {
    DWORD total = 0;
    for (const WCHAR* p : pieces) {
        total += Len(p);
    }
    if (total + 1 > capacity) {
        if (capacity) {
            buffer[0] = 0;
        }
        return false;
    }
    WCHAR tmp[2 * kFieldChars + 64];
    WCHAR* scratch = total < std::size(tmp)
                         ? tmp
                         : static_cast<WCHAR*>(GlobalAlloc(GPTR, (total + 1) * sizeof(WCHAR)));
    if (!scratch) {
        buffer[0] = 0;
        return false;
    }
    DWORD at = 0;
    for (const WCHAR* p : pieces) {
        DWORD n = Len(p);
        std::memcpy(scratch + at, p, n * sizeof(WCHAR));
        at += n;
    }
    scratch[at] = 0;
    std::memcpy(buffer, scratch, (at + 1) * sizeof(WCHAR));
    if (scratch != tmp) {
        GlobalFree(scratch);
    }
    return true;
}

bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix) {
    DWORD n = Len(prefix);
    if (Len(text) < n) {
        return false;
    }
    WCHAR head[32];
    lstrcpynW(head, text, static_cast<int>(n + 1));
    return lstrcmpiW(head, prefix) == 0;
}

// The position just after the last backslash (0 when there is none).
DWORD AfterLastBackslash(const WCHAR* s) {
    DWORD pos = 0;
    for (DWORD i = 0; s[i]; ++i) {
        if (s[i] == u'\\') {
            pos = i + 1;
        }
    }
    return pos;
}

// The folder of the driver's pDriverPath, ending with a backslash; false when
// the query fails or the folder does not fit.
bool DriverFolder(HANDLE printer, WCHAR* buffer, DWORD capacity) {
    auto* info = static_cast<DRIVER_INFO_3W*>(CfgGetPrinterDriverInfo(printer, 3));
    if (!info) {
        return false;
    }
    bool ok = false;
    if (info->pDriverPath) {
        DWORD cut = AfterLastBackslash(info->pDriverPath);
        if (cut > 0 && cut < capacity) {
            std::memcpy(buffer, info->pDriverPath, cut * sizeof(WCHAR));
            buffer[cut] = 0;
            ok = true;
        }
    }
    GlobalFree(info);
    return ok;
}

// The driver folder of this environment when the driver cannot be asked.
bool FallbackDriverFolder(WCHAR* buffer, DWORD capacity) {
    WCHAR system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        if (capacity) {
            buffer[0] = 0;
        }
        return false;
    }
    return Join(buffer, capacity, {system, u"\\spool\\drivers\\x64\\3\\"});
}

bool InTerminalServerMode(SettingContext* ctx) {
    return CfgIsTerminalServerCached(ctx->printer) && !(ctx->work->contextKind & 0x40000u);
}

// Shared body of the printer-work-folder queries.
DWORD PrinterWorkFolder(WCHAR* buffer, DWORD capacity, HANDLE printer, bool connection) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    buffer[0] = 0;
    if (connection &&
        CfgResolveClientWorkFolder(printer, kCfgClientFolderValue, buffer, capacity) == 1 &&
        buffer[0]) {
        return Len(buffer);
    }
    buffer[0] = 0;
    if (CfgReadDriverRegistry(kCfgFolderRegistryValue, buffer, capacity * sizeof(WCHAR)) &&
        buffer[0] && CfgIsPlainLocalPath(buffer)) {
        return Len(buffer);
    }
    buffer[0] = 0;
    return CfgGetDefaultWorkFolder(buffer, capacity);
}

DWORD WorkFolder(WCHAR* buffer, DWORD capacity, HANDLE printer, bool connection) {
    if (CfgIsNt5OrLater()) {
        return PrinterWorkFolder(buffer, capacity, printer, connection);
    }
    return CfgGetSystemDirectory(buffer, capacity, nullptr);
}

// An existing folder (not a link) at a host-checked Windows path.
bool FolderExists(const WCHAR* given) {
    // Tested without a trailing backslash (a drive root keeps its own).
    WCHAR path[MAX_PATH];
    lstrcpynW(path, given, MAX_PATH);
    DWORD n = Len(path);
    if (n > 3 && path[n - 1] == u'\\') {
        path[n - 1] = 0;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(find);
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !zelp::platform::IsLinkW(path);
}

} // namespace

HANDLE CfgGetDriverHandle(SettingContext* ctx) {
    return ctx->driverPrinter != nullptr ? ctx->driverPrinter : ctx->printer;
}

BOOL CfgIsPlainLocalPath(const WCHAR* path) {
    if (!path) {
        return FALSE;
    }
    WCHAR d = path[0];
    bool drive = (d >= u'A' && d <= u'Z') || (d >= u'a' && d <= u'z');
    if (!drive || path[1] != u':' || path[2] != u'\\') {
        return FALSE;
    }
    DWORD componentStart = 3;
    for (DWORD i = 3;; ++i) {
        WCHAR c = path[i];
        if (c == u'\\' || c == 0) {
            DWORD n = i - componentStart;
            if (n == 2 && path[componentStart] == u'.' && path[componentStart + 1] == u'.') {
                return FALSE;
            }
            if (n == 1 && path[componentStart] == u'.') {
                return FALSE;
            }
            if (n == 0 && c == u'\\') {
                return FALSE; // an empty component
            }
            if (c == 0) {
                break;
            }
            componentStart = i + 1;
            continue;
        }
        if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|' || c == u'/') {
            return FALSE;
        }
    }
    return TRUE;
}

DWORD CfgGetDefaultWorkFolder(WCHAR* buffer, DWORD capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    WCHAR system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n < 3 || n >= MAX_PATH) {
        buffer[0] = 0;
        return 0;
    }
    system[3] = 0;
    return Join(buffer, capacity, {system, kCfgWorkFolderLeaf}) ? Len(buffer) : 0;
}

INT CfgResolveClientWorkFolder(HANDLE printer, const WCHAR* valueName, WCHAR* buffer,
                               DWORD capacity) {
    auto* value = static_cast<WCHAR*>(GlobalAlloc(GPTR, MAX_PATH * sizeof(WCHAR)));
    auto* path = static_cast<WCHAR*>(GlobalAlloc(GPTR, MAX_PATH * sizeof(WCHAR)));
    if (!value || !path) {
        GlobalFree(value);
        GlobalFree(path);
        return -1;
    }
    INT result = 0;
    bool extend = true;
    if (!CfgGetPrinterDataString(printer, value, MAX_PATH, valueName) || !value[0]) {
        result = 0;
    } else if (StartsWithNoCase(value, u"%SYSTEMROOT%")) {
        const WCHAR* tail = value + 12;
        WCHAR windows[MAX_PATH];
        UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
        if (n > 0 && n < MAX_PATH && n + Len(tail) < MAX_PATH &&
            Join(path, MAX_PATH, {windows, tail}) && Len(path) + 47 < MAX_PATH &&
            CfgIsPlainLocalPath(path) && FolderExists(path)) {
            result = 1;
        }
    } else if (StartsWithNoCase(value, u"%USERPROFILE%")) {
        extend = false;
        if (CfgGetUserWorkFolder(path, MAX_PATH) == 0) {
            result = -1;
        } else if (Len(path) + 41 < MAX_PATH) {
            result = 1;
        }
    } else if (Len(value) + 47 < MAX_PATH && CfgIsPlainLocalPath(value) && FolderExists(value)) {
        lstrcpyW(path, value);
        result = 1;
    }
    if (result == 1 && extend) {
        DWORD n = Len(path);
        bool slash = n > 0 && path[n - 1] == u'\\';
        if (!Join(path, MAX_PATH, {path, slash ? u"" : u"\\", kCfgWorkFolderLeaf})) {
            result = 0;
        }
    }
    if (result == 1 && buffer && capacity > Len(path)) {
        lstrcpyW(buffer, path);
    }
    GlobalFree(value);
    GlobalFree(path);
    return result;
}

DWORD CfgGetPrinterWorkFolder(SettingContext* ctx, WCHAR* buffer, DWORD capacity) {
    if (!ctx) {
        return 0;
    }
    return PrinterWorkFolder(buffer, capacity, ctx->printer, CfgIsClientConnection(ctx));
}

DWORD CfgGetPrinterWorkFolderByHandle(WCHAR* buffer, DWORD capacity, HANDLE printer) {
    return PrinterWorkFolder(buffer, capacity, printer, CfgIsClientConnectionByHandle(printer));
}

DWORD CfgGetPrinterWorkFolderByInfo(WCHAR* buffer, DWORD capacity, HANDLE printer,
                                    const PRINTER_INFO_2W* info) {
    return PrinterWorkFolder(buffer, capacity, printer, CfgIsClientConnectionInfo(info));
}

DWORD CfgGetWorkFolder(SettingContext* ctx, WCHAR* buffer, DWORD capacity) {
    if (!ctx) {
        return 0;
    }
    if (CfgIsNt5OrLater()) {
        return CfgGetPrinterWorkFolder(ctx, buffer, capacity);
    }
    return CfgGetSystemDirectory(buffer, capacity, ctx);
}

DWORD CfgGetWorkFolderByHandle(WCHAR* buffer, DWORD capacity, HANDLE printer) {
    return WorkFolder(buffer, capacity, printer, CfgIsClientConnectionByHandle(printer));
}

DWORD CfgGetWorkFolderByInfo(WCHAR* buffer, DWORD capacity, HANDLE printer,
                             const PRINTER_INFO_2W* info) {
    return WorkFolder(buffer, capacity, printer, CfgIsClientConnectionInfo(info));
}

DWORD CfgGetUserWorkFolder(WCHAR* buffer, DWORD capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    WCHAR folder[MAX_PATH] = {};
    bool ok = false;
    if (CfgIsVistaOrLater()) {
        ok = CfgGetLocalAppDataLow(folder, MAX_PATH) &&
             Join(buffer, capacity, {folder, u"\\", kCfgWorkFolderLeaf});
    } else if (CfgIsNt5OrLater()) {
        ok = CfgGetUserProfileDirectory(folder, MAX_PATH) &&
             Join(buffer, capacity, {folder, u"\\", kCfgWorkFolderLeaf});
    } else {
        WCHAR system[MAX_PATH];
        UINT n = GetSystemDirectoryW(system, MAX_PATH);
        ok = n > 0 && n < MAX_PATH && CfgGetUserProfileDirectory(folder, MAX_PATH) &&
             Join(buffer, capacity,
                  {system, u"\\kavol\\", kCfgWorkFolderLeaf, u"\\", CfgFindFileName(folder)});
    }
    if (!ok) {
        buffer[0] = 0;
        return 0;
    }
    return Len(buffer);
}

DWORD CfgGetUserIniFolder(WCHAR* buffer, DWORD capacity, SettingContext* ctx) {
    if (!buffer || capacity == 0 || !ctx || !ctx->work) {
        return 0;
    }
    const WCHAR* ini = ctx->work->driverIniPath;
    if (ini[0] && ini[1] == u':') {
        DWORD cut = AfterLastBackslash(ini);
        if (cut == 0 || cut - 1 >= capacity) {
            buffer[0] = 0;
            return 0;
        }
        std::memmove(buffer, ini, (cut - 1) * sizeof(WCHAR));
        buffer[cut - 1] = 0;
        return cut - 1;
    }
    return CfgGetUserWorkFolder(buffer, capacity);
}

BOOL CfgGetLocalAppDataLow(WCHAR* buffer, DWORD capacity) {
    if (!buffer || capacity == 0) {
        return FALSE;
    }
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    HMODULE ole = LoadLibraryW(u"ole32.dll");
    BOOL result = FALSE;
    auto getPath = reinterpret_cast<PFN_SHGetKnownFolderPath>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    auto release = reinterpret_cast<PFN_CoTaskMemFree>(
        reinterpret_cast<void (*)()>(GetProcAddress(ole, "CoTaskMemFree")));
    if (getPath && release) {
        PWSTR path = nullptr;
        if (SUCCEEDED(getPath(FOLDERID_LocalAppDataLow, 0, nullptr, &path)) && path) {
            if (Len(path) < capacity) {
                lstrcpyW(buffer, path);
                result = TRUE;
            }
        }
        if (path) {
            release(path);
        }
    }
    if (ole) {
        FreeLibrary(ole);
    }
    if (shell) {
        FreeLibrary(shell);
    }
    return result;
}

BOOL CfgGetUserProfileDirectory(WCHAR* buffer, DWORD capacity) {
    if (!buffer || capacity == 0) {
        return FALSE;
    }
    HMODULE userEnv = LoadLibraryW(u"UserEnv.dll");
    auto getProfile = reinterpret_cast<PFN_GetUserProfileDirectoryW>(
        reinterpret_cast<void (*)()>(GetProcAddress(userEnv, "GetUserProfileDirectoryW")));
    BOOL result = FALSE;
    if (getProfile) {
        HANDLE token = nullptr;
        bool haveToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) != FALSE;
        if (!haveToken && GetLastError() == ERROR_NO_TOKEN) {
            haveToken = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != FALSE;
        }
        if (haveToken) {
            DWORD size = capacity;
            result = getProfile(token, buffer, &size);
            CloseHandle(token);
        }
    }
    if (userEnv) {
        FreeLibrary(userEnv);
    }
    return result;
}

BOOL CfgGetWindowsDirectory(WCHAR* buffer, DWORD capacity) {
    if (buffer && capacity) {
        UINT n = GetSystemWindowsDirectoryW(buffer, capacity);
        if (n >= capacity) {
            buffer[0] = 0;
        }
    }
    return TRUE;
}

DWORD CfgGetSystemDirectory(WCHAR* buffer, DWORD capacity, SettingContext*) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    UINT n = GetSystemDirectoryW(buffer, capacity);
    if (n >= capacity) {
        buffer[0] = 0;
        return 0;
    }
    return n;
}

WCHAR* CfgGetDriverDirectory(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    WCHAR* field = ctx->work->driverDirectory;
    if (!DriverFolder(CfgGetDriverHandle(ctx), field, MAX_PATH)) {
        FallbackDriverFolder(field, MAX_PATH);
    }
    return field;
}

WCHAR* CfgGetDriverDirectoryByHandle(HANDLE printer, WCHAR* buffer, DWORD size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    if (!DriverFolder(printer, buffer, size)) {
        FallbackDriverFolder(buffer, size);
    }
    return buffer;
}

namespace {
// The builder rule: folder of length n, then "\" and the name.
WCHAR* BuildInFolder(WCHAR* buffer, DWORD capacity, const WCHAR* name, const WCHAR* folder,
                     DWORD n) {
    if (n == 0 || n >= capacity) {
        buffer[0] = 0;
        return buffer;
    }
    Join(buffer, capacity, {folder, u"\\", name});
    return buffer;
}

// name in the folder a platform query (the Windows or system directory)
// answers; an answer that does not fit MAX_PATH gives an empty path.
WCHAR* BuildInQueriedFolder(WCHAR* buffer, DWORD capacity, const WCHAR* name,
                            UINT (*query)(LPWSTR, UINT)) {
    if (!buffer || !name || capacity == 0) {
        return buffer;
    }
    WCHAR folder[MAX_PATH] = {};
    const UINT n = query(folder, MAX_PATH);
    return BuildInFolder(buffer, capacity, name, folder, n < MAX_PATH ? n : 0);
}
} // namespace

WCHAR* CfgMakeWorkFolderPath(WCHAR* buffer, DWORD capacity, const WCHAR* name,
                             SettingContext* ctx) {
    if (!buffer || !name || capacity == 0) {
        return buffer;
    }
    WCHAR folder[MAX_PATH] = {};
    DWORD n = ctx ? CfgGetWorkFolder(ctx, folder, MAX_PATH) : 0;
    return BuildInFolder(buffer, capacity, name, folder, n);
}

WCHAR* CfgMakeUserWorkFolderPath(WCHAR* buffer, DWORD capacity, const WCHAR* name) {
    if (!buffer || !name || capacity == 0) {
        return buffer;
    }
    WCHAR folder[MAX_PATH] = {};
    DWORD n = CfgGetUserWorkFolder(folder, MAX_PATH);
    return BuildInFolder(buffer, capacity, name, folder, n);
}

WCHAR* CfgMakeWindowsDirPath(WCHAR* buffer, DWORD capacity, const WCHAR* name) {
    return BuildInQueriedFolder(buffer, capacity, name, GetWindowsDirectoryW);
}

WCHAR* CfgMakeSystemDirPath(WCHAR* buffer, DWORD capacity, const WCHAR* name) {
    return BuildInQueriedFolder(buffer, capacity, name, GetSystemDirectoryW);
}

WCHAR* CfgMakeSystemDirParentPath(WCHAR* buffer, DWORD capacity, const WCHAR* name) {
    if (!buffer || !name || capacity == 0) {
        return buffer;
    }
    DWORD k = 0;
    const WCHAR* rest = name;
    while (StartsWithNoCase(rest, u"..\\")) {
        ++k;
        rest += 3;
    }
    WCHAR system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    buffer[0] = 0;
    if (k == 0 || n == 0 || n >= capacity || n >= MAX_PATH) {
        return buffer;
    }
    // The k-th backslash from the end.
    DWORD found = 0;
    DWORD pos = n;
    while (pos > 0 && found < k) {
        --pos;
        if (system[pos] == u'\\') {
            ++found;
        }
    }
    if (found < k) {
        return buffer;
    }
    system[pos + 1] = 0;
    Join(buffer, capacity, {system, rest});
    return buffer;
}

WCHAR* CfgMakeDriverDirPath(WCHAR* buffer, DWORD capacity, const WCHAR* name, HANDLE printer) {
    if (!buffer || !name || capacity == 0) {
        return buffer;
    }
    WCHAR folder[MAX_PATH];
    if (!DriverFolder(printer, folder, MAX_PATH)) {
        return buffer;
    }
    Join(buffer, capacity, {folder, name});
    return buffer;
}

WCHAR* CfgMakeDriverDirFilePath(SettingContext* ctx, const WCHAR* name) {
    WCHAR* field = CfgGetDriverDirectory(ctx);
    if (field && name) {
        Join(field, MAX_PATH, {field, name});
    }
    return field;
}

WCHAR* CfgMakeDriverDirFilePathByHandle(HANDLE printer, WCHAR* buffer, const WCHAR* name) {
    if (!buffer || !name) {
        return buffer;
    }
    CfgGetDriverDirectoryByHandle(printer, buffer, MAX_PATH);
    Join(buffer, MAX_PATH, {buffer, name});
    return buffer;
}

BOOL CfgMakeWorkCopyPath(WCHAR* buffer, const WCHAR* source, DWORD capacity, SettingContext* ctx) {
    if (!buffer || !source || capacity == 0 || !ctx || !ctx->work) {
        return FALSE;
    }
    WCHAR folder[MAX_PATH] = {};
    DWORD n = 0;
    if (InTerminalServerMode(ctx)) {
        n = CfgGetUserIniFolder(folder, MAX_PATH, ctx);
    } else {
        n = CfgGetWorkFolder(ctx, folder, MAX_PATH);
    }
    if (n == 0) {
        return FALSE;
    }
    WCHAR joined[MAX_PATH];
    if (!Join(joined, MAX_PATH, {folder, u"\\", CfgFindFileName(source)})) {
        buffer[0] = 0;
        return FALSE;
    }
    return CfgReplaceExtension(buffer, joined, u"zsr", capacity);
}

WCHAR* CfgGetDriverIniPath(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    WCHAR* field = ctx->work->driverIniPath;
    const WCHAR* name = CfgModelText(ctx, kModelSlotDriverIni);
    if (name[0] && name[1] == u':') {
        if (!Join(field, MAX_PATH, {name})) {
            field[0] = 0;
        }
        return field;
    }
    WCHAR folder[MAX_PATH] = {};
    DWORD n = 0;
    if (InTerminalServerMode(ctx)) {
        n = CfgGetUserIniFolder(folder, MAX_PATH, ctx);
        if (n == 0) {
            n = CfgGetWorkFolder(ctx, folder, MAX_PATH);
        }
    } else {
        n = CfgGetWorkFolder(ctx, folder, MAX_PATH);
    }
    if (n == 0) {
        field[0] = 0;
        return field;
    }
    Join(field, MAX_PATH, {folder, u"\\", name});
    return field;
}

namespace {
BOOL DriverIniIn(WCHAR* buffer, DWORD capacity, const WCHAR* folder, DWORD n) {
    if (n == 0) {
        return FALSE;
    }
    return Join(buffer, capacity, {folder, u"\\", CfgModelText(nullptr, kModelSlotDriverIni)})
               ? TRUE
               : FALSE;
}
} // namespace

BOOL CfgGetDriverIniPathByHandle(WCHAR* buffer, DWORD capacity, INT mode, HANDLE printer) {
    if (!buffer || capacity == 0) {
        return FALSE;
    }
    WCHAR folder[MAX_PATH] = {};
    DWORD n = mode == 1 ? CfgGetUserWorkFolder(folder, MAX_PATH)
                        : CfgGetWorkFolderByHandle(folder, MAX_PATH, printer);
    return DriverIniIn(buffer, capacity, folder, n);
}

BOOL CfgGetDriverIniPathByInfo(WCHAR* buffer, DWORD capacity, INT mode, HANDLE printer,
                               const PRINTER_INFO_2W* info) {
    if (!buffer || capacity == 0) {
        return FALSE;
    }
    WCHAR folder[MAX_PATH] = {};
    DWORD n = mode == 1 ? CfgGetUserWorkFolder(folder, MAX_PATH)
                        : CfgGetWorkFolderByInfo(folder, MAX_PATH, printer, info);
    return DriverIniIn(buffer, capacity, folder, n);
}

WCHAR* CfgGetModelIniPath(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    WCHAR* field = ctx->work->modelIniPath;
    const WCHAR* name = CfgModelText(ctx, kModelSlotModelIni);
    if (name[0] && name[1] == u':') {
        Join(field, MAX_PATH, {name});
        return field;
    }
    WCHAR directory[MAX_PATH];
    lstrcpyW(directory, CfgGetDriverDirectory(ctx));
    Join(field, MAX_PATH, {directory, name});
    return field;
}

WCHAR* CfgGetModelIniPathByHandle(HANDLE printer, WCHAR* buffer, DWORD size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    const WCHAR* name = CfgModelText(nullptr, kModelSlotModelIni);
    if (name[0] && name[1] == u':') {
        Join(buffer, size, {name});
        return buffer;
    }
    WCHAR directory[MAX_PATH];
    CfgGetDriverDirectoryByHandle(printer, directory, MAX_PATH);
    Join(buffer, size, {directory, name});
    return buffer;
}

WCHAR* CfgGetInstallerIniPath(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    WCHAR directory[MAX_PATH];
    lstrcpyW(directory, CfgGetDriverDirectory(ctx));
    Join(ctx->work->installerIniPath, MAX_PATH,
         {directory, CfgModelText(ctx, kModelSlotInstallerIni)});
    return ctx->work->installerIniPath;
}

WCHAR* CfgGetInstallStateIniPath(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    return CfgMakeSystemDirPath(ctx->work->installStateIniPath, MAX_PATH,
                                CfgGetInstallStateIniName());
}

WCHAR* CfgMakeInstallStateIniPath(WCHAR* buffer, DWORD capacity) {
    if (!buffer || capacity < MAX_PATH) {
        return buffer;
    }
    return CfgMakeSystemDirPath(buffer, capacity, CfgGetInstallStateIniName());
}

const WCHAR* CfgGetInstallStateIniName() {
    return u"ZELP.ini";
}

const WCHAR* CfgGetBatchInstallDoneName() {
    return u"BatchInstallDone";
}

namespace {
// A help-file name from printer data must be a bare file name.
bool IsBareFileName(const WCHAR* name) {
    if (!name[0] || lstrcmpW(name, u".") == 0 || lstrcmpW(name, u"..") == 0) {
        return false;
    }
    for (const WCHAR* p = name; *p; ++p) {
        if (*p == u'\\' || *p == u'/' || *p == u':') {
            return false;
        }
    }
    return true;
}

// Joins the interface resource module's file name onto the driver folder in
// field; false when the description names none or the path does not fit
// (field then keeps the folder).
bool JoinResourceDllName(SettingContext* ctx, WCHAR* field) {
    const WCHAR* dll = DscGetUiResDllName(ctx);
    return dll && dll[0] && Join(field, MAX_PATH, {field, dll});
}
} // namespace

WCHAR* CfgGetHelpFilePath(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    WCHAR* field = ctx->work->driverDirectory;
    auto* name = static_cast<WCHAR*>(GlobalAlloc(GPTR, 260));
    if (!name) {
        return CfgGetDriverDirectory(ctx);
    }
    if (CfgReadHelpFileName(name, 260, ctx) && IsBareFileName(name)) {
        CfgGetDriverDirectory(ctx);
        Join(field, MAX_PATH, {field, name});
    } else {
        CfgGetResourceDllPath(ctx);
        DWORD n = Len(field);
        if (n >= 3 && field[n - 1] != u'\\') {
            lstrcpyW(field + n - 3, u"hlp");
        }
    }
    GlobalFree(name);
    return field;
}

WCHAR* CfgGetResourceDllPath(SettingContext* ctx) {
    WCHAR* field = CfgGetDriverDirectory(ctx);
    if (!field || !JoinResourceDllName(ctx, field)) {
        return field;
    }
    const WCHAR* code = StgGetLanguageCode(ctx);
    DWORD leaf = AfterLastBackslash(field);
    DWORD dot = 0;
    for (DWORD i = leaf; field[i]; ++i) {
        if (field[i] == u'.') {
            dot = i;
        }
    }
    if (code && Len(code) >= 2 && dot >= leaf + 2) {
        field[dot - 2] = code[0];
        field[dot - 1] = code[1];
    }
    return field;
}

WCHAR* CfgGetNeutralResourceDllPath(SettingContext* ctx) {
    WCHAR* field = CfgGetDriverDirectory(ctx);
    if (!field || !JoinResourceDllName(ctx, field)) {
        return field;
    }
    DWORD n = Len(field);
    if (n >= 8 && n - 8 >= AfterLastBackslash(field)) {
        field[n - 8] = u'C';
        field[n - 6] = u'X';
        field[n - 5] = u'X';
    }
    return field;
}

BOOL CfgIsJapaneseLanguage(SettingContext* ctx) {
    WCHAR* path = CfgGetResourceDllPath(ctx);
    if (!path) {
        return FALSE;
    }
    DWORD n = Len(path);
    if (n < 6) {
        return FALSE;
    }
    WCHAR a = path[n - 6];
    WCHAR b = path[n - 5];
    return (a == u'J' || a == u'j') && (b == u'P' || b == u'p') ? TRUE : FALSE;
}
