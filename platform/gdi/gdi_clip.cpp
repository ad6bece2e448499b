// Clip objects: regions kept as bands of non-overlapping rectangles, their
// enumeration in the four directions and their outline as a path.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>

namespace zelp::platform::gdi {
namespace {

// Turns arbitrary rectangles into a canonical banded region and serves it to drawing code, to
// drivers and as a path. GdiCreateClip builds the region once; RegionOf then yields it, or just
// the bounds when the clip is not complex, to ClipRects, the enumeration and the path builder.
// Enumeration is stateful: CLIPOBJ_cEnumStart fills order and rewinds next, and each CLIPOBJ_bEnum
// call copies out a batch and moves next on, so a start must come before the first batch.
struct Clip {
    CLIPOBJ co{};
    std::vector<RECTL> rects; // bands from top to bottom, each left to right
    std::vector<RECTL> order;
    size_t next = 0;
};

Registry<Clip>& Clips() {
    static Registry<Clip> registry;
    return registry;
}

Clip* ClipOf(const CLIPOBJ* pco) {
    return Clips().FindBy(pco, &Clip::co);
}

// The rectangles of the clip as a caller sees them.
std::vector<RECTL> RegionOf(const CLIPOBJ* pco) {
    // A complex CLIPOBJ that the registry does not know falls through to its bounds, as do simple
    // and trivial ones.
    if (pco->iDComplexity == DC_COMPLEX) {
        if (Clip* c = ClipOf(pco))
            return c->rects;
    }
    const RECTL& b = pco->rclBounds;
    if (b.left < b.right && b.top < b.bottom)
        return {b};
    return {};
}

// Cuts the plane into strips at every distinct top and bottom edge, then merges the spans in each
// strip. For example, (0,0)-(10,10) with (5,5)-(15,15) gives edges 0, 5, 10, 15 and the bands x
// 0-10, 0-15 and 5-15.
std::vector<RECTL> BuildRegion(const RECTL* rects, ULONG count) {
    std::vector<RECTL> in;
    std::vector<LONG> ys;
    for (ULONG i = 0; i < count; ++i) {
        // Swapped edges are put in order first; rectangles without area are then dropped, so they
        // add no strip edges.
        RECTL r{std::min(rects[i].left, rects[i].right), std::min(rects[i].top, rects[i].bottom),
                std::max(rects[i].left, rects[i].right), std::max(rects[i].top, rects[i].bottom)};
        if (r.left == r.right || r.top == r.bottom)
            continue;
        in.push_back(r);
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECTL> out;
    size_t lastBandStart = 0, lastBandEnd = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        LONG y0 = ys[k], y1 = ys[k + 1];
        std::vector<std::pair<LONG, LONG>> spans;
        for (const RECTL& r : in) {
            // No edge lies between y0 and y1, so a rectangle covers the whole strip or none of it.
            if (r.top <= y0 && r.bottom >= y1)
                spans.emplace_back(r.left, r.right);
        }
        if (spans.empty())
            continue;
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<LONG, LONG>> merged;
        for (auto& s : spans) {
            // Sorted by left edge, a span can only join the last merged one. The <= also joins
            // spans that merely touch: 0-5 and 5-9 become 0-9.
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        // A band equal to the one just above it extends that band.
        bool same = lastBandEnd > lastBandStart && out[lastBandStart].bottom == y0 &&
                    lastBandEnd - lastBandStart == merged.size();
        // Comparing bottom with y0 keeps bands on either side of an empty strip apart, even when
        // their spans match.
        for (size_t i = 0; same && i < merged.size(); ++i) {
            same = out[lastBandStart + i].left == merged[i].first &&
                   out[lastBandStart + i].right == merged[i].second;
        }
        if (same) {
            for (size_t i = lastBandStart; i < lastBandEnd; ++i)
                out[i].bottom = y1;
            continue;
        }
        lastBandStart = out.size();
        for (auto& s : merged)
            out.push_back({s.first, y0, s.second, y1});
        lastBandEnd = out.size();
    }
    return out;
}

} // namespace

// Right and bottom edges are exclusive, so rectangles that only touch do not intersect. On false,
// out is left as it was.
bool Intersect(const RECTL& a, const RECTL& b, RECTL& out) {
    RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    out = r;
    return true;
}

std::vector<RECTL> ClipRects(const CLIPOBJ* pco, const RECTL& bounds) {
    std::vector<RECTL> out;
    // No clip, or a trivial one, limits nothing: the bounds come back whole, and the clip's own
    // rclBounds is not consulted.
    if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) {
        if (bounds.left < bounds.right && bounds.top < bounds.bottom)
            out.push_back(bounds);
        return out;
    }
    RECTL r;
    for (const RECTL& c : RegionOf(pco)) {
        if (Intersect(c, bounds, r))
            out.push_back(r);
    }
    return out;
}

} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

