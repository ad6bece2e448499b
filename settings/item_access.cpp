// Raw values of setting items in the settings block and its two reference
// copies, and the side effects of a write.
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_access_saved.h"
#include "settings/item_ids.h"
#include "settings/option_gates.h"

#include <algorithm>
#include <cstring>

namespace {

// The scale type of one zoom for both axes.

// Bytes that a value reaches from its offset (a bit item's byte may lie
// beyond a field narrower than its code says).
DWORD ValueSpan(ValueDescriptor d) {
    const DWORD type = StgDescriptorType(d);
    const DWORD size = StgDescriptorSize(d);
    if (StgIsBitType(type)) {
        return std::max(size, StgBitByte(type) + 1);
    }
    return size;
}

BYTE* StorageIn(SettingsBlock* block, const ItemRecord* record) {
    if (record == nullptr || block == nullptr) {
        return nullptr;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD area = StgDescriptorArea(d);
    if (area == kStorageNone || record->offset > 0xFFFF) {
        return nullptr;
    }
    return StgAreaBytes(block, area, static_cast<DWORD>(record->offset), ValueSpan(d));
}

SettingsBlock* Baseline(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? ctx->work->baselineBlock : nullptr;
}

SettingsBlock* LockDefault(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? ctx->work->lockDefaultBlock : nullptr;
}

LONG_PTR ReadAt(SettingContext* ctx, const ItemRecord* record, BYTE* p) {
    if (p == nullptr) {
        return 0;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    DWORD type = StgDescriptorType(d);
    if (StgIsBitType(type)) {
        return (p[StgBitByte(type)] >> StgBitInByte(type)) & 1;
    }
    switch (type) {
    case kValueInt8:
        return static_cast<signed char>(p[0]);
    case kValueInt16:
        return static_cast<SHORT>(StgReadU16(p));
    case kValueUInt8:
        return p[0];
    case kValueUInt16:
        return StgReadU16(p);
    case kValueUInt32Alt:
    case kValueUInt32: {
        const DWORD value = StgReadU32(p);
        if (StgIsReferenceItem(static_cast<DWORD>(record->id))) {
            return reinterpret_cast<LONG_PTR>(StgResolveItemBlock(ctx, value));
        }
        return value;
    }
    default:
        return reinterpret_cast<LONG_PTR>(p);
    }
}

void WriteAt(SettingContext* ctx, const ItemRecord* record, BYTE* p, LONG_PTR value) {
    if (p == nullptr) {
        return;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD type = StgDescriptorType(d);
    if (StgIsBitType(type)) {
        BYTE& byte = p[StgBitByte(type)];
        const BYTE mask = static_cast<BYTE>(1u << StgBitInByte(type));
        byte = value != 0 ? static_cast<BYTE>(byte | mask) : static_cast<BYTE>(byte & ~mask);
        return;
    }
    switch (type) {
    case kValueInt8:
    case kValueUInt8:
        p[0] = static_cast<BYTE>(value);
        return;
    case kValueInt16:
    case kValueUInt16:
        StgWriteU16(p, static_cast<WORD>(value));
        return;
    case kValueUInt32Alt:
    case kValueUInt32:
        if (StgIsReferenceItem(static_cast<DWORD>(record->id))) {
            StgWriteU32(p, StgItemBlockHandle(ctx, reinterpret_cast<void*>(value)));
        } else {
            StgWriteU32(p, static_cast<DWORD>(value));
        }
        return;
    default: {
        const DWORD size = StgDescriptorSize(d);
        const BYTE* source = reinterpret_cast<const BYTE*>(value);
        if (source == nullptr) {
            std::memset(p, 0, size);
        } else if (source != p) {
            std::memmove(p, source, size);
        }
        return;
    }
    }
}

// The value of the item as `read` reads it, and its record through
// *record when the caller asks for it (null when there is no such item).
LONG_PTR GetFound(SettingContext* ctx, DWORD id, ItemRecord** record,
                  LONG_PTR (*read)(SettingContext*, const ItemRecord*)) {
    ItemRecord* found = StgFindItemOfId(ctx, id);
    if (record != nullptr) {
        *record = found;
    }
    return read(ctx, found);
}

} // namespace

SettingsBlock* StgGetSettingsBlock(SettingContext* ctx) {
    return ctx != nullptr ? ctx->settings : nullptr;
}

BYTE* StgGetPrivateDevmode(SettingContext* ctx) {
    SettingsBlock* block = StgGetSettingsBlock(ctx);
    if (block == nullptr) {
        return nullptr;
    }
    const WORD publicSize = StgReadU16(block->bytes + kDevmodeSizeOffset);
    return publicSize < StgDevmodeSize ? block->bytes + publicSize : nullptr;
}

BYTE* StgPrivateDevmodeOf(SettingContext* ctx) {
    return StgGetPrivateDevmode(ctx);
}

BYTE* StgPrivatePartOf(void* devmode) {
    return devmode != nullptr ? static_cast<BYTE*>(devmode) + StgPublicDevmodeSize : nullptr;
}

BYTE* StgGetArea2(SettingContext* ctx) {
    return StgAreaBytes(StgGetSettingsBlock(ctx), 2, 0, StgArea2Size);
}

BYTE* StgItemStorage(SettingContext* ctx, const ItemRecord* record) {
    return StorageIn(StgGetSettingsBlock(ctx), record);
}

BYTE* StgItemBaselineStorage(SettingContext* ctx, const ItemRecord* record) {
    return StorageIn(Baseline(ctx), record);
}

BYTE* StgItemLockDefaultStorage(SettingContext* ctx, const ItemRecord* record) {
    return StorageIn(LockDefault(ctx), record);
}

BYTE* StgItemStorageIn(SettingsBlock* block, const ItemRecord* record) {
    return StorageIn(block, record);
}

LONG_PTR StgReadRawAt(SettingContext* ctx, const ItemRecord* record, BYTE* storage) {
    return ReadAt(ctx, record, storage);
}

LONG_PTR StgReadRaw(SettingContext* ctx, const ItemRecord* record) {
    return ReadAt(ctx, record, StgItemStorage(ctx, record));
}

LONG_PTR StgReadBaselineRaw(SettingContext* ctx, const ItemRecord* record) {
    return ReadAt(ctx, record, StgItemBaselineStorage(ctx, record));
}

LONG_PTR StgReadLockDefaultRaw(SettingContext* ctx, const ItemRecord* record) {
    return ReadAt(ctx, record, StgItemLockDefaultStorage(ctx, record));
}

LONG_PTR StgGetItem(SettingContext* ctx, SettingItem item, ItemRecord** record) {
    return GetFound(ctx, ItemId(item), record, StgReadRaw);
}

LONG_PTR StgGetItemOfId(SettingContext* ctx, DWORD id, ItemRecord** record) {
    return GetFound(ctx, id, record, StgReadRaw);
}

LONG_PTR StgGetBaselineItem(SettingContext* ctx, SettingItem item, ItemRecord** record) {
    return GetFound(ctx, ItemId(item), record, StgReadBaselineRaw);
}

LONG_PTR StgGetBaselineItemOfId(SettingContext* ctx, DWORD id, ItemRecord** record) {
    return GetFound(ctx, id, record, StgReadBaselineRaw);
}

LONG_PTR StgGetLockDefaultItem(SettingContext* ctx, SettingItem item, ItemRecord** record) {
    return GetFound(ctx, ItemId(item), record, StgReadLockDefaultRaw);
}

LONG_PTR StgGetLockDefaultItemOfId(SettingContext* ctx, DWORD id, ItemRecord** record) {
    return GetFound(ctx, id, record, StgReadLockDefaultRaw);
}

void StgWriteRaw(SettingContext* ctx, ItemRecord* record, LONG_PTR value) {
    BYTE* p = StgItemStorage(ctx, record);
    if (p == nullptr) {
        return;
    }
    WriteAt(ctx, record, p, value);
    record->flags = (record->flags & ~kItemChangeMark) | 1;
    if (ctx->work != nullptr) {
        ctx->work->settingsDirty = 1;
    }
    // One zoom for both axes: the vertical zoom follows the horizontal one
    // while the type is the one zoom, also when the type becomes it after
    // the zoom was typed, so that a page shows the zoom that prints.
    if (StgRecordItem(record) == SettingItem::zdmScaleH &&
        StgGetItem(ctx, SettingItem::zdmScaleType) == kScaleTypeOneZoom) {
        StgSetItem(ctx, SettingItem::zdmScaleV, value);
    } else if (StgRecordItem(record) == SettingItem::zdmScaleType && value == kScaleTypeOneZoom &&
               StgGetItem(ctx, SettingItem::zdmScaleV) != StgGetItem(ctx, SettingItem::zdmScaleH)) {
        StgSetItem(ctx, SettingItem::zdmScaleV, StgGetItem(ctx, SettingItem::zdmScaleH));
    }
    StgWriteInstalledOptionCopy(ctx, StgRecordItem(record), value);
    const DWORD classes = static_cast<DWORD>(record->notifyMask) & kNotifyChangeClasses;
    if (classes != 0) {
        StgRaiseChangeFlags(ctx, classes);
    }
}

void StgWriteInstalledOptionCopy(SettingContext* ctx, SettingItem item, LONG_PTR installed) {
    const std::optional<SettingItem> copy = DscMapGateItem(item);
    ItemRecord* record = copy ? StgFindItem(ctx, *copy) : nullptr;
    const LONG_PTR bit = installed != 0 ? 1 : 0;
    if (record != nullptr && StgReadRaw(ctx, record) != bit) {
        StgWriteRaw(ctx, record, bit);
    }
}

void StgWriteBaselineRaw(SettingContext* ctx, ItemRecord* record, LONG_PTR value) {
    WriteAt(ctx, record, StgItemBaselineStorage(ctx, record), value);
}

void StgSetItem(SettingContext* ctx, SettingItem item, LONG_PTR value) {
    StgWriteRaw(ctx, StgFindItem(ctx, item), value);
}

void StgSetItemOfId(SettingContext* ctx, DWORD id, LONG_PTR value) {
    StgWriteRaw(ctx, StgFindItemOfId(ctx, id), value);
}

void StgSetBaselineItem(SettingContext* ctx, SettingItem item, LONG_PTR value) {
    StgWriteBaselineRaw(ctx, StgFindItem(ctx, item), value);
}

void StgSetBaselineItemOfId(SettingContext* ctx, DWORD id, LONG_PTR value) {
    StgWriteBaselineRaw(ctx, StgFindItemOfId(ctx, id), value);
}
