#include "modules/custom_size.h"
#include "settings/item_access.h"
#include "settings/units.h"
#include "tests/settings/predicates_fixture.h"

#include <climits>
#include <cstdint>

namespace units_test {

namespace {

struct Conversion {
    DWORD unit;
    DWORD value;
    DWORD resolution;
    DWORD expected;
};

TEST(Units, DisplayToDotsTable) {
    const Conversion cases[] = {
        {kUnitTenthMm, 1000, 1200, 4724},
        {kUnitTenthMm, 999, 1200, 4718}, // 4719 is odd and lowered
        {kUnitHundredthInch, 100, 1200, 1200},
        {kUnitTenthMm, 254, 1200, 1200},
        {kUnitTenthMm, 254, 600, 600},
        {kUnitHundredthInch, 100, 300, 300},
        {kUnitTenthMm, 0, 1200, 0},
        {kUnitTenthMm, 1, 1200, 4},
        {3, 100, 1200, 0},
        {0, 100, 1200, 0},
        // Beyond 32 bits: saturated at the largest even count, never wrapped
        // and never odd.
        {kUnitHundredthInch, 357913941, 1200, 4294967292u},
        {kUnitHundredthInch, 357913942, 1200, 0xFFFFFFFEu},
        {kUnitHundredthInch, 0xFFFFFFFFu, 1200, 0xFFFFFFFEu},
        {kUnitTenthMm, 909101411, 1200, 0xFFFFFFFEu},
        {kUnitTenthMm, 0xFFFFFFFFu, 1200, 0xFFFFFFFEu},
        {kUnitTenthMm, 1000, 0xFFFFFFFFu, 0xFFFFFFFEu},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(StgDisplayToDots(c.unit, c.value, c.resolution), c.expected)
            << "unit " << c.unit << " value " << c.value << " at " << c.resolution;
    }
}

TEST(Units, DotsToDisplayTable) {
    const Conversion cases[] = {
        {kUnitTenthMm, 1200, 1200, 254},
        {kUnitHundredthInch, 1200, 1200, 100},
        {kUnitTenthMm, 4724, 1200, 1000},
        {kUnitHundredthInch, 4724, 1200, 394},
        {kUnitTenthMm, 14412, 1200, 3051},
        {kUnitTenthMm, 600, 600, 254},
        {kUnitTenthMm, 0, 1200, 0},
        {kUnitTenthMm, 1200, 0, 0}, // no resolution
        {7, 1200, 1200, 0},
        {kUnitHundredthInch, 0xFFFFFFFFu, 1200, 357913942},
        {kUnitTenthMm, 0xFFFFFFFFu, 1200, 909101411},
        {kUnitHundredthInch, 0xFFFFFFFFu, 1, 0xFFFFFFFFu},
        {kUnitTenthMm, 0xFFFFFFFFu, 1, 0xFFFFFFFFu},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(StgDotsToDisplay(c.unit, c.value, c.resolution), c.expected)
            << "unit " << c.unit << " value " << c.value << " at " << c.resolution;
    }
}

// Stored lengths are even, their display value never exceeds what was typed,
// and the next even length would exceed it.
TEST(Units, StoredLengthsAreTheLargestEvenFit) {
    for (DWORD unit : {kUnitTenthMm, kUnitHundredthInch}) {
        for (DWORD v = 0; v < 6000; ++v) {
            const DWORD n = StgDisplayToDots(unit, v, 1200);
            ASSERT_EQ(n % 2, 0u) << v;
            ASSERT_LE(StgDotsToDisplay(unit, n, 1200), v) << v;
            // The display value of n + 2 dots is the smallest that reaches
            // them, so it lies above v.
            ASSERT_GT(StgDotsToDisplay(unit, n + 2, 1200), v) << v;
        }
    }
    for (DWORD v = 0; v < 6000; ++v) {
        ASSERT_EQ(StgDotsToDisplay(kUnitHundredthInch,
                                   StgDisplayToDots(kUnitHundredthInch, v, 1200), 1200),
                  v);
    }
}

TEST(Units, MulDiv) {
    EXPECT_EQ(StgMulDiv(2400, 100, 4800), 50);
    EXPECT_EQ(StgMulDiv(5, 100, 0), -1);
    EXPECT_EQ(StgMulDiv(-7, 3, 2), -10); // truncated toward zero
    // The product does not wrap at 32 bits; results beyond them saturate.
    EXPECT_EQ(StgMulDiv(100000, 100000, 10), 1000000000);
    EXPECT_EQ(StgMulDiv(INT_MAX, 2, 1), INT_MAX);
    EXPECT_EQ(StgMulDiv(INT_MIN, 2, 1), INT_MIN);
    EXPECT_EQ(StgMulDiv(INT_MIN, -1, 1), INT_MAX);
}

class UnitsContext : public PredicateTest {};

TEST_F(UnitsContext, ItemConversionsFollowTheDisplayUnit) {
    EXPECT_TRUE(StgIsMetricDisplay(ctx));
    EXPECT_EQ(StgItemToDisplay(ctx, 4724), 1000u);
    EXPECT_EQ(StgItemToDisplay(ctx, -5), 0u);
    EXPECT_EQ(StgDisplayToItem(ctx, -5), 0u);

    // With an item the dots are written as its option value, and read back
    // from it whatever value is passed.
    EXPECT_EQ(StgDisplayToItem(ctx, SettingItem::zdmSrcPaperLengthDot, 1000), 4724u);
    EXPECT_EQ(Get(SettingItem::zdmSrcPaperLengthDot), 4724);
    EXPECT_EQ(StgItemToDisplay(ctx, SettingItem::zdmSrcPaperLengthDot, 12345), 1000u);
    // A negative value converts to 0 and leaves the item as it is.
    EXPECT_EQ(StgDisplayToItem(ctx, SettingItem::zdmSrcPaperLengthDot, -5), 0u);
    EXPECT_EQ(Get(SettingItem::zdmSrcPaperLengthDot), 4724);
    EXPECT_EQ(StgItemToDisplay(ctx, SettingItem::zdmSrcPaperLengthDot, -5), 0u);

    Set(kDspUnitItem, 1);
    EXPECT_FALSE(StgIsMetricDisplay(ctx));
    EXPECT_EQ(StgItemToDisplay(ctx, SettingItem::zdmSrcPaperLengthDot, 0), 394u);
    EXPECT_EQ(StgDisplayToItem(ctx, SettingItem::zdmSrcPaperWidthDot, 100), 1200u);
    EXPECT_EQ(Get(SettingItem::zdmSrcPaperWidthDot), 1200);
}

const ItemNode* FakeNode(SettingContext*, DWORD) {
    static const int node = 0;
    return reinterpret_cast<const ItemNode*>(&node);
}

INT gMinimum = 0;
INT gMaximum = 0;

BOOL FakeNumeric(const ItemNode* node, WORD* label, INT* minimum, INT* maximum) {
    if (node == nullptr) {
        return FALSE;
    }
    *label = 0;
    *minimum = gMinimum;
    *maximum = gMaximum;
    return TRUE;
}

TEST_F(UnitsContext, ControlRangeIsRoundedInward) {
    ControlRecord control{};
    LONG low = -1;
    LONG high = -1;
    EXPECT_FALSE(
        FmGetFreeSizeRangeInUnits(ctx, nullptr, &control, &low, &high)); // no node, no module range
    EXPECT_FALSE(FmGetFreeSizeRangeInUnits(ctx, nullptr, nullptr, &low, &high));

    StgPredicateQueryHooks().nodeNumericRecord = FakeNumeric;
    control.ruleNode = FakeNode(ctx, 0);
    struct Case {
        DWORD unit;
        INT minDots;
        INT maxDots;
        LONG low;
        LONG high;
    } cases[] = {
        // 3051 would store 14414 dots, above the maximum: lowered.
        {0, 4724, 14412, 1000, 3050},
        // 999 stores 4718 dots, below the odd minimum 4719: raised.
        {0, 4719, 14412, 1000, 3050},
        {1, 4724, 14412, 394, 1201},
        {1, 6600, 28346, 550, 2362},
    };
    for (const Case& c : cases) {
        Set(kDspUnitItem, c.unit);
        gMinimum = c.minDots;
        gMaximum = c.maxDots;
        ASSERT_TRUE(FmGetFreeSizeRangeInUnits(ctx, nullptr, &control, &low, &high));
        EXPECT_EQ(low, c.low) << c.minDots;
        EXPECT_EQ(high, c.high) << c.maxDots;
        // Both ends store lengths inside the range.
        EXPECT_GE(StgDisplayToDots(c.unit ? 2 : 1, low, 1200), static_cast<DWORD>(c.minDots));
        EXPECT_LE(StgDisplayToDots(c.unit ? 2 : 1, high, 1200), static_cast<DWORD>(c.maxDots));
    }
}

} // namespace

} // namespace units_test
