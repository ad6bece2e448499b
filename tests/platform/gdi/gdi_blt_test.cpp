// The engine's bitmap operations on small bitmaps: formats, colour
// translation, raster operations, masks, brushes, clipping and stretching.
#include "gdi_test_support.h"

using namespace zelp::test;
using namespace zelp::platform;

namespace gdi_blt_test {

namespace {

struct FormatCase {
    ULONG format;
    bool topDown;
    ULONG value;
    std::vector<BYTE> firstRowInMemory; // the 3 x 2 bitmap's first row in memory
};

TEST(GdiSurface, FormatsKeepPixelsWhereWindowsKeepsThem) {
    // The bitmap is erased to 0, then pixel (1, 0) of the top row gets value.
    const FormatCase table[] = {
        {BMF_1BPP, true, 1, {0x40, 0, 0, 0}},
        {BMF_4BPP, true, 0xA, {0x0A, 0, 0, 0}},
        {BMF_8BPP, true, 0x7F, {0, 0x7F, 0, 0}},
        {BMF_16BPP, true, 0x1234, {0, 0, 0x34, 0x12, 0, 0, 0, 0}},
        {BMF_24BPP, true, 0x112233, {0, 0, 0, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0}},
        {BMF_32BPP, true, 0x11223344, {0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}},
        {BMF_8BPP, false, 0x7F, {0, 0, 0, 0}}, // bottom-up: the top row is last in memory
        {BMF_24BPP, false, 0x112233, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const FormatCase& c : table) {
        EngBitmap bm(3, 2, c.format, c.topDown);
        ASSERT_NE(bm.so(), nullptr);
        bm.Set(1, 0, c.value);
        const BYTE* mem = static_cast<const BYTE*>(bm.so()->pvBits);
        size_t stride = static_cast<size_t>(std::abs(bm.so()->lDelta));
        EXPECT_EQ(stride % 4, 0u);
        EXPECT_EQ(bm.so()->cjBits, stride * 2);
        EXPECT_EQ(std::vector<BYTE>(mem, mem + stride), c.firstRowInMemory) << c.format;
        EXPECT_EQ(bm.Get(1, 0), c.value);
        EXPECT_EQ(bm.so()->lDelta < 0, !c.topDown);
        EXPECT_EQ(bm.so()->fjBitmap & BMF_TOPDOWN, c.topDown ? BMF_TOPDOWN : 0u);
    }
}

TEST(GdiSurface, BadRequestsGiveNoBitmap) {
    EXPECT_EQ(EngCreateBitmap({0, 4}, 0, BMF_8BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap({4, 4}, 0, 99, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap({4, 4}, 2, BMF_8BPP, 0, nullptr),
              nullptr); // row shorter than 4 pixels
    EXPECT_EQ(EngCreateBitmap({0x7FFFFFFF, 0x7FFFFFFF}, 0, BMF_32BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(0x1234)), nullptr);
    EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(0x1234)));
}

TEST(GdiSurface, CallerBitsAndStride) {
    BYTE bits[2 * 8] = {};
    HBITMAP hbm = EngCreateBitmap({2, 2}, 8, BMF_8BPP, BMF_TOPDOWN, bits);
    ASSERT_NE(hbm, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    RECTL r{1, 1, 2, 2};
    EXPECT_TRUE(EngEraseSurface(so, &r, 0x55));
    EXPECT_EQ(bits[9], 0x55);
    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(hbm)));
}

// With pattern 0xF0, source 0xCC and target 0xAA every ternary operation
// gives its own code.
TEST(GdiBlt, EveryTernaryRasterOperation) {
    EngBitmap src(1, 1, BMF_8BPP), dst(1, 1, BMF_8BPP);
    src.Set(0, 0, 0xCC);
    BRUSHOBJ* brush = GdiCreateSolidBrush(0xF0, 0);
    for (ULONG rop = 0; rop < 256; ++rop) {
        dst.Set(0, 0, 0xAA);
        RECTL r{0, 0, 1, 1};
        POINTL s{0, 0};
        ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &r, &s, nullptr, brush,
                              nullptr, rop | (rop << 8)));
        EXPECT_EQ(dst.Get(0, 0), rop) << std::hex << rop;
    }
    GdiDeleteBrush(brush);
}

// The ternary operation of one pixel, bit by bit, as the reference.
ULONG RopReference(ULONG rop, ULONG p, ULONG s, ULONG d, int bits) {
    ULONG out = 0;
    for (int b = 0; b < bits; ++b) {
        const ULONG index = ((p >> b) & 1u) << 2 | ((s >> b) & 1u) << 1 | ((d >> b) & 1u);
        out |= ((rop >> index) & 1u) << b;
    }
    return out;
}

