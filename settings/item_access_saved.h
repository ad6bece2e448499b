// Values of setting items in a saved copy of a settings block, read the way
// the live block is read (item_access.cpp).
#pragma once

#include "settings/item_record.h"
#include "settings/setting_context.h"

// The address of the item's value in the block, by that block's own area
// offsets; null for a null record or block, an item without storage, or an
// address the offsets would put outside the block.
BYTE* StgItemStorageIn(SettingsBlock* block, const ItemRecord* record);
// The value at an address StgItemStorageIn gave (0 for null), as StgReadRaw
// reads the live block.
LONG_PTR StgReadRawAt(SettingContext* ctx, const ItemRecord* record, BYTE* storage);
