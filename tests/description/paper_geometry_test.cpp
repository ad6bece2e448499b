// Paper geometry on the sample printer: every paper in both orientations at
// every resolution, the custom sizes with their limits, the output paper,
// the public user size and the tray of a custom size.
#include "config/cfg_free_sizes.h"
#include "description/host_library.h"
#include "description/paper_geometry.h"
#include "settings/units.h"
#include "tests/settings/sample_settings_fixture.h"
#include "tests/settings/stored_free_sizes.h"

#include <algorithm>
#include <cstring>

namespace paper_geometry_test {

namespace {

class PaperGeometry : public SampleSettingsTest {
  protected:
    FreeSizeSlot& Slot(DWORD n) { return *StgGetFreeSizeSlotRecord(ctx, n); }
    void Custom(DWORD n, INT width, INT length, SHORT tray = 0, SHORT orientation = 1) {
        FreeSizeSlot& s = Slot(n);
        s.width = width;
        s.length = length;
        s.tray = tray;
        s.orientation = orientation;
        // The table is current: the geometry takes it as it stands.
        StgRaiseChangeFlags(ctx, kCfgFreeSizesCurrent);
    }
    // The items from the first on, in id order.
    static SettingItem Next(SettingItem first, DWORD i) {
        return *SettingItemFromNumber(ItemId(first) + i);
    }
    void Items(SettingItem first, std::initializer_list<LONG_PTR> values) {
        DWORD i = 0;
        for (LONG_PTR v : values) {
            Set(Next(first, i++), v);
        }
    }
    std::vector<LONG_PTR> ItemsOf(SettingItem first, DWORD count) {
        std::vector<LONG_PTR> v;
        for (DWORD i = 0; i < count; ++i) {
            v.push_back(Get(Next(first, i)));
        }
        return v;
    }
};

// Lengths in dots: paper length and width, printable length and width, left
// and top offset; the paper's own size in 0.1 mm as the page stands.
struct PaperCase {
    LONG_PTR paper, resolution, orientation;
    LONG_PTR length, width, prnLength, prnWidth, left, top;
    LONG_PTR lengthMm, widthMm;
};
const PaperCase kSamplePapers[] = {
    {8, 300, 1, 4961, 3508, 4861, 3408, 50, 50, 4200, 2970}, // A3
    {8, 300, 2, 3508, 4961, 3408, 4861, 50, 50, 2970, 4200},
    {8, 600, 1, 9921, 7016, 9723, 6818, 99, 99, 4200, 2970},
    {8, 600, 2, 7016, 9921, 6818, 9723, 99, 99, 2970, 4200},
    {8, 1200, 1, 19843, 14031, 19447, 13635, 198, 198, 4200, 2970},
    {8, 1200, 2, 14031, 19843, 13635, 19447, 198, 198, 2970, 4200},
    {9, 300, 1, 3508, 2480, 3408, 2380, 50, 50, 2970, 2100}, // A4
    {9, 300, 2, 2480, 3508, 2380, 3408, 50, 50, 2100, 2970},
    {9, 600, 1, 7016, 4961, 6818, 4763, 99, 99, 2970, 2100},
    {9, 600, 2, 4961, 7016, 4763, 6818, 99, 99, 2100, 2970},
    {9, 1200, 1, 14031, 9921, 13635, 9525, 198, 198, 2970, 2100},
    {9, 1200, 2, 9921, 14031, 9525, 13635, 198, 198, 2100, 2970},
    {11, 300, 1, 2480, 1748, 2380, 1648, 50, 50, 2100, 1480}, // A5
    {11, 300, 2, 1748, 2480, 1648, 2380, 50, 50, 1480, 2100},
    {11, 600, 1, 4961, 3496, 4763, 3298, 99, 99, 2100, 1480},
    {11, 600, 2, 3496, 4961, 3298, 4763, 99, 99, 1480, 2100},
    {11, 1200, 1, 9921, 6992, 9525, 6596, 198, 198, 2100, 1480},
    {11, 1200, 2, 6992, 9921, 6596, 9525, 198, 198, 1480, 2100},
    {70, 300, 1, 1748, 1240, 1648, 1140, 50, 50, 1480, 1050}, // A6
    {70, 300, 2, 1240, 1748, 1140, 1648, 50, 50, 1050, 1480},
    {70, 600, 1, 3496, 2480, 3298, 2282, 99, 99, 1480, 1050},
    {70, 600, 2, 2480, 3496, 2282, 3298, 99, 99, 1050, 1480},
    {70, 1200, 1, 6992, 4961, 6596, 4565, 198, 198, 1480, 1050},
    {70, 1200, 2, 4961, 6992, 4565, 6596, 198, 198, 1050, 1480},
    {12, 300, 1, 4299, 3035, 4199, 2935, 50, 50, 3640, 2570}, // B4
    {12, 300, 2, 3035, 4299, 2935, 4199, 50, 50, 2570, 3640},
    {12, 600, 1, 8598, 6071, 8400, 5873, 99, 99, 3640, 2570},
    {12, 600, 2, 6071, 8598, 5873, 8400, 99, 99, 2570, 3640},
    {12, 1200, 1, 17197, 12142, 16801, 11746, 198, 198, 3640, 2570},
    {12, 1200, 2, 12142, 17197, 11746, 16801, 198, 198, 2570, 3640},
    {13, 300, 1, 3035, 2150, 2935, 2050, 50, 50, 2570, 1820}, // B5
    {13, 300, 2, 2150, 3035, 2050, 2935, 50, 50, 1820, 2570},
    {13, 600, 1, 6071, 4299, 5873, 4101, 99, 99, 2570, 1820},
    {13, 600, 2, 4299, 6071, 4101, 5873, 99, 99, 1820, 2570},
    {13, 1200, 1, 12142, 8598, 11746, 8202, 198, 198, 2570, 1820},
    {13, 1200, 2, 8598, 12142, 8202, 11746, 198, 198, 1820, 2570},
    {1, 300, 1, 3300, 2550, 3200, 2450, 50, 50, 2794, 2159}, // Letter
    {1, 300, 2, 2550, 3300, 2450, 3200, 50, 50, 2159, 2794},
    {1, 600, 1, 6600, 5100, 6402, 4902, 99, 99, 2794, 2159},
    {1, 600, 2, 5100, 6600, 4902, 6402, 99, 99, 2159, 2794},
    {1, 1200, 1, 13200, 10200, 12804, 9804, 198, 198, 2794, 2159},
    {1, 1200, 2, 10200, 13200, 9804, 12804, 198, 198, 2159, 2794},
    {5, 300, 1, 4200, 2550, 4100, 2450, 50, 50, 3556, 2159}, // Legal
    {5, 300, 2, 2550, 4200, 2450, 4100, 50, 50, 2159, 3556},
    {5, 600, 1, 8400, 5100, 8202, 4902, 99, 99, 3556, 2159},
    {5, 600, 2, 5100, 8400, 4902, 8202, 99, 99, 2159, 3556},
    {5, 1200, 1, 16800, 10200, 16404, 9804, 198, 198, 3556, 2159},
    {5, 1200, 2, 10200, 16800, 9804, 16404, 198, 198, 2159, 3556},
    {7, 300, 1, 3150, 2174, 3050, 2074, 50, 50, 2667, 1841}, // Executive
    {7, 300, 2, 2174, 3150, 2074, 3050, 50, 50, 1841, 2667},
    {7, 600, 1, 6300, 4349, 6102, 4151, 99, 99, 2667, 1841},
    {7, 600, 2, 4349, 6300, 4151, 6102, 99, 99, 1841, 2667},
    {7, 1200, 1, 12600, 8698, 12204, 8302, 198, 198, 2667, 1841},
    {7, 1200, 2, 8698, 12600, 8302, 12204, 198, 198, 1841, 2667},
    {3, 300, 1, 5100, 3300, 5000, 3200, 50, 50, 4318, 2794}, // Ledger
    {3, 300, 2, 3300, 5100, 3200, 5000, 50, 50, 2794, 4318},
    {3, 600, 1, 10200, 6600, 10002, 6402, 99, 99, 4318, 2794},
    {3, 600, 2, 6600, 10200, 6402, 10002, 99, 99, 2794, 4318},
    {3, 1200, 1, 20400, 13200, 20004, 12804, 198, 198, 4318, 2794},
    {3, 1200, 2, 13200, 20400, 12804, 20004, 198, 198, 2794, 4318},
    {43, 300, 1, 1748, 1181, 1630, 1063, 59, 59, 1480, 1000}, // Postcard
    {43, 300, 2, 1181, 1748, 1063, 1630, 59, 59, 1000, 1480},
    {43, 600, 1, 3496, 2362, 3260, 2126, 118, 118, 1480, 1000},
    {43, 600, 2, 2362, 3496, 2126, 3260, 118, 118, 1000, 1480},
    {43, 1200, 1, 6992, 4724, 6520, 4252, 236, 236, 1480, 1000},
    {43, 1200, 2, 4724, 6992, 4252, 6520, 236, 236, 1000, 1480},
};

TEST_F(PaperGeometry, EverySamplePaperInBothOrientationsAtEveryResolution) {
    for (const PaperCase& c : kSamplePapers) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " at " << c.resolution
                                        << " orientation " << c.orientation);
        const std::vector<LONG_PTR> expected = {c.length,   c.width, c.prnLength,
                                                c.prnWidth, c.left,  c.top};
        // The output paper as the source, and named itself.
        for (LONG_PTR out : {LONG_PTR{1024}, c.paper}) {
            Page(c.paper, c.orientation, c.resolution);
            Set(SettingItem::zdmOutPaperSize, out);
            Set(SettingItem::dmFields, DM_PAPERLENGTH | DM_PAPERWIDTH);
            Items(SettingItem::zdmSrcPaperLengthDot, {0, 0, 0, 0, 0, 0});
            Items(SettingItem::zdmDstPaperLengthDot, {0, 0, 0, 0, 0, 0});
            StgComputeSourceGeometry(c.paper, SettingItem::dmPaperSize, ctx, nullptr);
            StgComputeOutputGeometry(out, SettingItem::zdmOutPaperSize, ctx, nullptr);
            EXPECT_EQ(ItemsOf(SettingItem::zdmSrcPaperLengthDot, 6), expected);
            EXPECT_EQ(ItemsOf(SettingItem::zdmDstPaperLengthDot, 6), expected) << "output " << out;
            EXPECT_EQ(Get(SettingItem::dmPaperLength), c.lengthMm);
            EXPECT_EQ(Get(SettingItem::dmPaperWidth), c.widthMm);
            EXPECT_EQ(Get(SettingItem::zdmDstPaperLengthMM), c.lengthMm);
            EXPECT_EQ(Get(SettingItem::zdmDstPaperWidthMM), c.widthMm);
            EXPECT_EQ(Fields(), DWORD{DM_PAPERSIZE});
            EXPECT_EQ(Get(SettingItem::zdmFuncSelectFreeShortOver), 0);
        }
    }
}

