// Small one-line tests of the configuration store: constants of the build,
// the custom-function items and the setter of values learned from the device.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Options of the build-option table (1 to 8); only option 1 is on.
constexpr DWORD kCfgBuildOptionCount = 8;
// The custom-function items wdmCustomFunc0 to wdmCustomFunc31.
constexpr SettingItemRun kCfgCustomFuncItems{SettingItem::wdmCustomFunc0,
                                             SettingItem::wdmCustomFunc31};

// Sets the item to a value the device reported (the kind is not used).
void CfgSetDeviceItemValue(DWORD kind, SettingItem item, LONG_PTR value, SettingContext* ctx);
// The override flag of the process: nothing sets it, so 0.
BOOL CfgIsOverrideFlagSet();
// The stored value of a custom-function item; 0 for any other id.
LONG_PTR CfgGetCustomFuncItem(SettingContext* ctx, SettingItem item);
// The entry of the build-option table; 0 outside 1 to 8.
BOOL CfgIsBuildOptionEnabled(DWORD option);
// Build switch 15 (off in this build).
BOOL CfgIsFunctionBit15Set();
