#include "config/cfg_files.h"

#include "config/cfg_ini_image.h"
#include "config/cfg_paths.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"

#include <cstring>

namespace {

// Opens a file for an attribute query only.
HANDLE OpenForQuery(const WCHAR* path) {
    return CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The sanitised copy of a section name; false when it does not fit.
bool SectionCopy(const WCHAR* section, WCHAR (&copy)[MAX_PATH + 1]) {
    if (!section) {
        return false;
    }
    if (static_cast<DWORD>(lstrlenW(section)) > MAX_PATH) {
        return false;
    }
    lstrcpyW(copy, section);
    CfgSanitizeSectionName(copy);
    return true;
}

// Copies source to target in the chosen mode (the common tail of the install
// operations): mode 1 copies only to a missing target; other modes replace a
// target whose time comparison does not hold.
INT CopyByMode(const WCHAR* source, const WCHAR* target, INT copyMode, INT timeMode) {
    if (!CfgFileExists(source)) {
        return kCfgCopyNotNeeded;
    }
    if (copyMode == 1) {
        if (CfgFileExists(target)) {
            return kCfgCopyDone;
        }
        return CfgCopyFile(source, target, FALSE) ? kCfgCopyDone : kCfgCopyFailed;
    }
    if (CfgCompareFileTimes(source, target, timeMode)) {
        return kCfgCopyNotNeeded;
    }
    if (CfgFileExists(target)) {
        CfgDeleteFile(target);
    }
    return CfgCopyFile(source, target, FALSE) ? kCfgCopyDone : kCfgCopyFailed;
}

} // namespace

BOOL CfgFileExists(const WCHAR* path) {
    if (!path) {
        return FALSE;
    }
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    CloseHandle(h);
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CfgDeleteFile(const WCHAR* path) {
    if (!path || !SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) {
        return FALSE;
    }
    return DeleteFileW(path) ? TRUE : FALSE;
}

BOOL CfgDeleteFilesByPattern(const WCHAR* pattern) {
    if (!pattern || static_cast<DWORD>(lstrlenW(pattern)) >= MAX_PATH) {
        return FALSE;
    }
    WCHAR path[MAX_PATH];
    lstrcpyW(path, pattern);
    WCHAR* slash = nullptr;
    for (WCHAR* p = path; *p; ++p) {
        if (*p == u'\\') {
            slash = p;
        }
    }
    if (!slash) {
        return FALSE;
    }
    WCHAR* leaf = slash + 1;
    DWORD room = MAX_PATH - static_cast<DWORD>(leaf - path);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BOOL any = FALSE;
    do {
        if (CfgIsDotEntry(data.cFileName) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            static_cast<DWORD>(lstrlenW(data.cFileName)) >= room) {
            continue;
        }
        lstrcpyW(leaf, data.cFileName);
        if (CfgDeleteFile(path)) {
            any = TRUE;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return any;
}

BOOL CfgCopyFile(const WCHAR* source, const WCHAR* target, BOOL failIfExists) {
    if (!CopyFileW(source, target, failIfExists)) {
        return FALSE;
    }
    if (!SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL)) {
        return FALSE;
    }
    return SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE) ? TRUE : FALSE;
}

BOOL CfgClearReadOnly(const WCHAR* path) {
    DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return TRUE;
}

BOOL CfgCreateDirectory(const WCHAR* path) {
    if (!path) {
        return FALSE;
    }
    if (CreateDirectoryW(path, nullptr)) {
        return TRUE;
    }
    return GetLastError() == ERROR_ALREADY_EXISTS ? TRUE : FALSE;
}

BOOL CfgCompareFileTimes(const WCHAR* first, const WCHAR* second, INT mode) {
    if (!first || !second) {
        return FALSE;
    }
    HANDLE a = OpenForQuery(first);
    if (a == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    HANDLE b = OpenForQuery(second);
    if (b == INVALID_HANDLE_VALUE) {
        CloseHandle(a);
        return FALSE;
    }
    FILETIME ta{}, tb{};
    bool ok = GetFileTime(a, nullptr, nullptr, &ta) && GetFileTime(b, nullptr, nullptr, &tb);
    CloseHandle(a);
    CloseHandle(b);
    if (!ok) {
        return FALSE;
    }
    if (mode == 0) {
        return ta.dwHighDateTime == tb.dwHighDateTime && ta.dwLowDateTime == tb.dwLowDateTime;
    }
    if (mode == 1) {
        if (tb.dwHighDateTime != ta.dwHighDateTime) {
            return tb.dwHighDateTime > ta.dwHighDateTime;
        }
        return tb.dwLowDateTime >= ta.dwLowDateTime;
    }
    return FALSE;
}

INT CfgReadFileBytes(HANDLE file, void* buffer, DWORD count) {
    DWORD done = 0;
    if (!ReadFile(file, buffer, count, &done, nullptr)) {
        return -1;
    }
    return static_cast<INT>(done);
}

INT CfgWriteFileBytes(HANDLE file, const void* buffer, DWORD count) {
    DWORD done = 0;
    if (!WriteFile(file, buffer, count, &done, nullptr)) {
        return -1;
    }
    return static_cast<INT>(done);
}

INT CfgInstallFileToSystemDir(const WCHAR* fileName, const WCHAR* sourceName, INT copyMode,
                              SettingContext* ctx) {
    if (!fileName || !ctx) {
        return kCfgCopyNotNeeded;
    }
    WCHAR source[MAX_PATH] = {};
    WCHAR target[MAX_PATH] = {};
    CfgMakeDriverDirPath(source, MAX_PATH, sourceName ? sourceName : fileName,
                         ctx->driverPrinter ? ctx->driverPrinter : ctx->printer);
    if (!source[0]) {
        return kCfgCopyNotNeeded;
    }
    CfgMakeSystemDirPath(target, MAX_PATH, fileName);
    if (!target[0]) {
        return kCfgCopyNotNeeded;
    }
    if (lstrcmpiW(source, target) == 0) {
        return kCfgCopyDone;
    }
    return CopyByMode(source, target, copyMode, 1);
}

INT CfgInstallDriverFileCore(const WCHAR* target, const WCHAR* sourceName, INT copyMode,
                             SettingContext* ctx, INT timeMode) {
    if (!target || !ctx) {
        return kCfgCopyNotNeeded;
    }
    if (!CfgIsDrivePath(target)) {
        return CfgInstallFileToSystemDir(target, sourceName, copyMode, ctx);
    }
    WCHAR source[MAX_PATH] = {};
    CfgMakeDriverDirPath(source, MAX_PATH, sourceName ? sourceName : CfgFindFileName(target),
                         ctx->driverPrinter ? ctx->driverPrinter : ctx->printer);
    if (!source[0]) {
        return kCfgCopyNotNeeded;
    }
    if (lstrcmpiW(source, target) == 0) {
        return kCfgCopyDone;
    }
    return CopyByMode(source, target, copyMode, timeMode);
}

INT CfgInstallDriverFileEx(const WCHAR* target, const WCHAR* sourceName, INT copyMode,
                           SettingContext* ctx, INT timeMode) {
    return CfgInstallDriverFileCore(target, sourceName, copyMode, ctx, timeMode);
}

INT CfgInstallDriverFile(const WCHAR* target, const WCHAR* sourceName, INT copyMode,
                         SettingContext* ctx) {
    return CfgInstallDriverFileCore(target, sourceName, copyMode, ctx, 0);
}

INT CfgCopyFileIfChanged(const WCHAR* target, const WCHAR* source, INT copyMode) {
    if (!CfgIsDrivePath(target) || !CfgIsDrivePath(source)) {
        return kCfgCopyNotNeeded;
    }
    if (lstrcmpiW(source, target) == 0) {
        return kCfgCopyDone;
    }
    return CopyByMode(source, target, copyMode, 0);
}

const WCHAR* CfgFindFileName(const WCHAR* path) {
    if (!path) {
        return nullptr;
    }
    const WCHAR* leaf = path;
    for (const WCHAR* p = path; *p; ++p) {
        if (*p == u'\\') {
            leaf = p + 1;
        }
    }
    return *leaf ? leaf : path;
}

const WCHAR* CfgFindExtension(const WCHAR* path, INT* length) {
    if (length) {
        *length = 0;
    }
    if (!path) {
        return nullptr;
    }
    const WCHAR* leaf = CfgFindFileName(path);
    if (!*leaf) {
        return path;
    }
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = leaf; *p; ++p) {
        if (*p == u'.') {
            dot = p;
        }
    }
    if (!dot) {
        return leaf;
    }
    if (length) {
        *length = lstrlenW(dot + 1);
    }
    return dot + 1;
}

const WCHAR* CfgFindBaseName(const WCHAR* path, INT* length) {
    if (length) {
        *length = 0;
    }
    if (!path) {
        return nullptr;
    }
    const WCHAR* leaf = CfgFindFileName(path);
    if (!*leaf) {
        return path;
    }
    INT n = 0;
    while (leaf[n] && leaf[n] != u'.') {
        ++n;
    }
    if (length) {
        *length = n;
    }
    return leaf;
}

BOOL CfgHasShortExtension(const WCHAR* path) {
    INT base = 0;
    INT ext = 0;
    if (!path || !CfgFindBaseName(path, &base) || base == 0) {
        return FALSE;
    }
    const WCHAR* leaf = CfgFindFileName(path);
    bool hasDot = false;
    for (const WCHAR* p = leaf; *p; ++p) {
        hasDot = hasDot || *p == u'.';
    }
    CfgFindExtension(path, &ext);
    return hasDot && ext >= 1 && ext <= 3 ? TRUE : FALSE;
}

BOOL CfgReplaceExtension(WCHAR* target, const WCHAR* source, const WCHAR* extension,
                         DWORD capacity) {
    if (!target || !source || !extension || !source[0] || capacity == 0) {
        return FALSE;
    }
    const WCHAR* leaf = CfgFindFileName(source);
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = leaf; *p; ++p) {
        if (*p == u'.') {
            dot = p;
        }
    }
    // Keep up to and including the dot, or everything before the leaf.
    DWORD keep = static_cast<DWORD>(dot ? (dot + 1 - source) : (leaf - source));
    DWORD extLen = static_cast<DWORD>(lstrlenW(extension));
    if (keep + extLen + 1 > capacity) {
        target[0] = 0;
        return FALSE;
    }
    std::memmove(target, source, keep * sizeof(WCHAR));
    std::memcpy(target + keep, extension, (extLen + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL CfgMakeZsqPath(WCHAR* target, const WCHAR* source, DWORD capacity) {
    return CfgReplaceExtension(target, source, u"zsq", capacity);
}

UINT CfgReadIniInt(const WCHAR* section, const WCHAR* key, INT defaultValue, const WCHAR* file) {
    WCHAR copy[MAX_PATH + 1];
    if (!SectionCopy(section, copy)) {
        return static_cast<UINT>(defaultValue);
    }
    return GetPrivateProfileIntW(copy, key, defaultValue, file);
}

DWORD CfgReadIniString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue,
                       WCHAR* buffer, DWORD capacity, const WCHAR* file) {
    WCHAR copy[MAX_PATH + 1];
    if (!SectionCopy(section, copy)) {
        if (!buffer || capacity == 0) {
            return 0;
        }
        std::memset(buffer, 0, capacity * sizeof(WCHAR));
        if (defaultValue) {
            lstrcpynW(buffer, defaultValue, static_cast<int>(capacity));
        }
        return static_cast<DWORD>(lstrlenW(buffer));
    }
    return GetPrivateProfileStringW(copy, key, defaultValue, buffer, capacity, file);
}

BOOL CfgWriteIniString(const WCHAR* section, const WCHAR* key, const WCHAR* value,
                       const WCHAR* file) {
    WCHAR copy[MAX_PATH + 1];
    if (!SectionCopy(section, copy)) {
        return FALSE;
    }
    BOOL result = WritePrivateProfileStringW(copy, key, value, file);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
    return result;
}

BOOL CfgWriteIniStringKeepTime(const WCHAR* section, const WCHAR* key, const WCHAR* value,
                               const WCHAR* file) {
    FILETIME written{};
    bool haveTime = false;
    HANDLE h = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        haveTime = GetFileTime(h, nullptr, nullptr, &written) != FALSE;
        CloseHandle(h);
    }
    BOOL result = CfgWriteIniString(section, key, value, file);
    if (haveTime) {
        h = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            SetFileTime(h, nullptr, nullptr, &written);
            CloseHandle(h);
        }
    }
    return result;
}

BOOL CfgIsDrivePath(const WCHAR* path) {
    return path != nullptr && path[0] != 0 && path[1] == u':';
}

BOOL CfgIsDotEntry(const WCHAR* name) {
    return lstrcmpW(name, u".") == 0 || lstrcmpW(name, u"..") == 0;
}

WCHAR* CfgSanitizeSectionName(WCHAR* name) {
    if (!name) {
        return nullptr;
    }
    for (WCHAR* p = name; *p; ++p) {
        if (*p == u'[' || *p == u']') {
            *p = u',';
        }
    }
    return name;
}
