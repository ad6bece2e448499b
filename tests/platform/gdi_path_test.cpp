// Paths: building and enumeration, and the engine's fills and strokes on
// bitmaps and on a driver's device surface.
#include "gdi_test_support.h"

using namespace zelp::test;
using namespace zelp::platform;

namespace {

// Builds paths from moves, lines and curves, then reads them back as records or lets the engine
// draw them on small bitmaps whose pixels are compared with the expected ones. Path coordinates
// are sixteenths of a pixel, so pixel 3 is passed as 48. Whoever makes a path, brush or clip also
// deletes it. One test checks stretching instead, and the last gives a device surface a blit hook
// that accepts the fill only in the expected form.
POINTFIX Fx(LONG x, LONG y) {
    return {x * 16, y * 16};
}

struct Record {
    FLONG flags;
    std::vector<POINTFIX> points;
};
std::vector<Record> Enumerate(PATHOBJ* path) {
    std::vector<Record> out;
    PATHOBJ_vEnumStart(path);
    PATHDATA pd{};
    BOOL more;
    // The last batch arrives together with a FALSE result, so the points must be taken before the
    // result is tested; a plain while loop would lose them. An empty path gives count 0 and no
    // record.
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
    EXPECT_FALSE(PATHOBJ_bPolyBezierTo(path, curve, 2)); // not whole curves
    EXPECT_TRUE(PATHOBJ_bCloseFigure(path));
    EXPECT_TRUE(PATHOBJ_bMoveTo(path, Fx(10, 10)));
    EXPECT_TRUE(PATHOBJ_bPolyLineTo(path, second, 1));
    std::vector<Record> records = Enumerate(path);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].flags, PD_BEGINSUBPATH);
    EXPECT_EQ(records[0].points.size(), 3u); // start point and two lines
    EXPECT_EQ(records[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    // These are the curve's two control points and its end; its start is the last point of the
    // record before. The count also shows that the refused call added nothing.
    EXPECT_EQ(records[1].points.size(), 3u);
    EXPECT_EQ(records[2].flags, PD_BEGINSUBPATH | PD_ENDSUBPATH);
    EXPECT_EQ(records[2].points.size(), 2u);
    EXPECT_EQ(records[2].points[0].x, 10 * 16);
    // Two lines, one Bezier and the later line make 4; the moves and the closing edge are not
    // counted.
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
    EXPECT_EQ(pd.count, 0u);
    EngDeletePath(empty);
}

// Needs at least one point, since the first one is taken as the start. PATHOBJ_bCloseFigure
// supplies the edge back to it, so callers list each corner once. The caller must delete the path.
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
    // Edges at x = 1 and 4 fill columns 1 to 3, and edges at y = 1 and 3 fill rows 1 and 2: the
    // right and bottom edges are left out.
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
        POINTFIX outer[] = {Fx(6, 0), Fx(6, 6), Fx(0, 6), Fx(0, 0)};
        // Runs in the same direction as outer, so a point such as (2, 2) is wound twice: even,
        // hence empty, for alternate, and nonzero, hence filled, for winding. In the opposite
        // direction the windings would cancel and both modes would leave a hole.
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

TEST(GdiPath, MixAndClipApplyToFills) {
    EngBitmap bm(4, 1, BMF_8BPP);
    bm.Fill({{0x0F, 0x0F, 0x0F, 0x0F}});
    BRUSHOBJ* brush = GdiCreateSolidBrush(0xFF, 0);
    RECTL keep{1, 0, 3, 1};
    CLIPOBJ* clip = GdiCreateClip(&keep, 1);
    PATHOBJ* path = Polygon({Fx(0, 0), Fx(4, 0), Fx(4, 1), Fx(0, 1)});
    ASSERT_TRUE(EngFillPath(bm.so(), path, clip, brush, nullptr, R2_XORPEN, FP_ALTERNATEMODE));
    // The clip lets columns 1 and 2 through, where 0x0F ^ 0xFF gives 0xF0; columns 0 and 3 keep
    // their old value.
    EXPECT_EQ(bm.Rows(), (Rows{{0x0F, 0xF0, 0xF0, 0x0F}}));
    EngDeletePath(path);
    EngDeleteClip(clip);
    GdiDeleteBrush(brush);
}

TEST(GdiPath, CosmeticAndGeometricStrokes) {
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    // Cosmetic lines cover the pixels from their start up to, not including,
    // their end.
    struct {
        POINTFIX from, to;
        const char* picture;
    } lines[] = {
        {Fx(1, 2), Fx(6, 2), "......\n......\n.#####\n......\n"},
        {Fx(3, 0), Fx(3, 3), "...#..\n...#..\n...#..\n......\n"},
        {Fx(0, 0), Fx(4, 2), "##....\n..##..\n......\n......\n"},
    };
    // In the sloped case y grows by half a pixel a column: x = 1 falls on 0.5 and stays in row 0,
    // x = 3 falls on 1.5 and stays in row 1, so ties go to the upper row.
    for (auto& c : lines) {
        EngBitmap bm(6, 4, BMF_1BPP);
        PATHOBJ* line = EngCreatePath();
        PATHOBJ_bMoveTo(line, c.from);
        PATHOBJ_bPolyLineTo(line, &c.to, 1);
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
        wide.elWidth.e = 4.0f;
        ASSERT_TRUE(
            EngStrokePath(bm.so(), line, nullptr, nullptr, black, nullptr, &wide, R2_COPYPEN));
        int rows = 0;
        // Column 5 lies between the butt ends at 2 and 8. A width of 4 centred on y = 5 covers y
        // from 3 to 7, that is rows 3 to 6.
        for (LONG y = 0; y < 10; ++y)
            rows += bm.Get(5, y) ? 1 : 0;
        EXPECT_EQ(rows, 4);
        EngDeletePath(line);
    }
    GdiDeleteBrush(black);
}

TEST(GdiPath, StyledLinesDrawTheirDashes) {
    BRUSHOBJ* black = GdiCreateSolidBrush(1, 0);
    // The union member must fit the pen: cosmetic lengths are whole numbers in l, geometric ones
    // are floats in e.
    FLOAT_LONG cosmeticStyle[] = {{.l = 2}, {.l = 1}};
    FLOAT_LONG geometricStyle[] = {{.e = 3.0f}, {.e = 2.0f}};
    // The lengths alternate between dash and gap: 2 and 1 give "##.", LA_STARTGAP swaps the roles
    // to "..#", and 3 and 2 over 12 pixels give 3 + 2 + 3 + 2 + 2.
    struct {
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
        // A row is 12 characters and a newline, so row 1 starts at 13.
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
    EXPECT_EQ(dots, 10000);
    EngDeletePath(line);
    GdiDeleteBrush(black);
}

TEST(GdiStretch, CoordinatesBeyondTheEngineRangeAreRefused) {
    EngBitmap src(2, 2, BMF_8BPP), dst(2, 2, BMF_8BPP);
    // The width, 0x7FFFFFFF + 0x7FFFFFFF = 4294967294, does not fit a 32 bit LONG, so the refusal
    // cannot rest on a plain right minus left.
    RECTL d{-0x7FFFFFFF, 0, 0x7FFFFFFF, 2}, s{0, 0, 2, 2};
    EXPECT_FALSE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d,
                               &s, nullptr, COLORONCOLOR));
}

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
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT | HOOK_FILLPATH));
    SURFOBJ* so = EngLockSurface(hsurf);
    BRUSHOBJ* brush = GdiCreateSolidBrush(0, 0);
    PATHOBJ* path = Polygon({Fx(2, 2), Fx(5, 2), Fx(5, 4), Fx(2, 4)});
    // The corners (2, 2) and (5, 4) give the 3 x 2 size that the hook compares with. The hook
    // keeps no count; its verdict is its return value, and the check relies on EngFillPath passing
    // a FALSE on.
    EXPECT_TRUE(EngFillPath(so, path, nullptr, brush, nullptr, R2_COPYPEN, FP_WINDINGMODE));
    EngDeletePath(path);
    GdiDeleteBrush(brush);
    EngDeleteSurface(hsurf);
    GdiDeleteDevice(hdev);
}

} // namespace