// Every ternary operation at every pixel format, on bitmaps of odd sizes at
// offsets that put source, mask and target pixels at different places in
// their bytes (and, for the second case, at the same places), with a
// pattern brush and a mask choosing another operation: each pixel as the
// reference computes it, the pixels outside the target rectangle untouched;
// a stretch of the same size draws the same.
TEST(GdiBlt, RowOperationsMatchThePixelReference) {
    struct Place {
        POINTL source, target, mask;
    };
    const Place places[] = {{{1, 2}, {3, 1}, {2, 0}}, {{8, 0}, {0, 1}, {0, 0}}};
    const LONG width = 11, height = 3, cx = 21, cy = 5;
    std::uint32_t seed = 12345;
    auto random = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP}) {
        EngBitmap src(cx, cy, format), dst(cx, cy, format), mask(cx, cy, BMF_1BPP);
        EngBitmap tile(3, 2, format);
        const int bits = src.Bits();
        const ULONG valueMask = bits == 32 ? ~0u : (1u << bits) - 1u;
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x)
                src.Set(x, y, random() & valueMask), mask.Set(x, y, random() & 1u);
        for (LONG y = 0; y < 2; ++y)
            for (LONG x = 0; x < 3; ++x)
                tile.Set(x, y, random() & valueMask);
        BRUSHOBJ* brush = GdiCreatePatternBrush(tile.so(), nullptr, dst.so());
        ASSERT_NE(brush, nullptr);
        std::vector<std::vector<ULONG>> before(static_cast<size_t>(cy));
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x)
                before[static_cast<size_t>(y)].push_back(random() & valueMask);
        for (const Place& at : places) {
            for (const bool stretch : {false, true}) {
                for (ULONG rop = 0; rop < 256; ++rop) {
                    const ULONG back = rop ^ 0x5A; // another operation where the mask is 0
                    for (LONG y = 0; y < cy; ++y)
                        for (LONG x = 0; x < cx; ++x)
                            dst.Set(x, y, before[static_cast<size_t>(y)][static_cast<size_t>(x)]);
                    RECTL r{at.target.x, at.target.y, at.target.x + width, at.target.y + height};
                    POINTL s = at.source, m = at.mask, origin{0, 0};
                    RECTL from{s.x, s.y, s.x + width, s.y + height};
                    ASSERT_TRUE(stretch ? EngStretchBltROP(dst.so(), src.so(), mask.so(), nullptr,
                                                           nullptr, nullptr, nullptr, &r, &from, &m,
                                                           COLORONCOLOR, brush, rop | (back << 8))
                                        : EngBitBlt(dst.so(), src.so(), mask.so(), nullptr, nullptr,
                                                    &r, &s, &m, brush, &origin, rop | (back << 8)));
                    for (LONG y = 0; y < cy; ++y) {
                        for (LONG x = 0; x < cx; ++x) {
                            const ULONG d = before[static_cast<size_t>(y)][static_cast<size_t>(x)];
                            ULONG want = d;
                            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                                const LONG dx = x - r.left, dy = y - r.top;
                                const ULONG pick = mask.Get(m.x + dx, m.y + dy) ? rop : back;
                                want = RopReference(pick, tile.Get(x % 3, y % 2),
                                                    src.Get(s.x + dx, s.y + dy), d, bits);
                            }
                            ASSERT_EQ(dst.Get(x, y), want)
                                << "format " << format << " rop 0x" << std::hex << rop << " at "
                                << std::dec << x << "," << y << " target " << at.target.x
                                << (stretch ? " stretched" : "");
                        }
                    }
                }
            }
        }
        GdiDeleteBrush(brush);
    }
}

// Every bit of a pixel of the format.
ULONG ValueMask(ULONG format) {
    switch (format) {
    case BMF_1BPP:
        return 0x1u;
    case BMF_4BPP:
        return 0xFu;
    case BMF_8BPP:
        return 0xFFu;
    case BMF_16BPP:
        return 0xFFFFu;
    case BMF_24BPP:
        return 0xFFFFFFu;
    default:
        return 0xFFFFFFFFu;
    }
}

// A source of every pixel format copied and combined (SRCINVERT) onto a
// target of every format through the translation of their palettes, at
// offsets that put the pixels at different places in their bytes: each
// pixel is the translation of its source pixel, as the translation gives it
// pixel by pixel, and the pixels outside the rectangle stay as they were.
// The sources have runs of one value and single pixels.
TEST(GdiBlt, TranslatedSourceRowsMatchThePixelReference) {
    std::uint32_t seed = 777;
    auto random = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    std::vector<ULONG> colours(256);
    for (ULONG& c : colours)
        c = random() & 0xFFFFFFu;
    struct Format {
        ULONG format;
        HPALETTE palette;
    };
    const Format formats[] = {
        {BMF_1BPP, EngCreatePalette(PAL_INDEXED, 2, colours.data(), 0, 0, 0)},
        {BMF_4BPP, EngCreatePalette(PAL_INDEXED, 16, colours.data() + 2, 0, 0, 0)},
        {BMF_8BPP, EngCreatePalette(PAL_INDEXED, 256, colours.data(), 0, 0, 0)},
        {BMF_16BPP, EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F)},
        {BMF_24BPP, EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0)},
        {BMF_32BPP, EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0)},
    };
    const LONG cx = 23, cy = 4;
    const RECTL r{3, 1, 20, 3};
    for (const POINTL from : {POINTL{5, 2}, POINTL{4, 1}})
        for (const Format& in : formats) {
            EngBitmap src(cx, cy, in.format);
            const ULONG inMask = ValueMask(in.format);
            for (LONG y = 0; y < cy; ++y) {
                ULONG v = random() & inMask;
                for (LONG x = 0; x < cx; ++x) {
                    if (random() % 3 == 0) // a new value; otherwise the run goes on
                        v = random() & inMask;
                    src.Set(x, y, v);
                }
            }
            for (const Format& out : formats) {
                XLATEOBJ* xlo = GdiCreateXlate(in.palette, out.palette);
                ASSERT_NE(xlo, nullptr);
                const ULONG outMask = ValueMask(out.format);
                for (const ULONG rop : {0xCCu, 0x66u}) {
                    EngBitmap dst(cx, cy, out.format);
                    std::vector<ULONG> before;
                    for (LONG y = 0; y < cy; ++y)
                        for (LONG x = 0; x < cx; ++x)
                            before.push_back(random() & outMask), dst.Set(x, y, before.back());
                    RECTL target = r;
                    POINTL origin = from;
                    ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, xlo, &target,
                                          &origin, nullptr, nullptr, nullptr, rop | (rop << 8)));
                    for (LONG y = 0; y < cy; ++y) {
                        for (LONG x = 0; x < cx; ++x) {
                            const ULONG d = before[static_cast<size_t>(y * cx + x)];
                            ULONG want = d;
                            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                                const ULONG s = XLATEOBJ_iXlate(xlo, src.Get(from.x + x - r.left,
                                                                             from.y + y - r.top)) &
                                                outMask;
                                want = rop == 0xCC ? s : (s ^ d);
                            }
                            ASSERT_EQ(dst.Get(x, y), want)
                                << "from " << in.format << " to " << out.format << " rop 0x"
                                << std::hex << rop << std::dec << " at " << x << "," << y;
                        }
                    }
                }
                GdiDeleteXlate(xlo);
            }
        }
    for (const Format& f : formats)
        EXPECT_TRUE(EngDeletePalette(f.palette));
}

