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
#include "settings/settings_block.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

using enum SettingItem;

const CfgAdminLockRow kRows[] = {
    {zdmLock000InfoBitTray,
     "tray",
     {u"LockTrayData", nullptr},
     {{dmDefaultSource, {}}, {}},
     {},
     nullptr,
     {dmDefaultSource, {}}},
    {zdmLock000InfoBitMedia,
     "media",
     {u"LockMediaData", nullptr},
     {{zdmMediaType, {}}, {}},
     {},
     nullptr,
     {zdmMediaType, {}}},
    {zdmLock000InfoBitPrintType,
     "print type",
     {u"LockPrnMethodData", nullptr},
     {{zdmPrnMethod, zdmLockPrnMethod}, {}},
     {},
     nullptr,
     {zdmLockPrnMethod, {}}},
    {zdmLock001InfoBitColor,
     "colour",
     {u"LockColorData", nullptr},
     {{dmColor, {}}, {}},
     {},
     nullptr,
     {dmColor, {}}},
    {zdmLock000InfoBitNupKind,
     "N-up kind",
     {u"LockNUPPOSTKindData", u"LockNUPTypeData"},
     {{zdmNUPPOSTKind, {}}, {zdmNUPType, {}}},
     zdmFuncSelectNup,
     u"LockNUPData",
     {zdmNUPPOSTKind, zdmNUPType}},
    {zdmLock000InfoBitDuplex,
     "duplex",
     {u"LockDuplexTypeData", nullptr},
     {{zdmDuplexType, {}}, {}},
     zdmFuncSelectDuplex,
     u"LockDuplexData",
     {zdmDuplexType, {}}},
    {zdmLock000InfoBitResolution, "resolution", {nullptr, nullptr}, {}, {}, nullptr, {}},
};

bool ReadU32(HANDLE printer, const WCHAR* name, DWORD* value) {
    BYTE bytes[4] = {};
    if (!CfgReadPrinterDataExact(printer, name, bytes, sizeof bytes)) {
        return false;
    }
    *value = StgReadU32(bytes);
    return true;
}

bool IsStampedBlock(const BYTE* bytes) {
    return StgReadU16(bytes + kArea1OffsetWord) == kArea1Start &&
           StgReadU16(bytes + kArea2OffsetWord) == kArea2Start &&
           StgReadU16(bytes + kArea3OffsetWord) == kArea3Start;
}

} // namespace

const CfgAdminLockRow* CfgAdminLockRows(DWORD* count) {
    if (count != nullptr) {
        *count = sizeof kRows / sizeof kRows[0];
    }
    return kRows;
}

DWORD CfgLockHeldItems(const CfgAdminLockRow& row, SettingItem held[kCfgLockHeldMax]) {
    DWORD n = 0;
    if (row.lockItem == SettingItem::zdmLock000InfoBitResolution) {
        for (SettingItem item : {SettingItem::zdmDstResolutionBoth, SettingItem::zdmDstResolutionW,
                                 SettingItem::zdmDstResolutionH}) {
            held[n++] = item;
        }
        return n;
    }
    for (const auto& applied : row.appliedTo) {
        for (const std::optional<SettingItem>& item : applied) {
            if (item && n < kCfgLockHeldMax) {
                held[n++] = *item;
            }
        }
    }
    if (row.switchItem && n < kCfgLockHeldMax) {
        held[n++] = *row.switchItem;
    }
    return n;
}

const CfgAdminLockRow* CfgLockHoldingItem(SettingContext* ctx, SettingItem item) {
    if (ctx == nullptr || ctx->settings == nullptr || CfgMayWriteLocks(ctx)) {
        return nullptr;
    }
    for (const CfgAdminLockRow& row : kRows) {
        if (StgGetItem(ctx, row.lockItem) == 0) {
            continue;
        }
        SettingItem held[kCfgLockHeldMax];
        const DWORD n = CfgLockHeldItems(row, held);
        for (DWORD i = 0; i < n; ++i) {
            if (held[i] == item) {
                return &row;
            }
        }
    }
    return nullptr;
}

