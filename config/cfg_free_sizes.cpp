#include "config/cfg_free_sizes.h"

#include "settings/item_access.h"
#include "settings/text_convert.h"

#include <cstring>

namespace {

// Width, length, tray and orientation items of a user-defined paper.
struct UserSizeItems {
    DWORD paper;
    SettingItem width, length, tray, orientation;
};
constexpr UserSizeItems kUserSizeItems[] = {
    {kCfgUserPaper, SettingItem::zdmPaperFreeSizeWidth, SettingItem::zdmPaperFreeSizeLength,
     SettingItem::zdmPaperFreeSizeTray, SettingItem::zdmPaperFreeSizeOrient},
    {kCfgUserPaperOutput, SettingItem::zdmPrintFreeSizeWidth, SettingItem::zdmPrintFreeSizeLength,
     SettingItem::zdmPrintFreeSizeTray, SettingItem::zdmPrintFreeSizeOrient},
};

void ApplySlot(SettingContext* ctx, DWORD slot, const CfgFreeSizeEntryItems& items) {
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
    StgSetItemText(ctx, StgFindItem(ctx, items.name), name);
    StgSetItemOption(ctx, items.width, record->width);
    StgSetItemOption(ctx, items.length, record->length);
    StgSetItem(ctx, items.tray, record->tray);
    StgSetItem(ctx, items.orientation, record->orientation);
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
    ApplySlot(ctx, slot, kCfgFreeSizeEntry);
}

void CfgApplyFreeSizeSlotToSource(SettingContext* ctx, DWORD slot) {
    ApplySlot(ctx, slot, kCfgSourceFreeSizeEntry);
}
