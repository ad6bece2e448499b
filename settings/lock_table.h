// The administrator locks, one row per lock bit, generated from
// settings/data/locks.tsv: what each lock holds, where its locked value is
// kept for the allowed-value query and the limitation dialog, and the
// printer-data values it is stored in.  The command table's allowed-value
// query, the limitation module and the configuration store's locks all
// read these rows; the settings-file check and the preset files walk the
// held settings the rows name for them.
#pragma once

#include "settings/item_ids.h"

#include <optional>
#include <span>

struct LockRow {
    SettingItem lockItem;
    const char* label; // "tray", "media", ... for messages; null: the bit holds no setting
    // While the lock bit is on, the allowed-value query lets this setting
    // take only the value kept in keptIn.
    std::optional<SettingItem> queried;
    SettingItem keptIn;                  // the work item of the kept locked value
    std::optional<SettingItem> keptFrom; // the setting it is kept from (action 312)
    // The printer-data values of the locked values (null: none), the items
    // each is applied to, and the item each is written from.  A lock
    // without values applies its keptFrom item, itself stored, to
    // appliedTo[0].
    const WCHAR* values[2];
    std::optional<SettingItem> appliedTo[2][2];
    std::optional<SettingItem> savedFrom[2];
    // A lock of a function switched on or off (N-up, duplex) holds the
    // switch as the administrator left it, kept in printer data of its own;
    // a lock stored without it (by an earlier version) holds the function on.
    std::optional<SettingItem> switchItem;
    const WCHAR* switchValue;
    // The settings a user who is no administrator cannot change while the
    // lock is on; empty for a bit that holds none.
    std::span<const SettingItem> held;
};

// Every lock, in the order the locks are applied.
std::span<const LockRow> StgLockRows();

// A held setting with the lock bit that governs it.
struct LockedSetting {
    SettingItem lockItem;
    SettingItem item;
};
// The settings a settings file read while their lock is on must carry at
// the locked values, in the order they are checked.
std::span<const LockedSetting> StgSettingsFileLocks();
// The settings the locks are written into in the preset files, in the
// order the files are walked.
std::span<const LockedSetting> StgPresetLocks();
// The row of a lock bit, or null.
const LockRow* StgFindLockRow(SettingItem lockItem);
