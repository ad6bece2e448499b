// Glyphs from the machine's fonts: faces found by fontconfig, glyph bitmaps
// and outlines, strings and the engine's text output.
#include "gdi_test_support.h"

#include "tests/support/test_machine.h"

#include <cstring>
#include <string>

using namespace zelp::test;
using namespace zelp::platform;

namespace gdi_font_test {

namespace {

// Every test draws with the fonts of a machine root of its own.
class GdiFont : public MachineTest {};

// Builds a request with the other fields zero. A negative height asks for the em height in pixels
// rather than the cell height. The copy leaves out the terminator and relies on the zeroed
// structure for it, so the face name must be shorter than the 32 characters of lfFaceName.
LOGFONTW Logical(const char16_t* face, LONG height, BYTE charset = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return lf;
}

// Turns a one-bit glyph bitmap into text, with '#' for ink and a newline after each row, so that
// tests can look at rows as strings.
std::string GlyphPicture(const GLYPHBITS* gb) {
    std::string out;
    // Glyph rows are padded to whole bytes, not to four bytes as in ordinary bitmaps: a width of
    // 10 takes 2 bytes. The leftmost pixel is the highest bit, so x = 10 is bit 5 of the second
    // byte.
    size_t rowBytes = static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8);
    for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
        for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
            out += ((gb->aj[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST_F(GdiFont, LatinGlyphFromARealFont) {
    FONTOBJ* font = GdiCreateFont(Logical(u"DejaVu Sans", -32));
    ASSERT_NE(font, nullptr);
    EXPECT_NE(std::string(GdiFontFile(font)).find("DejaVuSans"), std::string::npos);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    ASSERT_NE(ifi, nullptr);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
    // The metrics hold the name as a byte offset from their own start, so the pointer must be cast
    // to BYTE before the offset is added.
    auto* family = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) +
                                                     ifi->dpwszFamilyName);
    EXPECT_EQ(std::u16string(family), u"DejaVu Sans");
    EXPECT_TRUE(font->flFontType & FO_TYPE_TRUETYPE);

    // 'H' at 32 pixels: two full-height stems joined by a bar.
    STROBJ* str = GdiCreateString(font, u"H", {0, 0});
    ASSERT_NE(str, nullptr);
    // Glyphs are requested by handle, not by character; laying out a one-letter string is how the
    // test gets the handle.
    HGLYPH hg = str->pgp[0].hg;
    GLYPHDATA* gd = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
    const GLYPHBITS* gb = gd->gdf.pgb;
    // A capital is lower than the 32-pixel em. The range of 22 to 25 rows leaves room for
    // rounding.
    EXPECT_GE(gb->sizlBitmap.cy, 22);
    EXPECT_LE(gb->sizlBitmap.cy, 25);
    // The origin is the top left corner of the bitmap relative to the pen, with y growing
    // downwards, so a glyph above the baseline has a negative y.
    EXPECT_LT(gb->ptlOrigin.y, -20); // above the baseline
    std::string picture = GlyphPicture(gb);
    std::string firstRow = picture.substr(0, picture.find('\n'));
    // A row of the picture takes its width plus one for the newline. With 23 rows, the middle one
    // is row 11 and starts at 11 * (width + 1).
    std::string middleRow = picture.substr(
        static_cast<size_t>(gb->sizlBitmap.cy / 2) * (firstRow.size() + 1), firstRow.size());
    // Ink in the first and last columns shows the bitmap is cropped to the stems. The top row
    // needs a gap between them, and the middle row, where the bar runs, must have none.
    EXPECT_EQ(firstRow.front(), '#');
    EXPECT_EQ(firstRow.back(), '#');
    EXPECT_NE(firstRow.find('.'), std::string::npos);
    EXPECT_EQ(middleRow.find('.'), std::string::npos) << picture;
    // The advance is in sixteenths of a pixel, so the bound is 16 pixels.
    EXPECT_GT(gd->fxD, 16 * 16);

    // The outline of the same glyph: one closed figure of straight lines.
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
    // The second request has overwritten gd. Its gdf member holds either a bitmap or a path,
    // according to the mode asked for, so ppo is valid only after FO_PATHOBJ.
    PATHOBJ* outline = gd->gdf.ppo;
    PATHDATA pd{};
    PATHOBJ_vEnumStart(outline);
    PATHOBJ_bEnum(outline, &pd);
    EXPECT_TRUE(pd.flags & PD_BEGINSUBPATH);
    RECTFX box{};
    PATHOBJ_vGetBounds(outline, &box);
    // Outline coordinates are relative to the baseline, in sixteenths: the top must lie more than
    // 20 pixels above it, and the feet of the H exactly on it.
    EXPECT_LT(box.yTop, -20 * 16);
    EXPECT_EQ(box.yBottom, 0);

    // The string was made from the font, so it goes first and the font last. The other tests keep
    // the same order.
    GdiDeleteString(str);
    GdiDeleteFont(font);
}

TEST_F(GdiFont, JapaneseGlyphFromAJapaneseFont) {
    FONTOBJ* font = GdiCreateFont(Logical(u"\u660E\u671D", -24, 128));
    ASSERT_NE(font, nullptr);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    auto* family = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) +
                                                     ifi->dpwszFamilyName);
    // Only the prefix is compared, so a match by another IPA family also passes; the file name is
    // printed if it fails.
    EXPECT_EQ(std::u16string(family).substr(0, 3), u"IPA") << GdiFontFile(font);
    EXPECT_EQ(ifi->jWinCharSet, 128);
    STROBJ* str = GdiCreateString(font, u"\u660E\u671D", {10, 30});
    ASSERT_NE(str, nullptr);
    ASSERT_EQ(str->cGlyphs, 2u);
    EXPECT_NE(str->pgp[0].hg, 0u);         // the face has the character
    // The pen starts at x = 10 and a full-width character advances by the em, 24 pixels, which
    // puts the second glyph at 34.
    EXPECT_EQ(str->pgp[1].ptl.x, 10 + 24); // full-width advance
    ULONG count = 0;
    GLYPHPOS* positions = nullptr;
    STROBJ_vEnumStart(str);
    // FALSE means that nothing is left after this batch, not that the batch is empty: the call
    // still hands over both glyphs.
    EXPECT_FALSE(STROBJ_bEnum(str, &count, &positions));
    EXPECT_EQ(count, 2u);
    const GLYPHBITS* gb = positions[0].pgdf->pgb;
    int ink = 0;
    size_t rowBytes = static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8);
    // Adds up the set bits of the whole bitmap, a byte at a time. More than 60 rules out a blank
    // or nearly blank glyph.
    for (size_t i = 0; i < rowBytes * gb->sizlBitmap.cy; ++i)
        ink += __builtin_popcount(gb->aj[i]);
    EXPECT_GT(ink, 60);
    GdiDeleteString(str);
    GdiDeleteFont(font);
}