// A paper the description does not list, or one the page has no area for,
// leaves the geometry as it was.
TEST_F(PaperGeometry, UnknownPaperLeavesTheGeometry) {
    for (LONG_PTR paper : {LONG_PTR{14}, LONG_PTR{66}, LONG_PTR{0}}) {
        Page(paper, 1, 600);
        Items(SettingItem::zdmSrcPaperLengthDot, {1, 2, 3, 4, 5, 6});
        Items(SettingItem::zdmDstPaperLengthDot, {7, 8, 9, 10, 11, 12});
        StgComputeSourceGeometry(static_cast<DWORD>(paper), SettingItem::dmPaperSize, ctx, nullptr);
        StgComputeOutputGeometry(static_cast<DWORD>(paper), SettingItem::zdmOutPaperSize, ctx,
                                 nullptr);
        EXPECT_EQ(ItemsOf(SettingItem::zdmSrcPaperLengthDot, 6),
                  (std::vector<LONG_PTR>{1, 2, 3, 4, 5, 6}))
            << paper;
        EXPECT_EQ(ItemsOf(SettingItem::zdmDstPaperLengthDot, 6),
                  (std::vector<LONG_PTR>{7, 8, 9, 10, 11, 12}))
            << paper;
    }
}

// The margin of a named custom size on each side, as the sample gives the
// custom paper's (dots at 600 dpi).
constexpr LONG_PTR kNamedSizeMargin = 99;

