// Window-free services of the feature modules that the interface and the
// graphics library both call.
#pragma once

#include "settings/setting_context.h"

// Index of the stored preset with that name (the current index when it
// matches too), -1 when none.
INT FmFindPresetByName(SettingContext* ctx, const WCHAR* name, INT currentIndex);
// The text string id of (control id, option) in the control-image table,
// 0 when none.
WORD FmGetControlOptionTextId(const ControlRecord* control, WORD option);

// A copy of the item table (count, then the records) in global memory.
struct ItemTableSnapshot {
    WORD count;
    WORD reserved[3];
};
ItemTableSnapshot* FmSnapshotItemTable(SettingContext* ctx);
// Copies the records back (when the table has the same count) and frees
// the copy.
void FmRestoreItemTable(SettingContext* ctx, ItemTableSnapshot* copy);
