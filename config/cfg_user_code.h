// The logged user code: when the job-control component is not there, the
// code a printer's jobs are logged under comes from the printer's data
// ("ServerUse", "UserCodeUse", "UserCode") or from the user's own user ini,
// which keeps a code per printer and the code used last.
//
// The user ini of the user code lies in the user's own work folder: one
// user's code never reaches another user's context.
#pragma once

#include "config/cfg_user_ini.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Setting items of the print log (10002 and 10003: config/cfg_user_ini.h).
constexpr SettingItem kItemServerLogCode = SettingItem::zdmServerLogCode;
constexpr SettingItem kItemDllLogCode = SettingItem::zdmDllLogCode;

// Section of the code used last.
inline constexpr const WCHAR* kCfgUserCodeMruSection = u"KAVOL UserCode";

// Items 10002 and 10003 from printer data or the user ini: 0 for a
// connection to a print server (nothing read), else 1 (0 when memory runs
// out).
BOOL CfgLoadUserCodeSource(SettingContext* ctx);
// The user-ini part; 1, or 0 when the user's folder is not known.
BOOL CfgLoadUserCodeFromIni(SettingContext* ctx);
// The device sheet's user code in every context the user opens: items
// 10002 and 10003 from the user's own user ini (no entry for the printer:
// not in use, with the code used last).  A connection to a print server
// that takes its code from the server keeps the server's values.  What a
// save that ended mid-way left is put right first: the temporary files
// beside the ini go, and a code the ini marks as not yet handed to the
// job-control component is handed to it (the ini is the one that holds).
BOOL CfgLoadUserCodeForContext(SettingContext* ctx);
// What CfgSaveUserCodeIni did.
constexpr INT kCfgUserCodeKept = 0;    // the code and its use were kept already
constexpr INT kCfgUserCodeSaved = 1;   // written, and handed to the job-control component
constexpr INT kCfgUserCodeFailed = -1; // nothing changed; the last error says why
// The user code a device sheet keeps: items 10002 and 10003 into the
// user's own user ini, with the code used last, in one replacement of the
// file; when the code or its use changed, the code (none while it is not
// in use) goes to the job-control component as the user's code for jobs.
// When the file cannot be written, or the component refuses the code, the
// ini is left as it was.
INT CfgSaveUserCodeIni(SettingContext* ctx);
// A job the job-control component gives no user code (none there, or none
// for this user) is counted under the code the user who prints keeps on
// the device sheet: while that user's "Use a user code" is on, the job's
// user code (zdmUserCode) := the user's code.  TRUE when a code was taken;
// another user's code never is.
BOOL CfgTakeOwnUserCodeForJob(SettingContext* ctx);
// The path of the user's user-code ini into a buffer of capacity
// characters; false when the user's work folder is not known.
bool CfgMakeUserCodeIniPath(WCHAR* buffer, DWORD capacity);
