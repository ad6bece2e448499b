// The settings history of a context.
#include "settings/settings_history.h"

#include "settings/fm_events.h"
#include "settings/item_access.h"

#include <cstring>

namespace {

constexpr DWORD kFontTableSlotOffset = 16; // item 10005 in area 2

// The font table that a block refers to through item 10005.
void* FontTableOf(SettingContext* ctx, SettingsBlock* block) {
    const BYTE* slot = block != nullptr ? StgAreaBytes(block, 2, kFontTableSlotOffset, 4) : nullptr;
    return slot != nullptr ? StgResolveItemBlock(ctx, StgReadU32(slot)) : nullptr;
}

// Whether the settings, a saved level, a reference copy or the kept slot
// still refer to the table.
bool FontTableInUse(SettingContext* ctx, const void* table) {
    WorkArea* work = ctx->work;
    if (FontTableOf(ctx, ctx->settings) == table || work->keptFontSubstTable == table ||
        FontTableOf(ctx, work->baselineBlock) == table ||
        FontTableOf(ctx, work->lockDefaultBlock) == table) {
        return true;
    }
    for (DWORD level = 0; level < work->historyDepth; ++level) {
        if (FontTableOf(ctx, work->historyBlocks[level]) == table) {
            return true;
        }
    }
    return false;
}

} // namespace

void FmReleaseFontTable(SettingContext* ctx, void* table) {
    if (ctx != nullptr && ctx->work != nullptr && table != nullptr && !FontTableInUse(ctx, table)) {
        StgFreeItemBlock(ctx, table);
    }
}

void FmPushSettingsHistory(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    for (DWORD level = kHistoryLevels - 1; level > 0; --level) {
        if (work->historyBlocks[level] != nullptr && work->historyBlocks[level - 1] != nullptr) {
            std::memcpy(work->historyBlocks[level], work->historyBlocks[level - 1],
                        sizeof(SettingsBlock));
        }
        work->historyChanges[level] = work->historyChanges[level - 1];
    }
    if (work->historyBlocks[0] == nullptr) {
        return;
    }
    std::memcpy(work->historyBlocks[0], ctx->settings, sizeof(SettingsBlock));
    work->historyChanges[0] = work->pendingChanges;
    if (work->historyDepth < kHistoryLevels) {
        ++work->historyDepth;
    }
    StgRaiseModuleEvent(ctx, kFmEventHistoryPushed, nullptr);
}

void FmPopSettingsHistory(SettingContext* ctx, INT rollback) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    // A pop without a saved level would copy an empty block, whose area
    // offsets misplace every item: it changes nothing instead.
    if (work->historyDepth == 0 || work->historyBlocks[0] == nullptr) {
        return;
    }
    void* replaced = nullptr;
    void* released = nullptr;
    if (rollback != 0) {
        replaced = FontTableOf(ctx, ctx->settings);
        // The table kept for this level is referenced again.
        if (work->keptFontSubstTable != nullptr &&
            FontTableOf(ctx, work->historyBlocks[0]) == work->keptFontSubstTable) {
            work->keptFontSubstTable = nullptr;
        }
        std::memcpy(ctx->settings, work->historyBlocks[0], sizeof(SettingsBlock));
        work->pendingChanges = work->historyChanges[0];
        work->settingsDirty = 0;
        for (DWORD i = 0; ctx->items.first != nullptr && i < ctx->items.count; ++i) {
            ctx->items.first[i].flags &= ~kItemChangeMark;
        }
        StgRaiseModuleEvent(ctx, kFmEventHistoryRolledBack, nullptr);
    } else {
        // The settings keep the replacement; the displaced table goes once
        // no level below refers to it.
        released = work->keptFontSubstTable;
        work->keptFontSubstTable = nullptr;
    }
    for (DWORD level = 0; level + 1 < kHistoryLevels; ++level) {
        if (work->historyBlocks[level] != nullptr && work->historyBlocks[level + 1] != nullptr) {
            std::memcpy(work->historyBlocks[level], work->historyBlocks[level + 1],
                        sizeof(SettingsBlock));
        }
        work->historyChanges[level] = work->historyChanges[level + 1];
    }
    --work->historyDepth;
    // A table is freed only when nothing refers to it any more.
    FmReleaseFontTable(ctx, replaced);
    FmReleaseFontTable(ctx, released);
}
