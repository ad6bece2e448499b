// The installable-options module's tables and rules, without windows.
#include "modules/option_list.h"

#include "settings/item_access.h"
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

bool Holds(SettingContext* ctx, SettingItem item, LONG value) {
    return static_cast<LONG>(StgGetItemOption(ctx, item)) == value;
}

void SetList(SettingContext* ctx, std::span<const OptionItemValue> list) {
    for (const OptionItemValue& setting : list) {
        StgSetItemOption(ctx, setting.item, setting.value);
    }
}

// Puts the row's items at their installed values.
void Install(SettingContext* ctx, const OptionCheckRow* row) {
    StgSetItemOption(ctx, row->itemA, row->valueA);
    if (row->itemB) {
        StgSetItemOption(ctx, *row->itemB, row->valueB);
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

std::optional<SettingItem> FmPerTrayItem(SettingItemRun items, LONG trayIndex) {
    return SettingItemAt(items, trayIndex);
}

const OptionCheckRow* FmFindOptionRow(DWORD key, DWORD modelCode) {
    if (key == 0) {
        return nullptr;
    }
    for (const OptionCheckRow& row : StgGetOptionCheckTable(modelCode)) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

BOOL FmIsOptionInstalled(SettingContext* ctx, const OptionCheckRow* row) {
    if (row == nullptr || !Holds(ctx, row->itemA, row->valueA)) {
        return FALSE;
    }
    return !row->itemB || Holds(ctx, *row->itemB, row->valueB) ? TRUE : FALSE;
}

BOOL FmIsOptionRowLocked(SettingContext* ctx, const OptionCheckRow* row) {
    return row != nullptr && row->lock != nullptr && Holds(ctx, row->lock->item, row->lock->value)
               ? TRUE
               : FALSE;
}

DWORD FmEnforceOptionRequirements(SettingContext* ctx, const OptionCheckRow* changed) {
    const DWORD model = StgGetModelCode(ctx);
    DWORD flags = 0;
    for (const OptionCheckRow& row : StgGetOptionCheckTable(model)) {
        const std::span<const OptionRowRef> needs = row.requiresOneOf;
        if (needs.empty() || !FmIsOptionInstalled(ctx, &row)) {
            continue;
        }
        bool holds = false;
        for (const OptionRowRef& ref : needs) {
            holds = holds || FmIsOptionInstalled(ctx, FmFindOptionRow(ref.key, model)) != FALSE;
        }
        if (holds) {
            continue;
        }
        const OptionCheckRow* forced = FmFindOptionRow(needs[0].key, model);
        if ((forced == nullptr || forced == changed) && needs.size() > 1) {
            forced = FmFindOptionRow(needs[1].key, model);
        } else if (forced == changed) {
            forced = nullptr;
        }
        if (forced == nullptr) {
            continue;
        }
        Install(ctx, forced);
        flags |= RowFlags(forced);
    }
    return flags;
}

DWORD FmToggleOptionRow(SettingContext* ctx, const OptionCheckRow* row) {
    if (ctx == nullptr || row == nullptr) {
        return 0;
    }
    if (!FmIsOptionInstalled(ctx, row)) {
        Install(ctx, row);
        SetList(ctx, row->onSettings);
    } else {
        StgSetItemOption(ctx, row->itemA, 1 - row->valueA);
        SetList(ctx, row->offSettings);
    }
    return RowFlags(row) | FmEnforceOptionRequirements(ctx, row);
}
