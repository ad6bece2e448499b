// The printer keys of the driver ini: the job-merge, preview and
// application keys of a printer's section, filled from the model ini's
// language-code section at set-up and refreshed after a device-mode change,
// and the per-user job-merge and preview folders.
#pragma once

#include "settings/setting_context.h"

// Modes of CfgSyncPrinterIniKeys.
constexpr INT kCfgSyncCopyAll = 0;       // every copied key from the model ini
constexpr INT kCfgSyncSetDefaultZst = 1; // the given value into "DefaultZst"
constexpr INT kCfgSyncRefresh = 2;       // only keys the model ini does not define

// Kinds of the key table's rows.
constexpr DWORD kCfgIniKeyFromModel = 0;
constexpr DWORD kCfgIniKeyGiven = 1;
constexpr DWORD kCfgIniKeyFlag = 2;

struct CfgPrinterIniKeyRow {
    const WCHAR* key;
    DWORD kind;
};
// The 19 rows in order, then a row with a null key.
const CfgPrinterIniKeyRow* CfgGetPrinterIniKeyTable();

// 1, or 0 when the driver ini path, the printer name or (mode 1) the value
// is missing.  All keys are written under the global mutex.
BOOL CfgSyncPrinterIniKeys(SettingContext* ctx, INT mode, const WCHAR* value);
// The per-user job-merge ("ZMP") and preview ("PREVIEW") folders into the
// printer's section of the per-user driver ini; 0 when that ini or the
// printer name is not found.
BOOL CfgSetUserWorkPaths(HANDLE printer);
