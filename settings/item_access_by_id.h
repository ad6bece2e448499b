// Item access by a bare id, for the table code alone (the item lookup, the
// option and text reads that map ids to records), listed in
// scripts/check_names.py.  settings/ keeps this header to itself: no other
// folder of the libraries has it on its include path (the table code's own
// tests reach it, as tests reach every header).  Everything else names an item by its
// `SettingItem` (settings/item_access.h); a number read from outside becomes
// one through `SettingItemFromNumber`, which refuses numbers no item has.
#pragma once

#include "settings/item_record.h"
#include "settings/setting_context.h"

// The context's record of the id, null when none.
ItemRecord* StgFindItemOfId(SettingContext* ctx, DWORD id);

// The item calls of settings/item_access.h for an id.
LONG_PTR StgGetItemOfId(SettingContext* ctx, DWORD id, ItemRecord** record = nullptr);
LONG_PTR StgGetBaselineItemOfId(SettingContext* ctx, DWORD id, ItemRecord** record = nullptr);
LONG_PTR StgGetLockDefaultItemOfId(SettingContext* ctx, DWORD id, ItemRecord** record = nullptr);
void StgSetItemOfId(SettingContext* ctx, DWORD id, LONG_PTR value);
void StgSetBaselineItemOfId(SettingContext* ctx, DWORD id, LONG_PTR value);
LONG_PTR StgGetItemOptionOfId(SettingContext* ctx, DWORD id, ItemRecord** record = nullptr);
void StgSetItemOptionOfId(SettingContext* ctx, DWORD id, LONG_PTR option);
BOOL StgSetItemFromResourceOfId(SettingContext* ctx, DWORD id, LONG_PTR value);
const WCHAR* StgGetItemNameOfId(SettingContext* ctx, DWORD id);