// A named size's page: its size, its printable area inside the margins,
// and the margins.
std::vector<LONG_PTR> NamedSizePage(LONG_PTR length, LONG_PTR width) {
    return {length,
            width,
            length - 2 * kNamedSizeMargin,
            width - 2 * kNamedSizeMargin,
            kNamedSizeMargin,
            kNamedSizeMargin};
}

// Custom sizes of the slot table (1/1200 inch) at 600 dpi: clamped to the
// model's limits in the display unit, turned with the page by the oriented
// form, and written to the public fields in 0.1 mm.
TEST_F(PaperGeometry, CustomSourceSizes) {
    struct Case {
        const char* what;
        INT width, length;
        LONG_PTR orientation;
        bool oriented;
        LONG_PTR inchDisplay;
        LONG_PTR length40, width41, lengthMm, widthMm;
    } cases[] = {
        {"within the limits", 9921, 14031, 1, false, 0, 7015, 4960, 2970, 2100},
        {"length above the limit", 14000, 30000, 1, false, 0, 14173, 7000, 6000, 2964},
        {"both below the limits", 1000, 5000, 1, false, 0, 3300, 2362, 1397, 1000},
        {"limits rounded in inches", 14000, 30000, 1, false, 1, 14172, 7000, 6000, 2964},
        {"landscape, oriented", 9921, 14031, 2, true, 0, 4960, 7015, 2100, 2970},
        {"landscape, not oriented", 9921, 14031, 2, false, 0, 7015, 4960, 2970, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Custom(1, c.width, c.length);
        Page(385, c.orientation, 600);
        Set(SettingItem::zdmDspUnit, c.inchDisplay);
        Set(SettingItem::dmFields, 0);
        Set(SettingItem::zdmFuncSelectFreeShortOver, 1);
        events().clear();
        if (c.oriented) {
            StgComputeSourceGeometryOriented(385, SettingItem::dmPaperSize, ctx, nullptr);
        } else {
            StgComputeSourceGeometry(385, SettingItem::dmPaperSize, ctx, nullptr);
        }
        EXPECT_EQ(ItemsOf(SettingItem::zdmSrcPaperLengthDot, 6),
                  NamedSizePage(c.length40, c.width41));
        EXPECT_EQ(Get(SettingItem::dmPaperLength), c.lengthMm);
        EXPECT_EQ(Get(SettingItem::dmPaperWidth), c.widthMm);
        EXPECT_EQ(Fields(), DWORD{DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH});
        EXPECT_EQ(Get(SettingItem::zdmFuncSelectFreeShortOver), 0);
        EXPECT_EQ(CountEvents(kEventCustomSizeUpdate), 1u);
        // The slot is the source custom size now.
        EXPECT_EQ(Get(SettingItem::wdmSrcFreeSizeWidth), c.width);
        EXPECT_EQ(Get(SettingItem::wdmSrcFreeSizeLength), c.length);
    }
}

// A custom size the slot table does not hold yet is read from the driver
// ini (through the store the configuration installs) before the geometry
// takes it from its slot.
TEST_F(PaperGeometry, CustomSizeReloadedFromTheDriverIni) {
    zelp::test::StoredFreeSizes stored(ctx);
    stored.Plant(1, 9921, 14031);
    std::memset(&Slot(1), 0, sizeof(FreeSizeSlot));
    StgClearChangeFlags(ctx, kCfgFreeSizesCurrent);
    Page(385, 1, 600);
    StgComputeSourceGeometry(385, SettingItem::dmPaperSize, ctx, nullptr);
    EXPECT_EQ(Slot(1).width, 9921);
    EXPECT_EQ(Slot(1).length, 14031);
    EXPECT_EQ(Get(SettingItem::wdmSrcFreeSizeWidth), 9921);
    EXPECT_EQ(Get(SettingItem::wdmSrcFreeSizeLength), 14031);
    EXPECT_EQ(ItemsOf(SettingItem::zdmSrcPaperLengthDot, 6), NamedSizePage(7015, 4960));
}

// The user-defined paper takes its size from the public user-size items;
// a module that answers the size event keeps the public fields.
TEST_F(PaperGeometry, UserPaperAndAnsweredSizeEvent) {
    Items(SettingItem::zdmPaperFreeSizeWidth, {9921, 14031, 3, 1});
    StgRaiseChangeFlags(ctx, kCfgFreeSizesCurrent); // the custom sizes are read already
    Page(256, 1, 600);
    Set(SettingItem::dmPaperLength, 1234);
    Set(SettingItem::dmPaperWidth, 567);
    handledAnswer() = 1;
    StgComputeSourceGeometry(256, SettingItem::dmPaperSize, ctx, nullptr);
    EXPECT_EQ(Slot(10).width, 9921);
    EXPECT_EQ(Slot(10).length, 14031);
    EXPECT_EQ(Slot(10).tray, 3);
    EXPECT_EQ(ItemsOf(SettingItem::zdmSrcPaperLengthDot, 2), (std::vector<LONG_PTR>{7015, 4960}));
    EXPECT_EQ(Get(SettingItem::dmPaperLength), 1234);
    EXPECT_EQ(Get(SettingItem::dmPaperWidth), 567);
    EXPECT_EQ(Fields() & (DM_PAPERLENGTH | DM_PAPERWIDTH), DWORD{DM_PAPERLENGTH | DM_PAPERWIDTH});
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].block, f->ctx.settings);
}

