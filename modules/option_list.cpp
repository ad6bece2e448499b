// The installable-options module's tables and rules, without windows.
#include "modules/option_list.h"

#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/predicates_model.h"

namespace {

constexpr TrayIndexRow kTrayIndexTable[] = {
    {0, 2, 13445},      {1, 3, 3},          {2, 5, 5},           {3, 6, 6},
    {25, 7, 7},         {25, 169, 169},     {27, 4, 4},          {27, 618, 618},
    {28, 8, 8},         {25, 800, 800},     {25, 801, 801},      {29, 823, 823},
    {4, 439, 439},      {5, 839, 839},      {6, 837, 837},       {3, 865, 865},
    {4, 866, 866},      {16, 13260, 13260}, {17, 13261, 13261},  {18, 13262, 13262},
    {19, 13263, 13263}, {14, 13738, 13738}, {15, 13663, 13663},  {14, 13254, 13254},
    {15, 13255, 13255}, {13, 13364, 13364}, {286, 13551, 13551}, {299, 13552, 13552},
    {1, 13624, 13624},  {2, 13625, 13625},  {3, 13626, 13626},   {4, 13627, 13627},
    {0, 0, 0},
};

bool Holds(SettingContext* ctx, WORD item, LONG value) {
    return static_cast<LONG>(StgGetItemOptionOfId(ctx, item)) == value;
}

void SetList(SettingContext* ctx, const OptionItemValue* list) {
    for (; list != nullptr && list->item != 0; ++list) {
        StgSetItemOptionOfId(ctx, list->item, list->value);
    }
}

DWORD RowFlags(const OptionCheckRow* row) {
    return (row->refillTrays != 0 ? kOptionRefillTrays : 0) |
           (row->repaintList != 0 ? kOptionRepaintList : 0);
}

} // namespace

const TrayIndexRow* FmGetTrayIndexRow(DWORD trayOptionValue) {
    const TrayIndexRow* row = kTrayIndexTable;
    for (; row->optionValue != 0; ++row) {
        if (row->optionValue == trayOptionValue) {
            break;
        }
    }
    return row;
}

LONG FmGetTrayIndex(DWORD trayOptionValue) {
    return FmGetTrayIndexRow(trayOptionValue)->trayIndex;
}

WORD FmPerTrayItem(WORD first, LONG trayIndex) {
    return trayIndex >= 0 && trayIndex < kPerTrayItems ? static_cast<WORD>(first + trayIndex) : 0;
}

const OptionCheckRow* FmFindOptionRow(DWORD key, DWORD modelCode) {
    if (key == 0) {
        return nullptr;
    }
    for (const OptionCheckRow* row = StgGetOptionCheckTable(modelCode); row->key != 0; ++row) {
        if (row->key == key) {
            return row;
        }
    }
    return nullptr;
}

BOOL FmIsOptionInstalled(SettingContext* ctx, const OptionCheckRow* row) {
    if (row == nullptr || !Holds(ctx, row->itemA, row->valueA)) {
        return FALSE;
    }
    return row->itemB == 0 || Holds(ctx, row->itemB, row->valueB) ? TRUE : FALSE;
}

BOOL FmIsOptionRowLocked(SettingContext* ctx, const OptionCheckRow* row) {
    return row != nullptr && row->lock != nullptr && Holds(ctx, row->lock->item, row->lock->value)
               ? TRUE
               : FALSE;
}

DWORD FmEnforceOptionRequirements(SettingContext* ctx, const OptionCheckRow* changed) {
    const DWORD model = StgGetModelCode(ctx);
    DWORD flags = 0;
    for (const OptionCheckRow* row = StgGetOptionCheckTable(model); row->key != 0; ++row) {
        if (row->requiresOneOf == nullptr || !FmIsOptionInstalled(ctx, row)) {
            continue;
        }
        bool holds = false;
        for (const OptionRowRef* ref = row->requiresOneOf; ref->item != 0 && !holds; ++ref) {
            holds = FmIsOptionInstalled(ctx, FmFindOptionRow(ref->key, model)) != FALSE;
        }
        if (holds || row->requiresOneOf[0].item == 0) {
            continue;
        }
        const OptionCheckRow* forced = FmFindOptionRow(row->requiresOneOf[0].key, model);
        if ((forced == nullptr || forced == changed) && row->requiresOneOf[1].item != 0) {
            forced = FmFindOptionRow(row->requiresOneOf[1].key, model);
        } else if (forced == changed) {
            forced = nullptr;
        }
        if (forced == nullptr) {
            continue;
        }
        StgSetItemOptionOfId(ctx, forced->itemA, forced->valueA);
        if (forced->itemB != 0) {
            StgSetItemOptionOfId(ctx, forced->itemB, forced->valueB);
        }
        flags |= RowFlags(forced);
    }
    return flags;
}

DWORD FmToggleOptionRow(SettingContext* ctx, const OptionCheckRow* row) {
    if (ctx == nullptr || row == nullptr) {
        return 0;
    }
    if (!FmIsOptionInstalled(ctx, row)) {
        StgSetItemOptionOfId(ctx, row->itemA, row->valueA);
        if (row->itemB != 0) {
            StgSetItemOptionOfId(ctx, row->itemB, row->valueB);
        }
        SetList(ctx, row->onSettings);
    } else {
        StgSetItemOptionOfId(ctx, row->itemA, 1 - row->valueA);
        SetList(ctx, row->offSettings);
    }
    return RowFlags(row) | FmEnforceOptionRequirements(ctx, row);
}
