// Copies of a context's item records, taken around an evaluation that must
// leave no trace in them (the colour-profile module's tests of a choice, the
// interface's trial of a change).
#pragma once

#include "settings/item_record.h"
#include "settings/setting_context.h"

struct ItemTableSnapshot {
    DWORD count;         // the context's item count when it was taken
    ItemRecord* records; // the copy, null when it could not be allocated
};
// Null when memory runs out.
ItemTableSnapshot* FmSnapshotItemTable(SettingContext* ctx);
// Copies the records back (as many as both the copy and the context hold)
// and frees the snapshot; a null snapshot does nothing.
void FmRestoreItemTable(SettingContext* ctx, ItemTableSnapshot* snapshot);
