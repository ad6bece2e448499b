// Shapes, lines and paths of the application drawing functions: cosmetic
// lines step pixel by pixel as GDI's do (the last point left out), wide
// lines, fills of polygons and curves go through the engine's paths.
#include "platform/gdi/gdi_user_internal.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelp::platform::gdi::user {
namespace {

// The on and off lengths of the cosmetic pen styles, in pixels.
std::vector<int> StyleOf(INT style) {
    // Entries alternate between on and off, beginning with on. LineSpans decides by whether the
    // index is even, so each list needs an even length to stay in step when it wraps around.
    // Styles not listed give an empty list, which means a solid line.
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Reads the pen without a check, so callers make sure with HasPen first.
COLORREF PenColor(Dc* dc) {
    Pen* p = dc->st.pen;
    return p->color == 0xFFFFFFFFu ? dc->st.dcPen : p->color;
}
bool HasPen(Dc* dc) {
    return dc->st.pen != nullptr && dc->st.pen->style != PS_NULL;
}
bool HasBrush(Dc* dc) {
    return dc->st.brush != nullptr && dc->st.brush->style != BS_NULL;
}

// The pixels of a cosmetic line from a to b (b left out), as spans.
void LineSpans(POINT a, POINT b, const std::vector<int>& style, size_t& styleAt, int& styleRun,
               std::vector<Span>& out) {
    LONG dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    LONG err = dx - dy;
    LONG x = a.x, y = a.y;
    // One pixel for each step along the longer axis, which leaves b out and gives a line of length
    // zero no pixels. From (0, 0) to (4, 2) the error starts at 2 and the pixels are (0, 0), (1,
    // 0), (2, 1) and (3, 1).
    LONG steps = std::max(dx, dy);
    for (LONG i = 0; i < steps; ++i) {
        bool on = style.empty() || styleAt % 2 == 0;
        if (on)
            out.push_back({y, x, x + 1});
        // Hidden pixels count towards the run too. Index and run belong to the caller, so a dash
        // goes on around a corner into the next line.
        if (!style.empty() && ++styleRun >= style[styleAt]) {
            styleRun = 0;
            styleAt = (styleAt + 1) % style.size();
        }
        // Both tests use the same doubled error, so a single step may move in x and y together and
        // draw a diagonal.
        LONG e2 = 2 * err;
        if (e2 > -dy)
            err -= dy, x += sx;
        if (e2 < dx)
            err += dx, y += sy;
    }
}

// Builds an engine path from device points, closing each figure if it is marked closed or closeAll
// is set. The caller frees the path with EngDeletePath; null means it couldn't be created.
PATHOBJ* PathOf(const std::vector<PathFigure>& figures, bool closeAll) {
    PATHOBJ* path = EngCreatePath();
    if (path == nullptr)
        return nullptr;
    for (const PathFigure& f : figures) {
        if (f.points.empty())
            continue;
        // Engine paths use fixed-point coordinates with four fractional bits, so pixel 5 becomes
        // 80.
        PATHOBJ_bMoveTo(path, {f.points[0].x * 16, f.points[0].y * 16});
        std::vector<POINTFIX> rest;
        for (size_t i = 1; i < f.points.size(); ++i)
            rest.push_back({f.points[i].x * 16, f.points[i].y * 16});
        if (!rest.empty())
            PATHOBJ_bPolyLineTo(path, rest.data(), static_cast<ULONG>(rest.size()));
        if (f.closed || closeAll)
            PATHOBJ_bCloseFigure(path);
    }
    return path;
}

// Strokes figures of device points with the pen.
void Stroke(Dc* dc, const std::vector<PathFigure>& figures) {
    if (!HasPen(dc))
        return;
    Pen* pen = dc->st.pen;
    BRUSHOBJ* brush = SolidBrush(dc, PenColor(dc));
    // Widths 0 and 1 both take the pixel-exact way with dashes. Wider pens go to the engine as
    // solid lines with round joins and ends, whatever their style.
    if (pen->width <= 1) {
        std::vector<int> style = StyleOf(pen->style);
        std::vector<Span> spans;
        for (const PathFigure& f : figures) {
            // The dash pattern starts afresh for each figure but runs on through the corners
            // inside it.
            size_t styleAt = 0;
            int styleRun = 0;
            for (size_t i = 1; i < f.points.size(); ++i)
                LineSpans(f.points[i - 1], f.points[i], style, styleAt, styleRun, spans);
            // The closing line goes back to the first point. As each line leaves out its end,
            // which the next one draws as its start, a closed outline has no gap at its corners.
            if (f.closed && f.points.size() > 1)
                LineSpans(f.points.back(), f.points.front(), style, styleAt, styleRun, spans);
        }
        Paint(dc, spans, brush, static_cast<ULONG>(dc->st.rop2));
    } else if (SURFOBJ* so = Target(dc)) {
        PATHOBJ* path = PathOf(figures, false);
        CLIPOBJ* clip = MakeClip(dc);
        LINEATTRS la{};
        la.fl = LA_GEOMETRIC, la.iJoin = JOIN_ROUND, la.iEndCap = ENDCAP_ROUND;
        la.elWidth.e = static_cast<FLOATL>(pen->width);
        la.eMiterLimit = 10.0f;
        POINTL org{0, 0};
        // A MIX holds the foreground operation in its low byte and the background one in the next.
        // Both are set to the same value, so R2_COPYPEN (13) becomes 0x0D0D.
        if (path != nullptr)
            EngStrokePath(so, path, clip, nullptr, brush, &org, &la,
                          static_cast<MIX>(dc->st.rop2 | (dc->st.rop2 << 8)));
        EngDeleteClip(clip);
        if (path != nullptr)
            EngDeletePath(path);
    }
    GdiDeleteBrush(brush);
}

// Fills figures of device points (closed) with the brush.
void Fill(Dc* dc, const std::vector<PathFigure>& figures) {
    if (!HasBrush(dc))
        return;
    SURFOBJ* so = Target(dc);
    BRUSHOBJ* brush = RealizeBrush(dc, dc->st.brush);
    // Filling needs closed outlines, so open figures are closed here without changing the figures
    // themselves.
    PATHOBJ* path = PathOf(figures, true);
    if (so != nullptr && brush != nullptr && path != nullptr) {
        CLIPOBJ* clip = MakeClip(dc);
        POINTL org{dc->st.brushOrg.x, dc->st.brushOrg.y};
        EngFillPath(so, path, clip, brush, &org, static_cast<MIX>(dc->st.rop2 | (dc->st.rop2 << 8)),
                    dc->st.fillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE);
        EngDeleteClip(clip);
    }
    // Path and brush are released whether or not the fill took place, since either may exist
    // without the other.
    if (path != nullptr)
        EngDeletePath(path);
    if (brush != nullptr)
        GdiDeleteBrush(brush);
}

// Maps logical points to device points in the same order. Stroke and Fill expect their figures
// already mapped.
std::vector<POINT> Device(Dc* dc, const POINT* points, INT count) {
    std::vector<POINT> out;
    for (INT i = 0; i < count; ++i)
        out.push_back(ToDevice(dc, points[i].x, points[i].y));
    return out;
}

// Points along the ellipse of a box from angle a0 counter-clockwise by
// sweep (radians, y up as on the screen).
std::vector<POINT> EllipsePoints(const RECTL& box, double a0, double sweep) {
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    // The number of steps grows with the arc's length, roughly one for two pixels, within 8 and
    // 720. A full circle of radius 50 gets 6.28 * 50 / 2 = 157 steps.
    int steps = std::clamp(static_cast<int>(std::abs(sweep) * std::max(rx, ry) / 2.0), 8, 720);
    std::vector<POINT> out;
    // Both ends are included, so there is one point more than steps, and a full turn repeats its
    // first point at the end.
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + sweep * i / steps;
        // Rows grow downwards on the surface, so the sine is subtracted to make growing angles run
        // counter-clockwise.
        out.push_back({static_cast<LONG>(std::lround(cx + rx * std::cos(a))),
                       static_cast<LONG>(std::lround(cy - ry * std::sin(a)))});
    }
    return out;
}

double AngleOf(const RECTL& box, LONG x, LONG y) {
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    // The y difference is turned round to match EllipsePoints. The result lies between -pi and pi,
    // so ArcShape has to bring the sweep into range itself.
    return std::atan2(cy - y, x - cx);
}

// Adds figures to an open path, or draws them: filled (closed figures
// only) and then outlined.
BOOL Shape(Dc* dc, std::vector<PathFigure> figures, bool fill) {
    // The fill flag isn't recorded with the path; whether its figures are filled or stroked is
    // decided by the call that ends up drawing it.
    if (dc->path.open) {
        for (PathFigure& f : figures)
            dc->path.figures.push_back(std::move(f));
        return TRUE;
    }
    if (fill)
        Fill(dc, figures);
    Stroke(dc, figures);
    return TRUE;
}

BOOL ArcShape(HDC handle, INT left, INT top, INT right, INT bottom, INT xs, INT ys, INT xe, INT ye,
              bool pie) {
    Dc* dc = DcOf(handle);
    if (dc == nullptr)
        return FALSE;
    // The right and bottom edges lie outside the shape, so the last pixel inside is one less.
    // Taking minimum and maximum afterwards allows corners given in reverse.
    POINT a = ToDevice(dc, left, top), b = ToDevice(dc, right - 1, bottom - 1);
    RECTL box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    POINT s = ToDevice(dc, xs, ys), e = ToDevice(dc, xe, ye);
    double a0 = AngleOf(box, s.x, s.y), a1 = AngleOf(box, e.x, e.y);
    double sweep = a1 - a0;
    // The arc runs counter-clockwise, so the sweep has to be positive: from pi / 2 to 0 the
    // difference of -pi / 2 becomes 3 * pi / 2. Equal start and end directions give a full turn.
    while (sweep <= 0)
        sweep += 2 * M_PI;
    PathFigure f{EllipsePoints(box, a0, sweep), pie};
    // The centre comes last, so closing the figure draws the two straight sides of the slice.
    if (pie)
        f.points.push_back({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    return Shape(dc, {f}, pie);
}

} // namespace
} // namespace zelp::platform::gdi::user

using namespace zelp::platform::gdi::user;
using zelp::platform::GdiDeleteBrush;
using zelp::platform::gdi::Span;

extern "C" {

INT FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Dc* d = DcOf(dc);
    // A system colour index plus one stands for that colour's brush.
    if (reinterpret_cast<ULONG_PTR>(brush) <= 31 && brush != nullptr)
        brush = GetSysColorBrush(static_cast<INT>(reinterpret_cast<ULONG_PTR>(brush) - 1));
    Brush* b = As<Brush>(brush, Kind::Brush);
    if (d == nullptr || rect == nullptr || b == nullptr)
        return 0;
    POINT a = ToDevice(d, rect->left, rect->top), z = ToDevice(d, rect->right, rect->bottom);
    std::vector<Span> spans;
    RectSpans({a.x, a.y, z.x, z.y}, spans);
    BRUSHOBJ* bo = RealizeBrush(d, b);
    // The null brush has nothing to paint, which counts as success.
    if (bo == nullptr)
        return 1;
    // The fill always replaces what is there, whatever raster operation the context has set.
    bool ok = Paint(d, spans, bo, R2_COPYPEN);
    GdiDeleteBrush(bo);
    return ok ? 1 : 0;
}

INT FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        return 0;
    const RECT& r = *rect;
    // The four sides are one pixel thick and share their corners. Painting a corner twice does no
    // harm because FillRect overwrites with the same brush.
    RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& s : sides)
        if (FillRect(dc, &s, brush) == 0)
            return 0;
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    if (rect == nullptr)
        return FALSE;
    // DSTINVERT flips the destination's bits, so a second call with the same rectangle brings the
    // old picture back.
    return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                  DSTINVERT);
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    Dc* d = DcOf(dc);
    if (d == nullptr || rect == nullptr)
        return FALSE;
    // A dotted frame, every other pixel inverted.
    POINT a = ToDevice(d, rect->left, rect->top), z = ToDevice(d, rect->right, rect->bottom);
    std::vector<Span> spans;
    for (LONG x = a.x; x < z.x; ++x) {
        if ((x - a.x) % 2 == 0) {
            spans.push_back({a.y, x, x + 1});
            // A frame of a single row has the same top and bottom; the check keeps its pixels from
            // being listed twice, as a second inversion would undo the first. The check on the
            // columns below does the same for a single column.
            if (z.y - 1 > a.y)
                spans.push_back({z.y - 1, x, x + 1});
        }
    }
    // The sides leave out the first and last row, which are done already. A frame 5 by 5 gets x =
    // 0, 2 and 4 at the top and bottom, and y = 2 on each side.
    for (LONG y = a.y + 1; y < z.y - 1; ++y) {
        if ((y - a.y) % 2 == 0) {
            spans.push_back({y, a.x, a.x + 1});
            if (z.x - 1 > a.x)
                spans.push_back({y, z.x - 1, z.x});
        }
    }
    BRUSHOBJ* bo = SolidBrush(d, 0);
    // R2_NOT ignores the brush colour and inverts the pixel, so drawing the same frame again
    // removes it.
    bool ok = Paint(d, spans, bo, R2_NOT);
    GdiDeleteBrush(bo);
    return ok ? TRUE : FALSE;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    if (DcOf(dc) == nullptr || rect == nullptr)
        return FALSE;
    RECT r = *rect;
    // Outer then inner border: raised ones are light at the top left.
    struct Pair {
        INT topLeft, bottomRight;
    };
    // Chooses the colours of one border, or none if the edge doesn't ask for it. Raised wins if
    // both kinds are set, and BF_SOFT swaps the two light colours between the outer and inner
    // raised border.
    auto colors = [&](bool outer) -> std::optional<Pair> {
        UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
        UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
        if (edge & raised)
            return outer ? Pair{(flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT,
                                COLOR_3DDKSHADOW}
                         : Pair{(flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT,
                                COLOR_BTNSHADOW};
        if (edge & sunken)
            return outer ? Pair{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT}
                         : Pair{COLOR_3DDKSHADOW, COLOR_3DLIGHT};
        return std::nullopt;
    };
    for (bool outer : {true, false}) {
        auto c = colors(outer);
        if (!c)
            continue;
        // BF_MONO and BF_FLAT replace the colours only after a border was found to exist, and
        // BF_MONO goes first if both are set.
        if (flags & BF_MONO)
            c = Pair{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
        else if (flags & BF_FLAT)
            c = Pair{COLOR_BTNSHADOW, COLOR_BTNSHADOW};
        HBRUSH tl = GetSysColorBrush(c->topLeft), br = GetSysColorBrush(c->bottomRight);
        if (flags & BF_TOP) {
            RECT s{r.left, r.top, r.right, r.top + 1};
            FillRect(dc, &s, tl);
        }
        if (flags & BF_LEFT) {
            RECT s{r.left, r.top, r.left + 1, r.bottom};
            FillRect(dc, &s, tl);
        }
        // Bottom and right are painted after top and left, so where two drawn sides meet in a
        // corner, the later colour stays.
        if (flags & BF_BOTTOM) {
            RECT s{r.left, r.bottom - 1, r.right, r.bottom};
            FillRect(dc, &s, br);
        }
        if (flags & BF_RIGHT) {
            RECT s{r.right - 1, r.top, r.right, r.bottom};
            FillRect(dc, &s, br);
        }
        // The rectangle shrinks only on the sides that were asked for, so the inner border lies
        // right against the outer one. With both borders on all four sides, {0, 0, 10, 10} ends as
        // {2, 2, 8, 8}.
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    }
    if (flags & BF_MIDDLE)
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The caller gets back the space left inside the borders, and only if it asked for it.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL Rectangle(HDC dc, INT left, INT top, INT right, INT bottom) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    POINT a = ToDevice(d, std::min(left, right), std::min(top, bottom));
    POINT z = ToDevice(d, std::max(left, right), std::max(top, bottom));
    if (d->path.open) {
        d->path.figures.push_back({{a, {z.x, a.y}, z, {a.x, z.y}}, true});
        return TRUE;
    }
    // The fill stays inside the outline, so that a raster operation doesn't hit the border pixels
    // twice with a thin pen. For a rectangle from 0 to 10 the fill covers pixels 1 to 8, and the
    // outline lies on 0 and 9.
    if (HasBrush(d)) {
        // Without a pen the fill is one pixel smaller, as GDI draws it.
        RECTL inner = HasPen(d) ? RECTL{a.x + 1, a.y + 1, z.x - 1, z.y - 1}
                                : RECTL{a.x, a.y, z.x - 1, z.y - 1};
        std::vector<Span> spans;
        RectSpans(inner, spans);
        BRUSHOBJ* bo = RealizeBrush(d, d->st.brush);
        Paint(d, spans, bo, static_cast<ULONG>(d->st.rop2));
        if (bo != nullptr)
            GdiDeleteBrush(bo);
    }
    // An empty rectangle has no last pixel inside it, so no outline is drawn.
    if (HasPen(d) && z.x > a.x && z.y > a.y)
        Stroke(d, {{{a, {z.x - 1, a.y}, {z.x - 1, z.y - 1}, {a.x, z.y - 1}}, true}});
    return TRUE;
}

BOOL Ellipse(HDC dc, INT left, INT top, INT right, INT bottom) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    POINT a = ToDevice(d, left, top), z = ToDevice(d, right - 1, bottom - 1);
    RECTL box{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
    std::vector<POINT> pts = EllipsePoints(box, 0, 2 * M_PI);
    // The full turn ends on its first point again. It is dropped because the figure is marked
    // closed.
    pts.pop_back();
    return Shape(d, {{pts, true}}, true);
}

BOOL RoundRect(HDC dc, INT left, INT top, INT right, INT bottom, INT width, INT height) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    POINT a = ToDevice(d, left, top), z = ToDevice(d, right - 1, bottom - 1);
    // Width and height are those of the whole corner ellipse, not its radii. They are limited to
    // the box, so with large values the corners meet and the shape becomes an ellipse.
    LONG rw = std::min<LONG>(std::abs(width), z.x - a.x),
         rh = std::min<LONG>(std::abs(height), z.y - a.y);
    std::vector<POINT> pts;
    auto corner = [&](LONG l, LONG t, double a0) {
        std::vector<POINT> q = EllipsePoints({l, t, l + rw, t + rh}, a0, M_PI / 2);
        pts.insert(pts.end(), q.begin(), q.end());
    };
    // The corners follow one another counter-clockwise from the right side: top right, top left,
    // bottom left, bottom right. The straight sides come about by themselves, as lines joining the
    // end of one arc to the start of the next.
    corner(z.x - rw, a.y, 0);
    corner(a.x, a.y, M_PI / 2);
    corner(a.x, z.y - rh, M_PI);
    corner(z.x - rw, z.y - rh, 3 * M_PI / 2);
    return Shape(d, {{pts, true}}, true);
}

BOOL Arc(HDC dc, INT left, INT top, INT right, INT bottom, INT xStart, INT yStart, INT xEnd,
         INT yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, false);
}

