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

// 1 when an administrator lock holds the control: only a control with a
// lock message can be locked; the lock rule of the node's option whose
// value is the control id decides, else the node's own lock rule, else the
// control's lock item.
BOOL StgIsControlLocked(SettingContext* ctx, const ControlRecord* control);
