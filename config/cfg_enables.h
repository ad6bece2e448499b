// Function enables: driver functions switched on per user, per driver or
// per printer by a user-information file that the model ini names.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Items 1169 to 1184: the item n steps into the run belongs to switch n.
constexpr SettingItemRun kFunctionEnables{SettingItem::wdmSpecial1, SettingItem::wdmSpecial16};
constexpr DWORD kFunctionEnableCount = ItemRunLength(kFunctionEnables);

// Fills items 1169 to 1184: 0 for switches that are off, else "Function<n+1>"
// of the user-information file's section; every item from the first failure
// on (no file named, a path that is neither absolute nor system-relative, an
// unknown "SectionName", no user name) is 0.
void CfgLoadFunctionEnables(SettingContext* ctx);
// The per-user enable value (build switch 1, off in this build: nothing
// happens).
void CfgApplyUserEnableValue(SettingContext* ctx);
// "Enabled" of the user key SOFTWARE\KAVOL\DRIVER\SETTINGS; 1 when read.
BOOL CfgReadUserEnableValue(DWORD* value);
