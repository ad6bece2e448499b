// The over-resolution check (condition 835): page limits above 600 dpi,
// the resolution lock, and the roads that may or may not keep what the
// check changes.
#include "description/cond_paper_resolution.h"
#include "description/condition_dispatch.h"
#include "settings/item_access.h"
#include "tests/description/cond_test_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace cond_resolution_test {

namespace {

constexpr SettingItem kBalanceMacroItem = SettingItem::zdmBalanceMacro;
constexpr SettingItem kResolutionLockItem = SettingItem::zdmLock000InfoBitResolution;
constexpr SettingItem kYResolutionItem = SettingItem::dmYResolution;
constexpr SettingItem kResolutionHItem = SettingItem::zdmDstResolutionH;

class ResolutionConditions : public ConditionTest {
  protected:
    // A page of the given size in 1200-dpi dots, source and output alike,
    // asked at the resolution given (zdmDstResolutionW).
    void Page(DWORD width, DWORD length, LONG_PTR resolution) {
        SetAll({{SettingItem::zdmSrcPaperWidthDot, width},
                {SettingItem::zdmSrcPaperLengthDot, length},
                {SettingItem::zdmDstPaperWidthDot, width},
                {SettingItem::zdmDstPaperLengthDot, length},
                {SettingItem::zdmDstResolutionW, resolution}});
    }
};

TEST_F(ResolutionConditions, PageLimits) {
    struct Case {
        const char* what;
        DWORD width, length;
        LONG_PTR resolution;
        LONG_PTR loadShare;
        LONG_PTR outPaper; // 1024: the same as the source
        DWORD result;
    } cases[] = {
        {"600 dpi, any size", 90000, 90000, 600, 16, 1024, 0},
        {"1200, small", 9920, 14030, 1200, 16, 1024, 0},
        {"1200, at the limit", 30708, 30708, 1200, 16, 9, 0},
        {"1200, one dot longer", 20000, 30709, 1200, 16, 9, 600},
        {"1200, one dot wider", 30709, 20000, 1200, 16, 9, 600},
        {"share 0, output paper", 20000, 30709, 1200, 0, 9, 0},
        {"share 2, output at the other limit", 20000, 32124, 1200, 2, 9, 0},
        {"share 2, beyond the other limit", 20000, 32125, 1200, 2, 9, 600},
        {"share 1, same as source", 32124, 20000, 1200, 1, 1024, 0},
        {"share 1, source too large", 32125, 20000, 1200, 1, 1024, 600},
        {"share 3", 30709, 100, 1200, 3, 1024, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page(c.width, c.length, c.resolution);
        SetAll(
            {{SettingItem::zdmLoadShare, c.loadShare}, {SettingItem::zdmOutPaperSize, c.outPaper}});
        EXPECT_EQ(DscCheckResolutionOver(ctx, ItemId(kDscResolutionFromItem), 1), c.result);
        // Quality followed the resolution asked for.
        EXPECT_EQ(static_cast<LONG_PTR>(DscGetPrintQuality(ctx)), c.resolution);
        EXPECT_EQ(Get(kResolutionHItem), c.resolution);
        EXPECT_EQ(Get(kYResolutionItem), c.resolution);
        EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondResolutionOverCheck)),
                  c.result == 0 ? 1u : 0u);
    }
}

