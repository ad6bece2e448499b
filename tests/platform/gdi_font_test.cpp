// Glyphs from the machine's fonts: faces found by fontconfig, glyph bitmaps
// and outlines, strings and the engine's text output.
#include "gdi_test_support.h"

#include <cstring>
#include <string>

using namespace zelp::test;
using namespace zelp::platform;

namespace {

// Checks fonts from their creation to the pixels drawn. A logical font record, zeroed so that the
// copied face name ends in a null, is turned into a FONTOBJ; strings are made from that font, and
// their glyph handles or the whole string go on to glyph queries and EngTextOut. The expected
// values depend on the DejaVu and IPA fonts of the machine. The last test draws on a device
// surface, where a driver hook reports through two shared counters that must be reset before the
// call.
LOGFONTW Logical(const char16_t* face, LONG height, BYTE charset = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return lf;
}

// Rows hold one bit a pixel, leftmost pixel in the highest bit, padded to whole bytes: a 17 pixel
// row takes (17 + 7) / 8 = 3 bytes, and x = 10 is read from byte 1 after a shift by 5.
std::string GlyphPicture(const GLYPHBITS* gb) {
    std::string out;
    size_t rowBytes = static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8);
    for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
        for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
            out += ((gb->aj[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(GdiFont, LatinGlyphFromARealFont) {
    FONTOBJ* font = GdiCreateFont(Logical(u"DejaVu Sans", -32));
    ASSERT_NE(font, nullptr);
    EXPECT_NE(std::string(GdiFontFile(font)).find("DejaVuSans"), std::string::npos);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    ASSERT_NE(ifi, nullptr);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
    // dpwszFamilyName is a distance in bytes from the start of the IFIMETRICS, so the pointer must
    // become a BYTE pointer before the addition.
    auto* family = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) +
                                                     ifi->dpwszFamilyName);
    EXPECT_EQ(std::u16string(family), u"DejaVu Sans");
    EXPECT_TRUE(font->flFontType & FO_TYPE_TRUETYPE);

    // 'H' at 32 pixels: two full-height stems joined by a bar.
    STROBJ* str = GdiCreateString(font, u"H", {0, 0});
    ASSERT_NE(str, nullptr);
    HGLYPH hg = str->pgp[0].hg;
    GLYPHDATA* gd = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
    const GLYPHBITS* gb = gd->gdf.pgb;
    EXPECT_GE(gb->sizlBitmap.cy, 22);
    EXPECT_LE(gb->sizlBitmap.cy, 25);
    EXPECT_LT(gb->ptlOrigin.y, -20); // above the baseline
    std::string picture = GlyphPicture(gb);
    std::string firstRow = picture.substr(0, picture.find('\n'));
    // Each picture row is followed by a newline, so row n starts at n * (width + 1); with 23 rows
    // the middle one is row 11.
    std::string middleRow = picture.substr(
        static_cast<size_t>(gb->sizlBitmap.cy / 2) * (firstRow.size() + 1), firstRow.size());
    EXPECT_EQ(firstRow.front(), '#');
    EXPECT_EQ(firstRow.back(), '#');
    EXPECT_NE(firstRow.find('.'), std::string::npos);
    EXPECT_EQ(middleRow.find('.'), std::string::npos) << picture;
    // fxD is in sixteenths of a pixel, so the glyph must advance by more than 16 pixels.
    EXPECT_GT(gd->fxD, 16 * 16);

    // The outline of the same glyph: one closed figure of straight lines.
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&gd)), 1u);
    PATHOBJ* outline = gd->gdf.ppo;
    PATHDATA pd{};
    PATHOBJ_vEnumStart(outline);
    PATHOBJ_bEnum(outline, &pd);
    EXPECT_TRUE(pd.flags & PD_BEGINSUBPATH);
    RECTFX box{};
    PATHOBJ_vGetBounds(outline, &box);
    // The bounds are in sixteenths too: the top must lie more than 20 pixels above the baseline
    // and the bottom exactly on it.
    EXPECT_LT(box.yTop, -20 * 16);
    EXPECT_EQ(box.yBottom, 0);

    GdiDeleteString(str);
    GdiDeleteFont(font);
}

TEST(GdiFont, JapaneseGlyphFromAJapaneseFont) {
    FONTOBJ* font = GdiCreateFont(Logical(u"\u660E\u671D", -24, 128));
    ASSERT_NE(font, nullptr);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    auto* family = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) +
                                                     ifi->dpwszFamilyName);
    EXPECT_EQ(std::u16string(family).substr(0, 3), u"IPA") << GdiFontFile(font);
    EXPECT_EQ(ifi->jWinCharSet, 128);
    STROBJ* str = GdiCreateString(font, u"\u660E\u671D", {10, 30});
    ASSERT_NE(str, nullptr);
    ASSERT_EQ(str->cGlyphs, 2u);
    EXPECT_NE(str->pgp[0].hg, 0u);         // the face has the character
    EXPECT_EQ(str->pgp[1].ptl.x, 10 + 24); // full-width advance
    ULONG count = 0;
    GLYPHPOS* positions = nullptr;
    STROBJ_vEnumStart(str);
    // FALSE means that nothing is left after this batch, not that the batch is empty: count is
    // still 2.
    EXPECT_FALSE(STROBJ_bEnum(str, &count, &positions));
    EXPECT_EQ(count, 2u);
    const GLYPHBITS* gb = positions[0].pgdf->pgb;
    int ink = 0;
    size_t rowBytes = static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8);
    for (size_t i = 0; i < rowBytes * gb->sizlBitmap.cy; ++i)
        ink += __builtin_popcount(gb->aj[i]);
    EXPECT_GT(ink, 60);
    GdiDeleteString(str);
    GdiDeleteFont(font);
}

