// The model ini that ships with the driver (read only), the installer ini
// and the model registry ini shared with the other drivers of the family:
// the model key of the installed driver, the registration of the model's
// loader and resource DLLs, and the programs the model ini lists under
// "Expand File".
#pragma once

#include "settings/setting_context.h"

inline constexpr const WCHAR* kCfgModelRegistryIniName = u"mdlct.ini";
inline constexpr const WCHAR* kCfgExpandFileSection = u"Expand File";
// ModelRecord slots read here.
constexpr int kModelSlotRegisteredResDll = 55; // "Lx207d64.dll"
// At most this many entries of each "Expand File" list are looked at.
constexpr UINT kCfgExpandFileMaxEntries = 1000;
// How long the set-up waits for each program of [Expand File].
constexpr DWORD kCfgExpandFileWaitMs = 30000;

// The first character that is not a space (null for null).
const WCHAR* CfgSkipLeadingBlanks(const WCHAR* text);

// [Models] of the model ini for the driver name, kept in the work area's
// modelKey (at most 32 characters); null when absent.
WCHAR* CfgGetModelKey(SettingContext* ctx);

// The path of the model registry ini in the system directory (260 chars).
WCHAR* CfgMakeModelRegistryIniPath(WCHAR* buffer, DWORD capacity);

// Registration of the model's DLLs in the model registry ini.  These take
// the global settings mutex (held recursively; nothing is taken for a
// context opened with mode bit 0x100) so that the check and the rewrite of
// an entry are not interleaved with another process.
// 1; 0 when no model key is found.
BOOL CfgRegisterModelDlls(SettingContext* ctx);
// 1 when section "Models1" names the driver (every listed model registered).
BOOL CfgRegisterAllModelDlls(SettingContext* ctx);
// Rewrites the entries when they differ (without regard to case) from what
// the installer and model ini say; 1, 0 when no model key is found.
BOOL CfgRefreshModelRegistry(SettingContext* ctx);
BOOL CfgRefreshAllModelDlls(SettingContext* ctx);

// "LoadDll32" and "Version32" of the model key's section of the installer
// ini (sizes in characters); 0 without a model key.
BOOL CfgReadInstallerModelDll(WCHAR* loadDll, DWORD loadDllSize, WCHAR* version, DWORD versionSize,
                              SettingContext* ctx);
// "LoadDll", "ResDll" and "Version" of the model key's section of a
// registry ini; 0 without a model key.
BOOL CfgReadModelRegistryEntry(WCHAR* loadDll, DWORD loadDllSize, WCHAR* resDll, DWORD resDllSize,
                               WCHAR* version, DWORD versionSize, const WCHAR* registryIni,
                               SettingContext* ctx);

// The full path of a program named by an "Expand File" entry: only a plain
// relative name below the driver directory (no drive, root, UNC or device
// form, no "." or ".." component, no stream or wildcard characters, no
// reserved device name) of an existing file that is not a folder and is not
// reached through a link.  1 with the path, else 0 (path emptied).
BOOL CfgResolveDriverProgram(const WCHAR* driverDirectory, const WCHAR* entry, WCHAR* path,
                             DWORD capacity);

// Starts each program of "SystemDir%d" (current directory: the system
// directory) and "DriverDir%d" (the driver directory) in turn, hidden, with
// an empty command line, and waits for it to end (at most
// kCfgExpandFileWaitMs; one still running is left and counted in
// expandTimedOut).  Entries that
// CfgResolveDriverProgram refuses are not run: they are counted in the work
// area's expandRefused (the last one kept in expandLastRefused).
void CfgRunExpandFilePrograms(SettingContext* ctx);

// zdmDriverID := "DriverID" of the driver's section in the model ini when
// that path is absolute with a drive letter, else 0.
void StgSetDriverIdFromModelIni(SettingContext* ctx);