TEST_F(GdiFont, FamilyKindStandsInForMissingFaces) {
    // The rows show what outranks what. An installed face wins over the family kind, as "DejaVu
    // Sans" does with FF_ROMAN. For a missing face, charset 128 leads to a Japanese font;
    // otherwise FF_ROMAN gives the serif face and FIXED_PITCH the monospaced one. In the last row
    // the metrics report the name that was asked for, although another font stands in.
    struct {
        const char16_t* face;
        BYTE charset;
        BYTE pitchAndFamily;
        const char16_t* family;
    } table[] = {
        {u"\u660E\u671D", 128, FIXED_PITCH | FF_ROMAN, u"IPAMincho"}, // the driver's default font
        {u"No Such Face", 0, VARIABLE_PITCH | FF_ROMAN, u"DejaVu Serif"},
        {u"No Such Face", 0, FIXED_PITCH | FF_DONTCARE, u"DejaVu Sans Mono"},
        {u"No Such Face", 0, VARIABLE_PITCH | FF_DONTCARE, u"DejaVu Sans"},
        {u"No Such Face", 128, VARIABLE_PITCH | FF_DONTCARE, u"IPAPGothic"},
        {u"DejaVu Sans", 0, VARIABLE_PITCH | FF_ROMAN, u"DejaVu Sans"}, // an installed face wins
        {u"Times New Roman", 0, VARIABLE_PITCH | FF_SWISS, u"Times New Roman"}, // a stand-in
    };
    for (auto& c : table) {
        LOGFONTW lf = Logical(c.face, -20, c.charset);
        // Logical() leaves pitch and family at zero, so they are set here, before the font is
        // created.
        lf.lfPitchAndFamily = c.pitchAndFamily;
        FONTOBJ* font = GdiCreateFont(lf);
        ASSERT_NE(font, nullptr);
        IFIMETRICS* ifi = FONTOBJ_pifi(font);
        auto* family = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) +
                                                         ifi->dpwszFamilyName);
        EXPECT_EQ(std::u16string(family), c.family) << GdiFontFile(font);
        GdiDeleteFont(font);
    }
}

