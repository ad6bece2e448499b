// A device record made from the printer's settings: the settings it reads,
// the device description it answers, its release, and a creation that fails
// at each step in turn leaving nothing behind.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "tests/graphics/graphics_fixture.h"

#include <gtest/gtest.h>

namespace pdev_test {

namespace {

// Makes device records through the fixture's Enable and checks both the record's own fields and
// the structures answered to GDI. The creation tests compare the live block and palette counts
// with the fixture's baseline, so a leftover allocation shows up once a record is released or its
// creation has failed. Failures are forced by arming one numbered step before each attempt. The
// last test needs a live record too, since the font queries take it as their device handle.
constexpr SettingItem kPrintQuality = SettingItem::dmPrintQuality, kColor = SettingItem::dmColor,
                      kCopies = SettingItem::dmCopies,
                      kResolutionW = SettingItem::zdmDstResolutionW,
                      kYResolution = SettingItem::dmYResolution,
                      kImagePrint = SettingItem::zdmImagePrint,
                      kColorProcess = SettingItem::zdmColorProcess,
                      kWorkStack = SettingItem::ZPD_zdmWorkStack,
                      kHidden2Func9 = SettingItem::zdmHidden2Func9;

TEST_F(GraphicsTest, WithoutADevmodeThePrintersSettingsHold) {
    Enabled e = Enable(nullptr);
    ASSERT_NE(e.pdev, nullptr);
    Pdev* p = e.pdev;
    EXPECT_TRUE(GrIsValidPdev(p));
    EXPECT_EQ(p->devmodeCopy, nullptr);
    EXPECT_EQ(p->hPrinter, printer);
    EXPECT_EQ(p->module, grModule);
    EXPECT_NE(p->context, nullptr);
    EXPECT_EQ(p->resolution, 600);
    EXPECT_EQ(p->paperSize, 9u); // A4
    EXPECT_EQ(p->physWidth, 4961);
    EXPECT_EQ(p->physHeight, 7016);
    // The unprintable border is 99 dots a side: (4961 - 4763) / 2 = 99 across, and (7016 - 6818) /
    // 2 = 99 down. The horizontal one is what offsetX holds.
    EXPECT_EQ(p->pageWidth, 4763);
    EXPECT_EQ(p->pageHeight, 6818);
    // There are 254 tenths of a millimetre to the inch, and the integer division drops the
    // fraction: 4763 * 254 / 600 gives 2016. Multiplying first matters, as 254 / 600 alone would
    // be 0.
    EXPECT_EQ(p->pageWidthMm10, 4763 * 254 / 600);
    EXPECT_EQ(p->pageHeightMm10, 6818 * 254 / 600);
    EXPECT_EQ(p->offsetX, 99);
    EXPECT_EQ(p->orientation, 0);
    EXPECT_EQ(p->filterPresent, 0);
    EXPECT_EQ(p->deviceFontTable, nullptr);
    EXPECT_NE(p->clipCache, nullptr);
    // 276 bytes is the wide-character OSVERSIONINFO: five DWORDs (20) and 128 two-byte characters
    // (256).
    EXPECT_EQ(p->osVersion.dwOSVersionInfoSize, 276u);
    EXPECT_EQ(p->osVersion.dwMajorVersion, 6u);
    EXPECT_EQ(e.gdi.ulHorzRes, 4763u);
    EXPECT_EQ(e.gdi.ulLogPixelsX, 600u);
    EXPECT_EQ(e.gdi.ulHTPatternSize, 7u);
    // GDI is handed the same palette the record keeps, not a second one, so releasing the record
    // has one palette to account for.
    EXPECT_EQ(e.dev.hpalDefault, p->palette);
    EXPECT_EQ(e.dev.cFonts, 0u);
    for (HSURF h : e.patterns) {
        EXPECT_EQ(h, nullptr);
    }
    // The address of e serves only as a recognisable handle value, to show that completion stores
    // what it is given.
    DrvCompletePDEV(reinterpret_cast<DHPDEV>(p), reinterpret_cast<HDEV>(&e));
    EXPECT_EQ(p->hdev, reinterpret_cast<HDEV>(&e));
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(p));
    EXPECT_EQ(GrLiveBlocks(), blocks);
    EXPECT_EQ(GrLivePalettes(), palettes);
}

TEST_F(GraphicsTest, TheJobsDevmodeIsMergedAndCopied) {
    struct Case {
        const char* name;
        // Settings changed from the printer's defaults; an empty list still passes a whole device
        // mode, unlike the null one of the test above.
        std::vector<std::pair<SettingItem, LONG_PTR>> values;
        WORD resolution;
        SHORT imagePrint, colorProcess;
        DWORD color;
        // The two answers do not move together: grey is 8 bits a pixel yet still dithers as
        // BMF_24BPP, and only the one-bit case changes both.
        ULONG bits, ditherFormat;
        SHORT copies;
    } cases[] = {
        {"defaults", {}, 600, 0, 0, 1, 8, BMF_24BPP, 1}, // the monochrome sample: grey
        {"1200 dpi",
         {{kResolutionW, 1200}, {kPrintQuality, 1200}, {kYResolution, 1200}},
         1200,
         0,
         0,
         1,
         8,
         BMF_24BPP,
         1},
        {"image print mono",
         {{kImagePrint, 1}, {kColorProcess, 1}, {kColor, 1}},
         600,
         1,
         1,
         1,
         1,
         BMF_1BPP,
         1},
        {"vector process 2", {{kColorProcess, 2}}, 600, 0, 2, 1, 24, BMF_24BPP, 1},
        {"vector process 0 forced to 2", {{kHidden2Func9, 1}}, 600, 0, 2, 1, 24, BMF_24BPP, 1},
        {"pass-through never prints images",
         {{kImagePrint, 1}, {kWorkStack, 1}},
         600,
         0,
         0,
         1,
         8,
         BMF_24BPP,
         1},
        {"copies", {{kCopies, 3}}, 600, 0, 0, 1, 8, BMF_24BPP, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> dm = Devmode(c.values);
        Enabled e = Enable(&dm);
        ASSERT_NE(e.pdev, nullptr);
        Pdev* p = e.pdev;
        ASSERT_NE(p->devmodeCopy, nullptr);
        // The copy holds the job's bytes as they were handed in. Values that the driver overrides
        // differ only in the record's fields: in the pass-through case the copy still asks for
        // image printing while p->imagePrint is 0.
        EXPECT_EQ(std::memcmp(p->devmodeCopy, dm.data(), dm.size()), 0);
        EXPECT_EQ(p->resolution, c.resolution);
        EXPECT_EQ(p->imagePrint, c.imagePrint);
        EXPECT_EQ(p->colorProcess, c.colorProcess);
        EXPECT_EQ(p->color, c.color);
        EXPECT_EQ(p->copies, c.copies);
        EXPECT_EQ(e.gdi.ulLogPixelsX, c.resolution);
        EXPECT_EQ(e.gdi.cBitsPixel, c.bits);
        EXPECT_EQ(e.dev.iDitherFormat, c.ditherFormat);
        // The divisor has to be the job's own resolution: dividing a 1200 dpi width by 600 would
        // double the page's size in millimetres.
        EXPECT_EQ(p->pageWidthMm10, p->pageWidth * 254 / c.resolution);
        DrvDisablePDEV(reinterpret_cast<DHPDEV>(p));
        EXPECT_EQ(GrLiveBlocks(), blocks);
        EXPECT_EQ(GrLivePalettes(), palettes);
    }
}

// A missing module handle must stop the creation before anything is left allocated, so there is no
// record here to release.
TEST_F(GraphicsTest, WithoutTheModuleHandleNothingIsMade) {
    grModule = nullptr;
    Enabled e = Enable(nullptr);
    EXPECT_EQ(e.pdev, nullptr);
    EXPECT_EQ(GrLiveBlocks(), blocks);
}

// Every step of the creation that can fail (the pool, the record, the
// context, the merge, the device-mode copy, the palette's colour block, the
// palette, the clip cache) fails in turn: nothing stays allocated and the
// caller's structures are not taken as answered.
TEST_F(GraphicsTest, EachFailedStepFreesWhatItTook) {
    struct Road {
        const char* name;
        std::vector<std::pair<SettingItem, LONG_PTR>> values;
        bool devmode;
    } roads[] = {
        {"image print mono with a devmode",
         {{kImagePrint, 1}, {kColorProcess, 1}, {kColor, 1}},
         true},
        {"vector without a devmode", {}, false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        StgFlushContextCaches(TRUE); // the printer's own settings, not the last job's
        std::vector<BYTE> dm = Devmode(road.values);
        int failures = 0;
        // Each pass makes the next step fail, until the armed number lies beyond the last step and
        // the creation succeeds, at step 9 on the first road and step 7 on the second. If no
        // attempt succeeded, the bound would end the loop with 49 failures, which the count below
        // rejects.
        for (LONG step = 1; step < 50; ++step) {
            GrFailStep(step);
            Enabled e = Enable(road.devmode ? &dm : nullptr);
            // Disarm before going on, so that the release and the checks do not run with a failure
            // still pending.
            GrFailStep(0);
            // A record also ends the loop if the creation ignores a failed step; the failure count
            // then comes out short, so adding or removing a step that can fail means changing the
            // expected 8 and 6.
            if (e.pdev != nullptr) {
                // Every counted step passed: the creation is whole.
                DrvDisablePDEV(reinterpret_cast<DHPDEV>(e.pdev));
                EXPECT_EQ(GrLiveBlocks(), blocks);
                EXPECT_EQ(GrLivePalettes(), palettes);
                break;
            }
            ++failures;
            EXPECT_EQ(GrLiveBlocks(), blocks) << "step " << step;
            EXPECT_EQ(GrLivePalettes(), palettes) << "step " << step;
        }
        // Pool, record, context, merge, clip cache, palette; the devmode
        // copy and the colour block on the first road.
        EXPECT_EQ(failures, road.devmode ? 8 : 6);
    }
}

TEST_F(GraphicsTest, DeviceFontQueriesAreRefused) {
    Enabled e = Enable(nullptr);
    ASSERT_NE(e.pdev, nullptr);
    const auto dh = reinterpret_cast<DHPDEV>(e.pdev);
    // Preset to a nonzero value so that the 0 checked below proves the call wrote to it.
    ULONG_PTR id = 7;
    SetLastError(0);
    EXPECT_EQ(DrvQueryFont(dh, 0, 1, &id), nullptr);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Three kinds of answer: a kerning list whatever the face number, a null without an error for
    // the glyph set, and a null with an error for an unsupported mode or a null device.
    struct Tree {
        DHPDEV pdev;
        ULONG face, mode;
        bool pointer;
        DWORD error;
    } trees[] = {
        {dh, 1, QFT_KERNPAIRS, true, 0},
        {dh, 9, QFT_KERNPAIRS, true, 0},
        {dh, 1, QFT_GLYPHSET, false, 0},
        {dh, 1, QFT_LIGATURES, false, ERROR_INVALID_PARAMETER},
        {nullptr, 1, QFT_KERNPAIRS, false, ERROR_INVALID_PARAMETER},
    };
    PVOID kerning = nullptr;
    for (const Tree& t : trees) {
        id = 7;
        // The last error is kept per thread, so it is cleared before each call; otherwise the rows
        // expecting 0 could see the error of the row before.
        SetLastError(0);
        PVOID r = DrvQueryFontTree(t.pdev, 0, t.face, t.mode, &id);
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(r != nullptr, t.pointer) << t.face << " " << t.mode;
        EXPECT_EQ(GetLastError(), t.error);
        if (r != nullptr) {
            const FD_KERNINGPAIR zero{};
            // A zeroed pair ends a kerning list, so a zeroed first entry means the list is empty.
            EXPECT_EQ(std::memcmp(r, &zero, sizeof zero), 0);
            EXPECT_TRUE(kerning == nullptr || kerning == r); // one list for every face
            kerning = r;
        }
    }
    SetLastError(0);
    EXPECT_EQ(DrvQueryFontData(dh, nullptr, 0, 0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Asking for no widths succeeds in both known modes, while asking for 3 fails. Mode 2 is
    // refused even with a count of 0, and a null device returns FALSE without setting an error.
    struct Widths {
        DHPDEV pdev;
        ULONG mode, count;
        BOOL result;
        DWORD error;
    } widths[] = {
        {dh, QAW_GETWIDTHS, 0, TRUE, 0},
        {dh, QAW_GETEASYWIDTHS, 0, TRUE, 0},
        {dh, QAW_GETWIDTHS, 3, FALSE, ERROR_INVALID_PARAMETER},
        {dh, 2, 0, FALSE, ERROR_INVALID_PARAMETER},
        {nullptr, QAW_GETWIDTHS, 0, FALSE, 0},
    };
    for (const Widths& w : widths) {
        SetLastError(0);
        EXPECT_EQ(DrvQueryAdvanceWidths(w.pdev, nullptr, w.mode, nullptr, nullptr, w.count),
                  w.result)
            << w.mode << " " << w.count;
        EXPECT_EQ(GetLastError(), w.error);
    }
    DrvDisablePDEV(dh);
}

} // namespace

} // namespace pdev_test
