// The work area's custom-size slots: a user size captured into its slot, a
// slot applied to the custom-size items, and the store's loading of a
// stored custom size.
#include "settings/free_size_slots.h"

#include "settings/item_access.h"
#include "settings/text_convert.h"

#include <cstring>

namespace {

StgFreeSizeStore installedStore{};

// Width, length, tray and orientation items of a user-defined paper.
struct UserSizeItems {
    DWORD paper;
    SettingItem width, length, tray, orientation;
};
constexpr UserSizeItems kUserSizeItems[] = {
    {kStgUserPaper, SettingItem::zdmPaperFreeSizeWidth, SettingItem::zdmPaperFreeSizeLength,
     SettingItem::zdmPaperFreeSizeTray, SettingItem::zdmPaperFreeSizeOrient},
    {kStgUserPaperOutput, SettingItem::zdmPrintFreeSizeWidth, SettingItem::zdmPrintFreeSizeLength,
     SettingItem::zdmPrintFreeSizeTray, SettingItem::zdmPrintFreeSizeOrient},
};

void ApplySlot(SettingContext* ctx, DWORD slot, const StgFreeSizeEntryItems& items) {
    const FreeSizeSlot* record = StgGetFreeSizeSlotRecord(ctx, slot);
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

FreeSizeSlot* StgGetFreeSizeSlotRecord(SettingContext* ctx, DWORD slot) {
    if (ctx == nullptr || ctx->work == nullptr || slot >= kFreeSizeSlotCount) {
        return nullptr;
    }
    return &ctx->work->freeSizeSlots[slot];
}

BOOL StgGetFreeSizeSlotSize(SettingContext* ctx, DWORD slot, LONG* width, LONG* length) {
    const FreeSizeSlot* record = StgGetFreeSizeSlotRecord(ctx, slot);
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

void StgCaptureUserPaperSize(SettingContext* ctx, DWORD paperCode, DWORD slot) {
    FreeSizeSlot* record = StgGetFreeSizeSlotRecord(ctx, slot);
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

void StgApplyFreeSizeSlot(SettingContext* ctx, DWORD slot) {
    ApplySlot(ctx, slot, kStgFreeSizeEntry);
}

void StgApplyFreeSizeSlotToSource(SettingContext* ctx, DWORD slot) {
    ApplySlot(ctx, slot, kStgSourceFreeSizeEntry);
}

void StgInstallFreeSizeStore(const StgFreeSizeStore& store) {
    installedStore = store;
}

BOOL StgLoadFreeSize(SettingContext* ctx, INT n) {
    return installedStore.load != nullptr ? installedStore.load(ctx, n) : FALSE;
}

void StgReloadFreeSizes(SettingContext* ctx) {
    if (installedStore.reload != nullptr) {
        installedStore.reload(ctx);
    }
}
