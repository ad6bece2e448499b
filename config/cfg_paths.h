// Where the files of the system live: the printer work folder, the per-user
// work folder, the driver, system and Windows directories, and the paths of
// the driver's ini files and sibling files.
//
// Capacities are counted in characters.  A result that does not fit is the
// empty string (length 0); a null buffer, a null name or a zero capacity
// leaves the buffer untouched.  Folder names read from printer data or the
// registry are used only when they are plain local folders: a drive letter,
// a colon and a backslash, no ".." component, no UNC or device prefix and no
// wildcard or stream characters.
#pragma once

#include "platform/spooler/spooler.h"
#include "settings/setting_context.h"

// Leaf name of the per-printer and per-user work folders.
inline constexpr const WCHAR* kCfgWorkFolderLeaf = u"_zelp";
// Printer-data value naming the work folder of a print-server connection.
inline constexpr const WCHAR* kCfgClientFolderValue = u"_ZELPDirectoryClient";
// Machine registry value naming the printer work folder.
inline constexpr const WCHAR* kCfgFolderRegistryValue = u"_ZELPDirectory";

// Capacity of a path buffer that holds MAX_PATH characters and a terminator.
inline constexpr DWORD kCfgPathCapacity = MAX_PATH + 1;

// The handle the driver's files are asked through: the driver's own printer
// handle when the context has one, else the printer's.
HANDLE CfgGetDriverHandle(SettingContext* ctx);

// 1 when the path is a plain local folder path (see above).
BOOL CfgIsPlainLocalPath(const WCHAR* path);

// Folder and directory queries: the length written, 0 on failure.
DWORD CfgGetPrinterWorkFolder(SettingContext* ctx, WCHAR* buffer, DWORD capacity);
DWORD CfgGetPrinterWorkFolderByHandle(WCHAR* buffer, DWORD capacity, HANDLE printer);
DWORD CfgGetPrinterWorkFolderByInfo(WCHAR* buffer, DWORD capacity, HANDLE printer,
                                    const PRINTER_INFO_2W* info);
// 1 valid (folder written when it fits), 0 absent or not usable, -1 out of
// memory or no per-user folder.
INT CfgResolveClientWorkFolder(HANDLE printer, const WCHAR* valueName, WCHAR* buffer,
                               DWORD capacity);
DWORD CfgGetDefaultWorkFolder(WCHAR* buffer, DWORD capacity);
DWORD CfgGetWorkFolder(SettingContext* ctx, WCHAR* buffer, DWORD capacity);
DWORD CfgGetWorkFolderByHandle(WCHAR* buffer, DWORD capacity, HANDLE printer);
DWORD CfgGetWorkFolderByInfo(WCHAR* buffer, DWORD capacity, HANDLE printer,
                             const PRINTER_INFO_2W* info);
DWORD CfgGetUserWorkFolder(WCHAR* buffer, DWORD capacity);
DWORD CfgGetUserIniFolder(WCHAR* buffer, DWORD capacity, SettingContext* ctx);
BOOL CfgGetLocalAppDataLow(WCHAR* buffer, DWORD capacity);
BOOL CfgGetUserProfileDirectory(WCHAR* buffer, DWORD capacity);
BOOL CfgGetWindowsDirectory(WCHAR* buffer, DWORD capacity);
DWORD CfgGetSystemDirectory(WCHAR* buffer, DWORD capacity, SettingContext* ctx);
// Expands a leading "%SYSTEMDRIVE%" or "%SYSTEMROOT%" in place; an absolute
// path (second character ':') stays as it is.
BOOL CfgExpandSystemPath(WCHAR* path, INT capacity, SettingContext* ctx);
// The driverDirectory field, rebuilt on every call (ends with a backslash).
WCHAR* CfgGetDriverDirectory(SettingContext* ctx);
// The driver directory into a buffer of size characters.
WCHAR* CfgGetDriverDirectoryByHandle(HANDLE printer, WCHAR* buffer, DWORD size);

// Path builders: the buffer.
WCHAR* CfgMakeWorkFolderPath(WCHAR* buffer, DWORD capacity, const WCHAR* name, SettingContext* ctx);
WCHAR* CfgMakeUserWorkFolderPath(WCHAR* buffer, DWORD capacity, const WCHAR* name);
WCHAR* CfgMakeWindowsDirPath(WCHAR* buffer, DWORD capacity, const WCHAR* name);
WCHAR* CfgMakeSystemDirPath(WCHAR* buffer, DWORD capacity, const WCHAR* name);
WCHAR* CfgMakeSystemDirParentPath(WCHAR* buffer, DWORD capacity, const WCHAR* name);
// The buffer is unchanged when the driver query fails.
WCHAR* CfgMakeDriverDirPath(WCHAR* buffer, DWORD capacity, const WCHAR* name, HANDLE printer);
WCHAR* CfgMakeDriverDirFilePath(SettingContext* ctx, const WCHAR* name);
WCHAR* CfgMakeDriverDirFilePathByHandle(HANDLE printer, WCHAR* buffer, const WCHAR* name);
BOOL CfgMakeWorkCopyPath(WCHAR* buffer, const WCHAR* source, DWORD capacity, SettingContext* ctx);

WCHAR* CfgGetDriverIniPath(SettingContext* ctx);
// mode 1: the per-user work folder; otherwise the work folder.
BOOL CfgGetDriverIniPathByHandle(WCHAR* buffer, DWORD capacity, INT mode, HANDLE printer);
BOOL CfgGetDriverIniPathByInfo(WCHAR* buffer, DWORD capacity, INT mode, HANDLE printer,
                               const PRINTER_INFO_2W* info);
WCHAR* CfgGetModelIniPath(SettingContext* ctx);
WCHAR* CfgGetModelIniPathByHandle(HANDLE printer, WCHAR* buffer, DWORD size);
WCHAR* CfgGetInstallerIniPath(SettingContext* ctx);
WCHAR* CfgGetInstallStateIniPath(SettingContext* ctx);
WCHAR* CfgMakeInstallStateIniPath(WCHAR* buffer, DWORD capacity);
const WCHAR* CfgGetInstallStateIniName();
const WCHAR* CfgGetBatchInstallDoneName();
WCHAR* CfgGetHelpFilePath(SettingContext* ctx);
WCHAR* CfgGetResourceDllPath(SettingContext* ctx);
WCHAR* CfgGetNeutralResourceDllPath(SettingContext* ctx);
BOOL CfgIsJapaneseLanguage(SettingContext* ctx);
