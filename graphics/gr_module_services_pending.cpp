// The feature-module services the graphics library and the window-free
// settings code call, in their least forms until the feature modules are
// built: no chapter list, no server pull, no module message hooks, no
// control images or labels, no free-size ranges and no presets to find.
// The item-table snapshot and the chosen file-name offset are complete.
#include "graphics/gr_module_services.h"

#include "description/desc_memory.h"
#include "settings/context_open.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<INT> chosenFileNameOffset{0};
}

const ChapterEntry* FmGetChapterEntry(SettingContext*, INT) {
    return nullptr;
}

BOOL FmPullServerConfigIfEnabled(DWORD, LONG_PTR, SettingContext*) {
    return FALSE;
}

INT FmSetChosenFileNameOffset(INT offset) {
    chosenFileNameOffset = offset;
    return offset;
}

INT FmFindPresetByName(SettingContext*, const WCHAR*, INT) {
    return -1;
}

WORD FmGetControlImageId(const ControlRecord*, WORD) {
    return 0;
}

WORD FmGetControlOptionTextId(const ControlRecord*, WORD) {
    return 0;
}

BOOL FmGetFreeSizeRange(SettingContext*, INT, INT, INT*, INT*, INT) {
    return FALSE;
}

BOOL FmRunModuleMessageHooks(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return FALSE;
}

ItemTableSnapshot* FmSnapshotItemTable(SettingContext* ctx) {
    if (ctx == nullptr || ctx->items.first == nullptr) {
        return nullptr;
    }
    const std::size_t bytes = sizeof(ItemRecord) * ctx->items.count;
    auto* copy = static_cast<ItemTableSnapshot*>(StgAllocZeroed(sizeof(ItemTableSnapshot) + bytes));
    if (copy == nullptr) {
        return nullptr;
    }
    copy->count = ctx->items.count;
    std::memcpy(copy + 1, ctx->items.first, bytes);
    return copy;
}

void FmRestoreItemTable(SettingContext* ctx, ItemTableSnapshot* copy) {
    if (copy == nullptr) {
        return;
    }
    if (ctx != nullptr && ctx->items.first != nullptr && copy->count == ctx->items.count) {
        std::memcpy(ctx->items.first, copy + 1, sizeof(ItemRecord) * copy->count);
    }
    DscFreeMemory(copy);
}
