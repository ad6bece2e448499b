// The administrator locks, one row per lock bit, generated from
// settings/data/locks.tsv: what each lock holds, where its locked value is
// kept for the allowed-value query and the limitation dialog, and the
// printer-data values it is stored in.  The command table's allowed-value
// query, the limitation module and the configuration store's locks all
// read these rows.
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
// The row of a lock bit, or null.
const LockRow* StgFindLockRow(SettingItem lockItem);
