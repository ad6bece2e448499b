#include "settings/item_access.h"
#include "settings/paper_rules.h"
#include "tests/settings/predicates_fixture.h"

namespace paper_rules_test {

namespace {

class PaperRules : public PredicateTest {};

TEST_F(PaperRules, InchRegion) {
    struct Case {
        LONG_PTR driverType;
        LONG_PTR locale;
        LONG_PTR hidden16;
        BOOL inch;
    } cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 1},
        {1, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Set(SettingItem::zdmDriverType, c.driverType);
        Set(SettingItem::zdmLocaleID, c.locale);
        Set(SettingItem::zdmHiddenFunc16, c.hidden16);
        EXPECT_EQ(StgIsInchRegion(ctx), c.inch) << c.driverType << c.locale << c.hidden16;
        EXPECT_EQ(StgGetRegionalDefaultPaper(ctx), c.inch ? kPaperLetter : kPaperA4);
    }
}

TEST_F(PaperRules, EffectivePaper) {
    Set(SettingItem::dmPaperSize, 5);
    Set(SettingItem::zdmOutPaperSize, 9);
    EXPECT_EQ(StgGetEffectivePaper(ctx), 9u);
    Set(SettingItem::zdmOutPaperSize, kOutPaperSameAsSource);
    EXPECT_EQ(StgGetEffectivePaper(ctx), 5u);
    for (DWORD regional = kOutPaperRegionalFirst; regional <= kOutPaperRegionalLast; ++regional) {
        Set(SettingItem::zdmOutPaperSize, regional);
        EXPECT_EQ(StgGetEffectivePaper(ctx), kPaperA4) << regional;
    }
    Set(SettingItem::zdmDriverType, 1);
    Set(SettingItem::zdmLocaleID, 1);
    EXPECT_EQ(StgGetEffectivePaper(ctx), kPaperLetter);

    // The swap needs a listed regional paper; this build lists none.
    Set(SettingItem::zdmOutPaperSize, kOutPaperSameAsSource);
    Set(SettingItem::zdmFrontFunc, 0x8);
    Set(SettingItem::zdmExtOutput2A4Fit, 1);
    EXPECT_FALSE(StgNeedsRegionalPaperSwap(ctx));
    EXPECT_EQ(StgGetEffectivePaper(ctx), 5u);
}

} // namespace

} // namespace paper_rules_test
