// Custom paper sizes: the free-size slot each custom paper code stands
// for, and the size limits of a custom size by tray and feed direction.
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

// The slot of a custom paper code (384 to 393 slots 0 to 9, the public user
// size 256 slot 10, 448 slot 11); 0 when the code is none of them.
DWORD StgGetFreeSizeSlot(DWORD paperCode);
// The paper code of a slot among the first count pairs of that list (0 when
// none).
DWORD StgGetFreeSizePaperCode(DWORD slot, DWORD count);
