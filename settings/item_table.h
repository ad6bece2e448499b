// The built-in item table (generated from settings/data by settings/gen/items.py).
#pragma once

#include "settings/item_ids.h"
#include "settings/item_record.h"
// kItemCount, the id runs and kItemValueListCount, generated from the records.
#include "settings/table_bounds.h"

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

// The item id that a symbol number names, 0 when none.
WORD StgItemIdOfSymbol(WORD symbol);
// The built-in table's row of an item, as settings/data/items.tsv gives it
// (a context's record may since be stored elsewhere); null when none.
const ItemRecordStatic* StgFindItemRow(DWORD id);