TEST_F(GdiFont, TextOutDrawsGlyphsAndOpaqueBox) {
    FONTOBJ* font = GdiCreateFont(Logical(u"DejaVu Sans", -16));
    ASSERT_NE(font, nullptr);
    EngBitmap bm(40, 20, BMF_8BPP);
    STROBJ* str = GdiCreateString(font, u"Ij", {2, 14});
    BRUSHOBJ* fore = GdiCreateSolidBrush(9, 0);
    BRUSHOBJ* back = GdiCreateSolidBrush(3, 0);
    // The string's own background box serves as the opaque rectangle, so the ink should have no
    // reason to leave it.
    RECTL opaque = str->rclBkGround;
    ASSERT_TRUE(
        EngTextOut(bm.so(), str, font, nullptr, nullptr, &opaque, fore, back, nullptr, R2_COPYPEN));
    // Three values tell the pixels apart: 9 is text, 3 is the opaque background and 0 is untouched
    // bitmap.
    int glyphPixels = 0, boxPixels = 0, outside = 0;
    for (LONG y = 0; y < bm.cy(); ++y) {
        for (LONG x = 0; x < bm.cx(); ++x) {
            ULONG v = bm.Get(x, y);
            // Right and bottom are exclusive, as in the engine's other rectangles.
            bool inBox =
                x >= opaque.left && x < opaque.right && y >= opaque.top && y < opaque.bottom;
            if (v == 9)
                ++glyphPixels;
            if (v == 3)
                ++boxPixels;
            if (v != 0 && !inBox)
                ++outside;
        }
    }
    EXPECT_GT(glyphPixels, 15);
    EXPECT_GT(boxPixels, 50);
    EXPECT_EQ(outside, 0);
    GdiDeleteBrush(fore);
    GdiDeleteBrush(back);
    GdiDeleteString(str);
    GdiDeleteFont(font);
}

// The box around the pixels a string draws on a fresh bitmap.
RECTL InkBox(FONTOBJ* font, STROBJ* str, LONG cx, LONG cy) {
    EngBitmap bm(cx, cy, BMF_8BPP);
    BRUSHOBJ* fore = GdiCreateSolidBrush(9, 0);
    // Starts inside out, so the first inked pixel sets all four edges. Right and bottom are one
    // past the ink: a single pixel at (7, 4) gives {7, 4, 8, 5}. If nothing is drawn the box stays
    // inside out and its width is negative.
    RECTL box{cx, cy, -1, -1};
    if (EngTextOut(bm.so(), str, font, nullptr, nullptr, nullptr, fore, nullptr, nullptr,
                   R2_COPYPEN)) {
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x)
                if (bm.Get(x, y) == 9)
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
    }
    GdiDeleteBrush(fore);
    return box;
}