// The items are written into the block given, the context's own stays.
TEST_F(PaperGeometry, WritesTheBlockGiven) {
    auto other = std::make_unique<SettingsBlock>(f->block);
    const auto own = std::make_unique<SettingsBlock>(f->block);
    StgComputeSourceGeometry(9, SettingItem::dmPaperSize, ctx, other.get());
    EXPECT_EQ(std::memcmp(own.get(), &f->block, sizeof(SettingsBlock)), 0);
    SettingsBlock* mine = ctx->settings;
    ctx->settings = other.get();
    EXPECT_EQ(Get(SettingItem::zdmSrcPaperLengthDot), 7016);
    ctx->settings = mine;
}

TEST_F(PaperGeometry, CustomOutputSizes) {
    struct Case {
        const char* what;
        DscHostLibrary host;
        SHORT slotOrientation;
        LONG_PTR pageOrientation;
        bool oriented;
        LONG_PTR length47, width48;
    } cases[] = {
        // Lengths at the vertical resolution (1200), widths at the horizontal (600).
        {"portrait", kDscHostInterface, 1, 1, false, 12000, 3000},
        {"landscape page, oriented", kDscHostInterface, 1, 2, true, 6000, 6000},
        {"landscape page, not oriented", kDscHostInterface, 2, 2, false, 12000, 3000},
        {"graphics: the slot's own orientation", kDscHostGraphics, 2, 1, false, 6000, 6000},
        {"graphics: a portrait slot on a landscape page", kDscHostGraphics, 1, 2, true, 12000,
         3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DscSetHostLibrary(c.host);
        Custom(1, 6000, 12000, 2, c.slotOrientation);
        Page(9, c.pageOrientation, 600);
        Set(SettingItem::zdmDstResolutionH, 1200);
        Set(SettingItem::zdmOutPaperSize, 385);
        if (c.oriented) {
            StgComputeOutputGeometryOriented(385, SettingItem::zdmOutPaperSize, ctx, nullptr);
        } else {
            StgComputeOutputGeometry(385, SettingItem::zdmOutPaperSize, ctx, nullptr);
        }
        EXPECT_EQ(ItemsOf(SettingItem::zdmDstPaperLengthDot, 6),
                  NamedSizePage(c.length47, c.width48));
        EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth),
                  6000); // the slot is the custom size being edited
        EXPECT_EQ(Get(SettingItem::wdmFreeSizeLength), 12000);
    }
}

