// The page picture check: calls drawn through the driver into the job
// stream, the stream drawn back into a raster, and the result compared with
// the engine's own drawing of the same calls on a bitmap.  Tolerance: every
// colour byte within 8 of the engine's on at least 99.5% of the pixels (for
// paths and glyphs, whose edges the two rasterize apart, 99%).
#include "graphics/gr_band.h"
#include "graphics/gr_glyph.h"
#include "graphics/gr_hooks.h"
#include "graphics/gr_path.h"
#include "graphics/jobdecode/job_render.h"
#include "tests/graphics/raster_fixture.h"
#include "tests/platform/gdi/gdi_test_support.h"

#include <cstdio>
#include <fstream>

namespace render_test {

namespace {

using zelp::test::EngBitmap;

// The share of pixels of the raster that match the engine's 24-bit bitmap.
double Agreement(const zelp::jobdecode::JobRaster& raster, const EngBitmap& engine) {
    std::size_t same = 0;
    for (LONG y = 0; y < engine.cy(); ++y) {
        for (LONG x = 0; x < engine.cx(); ++x) {
            const ULONG v = engine.Get(x, y); // 0x00RRGGBB
            const std::uint8_t* p =
                raster.rgb.data() + (static_cast<std::size_t>(y) * raster.width + x) * 3;
            const int d0 = std::abs(p[0] - static_cast<int>(v >> 16 & 0xFF));
            const int d1 = std::abs(p[1] - static_cast<int>(v >> 8 & 0xFF));
            const int d2 = std::abs(p[2] - static_cast<int>(v & 0xFF));
            same += d0 <= 8 && d1 <= 8 && d2 <= 8 ? 1 : 0;
        }
    }
    return static_cast<double>(same) / (static_cast<double>(engine.cx()) * engine.cy());
}

class RenderTest : public RasterTest {
  protected:
    void SetUp() override {
        RasterTest::SetUp();
        for (ULONG i = 0; i < 256; ++i) {
            colours[i] = (i * 0x010305u) & 0xFFFFFF;
        }
        indexed = EngCreatePalette(PAL_INDEXED, 256, colours, 0, 0, 0);
        bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
        xlate = zelp::platform::GdiCreateXlate(indexed, bgr);
        for (LONG y = 0; y < photo.cy(); ++y) {
            for (LONG x = 0; x < photo.cx(); ++x) {
                photo.Set(x, y,
                          static_cast<ULONG>(x * 20) << 16 | static_cast<ULONG>(y * 20) << 8 |
                              0x40);
            }
        }
        for (LONG y = 0; y < chart.cy(); ++y) {
            for (LONG x = 0; x < chart.cx(); ++x) {
                chart.Set(x, y, static_cast<ULONG>((x + y * 4) * 13 % 256));
            }
        }
        blue = zelp::platform::GdiCreateSolidBrush(0x0000FF, 0xFF0000);
        green = zelp::platform::GdiCreateSolidBrush(0x00C000, 0x00C000);
    }
    void TearDown() override {
        zelp::platform::GdiDeleteBrush(blue);
        zelp::platform::GdiDeleteBrush(green);
        zelp::platform::GdiDeleteXlate(xlate);
        EngDeletePalette(indexed);
        EngDeletePalette(bgr);
        RasterTest::TearDown();
    }
    // The calls of the test page, moved up by dy, on a target.
    void DrawCalls(SURFOBJ* target, LONG dy, bool engine) {
        auto blt = [&](SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* x, RECTL rect, BRUSHOBJ* brush,
                       ROP4 rop) {
            rect.top -= dy;
            rect.bottom -= dy;
            POINTL from{0, 0};
            const BOOL ok = engine ? EngBitBlt(target, src, nullptr, clip, x, &rect, &from, nullptr,
                                               brush, nullptr, rop)
                                   : DrvBitBlt(target, src, nullptr, clip, x, &rect, &from, nullptr,
                                               brush, nullptr, rop);
            EXPECT_TRUE(ok);
        };
        blt(nullptr, nullptr, nullptr, RECTL{5, 5, 60, 40}, nullptr, 0x0000);
        blt(nullptr, nullptr, nullptr, RECTL{10, 10, 50, 30}, blue, 0xF0F0);
        RECTL clipRect{0, 50, 40, 70};
        CLIPOBJ* clip = zelp::platform::GdiCreateClip(&clipRect, 1);
        clipRect.top -= dy;
        clipRect.bottom -= dy;
        CLIPOBJ* moved = zelp::platform::GdiCreateClip(&clipRect, 1);
        blt(nullptr, moved, nullptr, RECTL{20, 45, 70, 90}, green, 0xF0F0);
        EngDeleteClip(clip);
        EngDeleteClip(moved);
        blt(photo.so(), nullptr, nullptr, RECTL{2, 100, 14, 108}, nullptr, 0xCCCC);
        RECTL to{30, 100, 62, 132};
        to.top -= dy;
        to.bottom -= dy;
        RECTL from{0, 0, 8, 8};
        const BOOL ok = engine ? EngStretchBlt(target, chart.so(), nullptr, nullptr, xlate, nullptr,
                                               nullptr, &to, &from, nullptr, COLORONCOLOR)
                               : DrvStretchBlt(target, chart.so(), nullptr, nullptr, xlate, nullptr,
                                               nullptr, &to, &from, nullptr, COLORONCOLOR);
        EXPECT_TRUE(ok);
    }
    zelp::jobdecode::JobRaster Render(LONG width, LONG height) {
        std::vector<BYTE> stream = Flushed();
        zelp::jobdecode::JobRaster raster;
        std::string why;
        EXPECT_TRUE(zelp::jobdecode::JobRenderPage(stream.data(), stream.size(), 1, &raster, &why))
            << why;
        EXPECT_EQ(raster.width, static_cast<std::uint32_t>(width));
        EXPECT_EQ(raster.height, static_cast<std::uint32_t>(height));
        return raster;
    }