TEST_F(GdiFont, EscapementTurnsGlyphsAndBaseline) {
    // "HHHH" at 16 pixels from the middle of a 100 x 100 bitmap: the pen
    // runs along the escapement and the ink lies on that side of the origin,
    // long along the baseline and short across it.
    struct {
        // Tenths of a degree, counterclockwise. On a page whose y grows downwards, 900 therefore
        // runs upwards, which is dy = -1.
        LONG escapement;
        int dx, dy; // direction of the baseline on the page (y down)
    } table[] = {{0, 1, 0}, {900, 0, -1}, {1800, -1, 0}, {2700, 0, 1}};
    for (auto& c : table) {
        LOGFONTW lf = Logical(u"DejaVu Sans", -16);
        // Escapement turns the baseline and orientation turns the glyphs; equal values keep the
        // letters upright on their line.
        lf.lfEscapement = lf.lfOrientation = c.escapement;
        FONTOBJ* font = GdiCreateFont(lf);
        ASSERT_NE(font, nullptr);
        STROBJ* str = GdiCreateString(font, u"HHHH", {50, 50});
        ASSERT_NE(str, nullptr);
        for (ULONG i = 1; i < str->cGlyphs; ++i) {
            LONG stepX = str->pgp[i].ptl.x - str->pgp[i - 1].ptl.x;
            LONG stepY = str->pgp[i].ptl.y - str->pgp[i - 1].ptl.y;
            // Along a horizontal baseline the step must have the sign of dx: at 1800 a step of -12
            // times -1 is positive. For a vertical baseline the factor is 1 and the step must not
            // be positive; the next check narrows that to exactly zero.
            EXPECT_EQ(stepX * (c.dx == 0 ? 1 : c.dx) > 0, c.dx != 0) << c.escapement;
            EXPECT_EQ(c.dx == 0 ? stepX : stepY, 0) << c.escapement;
            if (c.dy != 0) {
                EXPECT_GT(stepY * c.dy, 0) << c.escapement;
            }
        }
        // The flag means left to right along a horizontal line, so 1800 does not have it although
        // its baseline is level.
        EXPECT_EQ((str->flAccel & SO_HORIZONTAL) != 0, c.escapement == 0);
        RECTL ink = InkBox(font, str, 100, 100);
        // Length and height of the text swap axes when the baseline is vertical.
        LONG along = c.dx != 0 ? ink.right - ink.left : ink.bottom - ink.top;
        LONG across = c.dx != 0 ? ink.bottom - ink.top : ink.right - ink.left;
        EXPECT_GT(along, 2 * across) << c.escapement;
        if (c.dx > 0) {
            EXPECT_GE(ink.left, 50) << c.escapement;
        }
        if (c.dx < 0) {
            // The right edge is exclusive, so 51 lets the ink include pixel 50, the column of the
            // origin itself. The same holds for the bottom edge when the text runs upwards.
            EXPECT_LE(ink.right, 51) << c.escapement;
        }
        if (c.dy < 0) {
            EXPECT_LE(ink.bottom, 51) << c.escapement;
        }
        if (c.dy > 0) {
            EXPECT_GE(ink.top, 50) << c.escapement;
        }
        // The background box holds all the ink.
        EXPECT_LE(str->rclBkGround.left, ink.left) << c.escapement;
        EXPECT_LE(str->rclBkGround.top, ink.top) << c.escapement;
        EXPECT_GE(str->rclBkGround.right, ink.right) << c.escapement;
        EXPECT_GE(str->rclBkGround.bottom, ink.bottom) << c.escapement;
        GdiDeleteString(str);
        GdiDeleteFont(font);
    }
}

TEST_F(GdiFont, WidthNarrowsAndWidensGlyphs) {
    // lfWidth is the average character width: the string's ink scales with
    // it while its height stays.
    FONTOBJ* natural = GdiCreateFont(Logical(u"DejaVu Sans", -32));
    ASSERT_NE(natural, nullptr);
    STROBJ* str = GdiCreateString(natural, u"HHHH", {10, 50});
    // The reference box is measured before the natural font is deleted; the scaled fonts are
    // compared with these numbers afterwards.
    RECTL base = InkBox(natural, str, 400, 80);
    // The metrics are in design units, 2048 to the em, and the em is 32 pixels here. An average of
    // 1038 units would give 16, the fraction being dropped.
    LONG average = FONTOBJ_pifi(natural)->fwdAveCharWidth * 32 / 2048;
    GdiDeleteString(str);
    GdiDeleteFont(natural);
    for (double factor : {0.5, 2.0}) {
        LOGFONTW lf = Logical(u"DejaVu Sans", -32);
        lf.lfWidth = static_cast<LONG>(average * factor);
        FONTOBJ* font = GdiCreateFont(lf);
        ASSERT_NE(font, nullptr);
        STROBJ* scaled = GdiCreateString(font, u"HHHH", {10, 50});
        RECTL ink = InkBox(font, scaled, 400, 80);
        double ratio = static_cast<double>(ink.right - ink.left) / (base.right - base.left);
        // The tolerance is relative, 15 percent of the factor: 0.425 to 0.575 for one half, 1.7 to
        // 2.3 for two. Widths are whole pixels, so the ratio cannot be exact.
        EXPECT_NEAR(ratio, factor, factor * 0.15) << factor;
        EXPECT_EQ(ink.bottom - ink.top, base.bottom - base.top) << factor;
        GdiDeleteString(scaled);
        GdiDeleteFont(font);
    }
}

} // namespace

