// Path objects: their construction and enumeration, and the engine's own
// filling and stroking of paths (rasterised and widened by FreeType).
#include "platform/gdi/gdi_freetype.h"

#include <algorithm>
#include <cmath>

namespace zelp::platform::gdi {
namespace {

// Builds paths as lists of point records, enumerates them, and fills or strokes them by turning
// outlines into horizontal spans. FiguresOf gathers the records into figures. Fills go through
// BuildOutline, or through FillInBands when there are too many points for one outline; strokes may
// first be cut by Dashes and CosmeticSegments before StrokeFigures widens them. Both ways end in
// RasterizeOutline, whose spans PaintSpans puts on the surface. FreeType's library object is
// shared, so FreeTypeMutex must be held around its use.
struct PathRecord {
    FLONG flags;
    std::vector<POINTFIX> points;
};
// One path under construction together with its enumeration. Callers see only the address of po.
struct Path {
    PATHOBJ po{};
    std::vector<PathRecord> records;
    bool open = false;        // a subpath is being built
    bool havePending = false; // a move-to waits for its first segment
    // pending is the last move-to, current the end of the last segment, and subpathStart the point
    // a close returns to. All are 28.4 fixed point.
    POINTFIX pending{}, current{}, subpathStart{};
    // The next record to enumerate. It belongs to the path, so two enumerations of one path
    // disturb each other; filling and stroking restart it as well.
    size_t cursor = 0;
};

Registry<Path>& Paths() {
    static Registry<Path> registry;
    return registry;
}
Path* PathOf(const PATHOBJ* ppo) {
    return Paths().FindBy(ppo, &Path::po);
}

// Appends lines or Bezier curves, opening a subpath when none is open. Each curve takes three
// points, two controls and an end, its start being the point before them; hence n must be a
// multiple of 3.
BOOL AddSegments(PATHOBJ* ppo, const POINTFIX* pts, ULONG n, bool bezier) {
    Path* p = PathOf(ppo);
    if (p == nullptr || (pts == nullptr && n != 0) || (bezier && n % 3 != 0))
        return FALSE;
    if (n == 0)
        return TRUE;
    FLONG kind = bezier ? PD_BEZIERS : 0;
    // The subpath starts only with its first segment, so a move-to with nothing after it leaves no
    // record. Without a move-to it starts at the current point, which is (0, 0) in a new path.
    if (!p->open) {
        POINTFIX start = p->havePending ? p->pending : p->current;
        // The start point is stored in front of the segment points. FiguresOf allows for this
        // extra point when it counts control points.
        p->records.push_back({PD_BEGINSUBPATH | kind, {start}});
        p->subpathStart = start;
        p->open = true;
        p->havePending = false;
    } else if ((p->records.back().flags & PD_BEZIERS) != kind) {
        p->records.push_back({kind, {}});
    }
    auto& v = p->records.back().points;
    v.insert(v.end(), pts, pts + n);
    // Counts segments, not points: six Bezier points add 2.
    p->po.cCurves += bezier ? n / 3 : n;
    if (bezier)
        p->po.fl |= PO_BEZIERS;
    p->current = pts[n - 1];
    return TRUE;
}

struct Xform {
    XFORMOBJ xo{};
    XFORML m{};
};
Registry<Xform>& Xforms() {
    static Registry<Xform> registry;
    return registry;
}

// The subpaths of a path: their points (28.4), the kind of each segment
// end and whether each is closed.
struct Figure {
    std::vector<POINTFIX> points;
    std::vector<bool> control; // point is a Bezier control point
    bool closed = false;
    FT_Vector shift{};       // moves the figure when it is stroked (26.6)
    double widthScale = 1.0; // of the pen's width for this figure
};
// The loop handles a record before testing more, because PATHOBJ_bEnum returns FALSE together with
// the last record; a test at the top would lose it. An empty path gives a count of 0 and is
// skipped.
std::vector<Figure> FiguresOf(PATHOBJ* ppo) {
    std::vector<Figure> figures;
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd{};
    BOOL more;
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        if (pd.count == 0)
            continue;
        // A record without the begin flag extends the figure before it.
        if ((pd.flags & PD_BEGINSUBPATH) || figures.empty())
            figures.emplace_back();
        Figure& f = figures.back();
        for (ULONG i = 0; i < pd.count; ++i) {
            bool first = (pd.flags & PD_BEGINSUBPATH) && i == 0;
            // Counts without the start point, so that every third point is a curve's end. A start,
            // two controls and an end get the marks false, true, true, false. For the start point
            // itself k wraps round, but first is tested before k is used.
            ULONG k = (pd.flags & PD_BEGINSUBPATH) ? i - 1 : i;
            f.points.push_back(pd.pptfx[i]);
            f.control.push_back(!first && (pd.flags & PD_BEZIERS) && k % 3 != 2);
        }
        if (pd.flags & PD_CLOSEFIGURE)
            f.closed = true;
    } while (more);
    return figures;
}

// A figure as a polyline in 28.4 units, its curves flattened.
std::vector<std::pair<double, double>> Flatten(const Figure& f) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < f.points.size(); ++i) {
        // Two control marks in a row open a curve: point i - 1 is its start and point i + 2 its
        // end.
        if (i > 0 && f.control[i] && i + 2 < f.points.size() && f.control[i + 1]) {
            const POINTFIX &p0 = f.points[i - 1], &c1 = f.points[i], &c2 = f.points[i + 1],
                           &p3 = f.points[i + 2];
            // Begins at 1 because the start point is already in the list. Each curve becomes 16
            // chords; at k = 8 the weights are 1/8, 3/8, 3/8 and 1/8.
            for (int k = 1; k <= 16; ++k) {
                double t = k / 16.0, u = 1 - t;
                double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                out.emplace_back(a * p0.x + b * c1.x + c * c2.x + d * p3.x,
                                 a * p0.y + b * c1.y + c * c2.y + d * p3.y);
            }
            // Passes the second control and the end; the loop's own step accounts for the first
            // control.
            i += 2;
        } else {
            out.emplace_back(f.points[i].x, f.points[i].y);
        }
    }
    // Repeating the first point gives the closing edge a length, so that it is dashed and stroked
    // like the others.
    if (f.closed && !out.empty())
        out.push_back(out.front());
    return out;
}

