// Calls of the settings-file load and save into the stored lists (custom
// sizes, stamps, qualities) and the feature modules' notification, which
// come with those lists and modules.  The stand-ins in
// cfg_settings_file_pending.cpp give the least answers (no list entry
// stored or loaded, no stamp, no module told) and go when those land.
#pragma once

#include "settings/setting_context.h"

// Items 915-919 as custom-size entry n of the driver ini.
BOOL CfgSaveFreeSize(SettingContext* ctx, DWORD slot);
// Items 915-919 into the work area's custom-size slot n.
void CfgStoreFreeSizeSlot(SettingContext* ctx, DWORD slot);
// Items 920-924 into the work area's custom-size slot n.
void CfgStoreSourceFreeSizeSlot(SettingContext* ctx, DWORD slot);
// Custom-size entry n of the driver ini into items 920-924.
BOOL CfgLoadSourceFreeSize(SettingContext* ctx, DWORD slot);
// "StampCount" of the driver ini.
INT CfgGetStampCount(SettingContext* ctx);
// Stamp entry n into the stamp items (item 118 := n), and the stamp items
// saved as entry n (the count grows to hold it).
BOOL CfgLoadStamp(SettingContext* ctx, INT index);
BOOL CfgSaveStamp(SettingContext* ctx, INT index);
// The settings saved into quality n's file.
BOOL CfgSaveQuality(SettingContext* ctx, INT slot);
// Module event 11: the feature modules learn that a settings file was
// loaded.
void StgNotifySettingsLoaded(SettingContext* ctx);
