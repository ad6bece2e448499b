// The application drawing functions: raster operations against their truth
// table, DrawTextW's layout against measured extents, bitmaps, clipping,
// palettes and the text metrics.
#include "platform/gdi/gdi_user.h"

#include <gtest/gtest.h>

#include <string>

namespace gdi_user_test {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A memory context with a white 32-bit bitmap of its own.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Canvas(INT w, INT h, bool mono = false) {
        HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
        DeleteDC(screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

HFONT MakeFont(LONG height, const char16_t* face = u"Arial", LONG weight = FW_NORMAL) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::u16string_view f(face);
    std::copy(f.begin(), f.end(), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// Every ternary raster operation on 2 x 2 bitmaps: source columns 0 1,
// destination rows 0 1, the pattern all 0 and then all 1 (black is 0,
// white is 1).  Bit (P << 2 | S << 1 | D) of the code is the result.
TEST(GdiRop3, TruthTableOnTwoByTwoBitmaps) {
    for (bool mono : {false, true}) {
        Canvas src(2, 2, mono), dst(2, 2, mono);
        SetPixel(src.dc, 0, 0, 0), SetPixel(src.dc, 0, 1, 0);
        for (int rop = 0; rop < 256; ++rop) {
            for (int p = 0; p < 2; ++p) {
                SetPixel(dst.dc, 0, 0, 0), SetPixel(dst.dc, 1, 0, 0);
                SetPixel(dst.dc, 0, 1, kWhite), SetPixel(dst.dc, 1, 1, kWhite);
                HBRUSH brush = static_cast<HBRUSH>(GetStockObject(p ? WHITE_BRUSH : BLACK_BRUSH));
                HGDIOBJ old = SelectObject(dst.dc, brush);
                ASSERT_TRUE(
                    BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, static_cast<DWORD>(rop) << 16));
                SelectObject(dst.dc, old);
                for (int d = 0; d < 2; ++d)
                    for (int s = 0; s < 2; ++s) {
                        bool want = (rop >> ((p << 2) | (s << 1) | d)) & 1;
                        EXPECT_EQ(GetPixel(dst.dc, s, d), want ? kWhite : 0u)
                            << "rop 0x" << std::hex << rop << " p" << p << " s" << s << " d" << d
                            << (mono ? " mono" : " colour");
                    }
            }
        }
    }
}

TEST(GdiBlt, MonochromeSourceTakesTheTargetsTextAndBackgroundColours) {
    Canvas mono(2, 1, true), colour(2, 1);
    SetPixel(mono.dc, 0, 0, 0);
    SetPixel(mono.dc, 1, 0, kWhite);
    SetTextColor(colour.dc, RGB(255, 0, 0));
    SetBkColor(colour.dc, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(colour.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(colour.dc, 1, 0), RGB(0, 0, 255));
    // Back to one bit: the source's background colour becomes white.
    SetBkColor(colour.dc, RGB(255, 0, 0));
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mono.dc, 1, 0), 0u);
}

TEST(GdiBlt, StretchDoublesPixelsAndDibSectionKeepsItsColourTable) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{};
    info.h = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    info.colors[0] = {0, 0, 255, 0}; // red
    info.colors[1] = {255, 0, 0, 0}; // blue
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    // Bottom-up: the first row in memory is the bottom one.
    static_cast<BYTE*>(bits)[0] = 0x40; // bottom row: red, blue
    static_cast<BYTE*>(bits)[4] = 0x80; // top row: blue, red
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    Canvas out(4, 4);
    ASSERT_TRUE(StretchBlt(out.dc, 0, 0, 4, 4, mem, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(out.dc, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(out.dc, 1, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(out.dc, 2, 2), RGB(0, 0, 255));
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<INT>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 1);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(dib));
}

TEST(GdiShapes, RectangleFillsInsideItsPenAndClipStopsDrawing) {
    Canvas c(10, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    ASSERT_TRUE(Rectangle(c.dc, 1, 1, 6, 6));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), 0u);             // the pen
    EXPECT_EQ(GetPixel(c.dc, 5, 5), 0u);             // right and bottom edge inside
    EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(255, 0, 0)); // the fill
    EXPECT_EQ(GetPixel(c.dc, 6, 6), kWhite);
    // Only the clip rectangle changes.
    IntersectClipRect(c.dc, 7, 0, 10, 10);
    RECT all{0, 0, 10, 10};
    FillRect(c.dc, &all, red);
    EXPECT_EQ(GetPixel(c.dc, 3, 8), CLR_INVALID); // outside the clip nothing is read
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetPixel(c.dc, 3, 8), kWhite);
    EXPECT_EQ(GetPixel(c.dc, 8, 8), RGB(255, 0, 0));
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(red));
}