// The dashes of a styled line as open figures: lengths in pixels, the
// first a dash (a gap with startGap), the style running on from one figure
// to the next.  The gaps go to gaps when it is given.
std::vector<Figure> Dashes(const std::vector<Figure>& figures, const std::vector<double>& pattern,
                           bool startGap, double& offset, std::vector<Figure>* gaps) {
    // The style runs on from figure to figure: offset is the distance (in
    // pixels) into the pattern where the first figure starts, and where the
    // last one ended on return.
    std::vector<Figure> out;
    // The pattern must hold at least one positive length, as StrokePathCore makes sure; with zeros
    // alone the search below would not end.
    double total = 0;
    for (double v : pattern)
        total += v;
    size_t index = 0;
    bool on = !startGap;
    // Example with pattern {3, 1}: an offset of 7.5 leaves 3.5 after a whole period. Taking off
    // the dash of 3 leaves 0.5 inside the gap, so the line starts in a gap with half a pixel, or 8
    // units of 28.4, to go.
    double into = total > 0 ? std::fmod(std::max(offset, 0.0), total) : 0;
    while (into >= pattern[index]) {
        into -= pattern[index];
        index = (index + 1) % pattern.size();
        on = !on;
    }
    double remaining = (pattern[index] - into) * 16.0;
    double travelled = std::max(offset, 0.0) * 16.0;
    for (const Figure& f : figures) {
        std::vector<std::pair<double, double>> line = Flatten(f);
        Figure dash;
        auto add = [&](double x, double y) {
            dash.points.push_back(
                {static_cast<FIX>(std::lround(x)), static_cast<FIX>(std::lround(y))});
            dash.control.push_back(false);
        };
        // Files the piece under dashes or gaps according to on, so it must run before on is
        // switched. A piece of a single point has no extent and is dropped.
        auto finish = [&]() {
            if (dash.points.size() > 1) {
                if (on)
                    out.push_back(std::move(dash));
                else if (gaps != nullptr)
                    gaps->push_back(std::move(dash));
            }
            dash = Figure{};
        };
        for (size_t i = 1; i < line.size(); ++i) {
            auto [x0, y0] = line[i - 1];
            auto [x1, y1] = line[i];
            double length = std::hypot(x1 - x0, y1 - y0), done = 0;
            if (dash.points.empty())
                add(x0, y0);
            // Walks along one edge, stopping at its end or at the end of the current dash,
            // whichever comes first. The small tolerance keeps rounding in the doubles from
            // causing an extra, nearly empty step.
            while (length - done > 1e-9) {
                double step = std::min(remaining, length - done);
                done += step;
                remaining -= step;
                travelled += step;
                double t = done / length;
                add(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
                if (remaining <= 1e-9) {
                    finish();
                    index = (index + 1) % pattern.size();
                    remaining = pattern[index] * 16.0;
                    on = !on;
                    // The next piece begins exactly where this one ended, so dashes and gaps leave
                    // no hole between them.
                    add(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
                }
            }
        }
        // Ends the piece at the figure's end, while index, on and remaining carry over to the next
        // figure.
        finish();
    }
    // Includes the starting offset and may exceed one period; StrokePathCore reduces it before
    // storing it.
    offset = travelled / 16.0;
    return out;
}

// A cosmetic line one pixel wide, segment by segment: each segment lies on
// the pixel centres across its direction and covers the pixels from its
// start up to its end, as the device's own lines do.
std::vector<Figure> CosmeticSegments(const std::vector<Figure>& figures) {
    std::vector<Figure> out;
    for (const Figure& f : figures) {
        std::vector<std::pair<double, double>> line = Flatten(f);
        for (size_t i = 1; i < line.size(); ++i) {
            Figure segment;
            for (size_t k = i - 1; k <= i; ++k) {
                segment.points.push_back({static_cast<FIX>(std::lround(line[k].first)),
                                          static_cast<FIX>(std::lround(line[k].second))});
                segment.control.push_back(false);
            }
            // Measured on the rounded points. Segments that shrink to nothing are dropped, which
            // also keeps the slope divisions below from dividing by zero.
            long dx = segment.points[1].x - segment.points[0].x;
            long dy = segment.points[1].y - segment.points[0].y;
            if (dx == 0 && dy == 0)
                continue;
            // Along the major axis pixel k covers [k, k + 1); across it the
            // line passes the pixel whose centre is nearest (halves round
            // towards the start), one pixel thick.
            double length = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
            if (std::labs(dx) >= std::labs(dy)) {
                double slope = static_cast<double>(dy) / static_cast<double>(dx);
                // Half a pixel across, less 1/64 for the tie, less the line's own rise over half a
                // pixel along. A horizontal line moves by 31/64; at slope 1 the shift is -1/64.
                segment.shift = {0, static_cast<FT_Pos>(std::lround(31.0 - 32.0 * slope))};
                // The stroker measures width at right angles to the line, but one pixel is wanted
                // along the minor axis. At 45 degrees the factor is about 0.707, which makes the
                // stroke one pixel high in each column.
                segment.widthScale = std::labs(dx) / length;
            } else {
                double slope = static_cast<double>(dx) / static_cast<double>(dy);
                segment.shift = {static_cast<FT_Pos>(std::lround(31.0 - 32.0 * slope)), 0};
                segment.widthScale = std::labs(dy) / length;
            }
            out.push_back(std::move(segment));
        }
    }
    return out;
}

// From 28.4 to 26.6 is a factor of 4: one pixel goes from 16 units to 64. The shift is already in
// 26.6.
FT_Vector ToFt(POINTFIX p, FT_Vector shift) {
    return {p.x * 4 + shift.x, p.y * 4 + shift.y};
}

// The path as a FreeType outline (every figure closed, as fills close them).
bool BuildOutline(const std::vector<Figure>& figures, FT_Outline& outline,
                  std::vector<FT_Vector>& points, std::vector<char>& tags,
                  std::vector<short>& contours) {
    // The outline only borrows the three vectors, so they must outlive it and must not grow once
    // it is set up.
    for (const Figure& f : figures) {
        for (size_t i = 0; i < f.points.size(); ++i) {
            points.push_back(ToFt(f.points[i], FT_Vector{0, 0}));
            tags.push_back(f.control[i] ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
        }
        // Tested before the casts below, since FreeType's outline counts are stored as short here.
        if (points.size() > static_cast<size_t>(OutlinePointLimit))
            return false;
        // FreeType wants the index of each contour's last point. FiguresOf makes no figure without
        // points, so each contour has at least one.
        contours.push_back(static_cast<short>(points.size() - 1));
    }
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(contours.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = contours.data();
    return true;
}

RECTL SurfaceBox(const SURFOBJ* pso) {
    return {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
}

// A path with more points than one outline holds, filled band by band:
// each figure, flattened, is clipped to the rows of a band (a closed figure
// clipped to a band keeps its winding and crossings inside it), and a band
// whose figures are still too big is halved.
bool FillInBands(const std::vector<Figure>& figures, bool evenOdd, const RECTL& area,
                 std::vector<Span>& spans) {
    std::vector<std::vector<std::pair<double, double>>> polygons;
    double top = 0, bottom = 0;
    bool first = true;
    for (const Figure& f : figures) {
        Figure closed = f;
        closed.closed = true;
        polygons.push_back(Flatten(closed));
        for (auto& [x, y] : polygons.back()) {
            x *= 4, y *= 4; // 28.4 to 26.6
            top = first ? y : std::min(top, y), bottom = first ? y : std::max(bottom, y);
            first = false;
        }
    }
    // No points at all means nothing to fill, which counts as success.
    if (first)
        return true;
    struct Band {
        LONG top, bottom;
    };
    // Whole pixel rows around the figures, cut to the area. For y from 100 to 200 in 26.6 units
    // the rows are 1 up to, but not including, 5.
    std::vector<Band> bands{
        {std::max<LONG>(area.top, static_cast<LONG>(std::floor(top / 64))),
         std::min<LONG>(area.bottom, static_cast<LONG>(std::ceil(bottom / 64)) + 1)}};
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    while (!bands.empty()) {
        Band band = bands.back();
        bands.pop_back();
        if (band.top >= band.bottom)
            continue;
        double y0 = band.top * 64.0, y1 = band.bottom * 64.0;
        points.clear(), tags.clear(), contours.clear();
        bool tooBig = false;
        for (const auto& poly : polygons) {
            size_t start = points.size();
            // Clipped against y >= y0 and y <= y1 in turn.
            std::vector<std::pair<double, double>> in = poly, out;
            // The first pass keeps what lies below the band's top edge, the second what lies above
            // its bottom edge. The index wraps round, so the edge from the last point to the first
            // is clipped too.
            for (int edge = 0; edge < 2; ++edge) {
                out.clear();
                auto inside = [&](double y) { return edge == 0 ? y >= y0 : y <= y1; };
                double limit = edge == 0 ? y0 : y1;
                for (size_t i = 0; i < in.size(); ++i) {
                    auto a = in[i], b = in[(i + 1) % in.size()];
                    bool ia = inside(a.second), ib = inside(b.second);
                    if (ia)
                        out.push_back(a);
                    if (ia != ib) {
                        // The ends lie on different sides of the limit, so their y values differ
                        // and the divisor is not zero.
                        double t = (limit - a.second) / (b.second - a.second);
                        out.emplace_back(a.first + (b.first - a.first) * t, limit);
                    }
                }
                in.swap(out);
            }
            // Fewer than three points enclose no area.
            if (in.size() < 3)
                continue;
            if (points.size() + in.size() > static_cast<size_t>(OutlinePointLimit)) {
                tooBig = true;
                break;
            }
            for (auto& [x, y] : in) {
                points.push_back(
                    {static_cast<FT_Pos>(std::lround(x)), static_cast<FT_Pos>(std::lround(y))});
                tags.push_back(FT_CURVE_TAG_ON);
            }
            contours.push_back(static_cast<short>(points.size() - 1));
            (void)start;
        }
        if (tooBig) {
            if (band.bottom - band.top < 2)
                return false; // more points in one row than an outline holds
            LONG middle = band.top + (band.bottom - band.top) / 2;
            // The lower half is pushed first so that the upper one is taken next, and the spans
            // come out from top to bottom. A band 0..100 is done as 0..50 and then 50..100.
            bands.push_back({middle, band.bottom});
            bands.push_back({band.top, middle});
            continue;
        }
        if (points.empty())
            continue;
        FT_Outline outline{};
        outline.n_points = static_cast<short>(points.size());
        outline.n_contours = static_cast<short>(contours.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = contours.data();
        if (evenOdd)
            outline.flags |= FT_OUTLINE_EVEN_ODD_FILL;
        // The clip is exactly the band's rows, so neighbouring bands share no row and no pixel is
        // filled twice.
        if (!RasterizeOutline(&outline, {area.left, band.top, area.right, band.bottom}, spans))
            return false;
    }
    return true;
}

// Collects all spans before painting, so a failure while rasterising leaves the surface unpainted.
BOOL FillPathCore(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix,
                  FLONG flOptions) {
    std::vector<Figure> figures = FiguresOf(ppo);
    size_t total = 0;
    for (const Figure& f : figures)
        total += f.points.size();
    std::vector<Span> spans;
    if (total > static_cast<size_t>(OutlinePointLimit)) {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        if (!FillInBands(figures, flOptions != FP_WINDINGMODE, SurfaceBox(pso), spans)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return PaintSpans(pso, spans, pco, pbo, org, mix) ? TRUE : FALSE;
    }
    // These vectors hold the storage the outline points to and must stay in scope until it has
    // been rasterised.
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Outline outline{};
    if (!BuildOutline(figures, outline, points, tags, contours))
        return FALSE;
    // Any option other than FP_WINDINGMODE fills by the even-odd rule.
    if (flOptions != FP_WINDINGMODE)
        outline.flags |= FT_OUTLINE_EVEN_ODD_FILL;
    if (outline.n_points != 0) {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        if (!RasterizeOutline(&outline, SurfaceBox(pso), spans))
            return FALSE;
    }
    return PaintSpans(pso, spans, pco, pbo, org, mix) ? TRUE : FALSE;
}

bool StrokeFigures(SURFOBJ* pso, const std::vector<Figure>& figures, double width,
                   FT_Stroker_LineCap cap, FT_Stroker_LineJoin join, FT_Fixed miter,
                   std::vector<Span>& spans);

// Strokes with a geometric pen, which has width, caps and joins and may scale with the transform,
// or with a cosmetic pen one pixel wide. Without line attributes the line is cosmetic and solid.
BOOL StrokePathCore(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                    POINTL* org, LINEATTRS* pla, MIX mix) {
    bool geometric = pla != nullptr && (pla->fl & LA_GEOMETRIC);
    double width = 1.0;
    FT_Stroker_LineCap cap = FT_STROKER_LINECAP_BUTT;
    FT_Stroker_LineJoin join = FT_STROKER_LINEJOIN_MITER;
    // FreeType takes the miter limit in 16.16 fixed point, so this is 10.0.
    FT_Fixed miter = 10 << 16;
    double scale = 1.0;
    if (geometric) {
        XFORML m{};
        if (pxo != nullptr && XFORMOBJ_iGetXform(pxo, &m) != DDI_ERROR &&
            XFORMOBJ_iGetXform(pxo, &m) != GX_IDENTITY && XFORMOBJ_iGetXform(pxo, &m) != GX_OFFSET)
            scale = (std::fabs(m.eM11) + std::fabs(m.eM22)) / 2.0;
        // A geometric pen is at least one pixel wide, however small the scale.
        width = std::max(1.0, static_cast<double>(pla->elWidth.e) * scale);
        cap = pla->iEndCap == ENDCAP_ROUND    ? FT_STROKER_LINECAP_ROUND
              : pla->iEndCap == ENDCAP_SQUARE ? FT_STROKER_LINECAP_SQUARE
                                              : FT_STROKER_LINECAP_BUTT;
        join = pla->iJoin == JOIN_ROUND   ? FT_STROKER_LINEJOIN_ROUND
               : pla->iJoin == JOIN_BEVEL ? FT_STROKER_LINEJOIN_BEVEL
                                          : FT_STROKER_LINEJOIN_MITER;
        if (pla->eMiterLimit >= 1.0f)
            miter = static_cast<FT_Fixed>(pla->eMiterLimit * 65536.0f);
    }
    // Cosmetic lines run through pixel centres: device point (x, y) is the
    // centre of pixel (x, y).
    std::vector<Figure> figures = FiguresOf(ppo);
    std::vector<Figure> gaps;
    // The low byte of the mix serves the dashes, the next byte the gaps.
    BYTE fore = static_cast<BYTE>(mix & 0xFFu), back = static_cast<BYTE>((mix >> 8) & 0xFFu);
    // The gaps of a styled line are drawn with the background mix unless it
    // leaves the target alone (transparent background).
    bool opaqueGaps = back != 0 && back != fore && back != R2_NOP;
    if (pla != nullptr && (pla->fl & (LA_STYLED | LA_ALTERNATE))) {
        // Style lengths: geometric pens in world units, cosmetic pens in the
        // device's style units (every other pixel for the alternate style).
        std::vector<double> pattern;
        double unit = 1.0;
        // The alternate style needs no style array: it is one pixel on and one off.
        if (!geometric && (pla->fl & LA_ALTERNATE)) {
            pattern = {1.0, 1.0};
        } else if (pla->pstyle != nullptr) {
            if (Surface* s = SurfaceOf(pso); s != nullptr && !geometric)
                if (Device* d = DeviceOf(s->so.hdev); d != nullptr && d->styleUnit > 0)
                    unit = d->styleUnit;
            for (ULONG i = 0; i < pla->cstyle; ++i)
                pattern.push_back(geometric ? pla->pstyle[i].e * scale : pla->pstyle[i].l * unit);
        }
        // Negative entries are not counted. If nothing positive remains, the whole block is
        // skipped and the line is drawn solid.
        double total = 0;
        for (double v : pattern)
            total += v > 0 ? v : 0;
        if (total > 0) {
            // A dash or gap is never shorter than the engine's finest unit.
            for (double& v : pattern)
                v = v > 0 ? std::max(v, 1.0 / 16.0) : 0.0;
            // Summed again because raising short entries lengthens the period, and the offsets
            // must be reduced by the period Dashes really uses.
            total = 0;
            for (double v : pattern)
                total += v;
            // Where the style starts: a distance in world units for geometric
            // pens; style units (high word) and pixels (low word) for
            // cosmetic ones.  It is left where the path ended.
            double offset = 0;
            if (geometric) {
                float e = pla->elStyleState.e;
                offset = std::isfinite(e) && e > 0 ? static_cast<double>(e) * scale : 0.0;
            } else {
                ULONG state = static_cast<ULONG>(pla->elStyleState.l);
                // Example: state 0x00020001 with a unit of 3 pixels is 2 * 3 + 1 = 7 pixels into
                // the pattern.
                offset = (state >> 16) * unit + (state & 0xFFFFu);
            }
            offset = std::fmod(offset, total);
            figures = Dashes(figures, pattern, (pla->fl & LA_STARTGAP) != 0, offset,
                             opaqueGaps ? &gaps : nullptr);
            // Reduced to one period, so that the stored state does not grow from path to path.
            offset = std::fmod(offset, total);
            if (geometric) {
                pla->elStyleState.e = static_cast<FLOATL>(scale > 0 ? offset / scale : 0.0);
            } else {
                // Splits the offset back into whole units and leftover pixels: 7 with a unit of 3
                // gives 2 and 1. The small addition keeps a quotient just under a whole number
                // from losing a unit.
                double units = std::floor(offset / unit + 1e-9);
                double pixels = std::max(0.0, offset - units * unit);
                pla->elStyleState.l =
                    static_cast<LONG>((static_cast<ULONG>(units) << 16) |
                                      (static_cast<ULONG>(std::lround(pixels)) & 0xFFFFu));
            }
        }
    }
    // Comes after the dashing, because the style runs along whole figures while the pixel shift
    // depends on the direction of each single segment.
    if (!geometric) {
        figures = CosmeticSegments(figures);
        gaps = CosmeticSegments(gaps);
    }
    std::vector<Span> spans, gapSpans;
    // Dashes and gaps are both rasterised before either is painted, so a failure here leaves the
    // surface untouched.
    if (!StrokeFigures(pso, figures, width, cap, join, miter, spans) ||
        !StrokeFigures(pso, gaps, width, cap, join, miter, gapSpans))
        return FALSE;
    // Gaps are painted first, so dashes lie on top where the two overlap. The background mix is
    // repeated in both bytes to apply to foreground and background alike.
    if (!gapSpans.empty() && !PaintSpans(pso, gapSpans, pco, pbo, org, back | (back << 8)))
        return FALSE;
    return PaintSpans(pso, spans, pco, pbo, org, fore | (fore << 8)) ? TRUE : FALSE;
}

// Points of a path up to which figures off the surface are not stroked.
constexpr size_t kStrokeCullPointLimit = 256;

// Appends the strokes' spans to spans. It takes FreeTypeMutex itself, so callers must not hold it;
// RasterizeOutline, called from flush, relies on that lock and takes none.
bool StrokeFigures(SURFOBJ* pso, const std::vector<Figure>& figures, double width,
                   FT_Stroker_LineCap cap, FT_Stroker_LineJoin join, FT_Fixed miter,
                   std::vector<Span>& spans) {
    if (figures.empty())
        return true;
    {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        FT_Library lib = FreeType();
        FT_Stroker stroker = nullptr;
        if (lib == nullptr || FT_Stroker_New(lib, &stroker) != 0)
            return false;
        // Figures of one pen width are stroked together; setting another
        // width starts the stroker afresh.
        auto flush = [&]() {
            FT_UInt nPoints = 0, nContours = 0;
            FT_Outline outline{};
            if (FT_Stroker_GetCounts(stroker, &nPoints, &nContours) != 0 || nPoints >= 32767 ||
                FT_Outline_New(lib, nPoints, static_cast<FT_Int>(nContours), &outline) != 0)
                return false;
            // FT_Stroker_Export appends after the points already counted, so the counts must start
            // at 0.
            outline.n_points = 0;
            outline.n_contours = 0;
            FT_Stroker_Export(stroker, &outline);
            bool rastered =
                outline.n_points == 0 || RasterizeOutline(&outline, SurfaceBox(pso), spans);
            FT_Outline_Done(lib, &outline);
            return rastered;
        };
        // A figure whose stroke cannot reach the surface (a band of a page)
        // is left out: its outline is closed, so it adds no coverage there.
        // Only for paths small enough that the outlines are never cut in
        // parts, which leaving figures out would move.
        size_t total = 0;
        for (const Figure& f : figures)
            total += f.points.size();
        const bool cull = total <= kStrokeCullPointLimit;
        const RECTL box = SurfaceBox(pso);
        auto offSurface = [&](const Figure& f) {
            const double radius = width * f.widthScale * 32.0; // 26.6
            // A generous margin for joins, caps and miters. A pen of one pixel with miter limit 10
            // gives 32 * 10 * 2 + 128 = 768 units, or 12 pixels on each side.
            const double reach = radius * std::max(1.0, miter / 65536.0) * 2.0 + 128.0;
            FT_Vector lo = ToFt(f.points[0], f.shift), hi = lo;
            // Control points are included. A Bezier curve stays within the hull of its points, so
            // this box holds the whole curve.
            for (const POINTFIX& p : f.points) {
                const FT_Vector v = ToFt(p, f.shift);
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
            }
            return hi.x + reach < box.left * 64.0 || lo.x - reach > box.right * 64.0 ||
                   hi.y + reach < box.top * 64.0 || lo.y - reach > box.bottom * 64.0;
        };
        bool ok = true, pending = false;
        // No figure has a negative scale, so the first one with points sets up the stroker.
        double currentScale = -1;
        for (const Figure& f : figures) {
            if (!ok)
                break;
            if (f.points.empty())
                continue;
            if (f.widthScale != currentScale) {
                // The gathered strokes must be exported first, because the new setting discards
                // them.
                if (pending)
                    ok = flush();
                currentScale = f.widthScale;
                // The stroker takes a radius in 26.6 units, hence 32 rather than 64: a width of 3
                // gives 96, or 1.5 pixels.
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(width * f.widthScale * 32.0), cap,
                               join, miter);
            }
            if (cull && offSurface(f))
                continue;
            // Set only after the cull, so that flush has at least one figure to export.
            pending = true;
            FT_Vector start = ToFt(f.points[0], f.shift);
            ok = ok && FT_Stroker_BeginSubPath(stroker, &start, f.closed ? 0 : 1) == 0;
            for (size_t i = 1; ok && i < f.points.size(); ++i) {
                // The same test for a curve as in Flatten, but here the curve goes to the stroker
                // whole.
                if (f.control[i] && i + 2 < f.points.size() && f.control[i + 1]) {
                    FT_Vector c1 = ToFt(f.points[i], f.shift), c2 = ToFt(f.points[i + 1], f.shift),
                              to = ToFt(f.points[i + 2], f.shift);
                    ok = FT_Stroker_CubicTo(stroker, &c1, &c2, &to) == 0;
                    i += 2;
                } else {
                    FT_Vector to = ToFt(f.points[i], f.shift);
                    ok = FT_Stroker_LineTo(stroker, &to) == 0;
                }
            }
            ok = ok && FT_Stroker_EndSubPath(stroker) == 0;
            // Long strokes go to the rasteriser in parts it can take.
            FT_UInt nPoints = 0, nContours = 0;
            // Checked after each complete figure, well below the limit at which flush gives up.
            if (ok && FT_Stroker_GetCounts(stroker, &nPoints, &nContours) == 0 && nPoints > 16384) {
                ok = flush();
                pending = false;
                // Clears the stroker; without this the strokes just rasterised would be exported
                // again with the next part.
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(width * currentScale * 32.0), cap,
                               join, miter);
            }
        }
        if (ok && pending)
            ok = flush();
        FT_Stroker_Done(stroker);
        return ok;
    }
}

// Coverage runs from 0 to 255, so a pixel counts from about half covered. Spans carry no partial
// coverage.
int SpanCallbackThreshold = 128;

// Called by FreeType with the covered runs of one row; user is the vector RasterizeOutline was
// given.
void CollectSpans(int y, int count, const FT_Span* spans, void* user) {
    auto* out = static_cast<std::vector<Span>*>(user);
    for (int i = 0; i < count; ++i) {
        if (spans[i].coverage < SpanCallbackThreshold)
            continue;
        LONG x0 = spans[i].x, x1 = spans[i].x + spans[i].len;
        // Runs that touch are joined, since FreeType splits them where the coverage changes: 3..5
        // and 5..9 become 3..9. The right end is exclusive.
        if (!out->empty() && out->back().y == y && out->back().x1 == x0)
            out->back().x1 = x1;
        else
            out->push_back({y, x0, x1});
    }
}

} // namespace

// Initialised once, on first use. A failure is remembered as null and not tried again, so callers
// must test the result.
FT_Library FreeType() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// Guards the shared library object. Functions that rasterise take it before calling
// RasterizeOutline.
std::mutex& FreeTypeMutex() {
    static std::mutex m;
    return m;
}

// Appends the outline's spans inside clip to spans. The caller must hold FreeTypeMutex. After a
// failure, spans from boxes already finished may remain in the vector.
bool RasterizeOutline(FT_Outline* outline, const RECTL& clip, std::vector<Span>& spans) {
    FT_Library lib = FreeType();
    if (lib == nullptr)
        return false;
    FT_Raster_Params params{};
    params.source = outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = CollectSpans;
    params.user = &spans;
    // The rasteriser holds a bounded number of cells per scan line; a box it
    // cannot take is rendered again as two narrower halves.
    std::vector<RECTL> boxes{clip};
    while (!boxes.empty()) {
        RECTL box = boxes.back();
        boxes.pop_back();
        if (box.left >= box.right || box.top >= box.bottom)
            continue;
        // A render that fails may already have delivered some spans. They are cut off again, or
        // the halves would add them a second time.
        size_t before = spans.size();
        params.clip_box = {box.left, box.top, box.right, box.bottom};
        FT_Error error = FT_Outline_Render(lib, outline, &params);
        if (error == 0)
            continue;
        spans.resize(before);
        // Only an overflow is worth a narrower box. Other errors, or an overflow in a box under 16
        // pixels wide, end the attempt.
        if (error != FT_Err_Raster_Overflow || box.right - box.left < 16)
            return false;
        LONG middle = box.left + (box.right - box.left) / 2;
        // The right half is pushed first, so the left one is rendered next.
        boxes.push_back({middle, box.top, box.right, box.bottom});
        boxes.push_back({box.left, box.top, middle, box.bottom});
    }
    return true;
}

} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

namespace zelp::platform {

// The matrix is copied. The registry owns the object, and the pointer returned is the one
// GdiDeleteXform expects.
XFORMOBJ* GdiCreateXform(const XFORML& xform) {
    auto x = std::make_unique<Xform>();
    x->m = xform;
    return &Xforms().Add(std::move(x))->xo;
}

void GdiDeleteXform(XFORMOBJ* pxo) {
    Xforms().Remove(pxo);
}

} // namespace zelp::platform

extern "C" {

// The registry owns the new path, which lives until EngDeletePath is called with the pointer
// returned here.
PATHOBJ* EngCreatePath() {
    return &Paths().Add(std::make_unique<Path>())->po;
}

void EngDeletePath(PATHOBJ* ppo) {
    if (PathOf(ppo) != nullptr)
        Paths().Remove(ppo);
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    if (Path* p = PathOf(ppo))
        p->cursor = 0;
}

// Returns TRUE while more records follow, so three records give TRUE, TRUE, FALSE, and the last
// one is valid although the result is FALSE. The points are lent, not copied: adding to the path
// may move them.
BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    Path* p = PathOf(ppo);
    if (ppd == nullptr)
        return FALSE;
    // Clearing the structure gives a count of 0, by which a caller can tell no record from the
    // last one.
    if (p == nullptr || p->cursor >= p->records.size()) {
        *ppd = PATHDATA{};
        return FALSE;
    }
    PathRecord& r = p->records[p->cursor++];
    ppd->flags = r.flags;
    // The subpath still being built ends with the path.
    if (p->cursor == p->records.size())
        ppd->flags |= PD_ENDSUBPATH;
    ppd->count = static_cast<ULONG>(r.points.size());
    ppd->pptfx = r.points.data();
    return p->cursor < p->records.size() ? TRUE : FALSE;
}

// Covers every stored point, Bezier controls included, so the box may be larger than the drawn
// curve. A move-to without segments has no record and does not count. An empty path gives a zero
// rectangle.
void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
    if (prectfx == nullptr)
        return;
    *prectfx = RECTFX{};
    Path* p = PathOf(ppo);
    if (p == nullptr)
        return;
    bool first = true;
    for (const PathRecord& r : p->records) {
        for (const POINTFIX& pt : r.points) {
            // The first point sets all four sides; starting from the zero rectangle would pull the
            // origin into the bounds.
            if (first) {
                *prectfx = {pt.x, pt.y, pt.x, pt.y};
                first = false;
            }
            prectfx->xLeft = std::min(prectfx->xLeft, pt.x);
            prectfx->yTop = std::min(prectfx->yTop, pt.y);
            prectfx->xRight = std::max(prectfx->xRight, pt.x);
            prectfx->yBottom = std::max(prectfx->yBottom, pt.y);
        }
    }
}

// Ends an open subpath without closing it. Of several moves in a row only the last takes effect,
// because the point is merely kept until a segment follows.
BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
    Path* p = PathOf(ppo);
    if (p == nullptr)
        return FALSE;
    if (p->open)
        p->records.back().flags |= PD_ENDSUBPATH;
    p->open = false;
    p->pending = p->current = ptfx;
    p->havePending = true;
    return TRUE;
}

BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
    return AddSegments(ppo, pptfx, cptfx, false);
}

BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
    return AddSegments(ppo, pptfx, cptfx, true);
}

BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) {
    Path* p = PathOf(ppo);
    if (p == nullptr)
        return FALSE;
    // The flags go on the subpath's last record. Later segments start a new subpath at the closed
    // one's start point. With nothing open the call succeeds without effect.
    if (p->open) {
        p->records.back().flags |= PD_CLOSEFIGURE | PD_ENDSUBPATH;
        p->open = false;
        p->pending = p->current = p->subpathStart;
        p->havePending = true;
    }
    return TRUE;
}

// Classifies the matrix from the most general kind down, so a scale that also has an offset is
// reported as GX_SCALE. A null pxform asks for the kind alone.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
    Xform* x = Xforms().FindBy(pxo, &Xform::xo);
    if (x == nullptr)
        return DDI_ERROR;
    if (pxform != nullptr)
        *pxform = x->m;
    const XFORML& m = x->m;
    if (m.eM12 != 0.0f || m.eM21 != 0.0f)
        return GX_GENERAL;
    if (m.eM11 != 1.0f || m.eM22 != 1.0f)
        return GX_SCALE;
    return (m.eDx != 0.0f || m.eDy != 0.0f) ? GX_OFFSET : GX_IDENTITY;
}

// Checks the surface, path and brush that FillPathCore uses without testing them itself.
BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                 MIX mix, FLONG flOptions) {
    if (pso == nullptr || PathOf(ppo) == nullptr || pbo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return FillPathCore(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

// The line attributes may be null, and with a styled line their style state is updated for the
// next path.
BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    if (pso == nullptr || PathOf(ppo) == nullptr || pbo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return StrokePathCore(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
    if (pso == nullptr || PathOf(ppo) == nullptr || pboStroke == nullptr || pboFill == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The fill comes first so that the stroke lies over its edge. If the fill fails nothing is
    // stroked; if the stroke fails the fill stays on the surface. Both use mixFill.
    return FillPathCore(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
           StrokePathCore(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill);
}

} // extern "C"
