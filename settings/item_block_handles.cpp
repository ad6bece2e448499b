// Handles for the heap blocks of the reference items: the 32-bit slots of
// items 10005, 10007 and 10009 hold a handle of the context's table, never a
// (truncated) pointer.
#include "settings/item_access.h"
#include "settings/library_memory.h"

#include <cstdlib>
#include <initializer_list>

namespace {

constexpr DWORD kIndexBits = 8;
constexpr DWORD kIndexMask = (1u << kIndexBits) - 1;

ItemBlockHandleTable* TableOf(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? &ctx->work->itemBlocks : nullptr;
}

bool SlotRefers(SettingsBlock* block, DWORD handle) {
    if (block == nullptr) {
        return false;
    }
    // Slots of items 10005, 10007 and 10009 (area 2 offsets 16, 24, 32).
    for (DWORD offset : {16u, 24u, 32u}) {
        const BYTE* slot = StgAreaBytes(block, 2, offset, 4);
        if (slot != nullptr && StgReadU32(slot) == handle) {
            return true;
        }
    }
    return false;
}

// Frees the entries, and their heap blocks, that no block of the context
// refers to any more: a list reloaded over an older one leaves the older
// block to the table, which owns it from its first handle on.
void Collect(SettingContext* ctx, ItemBlockHandleTable* table) {
    WorkArea* work = ctx->work;
    for (auto& entry : table->entries) {
        if (entry.handle == 0) {
            continue;
        }
        bool used = SlotRefers(ctx->settings, entry.handle) ||
                    SlotRefers(work->baselineBlock, entry.handle) ||
                    SlotRefers(work->lockDefaultBlock, entry.handle) ||
                    entry.block == work->keptFontSubstTable;
        for (DWORD level = 0; level < kHistoryLevels && !used; ++level) {
            used = SlotRefers(work->historyBlocks[level], entry.handle);
        }
        if (!used) {
            DscFreeMemory(entry.block);
            entry = {};
        }
    }
}

} // namespace

bool StgIsReferenceItem(DWORD id) {
    return id == ItemId(kFontTableItem) || id == ItemId(kDeviceFontItem) ||
           id == ItemId(kOptionFontItem);
}

DWORD StgItemBlockHandle(SettingContext* ctx, void* block) {
    ItemBlockHandleTable* table = TableOf(ctx);
    if (table == nullptr || block == nullptr) {
        return 0;
    }
    for (const auto& entry : table->entries) {
        if (entry.handle != 0 && entry.block == block) {
            return entry.handle;
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (DWORD i = 0; i < ItemBlockHandleTable::kCapacity; ++i) {
            auto& entry = table->entries[i];
            if (entry.handle == 0) {
                table->generation = (table->generation + 1) & (0xFFFFFFFFu >> kIndexBits);
                if (table->generation == 0) {
                    table->generation = 1;
                }
                entry.handle = (table->generation << kIndexBits) | (i + 1);
                entry.block = block;
                return entry.handle;
            }
        }
        Collect(ctx, table);
    }
    return 0;
}

void* StgResolveItemBlock(SettingContext* ctx, DWORD handle) {
    ItemBlockHandleTable* table = TableOf(ctx);
    const DWORD index = handle & kIndexMask;
    if (table == nullptr || handle == 0 || index == 0 || index > ItemBlockHandleTable::kCapacity) {
        return nullptr;
    }
    const auto& entry = table->entries[index - 1];
    return entry.handle == handle ? entry.block : nullptr;
}

void StgForgetItemBlock(SettingContext* ctx, const void* block) {
    ItemBlockHandleTable* table = TableOf(ctx);
    if (table == nullptr || block == nullptr) {
        return;
    }
    for (auto& entry : table->entries) {
        if (entry.handle != 0 && entry.block == block) {
            entry = {};
        }
    }
}

void StgFreeItemBlocks(SettingContext* ctx, void* const* kept, int keptCount) {
    ItemBlockHandleTable* table = TableOf(ctx);
    if (table == nullptr) {
        return;
    }
    for (auto& entry : table->entries) {
        if (entry.handle == 0) {
            continue;
        }
        bool keep = false;
        for (int i = 0; i < keptCount && !keep; ++i) {
            keep = kept[i] == entry.block;
        }
        if (!keep) {
            DscFreeMemory(entry.block);
        }
        entry = {};
    }
}

void StgFreeItemBlock(SettingContext* ctx, void* block) {
    if (block == nullptr) {
        return;
    }
    StgForgetItemBlock(ctx, block);
    DscFreeMemory(block);
}
