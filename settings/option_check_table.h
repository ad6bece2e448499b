// The installable-option check table: for each option the option page
// lists, the items that mark it installed, the settings a change ties to it
// and the options it cannot do without.
#pragma once

#include "settings/setting_context.h"

// {item, option value}; lists of them end with item 0.
struct OptionItemValue {
    WORD item;
    LONG value;
};

// One option of the option list, named by its key (the option value of the
// list's item 1545, which is also the string id of its text); lists of them
// end with item 0.
struct OptionRowRef {
    WORD item;
    WORD key;
};

struct OptionCheckRow {
    WORD key;    // option value (and string id) of the list row; 0 ends the table
    WORD itemA;  // item that marks the option installed
    LONG valueA; // its installed option value
    WORD itemB;  // second item, 0 none
    LONG valueB;
    const OptionItemValue* lock;        // row greyed while the item has the value; null none
    const OptionRowRef* requiresOneOf;  // one of these must be installed too; null none
    const OptionItemValue* onSettings;  // set when the option is turned on; null none
    const OptionItemValue* offSettings; // set when the option is turned off; null none
    DWORD refillTrays;                  // refill the tray list after a change
    DWORD repaintList;                  // repaint the option list after a change
};

// The table of the model (the same for every model of this build), ended by
// a row whose key is 0.
const OptionCheckRow* StgGetOptionCheckTable(DWORD modelCode);
