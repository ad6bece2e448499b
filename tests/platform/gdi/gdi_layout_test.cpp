// The driver-interface structures keep the layouts of 64-bit Windows.
#include "platform/gdi/gdi_types.h"

#include <gtest/gtest.h>

namespace gdi_layout_test {

namespace {

// One check: the name to print and two byte counts to compare. Offsets and sizes share the type,
// so one table and one loop serve both.
struct Layout {
    // Points to a string literal built by the macros, so nothing has to be freed.
    const char* what;
    // Worked out by the compiler from the header's declaration.
    size_t actual;
    // Written out by hand, so it does not move when a declaration changes.
    size_t expected;
};

// A macro because offsetof needs the member's name, which no function could receive. The
// neighbouring literals join: AT(SURFOBJ, hdev, 24) becomes { "SURFOBJ.hdev", offsetof(SURFOBJ,
// hdev), 24 }.
#define AT(type, member, offset)                                                                   \
    { #type "." #member, offsetof(type, member), offset }
// Sizes catch padding at the end, which offsets cannot show: flColorType in BRUSHOBJ ends at byte
// 20, but the pointer before it rounds the structure up to 24.
#define SIZE_OF(type, size)                                                                        \
    { "sizeof " #type, sizeof(type), size }

// The numbers assume 8-byte pointers aligned to 8 and a LONG of 4 bytes. With an 8-byte long, as
// on 64-bit Linux, POINTFIX would grow from 8 to 16 and the offsets after it would shift in other
// structures.
TEST(GdiLayout, StructuresMatchTheSixtyFourBitInterface) {
    // Some rows pin padding: rclBkGround in STROBJ ends at 28, yet the pointer pgp starts at 32.
    // LOGFONTW depends on 2-byte characters: 28 + 32 * 2 = 92, where 4-byte ones would give 156.
    // DEVINFO holds three of these in a row, at 4, 96 and 188, so a wrong size there shows up
    // twice. ENUMRECTS counts one rectangle after its 4-byte count, 4 + 16 = 20, though
    // enumeration writes as many as the buffer holds.
    const Layout table[] = {
        SIZE_OF(POINTFIX, 8),
        SIZE_OF(RECTFX, 16),
        SIZE_OF(POINTQF, 16),
        SIZE_OF(SURFOBJ, 80),
        AT(SURFOBJ, hsurf, 8),
        AT(SURFOBJ, dhpdev, 16),
        AT(SURFOBJ, hdev, 24),
        AT(SURFOBJ, sizlBitmap, 32),
        AT(SURFOBJ, cjBits, 40),
        AT(SURFOBJ, pvBits, 48),
        AT(SURFOBJ, pvScan0, 56),
        AT(SURFOBJ, lDelta, 64),
        AT(SURFOBJ, iUniq, 68),
        AT(SURFOBJ, iBitmapFormat, 72),
        AT(SURFOBJ, iType, 76),
        AT(SURFOBJ, fjBitmap, 78),
        SIZE_OF(CLIPOBJ, 24),
        AT(CLIPOBJ, rclBounds, 4),
        AT(CLIPOBJ, iDComplexity, 20),
        AT(CLIPOBJ, iFComplexity, 21),
        AT(CLIPOBJ, iMode, 22),
        AT(CLIPOBJ, fjOptions, 23),
        SIZE_OF(ENUMRECTS, 20),
        AT(ENUMRECTS, arcl, 4),
        SIZE_OF(PATHOBJ, 8),
        AT(PATHOBJ, cCurves, 4),
        SIZE_OF(PATHDATA, 16),
        AT(PATHDATA, count, 4),
        AT(PATHDATA, pptfx, 8),
        SIZE_OF(LINEATTRS, 40),
        AT(LINEATTRS, iJoin, 4),
        AT(LINEATTRS, iEndCap, 8),
        AT(LINEATTRS, elWidth, 12),
        AT(LINEATTRS, eMiterLimit, 16),
        AT(LINEATTRS, cstyle, 20),
        AT(LINEATTRS, pstyle, 24),
        AT(LINEATTRS, elStyleState, 32),
        SIZE_OF(XFORMOBJ, 4),
        SIZE_OF(XFORML, 24),
        AT(XFORML, eM22, 12),
        AT(XFORML, eDy, 20),
        SIZE_OF(XLATEOBJ, 24),
        AT(XLATEOBJ, flXlate, 4),
        AT(XLATEOBJ, iSrcType, 8),
        AT(XLATEOBJ, iDstType, 10),
        AT(XLATEOBJ, cEntries, 12),
        AT(XLATEOBJ, pulXlate, 16),
        SIZE_OF(BRUSHOBJ, 24),
        AT(BRUSHOBJ, pvRbrush, 8),
        AT(BRUSHOBJ, flColorType, 16),
        SIZE_OF(COLORADJUSTMENT, 24),
        AT(COLORADJUSTMENT, caContrast, 16),
        AT(COLORADJUSTMENT, caRedGreenTint, 22),
        SIZE_OF(GLYPHBITS, 20),
        AT(GLYPHBITS, sizlBitmap, 8),
        AT(GLYPHBITS, aj, 16),
        SIZE_OF(GLYPHDEF, 8),
        SIZE_OF(GLYPHPOS, 24),
        AT(GLYPHPOS, pgdf, 8),
        AT(GLYPHPOS, ptl, 16),
        SIZE_OF(GLYPHDATA, 64),
        AT(GLYPHDATA, hg, 8),
        AT(GLYPHDATA, fxD, 12),
        AT(GLYPHDATA, fxInkBottom, 28),
        AT(GLYPHDATA, rclInk, 32),
        AT(GLYPHDATA, ptqD, 48),
        SIZE_OF(STROBJ, 48),
        AT(STROBJ, flAccel, 4),
        AT(STROBJ, ulCharInc, 8),
        AT(STROBJ, rclBkGround, 12),
        AT(STROBJ, pgp, 32),
        AT(STROBJ, pwszOrg, 40),
        SIZE_OF(FONTOBJ, 64),
        AT(FONTOBJ, flFontType, 12),
        AT(FONTOBJ, iTTUniq, 16),
        AT(FONTOBJ, iFile, 24),
        AT(FONTOBJ, sizLogResPpi, 32),
        AT(FONTOBJ, ulStyleSize, 40),
        AT(FONTOBJ, pvConsumer, 48),
        AT(FONTOBJ, pvProducer, 56),
        SIZE_OF(FD_KERNINGPAIR, 6),
        SIZE_OF(PANOSE, 10),
        SIZE_OF(IFIMETRICS, 224),
        AT(IFIMETRICS, dpwszFamilyName, 8),
        AT(IFIMETRICS, dpFontSim, 40),
        AT(IFIMETRICS, lEmbedId, 48),
        AT(IFIMETRICS, dpCharSets, 64),
        AT(IFIMETRICS, jWinCharSet, 72),
        AT(IFIMETRICS, flInfo, 76),
        AT(IFIMETRICS, fwdUnitsPerEm, 84),
        AT(IFIMETRICS, fwdWinAscender, 88),
        AT(IFIMETRICS, fwdAveCharWidth, 104),
        AT(IFIMETRICS, fwdStrikeoutPosition, 134),
        AT(IFIMETRICS, chFirstChar, 136),
        AT(IFIMETRICS, wcFirstChar, 140),
        AT(IFIMETRICS, ptlBaseline, 148),
        AT(IFIMETRICS, rclFontBox, 172),
        AT(IFIMETRICS, achVendId, 188),
        AT(IFIMETRICS, cKerningPairs, 192),
        AT(IFIMETRICS, panose, 200),
        AT(IFIMETRICS, Align, 216),
        SIZE_OF(LOGFONTW, 92),
        AT(LOGFONTW, lfItalic, 20),
        AT(LOGFONTW, lfCharSet, 23),
        AT(LOGFONTW, lfPitchAndFamily, 27),
        AT(LOGFONTW, lfFaceName, 28),
        SIZE_OF(CIECHROMA, 12),
        SIZE_OF(COLORINFO, 120),
        AT(COLORINFO, AlignmentWhite, 72),
        AT(COLORINFO, RedGamma, 84),
        AT(COLORINFO, MagentaInYellowDye, 116),
        SIZE_OF(GDIINFO, 320),
        AT(GDIINFO, cBitsPixel, 24),
        AT(GDIINFO, flTextCaps, 48),
        AT(GDIINFO, ulAspectXY, 72),
        AT(GDIINFO, denStyleStep, 84),
        AT(GDIINFO, ptlPhysOffset, 88),
        AT(GDIINFO, szlPhysSize, 96),
        AT(GDIINFO, ulNumPalReg, 104),
        AT(GDIINFO, ciDevice, 108),
        AT(GDIINFO, ulDevicePelsDPI, 228),
        AT(GDIINFO, ulHTPatternSize, 236),
        AT(GDIINFO, flHTFlags, 244),
        AT(GDIINFO, cxHTPat, 272),
        AT(GDIINFO, pHTPatA, 280),
        AT(GDIINFO, flShadeBlend, 304),
        AT(GDIINFO, ulPhysicalPixelGamma, 312),
        SIZE_OF(DEVINFO, 312),
        AT(DEVINFO, lfDefaultFont, 4),
        AT(DEVINFO, lfAnsiVarFont, 96),
        AT(DEVINFO, lfAnsiFixFont, 188),
        AT(DEVINFO, cFonts, 280),
        AT(DEVINFO, iDitherFormat, 284),
        AT(DEVINFO, cxDither, 288),
        AT(DEVINFO, cyDither, 290),
        AT(DEVINFO, hpalDefault, 296),
        AT(DEVINFO, flGraphicsCaps2, 304),
        SIZE_OF(DRVFN, 16),
        AT(DRVFN, pfn, 8),
        SIZE_OF(DRVENABLEDATA, 16),
        AT(DRVENABLEDATA, c, 4),
        AT(DRVENABLEDATA, pdrvfn, 8),
        SIZE_OF(ENG_TIME_FIELDS, 16),
        AT(ENG_TIME_FIELDS, usMilliseconds, 12),
        AT(ENG_TIME_FIELDS, usWeekday, 14),
    };
    // EXPECT rather than ASSERT, so one run lists all the members that moved.
    for (const Layout& l : table)
        EXPECT_EQ(l.actual, l.expected) << l.what;
}

// Flags are compared as combinations and entry indexes one at a time. A changed value would alter
// what a driver's words mean without any compile error.
TEST(GdiLayout, ConstantsTheDriverCombines) {
    // Seven flags and seven set bits: 0x400 + 0x80 + 0x40 + 0x20 + 0x08 + 0x02 + 0x01.
    EXPECT_EQ(HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                  HOOK_STROKEANDFILLPATH | HOOK_COPYBITS,
              0x4EBu);
    EXPECT_EQ(HOOK_STRETCHBLTROP, 0x2000u);
    // Three flags, three bits: 0x400 + 0x20 + 0x10.
    EXPECT_EQ(GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER, 0x430u);
    // Five flags fill the five lowest bits. GCAPS_HALFTONE is also in the previous sum, and the
    // one bit the two sums share is 0x10.
    EXPECT_EQ(GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL |
                  GCAPS_HALFTONE,
              0x1Fu);
    // The same number as HOOK_STRETCHBLTROP above, without conflict: one is a capability and the
    // other a hook, and they go into different words.
    EXPECT_EQ(GCAPS_DONTJOURNAL, 0x2000u);
    EXPECT_EQ(GCAPS_FORCEDITHER, 0x800000u);
    EXPECT_EQ(GCAPS_ICM, 0x2000000u);
    // From here on the values are positions in the driver's function list, so they are plain
    // numbers and are not combined.
    EXPECT_EQ(INDEX_DrvStretchBltROP, 69u);
    EXPECT_EQ(INDEX_DrvQueryAdvanceWidths, 53u);
    EXPECT_EQ(INDEX_DrvIcmDeleteColorTransform, 65u);
}

} // namespace

} // namespace gdi_layout_test