TEST(GdiShapes, LineLeavesItsLastPointAndPolygonFillsItsInside) {
    Canvas c(12, 12);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 5, 0);
    EXPECT_EQ(GetPixel(c.dc, 4, 0), 0u);
    EXPECT_EQ(GetPixel(c.dc, 5, 0), kWhite);
    POINT curr{};
    GetCurrentPositionEx(c.dc, &curr);
    EXPECT_EQ(curr.x, 5);
    POINT tri[3] = {{2, 2}, {11, 2}, {2, 11}};
    HGDIOBJ old = SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Polygon(c.dc, tri, 3));
    EXPECT_EQ(GetPixel(c.dc, 3, 3), 0u);
    EXPECT_EQ(GetPixel(c.dc, 10, 10), kWhite);
    // A path filled the same way.
    BeginPath(c.dc);
    Rectangle(c.dc, 8, 8, 11, 11);
    EndPath(c.dc);
    ASSERT_TRUE(FillPath(c.dc));
    EXPECT_EQ(GetPixel(c.dc, 9, 9), 0u);
    SelectObject(c.dc, old);
}

TEST(GdiShapes, ArcsPiesAndEllipsesStayInTheirBox) {
    Canvas c(40, 40);
    HGDIOBJ old = SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Ellipse(c.dc, 0, 0, 20, 20));
    EXPECT_EQ(GetPixel(c.dc, 10, 10), 0u);     // filled
    EXPECT_EQ(GetPixel(c.dc, 1, 1), kWhite);   // the corner stays outside
    EXPECT_EQ(GetPixel(c.dc, 20, 10), kWhite); // right edge left out
    // A quarter pie from 3 o'clock to 12 o'clock: the upper right quarter.
    ASSERT_TRUE(Pie(c.dc, 20, 0, 40, 20, 40, 10, 30, 0));
    EXPECT_EQ(GetPixel(c.dc, 33, 6), 0u);
    EXPECT_EQ(GetPixel(c.dc, 26, 14), kWhite);
    // An arc is only its outline: the lower half of a circle.
    ASSERT_TRUE(Arc(c.dc, 0, 20, 20, 40, 0, 30, 20, 30));
    int ink = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            ink += GetPixel(c.dc, x, y) == 0 ? 1 : 0;
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, 60);
    EXPECT_EQ(GetPixel(c.dc, 10, 30), kWhite); // not filled
    EXPECT_EQ(GetPixel(c.dc, 10, 22), kWhite); // the upper half not drawn
    SelectObject(c.dc, old);
}

