// The plain status items: one value of one setting, checked against the
// description, written, verified and read back unchanged.
#include "api/api_status_items.h"

#include "settings/item_access.h"

#include <cstring>

namespace {

// One row ties an item number to its setting; the setter, verifier and getter below all work from
// it, so a new plain item needs only a new row.
struct PlainItem {
    WORD item;
    SettingItem setting;
    DWORD dmField; // the public device-mode field the setter marks set
};
constexpr PlainItem kPlainItems[] = {
    {2, SettingItem::dmDefaultSource, DM_DEFAULTSOURCE},
    {3, SettingItem::zdmMediaType, 0},
    {4, SettingItem::zdmOutputTrayID, 0},
    {5, SettingItem::dmColor, DM_COLOR},
    {6, SettingItem::dmOrientation, DM_ORIENTATION},
    {9, SettingItem::dmCopies, DM_COPIES},
    {22, SettingItem::zdmExtOutputDirection, 0},
    {23, SettingItem::zdmExtOutputOrderly, 0},
    {24, SettingItem::zdmExtOutputWhitePaper, 0},
    {25, SettingItem::zdmEmulation, 0},
    {27, SettingItem::zdmExtPrintArea, 0},
    {38, SettingItem::zdmAdjustMode, 0},
};

// Null means the item is not a plain one; callers must test for it before using the row.
const PlainItem* FindPlain(DWORD item) {
    for (const PlainItem& row : kPlainItems) {
        if (row.item == item) {
            return &row;
        }
    }
    return nullptr;
}

// The same for every revision, which is why the getter ignores its revision argument.
constexpr INT kPlainRecordSize = sizeof(StatusValueRecord);

} // namespace

DWORD ApiPlainStatusSetting(DWORD item) {
    const PlainItem* row = FindPlain(item);
    return row != nullptr ? ItemId(row->setting) : 0;
}

INT ApiSetPlainStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const PlainItem* row = FindPlain(item);
    if (row == nullptr || record == nullptr) {
        return -1;
    }
    // Working on a copy means the caller's buffer needs no particular alignment.
    StatusValueRecord r;
    std::memcpy(&r, record, sizeof r);
    // Checked before the write, so a refused value leaves the setting as it was.
    if (!ApiStatusValueAllowed(ctx, row->setting, r.value)) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, row->setting, r.value);
    // Zero marks a setting without a public field, and the device mode is then left alone. Item 9,
    // for example, adds DM_COPIES and keeps the flags already set.
    if (row->dmField != 0) {
        if (SettingsBlock* block = StgGetSettingsBlock(ctx)) {
            // The public device mode lies at the start of the settings block.
            auto* dm = reinterpret_cast<DEVMODEW*>(block->bytes);
            dm->dmFields |= row->dmField;
        }
    }
    return 1;
}

INT ApiVerifyPlainStatus(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const PlainItem* row = FindPlain(item);
    if (row == nullptr || record == nullptr) {
        return -1;
    }
    StatusValueRecord r;
    std::memcpy(&r, record, sizeof r);
    return ApiReadStatusSetting(ctx, row->setting) == r.value ? 1 : -1;
}

INT ApiGetPlainStatus(SettingContext* ctx, DWORD item, void* record, DWORD) {
    const PlainItem* row = FindPlain(item);
    if (row == nullptr) {
        return -1;
    }
    // A null record asks only for the size. Otherwise just the value is written, and the rest of
    // the record stays as the caller had it.
    if (record != nullptr) {
        const DWORD value = ApiReadStatusSetting(ctx, row->setting);
        std::memcpy(static_cast<BYTE*>(record) + offsetof(StatusValueRecord, value), &value,
                    sizeof value);
    }
    return kPlainRecordSize;
}
