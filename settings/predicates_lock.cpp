// Administrator lock predicates.
#include "settings/predicates_lock.h"
#include "settings/fm_events.h"

#include "settings/item_access.h"
#include "settings/neighbour_services.h"

namespace {

BOOL IsOn(SettingContext* ctx, SettingItem item) {
    return StgGetItem(ctx, item) != 0 ? TRUE : FALSE;
}

} // namespace

BOOL StgHasAnyLock(SettingContext* ctx) {
    constexpr SettingItemRun kLockBits{kLockBitFirst, kLockBitLast};
    for (int i = 0; i < ItemRunLength(kLockBits); ++i) {
        if (IsOn(ctx, *SettingItemAt(kLockBits, i))) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL StgIsLockInfoOn(SettingContext* ctx) {
    return static_cast<BOOL>(StgGetItem(ctx, kLockInfoItem));
}

BOOL StgIsDefaultLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitDefault);
}
BOOL StgIsTrayLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitTray);
}
BOOL StgIsMediaLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitMedia);
}
BOOL StgIsNupKindLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitNupKind);
}
BOOL StgIsNupKindAllLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitNupKindAll);
}
BOOL StgIsDuplexLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitDuplex);
}
BOOL StgIsPrintTypeLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitPrintType);
}
BOOL StgIsResolutionLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock000InfoBitResolution);
}
BOOL StgIsColorLocked(SettingContext* ctx) {
    return IsOn(ctx, SettingItem::zdmLock001InfoBitColor);
}
