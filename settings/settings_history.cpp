// The settings history of a context.
#include "settings/settings_history.h"

#include "settings/item_access.h"
#include "settings/neighbour_services.h"

#include <cstring>

namespace {

constexpr DWORD kEventHistoryPushed = 26;
constexpr DWORD kEventHistoryRolledBack = 27;

// The font table that a saved block refers to through item 10005.
void* FontTableOf(SettingContext* ctx, SettingsBlock* block) {
    const BYTE* slot = StgAreaBytes(block, 2, 16, 4);
    return slot != nullptr ? StgResolveItemBlock(ctx, StgReadU32(slot)) : nullptr;
}

bool LevelsReferTo(SettingContext* ctx, const void* table, DWORD fromLevel) {
    WorkArea* work = ctx->work;
    for (DWORD level = fromLevel; level < work->historyDepth; ++level) {
        if (FontTableOf(ctx, work->historyBlocks[level]) == table) {
            return true;
        }
    }
    return false;
}

} // namespace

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
    FmRaiseModuleEvent(ctx, kEventHistoryPushed, nullptr);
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
    void* kept = work->keptFontSubstTable;
    if (rollback != 0) {
        if (kept != nullptr && FontTableOf(ctx, work->historyBlocks[0]) == kept) {
            void* replacement = FontTableOf(ctx, ctx->settings);
            if (replacement != nullptr && replacement != kept &&
                !LevelsReferTo(ctx, replacement, 0)) {
                StgFreeItemBlock(ctx, replacement);
            }
            work->keptFontSubstTable = nullptr;
        }
        std::memcpy(ctx->settings, work->historyBlocks[0], sizeof(SettingsBlock));
        work->pendingChanges = work->historyChanges[0];
        work->settingsDirty = 0;
        for (DWORD i = 0; ctx->items.first != nullptr && i < ctx->items.count; ++i) {
            ctx->items.first[i].flags &= ~kItemChangeMark;
        }
        FmRaiseModuleEvent(ctx, kEventHistoryRolledBack, nullptr);
    } else if (kept != nullptr) {
        // The kept table is freed unless a deeper level still refers to it.
        if (!LevelsReferTo(ctx, kept, 1) && FontTableOf(ctx, ctx->settings) != kept) {
            StgFreeItemBlock(ctx, kept);
        }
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
}
