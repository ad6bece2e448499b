// Clip regions: union into bands, enumeration in every direction and in
// batches, and the region as a path.
#include "gdi_test_support.h"

#include <algorithm>

using namespace zelp::platform;

// RECTL has no comparison of its own, so equality means that the four edges agree. The operator
// stands at global scope because templates in std, such as the vector comparison the tests use,
// find it through the namespace of its operands.
static bool operator==(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace gdi_clip_test {

namespace {

// Rewinds the enumeration, then gathers the batches in the order they arrive. The batch argument
// is the number of rectangles one call has room for.
std::vector<RECTL> EnumerateAll(CLIPOBJ* clip, ULONG direction, ULONG batch) {
    std::vector<RECTL> out;
    CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0);
    // One ULONG for the count and four for each rectangle: a batch of 3 gives 13 ULONGs, or 52
    // bytes.
    std::vector<ULONG> buffer(1 + 4 * batch);
    BOOL more;
    do {
        more =
            CLIPOBJ_bEnum(clip, static_cast<ULONG>(buffer.size() * sizeof(ULONG)), buffer.data());
        auto* e = reinterpret_cast<ENUMRECTS*>(buffer.data());
        EXPECT_LE(e->c, batch);
        // The rectangles are taken before the result is tested, because the call that returns
        // FALSE can still carry the last ones.
        out.insert(out.end(), e->arcl, e->arcl + e->c);
    } while (more);
    return out;
}

TEST(GdiClip, OverlappingRectanglesBecomeBands) {
    // Two overlapping squares and a rectangle that touches the second.
    RECTL parts[] = {{0, 0, 4, 4}, {2, 2, 6, 6}, {6, 2, 8, 6}, {9, 9, 9, 12}};
    // The last part has left equal to right, so it covers nothing and must not stretch the bounds
    // past (8, 6). On rows 2 to 4 the other three join into one run from 0 to 8.
    CLIPOBJ* clip = GdiCreateClip(parts, 4);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(clip->iMode, TC_RECTANGLES);
    EXPECT_TRUE((clip->rclBounds == RECTL{0, 0, 8, 6}));
    std::vector<RECTL> expected = {{0, 0, 4, 2}, {0, 2, 8, 4}, {2, 4, 8, 6}};
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 10), 3u);
    // The region has three rectangles; a limit below that gives 0xFFFFFFFF in place of the count.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 2), 0xFFFFFFFFu);
    EXPECT_EQ(EnumerateAll(clip, CD_RIGHTDOWN, 8), expected);
    EXPECT_EQ(EnumerateAll(clip, CD_ANY, 1), expected); // one rectangle at a time
    // A plain reversal works here because each band holds one rectangle. With two in a band,
    // CD_RIGHTUP would still run left to right inside it.
    std::vector<RECTL> up(expected.rbegin(), expected.rend());
    EXPECT_EQ(EnumerateAll(clip, CD_RIGHTUP, 2), up);
    EngDeleteClip(clip);
}

TEST(GdiClip, DirectionsOrderRowsAndColumns) {
    RECTL parts[] = {{0, 0, 1, 1}, {2, 0, 3, 1}, {0, 2, 1, 3}, {2, 2, 3, 3}};
    CLIPOBJ* clip = GdiCreateClip(parts, 4);
    struct {
        ULONG direction;
        std::vector<RECTL> order;
    } table[] = {
        {CD_RIGHTDOWN, {parts[0], parts[1], parts[2], parts[3]}},
        {CD_LEFTDOWN, {parts[1], parts[0], parts[3], parts[2]}},
        {CD_RIGHTUP, {parts[2], parts[3], parts[0], parts[1]}},
        {CD_LEFTUP, {parts[3], parts[2], parts[1], parts[0]}},
    };
    // Four rectangles in batches of three need two calls, so the order must also hold across a
    // batch boundary.
    for (auto& c : table)
        EXPECT_EQ(EnumerateAll(clip, c.direction, 3), c.order) << c.direction;
    EngDeleteClip(clip);
}

TEST(GdiClip, SingleRectangleAndEmptyRegions) {
    RECTL one{5, 6, 7, 8};
    CLIPOBJ* rect = GdiCreateClip(&one, 1);
    EXPECT_EQ(rect->iDComplexity, DC_RECT);
    EXPECT_EQ(EnumerateAll(rect, CD_ANY, 4), std::vector<RECTL>{one});
    CLIPOBJ* empty = GdiCreateClip(nullptr, 0);
    EXPECT_TRUE(EnumerateAll(empty, CD_ANY, 4).empty());
    ULONG tiny = 0;
    // The count is a 4-byte ULONG and the buffer size given is 2.
    EXPECT_FALSE(CLIPOBJ_bEnum(rect, 2, &tiny)); // no room even for the count
    EngDeleteClip(rect);
    EngDeleteClip(empty);
    CLIPOBJ* made = EngCreateClip();
    EXPECT_EQ(made->iDComplexity, DC_TRIVIAL);
    EngDeleteClip(made);
}

TEST(GdiClip, RegionAsPath) {
    RECTL parts[] = {{0, 0, 2, 1}, {4, 0, 5, 1}};
    CLIPOBJ* clip = GdiCreateClip(parts, 2);
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    ASSERT_NE(path, nullptr);
    PATHOBJ_vEnumStart(path);
    PATHDATA pd{};
    std::vector<std::pair<FLONG, ULONG>> records;
    BOOL more;
    do {
        more = PATHOBJ_bEnum(path, &pd);
        records.emplace_back(pd.flags, pd.count);
    } while (more);
    const FLONG closed = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
    // A rectangle comes out as four points with a close flag; the starting corner is not repeated
    // as a fifth.
    EXPECT_EQ(records, (std::vector<std::pair<FLONG, ULONG>>{{closed, 4}, {closed, 4}}));
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    // Path coordinates have 16 units to a pixel, so the right edge 5 becomes 80.
    EXPECT_EQ(bounds.xRight, 5 * 16);
    EXPECT_EQ(bounds.yBottom, 16);
    EngDeletePath(path);
    EngDeleteClip(clip);
}

} // namespace

} // namespace gdi_clip_test
