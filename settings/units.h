// Lengths: stored in 1/1200 inch, shown in 0.1 mm or 0.01 inch by the
// display-unit setting (item 171).  The conversions work on unsigned values;
// a result beyond 32 bits saturates instead of wrapping: display values at
// 0xFFFFFFFF, dots at 0xFFFFFFFE, the largest even count.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Unit flags of the conversions.
constexpr DWORD kUnitTenthMm = 1;
constexpr DWORD kUnitHundredthInch = 2;

constexpr SettingItem kDspUnitItem =
    SettingItem::zdmDspUnit; // zdmDspUnit: 0 millimetres, otherwise inches

// 1 when the display unit is millimetres.
BOOL StgIsMetricDisplay(SettingContext* ctx);
// The unit flag of the context's display unit.
DWORD StgDisplayUnit(SettingContext* ctx);

// A display value to dots at the resolution (dots per inch of the dots
// side): the largest even count of 1/1200-inch dots whose display value
// does not exceed the given one, then scaled; 0xFFFFFFFE when the count
// does not fit 32 bits.  0 for an unknown unit.
DWORD StgDisplayToDots(DWORD unit, DWORD value, DWORD resolution);
// Dots at the resolution to the smallest display value whose dots reach
// them.  0 for an unknown unit or a resolution of 0.
DWORD StgDotsToDisplay(DWORD unit, DWORD value, DWORD resolution);

// Stored length to display value in the context's unit; a negative value
// gives 0.
DWORD StgItemToDisplay(SettingContext* ctx, LONG value);
// The item's option value as a stored length, shown in the context's unit;
// a negative value gives 0 without a read, any other is only a guard.
DWORD StgItemToDisplay(SettingContext* ctx, SettingItem item, LONG value);
// Display value to stored length (the dots); a negative value gives 0.
DWORD StgDisplayToItem(SettingContext* ctx, LONG value);
// The same, with the dots also written as the item's option value.
DWORD StgDisplayToItem(SettingContext* ctx, SettingItem item, LONG value);

// A range in dots as display values rounded inward: the minimum is raised
// by one unit when its back conversion falls below minDots, the maximum
// lowered by one when its back conversion exceeds maxDots.
void StgDotsRangeToDisplay(SettingContext* ctx, LONG minDots, LONG maxDots, LONG* minimum,
                           LONG* maximum);

// value x multiplier / divisor, truncated; -1 for a zero divisor.  The
// product is formed in 64 bits and the result saturates at the 32-bit
// limits.
LONG StgMulDiv(LONG value, LONG multiplier, LONG divisor);
