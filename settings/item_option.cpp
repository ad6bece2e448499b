// Option values: the stored value of an item converted through its value
// map into the number the interface and the description use, and back.
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/public_devmode.h"
#include "settings/value_list_queries.h"

#include <iterator>

namespace {

// The list that applies to the item now: the second list of items 92 and
// 94 in landscape, of items 120 and 121 when the printed sheet is turned,
// when the description offers it.
const ValueMapEntry* ChooseList(SettingContext* ctx, const ItemRecord* record) {
    if (record == nullptr || record->side == nullptr || record->side->valueMap == nullptr) {
        return nullptr;
    }
    const ValueMapEntry* list = record->side->valueMap;
    bool second = false;
    switch (record->id) {
    case 92:
    case 94:
        second = StgGetItem(ctx, SettingItem::dmOrientation) == kStgLandscape;
        break;
    case 120:
    case 121:
        second = StgPrintedSheetTurned(ctx) == 1;
        break;
    default:
        break;
    }
    if (!second) {
        return list;
    }
    const ValueMapEntry* first = list;
    while (list->option != 0) {
        ++list;
    }
    ++list;
    return StgOffersSecondList(ctx, record, first, list) ? list : first;
}

} // namespace

LONG_PTR StgRawToOption(SettingContext* ctx, const ItemRecord* record, LONG_PTR raw) {
    const ValueMapEntry* list = ChooseList(ctx, record);
    if (list == nullptr) {
        return raw;
    }
    const INT stored = static_cast<INT>(raw);
    for (; list->option != 0; ++list) {
        if (list->stored == stored && list->option != kNoOption) {
            return list->option;
        }
    }
    // The option remap table of this build is empty, so a matched option
    // is never translated further.
    return raw;
}

LONG_PTR StgOptionToRaw(SettingContext* ctx, const ItemRecord* record, LONG_PTR option) {
    const ValueMapEntry* list = ChooseList(ctx, record);
    if (list == nullptr) {
        return option;
    }
    const WORD wanted = static_cast<WORD>(option);
    for (; list->option != 0; ++list) {
        if (list->option == wanted) {
            return list->stored;
        }
    }
    return option;
}

BOOL StgHasOptionForRaw(SettingContext* ctx, const ItemRecord* record, LONG_PTR raw) {
    const ValueMapEntry* list = ChooseList(ctx, record);
    if (list == nullptr) {
        return FALSE;
    }
    const INT stored = static_cast<INT>(raw);
    for (; list->option != 0; ++list) {
        if (list->stored == stored && list->option != kNoOption) {
            return TRUE;
        }
    }
    return FALSE;
}

LONG_PTR StgReadOption(SettingContext* ctx, const ItemRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    return StgRawToOption(ctx, record, StgReadRaw(ctx, record));
}

LONG_PTR StgGetItemOption(SettingContext* ctx, SettingItem item, ItemRecord** record) {
    return StgGetItemOptionOfId(ctx, ItemId(item), record);
}

LONG_PTR StgGetItemOptionOfId(SettingContext* ctx, DWORD id, ItemRecord** record) {
    ItemRecord* found = StgFindItemOfId(ctx, id);
    if (record != nullptr) {
        *record = found;
    }
    return StgReadOption(ctx, found);
}

LONG_PTR StgReadOptionBySymbol(SettingContext* ctx, std::optional<Symbol> symbol,
                               ItemRecord** record) {
    ItemRecord* found = StgFindItemBySymbol(ctx, symbol);
    if (record != nullptr) {
        *record = found;
    }
    return StgReadOption(ctx, found);
}

void StgWriteOption(SettingContext* ctx, ItemRecord* record, LONG_PTR option) {
    if (record == nullptr) {
        return;
    }
    // An option value is a number: a text or block item takes none but the
    // empty value (0), which clears it.  A number would be taken for the
    // address of the bytes to copy.
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    if (!StgIsIntegerType(type) && !StgIsBitType(type) && option != 0) {
        return;
    }
    StgWriteRaw(ctx, record, StgOptionToRaw(ctx, record, option));
}

void StgSetItemOption(SettingContext* ctx, SettingItem item, LONG_PTR option) {
    StgWriteOption(ctx, StgFindItem(ctx, item), option);
}

void StgSetItemOptionOfId(SettingContext* ctx, DWORD id, LONG_PTR option) {
    StgWriteOption(ctx, StgFindItemOfId(ctx, id), option);
}

BOOL StgSetItemFromResource(SettingContext* ctx, SettingItem item, LONG_PTR value) {
    return StgSetItemFromResourceOfId(ctx, ItemId(item), value);
}

BOOL StgSetItemFromResourceOfId(SettingContext* ctx, DWORD id, LONG_PTR value) {
    ItemRecord* record = StgFindItemOfId(ctx, id);
    if (record == nullptr) {
        return FALSE;
    }
    if (!StgIsTextLikeType(StgDescriptorType(StgItemDescriptor(record)))) {
        StgWriteOption(ctx, record, value);
        return TRUE;
    }
    if (ctx->work == nullptr) {
        return TRUE;
    }
    StgLoadString(ctx, TextIdFromOption(value), ctx->work->textBuffer,
                  static_cast<INT>(std::size(ctx->work->textBuffer)), TRUE);
    StgSetItemText(ctx, record, ctx->work->textBuffer);
    return TRUE;
}

LONG_PTR StgGetControlOption(SettingContext* ctx, const ControlRecord* control) {
    return control != nullptr ? StgReadOption(ctx, control->item) : 0;
}

void StgSetControlOption(SettingContext* ctx, const ControlRecord* control, LONG_PTR option) {
    if (control != nullptr) {
        StgWriteOption(ctx, control->item, option);
    }
}
