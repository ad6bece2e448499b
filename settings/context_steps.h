// The steps of other parts of the library that opening and freeing a
// context run.  Those not built yet answer, for now, the least that lets a
// context open (context_pending_steps.cpp and context_config_standins.cpp);
// each goes when its owner arrives.
#pragma once

#include "platform/spooler.h"
#include "settings/setting_context.h"

// --- Compiled description --------------------------------------------------
// The description of the context's printer, relocated and cached for the
// process (the context refers to it and never frees it), or null.
DescImage* DscLoadDescription(SettingContext* ctx);
// Prepares the rule evaluator's stack: 0, or -1 when it cannot be allocated.
INT DscAllocEvalStack(SettingContext* ctx);
void DscFreeEvalStack(SettingContext* ctx);

// --- Settings block --------------------------------------------------------
// A new settings block for the load mode (the caller installs it), or null.
SettingsBlock* StgBuildSettingsBlock(SettingContext* ctx, INT mode);

// --- Device configuration, stored items and job control ---------------------
// Loads the stored items of all areas and the font lists; 1.
BOOL CfgLoadDeviceConfig(SettingContext* ctx);
// Frees the font-list blocks of the settings block (items 10005, 10007, 10009).
BOOL CfgFreeFontLists(SettingContext* ctx);
// The printer-data read of an item under its own name; 0 when nothing was read.
BOOL CfgReadItemByOwnName(HANDLE printer, SettingContext* ctx, ItemRecord* record);
BOOL CfgLoadJobItemsFromPrinterData(SettingContext* ctx, DWORD mask);
DWORD CfgPushJobControlValues(SettingContext* ctx, DWORD mask);

// --- Printer information, paths and process locks -----------------------------
// The printer record of the level (a block of the zeroing allocator that the
// caller frees), or null.
void* CfgGetPrinterInfo(HANDLE printer, DWORD level);
void* CfgGetPrinterDriverInfo(HANDLE printer, DWORD level);
// Fills the empty printer fields of the work area from the record.
void CfgCachePrinterInfo(const PRINTER_INFO_2W* info, SettingContext* ctx);
WCHAR* CfgGetPrinterName(SettingContext* ctx);
WCHAR* CfgGetPrinterNameByHandle(HANDLE printer, WCHAR* buffer, DWORD capacity);
WCHAR* CfgGetDriverName(SettingContext* ctx);
WCHAR* CfgInitLanguageSection(SettingContext* ctx);
WCHAR* CfgGetLanguageSection(SettingContext* ctx);
// The install-state ini: the system directory followed by "\ZELP.ini".
const WCHAR* CfgGetInstallStateIniPath(SettingContext* ctx);
// Process locks: both context caches emptied and the two cache critical
// sections created (spin count 4000); at unload the sections deleted and
// the global mutex handle closed.
BOOL CfgInitProcessLocks();
void CfgFreeProcessLocks();
// Critical section 1 (device-capabilities cache) or 2 (all other contexts).
void CfgEnterContextCacheLock(DWORD section);
void CfgLeaveContextCacheLock(DWORD section);