// An operation reading its own row: the source lies on the target's row, to
// the left and to the right of it, in every whole-byte format and in one of
// bits, and gives what it gives when the source is a copy of the bitmap.
TEST(GdiBlt, OperationOnItsOwnRowReadsTheRowAsItWas) {
    std::uint32_t seed = 99;
    auto random = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (ULONG format : {BMF_1BPP, BMF_8BPP, BMF_24BPP, BMF_32BPP}) {
        for (const LONG shift : {-9, -1, 1, 9}) {
            EngBitmap bm(64, 2, format), copy(64, 2, format), want(64, 2, format);
            const ULONG mask = ValueMask(format);
            for (LONG y = 0; y < 2; ++y)
                for (LONG x = 0; x < 64; ++x) {
                    const ULONG v = random() & mask;
                    bm.Set(x, y, v), copy.Set(x, y, v), want.Set(x, y, v);
                }
            RECTL r{16, 1, 48, 2};
            POINTL s{16 + shift, 1};
            ASSERT_TRUE(EngBitBlt(bm.so(), bm.so(), nullptr, nullptr, nullptr, &r, &s, nullptr,
                                  nullptr, nullptr, 0x6666));
            ASSERT_TRUE(EngBitBlt(want.so(), copy.so(), nullptr, nullptr, nullptr, &r, &s, nullptr,
                                  nullptr, nullptr, 0x6666));
            EXPECT_EQ(bm.Rows(), want.Rows()) << format << " shift " << shift;
        }
    }
}

TEST(GdiBlt, MaskChoosesForegroundOrBackgroundOperation) {
    EngBitmap src(4, 1, BMF_8BPP), dst(4, 1, BMF_8BPP), mask(4, 1, BMF_1BPP);
    src.Fill({{1, 2, 3, 4}});
    dst.Fill({{9, 9, 9, 9}});
    mask.Fill({{1, 0, 1, 0}});
    RECTL r{0, 0, 4, 1};
    POINTL s{0, 0}, m{0, 0};
    // Mask 1: source copy; mask 0: target kept.
    ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), mask.so(), nullptr, nullptr, &r, &s, &m, nullptr,
                          nullptr, 0xAACC));
    EXPECT_EQ(dst.Rows(), (Rows{{1, 9, 3, 9}}));
}

TEST(GdiBlt, ColourTranslationBetweenFormats) {
    ULONG four[] = {0x000000, 0x0000FF, 0x00FF00,
                    0xFFFFFF}; // black, red, green, white (0x00BBGGRR)
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 4, four, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    HPALETTE r565 = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
    ULONG bw[] = {0x000000, 0xFFFFFF};
    HPALETTE mono = EngCreatePalette(PAL_INDEXED, 2, bw, 0, 0, 0);
    struct Case {
        HPALETTE dst;
        ULONG format;
        std::vector<ULONG> expected;
    } table[] = {
        {bgr, BMF_24BPP, {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF}},
        {rgb, BMF_32BPP, {0x000000, 0x0000FF, 0x00FF00, 0xFFFFFF}},
        {r565, BMF_16BPP, {0x0000, 0xF800, 0x07E0, 0xFFFF}},
        {mono, BMF_1BPP, {0, 0, 0, 1}}, // closest of black and white
        {indexed, BMF_4BPP, {0, 1, 2, 3}},
    };
    EngBitmap src(4, 1, BMF_8BPP);
    src.Fill({{0, 1, 2, 3}});
    for (const Case& c : table) {
        XLATEOBJ* xlo = GdiCreateXlate(indexed, c.dst);
        ASSERT_NE(xlo, nullptr);
        EngBitmap dst(4, 1, c.format, false);
        RECTL r{0, 0, 4, 1};
        POINTL s{0, 0};
        ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, xlo, &r, &s));
        EXPECT_EQ(dst.Rows()[0], c.expected) << c.format;
        if (c.dst == indexed) {
            EXPECT_TRUE(xlo->flXlate & XO_TRIVIAL);
        } else {
            EXPECT_TRUE(xlo->flXlate & XO_TABLE);
            EXPECT_EQ(xlo->cEntries, 4u);
        }
        GdiDeleteXlate(xlo);
    }
    // Translation between two colour formats goes colour by colour.
    XLATEOBJ* toRgb = GdiCreateXlate(bgr, rgb);
    EXPECT_EQ(XLATEOBJ_iXlate(toRgb, 0x123456), 0x563412u);
    ULONG entries[4] = {};
    XLATEOBJ* fromIndexed = GdiCreateXlate(indexed, bgr);
    EXPECT_EQ(XLATEOBJ_cGetPalette(fromIndexed, XO_SRCPALETTE, 0, nullptr), 4u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(fromIndexed, XO_SRCPALETTE, 4, entries), 4u);
    EXPECT_EQ(entries[1], 0x0000FFu);
    EXPECT_EQ(XLATEOBJ_cGetPalette(fromIndexed, XO_DESTBITFIELDS, 3, entries), 3u);
    EXPECT_EQ(entries[0], 0xFF0000u);
    GdiDeleteXlate(toRgb);
    GdiDeleteXlate(fromIndexed);
    for (HPALETTE p : {indexed, bgr, rgb, r565, mono})
        EXPECT_TRUE(EngDeletePalette(p));
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
}