TEST(GdiText, ExtTextOutOpaqueAndClippedRectangles) {
    Canvas c(100, 30);
    HFONT font = MakeFont(-20);
    SelectObject(c.dc, font);
    SetBkColor(c.dc, RGB(0, 0, 255));
    RECT box{0, 0, 12, 30};
    // Opaque: the rectangle takes the background colour; clipped: no ink
    // outside it.
    ASSERT_TRUE(ExtTextOutW(c.dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWW", 4, nullptr));
    EXPECT_EQ(GetPixel(c.dc, 0, 29), RGB(0, 0, 255));
    int outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 12; x < 100; ++x)
            outside += GetPixel(c.dc, x, y) != kWhite ? 1 : 0;
    EXPECT_EQ(outside, 0);
    // Right alignment ends the text at x, and dx spaces the glyphs.
    RECT all{0, 0, 100, 30};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(c.dc, TRANSPARENT);
    SetTextAlign(c.dc, TA_RIGHT | TA_TOP);
    INT dx[2] = {30, 30};
    ASSERT_TRUE(ExtTextOutW(c.dc, 90, 0, 0, nullptr, u"ll", 2, dx));
    int left = 100, right = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (GetPixel(c.dc, x, y) == 0)
                left = std::min(left, x), right = std::max(right, x);
    EXPECT_GE(left, 30);
    EXPECT_LE(right, 90);
    EXPECT_GE(right - left, 30); // two glyphs 30 pixels apart
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);
    DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
}

TEST(GdiPalette, PaletteDisplaySwitchDecidesTheNearestColour) {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The default machine has a true-colour display.
    EXPECT_EQ(GetNearestColor(screen, 0x00FF3333), 0x00FF3333u);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    DeleteDC(screen);
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 3 * 4));
    lp->palVersion = 0x300, lp->palNumEntries = 4;
    lp->palPalEntry[2] = {10, 20, 30, 0};
    HPALETTE pal = CreatePalette(lp);
    std::free(lp);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(11, 19, 31)), 2u);
    PALETTEENTRY e{};
    EXPECT_EQ(GetPaletteEntries(pal, 2, 1, &e), 1u);
    EXPECT_EQ(e.peGreen, 20);
    EXPECT_TRUE(DeleteObject(pal));
}

TEST(GdiText, MetricsExtentsAndAbcWidthsAgree) {
    Canvas c(200, 40);
    HFONT font = MakeFont(-11);
    SelectObject(c.dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 11);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"Wall", 4, &size));
    EXPECT_EQ(size.cy, tm.tmHeight);
    ABC abc[4];
    ASSERT_TRUE(GetCharABCWidthsW(c.dc, u'a', u'd', abc));
    INT widths[4];
    ASSERT_TRUE(GetCharWidth32W(c.dc, u'a', u'd', widths));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(abc[i].abcA + static_cast<INT>(abc[i].abcB) + abc[i].abcC, widths[i]);
    SIZE w{}, a{}, l{};
    GetTextExtentPoint32W(c.dc, u"W", 1, &w);
    GetTextExtentPoint32W(c.dc, u"a", 1, &a);
    GetTextExtentPoint32W(c.dc, u"l", 1, &l);
    EXPECT_EQ(size.cx, w.cx + a.cx + 2 * l.cx);
    INT fit = 0;
    INT dx[4];
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, u"Wall", 4, w.cx + a.cx, &fit, dx, &size));
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(dx[3], size.cx);
    // Drawn text leaves ink inside its cell.
    SetBkMode(c.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(c.dc, 0, 0, u"Wall", 4));
    int ink = 0;
    for (int y = 0; y < tm.tmHeight; ++y)
        for (int x = 0; x < size.cx; ++x)
            ink += GetPixel(c.dc, x, y) == 0 ? 1 : 0;
    EXPECT_GT(ink, 10);
    EXPECT_EQ(GetPixel(c.dc, size.cx + 2, tm.tmAscent - 2), kWhite);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

struct DrawTextCase {
    const char16_t* text;
    UINT format;
    const char16_t* widthOf; // the rectangle is as wide as this text
    INT extraWidth;
    const char16_t* wantWidthOf; // the calculated width is this text's
    int lines;
};

