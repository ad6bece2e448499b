// The baseline copy of the settings block.
#include "settings/context_snapshot.h"

#include "settings/item_access.h"
#include "settings/library_memory.h"

#include <cstring>

namespace {

struct FontListItems {
    SettingItem countItem;
    SettingItem referenceItem;
    DWORD entrySize;
};
// The device fonts, the option fonts and the font-substitution table.
constexpr FontListItems kFontLists[] = {
    {SettingItem::zdmDeviceFontNum, kDeviceFontItem, 68},
    {SettingItem::zdmOptionFontNum, kOptionFontItem, 68},
    {SettingItem::zdmFontTableNum, kFontTableItem, 128},
};

// Entries a font list may hold; a larger count in a block is not believed.
constexpr DWORD64 kMaxFontListEntries = 0xFFFF;

bool LiveBlockRefersTo(SettingContext* ctx, const void* block) {
    if (ctx->settings == nullptr) {
        return false;
    }
    for (const FontListItems& list : kFontLists) {
        if (reinterpret_cast<const void*>(StgGetItem(ctx, list.referenceItem)) == block) {
            return true;
        }
    }
    return false;
}

} // namespace

BOOL StgFreeSnapshotBlocks(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->baselineBlock == nullptr) {
        return FALSE;
    }
    for (const FontListItems& list : kFontLists) {
        void* copy = reinterpret_cast<void*>(StgGetBaselineItem(ctx, list.referenceItem));
        // A baseline that still shares a block with the live settings (one
        // copied byte for byte by someone else) never frees the live block.
        if (copy != nullptr && !LiveBlockRefersTo(ctx, copy)) {
            StgFreeItemBlock(ctx, copy);
        }
        StgSetBaselineItem(ctx, list.referenceItem, 0);
        StgSetBaselineItem(ctx, list.countItem, 0);
    }
    return TRUE;
}

BOOL StgSnapshotSettings(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->baselineBlock == nullptr) {
        return FALSE;
    }
    if (ctx->settings == nullptr) {
        return FALSE;
    }
    // The copies of an earlier snapshot go first: they would be lost once
    // the block is copied over them.
    StgFreeSnapshotBlocks(ctx);
    std::memcpy(ctx->work->baselineBlock, ctx->settings, sizeof(SettingsBlock));
    for (const FontListItems& list : kFontLists) {
        const auto count =
            static_cast<DWORD64>(static_cast<DWORD>(StgGetItem(ctx, list.countItem)));
        const void* source = reinterpret_cast<const void*>(StgGetItem(ctx, list.referenceItem));
        void* copy = nullptr;
        if (count != 0 && count <= kMaxFontListEntries && source != nullptr) {
            copy = StgAllocZeroed(count * list.entrySize);
        }
        if (copy != nullptr) {
            std::memcpy(copy, source, count * list.entrySize);
            StgSetBaselineItem(ctx, list.countItem, static_cast<LONG_PTR>(count));
            StgSetBaselineItem(ctx, list.referenceItem, reinterpret_cast<LONG_PTR>(copy));
            // No handle left for the copy: the baseline goes without it.
            if (reinterpret_cast<void*>(StgGetBaselineItem(ctx, list.referenceItem)) != copy) {
                DscFreeMemory(copy);
                StgSetBaselineItem(ctx, list.countItem, 0);
            }
        } else {
            StgSetBaselineItem(ctx, list.countItem, 0);
            StgSetBaselineItem(ctx, list.referenceItem, 0);
        }
    }
    return TRUE;
}
