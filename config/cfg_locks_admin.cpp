// Administrator locks in printer data: lock bytes, locked values and the
// locked default settings.
#include "config/cfg_locks_admin.h"
#include "config/cfg_locks.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/settings_block.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Leaves *value as it was when the read fails, so a caller can preset a default;
// CfgApplyAdminLocks does so for a row's switch.
bool ReadU32(HANDLE printer, const WCHAR* name, DWORD* value) {
    BYTE bytes[4] = {};
    if (!CfgReadPrinterDataExact(printer, name, bytes, sizeof bytes)) {
        return false;
    }
    *value = StgReadU32(bytes);
    return true;
}

// Compares the three 16-bit area offsets inside the block with the fixed ones. The caller must
// pass a whole settings block, since the offsets are read without a length check.
bool IsStampedBlock(const BYTE* bytes) {
    return StgReadU16(bytes + kArea1OffsetWord) == kArea1Start &&
           StgReadU16(bytes + kArea2OffsetWord) == kArea2Start &&
           StgReadU16(bytes + kArea3OffsetWord) == kArea3Start;
}

} // namespace

// Returns the first row, in table order, whose lock item is non-zero and whose held list contains
// the item. A missing context or settings block gives the same null as an item that nothing holds.
const LockRow* CfgLockHoldingItem(SettingContext* ctx, SettingItem item) {
    if (ctx == nullptr || ctx->settings == nullptr || CfgMayWriteLocks(ctx)) {
        return nullptr;
    }
    // The lock items come from the context's settings as they stand; printer data is not read
    // here, so the answer is only as fresh as the last load of the locks.
    for (const LockRow& row : StgLockRows()) {
        if (StgGetItem(ctx, row.lockItem) != 0 &&
            std::find(row.held.begin(), row.held.end(), item) != row.held.end()) {
            return &row;
        }
    }
    return nullptr;
}

LONG_PTR CfgLockedItemValue(SettingContext* ctx, SettingItem item) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    SettingsBlock* own = ctx->settings;
    // A failed allocation gives null instead of throwing, and the answer falls back to the item's
    // present value without the locks applied.
    const std::unique_ptr<SettingsBlock> trial(new (std::nothrow) SettingsBlock(*own));
    if (!trial) {
        return StgGetItem(ctx, item);
    }
    // The item functions reach the settings through ctx->settings, so swapping the pointer sends
    // every change to the copy. It must be put back before the return, because the copy is freed
    // there and the context would be left pointing at released memory.
    ctx->settings = trial.get();
    CfgApplyPrinterAdminLocks(ctx->printer, ctx);
    const LONG_PTR locked = StgGetItem(ctx, item);
    ctx->settings = own;
    return locked;
}

BOOL CfgMayWriteLocks(SettingContext* ctx) {
    return CfgCheckAdministrator(ctx);
}

namespace {

// The locked defaults of the context, when the default lock is on and they
// were read whole.
const SettingsBlock* LockedDefaults(SettingContext* ctx) {
    // The pointer tests come first because the later conditions read through them. The stamp test
    // refuses a copy that was never filled from a valid block, even when the default lock is on.
    if (ctx == nullptr || ctx->settings == nullptr || ctx->work == nullptr ||
        ctx->work->lockDefaultBlock == nullptr || StgIsDefaultLocked(ctx) == 0 ||
        !IsStampedBlock(ctx->work->lockDefaultBlock->bytes)) {
        return nullptr;
    }
    return ctx->work->lockDefaultBlock;
}

} // namespace

BOOL CfgStartFromLockedDefaults(SettingContext* ctx) {
    const SettingsBlock* locked = LockedDefaults(ctx);
    if (locked == nullptr || CfgMayWriteLocks(ctx)) {
        return FALSE;
    }
    // Only the first StgDevmodeSize bytes are taken over; anything the settings block holds beyond
    // them keeps its value.
    std::memcpy(ctx->settings->bytes, locked->bytes, StgDevmodeSize);
    return TRUE;
}

BOOL CfgLockedDefaultDiffers(SettingContext* ctx, SettingItem item, LONG_PTR value,
                             LONG_PTR* locked) {
    if (LockedDefaults(ctx) == nullptr) {
        return FALSE;
    }
    // The locked value is handed out even when it equals the given one. Without locked defaults
    // the function has already returned, and *locked stays untouched.
    const LONG_PTR held = StgGetLockDefaultItem(ctx, item);
    if (locked != nullptr) {
        *locked = held;
    }
    return held != value ? TRUE : FALSE;
}

BOOL CfgReadLockDefaultData(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->lockDefaultBlock == nullptr) {
        return FALSE;
    }
    // One byte more than the block tells an oversized value from an exact
    // one without a second call.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[StgSettingsBlockSize + 1]());
    if (!buffer) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD got = 0;
    // The call offers exactly the block's size: a longer stored value fails with ERROR_MORE_DATA,
    // and a shorter one succeeds but is caught by comparing the returned length.
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(kCfgLockDefaultDataValue), &type, buffer.get(),
                        StgSettingsBlockSize, &got) != ERROR_SUCCESS ||
        got != StgSettingsBlockSize || !IsStampedBlock(buffer.get())) {
        return FALSE;
    }
    // The copy is replaced only after every test has passed, so a refused value cannot leave it
    // half overwritten.
    std::memcpy(ctx->work->lockDefaultBlock->bytes, buffer.get(), StgSettingsBlockSize);
    return TRUE;
}

BOOL CfgWriteLockDefaultData(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->lockDefaultBlock == nullptr ||
        !CfgMayWriteLocks(ctx)) {
        return FALSE;
    }
    // The length written is the one CfgReadLockDefaultData insists on; the two must change
    // together.
    return SetPrinterDataW(printer, const_cast<LPWSTR>(kCfgLockDefaultDataValue), REG_BINARY,
                           ctx->work->lockDefaultBlock->bytes,
                           StgSettingsBlockSize) == ERROR_SUCCESS
               ? TRUE
               : FALSE;
}