// Output as the source on a custom source paper copies the source geometry
// without looking at the output paper.
TEST_F(PaperGeometry, SameAsCustomSourceCopiesTheSource) {
    for (DscHostLibrary host : {kDscHostInterface, kDscHostGraphics}) {
        DscSetHostLibrary(host);
        Page(387, 1, 600);
        Items(SettingItem::zdmSrcPaperLengthDot, {11, 12, 13, 14, 15, 16});
        Items(SettingItem::zdmDstPaperLengthDot, {0, 0, 0, 0, 0, 0});
        StgComputeOutputGeometry(1024, SettingItem::zdmOutPaperSize, ctx, nullptr);
        EXPECT_EQ(ItemsOf(SettingItem::zdmDstPaperLengthDot, 6),
                  (std::vector<LONG_PTR>{11, 12, 13, 14, 15, 16}));
    }
    // The graphics library copies a standard source as it stands too.
    Page(9, 1, 600);
    Items(SettingItem::zdmDstPaperLengthDot, {0, 0, 0, 0, 0, 0});
    StgComputeOutputGeometry(1024, SettingItem::zdmOutPaperSize, ctx, nullptr);
    EXPECT_EQ(ItemsOf(SettingItem::zdmDstPaperLengthDot, 6),
              (std::vector<LONG_PTR>{11, 12, 13, 14, 15, 16}));
}

// The graphics library turns a custom source size with the page in its one
// computation.
TEST_F(PaperGeometry, GraphicsSourceAlwaysFollowsTheOrientation) {
    DscSetHostLibrary(kDscHostGraphics);
    Custom(1, 9921, 14031);
    Page(385, 2, 600);
    StgComputeSourceGeometry(385, SettingItem::dmPaperSize, ctx, nullptr);
    EXPECT_EQ(ItemsOf(SettingItem::zdmSrcPaperLengthDot, 2), (std::vector<LONG_PTR>{4960, 7015}));
}