TEST(GdiBlt, OverlappingCopyWithinOneBitmap) {
    EngBitmap bm(5, 1, BMF_8BPP);
    bm.Fill({{1, 2, 3, 4, 5}});
    RECTL r{1, 0, 5, 1};
    POINTL s{0, 0};
    ASSERT_TRUE(EngCopyBits(bm.so(), bm.so(), nullptr, nullptr, &r, &s));
    EXPECT_EQ(bm.Rows(), (Rows{{1, 1, 2, 3, 4}}));
}

TEST(GdiBlt, OverlappingRowsMoveBothWays) {
    struct {
        RECTL target;
        POINTL source;
        Rows expected;
    } table[] = {
        {{0, 1, 2, 4}, {0, 0}, {{1, 1}, {1, 1}, {2, 2}, {3, 3}}}, // down
        {{0, 0, 2, 3}, {0, 1}, {{2, 2}, {3, 3}, {4, 4}, {4, 4}}}, // up
    };
    for (auto& c : table) {
        for (bool topDown : {true, false}) {
            EngBitmap bm(2, 4, BMF_24BPP, topDown);
            bm.Fill({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
            ASSERT_TRUE(EngCopyBits(bm.so(), bm.so(), nullptr, nullptr, &c.target, &c.source));
            EXPECT_EQ(bm.Rows(), c.expected) << topDown;
        }
    }
}

TEST(GdiBlt, ClipRegionLimitsTheOperation) {
    EngBitmap bm(4, 3, BMF_8BPP);
    RECTL parts[] = {{0, 0, 1, 3}, {2, 1, 4, 2}};
    CLIPOBJ* clip = GdiCreateClip(parts, 2);
    BRUSHOBJ* brush = GdiCreateSolidBrush(7, 0);
    RECTL all{0, 0, 4, 3};
    ASSERT_TRUE(EngBitBlt(bm.so(), nullptr, nullptr, clip, nullptr, &all, nullptr, nullptr, brush,
                          nullptr, 0xF0F0));
    EXPECT_EQ(bm.Rows(), (Rows{{7, 0, 0, 0}, {7, 0, 7, 7}, {7, 0, 0, 0}}));
    GdiDeleteBrush(brush);
    EngDeleteClip(clip);
}

TEST(GdiBlt, PatternAndHatchBrushesTileFromTheOrigin) {
    EngBitmap pattern(2, 2, BMF_8BPP), bm(4, 2, BMF_8BPP);
    pattern.Fill({{1, 2}, {3, 4}});
    BRUSHOBJ* brush = GdiCreatePatternBrush(pattern.so(), nullptr, bm.so());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->iSolidColor, 0xFFFFFFFFu);
    RECTL r{0, 0, 4, 2};
    POINTL origin{1, 0};
    ASSERT_TRUE(EngBitBlt(bm.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush,
                          &origin, 0xF0F0));
    EXPECT_EQ(bm.Rows(), (Rows{{2, 1, 2, 1}, {4, 3, 4, 3}}));
    GdiDeleteBrush(brush);

    EngBitmap hatched(8, 8, BMF_1BPP);
    BRUSHOBJ* hatch = GdiCreateHatchBrush(HS_CROSS, 1, 0, hatched.so());
    RECTL h{0, 0, 8, 8};
    ASSERT_TRUE(EngBitBlt(hatched.so(), nullptr, nullptr, nullptr, nullptr, &h, nullptr, nullptr,
                          hatch, nullptr, 0xF0F0));
    EXPECT_EQ(hatched.Picture(), "...#....\n...#....\n...#....\n########\n"
                                 "...#....\n...#....\n...#....\n...#....\n");
    GdiDeleteBrush(hatch);
}

TEST(GdiBlt, MissingBrushOrSourceFails) {
    EngBitmap bm(2, 2, BMF_8BPP);
    RECTL r{0, 0, 2, 2};
    EXPECT_FALSE(EngBitBlt(bm.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr,
                           nullptr, nullptr, 0xF0F0));
    EXPECT_FALSE(EngBitBlt(bm.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr,
                           nullptr, nullptr, 0xCCCC));
    // Operations on the target alone need neither.
    EXPECT_TRUE(EngBitBlt(bm.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr,
                          nullptr, nullptr, 0x5555));
    EXPECT_EQ(bm.Rows(), (Rows{{0xFF, 0xFF}, {0xFF, 0xFF}}));
}

struct StretchCase {
    const char* what;
    RECTL dst;
    RECTL src;
    ULONG mode;
    Rows expected;
};

TEST(GdiStretch, ScalingMirroringAndShrinkModes) {
    const StretchCase table[] = {
        {"double", {0, 0, 4, 2}, {0, 0, 2, 1}, COLORONCOLOR, {{1, 1, 2, 2}, {1, 1, 2, 2}}},
        {"mirror", {4, 0, 0, 1}, {0, 0, 4, 1}, COLORONCOLOR, {{4, 3, 2, 1}, {0, 0, 0, 0}}},
        {"flip", {0, 2, 2, 0}, {0, 0, 2, 2}, COLORONCOLOR, {{5, 6, 0, 0}, {1, 2, 0, 0}}},
        {"halve", {0, 0, 2, 1}, {0, 0, 4, 1}, COLORONCOLOR, {{2, 4, 0, 0}, {0, 0, 0, 0}}},
        {"and", {0, 0, 2, 1}, {0, 0, 4, 1}, BLACKONWHITE, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"or", {0, 0, 2, 1}, {0, 0, 4, 1}, WHITEONBLACK, {{3, 7, 0, 0}, {0, 0, 0, 0}}},
        // A band of a larger target: its rows sample the source's two rows
        // twice each, the first and last of them off the band.
        {"band", {0, -1, 4, 3}, {0, 0, 2, 2}, COLORONCOLOR, {{1, 1, 2, 2}, {5, 5, 6, 6}}},
        {"band mirrored", {4, 3, 0, -1}, {0, 0, 2, 2}, COLORONCOLOR, {{6, 6, 5, 5}, {2, 2, 1, 1}}},
    };
    // Whole-byte colour formats take the source bytes row by row; the
    // results are the same as for indexed pixels.
    for (const ULONG format : {BMF_8BPP, BMF_24BPP, BMF_32BPP}) {
        EngBitmap src(4, 2, format);
        src.Fill({{1, 2, 3, 4}, {5, 6, 7, 8}});
        for (const StretchCase& c : table) {
            EngBitmap dst(4, 2, format);
            RECTL d = c.dst, s = c.src;
            ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &d, &s, nullptr, c.mode))
                << c.what << ", format " << format;
            EXPECT_EQ(dst.Rows(), c.expected) << c.what << ", format " << format;
        }
    }
}

