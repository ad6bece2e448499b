// The default section: a copy of a printer's locked default settings in the
// driver ini, section "<printer name>.DefaultSection", kept in step with the
// printer-data block "LockDefaultData".
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

inline constexpr const WCHAR* kInstDefaultSectionSuffix = u".DefaultSection";

// 1 loaded, 0 absent (no value under the name of item 35, zdmMachineID).
BOOL InstLoadDefaultSection(SettingContext* ctx);
// 1 saved, 0 when the section name does not fit or nothing could be written.
BOOL InstSaveDefaultSection(SettingContext* ctx);
// Brings "LockDefaultData" and the default section in line after an
// upgrade; the context's settings are as before.  1, 0 when out of memory.
BOOL InstSyncDefaultSettings(SettingContext* ctx);
// The device items: the second run of the item table, ids 10001 on.
inline constexpr SettingItemRun kInstDeviceItems{SettingItem::zdmServerLogCode,
                                                 SettingItem::zdmLockDstResolutionBoth};
// Validates the stored value of every item of the run.
void InstValidateItemRange(SettingContext* ctx, SettingItemRun items);
