// The built-in item table (generated from settings/data by settings/gen/items.py).
#pragma once

#include "settings/item_ids.h"
#include "settings/item_record.h"

constexpr WORD kItemCount = 1988;
constexpr WORD kItemFirstRunCount = 1554; // ids 1 to 1554, then 10001 to 10434
constexpr WORD kItemSecondRunFirstId = ItemId(SettingItem::zdmServerLogCode);
constexpr WORD kItemLastId = ItemId(SettingItem::zdmLockDstResolutionBoth);
constexpr WORD kItemValueListCount = 259;

// Records in id order and the header that reaches them.
extern const ItemRecordStatic kItemTable[kItemCount];
extern const TableHeader<const ItemRecordStatic> kItemTableHeader;

// Built-in allowed values of an item, in table order, ended by a zero record.
struct ItemValueList {
    DWORD itemId;
    DWORD count;
    const INT* values;
};
extern const ItemValueList kItemValueLists[kItemValueListCount + 1];

// Every symbol number that names an item, sorted by symbol.
struct ItemSymbolBinding {
    WORD symbol;
    WORD item;
};
extern const ItemSymbolBinding kItemSymbolBindings[];
extern const WORD kItemSymbolBindingCount;
// True when the table was built with the control bindings of the interface.
extern const bool kItemControlBindingsPresent;

// The item id that a symbol number names, 0 when none.
WORD StgItemIdOfSymbol(WORD symbol);
// The built-in table's row of an item, as settings/data/items.tsv gives it
// (a context's record may since be stored elsewhere); null when none.
const ItemRecordStatic* StgFindItemRow(DWORD id);