TEST(GdiStretch, HalftoneToOneBitDithersGrey) {
    EngBitmap grey(8, 8, BMF_24BPP), black(8, 8, BMF_24BPP), mono(8, 8, BMF_1BPP);
    RECTL all{0, 0, 8, 8};
    EngEraseSurface(grey.so(), &all, 0x808080);
    ASSERT_TRUE(EngStretchBlt(mono.so(), grey.so(), nullptr, nullptr, nullptr, nullptr, nullptr,
                              &all, &all, nullptr, HALFTONE));
    int set = 0;
    for (auto& row : mono.Rows())
        for (ULONG v : row)
            set += static_cast<int>(v);
    EXPECT_GE(set, 28);
    EXPECT_LE(set, 36);
    ASSERT_TRUE(EngStretchBlt(mono.so(), black.so(), nullptr, nullptr, nullptr, nullptr, nullptr,
                              &all, &all, nullptr, HALFTONE));
    EXPECT_EQ(mono.Picture().find('#'), std::string::npos);
}

TEST(GdiStretch, HalftoneAppliesTheColourAdjustment) {
    // Three 0x00RRGGBB pixels stretched one to one at HALFTONE.
    auto adjustment = [](auto change) {
        COLORADJUSTMENT ca{};
        ca.caSize = sizeof(COLORADJUSTMENT);
        ca.caRedGamma = ca.caGreenGamma = ca.caBlueGamma = 10000;
        ca.caReferenceWhite = 10000;
        change(ca);
        return ca;
    };
    struct {
        const char* what;
        COLORADJUSTMENT ca;
        ULONG mode;
        Rows expected;
    } table[] = {
        {"neutral",
         adjustment([](COLORADJUSTMENT&) {}),
         HALFTONE,
         {{0x804020, 0xFFFFFF, 0x000000}}},
        {"negative",
         adjustment([](COLORADJUSTMENT& ca) { ca.caFlags = CA_NEGATIVE; }),
         HALFTONE,
         {{0x7FBFDF, 0x000000, 0xFFFFFF}}},
        {"no contrast",
         adjustment([](COLORADJUSTMENT& ca) { ca.caContrast = -100; }),
         HALFTONE,
         {{0x808080, 0x808080, 0x808080}}},
        {"no colour",
         adjustment([](COLORADJUSTMENT& ca) { ca.caColorfulness = -100; }),
         HALFTONE,
         {{0x505050, 0xFFFFFF, 0x000000}}},
        {"darker",
         adjustment([](COLORADJUSTMENT& ca) { ca.caBrightness = -100; }),
         HALFTONE,
         {{0x000000, 0x808080, 0x000000}}},
        {"reference black and white",
         adjustment([](COLORADJUSTMENT& ca) {
             ca.caReferenceBlack = 4000;
             ca.caReferenceWhite = 6000;
         }),
         HALFTONE,
         {{0x820000, 0xFFFFFF, 0x000000}}},
        {"red gamma",
         adjustment([](COLORADJUSTMENT& ca) { ca.caRedGamma = 20000; }),
         HALFTONE,
         {{0xB54020, 0xFFFFFF, 0x000000}}},
        {"wrong size",
         adjustment([](COLORADJUSTMENT& ca) {
             ca.caSize = 4;
             ca.caFlags = CA_NEGATIVE;
         }),
         HALFTONE,
         {{0x804020, 0xFFFFFF, 0x000000}}},
        {"not halftoning",
         adjustment([](COLORADJUSTMENT& ca) { ca.caFlags = CA_NEGATIVE; }),
         COLORONCOLOR,
         {{0x804020, 0xFFFFFF, 0x000000}}},
    };
    EngBitmap src(3, 1, BMF_32BPP);
    src.Fill({{0x804020, 0xFFFFFF, 0x000000}});
    for (auto& c : table) {
        EngBitmap dst(3, 1, BMF_32BPP);
        RECTL all{0, 0, 3, 1};
        ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &c.ca, nullptr,
                                  &all, &all, nullptr, c.mode))
            << c.what;
        EXPECT_EQ(dst.Rows(), c.expected) << c.what;
    }
}