TEST(GdiText, DrawTextLaysOutAgainstMeasuredExtents) {
    Canvas c(400, 200);
    HFONT font = MakeFont(-11);
    SelectObject(c.dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    auto extent = [&](std::u16string_view s) {
        SIZE sz{};
        GetTextExtentPoint32W(c.dc, reinterpret_cast<LPCWSTR>(s.data()), static_cast<INT>(s.size()),
                              &sz);
        return sz.cx;
    };
    const DrawTextCase cases[] = {
        {u"alpha beta gamma", DT_WORDBREAK, u"alpha beta", 1, u"alpha beta", 2},
        {u"alpha beta gamma", DT_WORDBREAK, u"alpha beta gamma", 0, u"alpha beta gamma", 1},
        {u"alpha\r\nbeta\ngamma", 0, u"alpha", 0, u"gamma", 3},
        {u"alpha\r\nbeta", DT_SINGLELINE, u"alpha beta", 0, u"alpha beta", 1},
        {u"&File", 0, u"File", 0, u"File", 1},
        {u"a&&b", 0, u"a&b", 0, u"a&b", 1},
        {u"&File", DT_NOPREFIX, u"&File", 0, u"&File", 1},
        {u"x\ty", DT_EXPANDTABS, u"x", 0, nullptr, 1},
        {u"unbreakable", DT_WORDBREAK, u"unb", 0, u"unbreakable", 1},
    };
    for (const DrawTextCase& k : cases) {
        RECT r{0, 0, extent(k.widthOf) + k.extraWidth, 0};
        INT h = DrawTextW(c.dc, k.text, -1, &r, k.format | DT_CALCRECT);
        std::string name(k.text, k.text + std::char_traits<char16_t>::length(k.text));
        EXPECT_EQ(h, k.lines * tm.tmHeight) << name;
        EXPECT_EQ(r.bottom, k.lines * tm.tmHeight) << name;
        LONG want =
            k.wantWidthOf != nullptr ? extent(k.wantWidthOf) : 8 * tm.tmAveCharWidth + extent(u"y");
        EXPECT_EQ(r.right, want) << name;
    }
    // A tab stop of 4 characters: from DrawTextExW's parameters, or from
    // bits 8 to 15 of DrawTextW's format (which then hold no other flag).
    char16_t tabbed[] = u"x\ty";
    DRAWTEXTPARAMS params{sizeof params, 4, 0, 0, 0};
    RECT r{0, 0, 300, 0};
    DrawTextExW(c.dc, tabbed, -1, &r, DT_EXPANDTABS | DT_TABSTOP | DT_CALCRECT, &params);
    EXPECT_EQ(r.right, 4 * tm.tmAveCharWidth + extent(u"y"));
    RECT drawn{0, 0, 300, 40};
    EXPECT_EQ(DrawTextW(c.dc, u"x\ty", -1, &drawn, DT_EXPANDTABS | DT_TABSTOP | (4u << 8)),
              tm.tmHeight);
    EXPECT_EQ(drawn.right, 300); // 0x400 was the tab length here, not DT_CALCRECT
    DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
}

TEST(GdiText, EllipsisShortensToTheRectangle) {
    Canvas c(400, 40);
    HFONT font = MakeFont(-11);
    SelectObject(c.dc, font);
    auto extent = [&](const char16_t* s) {
        SIZE sz{};
        GetTextExtentPoint32W(c.dc, s, static_cast<INT>(std::char_traits<char16_t>::length(s)),
                              &sz);
        return sz.cx;
    };
    struct {
        const char16_t* text;
        UINT flag;
        const char16_t* want;
    } cases[] = {
        {u"Hello world", DT_END_ELLIPSIS, u"Hello..."},
        {u"C:\\folder\\sub\\file.txt", DT_PATH_ELLIPSIS, u"C:\\...\\file.txt"},
        {u"one two three", DT_WORD_ELLIPSIS, u"one two..."},
        {u"short", DT_END_ELLIPSIS, u"short"},
    };
    for (const auto& k : cases) {
        char16_t buffer[64] = {};
        std::char_traits<char16_t>::copy(buffer, k.text,
                                         std::char_traits<char16_t>::length(k.text));
        RECT r{0, 0, extent(k.want), 20};
        DrawTextW(c.dc, buffer, -1, &r, DT_SINGLELINE | DT_MODIFYSTRING | k.flag);
        EXPECT_EQ(std::u16string(buffer), std::u16string(k.want));
    }
    DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
}

TEST(GdiText, PrefixUnderlinesItsCharacterAndVerticalCentreAnswersItsOffset) {
    Canvas c(100, 40);
    HFONT font = MakeFont(-11);
    SelectObject(c.dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    SIZE f{};
    GetTextExtentPoint32W(c.dc, u"F", 1, &f);
    RECT r{0, 0, 100, 40};
    INT h = DrawTextW(c.dc, u"&File", -1, &r, DT_SINGLELINE | DT_VCENTER);
    LONG top = (40 - tm.tmHeight) / 2;
    EXPECT_EQ(h, top + tm.tmHeight);
    for (LONG x = 0; x < f.cx; ++x)
        EXPECT_EQ(GetPixel(c.dc, x, top + tm.tmAscent + 1), 0u) << x;
    // With the prefix hidden no line is drawn.
    RECT all{0, 0, 100, 40};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(c.dc, u"&File", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_HIDEPREFIX);
    int dark = 0;
    for (LONG x = 0; x < f.cx; ++x)
        dark += GetPixel(c.dc, x, top + tm.tmAscent + 1) == 0 ? 1 : 0;
    EXPECT_LT(dark, f.cx);
    DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
}

TEST(GdiText, GlyphCacheFillsAndEmpties) {
    Canvas c(100, 20);
    HFONT font = MakeFont(-13);
    SelectObject(c.dc, font);
    zelp::platform::GdiFlushGlyphCaches();
    EXPECT_EQ(zelp::platform::GdiCachedGlyphCount(), 0u);
    TextOutW(c.dc, 0, 0, u"abcab", 5);
    EXPECT_EQ(zelp::platform::GdiCachedGlyphCount(), 3u);
    zelp::platform::GdiFlushGlyphCaches();
    EXPECT_EQ(zelp::platform::GdiCachedGlyphCount(), 0u);
    DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
}

// The ink of one character drawn at the origin of a fresh canvas, as rows of
// '#' and '.'.
std::string InkOf(const char16_t* face, LONG weight, char16_t ch) {
    Canvas c(40, 40);
    HFONT font = MakeFont(-16, face, weight);
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutW(c.dc, 2, 2, &ch, 1);
    std::string ink;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x)
            ink += GetPixel(c.dc, x, y) == kWhite ? '.' : '#';
        ink += '\n';
    }
    DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
    return ink;
}