    ULONG colours[256];
    HPALETTE indexed = nullptr;
    HPALETTE bgr = nullptr;
    XLATEOBJ* xlate = nullptr;
    EngBitmap photo{12, 8, BMF_24BPP, false};
    EngBitmap chart{8, 8, BMF_8BPP};
    BRUSHOBJ* blue = nullptr;
    BRUSHOBJ* green = nullptr;
};

TEST_F(RenderTest, VectorPageMatchesTheEngine) {
    constexpr LONG kWidth = 80, kHeight = 140;
    EngBitmap engine(kWidth, kHeight, BMF_24BPP);
    RECTL all{0, 0, kWidth, kHeight};
    EngEraseSurface(engine.so(), &all, 0xFFFFFF);
    DrawCalls(engine.so(), 0, true);
    ASSERT_NE(GrWritePageStartRecord(channel, kWidth, kHeight, 600, 600), nullptr);
    DrawCalls(surface, 0, false);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    const zelp::jobdecode::JobRaster raster = Render(kWidth, kHeight);
    ASSERT_FALSE(raster.rgb.empty());
    EXPECT_GE(Agreement(raster, engine), 0.995);
    // Spot checks: black border, blue inside, green only inside the clip.
    auto at = [&](LONG x, LONG y) {
        const std::uint8_t* p = raster.rgb.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
        return static_cast<ULONG>(p[0]) << 16 | p[1] << 8 | p[2];
    };
    EXPECT_EQ(at(6, 6), 0x000000u);
    EXPECT_EQ(at(20, 20), 0x0000FFu);
    EXPECT_EQ(at(30, 60), 0x00C000u);
    EXPECT_EQ(at(50, 60), 0xFFFFFFu);
    // The picture as a PNG file.
    const std::string png = std::string(::testing::TempDir()) + "render_test_page.png";
    std::string why;
    ASSERT_TRUE(zelp::jobdecode::JobWritePng(raster, png, &why)) << why;
    std::ifstream in(png, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::remove(png.c_str());
}

TEST_F(RenderTest, ImagePrintPageMatchesTheEngine) {
    constexpr LONG kWidth = 4960, kHeight = 600; // bands of 512 rows: two bands
    pdev->imagePrint = 1;
    pdev->colorProcess = 2;
    pdev->color = 2;
    pdev->surfaceWidth = kWidth;
    pdev->surfaceHeight = kHeight;
    HSURF handle = DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev));
    ASSERT_NE(handle, nullptr);
    SURFOBJ* band = EngLockSurface(handle);
    ASSERT_NE(GrWritePageStartRecord(channel, kWidth, kHeight, 600, 600), nullptr);
    POINTL origin{};
    ASSERT_TRUE(GrStartBands(pdev, band, &origin));
    BOOL done = FALSE;
    int bands = 0;
    while (!done) {
        DrawCalls(band, origin.y, false);
        ASSERT_TRUE(GrNextBand(pdev, band, &origin, &done));
        ++bands;
    }
    EXPECT_EQ(bands, 2);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
    const zelp::jobdecode::JobRaster raster = Render(kWidth, kHeight);
    ASSERT_FALSE(raster.rgb.empty());
    EngBitmap engine(kWidth, kHeight, BMF_24BPP);
    RECTL all{0, 0, kWidth, kHeight};
    EngEraseSurface(engine.so(), &all, 0xFFFFFF);
    DrawCalls(engine.so(), 0, true);
    EXPECT_GE(Agreement(raster, engine), 0.995);
}

POINTFIX Fix(double x, double y) {
    return POINTFIX{static_cast<FIX>(x * 16), static_cast<FIX>(y * 16)};
}

// A page of paths and downloaded text: a pentagram filled by the alternate
// rule (its middle stays white), a curved blob filled by the winding rule,
// an open polyline with a cosmetic pen, a wide stroke, and "Hi" as glyph
// bitmaps; drawn through the hooks and by the engine.
TEST_F(RenderTest, PathsAndGlyphTextMatchTheEngine) {
    constexpr LONG kWidth = 160, kHeight = 120;
    pdev->resolution = 600;
    pdev->osVersion.dwMajorVersion = 10;
    pdev->textAsBitmap = 1;
    pdev->clipCache = GrCreateClipCache(pdev);
    ASSERT_NE(pdev->clipCache, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -28;
    lf.lfWeight = FW_NORMAL;
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"DejaVu Sans", 11);
    FONTOBJ* font = zelp::platform::GdiCreateFont(lf);
    ASSERT_NE(font, nullptr);
    STROBJ* str = zelp::platform::GdiCreateString(font, u"Hi", POINTL{100, 100});
    ASSERT_NE(str, nullptr);
    BRUSHOBJ* black = zelp::platform::GdiCreateSolidBrush(0x000000, 0x000000);

    auto draw = [&](SURFOBJ* target, bool engine) {
        PATHOBJ* star = EngCreatePath();
        PATHOBJ_bMoveTo(star, Fix(40, 5));
        POINTFIX starPoints[] = {Fix(63.5, 77.4), Fix(2, 32.6), Fix(78, 32.6), Fix(16.5, 77.4)};
        PATHOBJ_bPolyLineTo(star, starPoints, 4);
        PATHOBJ_bCloseFigure(star);
        PATHOBJ* blob = EngCreatePath();
        PATHOBJ_bMoveTo(blob, Fix(90, 40));
        POINTFIX curves[] = {Fix(90, 10),  Fix(150, 10), Fix(150, 40),
                             Fix(150, 70), Fix(90, 70),  Fix(90, 40)};
        PATHOBJ_bPolyBezierTo(blob, curves, 6);
        PATHOBJ_bCloseFigure(blob);
        PATHOBJ* line = EngCreatePath();
        PATHOBJ_bMoveTo(line, Fix(5.5, 90.5));
        POINTFIX linePoints[] = {Fix(60.5, 90.5), Fix(60.5, 115.5), Fix(85.5, 100.5)};
        PATHOBJ_bPolyLineTo(line, linePoints, 3);
        PATHOBJ* wide = EngCreatePath();
        PATHOBJ_bMoveTo(wide, Fix(10, 105));
        POINTFIX widePoints[] = {Fix(45, 105)};
        PATHOBJ_bPolyLineTo(wide, widePoints, 1);
        LINEATTRS cosmetic{};
        LINEATTRS thick{};
        thick.fl = LA_GEOMETRIC;
        thick.elWidth.e = 6;
        thick.iEndCap = ENDCAP_ROUND;
        thick.iJoin = JOIN_ROUND;
        thick.eMiterLimit = 10;
        // The same five calls to the engine or to the driver's hooks.
        const auto fillPath = engine ? EngFillPath : DrvFillPath;
        const auto strokePath = engine ? EngStrokePath : DrvStrokePath;
        const auto textOut = engine ? EngTextOut : DrvTextOut;
        EXPECT_TRUE(fillPath(target, star, nullptr, blue, nullptr, 0x0D0D, FP_ALTERNATEMODE));
        EXPECT_TRUE(fillPath(target, blob, nullptr, green, nullptr, 0x0D0D, FP_WINDINGMODE));
        EXPECT_TRUE(strokePath(target, line, nullptr, nullptr, black, nullptr, &cosmetic, 0x0D0D));
        EXPECT_TRUE(strokePath(target, wide, nullptr, nullptr, blue, nullptr, &thick, 0x0D0D));
        EXPECT_TRUE(
            textOut(target, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D));
        EngDeletePath(star);
        EngDeletePath(blob);
        EngDeletePath(line);
        EngDeletePath(wide);
    };
    EngBitmap engine(kWidth, kHeight, BMF_24BPP);
    RECTL all{0, 0, kWidth, kHeight};
    EngEraseSurface(engine.so(), &all, 0xFFFFFF);
    draw(engine.so(), true);
    ASSERT_NE(GrWritePageStartRecord(channel, kWidth, kHeight, 600, 600), nullptr);
    draw(surface, false);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    const zelp::jobdecode::JobRaster raster = Render(kWidth, kHeight);
    ASSERT_FALSE(raster.rgb.empty());
    EXPECT_GE(Agreement(raster, engine), 0.99);
    auto at = [&](LONG x, LONG y) {
        const std::uint8_t* p = raster.rgb.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
        return static_cast<ULONG>(p[0]) << 16 | p[1] << 8 | p[2];
    };
    EXPECT_EQ(at(40, 45), 0xFFFFFFu); // the pentagram's middle, alternate rule
    EXPECT_EQ(at(40, 15), 0x0000FFu); // its top point
    EXPECT_EQ(at(120, 40), 0x00C000u);
    EXPECT_EQ(at(30, 90), 0x000000u);  // the cosmetic line
    EXPECT_EQ(at(30, 107), 0x0000FFu); // the wide one, 6 pixels across
    EXPECT_EQ(at(30, 112), 0xFFFFFFu);
    // Ink of the text where the engine has it.
    std::size_t textInk = 0, engineInk = 0;
    for (LONG y = 70; y < kHeight; ++y) {
        for (LONG x = 95; x < kWidth; ++x) {
            textInk += at(x, y) == 0 ? 1 : 0;
            engineInk += engine.Get(x, y) == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(engineInk, 50u);
    EXPECT_NEAR(static_cast<double>(textInk), static_cast<double>(engineInk), engineInk * 0.1 + 4);
    zelp::platform::GdiDeleteBrush(black);
    zelp::platform::GdiDeleteString(str);
    zelp::platform::GdiDeleteFont(font);
    GrClearGlyphCache(pdev);
    GrFreeClipCache(pdev, pdev->clipCache);
    pdev->clipCache = nullptr;
}

// A wide pen ends and turns as the job names it: an open L of a pen 8
// pixels wide, from (10.25, 20.25) right to (40.25, 20.25) and down to
// (40.25, 50.25) (no pixel centre on an edge), drawn through the hooks with each cap and join, and
// by the engine. A square end reaches 4 pixels past the line's start (a round one does not reach
// its corner, a butt end not past the start); a mitred corner fills the outer corner of the turn, a
// round or bevelled one leaves it white.
struct PenCase {
    const char* name;
    ULONG cap, join;
    bool capCorner, beforeStart, outerCorner; // (6, 16), (8, 20), (43, 16) inked
};
const PenCase kPenCases[] = {
    {"Round", ENDCAP_ROUND, JOIN_ROUND, false, true, false},
    {"SquareMitred", ENDCAP_SQUARE, JOIN_MITER, true, true, true},
    {"ButtBevelled", ENDCAP_BUTT, JOIN_BEVEL, false, false, false},
    {"SquareBevelled", ENDCAP_SQUARE, JOIN_BEVEL, true, true, false},
};

class PenRenderTest : public RenderTest, public ::testing::WithParamInterface<PenCase> {};

TEST_P(PenRenderTest, WidePensEndAndTurnAsTheJobNamesThem) {
    constexpr LONG kSide = 60;
    const PenCase& c = GetParam();
    auto draw = [&](SURFOBJ* target, bool engine) {
        PATHOBJ* l = EngCreatePath();
        PATHOBJ_bMoveTo(l, Fix(10.25, 20.25));
        POINTFIX points[] = {Fix(40.25, 20.25), Fix(40.25, 50.25)};
        PATHOBJ_bPolyLineTo(l, points, 2);
        LINEATTRS pen{};
        pen.fl = LA_GEOMETRIC;
        pen.elWidth.e = 8;
        pen.iEndCap = c.cap;
        pen.iJoin = c.join;
        pen.eMiterLimit = 10;
        const auto strokePath = engine ? EngStrokePath : DrvStrokePath;
        EXPECT_TRUE(strokePath(target, l, nullptr, nullptr, blue, nullptr, &pen, 0x0D0D));
        EngDeletePath(l);
    };
    EngBitmap engine(kSide, kSide, BMF_24BPP);
    RECTL all{0, 0, kSide, kSide};
    EngEraseSurface(engine.so(), &all, 0xFFFFFF);
    draw(engine.so(), true);
    ASSERT_NE(GrWritePageStartRecord(channel, kSide, kSide, 600, 600), nullptr);
    draw(surface, false);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    const zelp::jobdecode::JobRaster raster = Render(kSide, kSide);
    ASSERT_FALSE(raster.rgb.empty());
    auto inked = [&](LONG x, LONG y) {
        const std::uint8_t* p = raster.rgb.data() + (static_cast<std::size_t>(y) * kSide + x) * 3;
        return p[0] == 0 && p[1] == 0 && p[2] == 0xFF;
    };
    auto engineInked = [&](LONG x, LONG y) { return engine.Get(x, y) == 0x0000FFu; };
    EXPECT_EQ(inked(6, 16), c.capCorner);
    EXPECT_EQ(inked(8, 20), c.beforeStart);
    EXPECT_EQ(inked(43, 16), c.outerCorner);
    // the engine draws the same pen so
    EXPECT_EQ(engineInked(6, 16), c.capCorner);
    EXPECT_EQ(engineInked(8, 20), c.beforeStart);
    EXPECT_EQ(engineInked(43, 16), c.outerCorner);
    EXPECT_GE(Agreement(raster, engine), 0.99);
}

INSTANTIATE_TEST_SUITE_P(Pens, PenRenderTest, ::testing::ValuesIn(kPenCases),
                         [](const ::testing::TestParamInfo<PenCase>& info) {
                             return std::string(info.param.name);
                         });

// Records the hooks seldom write, made by hand: a clip to a path, a dashed
// one-pixel pen (its first dash in the mask's top bits) with and without a
// line-style offset, and an uncached glyph of raw rows.
TEST_F(RenderTest, PathClipDashesAndUncachedGlyphs) {
    constexpr LONG kSide = 40;
    ASSERT_NE(GrWritePageStartRecord(channel, kSide, kSide, 600, 600), nullptr);
    PATHOBJ* triangle = EngCreatePath();
    PATHOBJ_bMoveTo(triangle, Fix(0, 0));
    POINTFIX corners[] = {Fix(40, 0), Fix(0, 40)};
    PATHOBJ_bPolyLineTo(triangle, corners, 2);
    PATHOBJ_bCloseFigure(triangle);
    ASSERT_NE(GrWritePathRecord(pdev, triangle, kPathClip), nullptr);
    const RECTL page{0, 0, kSide, kSide};
    ASSERT_NE(GrWriteRectRecord(channel, &page, &page, kRectFilled), nullptr);
    ASSERT_NE(GrWriteClipResetRecord(channel), nullptr);
    ASSERT_NE(GrWritePenRecord(channel, 1, 0xFFFF0000, 1), nullptr); // 16 on, 16 off
    PATHOBJ* line = EngCreatePath();
    PATHOBJ_bMoveTo(line, Fix(0, 38.5));
    POINTFIX end[] = {Fix(40, 38.5)};
    PATHOBJ_bPolyLineTo(line, end, 1);
    ASSERT_NE(GrWritePathRecord(pdev, line, kPathStroke), nullptr);
    // The same dashes started half their length on: a gap first.
    ASSERT_NE(GrWriteLineStyleRecord(channel, 16), nullptr);
    PATHOBJ* shifted = EngCreatePath();
    PATHOBJ_bMoveTo(shifted, Fix(0, 36.5));
    POINTFIX shiftedEnd[] = {Fix(40, 36.5)};
    PATHOBJ_bPolyLineTo(shifted, shiftedEnd, 1);
    ASSERT_NE(GrWritePathRecord(pdev, shifted, kPathStroke), nullptr);
    EngDeletePath(shifted);
    const BYTE rows[4] = {0xF0, 0x0F, 0, 0};
    const RECTL box{30, 20, 38, 22};
    ASSERT_NE(
        GrWriteGlyphRecord(channel, FALSE, &box, 0, 7, 30, 20, 30, 20, 8, 2, rows, 4, 2, kGlyphRaw),
        nullptr);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    EngDeletePath(triangle);
    EngDeletePath(line);
    const zelp::jobdecode::JobRaster raster = Render(kSide, kSide);
    ASSERT_FALSE(raster.rgb.empty());
    auto black = [&](LONG x, LONG y) {
        return raster.rgb[(static_cast<std::size_t>(y) * kSide + x) * 3] == 0;
    };
    EXPECT_TRUE(black(5, 5));    // inside the clip triangle
    EXPECT_FALSE(black(30, 30)); // outside it
    EXPECT_TRUE(black(3, 38));   // the first dash
    EXPECT_FALSE(black(20, 38)); // the gap
    EXPECT_TRUE(black(35, 38));  // the second dash
    EXPECT_FALSE(black(3, 36));  // the shifted dashes: the gap first
    EXPECT_TRUE(black(20, 36));
    EXPECT_TRUE(black(30, 20)); // the glyph's rows: 0xF0, then 0x0F
    EXPECT_FALSE(black(34, 20));
    EXPECT_FALSE(black(30, 21));
    EXPECT_TRUE(black(37, 21));
}

TEST_F(RenderTest, MissingPagesAndBrokenStreamsAreErrors) {
    zelp::jobdecode::JobRaster raster;
    std::string why;
    EXPECT_FALSE(zelp::jobdecode::JobRenderPage(nullptr, 0, 1, &raster, &why));
    EXPECT_NE(why.find("no page 1"), std::string::npos) << why;
    ASSERT_NE(GrWritePageStartRecord(channel, 10, 10, 600, 600), nullptr);
    std::vector<BYTE> stream = Flushed();
    EXPECT_FALSE(zelp::jobdecode::JobRenderPage(stream.data(), stream.size(), 2, &raster, &why));
    stream.resize(stream.size() - 2); // the record cut short
    EXPECT_FALSE(zelp::jobdecode::JobRenderPage(stream.data(), stream.size(), 1, &raster, &why));
    ASSERT_NE(GrWritePageStartRecord(channel, 100000, 100000, 600, 600), nullptr);
    stream = Flushed();
    EXPECT_FALSE(zelp::jobdecode::JobRenderPage(stream.data(), stream.size(), 1, &raster, &why));
    EXPECT_NE(why.find("cannot be drawn"), std::string::npos) << why;
}

} // namespace

} // namespace render_test
