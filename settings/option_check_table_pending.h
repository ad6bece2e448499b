// The installable-option check table, in its least form until the option
// list is built: the fields the settings summary reads.
#pragma once

#include "platform/types.h"

// One row; the table ends with a row whose key is 0.
struct OptionCheckRow {
    WORD key;   // option value and string id of the row
    WORD itemA; // item that marks the option as installed
    INT valueA; // its installed option value
    WORD itemB; // second item, 0 none
    INT valueB; // its installed option value
};

// The table of a model (the same for every model).
const OptionCheckRow* StgGetOptionCheckTable(DWORD modelCode);
