// Administrator lock predicates over the lock items of area 2.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

constexpr SettingItem kLockInfoItem = SettingItem::zdmLockInfoLockInfo;
constexpr SettingItem kLockSmallPaperTrayItem = SettingItem::zdmLockInfoLockSmallPaperTray;
constexpr SettingItem kLockBitFirst = SettingItem::zdmLock000InfoBitDefault;
constexpr SettingItem kLockBitLast = SettingItem::zdmLock001InfoBit7;

// 1 when any lock bit of the two lock bytes is set.
BOOL StgHasAnyLock(SettingContext* ctx);
// The value of zdmLockInfoLockInfo.
BOOL StgIsLockInfoOn(SettingContext* ctx);

BOOL StgIsDefaultLocked(SettingContext* ctx);
BOOL StgIsTrayLocked(SettingContext* ctx);
BOOL StgIsMediaLocked(SettingContext* ctx);
BOOL StgIsNupKindLocked(SettingContext* ctx);
BOOL StgIsNupKindAllLocked(SettingContext* ctx);
BOOL StgIsDuplexLocked(SettingContext* ctx);
BOOL StgIsPrintTypeLocked(SettingContext* ctx);
BOOL StgIsResolutionLocked(SettingContext* ctx);
BOOL StgIsColorLocked(SettingContext* ctx);
