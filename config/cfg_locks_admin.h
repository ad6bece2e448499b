// Administrator locks kept in printer data: the lock bytes, the locked
// values that the locks impose, and the locked default settings (the whole
// settings block as "LockDefaultData").  Only an administrator writes them.
#pragma once

#include "settings/item_ids.h"
#include "settings/lock_table.h"
#include "settings/setting_context.h"

inline constexpr const WCHAR* kCfgLockDefaultDataValue = u"LockDefaultData";
inline constexpr const WCHAR* kCfgLockBits0Value = u"zdmLock000InfoBit";
inline constexpr const WCHAR* kCfgLockBits1Value = u"zdmLock001InfoBit";

// The locks are the rows of settings/lock_table.h; the store applies and
// saves those that hold settings.
// The lock row that holds the item for the context's user: null for an
// administrator (whom no lock holds), or when no lock that is on holds it.
const LockRow* CfgLockHoldingItem(SettingContext* ctx, SettingItem item);
// The value the printer's locks give the item, as a job's start puts them
// in (on a copy of the settings; the context's own are left as they are).
LONG_PTR CfgLockedItemValue(SettingContext* ctx, SettingItem item);

// "LockDefaultData" into the context's lock-default copy: accepted only at
// exactly the settings block's size and with the area words 0, 1236 and
// 6500; anything else leaves the copy as it was and answers 0.  0 also
// without a lock-default copy or when the value cannot be read.
BOOL CfgReadLockDefaultData(HANDLE printer, SettingContext* ctx);
// The lock-default copy whole into printer data; 0 without a copy, for a
// user who is not an administrator, or when the spooler refuses it.
BOOL CfgWriteLockDefaultData(HANDLE printer, SettingContext* ctx);
// Item 10418 (zdmLock000InfoBitDefault, the first of the first byte's
// bits) reads "zdmLock000InfoBit", 10426 (zdmLock001InfoBitColor) reads
// "zdmLock001InfoBit" (one byte); any other item, or no output, gives 0
// without a read.
BOOL CfgReadLockInfoBits(HANDLE printer, BYTE* bits, SettingItem item);
// Copies the locked values of every set lock into their items; a value that
// cannot be read leaves its row unapplied and the others applied.  1 when
// every needed value was read.
BOOL CfgApplyAdminLocks(HANDLE printer, SettingContext* ctx);
// The printer's own locks, whatever a device mode handed in says: the lock
// bits are read from printer data into their items (10418 to 10425 from
// "zdmLock000InfoBit", 10426 from "zdmLock001InfoBit"; a byte that cannot
// be read leaves its locks off), then CfgApplyAdminLocks.  1 when every
// needed value was read.
BOOL CfgApplyPrinterAdminLocks(HANDLE printer, SettingContext* ctx);
// Writes the locked values of every set lock from their items; stops with 0
// at the first refused write, and writes nothing for a user who is not an
// administrator.
BOOL CfgSaveAdminLocks(HANDLE printer, SettingContext* ctx);
// 1 when the user of the context may write machine-wide locks.
BOOL CfgMayWriteLocks(SettingContext* ctx);
// The default lock holds the document defaults every user who may not
// change the locks starts from: while it is on, a document that starts
// without a device mode of its own starts from the device mode of the
// locked defaults (the settings as they were when the lock was taken),
// not from the printer's default device mode, which an administrator may
// change meanwhile.  A device mode a user hands in (a document's, the
// user's own Printing Preferences, a preset) is that user's pick and is
// not replaced; the other locks hold over it.  1 when the locked defaults
// were taken.
BOOL CfgStartFromLockedDefaults(SettingContext* ctx);
// Whether the default lock holds the new documents of the context's user
// at a value of the item other than VALUE: 1, with the locked value, when
// the lock is on and its defaults hold another.
BOOL CfgLockedDefaultDiffers(SettingContext* ctx, SettingItem item, LONG_PTR value,
                             LONG_PTR* locked);
