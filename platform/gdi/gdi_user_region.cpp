// Regions and the clip regions of device contexts, as unions of rectangles
// that do not overlap.
#include "platform/gdi/gdi_user_internal.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zelp::platform::gdi::user {

// Tests every pair, so the result holds at most a.size() * b.size() rectangles. As neither list
// overlaps itself, the pieces do not overlap either. An empty list on either side gives an empty
// result.
std::vector<RECTL> IntersectRects(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
    std::vector<RECTL> out;
    for (const RECTL& x : a)
        for (const RECTL& y : b) {
            RECTL r;
            if (Intersect(x, y, r))
                out.push_back(r);
        }
    return out;
}

namespace {

// Cuts each rectangle into up to four pieces around the part that is removed. The bands above and
// below keep the full width, while the side pieces run only from i.top to i.bottom, so no corner
// is covered twice. {0,0,10,10} without {3,3,6,6} leaves {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and
// {6,3,10,6}.
std::vector<RECTL> Subtract(const std::vector<RECTL>& a, const RECTL& cut) {
    std::vector<RECTL> out;
    for (const RECTL& r : a) {
        RECTL i;
        if (!Intersect(r, cut, i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top)
            out.push_back({r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom)
            out.push_back({r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back({r.left, i.top, i.left, i.bottom});
        if (i.right < r.right)
            out.push_back({i.right, i.top, r.right, i.bottom});
    }
    return out;
}
// Keeps a whole and adds only what a does not cover of each rectangle of b, which keeps the list
// free of overlaps. {0,0,10,10} with {5,0,15,10} gives {0,0,10,10} and {10,0,15,10}; pieces that
// touch are not merged.
std::vector<RECTL> Union(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
    std::vector<RECTL> out = a;
    for (const RECTL& r : b) {
        std::vector<RECTL> piece{r};
        for (const RECTL& e : a)
            piece = Subtract(piece, e);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}
INT Complexity(const std::vector<RECTL>& rects) {
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
RECTL Bounds(const std::vector<RECTL>& rects) {
    // rects[0] below needs at least one entry; an empty list yields the zero rectangle.
    if (rects.empty())
        return {};
    RECTL b = rects[0];
    for (const RECTL& r : rects) {
        b.left = std::min(b.left, r.left), b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right), b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

} // namespace

RECTL Normal(LONG l, LONG t, LONG r, LONG b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

} // namespace zelp::platform::gdi::user

using namespace zelp::platform::gdi::user;

extern "C" {

HRGN CreateRectRgn(INT left, INT top, INT right, INT bottom) {
    auto r = std::make_unique<Region>();
    RECTL rect = Normal(left, top, right, bottom);
    // A rectangle without width or height is not stored, so the handle stands for an empty region
    // and GetRgnBox reports NULLREGION for it.
    if (rect.left < rect.right && rect.top < rect.bottom)
        r->rects.push_back(rect);
    return static_cast<HRGN>(Register(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom)
                           : nullptr;
}

INT CombineRgn(HRGN dest, HRGN a, HRGN b, INT mode) {
    Region* d = As<Region>(dest, Kind::Region);
    Region* ra = As<Region>(a, Kind::Region);
    // RGN_COPY does not look at b, so ra stands in to pass the null check below.
    Region* rb = mode == RGN_COPY ? ra : As<Region>(b, Kind::Region);
    if (d == nullptr || ra == nullptr || rb == nullptr)
        return ERROR;
    // The result is built apart from d because dest may be the same region as a or b, whose
    // rectangles are still being read.
    std::vector<RECTL> out;
    switch (mode) {
    case RGN_AND:
        out = IntersectRects(ra->rects, rb->rects);
        break;
    case RGN_OR:
        out = Union(ra->rects, rb->rects);
        break;
    case RGN_DIFF:
        out = ra->rects;
        for (const RECTL& r : rb->rects)
            out = Subtract(out, r);
        break;
    // What a has outside b, then what b has outside a. Both loops cut by the untouched originals,
    // and the two halves cannot overlap, so they are simply joined.
    case RGN_XOR: {
        std::vector<RECTL> left = ra->rects, right = rb->rects;
        for (const RECTL& r : rb->rects)
            left = Subtract(left, r);
        for (const RECTL& r : ra->rects)
            right = Subtract(right, r);
        out = left;
        out.insert(out.end(), right.begin(), right.end());
        break;
    }
    case RGN_COPY:
        out = ra->rects;
        break;
    // An unknown mode leaves before dest is changed.
    default:
        return ERROR;
    }
    d->rects = std::move(out);
    return Complexity(d->rects);
}

INT GetRgnBox(HRGN region, RECT* rect) {
    Region* r = As<Region>(region, Kind::Region);
    if (r == nullptr || rect == nullptr)
        return ERROR;
    *rect = Bounds(r->rects);
    return Complexity(r->rects);
}

BOOL PtInRegion(HRGN region, INT x, INT y) {
    Region* r = As<Region>(region, Kind::Region);
    if (r == nullptr)
        return FALSE;
    // Right and bottom edges are outside: {0,0,10,10} holds (9,9) but not (10,10).
    for (const RECTL& e : r->rects)
        if (x >= e.left && x < e.right && y >= e.top && y < e.bottom)
            return TRUE;
    return FALSE;
}

INT SelectClipRgn(HDC dc, HRGN region) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return ERROR;
    // A null region removes the clip, whereas an empty region sets hasClip with no rectangles.
    if (region == nullptr) {
        d->st.hasClip = false;
        d->st.clip.clear();
        return SIMPLEREGION;
    }
    Region* r = As<Region>(region, Kind::Region);
    if (r == nullptr)
        return ERROR;
    Target(d); // brings the window's origin up to date
    d->st.hasClip = true;
    // The context keeps its own shifted copy, so later changes to the region do not reach it. With
    // origin (20,30), {0,0,10,10} becomes {20,30,30,40}.
    d->st.clip.clear();
    for (const RECTL& e : r->rects) // region coordinates are device units of the window
        d->st.clip.push_back({e.left + d->origin.x, e.top + d->origin.y, e.right + d->origin.x,
                              e.bottom + d->origin.y});
    return Complexity(d->st.clip);
}

INT IntersectClipRect(HDC dc, INT left, INT top, INT right, INT bottom) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return ERROR;
    // Called for its effect on the origin, before the corners are converted.
    Target(d);
    POINT a = ToDevice(d, left, top), b = ToDevice(d, right, bottom);
    RECTL r = Normal(a.x, a.y, b.x, b.y);
    if (!d->st.hasClip) {
        d->st.hasClip = true;
        d->st.clip = {r};
    } else {
        d->st.clip = IntersectRects(d->st.clip, {r});
    }
    // Rates the area drawing can reach, not the stored clip alone.
    return Complexity(ClipArea(d));
}

INT ExcludeClipRect(HDC dc, INT left, INT top, INT right, INT bottom) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return ERROR;
    SURFOBJ* so = Target(d);
    POINT a = ToDevice(d, left, top), b = ToDevice(d, right, bottom);
    // Without a clip there is nothing to cut from, so the whole surface becomes the starting clip.
    if (!d->st.hasClip) {
        d->st.hasClip = true;
        d->st.clip = {
            {0, 0, so != nullptr ? so->sizlBitmap.cx : 0, so != nullptr ? so->sizlBitmap.cy : 0}};
    }
    d->st.clip = Subtract(d->st.clip, Normal(a.x, a.y, b.x, b.y));
    return Complexity(ClipArea(d));
}

INT GetClipBox(HDC dc, RECT* rect) {
    Dc* d = DcOf(dc);
    if (d == nullptr || rect == nullptr)
        return ERROR;
    std::vector<RECTL> area = ClipArea(d);
    RECTL b = Bounds(area);
    // The device position of logical (0,0) is the offset to take off again. With zero at (20,30),
    // a box {20,30,120,80} is returned as {0,0,100,50}.
    POINT zero = ToDevice(d, 0, 0);
    *rect = {b.left - zero.x, b.top - zero.y, b.right - zero.x, b.bottom - zero.y};
    return Complexity(area);
}

} // extern "C"