// With a zoom or a poster the scaled source page must fit too.
TEST_F(ResolutionConditions, ScaledSourcePage) {
    struct Case {
        const char* what;
        LONG_PTR scaleOn, scaleType, scaleH, scaleV;
        LONG_PTR nupOn, postKind, nupType;
        DWORD width, length;
        BOOL fits;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0, 20000, 20000, 1},
        {"zoom 200", 1, 0, 200, 200, 0, 0, 0, 20000, 20000, 0},
        {"zoom 150 by 100", 1, 0, 150, 100, 0, 0, 0, 20000, 30000, 1},
        {"zoom 100 by 150", 1, 0, 100, 150, 0, 0, 0, 20000, 30000, 0},
        {"zoom uniform 150", 1, 1, 150, 100, 0, 0, 0, 20000, 20000, 1},
        {"zoom uniform 160", 1, 1, 160, 10, 0, 0, 0, 20000, 10000, 0},
        {"fit to paper", 1, 2, 400, 400, 0, 0, 0, 20000, 20000, 1},
        {"poster double shorter", 0, 0, 0, 0, 1, 9, 0x8001, 16000, 20000, 0},
        {"poster double shorter fits", 0, 0, 0, 0, 1, 9, 0x8001, 15000, 30000, 1},
        {"poster double equal: length", 0, 0, 0, 0, 1, 9, 0x8001, 15354, 15354, 1},
        {"poster 3", 0, 0, 0, 0, 1, 9, 0x8003, 10236, 10000, 1},
        {"poster 3 too large", 0, 0, 0, 0, 1, 9, 0x8003, 10237, 10000, 0},
        {"poster kind 8", 0, 0, 0, 0, 1, 8, 0x8003, 20000, 20000, 1},
        {"poster, N-up off", 0, 0, 0, 0, 0, 9, 0x8003, 20000, 20000, 1},
        // A product beyond 32 bits does not wrap into a small page.
        {"huge zoom", 1, 0, 65535, 65535, 0, 0, 0, 70000, 70000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAll({{SettingItem::zdmFuncSelectScale, c.scaleOn},
                {SettingItem::zdmScaleType, c.scaleType},
                {SettingItem::zdmScaleH, c.scaleH},
                {SettingItem::zdmScaleV, c.scaleV},
                {SettingItem::zdmFuncSelectNup, c.nupOn},
                {SettingItem::zdmNUPPOSTKind, c.postKind},
                {SettingItem::zdmNUPType, c.nupType},
                {SettingItem::zdmSrcPaperWidthDot, c.width},
                {SettingItem::zdmSrcPaperLengthDot, c.length}});
        EXPECT_EQ(DscFitsHighResScaledPage(ctx), c.fits);
    }
    // Through the check: share 16 with an output page that fits.
    SetAll({{SettingItem::zdmLoadShare, 16}, {SettingItem::zdmDstPaperWidthDot, 9920}});
    SetAll({{SettingItem::zdmDstPaperLengthDot, 14030}, {SettingItem::zdmDstResolutionW, 1200}});
    SetAll({{SettingItem::zdmFuncSelectNup, 0},
            {SettingItem::zdmFuncSelectScale, 1},
            {SettingItem::zdmScaleType, 0}});
    SetAll({{SettingItem::zdmScaleH, 200}, {SettingItem::zdmScaleV, 200}});
    SetAll({{SettingItem::zdmSrcPaperWidthDot, 20000}, {SettingItem::zdmSrcPaperLengthDot, 20000}});
    EXPECT_EQ(DscGetResolutionOverLimit(ctx, ItemId(kDscResolutionFromItem)), 600u);
}