TEST(GdiFont, FamilyKindStandsInForMissingFaces) {
    struct {
        const char16_t* face;
        BYTE charset;
        BYTE pitchAndFamily;
        const char16_t* family;
    } table[] = {
        {u"\u660E\u671D", 128, FIXED_PITCH | FF_ROMAN, u"IPAMincho"}, // the driver's default font
        {u"No Such Face", 0, VARIABLE_PITCH | FF_ROMAN, u"DejaVu Serif"},
        {u"No Such Face", 0, FIXED_PITCH | FF_DONTCARE, u"DejaVu Sans Mono"},
        {u"DejaVu Sans", 0, VARIABLE_PITCH | FF_ROMAN, u"DejaVu Sans"}, // an installed face wins
    };
    for (auto& c : table) {
        LOGFONTW lf = Logical(c.face, -20, c.charset);
        // Logical leaves this field zero, so the wanted pitch and family must be filled in before
        // GdiCreateFont picks a face.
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

TEST(GdiFont, TextOutDrawsGlyphsAndOpaqueBox) {
    FONTOBJ* font = GdiCreateFont(Logical(u"DejaVu Sans", -16));
    ASSERT_NE(font, nullptr);
    EngBitmap bm(40, 20, BMF_8BPP);
    STROBJ* str = GdiCreateString(font, u"Ij", {2, 14});
    BRUSHOBJ* fore = GdiCreateSolidBrush(9, 0);
    BRUSHOBJ* back = GdiCreateSolidBrush(3, 0);
    // The copy serves twice: as the rectangle to fill behind the text and as the limit outside
    // which no pixel may change.
    RECTL opaque = str->rclBkGround;
    ASSERT_TRUE(
        EngTextOut(bm.so(), str, font, nullptr, nullptr, &opaque, fore, back, nullptr, R2_COPYPEN));
    int glyphPixels = 0, boxPixels = 0, outside = 0;
    for (LONG y = 0; y < bm.cy(); ++y) {
        for (LONG x = 0; x < bm.cx(); ++x) {
            ULONG v = bm.Get(x, y);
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

} // namespace

namespace {

// The hook's parameters carry nothing of the test, so it reports through this counter and
// textMaskPixels.
int textBlts = 0;
int textMaskPixels = 0;

// Acts as the driver's DrvBitBlt and accepts text as a brush painted through a mask: 0xAAF0 paints
// the pattern (F0) where a mask bit is set and keeps the destination (AA) where it is clear. A
// call of another shape is still counted but fails.
BOOL MaskBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ* mask, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
    ++textBlts;
    if (mask == nullptr || pbo == nullptr || rop4 != 0xAAF0)
        return FALSE;
    for (LONG y = 0; y < mask->sizlBitmap.cy; ++y) {
        // lDelta is the byte distance between rows and may be wider than the pixels need, so rows
        // must be reached through it and not through cx.
        const BYTE* row = static_cast<const BYTE*>(mask->pvScan0) + y * mask->lDelta;
        for (LONG x = 0; x < mask->sizlBitmap.cx; ++x)
            textMaskPixels += (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return TRUE;
}

TEST(GdiFont, TextOnADeviceSurfaceReachesTheDriverAsAMask) {
    DRVFN fns[] = {
        {INDEX_DrvBitBlt, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(MaskBitBlt))}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 1, fns};
    HDEV hdev = GdiCreateDevice(&ded, nullptr);
    HSURF hsurf = EngCreateDeviceSurface(nullptr, {200, 100}, BMF_24BPP);
    // HOOK_TEXTOUT is set although fns holds just a blit entry: the test calls EngTextOut itself,
    // and its drawing must come out at that entry.
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT | HOOK_TEXTOUT));
    FONTOBJ* font = GdiCreateFont(Logical(u"DejaVu Sans", -24));
    ASSERT_NE(font, nullptr);
    STROBJ* str = GdiCreateString(font, u"Hi", {10, 50});
    BRUSHOBJ* fore = GdiCreateSolidBrush(0, 0);
    textBlts = textMaskPixels = 0;
    ASSERT_TRUE(EngTextOut(EngLockSurface(hsurf), str, font, nullptr, nullptr, nullptr, fore,
                           nullptr, nullptr, R2_COPYPEN));
    // Both glyphs of "Hi" must arrive in a single mask, not in one blit each.
    EXPECT_EQ(textBlts, 1);
    EXPECT_GT(textMaskPixels, 60);
    GdiDeleteBrush(fore);
    GdiDeleteString(str);
    GdiDeleteFont(font);
    EngDeleteSurface(hsurf);
    GdiDeleteDevice(hdev);
}

} // namespace
