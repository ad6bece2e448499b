// File and ini helpers of the configuration store: existence, deletion and
// copies of files, installation of driver files, path-name parsing, whole
// buffer transfers, and the wrappers through which every ini value is read
// and written.
#pragma once

#include "settings/setting_context.h"

// Results of the install and copy operations.  0 (not copied) and 1
// (copied or nothing to do) keep their meaning; a failed copy is told apart.
enum CfgCopyResult : INT {
    kCfgCopyNotNeeded = 0, // the target is up to date (or the source is missing)
    kCfgCopyDone = 1,      // copied, or source and target are the same file
    kCfgCopyFailed = -1,   // the copy was tried and failed
};

BOOL CfgFileExists(const WCHAR* path);
// A path that starts with a drive ("C:"); false for null.
BOOL CfgIsDrivePath(const WCHAR* path);
// "." or "..", the entries a folder listing names besides its files.
BOOL CfgIsDotEntry(const WCHAR* name);
// 1 when the file was deleted (its attributes reset first); 0 when it could
// not be reset or deleted.
BOOL CfgDeleteFile(const WCHAR* path);
BOOL CfgDeleteFilesByPattern(const WCHAR* pattern);
BOOL CfgCopyFile(const WCHAR* source, const WCHAR* target, BOOL failIfExists);
BOOL CfgClearReadOnly(const WCHAR* path);
BOOL CfgCreateDirectory(const WCHAR* path);
// mode 0: equal last-write times; mode 1: the second file is as new as the
// first or newer.
BOOL CfgCompareFileTimes(const WCHAR* first, const WCHAR* second, INT mode);
INT CfgReadFileBytes(HANDLE file, void* buffer, DWORD count);
INT CfgWriteFileBytes(HANDLE file, const void* buffer, DWORD count);

// Copy modes of the driver-file installs: copy only when the target is
// missing, or when the source differs from it.
inline constexpr INT kCfgCopyWhenMissing = 1;
inline constexpr INT kCfgCopyWhenChanged = 2;

INT CfgInstallFileToSystemDir(const WCHAR* fileName, const WCHAR* sourceName, INT copyMode,
                              SettingContext* ctx);
INT CfgInstallDriverFileEx(const WCHAR* target, const WCHAR* sourceName, INT copyMode,
                           SettingContext* ctx, INT timeMode);
INT CfgInstallDriverFile(const WCHAR* target, const WCHAR* sourceName, INT copyMode,
                         SettingContext* ctx);
INT CfgInstallDriverFileCore(const WCHAR* target, const WCHAR* sourceName, INT copyMode,
                             SettingContext* ctx, INT timeMode);
INT CfgCopyFileIfChanged(const WCHAR* target, const WCHAR* source, INT copyMode);

// Path names (pointers into the given path).
const WCHAR* CfgFindFileName(const WCHAR* path);
const WCHAR* CfgFindExtension(const WCHAR* path, INT* length);
const WCHAR* CfgFindBaseName(const WCHAR* path, INT* length);
BOOL CfgHasShortExtension(const WCHAR* path);
// Copies the source and replaces everything after the last '.' of its leaf
// (the whole leaf when it has none) by the extension; the result must fit
// capacity characters with its terminator, otherwise the target is emptied
// and the result is 0.
BOOL CfgReplaceExtension(WCHAR* target, const WCHAR* source, const WCHAR* extension,
                         DWORD capacity);
BOOL CfgMakeZsqPath(WCHAR* target, const WCHAR* source, DWORD capacity);

// Every '[' and ']' of the name becomes ','.
WCHAR* CfgSanitizeSectionName(WCHAR* name);
// Ini wrappers: the section name passes through CfgSanitizeSectionName (a
// name longer than 260 characters is refused: default, or 0).
UINT CfgReadIniInt(const WCHAR* section, const WCHAR* key, INT defaultValue, const WCHAR* file);
DWORD CfgReadIniString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue,
                       WCHAR* buffer, DWORD capacity, const WCHAR* file);
BOOL CfgWriteIniString(const WCHAR* section, const WCHAR* key, const WCHAR* value,
                       const WCHAR* file);
BOOL CfgWriteIniStringKeepTime(const WCHAR* section, const WCHAR* key, const WCHAR* value,
                               const WCHAR* file);
