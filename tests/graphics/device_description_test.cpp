// The device as GDI sees it: GDIINFO and DEVINFO from the settings of a
// device record, over resolutions, colour modes and code pages.
#include "graphics/gr_fault.h"
#include "graphics/gr_pdev.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace device_description_test {

namespace {

// A device record with only what the description reads.
struct TestPdev {
    // The defaults describe a vector job in colour at 600 dpi with EMF spooling; imagePrint and
    // colorProcess stay 0 from the memset. Each test changes the fields it is about and then calls
    // Describe.
    TestPdev() {
        // This has to come first: clearing the record after GrCreatePool would wipe the pool
        // pointer, and the destructor could no longer free the pool.
        std::memset(&pdev, 0, sizeof pdev);
        pdev.pool = GrCreatePool();
        pdev.headMagic = pdev.tailMagic = kPdevMagic;
        pdev.resolution = 600;
        // The sizes agree with each other. At 600 dpi, 4763 dots are 4763 / 600 * 25.4 = 201.6 mm,
        // which is pageWidthMm10 = 2016, and the offset of 99 is half of 4961 - 4763 = 198.
        pdev.pageWidth = 4763, pdev.pageHeight = 6818;
        pdev.physWidth = 4961, pdev.physHeight = 7016;
        pdev.offsetX = pdev.offsetY = 99;
        pdev.pageWidthMm10 = 2016, pdev.pageHeightMm10 = 2886;
        pdev.color = 2;
        pdev.emfSpool = 1;
    }
    // The record owns the palette that Describe stored in it. EngDeletePalette is called directly
    // here, so the live count is lowered by hand; without that, a later test comparing
    // GrLivePalettes would start from a wrong number.
    ~TestPdev() {
        if (pdev.palette != nullptr) {
            EngDeletePalette(pdev.palette);
            GrCountPalette(-1);
        }
        GrDestroyPool(pdev.pool);
    }
    // GDIINFO must be filled first, because GrFillDevInfo takes the halftone pattern size that
    // GrFillGdiInfo has just chosen.
    void Describe() {
        GrFillGdiInfo(&pdev, sizeof gdi, &gdi);
        ASSERT_TRUE(GrFillDevInfo(&pdev, sizeof dev, &dev, gdi.ulHTPatternSize));
    }
    Pdev pdev;
    GDIINFO gdi{};
    DEVINFO dev{};
};

// Entries of an indexed palette, or 0 for a palette of bit fields.
ULONG PaletteEntries(HPALETTE palette, ULONG* entries) {
    // The entries are read through a translation object, which needs a second palette; a plain RGB
    // one serves. At most 16 entries are copied, so the caller's array must hold 16. Only the two
    // helper objects are deleted, and the palette passed in stays with its owner.
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlo = zelp::platform::GdiCreateXlate(palette, rgb);
    const ULONG n = XLATEOBJ_cGetPalette(xlo, XO_SRCPALETTE, 16, entries);
    zelp::platform::GdiDeleteXlate(xlo);
    EngDeletePalette(rgb);
    return n;
}

// Stops at the first zero or at the end of the array, so a name that fills lfFaceName without a
// terminator is not read past its end.
std::u16string Face(const LOGFONTW& lf) {
    std::u16string face;
    for (WCHAR c : lf.lfFaceName) {
        if (c == 0) {
            break;
        }
        face.push_back(c);
    }
    return face;
}

class DeviceDescriptionTest : public zelp::test::MachineTest {};

TEST_F(DeviceDescriptionTest, ResolutionTable) {
    struct Case {
        WORD resolution;
        ULONG aspectXY, styleDenominator, pattern;
        LONG fontHeight, fontWidth;
        // One more than the pattern number in the same row: the patterns 3, 7, 11 and 15 go with
        // sides of 4, 8, 12 and 16 dots.
        USHORT ditherSide; // image print in mono
    } cases[] = {
        {150, 212, 6, 3, 21, 10, 4},
        {600, 848, 24, 7, 87, 43, 8},
        {1200, 1696, 48, 11, 175, 87, 12},
        {2400, 3393, 96, 15, 350, 175, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        TestPdev vector;
        vector.pdev.resolution = c.resolution;
        // The fonts are described only with the device fonts on, and the constructor leaves them
        // off; without this line the height and width would be 0.
        vector.pdev.deviceFonts = 1;
        vector.Describe();
        EXPECT_EQ(vector.gdi.ulLogPixelsX, c.resolution);
        EXPECT_EQ(vector.gdi.ulLogPixelsY, c.resolution);
        EXPECT_EQ(vector.gdi.ulAspectX, c.resolution);
        EXPECT_EQ(vector.gdi.ulAspectY, c.resolution);
        EXPECT_EQ(vector.gdi.ulAspectXY, c.aspectXY);
        EXPECT_EQ(vector.gdi.denStyleStep, static_cast<LONG>(c.styleDenominator));
        EXPECT_EQ(vector.gdi.ulHTPatternSize, c.pattern);
        EXPECT_EQ(vector.dev.lfDefaultFont.lfHeight, c.fontHeight);
        EXPECT_EQ(vector.dev.lfDefaultFont.lfWidth, c.fontWidth);
        // With TRUE as third argument the choice is two pattern numbers lower: at 600 dpi it is 5
        // instead of 7.
        EXPECT_EQ(GrSelectHalftonePattern(c.resolution, c.resolution, TRUE), c.pattern - 2);

        // A second record is needed because the two checks exclude each other: the default font
        // needs a vector job, while a dither size is expected only for image print in mono.
        TestPdev image;
        image.pdev.resolution = c.resolution;
        image.pdev.imagePrint = 1;
        image.pdev.colorProcess = 1;
        image.pdev.color = 1;
        image.Describe();
        EXPECT_EQ(image.dev.cxDither, c.ditherSide);
        EXPECT_EQ(image.dev.cyDither, c.ditherSide);
    }
    // The smaller of the two resolutions decides; the boundaries between patterns.
    EXPECT_EQ(GrSelectHalftonePattern(1200, 600, FALSE), 7u);
    // A limit belongs to the larger pattern: 179 still gives 3, 180 already gives 5. Together with
    // the table, where 1200 gives 11 and 2400 gives 15, the selected number grows with the
    // resolution.
    EXPECT_EQ(GrSelectHalftonePattern(179, 179, FALSE), 3u);
    EXPECT_EQ(GrSelectHalftonePattern(180, 180, FALSE), 5u);
    EXPECT_EQ(GrSelectHalftonePattern(400, 400, FALSE), 7u);
    EXPECT_EQ(GrSelectHalftonePattern(900, 900, FALSE), 9u);
    EXPECT_EQ(GrSelectHalftonePattern(1800, 1800, FALSE), 13u);
}

// The job's colour decides for image print, not the colour process: the third row has process 1
// with colour 2 and expects the same values as the plain colour row. For vector jobs the process
// does count, since 24 bits appear as 8 bits in 3 planes for processes 0 and 3, but as 24 bits in
// 1 plane for process 2.
TEST_F(DeviceDescriptionTest, ModeMatrix) {
    enum Palette { kIndexedBlackWhite, kBgr };
    struct Case {
        const char* name;
        SHORT imagePrint, colorProcess;
        DWORD color;
        // Changes one value only: the two mono rows of vector process 1 differ in the halftone
        // output format, 24 bits without this flag and 1 bit with it.
        SHORT monoSurface;
        ULONG bits, planes, colors, registers, htFormat;
        // The vector rows share 0x1F whatever their colour mode. Image print has 0x430, and its
        // mono row adds the bit 0x00800000.
        FLONG caps;
        ULONG ditherFormat;
        Palette palette;
    } cases[] = {
        {"image mono", 1, 1, 1, 0, 1, 1, 2, 2, HT_FORMAT_1BPP, 0x00800430, BMF_1BPP,
         kIndexedBlackWhite},
        {"image colour", 1, 0, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF, HT_FORMAT_24BPP, 0x430, BMF_24BPP,
         kBgr},
        {"image, mono process on a colour job", 1, 1, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF,
         HT_FORMAT_24BPP, 0x430, BMF_24BPP, kBgr},
        {"vector process 0", 0, 0, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF, HT_FORMAT_24BPP, 0x1F, BMF_24BPP,
         kBgr},
        {"vector process 1 mono", 0, 1, 1, 0, 1, 1, 2, 2, HT_FORMAT_24BPP, 0x1F, BMF_24BPP, kBgr},
        {"vector process 1 mono, 1-bit surface", 0, 1, 1, 1, 1, 1, 2, 2, HT_FORMAT_1BPP, 0x1F,
         BMF_24BPP, kBgr},
        {"vector process 1 colour", 0, 1, 2, 0, 1, 1, 8, 20, HT_FORMAT_24BPP, 0x1F, BMF_24BPP,
         kBgr},
        {"vector process 2", 0, 2, 2, 0, 24, 1, 0xFFFFFF, 0xFFFFFF, HT_FORMAT_24BPP, 0x1F,
         BMF_24BPP, kBgr},
        {"vector process 3", 0, 3, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF, HT_FORMAT_24BPP, 0x1F, BMF_24BPP,
         kBgr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPdev t;
        t.pdev.imagePrint = c.imagePrint;
        t.pdev.colorProcess = c.colorProcess;
        t.pdev.color = c.color;
        t.pdev.monoDeviceSurface = c.monoSurface;
        t.Describe();
        EXPECT_EQ(t.gdi.cBitsPixel, c.bits);
        EXPECT_EQ(t.gdi.cPlanes, c.planes);
        EXPECT_EQ(t.gdi.ulNumColors, c.colors);
        EXPECT_EQ(t.gdi.ulNumPalReg, c.registers);
        EXPECT_EQ(t.gdi.ulHTOutputFormat, c.htFormat);
        EXPECT_EQ(t.dev.flGraphicsCaps, c.caps);
        EXPECT_EQ(t.dev.iDitherFormat, c.ditherFormat);
        ASSERT_NE(t.dev.hpalDefault, nullptr);
        // Both members hold the same handle, so it must be deleted once only; the TestPdev
        // destructor does that through the record.
        EXPECT_EQ(t.dev.hpalDefault, t.pdev.palette);
        ULONG entries[16] = {};
        const ULONG n = PaletteEntries(t.dev.hpalDefault, entries);
        // The order of the two entries matters: index 0 is black and index 1 is white, so swapping
        // them would invert a 1-bit image.
        if (c.palette == kIndexedBlackWhite) {
            ASSERT_EQ(n, 2u);
            EXPECT_EQ(entries[0], 0x000000u);
            EXPECT_EQ(entries[1], 0xFFFFFFu);
        } else {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(t.dev.cxDither, 0);
        }
    }
}

TEST_F(DeviceDescriptionTest, FixedMembersAndPageSize) {
    TestPdev t;
    t.Describe();
    EXPECT_EQ(t.gdi.ulVersion, 0x500u);
    EXPECT_EQ(t.gdi.ulTechnology, DT_RASPRINTER);
    EXPECT_EQ(t.gdi.flTextCaps, 0x581Fu);
    // The resolution in dots is that of the printable page, 4763 by 6818. The full sheet of 4961
    // by 7016 appears only in szlPhysSize.
    EXPECT_EQ(t.gdi.ulHorzRes, 4763u);
    EXPECT_EQ(t.gdi.ulVertRes, 6818u);
    // Describing the device also writes to the record: the surface size was 0 after the
    // constructor and now equals the page.
    EXPECT_EQ(t.pdev.surfaceWidth, 4763);
    EXPECT_EQ(t.pdev.surfaceHeight, 6818);
    EXPECT_EQ(t.gdi.ptlPhysOffset.x, 99);
    EXPECT_EQ(t.gdi.szlPhysSize.cy, 7016);
    EXPECT_EQ(t.gdi.ulPrimaryOrder, PRIMARY_ORDER_CBA);
    EXPECT_EQ(t.gdi.flHTFlags, HT_FLAG_HAS_BLACK_DYE);
    EXPECT_EQ(t.gdi.ciDevice.Red.x, 6380);
    EXPECT_EQ(t.gdi.ciDevice.AlignmentWhite.y, 3290);
    EXPECT_EQ(t.gdi.ciDevice.MagentaInYellowDye, 10000);
    EXPECT_EQ(t.dev.cFonts, 0u);

    // The unit depends on extPrintArea. With 2 the width is in whole millimetres, 2100 / 10 = 210.
    // With 0 or 1 it is in micrometres and negated, 2100 * 100 = 210000 giving -210000, the sign
    // being how GDI tells the two units apart.
    struct Size {
        SHORT extPrintArea;
        LONG widthMm10;
        LONG expected;
    } sizes[] = {{2, 2100, 210}, {0, 2100, -210000}, {1, 2100, -210000}};
    for (const Size& s : sizes) {
        TestPdev p;
        p.pdev.extPrintArea = s.extPrintArea;
        p.pdev.pageWidthMm10 = s.widthMm10;
        p.Describe();
        // ulHorzSize is unsigned, so the cast is needed to compare the negative micrometre values.
        EXPECT_EQ(static_cast<LONG>(p.gdi.ulHorzSize), s.expected) << s.extPrintArea;
    }
    // Only the bytes the caller's structure holds are written.
    TestPdev small;
    GDIINFO part;
    // Eight bytes cover ulVersion and ulTechnology. ulHorzSize starts right behind them and must
    // still show the fill pattern.
    std::memset(&part, 0xAB, sizeof part);
    GrFillGdiInfo(&small.pdev, 8, &part);
    EXPECT_EQ(part.ulVersion, 0x500u);
    EXPECT_EQ(part.ulHorzSize, 0xABABABABu);
}

// Either a job without EMF spooling or a forced raw filter brings GCAPS_DONTJOURNAL. GCAPS_ICM
// needs three things together: colour 2, matching on and icmType set. The last two rows each take
// one of these away and expect no extra bit.
TEST_F(DeviceDescriptionTest, CapabilitiesFromSpoolingAndColourMatching) {
    struct Case {
        DWORD emfSpool;
        LONG forceRaw;
        DWORD color;
        BYTE matching, icm;
        FLONG extra; // beyond the vector capabilities
    } cases[] = {
        {1, 0, 2, 0, 0, 0},
        {0, 0, 2, 0, 0, GCAPS_DONTJOURNAL},
        {1, 1, 2, 0, 0, GCAPS_DONTJOURNAL},
        {1, 0, 2, 1, 1, GCAPS_ICM},
        {1, 0, 1, 1, 1, 0},
        {1, 0, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        TestPdev t;
        t.pdev.emfSpool = c.emfSpool;
        t.pdev.filterForceRaw = c.forceRaw;
        t.pdev.color = c.color;
        t.pdev.colorMatching = c.matching;
        t.pdev.icmType = c.icm;
        t.Describe();
        EXPECT_EQ(t.dev.flGraphicsCaps, 0x1Fu | c.extra)
            << c.emfSpool << c.forceRaw << c.color << int{c.matching} << int{c.icm};
    }
}

TEST_F(DeviceDescriptionTest, DefaultFontsFollowTheCodePage) {
    struct Case {
        std::uint32_t codePage;
        // Only the default font follows the code page; the two ANSI fonts keep charset 0
        // throughout. Code page 437 also ends at charset 0.
        BYTE defaultCharset;
    } cases[] = {{1252, 0}, {932, 128}, {1251, 204}, {874, 222}, {437, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        zelp::platform::MachineFacts facts;
        facts.codePage = c.codePage;
        // The code page must be in place before Describe, which picks the charset while it fills
        // DEVINFO.
        machine.SetFacts(facts);
        EXPECT_EQ(GrGetCurrentAnsiCodePage(), c.codePage);
        TestPdev t;
        t.pdev.deviceFonts = 1;
        t.Describe();
        EXPECT_EQ(t.dev.lfDefaultFont.lfCharSet, c.defaultCharset);
        EXPECT_EQ(t.dev.lfAnsiVarFont.lfCharSet, 0);
        EXPECT_EQ(t.dev.lfAnsiFixFont.lfCharSet, 0);
        for (const LOGFONTW* lf :
             {&t.dev.lfDefaultFont, &t.dev.lfAnsiVarFont, &t.dev.lfAnsiFixFont}) {
            EXPECT_EQ(Face(*lf), u"\u660E\u671D");
            EXPECT_EQ(lf->lfWeight, FW_NORMAL);
            EXPECT_EQ(lf->lfOutPrecision, OUT_STRING_PRECIS);
            EXPECT_EQ(lf->lfClipPrecision, CLIP_STROKE_PRECIS);
            EXPECT_EQ(lf->lfPitchAndFamily, FIXED_PITCH | FF_ROMAN);
        }
    }
    // Announced only for vector jobs in the first interface language with
    // the device fonts on; otherwise all three fonts are empty.
    struct Off {
        SHORT imagePrint, languageId;
        DWORD deviceFonts;
    } offs[] = {{1, 0, 1}, {0, 2, 1}, {0, 0, 0}};
    // Each row breaks one of the three conditions and leaves the other two met, so a check that is
    // dropped shows up in its own row.
    for (const Off& o : offs) {
        TestPdev t;
        t.pdev.imagePrint = o.imagePrint;
        t.pdev.languageId = o.languageId;
        t.pdev.deviceFonts = o.deviceFonts;
        t.Describe();
        // A byte comparison works because LOGFONTW has no padding: five LONGs, eight bytes and 32
        // characters follow each other without gaps.
        const LOGFONTW zero{};
        EXPECT_EQ(std::memcmp(&t.dev.lfDefaultFont, &zero, sizeof zero), 0);
        EXPECT_EQ(std::memcmp(&t.dev.lfAnsiFixFont, &zero, sizeof zero), 0);
    }
    GrCharsetPair pair{};
    // With 2 as last argument the number is looked up as a code page and the charset comes back in
    // the pair: 1361 gives 130. 65001 has no charset of its own, so the lookup fails.
    EXPECT_TRUE(GrCharsetToCodePage(1361, &pair, 2));
    EXPECT_EQ(pair.charset, 130u);
    EXPECT_FALSE(GrCharsetToCodePage(65001, &pair, 2));
}

TEST_F(DeviceDescriptionTest, ANewDescriptionReplacesThePalette) {
    TestPdev t;
    // Taken as a starting value, so that palettes alive elsewhere in the process do not matter.
    // Two descriptions may raise the count by one only.
    const LONG before = GrLivePalettes();
    t.Describe();
    t.Describe();
    EXPECT_NE(t.pdev.palette, nullptr);
    EXPECT_EQ(GrLivePalettes(), before + 1); // the first one was deleted
}

} // namespace

} // namespace device_description_test