// A compressed source as a caller hands it in: its bits and their size on
// a surface of the compressed format.
SURFOBJ RleSurface(ULONG format, LONG cx, LONG cy, std::vector<BYTE>& bits) {
    SURFOBJ so{};
    so.sizlBitmap = {cx, cy};
    so.cjBits = static_cast<ULONG>(bits.size());
    so.pvBits = bits.empty() ? nullptr : bits.data();
    so.iBitmapFormat = format;
    so.iType = STYPE_BITMAP;
    return so;
}

TEST(GdiRle, EncodedSourcesDecodeIntoTheTarget) {
    struct {
        const char* what;
        ULONG format;
        LONG cx, cy;
        std::vector<BYTE> bits;
        Rows expected; // top row first
    } table[] = {
        {"runs, end of line, absolute, end of bitmap",
         BMF_8RLE,
         4,
         2,
         {0x03, 0x05, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01},
         {{1, 2, 3, 0}, {5, 5, 5, 0}}},
        {"delta moves right and up",
         BMF_8RLE,
         4,
         3,
         {0x01, 0x07, 0x00, 0x02, 0x02, 0x01, 0x01, 0x09, 0x00, 0x01},
         {{0, 0, 0, 0}, {0, 0, 0, 9}, {7, 0, 0, 0}}},
        {"four-bit runs alternate, absolute packs two",
         BMF_4RLE,
         8,
         1,
         {0x05, 0x12, 0x00, 0x03, 0xAB, 0xC0, 0x00, 0x01},
         {{1, 2, 1, 2, 1, 0xA, 0xB, 0xC}}},
        {"truncated absolute run keeps what came",
         BMF_8RLE,
         6,
         1,
         {0x03, 0x05, 0x00, 0x04, 0x01, 0x02},
         {{5, 5, 5, 1, 2, 0}}},
        {"truncated delta", BMF_8RLE, 3, 1, {0x01, 0x04, 0x00, 0x02, 0x01}, {{4, 0, 0}}},
        {"odd trailing byte", BMF_8RLE, 2, 1, {0x02, 0x06, 0x00}, {{6, 6}}},
        {"runs past the right edge and the top are cut",
         BMF_8RLE,
         2,
         1,
         {0x05, 0x04, 0x00, 0x00, 0x01, 0x02, 0x00, 0x02, 0x00, 0x09, 0x01, 0x03},
         {{4, 4}}},
        {"empty input", BMF_4RLE, 2, 1, {}, {{0, 0}}},
    };
    for (auto& c : table) {
        SURFOBJ src = RleSurface(c.format, c.cx, c.cy, c.bits);
        EngBitmap dst(c.cx, c.cy, BMF_8BPP);
        RECTL all{0, 0, c.cx, c.cy};
        POINTL origin{0, 0};
        ASSERT_TRUE(EngCopyBits(dst.so(), &src, nullptr, nullptr, &all, &origin)) << c.what;
        EXPECT_EQ(dst.Rows(), c.expected) << c.what;
    }

    // The other bitmap operations read the same pixels: a source copy
    // through EngBitBlt and a doubling EngStretchBlt.
    std::vector<BYTE> bits = {0x01, 0x03, 0x01, 0x08, 0x00, 0x01};
    SURFOBJ src = RleSurface(BMF_8RLE, 2, 1, bits);
    EngBitmap blt(2, 1, BMF_8BPP), stretched(4, 1, BMF_8BPP);
    RECTL two{0, 0, 2, 1}, four{0, 0, 4, 1};
    POINTL origin{0, 0};
    ASSERT_TRUE(EngBitBlt(blt.so(), &src, nullptr, nullptr, nullptr, &two, &origin, nullptr,
                          nullptr, nullptr, 0xCCCC));
    EXPECT_EQ(blt.Rows(), (Rows{{3, 8}}));
    ASSERT_TRUE(EngStretchBlt(stretched.so(), &src, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &four, &two, nullptr, COLORONCOLOR));
    EXPECT_EQ(stretched.Rows(), (Rows{{3, 3, 8, 8}}));

    // Bits missing altogether are refused.
    SURFOBJ broken = RleSurface(BMF_8RLE, 2, 1, bits);
    broken.pvBits = nullptr;
    EXPECT_FALSE(EngCopyBits(blt.so(), &broken, nullptr, nullptr, &two, &origin));
}