BOOL Pie(HDC dc, INT left, INT top, INT right, INT bottom, INT xStart, INT yStart, INT xEnd,
         INT yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, true);
}

BOOL LineTo(HDC dc, INT x, INT y) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    // The start is mapped before the current position moves on to the new point. The position
    // itself is kept in logical units.
    POINT from = ToDevice(d, d->st.pos.x, d->st.pos.y), to = ToDevice(d, x, y);
    d->st.pos = {x, y};
    if (d->path.open) {
        // A path begun without a move starts at the current position.
        if (d->path.figures.empty())
            d->path.figures.push_back({{from}, false});
        d->path.figures.back().points.push_back(to);
        return TRUE;
    }
    Stroke(d, {{{from, to}, false}});
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, INT count) {
    Dc* d = DcOf(dc);
    if (d == nullptr || points == nullptr || count < 2)
        return FALSE;
    // The current position is neither used nor changed. An open line is never filled, hence the
    // false.
    return Shape(d, {{Device(d, points, count), false}}, false);
}

BOOL Polygon(HDC dc, const POINT* points, INT count) {
    Dc* d = DcOf(dc);
    if (d == nullptr || points == nullptr || count < 2)
        return FALSE;
    return Shape(d, {{Device(d, points, count), true}}, true);
}

