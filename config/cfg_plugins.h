// The plug-in list: the companion libraries registered for one category
// (the graphics library's output filters are category "iZELPFilter"), from
// the machine registry and from the plug-in ini of the driver directory.
//
// Text is ANSI in the system code page.  Every block is zero-initialised
// global memory owned by the caller of CfgListPlugins and released with
// CfgFreePluginList.
//
// An install path is kept only when it names a plain file where an
// administrator put it: a full local path (drive letter, no "..", no UNC,
// device or stream names) from the machine registry, or a path below the
// driver directory from the ini.  Any other path is dropped (none), and a
// record without a path is never loaded.
#pragma once

#include "platform/registry/registry.h"
#include "settings/setting_context.h"

// Category of the graphics library's output filters.
inline constexpr const char* kCfgFilterPluginCategory = "iZELPFilter";
// Machine key of the plug-ins, and the ini file in the driver directory.
inline constexpr const WCHAR* kCfgPluginRegistryKey = u"Software\\KAVOL\\ZelpPlugins";
inline constexpr const char* kCfgPluginIniName = "ZELPPLUG.ini";
// Longest id, name and install path (bytes of the code page).
constexpr DWORD kCfgPluginTextMax = 250;

struct PluginRecord {
    char* id;
    char* name;        // or null
    char* installPath; // or null
    DWORD forceRaw;
    DWORD perPrinter;
};

struct PluginList {
    DWORD count;
    PluginRecord** records; // exactly count records
};

// The id lists used while building (and the graphics library's filter
// chain, which has the same shape).
struct PluginIdList {
    DWORD count;
    char** ids;
};

// The list of a category (registry entries first, in enumeration order, then
// ini entries in "PluginID%d" order), or null when neither source has an
// entry or memory runs out.  The driver directory comes without its
// trailing backslash.
PluginList* CfgListPlugins(const char* category, const char* driverDirectory);
// Free a list or an id list with everything they hold; null is accepted.
void CfgFreePluginList(PluginList* list);
void CfgFreePluginIdList(PluginIdList* list);
// Frees one block when it is set.
void CfgFreeIfSet(void* block);

// --- Building blocks (1 on success, 0 only when memory runs out) ------------------
// The subkey names of the category key (at most 250 bytes each); *ids is
// null when the key is missing or has no such subkeys.
BOOL CfgListRegistryPluginIds(const char* category, PluginIdList** ids);
// The ids of the ini's category section, without the empty, the too long and
// those the registry lists; *ids is null when none remain.
BOOL CfgListIniPluginIds(const char* category, const char* iniPath, const PluginIdList* registryIds,
                         PluginIdList** ids);
// 1 when the id is in the list, compared without regard to case.
BOOL CfgIsPluginIdListed(const PluginIdList* list, const char* id);
// Append one record per id whose entry can be read (the array grows; the
// records made before stay).
BOOL CfgAddRegistryPlugins(PluginList* list, const char* category, const PluginIdList* ids);
BOOL CfgAddIniPlugins(PluginList* list, const char* iniPath, const char* driverDirectory,
                      const PluginIdList* ids);
// Frees the texts of a record and zeroes it.
void CfgClearPluginRecord(PluginRecord* record);
// A string value of an open key as ANSI text: null when it is missing, no
// string, or longer than 250 bytes.  *outOfMemory is set when the copy
// could not be made.
char* CfgReadRegistryText(HKEY key, const WCHAR* valueName, bool* outOfMemory);
// A key of an ini section as ANSI text: the empty text when missing, null
// when longer than 250 bytes.
char* CfgReadIniText(const char* section, const char* key, const char* iniPath, bool* outOfMemory);
// "InstallPath" of the section below the driver directory, or null when it
// is too long or names no plain file below that folder.
char* CfgReadIniInstallPath(const char* section, const char* driverDirectory, const char* iniPath,
                            bool* outOfMemory);

// --- Checks of install paths (UTF-16) ----------------------------------------
// A full local path of a file (see above).
BOOL CfgIsPluginFilePath(const WCHAR* path);
// A relative path of a file that stays below its folder: no drive, no
// leading backslash, no empty, "." or ".." component, no stream, wildcard or
// control characters.
BOOL CfgIsPluginRelativePath(const WCHAR* path);