// Under a resolution lock the mode's item takes the locked resolution, and
// the answer depends on the resolution asked for and on whose reading it is.
TEST_F(ResolutionConditions, ResolutionLock) {
    struct Case {
        const char* what;
        LONG_PTR lockCode; // resolution code of the lock (6: 200, 1: 300, 2: 400 dpi)
        LONG_PTR asked;
        DWORD mode;
        DWORD ruleFlag;
        DWORD page; // square page size
        DWORD result;
        LONG_PTR after; // the mode's resolution item afterwards
    } cases[] = {
        // The locked resolution is at most 600, so the page always fits.
        {"rule, fits", 1, 1200, ItemId(kDscResolutionFromItem), 1, 9000, 0, 300},
        {"core, fits", 1, 1200, kDscResolutionFromQuality, 0, 9000, 0, 300},
        {"rule, large page", 2, 1200, ItemId(kDscResolutionFromItem), 1, 40000, 0, 400},
        // Locked at 1200 dpi a large page needs 600 dpi, unless the
        // resolution asked for is no more than that (rule) or is exactly
        // that (core).
        {"rule, locked 1200, asked 1200", 4, 1200, ItemId(kDscResolutionFromItem), 1, 40000, 600,
         1200},
        {"core, locked 1200, asked 1200", 4, 1200, kDscResolutionFromQuality, 0, 40000, 600, 1200},
        {"rule, locked 1200, asked 600", 4, 600, ItemId(kDscResolutionFromItem), 1, 40000, 0, 1200},
        {"core, locked 1200, asked 600", 4, 600, kDscResolutionFromQuality, 0, 40000, 0, 1200},
        {"rule, locked 1200, asked 400", 4, 400, ItemId(kDscResolutionFromItem), 1, 40000, 0, 1200},
        {"core, locked 1200, asked 400", 4, 400, kDscResolutionFromQuality, 0, 40000, 600, 1200},
        {"locked 1200, small page", 4, 2400, ItemId(kDscResolutionFromItem), 1, 9000, 0, 1200},
        // A lock code that names no resolution locks nothing.
        {"unknown code", 99, 1200, ItemId(kDscResolutionFromItem), 1, 40000, 600, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAll({{kResolutionLockItem, 1}, {SettingItem::zdmLockDstResolutionBoth, c.lockCode}});
        SetAll({{SettingItem::zdmLoadShare, 16}, {SettingItem::zdmOutPaperSize, 9}});
        Page(c.page, c.page, c.asked);
        Set(SettingItem::dmPrintQuality, c.asked);
        const SettingItem item = c.mode == ItemId(kDscResolutionFromItem)
                                     ? SettingItem::zdmDstResolutionW
                                     : SettingItem::dmPrintQuality;
        EXPECT_EQ(DscCheckResolutionOver(ctx, c.mode, c.ruleFlag), c.result);
        EXPECT_EQ(Get(item), c.after);
    }
}

// In quality mode the locked resolution goes into dmPrintQuality and from
// there into zdmDstResolutionW; the balance macro follows the quality
// while the resolution is not locked.
TEST_F(ResolutionConditions, QualityModeFollowsTheLock) {
    SetAll({{kResolutionLockItem, 1}, {SettingItem::zdmLockDstResolutionBoth, 6}});
    SetAll({{SettingItem::zdmLoadShare, 16}, {SettingItem::zdmOutPaperSize, 9}});
    Page(40000, 40000, 1200);
    Set(SettingItem::dmPrintQuality, 1200);
    EXPECT_EQ(DscGetResolutionOverLimit(ctx, kDscResolutionFromQuality), 0u);
    EXPECT_EQ(Get(SettingItem::dmPrintQuality), 200);
    EXPECT_EQ(Get(SettingItem::zdmDstResolutionW), 200);
    EXPECT_EQ(Get(kBalanceMacroItem), 0);
    Set(kResolutionLockItem, 0);
    Set(SettingItem::dmPrintQuality, 300);
    EXPECT_EQ(DscGetResolutionOverLimit(ctx, kDscResolutionFromQuality), 0u);
    EXPECT_EQ(Get(kBalanceMacroItem), 17);
    Set(SettingItem::dmPrintQuality, 1200);
    EXPECT_EQ(DscGetResolutionOverLimit(ctx, kDscResolutionFromQuality), 600u);
    EXPECT_EQ(Get(kBalanceMacroItem), 18);
}

// Condition 835 on a road that only reads leaves every setting, change mark,
// the dirty flag and the change word as they were; on a road that changes
// settings the lock's correction and the re-derived items stay.
TEST_F(ResolutionConditions, RoadsKeepOrPutBack) {
    SetAll({{kResolutionLockItem, 1}, {SettingItem::zdmLockDstResolutionBoth, 1}});
    SetAll({{SettingItem::zdmLoadShare, 16}, {SettingItem::zdmOutPaperSize, 9}});
    Page(9000, 9000, 1200);
    // Make the settings clean, as after a load.
    for (DWORD i = 0; i < ctx->items.count; ++i) {
        ctx->items.first[i].flags &= ~kItemChangeMark;
    }
    ctx->work->settingsDirty = 0;
    ctx->work->pendingChanges = 0x40;
    SettingsBlock before;
    std::memcpy(&before, ctx->settings, sizeof before);

    auto unchanged = [&] {
        EXPECT_EQ(std::memcmp(&before, ctx->settings, sizeof before), 0);
        EXPECT_EQ(ctx->work->settingsDirty, 0);
        EXPECT_EQ(ctx->work->pendingChanges, 0x40u);
        for (DWORD i = 0; i < ctx->items.count; ++i) {
            EXPECT_EQ(ctx->items.first[i].flags & kItemChangeMark, 0u) << ctx->items.first[i].id;
        }
    };

    // No road declared: read-only.
    EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondResolutionOverCheck)), 1u);
    unchanged();
    EXPECT_EQ(DscGetConditionValueOnRoad(ctx, ItemId(kCondResolutionOverCheck), FALSE), 1u);
    unchanged();
    {
        // A road declared for another context does not count.
        ItemFixture other;
        DscSettingsRoad road(&other.ctx, TRUE);
        EXPECT_FALSE(DscIsSettingsChangeRoad(ctx));
        EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondResolutionOverCheck)), 1u);
        unchanged();
        {
            DscSettingsRoad inner(ctx, FALSE);
            EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondResolutionOverCheck)), 1u);
            unchanged();
        }
        EXPECT_TRUE(DscIsSettingsChangeRoad(&other.ctx));
    }
    {
        DscSettingsRoad road(ctx, TRUE);
        EXPECT_TRUE(DscIsSettingsChangeRoad(ctx));
        {
            DscSettingsRoad inner(ctx, FALSE);
            EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondResolutionOverCheck)), 1u);
            unchanged();
        }
        EXPECT_TRUE(DscIsSettingsChangeRoad(ctx));
        EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondResolutionOverCheck)), 1u);
    }
    EXPECT_FALSE(DscIsSettingsChangeRoad(ctx));
    // The correction stayed: the locked 300 dpi with quality following it.
    EXPECT_EQ(Get(SettingItem::zdmDstResolutionW), 300);
    EXPECT_EQ(Get(SettingItem::dmPrintQuality), 300);
    EXPECT_EQ(ctx->work->settingsDirty, 1);
    EXPECT_NE(StgFindItem(ctx, SettingItem::zdmDstResolutionW)->flags & kItemChangeMark, 0u);
}

} // namespace

} // namespace cond_resolution_test
