#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/paper_rules.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/settings/stored_free_sizes.h"

#include <vector>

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

struct GeometryCall {
    bool source;
    DWORD paper;
    SettingItem item;
};
std::vector<GeometryCall> gGeometry;

void RecordSource(DWORD paper, SettingItem item, SettingContext*, SettingsBlock*) {
    gGeometry.push_back({true, paper, item});
}
void RecordOutput(DWORD paper, SettingItem item, SettingContext*, SettingsBlock*) {
    gGeometry.push_back({false, paper, item});
}

class PaperDependents : public PaperRules {
  protected:
    PaperDependents() {
        gGeometry.clear();
        StgPredicateQueryHooks().sourceGeometry = RecordSource;
        StgPredicateQueryHooks().outputGeometry = RecordOutput;
    }
    void Sizes(LONG_PTR srcLength, LONG_PTR srcWidth, LONG_PTR dstLength, LONG_PTR dstWidth) {
        Set(SettingItem::zdmSrcPaperLengthDot, srcLength);
        Set(SettingItem::zdmSrcPaperWidthDot, srcWidth);
        Set(SettingItem::zdmDstPaperLengthDot, dstLength);
        Set(SettingItem::zdmDstPaperWidthDot, dstWidth);
    }
    void Zoom(LONG_PTR zoom) {
        Set(SettingItem::zdmScaleType, 0);
        Set(SettingItem::zdmScaleH, zoom);
        Set(SettingItem::zdmScaleV, zoom);
    }
};

TEST_F(PaperDependents, GeometryOfSourceAndRegionalOutput) {
    Set(SettingItem::dmPaperSize, 5);
    Set(SettingItem::zdmOutPaperSize, 1026);
    StgUpdatePaperDependents(ctx, kPaperChanged);
    ASSERT_EQ(gGeometry.size(), 2u);
    EXPECT_TRUE(gGeometry[0].source);
    EXPECT_EQ(gGeometry[0].paper, 5u);
    EXPECT_EQ(gGeometry[0].item, SettingItem::dmPaperSize);
    EXPECT_FALSE(gGeometry[1].source);
    EXPECT_EQ(gGeometry[1].paper, kPaperA4); // the regional choice resolved
    EXPECT_EQ(gGeometry[1].item, SettingItem::zdmOutPaperSize);
}

TEST_F(PaperDependents, ZoomFollowsThePaper) {
    struct Case {
        LONG_PTR out;
        LONG_PTR scaleOn;
        LONG_PTR scaleType;
        LONG_PTR srcLength, srcWidth, dstLength, dstWidth;
        LONG_PTR zoom; // 77: left as it was
    } cases[] = {
        // Fit to paper: the smaller ratio.
        {9, 1, 2, 4000, 4800, 4000, 2400, 50},
        {9, 1, 2, 4000, 4800, 2000, 4800, 50},
        {9, 1, 2, 4000, 4800, 8000, 9600, 200},
        // A regional output paper always scales.
        {1025, 0, 0, 6000, 3000, 3000, 3000, 50},
        // No source size, no ratio: the zoom stays (never -1).
        {9, 1, 2, 4000, 0, 4000, 2400, 77},
        {1027, 0, 0, 0, 4800, 4000, 2400, 77},
        // Same as source without a scale, or with fit to paper.
        {1024, 0, 0, 4000, 4800, 4000, 2400, 100},
        {1024, 1, 1, 4000, 4800, 4000, 2400, 77},
        // A plain output paper without fit to paper keeps the zoom.
        {9, 0, 0, 4000, 4800, 4000, 2400, 77},
        {9, 1, 1, 4000, 4800, 4000, 2400, 77},
    };
    for (const Case& c : cases) {
        Zoom(77);
        Set(SettingItem::zdmOutPaperSize, c.out);
        Set(SettingItem::zdmFuncSelectScale, c.scaleOn);
        Set(SettingItem::zdmScaleType, c.scaleType);
        Sizes(c.srcLength, c.srcWidth, c.dstLength, c.dstWidth);
        StgUpdatePaperDependents(ctx, kPaperChanged);
        EXPECT_EQ(Get(SettingItem::zdmScaleH), c.zoom) << c.out << " " << c.srcWidth;
        EXPECT_EQ(Get(SettingItem::zdmScaleV), c.zoom) << c.out << " " << c.srcWidth;
    }
}

TEST_F(PaperDependents, CustomSizeSlotsAndTheRaisedAction) {
    // Each custom-size paper loads its own stored entry into items 915 to
    // 919: the source paper's on a source change, the output paper's on an
    // output change.
    zelp::test::StoredFreeSizes stored(ctx);
    stored.Plant(1, 5000, 5100);
    stored.Plant(2, 6000, 6100);
    stored.Plant(9, 7000, 7100);
    Set(SettingItem::dmPaperSize, 386);
    Set(SettingItem::zdmOutPaperSize, 393);
    StgUpdatePaperDependents(ctx, kSourceCustomSizeChanged);
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth), 6000);
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeLength), 6100);
    StgUpdatePaperDependents(ctx, kOutputCustomSizeChanged);
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth), 7000);
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeLength), 7100);
    // A paper outside the ten slots, or another change, loads none.
    Set(SettingItem::dmPaperSize, 9);
    Set(SettingItem::zdmOutPaperSize, 256);
    Set(SettingItem::wdmFreeSizeWidth, 4321);
    StgUpdatePaperDependents(ctx, kSourceCustomSizeChanged);
    StgUpdatePaperDependents(ctx, kOutputCustomSizeChanged);
    Set(SettingItem::dmPaperSize, 385);
    StgUpdatePaperDependents(ctx, 2);
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth), 4321);
    EXPECT_TRUE(gGeometry.empty());

    // The rules' built-in function 1 derives the geometry and zoom.
    Set(SettingItem::zdmOutPaperSize, 9);
    Set(SettingItem::zdmFuncSelectScale, 1);
    Set(SettingItem::zdmScaleType, 2);
    Sizes(4000, 4800, 4000, 2400);
    UiRaiseAction(ctx, 1);
    EXPECT_EQ(gGeometry.size(), 2u);
    EXPECT_EQ(Get(SettingItem::zdmScaleH), 50);
    StgUpdatePaperDependents(nullptr, kPaperChanged);
}

} // namespace

} // namespace paper_rules_test