// A dialog face has no Japanese characters: they come from the Japanese face
// it is linked to, not as the missing-glyph box (which is the same for every
// character), while its own characters keep its own glyphs.
TEST(GdiText, CharactersAFaceLacksComeFromItsLinkedFace) {
    for (LONG weight : {FW_NORMAL, FW_BOLD}) {
        SCOPED_TRACE(weight);
        const std::string chapter = InkOf(u"MS Shell Dlg", weight, u'章');
        const std::string ward = InkOf(u"MS Shell Dlg", weight, u'区');
        EXPECT_NE(chapter, ward);
        EXPECT_EQ(chapter, InkOf(u"MS UI Gothic", weight, u'章'));
        EXPECT_EQ(InkOf(u"MS Shell Dlg", weight, u'か'), InkOf(u"MS UI Gothic", weight, u'か'));
        EXPECT_EQ(InkOf(u"MS Shell Dlg", weight, u'A'), InkOf(u"Arial", weight, u'A'));
        EXPECT_NE(InkOf(u"MS Shell Dlg", weight, u'A'), InkOf(u"MS UI Gothic", weight, u'A'));
    }
    // Extents measure the linked glyphs too.
    Canvas c(200, 40);
    HFONT font = MakeFont(-16, u"MS Shell Dlg");
    SelectObject(c.dc, font);
    SIZE linked{};
    GetTextExtentPoint32W(c.dc, u"章区", 2, &linked);
    HFONT japanese = MakeFont(-16, u"MS UI Gothic");
    SelectObject(c.dc, japanese);
    SIZE own{};
    GetTextExtentPoint32W(c.dc, u"章区", 2, &own);
    EXPECT_EQ(linked.cx, own.cx);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteObject(japanese);
}

