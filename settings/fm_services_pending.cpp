// The feature modules' window-free services until the modules are built:
// the item-table snapshot is whole; the control-image table is empty.
#include "settings/fm_services.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "description/desc_memory.h"
#include "platform/text.h"
#include "settings/context_open.h"

#include <cstring>

WORD FmGetControlOptionTextId(const ControlRecord*, WORD) {
    return 0;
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
