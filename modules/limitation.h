// The limitations and locks module: an administrator locks some print
// settings (input tray, media type, N-up, duplex, print type, resolution,
// colour) to the printer's defaults, or the document defaults as a whole.
// The lock bits and locked values are stored items; the description's rules
// grey and force the controls.  This module saves the locked values, resets
// a locked item to its locked default, restores a locked stamp, reloads the
// locked device mode, and keeps the saved lists in line with the locks: the
// lock keys (an item's key followed by "Lock", holding the file's value
// from before the lock) of every preset and quality file, the locked copy
// of every stamp ("Stamp<n><language>Lock" of the driver ini), and no lock
// keys in exported scenario files.
//
// Window-free here (every driver library; the graphics and application
// libraries answer only action 312, the lock resets and events 59 and 60);
// the limitation dialog (page 4031) and its status window (page 4032) are
// in the window part.
#pragma once

#include "platform/user/window.h"
#include "settings/fm_events.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <string>
#include <vector>

// Pages and controls of the limitation dialog.
constexpr UiPage kFmLimitationPage = UiPage::ZPD_IDD_DIALOG_LIMITATION;
constexpr UiPage kFmLimitationStatusPage = UiPage::ZPD_IDD_DIALOG_LIMITATION_STATUS;
constexpr UiControl kFmLimitTrayText = UiControl::ZPD_IDC_LIMITATION_EDIT_SOURCETRAY;
constexpr UiControl kFmLimitPrintTypeText = UiControl::ZPD_IDC_LIMITATION_EDIT_PRINT_TYPE;
constexpr UiControl kFmLimitMediaText = UiControl::ZPD_IDC_LIMITATION_EDIT_MEDIATYPE;
constexpr UiControl kFmLimitResolutionCheck = UiControl::ZPD_IDC_LIMITATION_CHOICE_RESOLUTION;
constexpr UiControl kFmLimitNupText = UiControl::ZPD_IDC_LIMITATION_EDIT_NUP;
constexpr UiControl kFmLimitNupAllCheck = UiControl::ZPD_IDC_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY;
constexpr UiControl kFmLimitColorText = UiControl::ZPD_IDC_LIMITATION_EDIT_COLOR;
constexpr UiControl kFmLimitDefaultsButton = UiControl::ZPD_IDC_LIMITATION_BUTTON_DEFAULT;
constexpr UiControl kFmLimitStatusList = UiControl::ZPD_IDC_LIMITATION_STATUS_EDIT_LIST;
// The N-up kind combo of the Edit page whose options the N-up text lists.
constexpr UiPage kFmNupKindPage = UiPage::ZPD_IDD_EDIT;
constexpr UiControl kFmNupKindCombo = UiControl::ZPD_IDC_EDIT_CHOICE_NUP_KIND;

// The suffix of a lock key and of a stamp's lock section.
inline constexpr const WCHAR* kFmLockSuffix = u"Lock";

// --- Actions ---------------------------------------------------------------------
// Action 312: the locked value of every lock that keeps one (the rows of
// settings/lock_table.h) from its setting into its work item.
void FmSaveLockedValues(SettingContext* ctx);
// Action 326: zdmLockPrnMethod := zdmPrnMethod unless the print type is
// 2, 5 or 7.
void FmSaveLockedPrnMethod(SettingContext* ctx);
// The item of a lock-reset code takes its value in the lock-default copy;
// 0 when the map has no such code or there is no copy.
BOOL FmResetLockedItemToDefault(SettingContext* ctx, WORD code);
// Stamp n's items from its lock section; zdmWmID := n.
BOOL FmRestoreLockedStamp(SettingContext* ctx, INT n);
// Action 323: the printer's stored default device mode with the stored
// items of areas 3 and 1, as device properties, merged and validated; the
// bidirectional items keep their values.
void FmReloadLockedDefaults(SettingContext* ctx);

// --- Lock keys of the stored lists ------------------------------------------------------
// Event 59: every lockable document item into every preset file.
void FmApplyLocksToPresets(SettingContext* ctx);
// One item into the first n preset files: while locked the file's value
// is kept under the lock key and the key takes the current value; once
// unlocked the kept value comes back and the lock key goes.  A file
// without the item's key is left alone.
void FmApplyLockToPresetFiles(SettingContext* ctx, SettingItem item, BOOL locked, INT n);
// Event 60: the resolution lock into every quality file.
void FmApplyLocksToQualities(SettingContext* ctx);
// The same for quality files.  For item 152 the width and height keys
// (items 38 and 39) follow the resolution table, and the walk stops with 0
// at the first file without the key of 152; 1 otherwise.
BOOL FmApplyLockToQualityFiles(SettingContext* ctx, SettingItem item, BOOL locked, INT n);
// Events 61 and 62: a locked copy of every stamp, or none.
void FmWriteStampLocks(SettingContext* ctx);
void FmClearStampLocks(SettingContext* ctx);
// Events 63 and 64: the lock keys of the locked items out of the exported
// per-preset (".zsd") and per-quality (".zsq") files of a scenario whose
// main file ("Z<code>1.zsb") is given.
void FmStripPresetExportLockKeys(SettingContext* ctx, const WCHAR* mainPath);
void FmStripQualityExportLockKeys(SettingContext* ctx, const WCHAR* mainPath);
// Deletes key + "Lock" of the section of a file.
BOOL FmDeleteLockKey(const WCHAR* file, const WCHAR* section, const WCHAR* key);

// --- Module callbacks -------------------------------------------------------------------
INT FmLimitationOnAction(SettingContext* ctx, WORD action, void* data);
INT FmLimitationOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
