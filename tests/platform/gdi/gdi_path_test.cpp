// Paths: building and enumeration, and the engine's fills and strokes on
// bitmaps and on a driver's device surface.
#include "gdi_test_support.h"

using namespace zelp::test;
using namespace zelp::platform;

namespace gdi_path_test {

namespace {

// Whole pixels to the engine's fixed-point units, 16 to a pixel: Fx(3, 5) is {48, 80}.
POINTFIX Fx(LONG x, LONG y) {
    return {x * 16, y * 16};
}

// One enumeration record with its own copy of the points, so it can be read after the enumeration
// has moved on or the path is gone.
struct Record {
    FLONG flags;
    std::vector<POINTFIX> points;
};
// Rewinds the path and collects its records. The final record comes with a FALSE result, so it is
// stored before the loop ends. Records without points are skipped, which makes an empty path an
// empty list.
std::vector<Record> Enumerate(PATHOBJ* path) {
    std::vector<Record> out;
    PATHOBJ_vEnumStart(path);
    PATHDATA pd{};
    BOOL more;
    do {
        more = PATHOBJ_bEnum(path, &pd);
        if (pd.count != 0)
            out.push_back({pd.flags, {pd.pptfx, pd.pptfx + pd.count}});
    } while (more);
    return out;
}

TEST(GdiPath, SubpathsLinesAndBeziersEnumerate) {
    PATHOBJ* path = EngCreatePath();
    ASSERT_NE(path, nullptr);
    POINTFIX lines[] = {Fx(4, 0), Fx(4, 4)};
    POINTFIX curve[] = {Fx(3, 5), Fx(1, 5), Fx(0, 4)};
    POINTFIX second[] = {Fx(12, 10)};
    EXPECT_TRUE(PATHOBJ_bMoveTo(path, Fx(0, 0)));
    EXPECT_TRUE(PATHOBJ_bPolyLineTo(path, lines, 2));
    EXPECT_TRUE(PATHOBJ_bPolyBezierTo(path, curve, 3));
    // A curve takes three points, so two are refused. The refusal must leave the path unchanged;
    // the record sizes and the curve count below depend on it.
    EXPECT_FALSE(PATHOBJ_bPolyBezierTo(path, curve, 2)); // not whole curves
    EXPECT_TRUE(PATHOBJ_bCloseFigure(path));
    EXPECT_TRUE(PATHOBJ_bMoveTo(path, Fx(10, 10)));
    EXPECT_TRUE(PATHOBJ_bPolyLineTo(path, second, 1));
    std::vector<Record> records = Enumerate(path);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].flags, PD_BEGINSUBPATH);
    EXPECT_EQ(records[0].points.size(), 3u); // start point and two lines
    EXPECT_EQ(records[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    // The curve continues from (4, 4), the last point of the record before, so the record holds
    // only its three new points. A record that begins a figure also holds the start point.
    EXPECT_EQ(records[1].points.size(), 3u);
    EXPECT_EQ(records[2].flags, PD_BEGINSUBPATH | PD_ENDSUBPATH);
    EXPECT_EQ(records[2].points.size(), 2u);
    EXPECT_EQ(records[2].points[0].x, 10 * 16);
    // Two lines, one curve and the line of the second figure. The closing edge is not counted.
    EXPECT_EQ(path->cCurves, 4u);
    EXPECT_TRUE(path->fl & PO_BEZIERS);
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.xRight, 12 * 16);
    EXPECT_EQ(bounds.yBottom, 10 * 16);
    EngDeletePath(path);

    PATHOBJ* empty = EngCreatePath();
    PATHDATA pd{};
    PATHOBJ_vEnumStart(empty);
    EXPECT_FALSE(PATHOBJ_bEnum(empty, &pd));
    // An empty path answers FALSE with a count of 0, so a loop that handles the record before
    // testing the result must allow for no points.
    EXPECT_EQ(pd.count, 0u);
    EngDeletePath(empty);
}

// Builds one closed figure from corner points in order. At least one point is needed, because the
// first is read without a check. The caller deletes the path.
PATHOBJ* Polygon(std::initializer_list<POINTFIX> points) {
    PATHOBJ* path = EngCreatePath();
    auto it = points.begin();
    PATHOBJ_bMoveTo(path, *it++);
    std::vector<POINTFIX> rest(it, points.end());
    PATHOBJ_bPolyLineTo(path, rest.data(), static_cast<ULONG>(rest.size()));
    PATHOBJ_bCloseFigure(path);
    return path;
}

TEST(GdiPath, FillCoversPixelsInsideThePath) {
    EngBitmap bm(6, 4, BMF_1BPP);
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    PATHOBJ* square = Polygon({Fx(1, 1), Fx(4, 1), Fx(4, 3), Fx(1, 3)});
    ASSERT_TRUE(
        EngFillPath(bm.so(), square, nullptr, black, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    // Edges lie on pixel boundaries and the right and bottom ones are exclusive: x from 1 to 4
    // fills columns 1 to 3, y from 1 to 3 fills rows 1 and 2.
    EXPECT_EQ(bm.Picture(), "......\n.###..\n.###..\n......\n");
    EngDeletePath(square);
    GdiDeleteBrush(black);
}

TEST(GdiPath, AlternateAndWindingFills) {
    // One figure going round twice: alternate leaves the inner part empty.
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    struct {
        FLONG mode;
        const char* picture;
    } table[] = {
        {FP_ALTERNATEMODE, "######\n#....#\n#....#\n#....#\n#....#\n######\n"},
        {FP_WINDINGMODE, "######\n######\n######\n######\n######\n######\n"},
    };
    for (auto& c : table) {
        EngBitmap bm(6, 6, BMF_1BPP);
        PATHOBJ* path = EngCreatePath();
        // Both figures run the same way round, so the inner area has a winding number of 2. That
        // is not zero, so winding fills it; it is even, so alternate leaves it empty and a frame
        // one pixel wide remains.
        POINTFIX outer[] = {Fx(6, 0), Fx(6, 6), Fx(0, 6), Fx(0, 0)};
        POINTFIX inner[] = {Fx(5, 1), Fx(5, 5), Fx(1, 5), Fx(1, 1)};
        PATHOBJ_bMoveTo(path, Fx(0, 0));
        PATHOBJ_bPolyLineTo(path, outer, 4);
        PATHOBJ_bCloseFigure(path);
        PATHOBJ_bMoveTo(path, Fx(1, 1));
        PATHOBJ_bPolyLineTo(path, inner, 4);
        PATHOBJ_bCloseFigure(path);
        ASSERT_TRUE(EngFillPath(bm.so(), path, nullptr, black, nullptr, R2_COPYPEN, c.mode));
        EXPECT_EQ(bm.Picture(), c.picture) << c.mode;
        EngDeletePath(path);
    }
    GdiDeleteBrush(black);
}

TEST(GdiPath, PathsBeyondOneOutlineFillAsSmallOnesDo) {
    // Two rectangles, the inner one going the same way round: winding fills
    // it, alternate leaves it empty.  The same figures with 20,000 extra
    // points each along their top edges fill the same pixels.
    auto rectangles = [](ULONG extra) {
        PATHOBJ* path = EngCreatePath();
        // Adds one closed rectangle, clockwise on the page, with the extra points spread evenly
        // along its top edge.
        auto figure = [&](LONG left, LONG top, LONG right, LONG bottom) {
            PATHOBJ_bMoveTo(path, Fx(left, top));
            std::vector<POINTFIX> edge;
            // Point i sits at i / (extra + 1) of the width. With 20,000 points on an edge of 320
            // units, about 60 neighbours share a position, so the fill also has to cope with edges
            // of no length.
            for (ULONG i = 1; i <= extra; ++i)
                edge.push_back({static_cast<FIX>(left * 16 + (right - left) * 16 * i / (extra + 1)),
                                top * 16});
            edge.push_back(Fx(right, top));
            edge.push_back(Fx(right, bottom));
            edge.push_back(Fx(left, bottom));
            PATHOBJ_bPolyLineTo(path, edge.data(), static_cast<ULONG>(edge.size()));
            PATHOBJ_bCloseFigure(path);
        };
        // With the extra points the two figures hold 20,004 points each, in a single path.
        figure(0, 0, 20, 12);
        figure(5, 3, 15, 9);
        return path;
    };
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    for (FLONG mode : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
        EngBitmap small(24, 14, BMF_1BPP), big(24, 14, BMF_1BPP);
        PATHOBJ* few = rectangles(0);
        PATHOBJ* many = rectangles(20000);
        ASSERT_TRUE(EngFillPath(small.so(), few, nullptr, black, nullptr, R2_COPYPEN, mode));
        ASSERT_TRUE(EngFillPath(big.so(), many, nullptr, black, nullptr, R2_COPYPEN, mode));
        EXPECT_EQ(big.Picture(), small.Picture()) << mode;
        // (10, 5) lies in the inner rectangle and depends on the mode; (2, 5) lies only in the
        // outer one and is filled in both. Without these two checks, two equally wrong pictures
        // would still match.
        EXPECT_EQ(small.Get(10, 5), mode == FP_WINDINGMODE ? 1u : 0u);
        EXPECT_EQ(small.Get(2, 5), 1u);
        EngDeletePath(few);
        EngDeletePath(many);
    }
    GdiDeleteBrush(black);
}

TEST(GdiPath, MixAndClipApplyToFills) {
    EngBitmap bm(4, 1, BMF_8BPP);
    bm.Fill({{0x0F, 0x0F, 0x0F, 0x0F}});
    BRUSHOBJ* brush = GdiCreateSolidBrush(0xFF, 0);
    RECTL keep{1, 0, 3, 1};
    CLIPOBJ* clip = GdiCreateClip(&keep, 1);
    PATHOBJ* path = Polygon({Fx(0, 0), Fx(4, 0), Fx(4, 1), Fx(0, 1)});
    ASSERT_TRUE(EngFillPath(bm.so(), path, clip, brush, nullptr, R2_XORPEN, FP_ALTERNATEMODE));
    // Columns 1 and 2 become 0x0F ^ 0xFF = 0xF0. The path covers all four columns, so the outer
    // two keep their value because of the clip alone.
    EXPECT_EQ(bm.Rows(), (Rows{{0x0F, 0xF0, 0xF0, 0x0F}}));
    EngDeletePath(path);
    EngDeleteClip(clip);
    GdiDeleteBrush(brush);
}

// A solid colour copied (R2_COPYPEN) onto whole runs of 8-, 24- and 32-bit
// pixels: every pixel of a run longer than a block of sixteen and its last
// few pixels take the colour in the surface's layout, and no byte beside the
// run changes.
TEST(GdiPath, CopyPenFillsRunsInEveryByteLayout) {
    struct Case {
        ULONG format;
        ULONG colour; // as the surface holds it
        ULONG background;
    };
    // The backgrounds repeat 0xA5 in each byte, so a stray write shows wherever it lands. In the
    // 32-bit case the top byte must change too, from 0xA5 to 0x00.
    const Case cases[] = {
        {BMF_8BPP, 0x56, 0xA5},
        {BMF_24BPP, 0x123456, 0xA5A5A5},
        {BMF_32BPP, 0x00123456, 0xA5A5A5A5},
    };
    constexpr LONG kWidth = 45, kLeft = 3, kRight = 41; // 38 pixels: two blocks and six
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EngBitmap bm(kWidth, 3, c.format);
        RECTL all{0, 0, kWidth, 3};
        ASSERT_TRUE(EngEraseSurface(bm.so(), &all, c.background));
        BRUSHOBJ* brush = GdiCreateSolidBrush(c.colour, 0);
        // The figure is one row high, in the middle of three, so writes that spill above or below
        // also show.
        PATHOBJ* path = Polygon({Fx(kLeft, 1), Fx(kRight, 1), Fx(kRight, 2), Fx(kLeft, 2)});
        ASSERT_TRUE(
            EngFillPath(bm.so(), path, nullptr, brush, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
        // The whole bitmap is compared, not just the run, so untouched pixels are checked as well.
        Rows expected(3, std::vector<ULONG>(kWidth, c.background));
        for (LONG x = kLeft; x < kRight; ++x)
            expected[1][static_cast<size_t>(x)] = c.colour;
        EXPECT_EQ(bm.Rows(), expected);
        EngDeletePath(path);
        GdiDeleteBrush(brush);
    }
}

TEST(GdiPath, EveryBinaryOperationOfTheForegroundMix) {
    // Pen 0xF0 on target 0xCC: each ROP2 as its Boolean function of P and D.
    const ULONG p = 0xF0, d = 0xCC;
    // Indexed by rop2 - 1, since R2_BLACK is 1. The bits of 0xF0 and 0xCC go through the four
    // combinations of pen and target, so no two operations give the same byte. The mask with 0xFF
    // drops the high bits that the complement sets in a 32-bit value.
    const ULONG expected[16] = {
        0x00,
        ~(p | d) & 0xFF,
        ~p & d,
        ~p & 0xFF,
        p & ~d & 0xFF,
        ~d & 0xFF,
        p ^ d,
        ~(p & d) & 0xFF,
        p & d,
        ~(p ^ d) & 0xFF,
        d,
        (~p | d) & 0xFF,
        p,
        (p | ~d) & 0xFF,
        p | d,
        0xFF,
    };
    BRUSHOBJ* pen = GdiCreateSolidBrush(p, 0);
    for (ULONG rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
        EngBitmap bm(2, 1, BMF_8BPP);
        bm.Fill({{d, d}});
        PATHOBJ* path = Polygon({Fx(0, 0), Fx(1, 0), Fx(1, 1), Fx(0, 1)});
        // The low byte is the foreground operation and the next byte the background one; both get
        // the same here.
        ASSERT_TRUE(EngFillPath(bm.so(), path, nullptr, pen, nullptr, rop2 | (rop2 << 8),
                                FP_ALTERNATEMODE));
        // The figure covers the first pixel only, so the second must keep its value.
        EXPECT_EQ(bm.Rows(), (Rows{{expected[rop2 - 1], d}})) << "R2 " << rop2;
        EngDeletePath(path);
    }
    GdiDeleteBrush(pen);
}

TEST(GdiPath, BackgroundMixPaintsHatchGapsAndStyleGaps) {
    // A horizontal hatch (line on row 3, foreground 0x11, background 0x22)
    // over a target of 0x55, under several background operations.
    struct {
        // Foreground operation in the low byte, background operation in the byte above it.
        MIX mix;
        // Expected pixels on the hatch line and between lines. Over 0x55, XOR with 0x11 gives 0x44
        // and inversion gives 0xAA.
        ULONG line, gap;
    } fills[] = {
        {R2_COPYPEN | (R2_COPYPEN << 8), 0x11, 0x22},
        {R2_COPYPEN | (R2_NOP << 8), 0x11, 0x55}, // transparent background
        {R2_COPYPEN | (R2_NOT << 8), 0x11, 0xAA}, // background inverts
        {R2_XORPEN | (R2_WHITE << 8), 0x11 ^ 0x55, 0xFF},
        {R2_COPYPEN, 0x11, 0x22}, // no background byte: as the foreground
    };
    for (auto& c : fills) {
        EngBitmap bm(8, 8, BMF_8BPP);
        RECTL all{0, 0, 8, 8};
        EngEraseSurface(bm.so(), &all, 0x55);
        // The brush takes the target surface as an argument, so it is made again for each new
        // bitmap.
        BRUSHOBJ* hatch = GdiCreateHatchBrush(HS_HORIZONTAL, 0x11, 0x22, bm.so());
        PATHOBJ* path = Polygon({Fx(0, 0), Fx(8, 0), Fx(8, 8), Fx(0, 8)});
        ASSERT_TRUE(EngFillPath(bm.so(), path, nullptr, hatch, nullptr, c.mix, FP_ALTERNATEMODE));
        EXPECT_EQ(bm.Get(5, 3), c.line) << std::hex << c.mix;
        EXPECT_EQ(bm.Get(5, 2), c.gap) << std::hex << c.mix;
        EXPECT_EQ(bm.Get(0, 7), c.gap) << std::hex << c.mix;
        EngDeletePath(path);
        GdiDeleteBrush(hatch);
    }

    // A styled cosmetic line: dashes with the foreground, gaps with an
    // opaque background operation, untouched with a transparent one.
    FLOAT_LONG style[] = {{.l = 2}, {.l = 1}};
    // Two pixels on and one off, so pixels 2 and 5 are the gaps. They keep the 3 under R2_NOP and
    // turn 0xFF or 0 under the opaque operations.
    struct {
        MIX mix;
        Rows row;
    } lines[] = {
        {R2_COPYPEN | (R2_NOP << 8), {{7, 7, 3, 7, 7, 3}}},
        {R2_COPYPEN | (R2_WHITE << 8), {{7, 7, 0xFF, 7, 7, 0xFF}}},
        {R2_COPYPEN | (R2_BLACK << 8), {{7, 7, 0, 7, 7, 0}}},
    };
    BRUSHOBJ* pen = GdiCreateSolidBrush(7, 0);
    for (auto& c : lines) {
        EngBitmap bm(6, 1, BMF_8BPP);
        bm.Fill({{3, 3, 3, 3, 3, 3}});
        PATHOBJ* line = EngCreatePath();
        POINTFIX to = Fx(6, 0);
        PATHOBJ_bMoveTo(line, Fx(0, 0));
        PATHOBJ_bPolyLineTo(line, &to, 1);
        LINEATTRS la{};
        la.fl = LA_STYLED;
        // The number of style entries; it must match the array that pstyle points to.
        la.cstyle = 2;
        la.pstyle = style;
        ASSERT_TRUE(EngStrokePath(bm.so(), line, nullptr, nullptr, pen, nullptr, &la, c.mix));
        EXPECT_EQ(bm.Rows(), c.row) << std::hex << c.mix;
        EngDeletePath(line);
    }
    GdiDeleteBrush(pen);
}

TEST(GdiPath, StyleRunsOnAcrossFiguresFromTheStyleState) {
    // Style 2 on, 2 off.  Two figures of three pixels each on row 0:
    // pixels 0..2 and 6..8; the second figure carries on where the first
    // stopped instead of starting its pattern again.
    FLOAT_LONG style[] = {{.l = 2}, {.l = 2}};
    struct {
        // The position within the pattern is in the high word: 1 << 16 means one pixel is already
        // used up.
        LONG state;      // style state handed in
        const char* row; // the picture of row 0
        // The pattern is 4 pixels long and 6 are drawn, so the position ends at (start + 6) mod 4:
        // 0 gives 2, 1 gives 3 and 2 gives 0. The gap between the figures does not count.
        LONG after;      // style state handed back
    } table[] = {
        {0, "##.....##..", 2 << 16},
        {1 << 16, "#.....##...", 3 << 16},
        {2 << 16, "..#...#....", 0},
    };
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    for (auto& c : table) {
        EngBitmap bm(11, 1, BMF_1BPP);
        PATHOBJ* path = EngCreatePath();
        POINTFIX first = Fx(3, 0), second = Fx(9, 0);
        PATHOBJ_bMoveTo(path, Fx(0, 0));
        PATHOBJ_bPolyLineTo(path, &first, 1);
        PATHOBJ_bMoveTo(path, Fx(6, 0));
        PATHOBJ_bPolyLineTo(path, &second, 1);
        LINEATTRS la{};
        la.fl = LA_STYLED;
        la.cstyle = 2;
        la.pstyle = style;
        // The stroke writes the new position back into la, so the structure is built afresh for
        // each row of the table.
        la.elStyleState.l = c.state;
        ASSERT_TRUE(EngStrokePath(bm.so(), path, nullptr, nullptr, black, nullptr, &la,
                                  R2_COPYPEN | (R2_COPYPEN << 8)));
        EXPECT_EQ(bm.Picture(), std::string(c.row) + "\n") << c.state;
        EXPECT_EQ(la.elStyleState.l, c.after) << c.state;
        EngDeletePath(path);
    }
    GdiDeleteBrush(black);
}

TEST(GdiPath, CosmeticAndGeometricStrokes) {
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    // Cosmetic lines cover the pixels from their start up to, not including,
    // their end.
    struct {
        // In the sloping case, x advances 4 while y advances 2, so each row gets two pixels, and
        // (4, 2) itself stays blank.
        POINTFIX from, to;
        const char* picture;
    } lines[] = {
        {Fx(1, 2), Fx(6, 2), "......\n......\n.#####\n......\n"},
        {Fx(3, 0), Fx(3, 3), "...#..\n...#..\n...#..\n......\n"},
        {Fx(0, 0), Fx(4, 2), "##....\n..##..\n......\n......\n"},
    };
    for (auto& c : lines) {
        EngBitmap bm(6, 4, BMF_1BPP);
        PATHOBJ* line = EngCreatePath();
        PATHOBJ_bMoveTo(line, c.from);
        PATHOBJ_bPolyLineTo(line, &c.to, 1);
        // All zero means a solid cosmetic line: no geometric flag, no style.
        LINEATTRS cosmetic{};
        ASSERT_TRUE(
            EngStrokePath(bm.so(), line, nullptr, nullptr, black, nullptr, &cosmetic, R2_COPYPEN));
        EXPECT_EQ(bm.Picture(), c.picture);
        EngDeletePath(line);
    }
    {
        EngBitmap bm(10, 10, BMF_1BPP);
        PATHOBJ* line = EngCreatePath();
        POINTFIX to = Fx(8, 5);
        PATHOBJ_bMoveTo(line, Fx(2, 5));
        PATHOBJ_bPolyLineTo(line, &to, 1);
        LINEATTRS wide{};
        wide.fl = LA_GEOMETRIC;
        wide.iEndCap = ENDCAP_BUTT;
        // Geometric widths are floats, in pixels here. The pen is centred on y = 5 and reaches 2
        // to either side, covering rows 3 to 6.
        wide.elWidth.e = 4.0f;
        ASSERT_TRUE(
            EngStrokePath(bm.so(), line, nullptr, nullptr, black, nullptr, &wide, R2_COPYPEN));
        int rows = 0;
        // Column 5 is well inside the line from 2 to 8, so the ends have no influence on the
        // count.
        for (LONG y = 0; y < 10; ++y)
            rows += bm.Get(5, y) ? 1 : 0;
        EXPECT_EQ(rows, 4);
        EngDeletePath(line);
    }
    GdiDeleteBrush(black);
}

TEST(GdiPath, StyledLinesDrawTheirDashes) {
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    // A style entry is a union, and the kind of pen decides which member is read: whole pixels in
    // l for cosmetic lines, floats in e for geometric ones.
    FLOAT_LONG cosmeticStyle[] = {{.l = 2}, {.l = 1}};
    FLOAT_LONG geometricStyle[] = {{.e = 3.0f}, {.e = 2.0f}};
    struct {
        // With LA_STARTGAP the same lengths start as a gap, so 2 and 1 become two blank pixels and
        // one dot. LA_ALTERNATE needs no array. The last geometric dash is cut to two pixels where
        // the line ends.
        FLONG fl;
        FLOAT_LONG* style;
        const char* row;
    } table[] = {
        {LA_STYLED, cosmeticStyle, "##.##.##.##."},
        {LA_STYLED | LA_STARTGAP, cosmeticStyle, "..#..#..#..#"},
        {LA_ALTERNATE, nullptr, "#.#.#.#.#.#."},
        {LA_GEOMETRIC | LA_STYLED, geometricStyle, "###..###..##"},
    };
    for (auto& c : table) {
        EngBitmap bm(12, 3, BMF_1BPP);
        PATHOBJ* line = EngCreatePath();
        POINTFIX to = Fx(12, 1);
        PATHOBJ_bMoveTo(line, Fx(0, 1));
        PATHOBJ_bPolyLineTo(line, &to, 1);
        LINEATTRS la{};
        la.fl = c.fl;
        la.cstyle = c.style != nullptr ? 2 : 0;
        la.pstyle = c.style;
        la.elWidth.e = 1.0f;
        la.iEndCap = ENDCAP_BUTT;
        // A geometric line has area, so its centre matters: y = 24 is 1.5 pixels, and a width of 1
        // then covers row 1 exactly. Centred on y = 1 it would straddle rows 0 and 1. The first
        // path is deleted before its pointer is reused.
        if (c.fl & LA_GEOMETRIC) {
            // A geometric pen one pixel wide along the middle of row 1.
            POINTFIX from = {0, 24}, end = {12 * 16, 24};
            EngDeletePath(line);
            line = EngCreatePath();
            PATHOBJ_bMoveTo(line, from);
            PATHOBJ_bPolyLineTo(line, &end, 1);
        }
        ASSERT_TRUE(
            EngStrokePath(bm.so(), line, nullptr, nullptr, black, nullptr, &la, R2_COPYPEN));
        std::string picture = bm.Picture();
        // A row of the picture is 12 characters and a newline, so row 1 starts at 13.
        EXPECT_EQ(picture.substr(13, 12), c.row) << c.fl << "\n" << picture;
        EngDeletePath(line);
    }
    GdiDeleteBrush(black);
}

TEST(GdiPath, LongDottedLineKeepsEveryDot) {
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    EngBitmap bm(20000, 2, BMF_1BPP);
    PATHOBJ* line = EngCreatePath();
    POINTFIX to = Fx(20000, 0);
    PATHOBJ_bMoveTo(line, Fx(0, 0));
    PATHOBJ_bPolyLineTo(line, &to, 1);
    LINEATTRS la{};
    la.fl = LA_ALTERNATE;
    ASSERT_TRUE(EngStrokePath(bm.so(), line, nullptr, nullptr, black, nullptr, &la, R2_COPYPEN));
    int dots = 0;
    for (LONG x = 0; x < 20000; ++x)
        dots += bm.Get(x, 0) ? 1 : 0;
    // Half of 20,000 pixels. A dash lost or cut short anywhere along the line would change the
    // total.
    EXPECT_EQ(dots, 10000);
    EngDeletePath(line);
    GdiDeleteBrush(black);
}

TEST(GdiStretch, CoordinatesBeyondTheEngineRangeAreRefused) {
    EngBitmap src(2, 2, BMF_8BPP), dst(2, 2, BMF_8BPP);
    // Both ends fit in a LONG but the width does not: 0x7FFFFFFF + 0x7FFFFFFF is 4,294,967,294.
    // The call must refuse such a rectangle instead of computing with a wrapped width.
    RECTL d{-0x7FFFFFFF, 0, 0x7FFFFFFF, 2}, s{0, 0, 2, 2};
    EXPECT_FALSE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d,
                               &s, nullptr, COLORONCOLOR));
}

// Stands in for the driver's blit and answers through its return value, with no shared variable.
// It looks at the size of the target rectangle, not at its position.
BOOL CountingBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ* mask, CLIPOBJ*, XLATEOBJ*, RECTL* prcl, POINTL*,
                    POINTL*, BRUSHOBJ*, POINTL*, ROP4 rop4) {
    // A 3 x 2 filled rectangle arrives as a mask of its size with "pattern
    // where the mask is set".
    return mask != nullptr && prcl->right - prcl->left == 3 && prcl->bottom - prcl->top == 2 &&
                   rop4 == 0xAAF0
               ? TRUE
               : FALSE;
}

TEST(GdiPath, FillOnDeviceSurfaceReachesTheDriver) {
    DRVFN fns[] = {
        {INDEX_DrvBitBlt, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(CountingBitBlt))}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 1, fns};
    HDEV hdev = GdiCreateDevice(&ded, nullptr);
    HSURF hsurf = EngCreateDeviceSurface(nullptr, {20, 20}, BMF_24BPP);
    // Path fills are hooked although the driver table has no entry for them; the fill is expected
    // to reach the blit entry instead.
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT | HOOK_FILLPATH));
    SURFOBJ* so = EngLockSurface(hsurf);
    BRUSHOBJ* brush = GdiCreateSolidBrush(0, 0);
    // From (2, 2) to (5, 4): 3 wide and 2 high, the size CountingBitBlt asks for.
    PATHOBJ* path = Polygon({Fx(2, 2), Fx(5, 2), Fx(5, 4), Fx(2, 4)});
    EXPECT_TRUE(EngFillPath(so, path, nullptr, brush, nullptr, R2_COPYPEN, FP_WINDINGMODE));
    EngDeletePath(path);
    GdiDeleteBrush(brush);
    EngDeleteSurface(hsurf);
    GdiDeleteDevice(hdev);
}

