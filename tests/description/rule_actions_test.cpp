// The rules' built-in actions and the paper's dependents they bring up to
// date: the geometry of the source and output paper, the zoom, and the
// stored custom size of a custom paper's slot.
#include "description/rule_actions.h"
#include "settings/item_access.h"
#include "settings/paper_rules.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/settings/stored_free_sizes.h"

#include <vector>

namespace rule_actions_test {

namespace {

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

class PaperDependents : public PredicateTest {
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

} // namespace rule_actions_test