TEST(GdiPicture, PngSourcesDecodeIntoTheTarget) {
    // A 2 x 1 RGB picture: 0x804020 and white.
    const std::vector<BYTE> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B,
        0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00, 0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x68,
        0x70, 0x50, 0xF8, 0xFF, 0xFF, 0x3F, 0x00, 0x0A, 0xC1, 0x03, 0xDE, 0x3B, 0xB7, 0x31, 0xD2,
        0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    struct {
        const char* what;
        size_t length; // of the file handed in
        LONG cx, cy;   // the surface's size
        bool ok;
    } table[] = {
        {"whole picture", png.size(), 2, 1, true},
        {"cut short in its data", 50, 2, 1, false},
        {"header only", 8, 2, 1, false},
        {"surface of another size", png.size(), 3, 1, false},
    };
    for (auto& c : table) {
        std::vector<BYTE> bits(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(c.length));
        SURFOBJ src = RleSurface(BMF_PNG, c.cx, c.cy, bits);
        EngBitmap dst(2, 1, BMF_32BPP);
        RECTL all{0, 0, 2, 1};
        POINTL origin{0, 0};
        EXPECT_EQ(EngCopyBits(dst.so(), &src, nullptr, nullptr, &all, &origin) != FALSE, c.ok)
            << c.what;
        if (c.ok) {
            EXPECT_EQ(dst.Rows(), (Rows{{0x804020, 0xFFFFFF}})) << c.what;
        }
    }
}

TEST(GdiPicture, JpegSourcesDecodeIntoTheTarget) {
    // An 8 x 8 picture: red on the left half, blue on the right.
    const std::vector<BYTE> jpeg = {
        0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF,
        0xDB, 0x00, 0x43, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x08,
        0x00, 0x08, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00,
        0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x0A, 0xFF, 0xC4, 0x00, 0x18, 0x10, 0x01, 0x00, 0x03, 0x01, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x46, 0x86,
        0xC6, 0xFF, 0xC4, 0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x0A, 0xFF, 0xC4, 0x00, 0x1B, 0x11, 0x00,
        0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x07, 0x08, 0x09, 0x39, 0x87, 0xB7, 0xB8, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00,
        0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0x9A, 0x39, 0x55, 0x43, 0xD4, 0x73, 0xA0, 0x2A,
        0x91, 0x92, 0xE3, 0x15, 0x33, 0x5C, 0xDD, 0x04, 0x6B, 0x84, 0x03, 0xBD, 0xC8, 0x92, 0x85,
        0xA9, 0xB0, 0xE2, 0xCC, 0x7F, 0xFF, 0xD9,
    };
    struct {
        const char* what;
        size_t length;
        LONG cx;
        bool ok;
    } table[] = {
        {"whole picture", jpeg.size(), 8, true},
        {"header only", 20, 8, false},
        {"no bytes", 0, 8, false},
        {"surface of another size", jpeg.size(), 4, false},
    };
    for (auto& c : table) {
        std::vector<BYTE> bits(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(c.length));
        SURFOBJ src = RleSurface(BMF_JPEG, c.cx, 8, bits);
        EngBitmap dst(8, 8, BMF_32BPP);
        RECTL all{0, 0, 8, 8};
        POINTL origin{0, 0};
        EXPECT_EQ(EngCopyBits(dst.so(), &src, nullptr, nullptr, &all, &origin) != FALSE, c.ok)
            << c.what;
        if (!c.ok)
            continue;
        // Columns away from the edge, which the colour subsampling blurs.
        for (LONG y = 0; y < 8; ++y) {
            for (LONG x : {0, 1, 6, 7}) {
                ULONG v = dst.Get(x, y);
                ULONG strong = x < 4 ? (v >> 16) & 0xFF : v & 0xFF;
                ULONG weak = x < 4 ? v & 0xFF : (v >> 16) & 0xFF;
                EXPECT_GE(strong, 0xE0u) << x << "," << y;
                EXPECT_LE(weak, 0x20u) << x << "," << y;
            }
        }
    }
}

TEST(GdiStretch, RopWithBrush) {
    EngBitmap src(1, 1, BMF_8BPP), dst(2, 2, BMF_8BPP);
    src.Set(0, 0, 0x0F);
    BRUSHOBJ* brush = GdiCreateSolidBrush(0x30, 0);
    RECTL d{0, 0, 2, 2}, s{0, 0, 1, 1};
    ASSERT_TRUE(EngStretchBltROP(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &d, &s, nullptr, COLORONCOLOR, brush, 0xFCFC)); // P | S
    EXPECT_EQ(dst.Rows(), (Rows{{0x3F, 0x3F}, {0x3F, 0x3F}}));
    GdiDeleteBrush(brush);
}

// A driver's DrvBitBlt that records what the engine hands it.
struct Recorded {
    int calls = 0;
    RECTL rect{};
    ROP4 rop4 = 0;
    std::string mask;
} recorded;