// Digits at the dialog sizes stand apart, regular and bold: every glyph of
// a number keeps a column of background to the next, so "100" reads as
// three digits and not as a one with a line through two joined zeros.
TEST(GdiText, DigitsOfANumberKeepBackgroundBetweenThem) {
    const struct {
        LONG height;
        LONG weight;
        const char16_t* text;
    } cases[] = {
        {-11, FW_NORMAL, u"100"},   // the dialog font, 8 points at 96 pixels an inch
        {-12, FW_NORMAL, u"100"},   // 9 points
        {-11, FW_NORMAL, u"2000"},  //
        {-12, FW_NORMAL, u"1000"},  //
        {-13, FW_NORMAL, u"100"},   // 10 points
        {-12, FW_NORMAL, u"0.50"},  // a length in inches
        {-11, FW_NORMAL, u"210.0"}, // and in millimetres
        {-11, FW_BOLD, u"100"},     // bold, as a title or a chosen value shows it
        {-11, FW_BOLD, u"1963"},    // bold digits that fill their cell
        {-11, FW_BOLD, u"4096"},    //
        {-11, FW_BOLD, u"8.33"},    //
        {-12, FW_BOLD, u"2023"},    //
        {-12, FW_BOLD, u"1943"},    //
        {-13, FW_BOLD, u"3693"},    //
        {-11, 600, u"63"},          // semibold
    };
    for (const auto& k : cases) {
        const std::u16string text(k.text);
        SCOPED_TRACE(testing::Message() << k.height << " " << k.weight << " "
                                        << std::string(text.begin(), text.end()));
        Canvas c(120, 30);
        HFONT font = MakeFont(k.height, u"MS Shell Dlg", k.weight);
        SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        ASSERT_TRUE(TextOutW(c.dc, 4, 4, text.c_str(), static_cast<int>(text.size())));
        // Columns with ink, left to right; runs of them are the glyphs seen.
        int runs = 0;
        bool in = false;
        std::string rows; // the ink, to show a failure
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 120; ++x)
                rows += GetPixel(c.dc, x, y) == kWhite ? '.' : '#';
            rows += '\n';
        }
        for (int x = 0; x < 120; ++x) {
            bool ink = false;
            for (int y = 0; y < 30 && !ink; ++y)
                ink = GetPixel(c.dc, x, y) != kWhite;
            runs += ink && !in ? 1 : 0;
            in = ink;
        }
        EXPECT_EQ(runs, static_cast<int>(text.size())) << rows;
        DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
    }
}

TEST(GdiObjects, SelectedObjectsAreNotDeletedAndSaveRestoresState) {
    Canvas c(4, 4);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(c.dc, b);
    EXPECT_FALSE(DeleteObject(b));
    INT saved = SaveDC(c.dc);
    SetTextColor(c.dc, RGB(9, 9, 9));
    SelectObject(c.dc, old);
    EXPECT_TRUE(RestoreDC(c.dc, saved));
    EXPECT_EQ(GetTextColor(c.dc), 0u);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), b);
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(c.dc), OBJ_MEMDC);
    // A bitmap lives in one memory context at a time.
    HDC other = CreateCompatibleDC(c.dc);
    EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);
    DeleteDC(other);
}

} // namespace

} // namespace gdi_user_test
