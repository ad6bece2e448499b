#include "config/cfg_free_sizes.h"

#include "settings/item_access.h"
#include "settings/text_convert.h"

#include <cstring>

namespace {

// Width, length, tray and orientation items of a user-defined paper.
struct UserSizeItems {
    DWORD paper;
    DWORD width, length, tray, orientation;
};
constexpr UserSizeItems kUserSizeItems[] = {
    {kCfgUserPaper, 340, 341, 342, 343},
    {kCfgUserPaperOutput, 344, 345, 346, 347},
};

// The name, width, length, tray and orientation items of an entry.
constexpr DWORD kEntryItems = 915;
constexpr DWORD kSourceEntryItems = 920;

void ApplySlot(SettingContext* ctx, DWORD slot, DWORD first) {
    const FreeSizeSlot* record = CfgGetFreeSizeSlotRecord(ctx, slot);
    if (record == nullptr) {
        return;
    }
    // The name is ANSI of at most 63 characters; a slot filled without a
    // terminator is cut at its end.
    WCHAR name[sizeof record->userName] = {};
    const size_t length = strnlen(record->userName, sizeof record->userName);
    StgAnsiToWideN(name, static_cast<INT>(sizeof name / sizeof name[0]), record->userName,
                   static_cast<INT>(length));
    StgSetItemText(ctx, StgFindItem(ctx, first), name);
    StgSetItemOption(ctx, first + 1, record->width);
    StgSetItemOption(ctx, first + 2, record->length);
    StgSetItem(ctx, first + 3, record->tray);
    StgSetItem(ctx, first + 4, record->orientation);
}

} // namespace

FreeSizeSlot* CfgGetFreeSizeSlotRecord(SettingContext* ctx, DWORD slot) {
    if (ctx == nullptr || ctx->work == nullptr || slot >= kFreeSizeSlotCount) {
        return nullptr;
    }
    return &ctx->work->freeSizeSlots[slot];
}

BOOL CfgGetFreeSizeSlotSize(SettingContext* ctx, DWORD slot, LONG* width, LONG* length) {
    const FreeSizeSlot* record = CfgGetFreeSizeSlotRecord(ctx, slot);
    if (record == nullptr) {
        return FALSE;
    }
    if (width != nullptr) {
        *width = record->width;
    }
    if (length != nullptr) {
        *length = record->length;
    }
    return TRUE;
}

void CfgCaptureUserPaperSize(SettingContext* ctx, DWORD paperCode, DWORD slot) {
    FreeSizeSlot* record = CfgGetFreeSizeSlotRecord(ctx, slot);
    if (record == nullptr) {
        return;
    }
    for (const UserSizeItems& items : kUserSizeItems) {
        if (items.paper != paperCode) {
            continue;
        }
        record->width = static_cast<INT>(StgGetItemOption(ctx, items.width));
        record->length = static_cast<INT>(StgGetItemOption(ctx, items.length));
        record->tray = static_cast<SHORT>(StgGetItem(ctx, items.tray));
        record->orientation = static_cast<SHORT>(StgGetItem(ctx, items.orientation));
        return;
    }
}

void CfgApplyFreeSizeSlot(SettingContext* ctx, DWORD slot) {
    ApplySlot(ctx, slot, kEntryItems);
}

void CfgApplyFreeSizeSlotToSource(SettingContext* ctx, DWORD slot) {
    ApplySlot(ctx, slot, kSourceEntryItems);
}