LONG_PTR CfgLockedItemValue(SettingContext* ctx, SettingItem item) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    SettingsBlock* own = ctx->settings;
    const std::unique_ptr<SettingsBlock> trial(new (std::nothrow) SettingsBlock(*own));
    if (!trial) {
        return StgGetItem(ctx, item);
    }
    ctx->settings = trial.get();
    CfgApplyPrinterAdminLocks(ctx->printer, ctx);
    const LONG_PTR locked = StgGetItem(ctx, item);
    ctx->settings = own;
    return locked;
}

BOOL CfgMayWriteLocks(SettingContext* ctx) {
    return CfgCheckAdministrator(ctx);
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
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(kCfgLockDefaultDataValue), &type, buffer.get(),
                        StgSettingsBlockSize, &got) != ERROR_SUCCESS ||
        got != StgSettingsBlockSize || !IsStampedBlock(buffer.get())) {
        return FALSE;
    }
    std::memcpy(ctx->work->lockDefaultBlock->bytes, buffer.get(), StgSettingsBlockSize);
    return TRUE;
}

BOOL CfgWriteLockDefaultData(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->lockDefaultBlock == nullptr ||
        !CfgMayWriteLocks(ctx)) {
        return FALSE;
    }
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
    for (const CfgAdminLockRow& row : kRows) {
        if (StgGetItem(ctx, row.lockItem) == 0) {
            continue;
        }
        if (row.values[0] == nullptr) {
            StgSetItem(ctx, SettingItem::zdmDstResolutionBoth,
                       StgGetItem(ctx, SettingItem::zdmLockDstResolutionBoth));
            continue;
        }
        if (row.switchItem) {
            // The function as the administrator left it when locking; on
            // where the lock was stored without it.
            DWORD on = 1;
            if (ReadU32(printer, row.switchValue, &on)) {
                on = on != 0 ? 1 : 0;
            }
            StgSetItem(ctx, *row.switchItem, static_cast<LONG_PTR>(on));
        }
        for (int v = 0; v < 2 && row.values[v] != nullptr; ++v) {
            DWORD value = 0;
            if (!ReadU32(printer, row.values[v], &value)) {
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
    for (int b = 0; b < ItemRunLength(kGroup0); ++b) {
        if (const std::optional<SettingItem> item = SettingItemAt(kGroup0, b)) {
            StgSetItem(ctx, *item, (bits >> b) & 1);
        }
    }
    if (!CfgReadLockInfoBits(printer, &bits, SettingItem::zdmLock001InfoBitColor)) {
        bits = 0;
    }
    StgSetItem(ctx, SettingItem::zdmLock001InfoBitColor, bits & 1);
    return CfgApplyAdminLocks(printer, ctx);
}

BOOL CfgSaveAdminLocks(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || !CfgMayWriteLocks(ctx)) {
        return FALSE;
    }
    for (const CfgAdminLockRow& row : kRows) {
        if (row.values[0] == nullptr || StgGetItem(ctx, row.lockItem) == 0) {
            continue;
        }
        for (int v = 0; v < 2 && row.values[v] != nullptr; ++v) {
            BYTE bytes[4];
            const LONG_PTR saved = row.savedFrom[v] ? StgGetItem(ctx, *row.savedFrom[v]) : 0;
            StgWriteU32(bytes, static_cast<DWORD>(saved));
            if (SetPrinterDataW(printer, const_cast<LPWSTR>(row.values[v]), REG_BINARY, bytes,
                                sizeof bytes) != ERROR_SUCCESS) {
                return FALSE;
            }
        }
        if (row.switchItem) {
            BYTE bytes[4];
            StgWriteU32(bytes, StgGetItem(ctx, *row.switchItem) != 0 ? 1 : 0);
            if (SetPrinterDataW(printer, const_cast<LPWSTR>(row.switchValue), REG_BINARY, bytes,
                                sizeof bytes) != ERROR_SUCCESS) {
                return FALSE;
            }
        }
    }
    return TRUE;
}
