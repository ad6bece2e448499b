// The installable-option check table: for each option the option page
// lists, the items that mark it installed, the settings a change ties to it
// and the options it cannot do without.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <optional>
#include <span>

// {item, option value}.
struct OptionItemValue {
    SettingItem item;
    LONG value;
};

// One option of the option list, named by its key (the option value of the
// list's item, which is also the string id of its text).
struct OptionRowRef {
    SettingItem item;
    WORD key;
};

struct OptionCheckRow {
    WORD key;                         // option value (and string id) of the list row
    SettingItem itemA;                // item that marks the option installed
    LONG valueA;                      // its installed option value
    std::optional<SettingItem> itemB; // second item
    LONG valueB;
    const OptionItemValue* lock; // row greyed while the item has the value; null none
    std::span<const OptionRowRef> requiresOneOf;  // one of these must be installed too
    std::span<const OptionItemValue> onSettings;  // set when the option is turned on
    std::span<const OptionItemValue> offSettings; // set when the option is turned off
    DWORD refillTrays;                            // refill the tray list after a change
    DWORD repaintList;                            // repaint the option list after a change
};

// The table of the model (the same for every model of this build).
std::span<const OptionCheckRow> StgGetOptionCheckTable(DWORD modelCode);