BOOL RecordBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ* mask, CLIPOBJ*, XLATEOBJ*, RECTL* prcl, POINTL*,
                  POINTL*, BRUSHOBJ*, POINTL*, ROP4 rop4) {
    ++recorded.calls;
    recorded.rect = *prcl;
    recorded.rop4 = rop4;
    recorded.mask.clear();
    if (mask != nullptr) {
        for (LONG y = 0; y < mask->sizlBitmap.cy; ++y) {
            const BYTE* row = static_cast<const BYTE*>(mask->pvScan0) + y * mask->lDelta;
            for (LONG x = 0; x < mask->sizlBitmap.cx; ++x)
                recorded.mask += ((row[x >> 3] >> (7 - (x & 7))) & 1) ? '#' : '.';
            recorded.mask += '\n';
        }
    }
    return TRUE;
}

TEST(GdiDevice, DeviceSurfaceHandsDrawingToTheDriver) {
    DRVFN fns[] = {
        {INDEX_DrvBitBlt, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(RecordBitBlt))}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 1, fns};
    HDEV hdev = GdiCreateDevice(&ded, reinterpret_cast<DHPDEV>(0x10));
    ASSERT_NE(hdev, nullptr);
    HSURF hsurf = EngCreateDeviceSurface(nullptr, {100, 100}, BMF_24BPP);
    ASSERT_NE(hsurf, nullptr);
    SURFOBJ* so = EngLockSurface(hsurf);
    EXPECT_EQ(so->iType, STYPE_DEVICE);
    BRUSHOBJ* brush = GdiCreateSolidBrush(0, 0);
    RECTL r{1, 1, 3, 3};
    // Not associated yet: nothing to draw with.
    EXPECT_FALSE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush,
                           nullptr, 0xF0F0));
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT));
    EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(0x10));
    recorded = {};
    EXPECT_TRUE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush,
                          nullptr, 0xF0F0));
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.rop4, 0xF0F0u);
    GdiDeleteBrush(brush);
    EXPECT_TRUE(EngDeleteSurface(hsurf));
    GdiDeleteDevice(hdev);
}

// GDI asks which functions a surface's driver hooked, and whether the driver
// made it a banding bitmap.
TEST(GdiDevice, SurfaceHooksAndBandingAreKnownToGdi) {
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 0, nullptr};
    HDEV hdev = GdiCreateDevice(&ded, nullptr);
    HBITMAP band = EngCreateBitmap({64, 8}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(band));
    bool banding = true;
    EXPECT_EQ(GdiSurfaceHooks(so, &banding), 0u);
    EXPECT_FALSE(banding);
    ASSERT_TRUE(EngAssociateSurface(reinterpret_cast<HSURF>(band), hdev,
                                    HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT));
    ASSERT_TRUE(EngMarkBandingSurface(reinterpret_cast<HSURF>(band)));
    EXPECT_EQ(GdiSurfaceHooks(so, &banding), 0xBu);
    EXPECT_TRUE(banding);
    SURFOBJ stray{};
    EXPECT_EQ(GdiSurfaceHooks(&stray, &banding), 0u);
    EXPECT_FALSE(banding);
    EXPECT_EQ(GdiSurfaceHooks(nullptr), 0u);
    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(band)));
    GdiDeleteDevice(hdev);
}

} // namespace

namespace {

struct CopyRecord {
    int calls = 0;
    RECTL rect{};
    std::string picture;
} copied;

BOOL RecordCopyBits(SURFOBJ*, SURFOBJ* src, CLIPOBJ*, XLATEOBJ*, RECTL* prcl, POINTL* pptl) {
    ++copied.calls;
    copied.rect = *prcl;
    copied.picture.clear();
    for (LONG y = 0; y < prcl->bottom - prcl->top; ++y) {
        const BYTE* row = static_cast<const BYTE*>(src->pvScan0) + (pptl->y + y) * src->lDelta;
        for (LONG x = pptl->x; x < pptl->x + prcl->right - prcl->left; ++x)
            copied.picture += ((row[x >> 3] >> (7 - (x & 7))) & 1) ? '#' : '.';
        copied.picture += '\n';
    }
    return TRUE;
}

TEST(GdiDevice, StretchOntoDeviceSurfaceArrivesAsFinishedPixels) {
    DRVFN fns[] = {
        {INDEX_DrvCopyBits, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(RecordCopyBits))}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 1, fns};
    HDEV hdev = GdiCreateDevice(&ded, nullptr);
    HSURF hsurf = EngCreateDeviceSurface(nullptr, {100, 100}, BMF_1BPP);
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_COPYBITS));
    SURFOBJ* device = EngLockSurface(hsurf);
    EngBitmap src(2, 1, BMF_24BPP);
    src.Fill({{0x000000, 0xFFFFFF}});
    RECTL d{10, 10, 14, 12}, s{0, 0, 2, 1};
    copied = {};
    ASSERT_TRUE(EngStretchBlt(device, src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s,
                              nullptr, COLORONCOLOR));
    EXPECT_EQ(copied.calls, 1);
    EXPECT_EQ(copied.rect.left, 10);
    EXPECT_EQ(copied.rect.bottom, 12);
    EXPECT_EQ(copied.picture, "..##\n..##\n");
    // A copy goes to the same hook untouched.
    RECTL c{0, 0, 2, 1};
    POINTL at{0, 0};
    EngBitmap mono(2, 1, BMF_1BPP);
    mono.Fill({{1, 0}});
    ASSERT_TRUE(EngCopyBits(device, mono.so(), nullptr, nullptr, &c, &at));
    EXPECT_EQ(copied.calls, 2);
    EXPECT_EQ(copied.picture, "#.\n");
    EngDeleteSurface(hsurf);
    GdiDeleteDevice(hdev);
}

} // namespace

} // namespace gdi_blt_test