TEST_F(PaperGeometry, SourceFromThePublicUserSize) {
    // The printable part keeps the custom paper's margins (99 dots at the
    // sample's 600 dpi).
    constexpr LONG_PTR kMargin = 99;
    struct Case {
        LONG_PTR length, width, quality;
        LONG_PTR length40, width41;
    } cases[] = {
        {2970, 2100, 600, 7015, 4960}, {2970, 2100, 1200, 14030, 9920},
        {2970, 2100, 300, 3507, 2480}, {-5, 2100, 600, 0, 4960}, // nothing negative becomes dots
        {2970, 2100, -2, 0, 0},
    };
    const auto printable = [](LONG_PTR dots) { return std::max<LONG_PTR>(dots - 2 * kMargin, 0); };
    for (const Case& c : cases) {
        Set(SettingItem::dmPaperLength, c.length);
        Set(SettingItem::dmPaperWidth, c.width);
        Set(SettingItem::dmPrintQuality, c.quality);
        Items(SettingItem::zdmSrcPaperLengthDot, {9, 9, 9, 9, 9, 9});
        StgSetSourceGeometryFromPublic(nullptr, ctx);
        EXPECT_EQ(ItemsOf(SettingItem::zdmSrcPaperLengthDot, 6),
                  (std::vector<LONG_PTR>{c.length40, c.width41, printable(c.length40),
                                         printable(c.width41), kMargin, kMargin}))
            << c.length << " " << c.quality;
    }
}

TEST_F(PaperGeometry, TrayOfACustomPaper) {
    Items(SettingItem::zdmPaperFreeSizeWidth, {9921, 14031, 3, 1});
    Custom(1, 9921, 14031, 5);
    struct Case {
        DWORD paper, mode;
        INT result;
        LONG_PTR source; // dmDefaultSource after the call
    } cases[] = {
        {256, 0, 3, 7}, {256, 1, 1, 3}, {385, 0, 5, 7}, {385, 1, 1, 5},
        {256, 2, 0, 7}, {9, 0, 0, 7},   {9, 1, 0, 7},
    };
    for (const Case& c : cases) {
        Set(SettingItem::dmDefaultSource, 7);
        EXPECT_EQ(StgGetCustomPaperTray(ctx, c.paper, c.mode), c.result) << c.paper << c.mode;
        EXPECT_EQ(Get(SettingItem::dmDefaultSource), c.source) << c.paper << " mode " << c.mode;
    }
}

TEST_F(PaperGeometry, CaptureOfTheUserSizes) {
    Items(SettingItem::zdmPaperFreeSizeWidth, {1000, 2000, 3, 1});
    Items(SettingItem::zdmPrintFreeSizeWidth, {4000, 5000, 6, 2});
    struct Case {
        DWORD paper, slot;
        INT width, length;
        SHORT tray, orientation;
    } cases[] = {
        {256, 10, 1000, 2000, 3, 1}, {448, 11, 4000, 5000, 6, 2},
        {448, 4, 4000, 5000, 6, 2}, // into any slot named
        {385, 1, 0, 0, 0, 0},       // other codes capture nothing
        {9, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::memset(&Slot(c.slot), 0, sizeof(FreeSizeSlot));
        StgCaptureUserPaperSize(ctx, c.paper, c.slot);
        EXPECT_EQ(Slot(c.slot).width, c.width) << c.paper;
        EXPECT_EQ(Slot(c.slot).length, c.length) << c.paper;
        EXPECT_EQ(Slot(c.slot).tray, c.tray) << c.paper;
        EXPECT_EQ(Slot(c.slot).orientation, c.orientation) << c.paper;
    }
    StgCaptureUserPaperSize(ctx, 256, kFreeSizeSlotCount); // outside the table: nothing
    EXPECT_EQ(StgGetFreeSizeSlotRecord(ctx, kFreeSizeSlotCount), nullptr);
}

TEST(PaperGeometryUnits, RescaleWithoutOverflow) {
    struct Case {
        DWORD length, resolution, dots;
    } cases[] = {
        {12000, 1200, 12000},
        {6000, 600, 3000},
        {14031, 600, 7015},
        {1199, 600, 599},
        {0xFFFFFFFF, 2400, 0xFFFFFFFF},
        {0xFFFFFFFF, 600, 2147483647},
        {5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StgRescale(c.length, c.resolution), c.dots) << c.length << " " << c.resolution;
    }
}

} // namespace

} // namespace paper_geometry_test