BOOL BeginPath(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    // Starting again throws away any path recorded before, finished or not. From here until
    // EndPath, moves, lines and shapes are collected instead of drawn.
    d->path = DcPath{};
    d->path.open = true;
    return TRUE;
}

BOOL EndPath(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || !d->path.open)
        return FALSE;
    d->path.open = false;
    // Only a path ended here is accepted by the fill and stroke functions below.
    d->path.done = true;
    return TRUE;
}

BOOL AbortPath(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    d->path = DcPath{};
    return TRUE;
}

BOOL CloseFigure(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || !d->path.open || d->path.figures.empty())
        return FALSE;
    // Marks just the latest figure; the closing line itself is added when the path is drawn.
    d->path.figures.back().closed = true;
    return TRUE;
}

BOOL FillPath(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || !d->path.done)
        return FALSE;
    Fill(d, d->path.figures);
    // Drawing uses the path up, so a second call fails until a new one has been recorded.
    d->path = DcPath{};
    return TRUE;
}

BOOL StrokePath(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || !d->path.done)
        return FALSE;
    Stroke(d, d->path.figures);
    d->path = DcPath{};
    return TRUE;
}

BOOL StrokeAndFillPath(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || !d->path.done)
        return FALSE;
    // The fill comes first so that the outline lies on top of it. The figures are then marked
    // closed, because the fill closed them for itself only and the outline has to go round the
    // same area.
    Fill(d, d->path.figures);
    for (PathFigure& f : d->path.figures)
        f.closed = true;
    Stroke(d, d->path.figures);
    d->path = DcPath{};
    return TRUE;
}

} // extern "C"