namespace {

// The driver entry is a plain function with no context argument, so its findings go into these two
// variables. The test must clear them before it draws.
int textBlts = 0;
int textMaskPixels = 0;

// Plays the driver's blit. It accepts a call only if there is a mask and a brush and the operation
// is 0xAAF0: the low byte F0 paints the pattern where the mask is set, the high byte AA keeps the
// target where it is clear.
BOOL MaskBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ* mask, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
    // Counted before the arguments are checked, so a refused call counts too.
    ++textBlts;
    if (mask == nullptr || pbo == nullptr || rop4 != 0xAAF0)
        return FALSE;
    for (LONG y = 0; y < mask->sizlBitmap.cy; ++y) {
        // The stride lDelta is in bytes and is added from pvScan0, the top row, so the loop
        // depends neither on the row padding nor on the sign of the stride.
        const BYTE* row = static_cast<const BYTE*>(mask->pvScan0) + y * mask->lDelta;
        for (LONG x = 0; x < mask->sizlBitmap.cx; ++x)
            textMaskPixels += (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return TRUE;
}

TEST_F(GdiFont, TextOnADeviceSurfaceReachesTheDriverAsAMask) {
    DRVFN fns[] = {
        {INDEX_DrvBitBlt, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(MaskBitBlt))}};
    // The 1 is the number of entries in fns and must follow the table's length.
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 1, fns};
    HDEV hdev = GdiCreateDevice(&ded, nullptr);
    HSURF hsurf = EngCreateDeviceSurface(nullptr, {200, 100}, BMF_24BPP);
    // Text output is hooked although the table has no entry for it. The text is still expected to
    // arrive, through the blit entry.
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT | HOOK_TEXTOUT));
    FONTOBJ* font = GdiCreateFont(Logical(u"DejaVu Sans", -24));
    ASSERT_NE(font, nullptr);
    STROBJ* str = GdiCreateString(font, u"Hi", {10, 50});
    BRUSHOBJ* fore = GdiCreateSolidBrush(0, 0);
    textBlts = textMaskPixels = 0;
    ASSERT_TRUE(EngTextOut(EngLockSurface(hsurf), str, font, nullptr, nullptr, nullptr, fore,
                           nullptr, nullptr, R2_COPYPEN));
    // Both letters must come in one blit, gathered in a single mask.
    EXPECT_EQ(textBlts, 1);
    EXPECT_GT(textMaskPixels, 60);
    GdiDeleteBrush(fore);
    GdiDeleteString(str);
    GdiDeleteFont(font);
    // The surface is associated with the device, so it is deleted while the device still exists.
    EngDeleteSurface(hsurf);
    GdiDeleteDevice(hdev);
}

// A page drawn band by band gives the rows the whole page gives: glyphs
// above, below and beside a band, and glyphs cut by its edges.
TEST_F(GdiFont, TextOnBandsGivesTheRowsOfTheWholePage) {
    FONTOBJ* font = GdiCreateFont(Logical(u"DejaVu Sans", -14));
    ASSERT_NE(font, nullptr);
    // The bands do not divide the page evenly: 48 rows make four bands of 10 and a last one of 8.
    constexpr LONG kWidth = 60, kHeight = 48, kBand = 10;
    // The baselines put letters across the band edges at 10, 20, 30 and 40, and the second line
    // starts 6 pixels left of the page.
    struct Line {
        const char16_t* text;
        POINTL at;
    } const lines[] = {
        {u"Band", {2, 12}}, {u"Wg", {-6, 21}}, {u"Ij|", {40, 33}}, {u"q_", {20, 47}}};
    BRUSHOBJ* fore = GdiCreateSolidBrush(9, 0);
    // Draws the whole text for a bitmap whose first row is page row top. A baseline at 33 becomes
    // 3 for the band at 30 and -7 for the one at 40. Positions are fixed when a string is created,
    // so each call makes its strings again.
    auto draw = [&](EngBitmap& bm, LONG top) {
        for (const Line& l : lines) {
            STROBJ* str = GdiCreateString(font, l.text, {l.at.x, l.at.y - top});
            ASSERT_NE(str, nullptr);
            EXPECT_TRUE(EngTextOut(bm.so(), str, font, nullptr, nullptr, nullptr, fore, nullptr,
                                   nullptr, R2_COPYPEN));
            GdiDeleteString(str);
        }
    };
    EXPECT_GT(BandsMatchPage(kWidth, kHeight, kBand, 9, draw), 100);
    GdiDeleteBrush(fore);
    GdiDeleteFont(font);
}

} // namespace

} // namespace gdi_font_test
