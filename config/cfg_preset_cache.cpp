// The preset cache: per preset slot, the values of every preset- and
// stamp-marked item as the slot's file gave them, so that switching presets
// does not parse the file again.  A block is valid while no file of the
// list changed; every save frees them all.
#include "config/cfg_preset_list.h"

#include "config/cfg_stored_lists.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"

#include <cstring>

namespace {

constexpr DWORD64 kPresetMark = 0xC; // flags bits 2-3
constexpr DWORD64 kStampMark = 0xC0; // flags bits 6-7

// BlockSize, Store and Restore all filter with this one test, so the three walks agree on which
// items have a place in a block.
bool Cached(const ItemRecord& r) {
    return (r.flags & (kPresetMark | kStampMark)) != 0 &&
           StgDescriptorArea(StgItemDescriptor(&r)) != kStorageNone;
}

// The values lie packed in item table order with no gaps: cached items of 2, 4 and 1 bytes start
// at 0, 2 and 6 and need 7.
DWORD BlockSize(SettingContext* ctx) {
    DWORD total = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        if (Cached(ctx->items.first[i])) {
            total += StgDescriptorSize(StgItemDescriptor(&ctx->items.first[i]));
        }
    }
    return total;
}

// Only the path keys match, compared with case; a key ending in "Name" or "Comment" gives -1.
INT SlotOfKey(const WCHAR* key) {
    if (key == nullptr) {
        return -1;
    }
    for (INT n = 0; n < kCfgPresetSlots; ++n) {
        WCHAR candidate[kCfgListNameChars];
        CfgFormatPresetKey(candidate, n, kCfgPresetKeyPath);
        if (lstrcmpW(candidate, key) == 0) {
            return n;
        }
    }
    return -1;
}

void Store(SettingContext* ctx, BYTE* block) {
    DWORD at = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord* r = &ctx->items.first[i];
        if (!Cached(*r)) {
            continue;
        }
        const DWORD size = StgDescriptorSize(StgItemDescriptor(r));
        const BYTE* value = StgItemStorage(ctx, r);
        if (value != nullptr) {
            std::memcpy(block + at, value, size);
        }
        // An item without storage still takes up its bytes, left as they were, so that later items
        // keep the offsets Restore computes.
        at += size;
    }
}

// Values go back without change marks; a bit item takes only its own bit.
void Restore(SettingContext* ctx, const BYTE* block) {
    DWORD at = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord* r = &ctx->items.first[i];
        if (!Cached(*r)) {
            continue;
        }
        const ValueDescriptor d = StgItemDescriptor(r);
        const DWORD size = StgDescriptorSize(d);
        const DWORD type = StgDescriptorType(d);
        BYTE* value = StgItemStorage(ctx, r);
        if (value != nullptr) {
            // Store copied whole bytes, including neighbouring bits that may belong to items
            // outside the cache. With mask 0x04, a current 0xF1 and a stored 0x0E give 0xF5: only
            // that bit changes.
            if (StgIsBitType(type)) {
                const DWORD byte = StgBitByte(type);
                const BYTE mask = static_cast<BYTE>(1u << StgBitInByte(type));
                if (byte < size) {
                    value[byte] =
                        static_cast<BYTE>((value[byte] & ~mask) | (block[at + byte] & mask));
                }
            } else {
                std::memcpy(value, block + at, size);
            }
        }
        at += size;
    }
}

} // namespace

// TRUE means a block was restored; on FALSE CfgLoadPresetByKey reads the file and then stores the
// result here.
BOOL CfgManagePresetCache(SettingContext* ctx, const WCHAR* key, INT type) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    void** cache = ctx->work->presetCache;
    // Handled before the key is looked up, so saves can pass a null key. Forget leaves the blocks
    // allocated; both types null every slot.
    if (type == kCfgPresetCacheForget || type == kCfgPresetCacheFree) {
        for (INT n = 0; n < kCfgPresetSlots; ++n) {
            if (type == kCfgPresetCacheFree) {
                DscFreeMemory(cache[n]);
            }
            cache[n] = nullptr;
        }
        return FALSE;
    }
    const INT n = SlotOfKey(key);
    if (n < 0 || ctx->settings == nullptr || ctx->items.first == nullptr) {
        return FALSE;
    }
    if (type == kCfgPresetCacheStore) {
        // A block is sized once and overwritten by later stores, so the cached items and their
        // sizes must not change while it exists.
        if (cache[n] == nullptr) {
            cache[n] = StgAllocZeroed(BlockSize(ctx));
        }
        // A failed allocation leaves the slot empty, and the next restore is simply a miss.
        if (cache[n] != nullptr) {
            Store(ctx, static_cast<BYTE*>(cache[n]));
        }
        return FALSE;
    }
    if (type == kCfgPresetCacheRestore && cache[n] != nullptr) {
        Restore(ctx, static_cast<const BYTE*>(cache[n]));
        return TRUE;
    }
    return FALSE;
}