BOOL CfgReadLockInfoBits(HANDLE printer, BYTE* bits, SettingItem item) {
    if (bits == nullptr || (item != SettingItem::zdmLock000InfoBitDefault &&
                            item != SettingItem::zdmLock001InfoBitColor)) {
        return FALSE;
    }
    const WCHAR* name =
        item == SettingItem::zdmLock000InfoBitDefault ? kCfgLockBits0Value : kCfgLockBits1Value;
    BYTE value = 0;
    // On failure *bits is not written, so the caller has to choose its own fallback.
    if (!CfgReadPrinterDataExact(printer, name, &value, 1)) {
        return FALSE;
    }
    *bits = value;
    return TRUE;
}

BOOL CfgApplyAdminLocks(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr) {
        return FALSE;
    }
    // Every row whose values can be read is applied: one missing value does
    // not lift the other locks.
    BOOL all = TRUE;
    for (const LockRow& row : StgLockRows()) {
        // A row that holds no items has nothing to impose, and a lock that is off leaves its items
        // alone.
        if (row.held.empty() || StgGetItem(ctx, row.lockItem) == 0) {
            continue;
        }
        if (row.values[0] == nullptr) {
            // The locked value is a stored item of its own.
            if (row.keptFrom && row.appliedTo[0][0]) {
                StgSetItem(ctx, *row.appliedTo[0][0], StgGetItem(ctx, *row.keptFrom));
            }
            continue;
        }
        if (row.switchItem) {
            // The function as the administrator left it when locking; on
            // where the lock was stored without it.
            DWORD on = 1;
            // A failed read leaves the preset 1 and does not count as a missing value. A stored
            // number is reduced to 0 or 1, so 5 gives 1.
            if (ReadU32(printer, row.switchValue, &on)) {
                on = on != 0 ? 1 : 0;
            }
            StgSetItem(ctx, *row.switchItem, static_cast<LONG_PTR>(on));
        }
        for (int v = 0; v < 2 && row.values[v] != nullptr; ++v) {
            DWORD value = 0;
            if (!ReadU32(printer, row.values[v], &value)) {
                // Only this value is skipped: the row's switch and its other value still go in,
                // and the call ends with FALSE.
                all = FALSE;
                continue;
            }
            for (const std::optional<SettingItem>& item : row.appliedTo[v]) {
                if (item) {
                    StgSetItem(ctx, *item, static_cast<LONG_PTR>(value));
                }
            }
        }
    }
    // Runs once after all the rows, also when a value was missing.
    StgRunModuleActions(ctx, kFmActionSaveLockables);
    return all;
}

BOOL CfgApplyPrinterAdminLocks(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr) {
        return FALSE;
    }
    // The first byte's bits 0 to 7, one item each.
    constexpr SettingItemRun kGroup0{SettingItem::zdmLock000InfoBitDefault,
                                     SettingItem::zdmLock000InfoBitResolution};
    BYTE bits = 0;
    if (!CfgReadLockInfoBits(printer, &bits, SettingItem::zdmLock000InfoBitDefault)) {
        bits = 0;
    }
    // Bit b goes to the item at position b, and cleared bits are written too, so a lock carried in
    // by the settings is switched off. A byte of 0x05 sets the items at positions 0 and 2 and
    // clears the rest.
    for (int b = 0; b < ItemRunLength(kGroup0); ++b) {
        if (const std::optional<SettingItem> item = SettingItemAt(kGroup0, b)) {
            StgSetItem(ctx, *item, (bits >> b) & 1);
        }
    }
    if (!CfgReadLockInfoBits(printer, &bits, SettingItem::zdmLock001InfoBitColor)) {
        // The variable still holds the first byte here; without this reset, its bit 0 would be
        // taken for the colour lock.
        bits = 0;
    }
    StgSetItem(ctx, SettingItem::zdmLock001InfoBitColor, bits & 1);
    // Has to come last, because it decides which rows to apply from the lock items set just above.
    return CfgApplyAdminLocks(printer, ctx);
}

// Writes row by row without undoing anything: after a refused write, the values already stored
// stay in printer data.
BOOL CfgSaveAdminLocks(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || !CfgMayWriteLocks(ctx)) {
        return FALSE;
    }
    for (const LockRow& row : StgLockRows()) {
        if (row.values[0] == nullptr || StgGetItem(ctx, row.lockItem) == 0) {
            continue;
        }
        for (int v = 0; v < 2 && row.values[v] != nullptr; ++v) {
            BYTE bytes[4];
            // A value with no source item is stored as 0, so the read in CfgApplyAdminLocks still
            // finds its four bytes.
            const LONG_PTR saved = row.savedFrom[v] ? StgGetItem(ctx, *row.savedFrom[v]) : 0;
            StgWriteU32(bytes, static_cast<DWORD>(saved));
            if (SetPrinterDataW(printer, const_cast<LPWSTR>(row.values[v]), REG_BINARY, bytes,
                                sizeof bytes) != ERROR_SUCCESS) {
                return FALSE;
            }
        }
        if (row.switchItem) {
            BYTE bytes[4];
            // Any non-zero switch is stored as 1.
            StgWriteU32(bytes, StgGetItem(ctx, *row.switchItem) != 0 ? 1 : 0);
            if (SetPrinterDataW(printer, const_cast<LPWSTR>(row.switchValue), REG_BINARY, bytes,
                                sizeof bytes) != ERROR_SUCCESS) {
                return FALSE;
            }
        }
    }
    return TRUE;
}
