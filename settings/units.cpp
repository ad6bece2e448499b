// Conversions between stored lengths and display values.
#include "settings/units.h"

#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"

#include <cstdint>
#include <limits>

namespace {

using U64 = std::uint64_t;
constexpr U64 kDwordMax = std::numeric_limits<DWORD>::max();

DWORD Saturate(U64 value) {
    return value > kDwordMax ? static_cast<DWORD>(kDwordMax) : static_cast<DWORD>(value);
}

// The largest even 32-bit count: where a stored length saturates, it stays
// an even number of dots like every other stored length.
constexpr DWORD kEvenDotsMax = static_cast<DWORD>(kDwordMax) - 1;

DWORD SaturateDots(U64 value) {
    return value > kEvenDotsMax ? kEvenDotsMax : static_cast<DWORD>(value);
}

// r x (v / d) + r x (v mod d) / d: v x r / d without losing the remainder.
U64 Rescale(U64 value, U64 to, U64 from) {
    return to * (value / from) + to * (value % from) / from;
}

// Display value to 1/1200-inch dots, and back (both truncating).
U64 Forward(DWORD unit, U64 display) {
    return unit == kUnitTenthMm ? Rescale(display, 1200, 254) : display * 12;
}

U64 Back(DWORD unit, U64 dots) {
    return unit == kUnitTenthMm ? Rescale(dots, 254, 1200) : dots / 12;
}

bool KnownUnit(DWORD unit) {
    return unit == kUnitTenthMm || unit == kUnitHundredthInch;
}

} // namespace

BOOL StgIsMetricDisplay(SettingContext* ctx) {
    return StgGetItem(ctx, kDspUnitItem) == 0 ? TRUE : FALSE;
}

DWORD StgDisplayUnit(SettingContext* ctx) {
    return StgIsMetricDisplay(ctx) ? kUnitTenthMm : kUnitHundredthInch;
}

DWORD StgDisplayToDots(DWORD unit, DWORD value, DWORD resolution) {
    if (!KnownUnit(unit)) {
        return 0;
    }
    U64 n = Forward(unit, value);
    // An even count whose display value stays within what was asked; the
    // truncations above leave at most two steps to go.
    while (n != 0 && ((n & 1) != 0 || Back(unit, n) > value)) {
        --n;
    }
    return SaturateDots(Rescale(n, resolution, 1200));
}

DWORD StgDotsToDisplay(DWORD unit, DWORD value, DWORD resolution) {
    if (!KnownUnit(unit) || resolution == 0) {
        return 0;
    }
    const U64 s = Rescale(value, 1200, resolution);
    U64 i = Back(unit, s);
    while (Forward(unit, i) < s) {
        ++i;
    }
    return Saturate(i);
}

DWORD StgItemToDisplay(SettingContext* ctx, LONG value) {
    if (value < 0) {
        return 0;
    }
    return StgDotsToDisplay(StgDisplayUnit(ctx), static_cast<DWORD>(value), 1200);
}

DWORD StgItemToDisplay(SettingContext* ctx, SettingItem item, LONG value) {
    if (value < 0) {
        return 0;
    }
    const LONG_PTR dots = StgGetItemOption(ctx, item);
    if (dots < 0) {
        return 0;
    }
    return StgDotsToDisplay(StgDisplayUnit(ctx), static_cast<DWORD>(dots), 1200);
}

DWORD StgDisplayToItem(SettingContext* ctx, LONG value) {
    if (value < 0) {
        return 0;
    }
    return StgDisplayToDots(StgDisplayUnit(ctx), static_cast<DWORD>(value), 1200);
}

DWORD StgDisplayToItem(SettingContext* ctx, SettingItem item, LONG value) {
    const DWORD dots = StgDisplayToItem(ctx, value);
    if (value >= 0) {
        StgSetItemOption(ctx, item, static_cast<LONG_PTR>(dots));
    }
    return dots;
}

void StgDotsRangeToDisplay(SettingContext* ctx, LONG minDots, LONG maxDots, LONG* minimum,
                           LONG* maximum) {
    const DWORD unit = StgDisplayUnit(ctx);
    DWORD low = StgItemToDisplay(ctx, minDots);
    DWORD high = StgItemToDisplay(ctx, maxDots);
    if (minDots > 0 && StgDisplayToDots(unit, low, 1200) < static_cast<DWORD>(minDots) &&
        low < kDwordMax) {
        ++low;
    }
    if (maxDots >= 0 && StgDisplayToDots(unit, high, 1200) > static_cast<DWORD>(maxDots) &&
        high > 0) {
        --high;
    }
    if (minimum != nullptr) {
        *minimum = static_cast<LONG>(low > 0x7FFFFFFFu ? 0x7FFFFFFFu : low);
    }
    if (maximum != nullptr) {
        *maximum = static_cast<LONG>(high > 0x7FFFFFFFu ? 0x7FFFFFFFu : high);
    }
}

LONG StgMulDiv(LONG value, LONG multiplier, LONG divisor) {
    if (divisor == 0) {
        return -1;
    }
    const std::int64_t result =
        static_cast<std::int64_t>(value) * multiplier / static_cast<std::int64_t>(divisor);
    if (result > std::numeric_limits<LONG>::max()) {
        return std::numeric_limits<LONG>::max();
    }
    if (result < std::numeric_limits<LONG>::min()) {
        return std::numeric_limits<LONG>::min();
    }
    return static_cast<LONG>(result);
}
