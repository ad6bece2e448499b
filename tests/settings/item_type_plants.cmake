# The item calls (reads, writes, value checks, validation and the common
# block's writes) take a SettingItem and nothing else: each planted way of
# handing one a number must fail to compile with a diagnostic that names
# SettingItem, and the well-typed calls must compile (so that a broken
# include path or flag cannot pass for a refusal).
#
# cmake -DCOMPILER=<c++> -DSOURCE_DIR=<source> -DGENERATED_DIR=<build>/generated
#       -DWORK_DIR=<scratch folder> -P item_type_plants.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../type_plants.cmake)

# name|body of `void Plant(SettingContext* c, SettingItem item)`; a ; in a
# body is written as @.
set(plants
    "bare number|StgGetItem(c, 12)@"
    "bare number in a write|StgSetItem(c, 12, 1)@"
    "bare number in a lookup|StgFindItem(c, 12)@"
    "bare number in an option write|StgSetItemOption(c, 7, 2)@"
    "bare number in a baseline read|StgGetBaselineItem(c, 12)@"
    "unnamed enumerator|enum { kItemCopies = 12 }@ StgGetItem(c, kItemCopies)@"
    "macro|\n#define ITEM_COPIES 12\n StgGetItem(c, ITEM_COPIES)@"
    "local DWORD|DWORD id = 12@ StgGetItem(c, id)@"
    "named DWORD constant|constexpr DWORD kItemCopies = 12@ StgSetItem(c, kItemCopies, 1)@"
    "sum|StgGetItem(c, 10 + 2)@"
    "cast to DWORD|StgGetItem(c, (DWORD)12)@"
    "numeric id of an item|StgGetItem(c, ItemId(SettingItem::dmCopies))@"
    "item plus an offset|StgGetItem(c, SettingItem::dmCopies + 1)@"
    "array walked by range-for|constexpr DWORD kItems[] = {12, 7}@ for (DWORD id : kItems) { StgSetItem(c, id, 0)@ }"
    "case label on an item switch|switch (item) { case 12: break@ default: break@ }"
    "status item|StgGetItem(c, StatusItem::MediaType)@"
    "unchecked number from outside|StgGetItem(c, SettingItemFromNumber(12))@"
    "bare number in a validation|StgValidateItem(12, 1, c)@"
    "bare number in a plain validation|StgValidateItemPlain(12, 1, c)@"
    "bare number in an allowed check|StgIsItemValueAllowed(12, 1, c)@"
    "named DWORD constant in a value check|constexpr DWORD kItemCopies = 12@ StgCheckItemValue(nullptr, kItemCopies, 1, c, nullptr)@"
    "numeric id in a plain value check|StgCheckItemValuePlain(nullptr, ItemId(item), 1, c)@"
    "a record's raw id in a repair|ItemRecord* r = StgFindItem(c, item)@ StgClampOrResetItem(c, r, r->id, 1)@"
    "bare number in a common-block write|StgSetCommonItem(c, 19, 1)@"
    "item plus an offset in a common-block write|StgSetCommonItem(c, SettingItem::dmCopies + 1, 1)@")
set(well_typed
    "StgSetItem(c, SettingItem::dmCopies, StgGetItem(c, item))@
     if (const auto read = SettingItemFromNumber(12)) { StgGetItemOption(c, *read)@ }
     for (const SettingItem field : ItemsOfSet(ItemSet::PublicFields)) { StgFindItem(c, field)@ }
     switch (item) { case SettingItem::dmCopies: break@ default: break@ }
     StgValidateItem(SettingItem::dmCopies, 1, c)@
     StgIsItemValueAllowed(item, 1, c)@
     StgCheckItemValue(StgFindItem(c, item), item, 1, c, nullptr)@
     StgSetCommonItem(c, SettingItem::dmCollate, 1)@")

run_type_plants("#include \"settings/item_access.h\"
#include \"settings/item_validate.h\"
#include \"settings/common_block.h\"
void Plant(SettingContext* c, SettingItem item) {
    (void)c@ (void)item@" "SettingItem" "${well_typed}" ${plants})
