// The size limits of a custom paper size by tray and feed direction.
#pragma once

#include "platform/kernel/types.h"

// One row of a range table; a table ends with a row whose tray is 0.  All
// limits are in 1/1200 inch: the metric columns apply while the display
// unit is millimetres, the inch columns while it is inches.
struct FreeSizeRangeRow {
    SHORT platform;  // 1 Windows 9x only, 2 NT only, 3 both
    SHORT tray;      // stored tray value (4 manual)
    SHORT direction; // stored feed direction (1 landscape, 2 portrait)
    INT maxLengthMetric;
    INT minLengthMetric;
    INT maxWidthMetric;
    INT minWidthMetric;
    INT maxLengthInch;
    INT minLengthInch;
    INT maxWidthInch;
    INT minWidthInch;
};

// The default table: the manual tray's limits in both feed directions.
const FreeSizeRangeRow* StgGetCustomSizeLimitTable();