namespace zelp::platform {

// A count of zero is valid and gives a clip with zero bounds and complexity DC_RECT, which lets
// nothing through, unlike a trivial clip.
CLIPOBJ* GdiCreateClip(const RECTL* rects, ULONG count) {
    if (rects == nullptr && count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto clip = std::make_unique<Clip>();
    clip->rects = BuildRegion(rects, count);
    CLIPOBJ& co = clip->co;
    co.iUniq = NextUniq();
    co.iMode = TC_RECTANGLES;
    if (!clip->rects.empty()) {
        // The top needs no minimum in the loop, because bands run from top to bottom and the first
        // rectangle already has it.
        co.rclBounds = clip->rects.front();
        for (const RECTL& r : clip->rects) {
            co.rclBounds.left = std::min(co.rclBounds.left, r.left);
            co.rclBounds.right = std::max(co.rclBounds.right, r.right);
            co.rclBounds.bottom = std::max(co.rclBounds.bottom, r.bottom);
        }
    }
    size_t n = clip->rects.size();
    co.iDComplexity = static_cast<BYTE>(n <= 1 ? DC_RECT : DC_COMPLEX);
    co.iFComplexity = static_cast<BYTE>(n <= 1 ? FC_RECT : n <= 4 ? FC_RECT4 : FC_COMPLEX);
    return &Clips().Add(std::move(clip))->co;
}

} // namespace zelp::platform

extern "C" {

CLIPOBJ* EngCreateClip() {
    auto clip = std::make_unique<Clip>();
    clip->co.iDComplexity = DC_TRIVIAL;
    clip->co.iFComplexity = FC_RECT;
    clip->co.iMode = TC_RECTANGLES;
    return &Clips().Add(std::move(clip))->co;
}

void EngDeleteClip(CLIPOBJ* pco) {
    if (ClipOf(pco) != nullptr)
        Clips().Remove(pco);
}

// Returns the rectangle count, or 0xFFFFFFFF when it exceeds cLimit; the enumeration is ready in
// both cases. An unknown clip or another iType gives the same value without preparing anything.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG cLimit) {
    Clip* c = ClipOf(pco);
    if (c == nullptr || iType != CT_RECTANGLES)
        return 0xFFFFFFFFu;
    c->order = RegionOf(pco);
    // Any direction not named here runs right and down.
    bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
    bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
    // Rectangles of one band share their top, so ties on top are ordered across the band.
    // CD_LEFTUP thus gives the lowest band first, each from right to left.
    std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL& a, const RECTL& b) {
        if (a.top != b.top)
            return up ? a.top > b.top : a.top < b.top;
        return left ? a.left > b.left : a.left < b.left;
    });
    c->next = 0;
    ULONG n = static_cast<ULONG>(c->order.size());
    return n <= cLimit ? n : 0xFFFFFFFFu;
}

// TRUE means more rectangles remain, so the last batch arrives together with FALSE and the caller
// must use it before stopping. A buffer without room for one rectangle makes no progress.
BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
    Clip* c = ClipOf(pco);
    if (c == nullptr || pul == nullptr || cj < sizeof(ULONG))
        return FALSE;
    // The count comes first in the buffer: with 4-byte ULONG and LONG, a cj of 40 leaves 36 bytes,
    // room for two rectangles.
    size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
    size_t n = std::min(room, c->order.size() - c->next);
    auto* out = reinterpret_cast<ENUMRECTS*>(pul);
    out->c = static_cast<ULONG>(n);
    if (n != 0)
        std::memcpy(out->arcl, c->order.data() + c->next, n * sizeof(RECTL));
    c->next += n;
    return c->next < c->order.size() ? TRUE : FALSE;
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
    if (pco == nullptr)
        return nullptr;
    PATHOBJ* ppo = EngCreatePath();
    if (ppo == nullptr)
        return nullptr;
    for (const RECTL& r : RegionOf(pco)) {
        // Path coordinates are fixed point with four fraction bits, hence the factor 16: pixel 3
        // becomes 48. Closing the figure supplies the left edge.
        POINTFIX corners[3] = {{r.right * 16, r.top * 16},
                               {r.right * 16, r.bottom * 16},
                               {r.left * 16, r.bottom * 16}};
        if (!PATHOBJ_bMoveTo(ppo, {r.left * 16, r.top * 16}) ||
            !PATHOBJ_bPolyLineTo(ppo, corners, 3) || !PATHOBJ_bCloseFigure(ppo)) {
            // A failure partway discards the partial path, so the caller gets a full outline or
            // null.
            EngDeletePath(ppo);
            return nullptr;
        }
    }
    return ppo;
}

} // extern "C"