// A page stroked band by band gives the rows the whole page gives: a
// cosmetic frame, a dashed line, a wide mitred zigzag, a round-capped curve
// and wide lines, above, below, across and beside the bands.
TEST(GdiPath, StrokesOnBandsGiveTheRowsOfTheWholePage) {
    // 64 rows make five bands of 12 and a last one of 4, so the short band is covered too.
    constexpr LONG kWidth = 64, kHeight = 64, kBand = 12;
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    FLOAT_LONG dash[2];
    dash[0].l = 3;
    dash[1].l = 2;
    LINEATTRS cosmetic{};
    LINEATTRS dashed{};
    dashed.fl = LA_STYLED;
    dashed.cstyle = 2;
    dashed.pstyle = dash;
    // Makes a solid wide pen. The miter limit is set for all joins but matters only for
    // JOIN_MITER.
    auto geometric = [](ULONG join, ULONG cap, float width) {
        LINEATTRS pen{};
        pen.fl = LA_GEOMETRIC;
        pen.iJoin = join;
        pen.iEndCap = cap;
        pen.elWidth.e = width;
        pen.eMiterLimit = 10.0f;
        return pen;
    };
    // The last two strokes reach beyond their middle line. At y = 23 a width of 8 covers 19 to 27,
    // so its ink enters the band that starts at 24. At x = -2 it covers -6 to 2, so two columns
    // show on the page although the line itself lies outside.
    struct Stroke {
        std::vector<POINTFIX> points; // a start and lines, or a start and one curve
        bool curve;
        LINEATTRS pen;
    } strokes[] = {
        {{Fx(2, 2), Fx(61, 2), Fx(61, 61), Fx(2, 61), Fx(2, 2)}, false, cosmetic},
        {{Fx(4, 30), Fx(60, 30)}, false, dashed},
        {{Fx(6, 20), Fx(14, 11), Fx(22, 20), Fx(30, 11)},
         false,
         geometric(JOIN_MITER, ENDCAP_SQUARE, 5.0f)},
        {{Fx(8, 50), Fx(20, 34), Fx(40, 66), Fx(70, 40)},
         true,
         geometric(JOIN_ROUND, ENDCAP_ROUND, 3.0f)},
        {{Fx(-20, 5), Fx(-3, 50)}, false, geometric(JOIN_BEVEL, ENDCAP_SQUARE, 4.0f)},
        // Wide lines whose middle lies outside a band and whose ink reaches in.
        {{Fx(10, 23), Fx(50, 23)}, false, geometric(JOIN_MITER, ENDCAP_BUTT, 8.0f)},
        {{Fx(-2, 40), Fx(-2, 56)}, false, geometric(JOIN_MITER, ENDCAP_BUTT, 8.0f)},
    };
    // Draws all strokes for a bitmap whose first row is page row top, by moving the points up by
    // that many pixels. For the band at 24, a line at y = 30 is drawn at y = 6.
    auto draw = [&](EngBitmap& bm, LONG top) {
        for (Stroke& s : strokes) {
            std::vector<POINTFIX> moved;
            for (POINTFIX p : s.points)
                moved.push_back({p.x, p.y - top * 16});
            PATHOBJ* path = EngCreatePath();
            PATHOBJ_bMoveTo(path, moved[0]);
            if (s.curve)
                PATHOBJ_bPolyBezierTo(path, moved.data() + 1, 3);
            else
                PATHOBJ_bPolyLineTo(path, moved.data() + 1, static_cast<ULONG>(moved.size() - 1));
            // Stroking a styled line changes the style state in the pen. A copy keeps the original
            // at zero, so the dashes start at the same place in each band and on the whole page.
            LINEATTRS pen = s.pen;
            EXPECT_TRUE(
                EngStrokePath(bm.so(), path, nullptr, nullptr, black, nullptr, &pen, R2_COPYPEN));
            EngDeletePath(path);
        }
    };
    EXPECT_GT(BandsMatchPage(kWidth, kHeight, kBand, 1, draw), 400);
    GdiDeleteBrush(black);
}

} // namespace

} // namespace gdi_path_test
