// Snapshots of a context's item records.
#include "modules/fm_item_snapshot.h"

#include "settings/library_memory.h"

#include <algorithm>
#include <cstring>

// Saves a context's item records as one block of bytes and later writes them back over the live
// array. The snapshot belongs to the caller until FmRestoreItemTable, which frees it even when
// nothing can be copied back. If only the record copy fails, count stays set and records stays
// null, so test records before using it.
ItemTableSnapshot* FmSnapshotItemTable(SettingContext* ctx) {
    if (ctx == nullptr) {
        return nullptr;
    }
    auto* snapshot = static_cast<ItemTableSnapshot*>(StgAllocZeroed(sizeof(ItemTableSnapshot)));
    if (snapshot == nullptr) {
        return nullptr;
    }
    snapshot->count = ctx->items.count;
    if (ctx->items.first != nullptr && snapshot->count > 0) {
        const std::size_t bytes = sizeof(ItemRecord) * snapshot->count;
        snapshot->records = static_cast<ItemRecord*>(StgAllocZeroed(bytes));
        if (snapshot->records != nullptr) {
            std::memcpy(snapshot->records, ctx->items.first, bytes);
        }
    }
    return snapshot;
}

void FmRestoreItemTable(SettingContext* ctx, ItemTableSnapshot* snapshot) {
    if (snapshot == nullptr) {
        return;
    }
    if (ctx != nullptr && ctx->items.first != nullptr && snapshot->records != nullptr) {
        // The smaller count keeps the copy inside both arrays: 500 saved records against 480 live
        // ones write back 480.
        const DWORD count = std::min<DWORD>(snapshot->count, ctx->items.count);
        std::memcpy(ctx->items.first, snapshot->records, sizeof(ItemRecord) * count);
    }
    DscFreeMemory(snapshot->records);
    DscFreeMemory(snapshot);
}
