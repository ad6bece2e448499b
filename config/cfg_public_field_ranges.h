// The ranges of the public device-mode fields a caller may set by name.
#pragma once

#include "settings/setting_context.h"

// The values a caller may give a public device-mode field: one or two
// ranges (inclusive, signed) and, for some fields, the item's built-in
// extra values (settings/data/item_allowed_values.tsv).
struct StgPublicFieldRange {
    DWORD item = 0;
    LONG low = 0;
    LONG high = 0;
    LONG secondLow = 1; // a second range when secondLow <= secondHigh
    LONG secondHigh = 0;
    bool extraValues = false;
};
// The range of a public field (items 1 to 34) on this context: dmScale and
// dmCopies take their Numeric node's range, else the model's.  FALSE for a
// field that takes any value of its width (dmFields, the display, ICC and
// panning fields) and for the text fields.  Without a context: the driver's
// own model and no description.
BOOL StgGetPublicFieldRange(SettingContext* ctx, DWORD item, StgPublicFieldRange* range);
// Whether value lies in the field's range (TRUE for a field without one).
BOOL StgIsInPublicFieldRange(SettingContext* ctx, DWORD item, LONG_PTR value);
