// The page picture: the records of the runs of record packets are read back
// with the stream reader's checks, and those of the chosen page drawn.  The
// device combines colours by raster operation in ink (a set bit is ink), so
// the ROP3 codes are applied to inverted colour bytes.
#include "graphics/jobdecode/job_render.h"

#include "graphics/gr_records.h"
#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_bytes.h"
#include "graphics/jobdecode/job_glyph.h"
#include "graphics/jobdecode/job_print_size.h"
#include "graphics/jobdecode/job_record_text.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace zelp::jobdecode {
namespace {

// One byte of a ROP3 applied to pattern, source and destination bytes.
std::uint8_t Rop3(std::uint8_t rop, std::uint8_t p, std::uint8_t s, std::uint8_t d) {
    // A ROP3 code is a truth table: bit i of rop is the output wherever pattern, source and
    // destination bits spell i, with the pattern worth 4, the source 2 and the destination 1. Code
    // 0xCC has bits 2, 3, 6 and 7 set, which are the cases with the source bit on, so it yields s
    // unchanged.
    std::uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if ((rop & (1 << i)) == 0) {
            continue;
        }
        // The complements are computed as int and carry set high bits; the cast cuts them back to
        // the byte.
        out |=
            static_cast<std::uint8_t>(((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d));
    }
    return out;
}

// Bounds that keep a hostile stream's paths and glyphs cheap: points are
// clamped to a band around any page, a record is flattened to at most
// kMaxPathPoints points, a stroke paints at most kMaxStrokePixels pixels and
// the glyph cache holds at most kMaxGlyphCacheBytes of bitmaps.
constexpr double kCoordLimit = 1 << 22;
// 262144 points. StrokeWide uses the same figure to limit how many pieces it collects.
constexpr std::size_t kMaxPathPoints = 1 << 18;
constexpr std::size_t kMaxStrokePixels = std::size_t{1} << 22;
// The largest bitmap Unpack accepts is a sixteenth of the cache's limit, so one glyph fits an
// emptied cache in Keep.
constexpr std::uint64_t kMaxGlyphBytes = 1 << 22;
constexpr std::uint64_t kMaxGlyphCacheBytes = 1 << 26;
// The most pixels the box of one string may have.
constexpr std::int64_t kMaxTextBoxPixels = std::int64_t{1} << 24;
// Edge visits of one fill and unit steps of one dashing before they stop.
constexpr std::uint64_t kMaxScanWork = std::uint64_t{1} << 27;

// Positions are in pixels and keep their fractions; pixel (x, y) covers x to x + 1 and has its
// centre at x + 0.5.
struct Pt {
    double x, y;
};
using Figure = std::vector<Pt>;

// A raw value of 24 becomes 1.5 pixels. The clamp to 4194304 either way also keeps the later casts
// from double to 64-bit integers within range.
double Coord(const std::uint8_t* at) { // 28.4 fixed point to pixels, clamped
    return std::clamp(I32(at) / 16.0, -kCoordLimit, kCoordLimit);
}

// The subpaths of a path record as polylines, curves flattened.  The record
// is laid out as the reader checked; the walk stays inside length anyway.
std::vector<Figure> PathFigures(const std::uint8_t* r, std::uint32_t length) {
    // Each subpath is a 12-byte head, a segment count and a start point, followed by its segments:
    // type 0 is a line of 12 bytes with its end point, type 1 a cubic curve of 28 bytes with two
    // control points and its end point.
    std::vector<Figure> figures;
    std::size_t points = 0;
    std::size_t at = 28;
    while (at + 12 <= length && points < kMaxPathPoints) {
        const std::uint32_t segments = U32(r + at);
        // The figure starts out with one point, so f.back() below has a value and no figure
        // returned from here is empty.
        Figure f{{Coord(r + at + 4), Coord(r + at + 8)}};
        at += 12;
        for (std::uint32_t s = 0; s < segments && at + 4 <= length; ++s) {
            const std::uint32_t type = U32(r + at);
            if (type == 0 && at + 12 <= length) {
                f.push_back({Coord(r + at + 4), Coord(r + at + 8)});
                at += 12;
            } else if (type == 1 && at + 28 <= length) {
                const Pt p0 = f.back();
                const Pt p1{Coord(r + at + 4), Coord(r + at + 8)};
                const Pt p2{Coord(r + at + 12), Coord(r + at + 16)};
                const Pt p3{Coord(r + at + 20), Coord(r + at + 24)};
                at += 28;
                // The length of the control polygon is an upper bound for the curve's length and
                // sets the number of steps, twice its square root. A polygon of 100 pixels gets 20
                // steps; from 1024 pixels on the limit of 64 holds.
                const double hull = std::hypot(p1.x - p0.x, p1.y - p0.y) +
                                    std::hypot(p2.x - p1.x, p2.y - p1.y) +
                                    std::hypot(p3.x - p2.x, p3.y - p2.y);
                const int steps = static_cast<int>(std::clamp(std::sqrt(hull) * 2, 1.0, 64.0));
                // Starting at 1 leaves out p0, which the figure already ends with. At i == steps,
                // t is 1 and the other weights are 0, so the curve ends exactly on p3 and the next
                // segment joins without a gap.
                for (int i = 1; i <= steps; ++i) {
                    const double t = static_cast<double>(i) / steps, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    f.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                 a * p0.y + b * p1.y + c * p2.y + d * p3.y});
                }
            } else {
                // Moving to the end stops the outer loop as well, since the start of another
                // subpath can't be found after an unknown segment. What was read of this figure is
                // kept.
                at = length; // not a segment the reader passes
                break;
            }
            // Leaving here puts at in the middle of a subpath. That does no harm because the sum
            // added below then reaches kMaxPathPoints and the outer loop ends before reading on.
            // The test comes after a segment, so one curve can carry the total slightly past the
            // limit.
            if (points + f.size() >= kMaxPathPoints) {
                break;
            }
        }
        points += f.size();
        figures.push_back(std::move(f));
    }
    return figures;
}

// The rows of the closed figures, sampled at pixel centres, by the
// alternate (even-odd) or winding rule: span(y, first, last) per run.
template <typename Span>
void ScanFigures(const std::vector<Figure>& figures, bool winding, std::int64_t height,
                 std::int64_t width, Span span) {
    // An edge runs from y0 down to a larger y1. x0 is its position at y0, slope the change of x
    // per row, and dir keeps the direction it had in the figure, 1 for down and -1 for up, for the
    // winding count.
    struct Edge {
        double y0, y1, x0, slope;
        int dir;
    };
    std::vector<Edge> edges;
    for (const Figure& f : figures) {
        for (std::size_t i = 0; i < f.size(); ++i) {
            // The modulo joins the last point to the first, so a figure is filled as closed
            // whether or not it repeats its start point.
            Pt a = f[i], b = f[(i + 1) % f.size()];
            // A horizontal edge adds no crossing to a row, and the slope below would divide by
            // zero.
            if (a.y == b.y) {
                continue;
            }
            if (std::max(a.y, b.y) < 0 || std::min(a.y, b.y) > static_cast<double>(height) ||
                std::min(a.x, b.x) > static_cast<double>(width)) {
                continue; // crosses no row of the page left of its right edge
            }
            int dir = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
        }
    }
    if (edges.empty()) {
        return;
    }
    // With the edges in order of their upper end, the single index next can feed the active list
    // as the rows advance, and no row has to search all edges.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    double top = edges.front().y0, bottom = top;
    for (const Edge& e : edges) {
        bottom = std::max(bottom, e.y1);
    }
    const std::int64_t first =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(top)));
    const std::int64_t last =
        std::min<std::int64_t>(height, static_cast<std::int64_t>(std::ceil(bottom)));
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> cross;
    std::size_t next = 0;
    std::uint64_t work = 0;
    for (std::int64_t y = first; y < last && work < kMaxScanWork; ++y) {
        const double yc = static_cast<double>(y) + 0.5;
        // An edge counts for a row when y0 <= yc < y1. Where two edges meet at y 2.5, row 2 has
        // its centre there: the upper edge is erased below and the lower one enters here, so the
        // shared point is crossed once and the inside count stays right.
        while (next < edges.size() && edges[next].y0 <= yc) {
            active.push_back(&edges[next++]);
        }
        std::erase_if(active, [&](const Edge* e) { return e->y1 <= yc; });
        // The extra 1 makes rows without active edges count too, so the budget also limits very
        // tall empty stretches.
        work += active.size() + 1;
        cross.clear();
        for (const Edge* e : active) {
            if (e->y0 <= yc) {
                // The crossing is computed afresh from the edge's upper end for each row, so
                // rounding errors don't add up down a long edge.
                cross.emplace_back(e->x0 + (yc - e->y0) * e->slope, e->dir);
            }
        }
        std::sort(cross.begin(), cross.end());
        int count = 0;
        for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
            // The winding count adds directions and is inside while it isn't 0; the alternate
            // count adds 1 for each crossing and is inside while it is odd. Two nested squares
            // drawn the same way give 2 in the middle: filled by winding, a hole by the alternate
            // rule.
            count += winding ? cross[i].second : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside) {
                continue;
            }
            // Pixels whose centre lies in [cross[i], cross[i + 1]).
            const double x0 = std::ceil(cross[i].first - 0.5);
            // Subtracting 1 turns the open right end into the last pixel inside. Crossings at 2.5
            // and 5.5 give pixels 2 to 4, and a neighbouring shape that starts at 5.5 begins with
            // pixel 5, so the two neither overlap nor leave a gap.
            const double x1 = std::ceil(cross[i + 1].first - 0.5) - 1;
            const std::int64_t a = static_cast<std::int64_t>(std::max(x0, 0.0));
            const std::int64_t b =
                static_cast<std::int64_t>(std::min(x1, static_cast<double>(width - 1)));
            // A run narrower than a pixel may contain no centre, and one left of the page ends
            // below 0; both come out with a > b and are dropped.
            if (a <= b) {
                span(y, a, b);
            }
        }
    }
}

// A polygon turned counter-clockwise (by signed area), so that the winding
// rule unites overlapping pieces instead of cancelling them.
void Orient(Figure* f) {
    // The sum is twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 2 and stays as
    // it is; the same points in reverse give -2 and are turned. What the winding fill needs is
    // that all pieces share one sign.
    double area = 0;
    for (std::size_t i = 0; i < f->size(); ++i) {
        const Pt& a = (*f)[i];
        const Pt& b = (*f)[(i + 1) % f->size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) {
        std::reverse(f->begin(), f->end());
    }
}

// The line caps and joins of the records.
constexpr std::uint8_t kCapRound = 0;
// Any other cap value except round adds nothing at the ends, which is the butt cap.
constexpr std::uint8_t kCapSquare = 2;
constexpr std::uint8_t kJoinRound = 0;
// Any join value that is neither round nor mitre ends in the bevel in StrokeWide.
constexpr std::uint8_t kJoinMiter = 2;

// The drawing state that carries over from record to record. Draw hands each record on: some just
// change the state here, others paint with the state as it stands, so records must arrive in
// stream order. Painting passes through Put, which applies the clip and the raster operation.
struct Painter {
    // Not owned. It must be set, with rgb already sized to width x height x 3 bytes, before the
    // first record is drawn.
    JobRaster* raster;
    std::uint32_t penWidth = 0; // pixels; 0 and 1 are cosmetic
    // All bits set means a solid line and Dashed returns its input; no bits set means nothing is
    // stroked.
    std::uint32_t dashMask = 0xFFFFFFFFu;
    std::uint32_t styleUnit = 1;
    std::uint32_t styleOffset = 0; // the style unit a figure's dashing starts at
    // How a wide line ends and turns its corners (round until the job says),
    // and the longest miter for the line's width, in 1/256.
    std::uint8_t lineCap = kCapRound;
    std::uint8_t lineJoin = kJoinRound;
    std::uint32_t miterLimit = 10 * 256;
    // The leftmost pixel of a row is the most significant bit of its first byte.
    struct GlyphBits {
        std::uint32_t cx = 0, cy = 0;
        std::vector<std::uint8_t> rows; // 1 bit a pixel, rows padded to bytes
    };
    std::map<std::uint16_t, GlyphBits> glyphs;
    // The sum of the row bytes of all entries in glyphs. Keep changes both together, and any other
    // change of the cache must do the same or the limit no longer holds.
    std::uint64_t glyphBytes = 0;
    std::uint8_t rop = 0xCC;
    // The fills pass this colour as the source as well, so for them pattern and source are the
    // same.
    std::uint8_t brush[3] = {0, 0, 0}; // red, green, blue
    // At most one of clipped and spanClip is set. The rectangle's right and bottom lie outside it,
    // while the spans include both ends. Rectangle and path clips replace the clip before them and
    // are not intersected with it.
    bool clipped = false;
    std::int64_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> spans; // per row, inclusive
    // While this is set, spans has one list for each row of the raster; Inside indexes it by y
    // without a further check.
    bool spanClip = false;
    // Device-font strings: the drawer, the job's substitutes and the font
    // the last font select chose.
    const JobTextDrawer* text = nullptr;
    const std::map<std::u16string, std::u16string>* substitutes = nullptr;
    // A template that holds the face and sizes; String copies it and fills in the codes, offsets
    // and box for each string.
    JobTextRun font;
    bool fontChosen = false;

    bool Inside(std::int64_t x, std::int64_t y) const {
        // The page test has to come first, because the row list below is indexed with y and Put
        // computes its address from both values.
        if (x < 0 || y < 0 || x >= raster->width || y >= raster->height) {
            return false;
        }
        if (clipped && (x < clipLeft || x >= clipRight || y < clipTop || y >= clipBottom)) {
            return false;
        }
        if (spanClip) {
            // The runs of a row can come from several records, unsorted and overlapping, so they
            // are searched one by one.
            for (const auto& [first, last] : spans[static_cast<std::size_t>(y)]) {
                if (x >= first && x <= last) {
                    return true;
                }
            }
            return false;
        }
        return true;
    }
    // Paints source colour (red, green, blue) at (x, y) through the ROP.
    void Put(std::int64_t x, std::int64_t y, const std::uint8_t source[3]) {
        if (!Inside(x, y)) {
            return;
        }
        // Rows follow each other without padding: on a raster 100 pixels wide, pixel (3, 2) starts
        // at byte (2 * 100 + 3) * 3 = 609.
        std::uint8_t* d =
            raster->rgb.data() + (static_cast<std::size_t>(y) * raster->width + x) * 3;
        for (int c = 0; c < 3; ++c) {
            // Colours are inverted to ink, combined and inverted back. Black through 0xCC on
            // white: the source 0 becomes ink 0xFF, the result is ink 0xFF, and the stored byte is
            // 0. With 0x88, source AND destination, white stays white, because there is no ink
            // below to combine with.
            d[c] = static_cast<std::uint8_t>(~Rop3(rop, static_cast<std::uint8_t>(~brush[c]),
                                                   static_cast<std::uint8_t>(~source[c]),
                                                   static_cast<std::uint8_t>(~d[c])));
        }
    }

    // The two corners, at bytes 8 to 23, may come in any order. The right and bottom edges are not
    // painted: x from 10 to 12 fills columns 10 and 11. Limiting the box to the raster first keeps
    // the loops short for huge rectangles.
    void Rectangle(const std::uint8_t* r) {
        const std::int64_t left = std::max<std::int64_t>(0, std::min(I32(r + 8), I32(r + 16)));
        const std::int64_t right =
            std::min<std::int64_t>(raster->width, std::max(I32(r + 8), I32(r + 16)));
        const std::int64_t top = std::max<std::int64_t>(0, std::min(I32(r + 12), I32(r + 20)));
        const std::int64_t bottom =
            std::min<std::int64_t>(raster->height, std::max(I32(r + 12), I32(r + 20)));
        for (std::int64_t y = top; y < bottom; ++y) {
            for (std::int64_t x = left; x < right; ++x) {
                Put(x, y, brush);
            }
        }
    }

    void ClipRectangle(const std::uint8_t* r) {
        clipped = true;
        spanClip = false;
        // The box isn't cut to the page here, since Inside tests the page bounds on their own.
        clipLeft = std::min(I32(r + 8), I32(r + 16));
        clipRight = std::max(I32(r + 8), I32(r + 16));
        clipTop = std::min(I32(r + 12), I32(r + 20));
        clipBottom = std::max(I32(r + 12), I32(r + 20));
    }

    void ClipSpans(const std::uint8_t* r, std::uint32_t length) {
        const std::uint8_t flags = r[2];
        // Flag 0x02 starts a new region; without it the spans join those already in force. When no
        // span clip is active there is nothing to add to, so the region starts empty then too, and
        // a rectangle clip is given up.
        if ((flags & 0x02) != 0 || !spanClip) {
            spans.assign(raster->height, {});
            spanClip = true;
            clipped = false;
        }
        const bool wide = (flags & 0x10) != 0;
        // An entry is a row, a first and a last pixel, as 32-bit values when wide and 16-bit
        // values otherwise. An incomplete entry at the end of the record is not read.
        const std::uint32_t size = wide ? 12 : 6;
        for (std::uint32_t at = 24; at + size <= length; at += size) {
            const std::int64_t y = wide ? I32(r + at) : U16(r + at);
            const std::int64_t first = wide ? I32(r + at + 4) : U16(r + at + 2);
            const std::int64_t last = wide ? I32(r + at + 8) : U16(r + at + 4);
            // Rows off the page have no list to go into. The pixel ends can stay as they are,
            // since Inside just compares them with points on the page.
            if (y >= 0 && y < raster->height) {
                spans[static_cast<std::size_t>(y)].emplace_back(first, last);
            }
        }
    }

    void ResetClip() {
        clipped = false;
        spanClip = false;
        spans.clear();
    }

    // An image record whose length the reader has checked against its
    // header: its rows scaled to the destination, nearest pixel.
    void Image(const std::uint8_t* r) {
        const std::uint32_t bpp = GrImageBitsPerPixel(r[2]);
        const bool grey = (r[2] & 0x10) != 0;
        const bool noPalette = (r[2] & kImageNoPalette) != 0;
        // A palette has three bytes for each entry: 2 entries at 1 bit, 16 at 4 bits and 256 at 8
        // bits. The rows start right after it, so this size also determines where the pixels are
        // found.
        const std::uint32_t paletteBytes = noPalette  ? 0
                                           : bpp == 1 ? 6
                                           : bpp == 4 ? 48
                                           : bpp == 8 ? 768
                                                      : 0;
        const std::uint32_t sw = U32(r + 32), sh = U32(r + 36);
        const std::int64_t dx = I32(r + 40), dy = I32(r + 44);
        const std::int64_t dw = I32(r + 48), dh = I32(r + 52);
        // Besides having nothing to draw, a zero dw or dh would be a divisor below.
        if (sw == 0 || sh == 0 || dw <= 0 || dh <= 0) {
            return;
        }
        // Source rows are padded to whole 32-bit words: 10 pixels at 1 bit take 4 bytes, 3 pixels
        // at 24 bits take 12 rather than 9.
        const std::uint64_t row = (static_cast<std::uint64_t>(sw) * bpp + 31) / 32 * 4;
        const std::uint8_t* palette = r + kImageHeaderBytes;
        const std::uint8_t* rows = palette + paletteBytes;
        // Cutting the destination to the page keeps y - dy and x - dx from being negative, which
        // the unsigned casts below rely on.
        const std::int64_t top = std::max<std::int64_t>(dy, 0);
        const std::int64_t bottom = std::min<std::int64_t>(dy + dh, raster->height);
        const std::int64_t left = std::max<std::int64_t>(dx, 0);
        const std::int64_t right = std::min<std::int64_t>(dx + dw, raster->width);
        for (std::int64_t y = top; y < bottom; ++y) {
            // Since y - dy is less than dh, sy stays below sh. Two source rows over four
            // destination rows are read as 0, 0, 1, 1. The product of a 31-bit and a 32-bit value
            // fits the 64 bits.
            const std::uint64_t sy =
                static_cast<std::uint64_t>(y - dy) * sh / static_cast<std::uint64_t>(dh);
            const std::uint8_t* line = rows + sy * row;
            for (std::int64_t x = left; x < right; ++x) {
                const std::uint64_t sx =
                    static_cast<std::uint64_t>(x - dx) * sw / static_cast<std::uint64_t>(dw);
                std::uint8_t colour[3];
                if (bpp == 24) {
                    const std::uint8_t* p = line + sx * 3;
                    // Pixels are stored blue first, and so are the palette entries below, while
                    // the raster holds red first.
                    colour[0] = p[2];
                    colour[1] = p[1];
                    colour[2] = p[0];
                } else {
                    std::uint32_t index = 0;
                    if (bpp == 8) {
                        index = line[sx];
                    } else if (bpp == 4) {
                        // The left one of two pixels is in the high half of the byte; at 1 bit,
                        // likewise, the leftmost pixel is the top bit.
                        index = (sx % 2) == 0 ? line[sx / 2] >> 4 : line[sx / 2] & 0x0F;
                    } else {
                        index = (line[sx / 8] >> (7 - sx % 8)) & 1;
                    }
                    if (paletteBytes != 0) {
                        const std::uint8_t* e = palette + index * 3;
                        colour[0] = e[2];
                        colour[1] = e[1];
                        colour[2] = e[0];
                    } else {
                        // Without a palette the index itself gives a shade, spread over 0 to 255:
                        // a 4-bit 5 becomes 5 * 255 / 15 = 85. With the grey flag the sample is
                        // taken as it is.
                        const std::uint32_t levels = (1u << bpp) - 1;
                        const auto g =
                            static_cast<std::uint8_t>(grey ? index : index * 255 / levels);
                        colour[0] = colour[1] = colour[2] = g;
                    }
                }
                Put(x, y, colour);
            }
        }
    }

    // The dashes of the figures by the pen's mask: the first of 32 style
    // units, each styleUnit pixels long, is the most significant bit; every
    // figure starts at the line-style offset.
    std::vector<Figure> Dashed(const std::vector<Figure>& figures) const {
        // A solid pen returns the figures untouched, which lets Path keep a closed figure closed
        // for its joins.
        if (dashMask == 0xFFFFFFFFu) {
            return figures;
        }
        std::vector<Figure> out;
        if (dashMask == 0) {
            return out;
        }
        // A style unit of 0 counts as one pixel; otherwise left would start at 0 and the dashes
        // would have no length.
        const double unit = std::max<std::uint32_t>(styleUnit, 1);
        std::size_t points = 0;
        std::uint64_t work = 0;
        for (const Figure& f : figures) {
            // The index and the rest of its unit run on from one segment to the next, so the
            // pattern goes round corners without starting again.
            std::uint64_t index = styleOffset; // the style unit, and what is left of it
            double left = unit;
            bool on = false;
            for (std::size_t i = 0; i + 1 < f.size() && points < kMaxPathPoints; ++i) {
                const Pt a = f[i], b = f[i + 1];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                double done = 0;
                // Each turn ends the segment or a whole style unit.
                while (done < len && points < kMaxPathPoints && ++work < kMaxScanWork) {
                    // With mask 0xF0000000 and a style unit of 5 pixels, units 0 to 3 are on and 4
                    // to 31 off: dashes of 20 pixels and gaps of 140. The modulo repeats the mask
                    // after 32 units.
                    const bool bit = ((dashMask >> (31 - index % 32)) & 1) != 0;
                    const double step = std::min(len - done, left);
                    if (bit) {
                        // The step before was a gap or the figure has just begun, so a new open
                        // figure starts at this point of the segment.
                        if (!on) {
                            out.push_back(
                                {{a.x + (b.x - a.x) * done / len, a.y + (b.y - a.y) * done / len}});
                            ++points;
                        }
                        const double end = std::min(done + step, len);
                        const Pt to{a.x + (b.x - a.x) * end / len, a.y + (b.y - a.y) * end / len};
                        // Within a segment the dash's end point is just moved on, which avoids a
                        // point for each style unit. At done == 0 a dash has come over from the
                        // segment before; there a new point is added so that the corner between
                        // them survives.
                        if (on && done > 0) {
                            out.back().back() = to; // the dash goes on along the segment
                        } else {
                            out.back().push_back(to);
                            ++points;
                        }
                    }
                    on = bit;
                    done += step;
                    left -= step;
                    // A used-up unit leads to the next bit of the mask. A step of 0 must advance
                    // too, or the loop would stay where it is until the work limit.
                    if (left <= 0 || step <= 0) {
                        ++index;
                        left = unit;
                    }
                }
            }
        }
        return out;
    }

    void Fill(const std::vector<Figure>& figures, bool winding) {
        // The runs of one row don't overlap, so each pixel passes through the raster operation
        // once per fill. An operation that inverts the destination would otherwise undo itself.
        ScanFigures(figures, winding, raster->height, raster->width,
                    [&](std::int64_t y, std::int64_t a, std::int64_t b) {
                        for (std::int64_t x = a; x <= b; ++x) {
                            Put(x, y, brush);
                        }
                    });
    }

    // One-pixel lines: every pixel a segment steps through, each painted
    // once, the segment's last pixel left to the next (a cosmetic line
    // leaves its end point unpainted, so a dash is as long as its style
    // steps).
    void StrokeCosmetic(const std::vector<Figure>& figures) {
        // The pixels are collected first and painted after duplicates are gone, as lines may cross
        // or touch. Packing y above x makes the sort run row by row.
        std::vector<std::uint64_t> pixels;
        const double w = raster->width, h = raster->height;
        for (const Figure& f : figures) {
            for (std::size_t i = 0; i + 1 < f.size() && pixels.size() < kMaxStrokePixels; ++i) {
                double x0 = f[i].x, y0 = f[i].y, x1 = f[i + 1].x, y1 = f[i + 1].y;
                // The segment cut to the page (Liang-Barsky), so its steps stay few.
                double t0 = 0, t1 = 1;
                const double dx = x1 - x0, dy = y1 - y0;
                const double p[4] = {-dx, dx, -dy, dy};
                // The limits are the page widened by one pixel on each side. A segment from x -11
                // to 9 has dx 20, so the left limit gives t = -10 / -20 = 0.5 and the line starts
                // at x -1.
                const double q[4] = {x0 + 1, w + 1 - x0, y0 + 1, h + 1 - y0};
                bool visible = true;
                for (int k = 0; k < 4 && visible; ++k) {
                    // The segment runs parallel to this limit, so it lies wholly on one side of it
                    // and there is no t to compute.
                    if (p[k] == 0) {
                        visible = q[k] >= 0;
                    } else {
                        const double t = q[k] / p[k];
                        // A negative p means the segment enters at this limit and can only raise
                        // t0; a positive one means it leaves and can only lower t1. Once t0 passes
                        // t1 nothing of it is visible.
                        if (p[k] < 0) {
                            t0 = std::max(t0, t);
                        } else {
                            t1 = std::min(t1, t);
                        }
                        visible = t0 <= t1;
                    }
                }
                if (!visible) {
                    continue;
                }
                // The end point goes first because it is computed from the uncut x0 and y0, which
                // the next two lines overwrite.
                x1 = x0 + dx * t1;
                y1 = y0 + dy * t1;
                x0 += dx * t0;
                y0 += dy * t0;
                // One step for each pixel along the longer axis, so neighbouring steps never lie
                // more than a pixel apart and the line has no holes.
                const double steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
                const auto n = static_cast<std::int64_t>(std::max(steps, 1.0));
                // From x 0 to 4 there are four steps, painting pixels 0 to 3 and leaving 4 out. A
                // segment without length still paints its one pixel.
                const std::int64_t last = steps > 0 ? n - 1 : 0;
                for (std::int64_t s = 0; s <= last && pixels.size() < kMaxStrokePixels; ++s) {
                    const double x = x0 + (x1 - x0) * static_cast<double>(s) / n;
                    const double y = y0 + (y1 - y0) * static_cast<double>(s) / n;
                    const auto px = static_cast<std::int64_t>(std::floor(x));
                    const auto py = static_cast<std::int64_t>(std::floor(y));
                    // The cut leaves a margin of one pixel around the page, so positions outside
                    // still occur and are dropped here. It also keeps both values non-negative for
                    // the packing.
                    if (px >= 0 && py >= 0 && px < raster->width && py < raster->height) {
                        pixels.push_back(static_cast<std::uint64_t>(py) << 32 |
                                         static_cast<std::uint64_t>(px));
                    }
                }
            }
        }
        std::sort(pixels.begin(), pixels.end());
        pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
        for (const std::uint64_t v : pixels) {
            Put(static_cast<std::int64_t>(v & 0xFFFFFFFFu), static_cast<std::int64_t>(v >> 32),
                brush);
        }
    }

    // Wide lines: a quadrilateral a segment, the ends of an open figure
    // as the line cap names them (a disc round, half the width further
    // square, nothing butt) and each corner as the line join names it (a
    // disc round, the triangle across the corner bevel, the corner drawn
    // out to the point where the edges meet mitred, bevelled when that point
    // lies further than the miter limit), united by the winding rule so
    // each pixel is painted once.  A closed figure has a corner at its
    // start and no ends.
    void StrokeWide(const std::vector<Figure>& figures, bool closed) {
        const double half = penWidth / 2.0;
        std::vector<Figure> shapes;
        // Only pieces that reach the page are drawn.
        auto away = [&](const Pt& a, const Pt& b) {
            // The box around a and b is compared with the page widened by half the pen width,
            // since a line whose middle lies just off the page can still show its edge.
            return std::max(a.x, b.x) < -half || std::max(a.y, b.y) < -half ||
                   std::min(a.x, b.x) > raster->width + half ||
                   std::min(a.y, b.y) > raster->height + half;
        };
        auto disc = [&](const Pt& c) {
            if (away(c, c)) {
                return;
            }
            Figure d;
            // The disc is a polygon of 16 corners, 22.5 degrees apart and half the pen width from
            // the centre.
            for (int k = 0; k < 16; ++k) {
                const double a = k * 3.14159265358979323846 / 8;
                d.push_back({c.x + half * std::cos(a), c.y + half * std::sin(a)});
            }
            shapes.push_back(std::move(d));
        };
        auto shape = [&](Figure f) {
            // Pieces beyond the limit are dropped, which bounds the memory and the edges the final
            // fill has to sort.
            if (shapes.size() < kMaxPathPoints) {
                Orient(&f);
                shapes.push_back(std::move(f));
            }
        };
        // The unit direction from a to b (none when they meet).
        auto direction = [](const Pt& a, const Pt& b, Pt* d) {
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // Two equal points have no direction, and the division below would be by zero.
            if (len == 0) {
                return false;
            }
            *d = {(b.x - a.x) / len, (b.y - a.y) / len};
            return true;
        };
        // The corner at v between a segment coming in along din and one
        // going out along dout.
        auto corner = [&](const Pt& v, const Pt& din, const Pt& dout) {
            if (away(v, v)) {
                return;
            }
            if (lineJoin == kJoinRound) {
                disc(v);
                return;
            }
            // For unit directions this is the sine of the turn; its sign tells which way the line
            // bends.
            const double cross = din.x * dout.y - din.y * dout.x;
            if (std::fabs(cross) < 1e-9) {
                return; // straight on, or back on itself
            }
            // the outer side of the turn
            const double side = cross > 0 ? -1 : 1;
            // a and b are where the outer edges of the two segments end at v. Coming in along (1,
            // 0) and going out along (0, 1), cross is 1 and side -1; with half at 5 this gives a =
            // v + (0, -5) and b = v + (5, 0), the side away from the turn.
            const Pt a{v.x - din.y * half * side, v.y + din.x * half * side};
            const Pt b{v.x - dout.y * half * side, v.y + dout.x * half * side};
            if (lineJoin == kJoinMiter) {
                // the edges meet at v plus the bisector of the normals times
                // half / cos(angle / 2); the miter's length to the width is
                // 1 / sin(angle / 2)
                const double cosine = -(din.x * dout.x + din.y * dout.y);
                const double ratio = std::sqrt(2 / std::max(1e-12, 1 - cosine));
                if (ratio * 256 <= static_cast<double>(miterLimit)) {
                    const double mx = (a.x + b.x) / 2 - v.x, my = (a.y + b.y) / 2 - v.y;
                    const double ml = std::hypot(mx, my);
                    if (ml > 0) {
                        // In the right-angle example the middle of a and b points along (1, -1),
                        // and the reach of 5 * 1.41 puts the tip at v + (5, -5), where the outer
                        // edges meet.
                        const double reach = half * ratio;
                        shape({v, a, {v.x + mx / ml * reach, v.y + my / ml * reach}, b});
                        return;
                    }
                }
            }
            // Reached for a bevel and also for a mitre that is over its limit or has no bisector
            // to follow.
            shape({v, a, b});
        };
        for (const Figure& given : figures) {
            // (points that repeat the one before draw nothing between them)
            Figure f;
            // Without repeated points, the first and last index below belong to segments with a
            // real direction, so caps and joins aren't lost on empty ones. Each figure passed in
            // must hold at least one point, as f.front() is read further down.
            for (const Pt& p : given) {
                if (f.empty() || p.x != f.back().x || p.y != f.back().y) {
                    f.push_back(p);
                }
            }
            // A ring must end on its start point again, which Path ensures by appending it. A
            // start point that the record had repeated itself is merged by the loop above.
            const bool ring =
                closed && f.size() > 2 && f.front().x == f.back().x && f.front().y == f.back().y;
            if (f.size() == 1) {
                // a point: a dot as the cap draws one
                if (lineCap == kCapRound) {
                    disc(f[0]);
                } else if (lineCap == kCapSquare && !away(f[0], f[0])) {
                    const Pt& c = f[0];
                    shape({{c.x - half, c.y - half},
                           {c.x + half, c.y - half},
                           {c.x + half, c.y + half},
                           {c.x - half, c.y + half}});
                }
                // A point with a butt cap draws nothing.
                continue;
            }
            for (std::size_t i = 0; i + 1 < f.size() && shapes.size() < kMaxPathPoints; ++i) {
                Pt a = f[i], b = f[i + 1];
                Pt d{};
                if (!direction(a, b, &d)) {
                    continue;
                }
                if (!ring && lineCap == kCapSquare) {
                    // the line goes on half its width past each end
                    if (i == 0) {
                        // Just the first and the last segment are lengthened; doing this at inner
                        // points would push squares out beyond the joins.
                        a = {a.x - d.x * half, a.y - d.y * half};
                    }
                    if (i + 2 == f.size()) {
                        b = {b.x + d.x * half, b.y + d.y * half};
                    }
                }
                if (!away(a, b)) {
                    // The normal scaled to half the width: the quadrilateral lies that far to both
                    // sides of the line, so a pen of 10 reaches 5 pixels each way.
                    const double nx = -d.y * half, ny = d.x * half;
                    shape({{a.x + nx, a.y + ny},
                           {b.x + nx, b.y + ny},
                           {b.x - nx, b.y - ny},
                           {a.x - nx, a.y - ny}});
                }
                // the corner at b, with the segment after it (the first one
                // again at the end of a ring)
                const bool last = i + 2 == f.size();
                if (!last || ring) {
                    Pt next{};
                    // In a ring the last point equals f[0], so the segment that follows it is f[0]
                    // to f[1], and the start gets a join like every other corner.
                    if (direction(f[last ? 0 : i + 1], f[last ? 1 : i + 2], &next)) {
                        corner(f[i + 1], d, next);
                    }
                }
            }
            if (!ring && lineCap == kCapRound) {
                disc(f.front());
                disc(f.back());
            }
        }
        for (Figure& s : shapes) {
            Orient(&s);
        }
        // With all pieces turned the same way, overlaps count 2 or more and stay inside. Pieces of
        // opposite direction would sum to 0 and leave holes at the joins.
        Fill(shapes, true);
    }

    void Path(const std::uint8_t* r, std::uint32_t length) {
        std::vector<Figure> figures = PathFigures(r, length);
        const std::uint8_t use = r[2] & 7;
        // The low three bits choose the use: 0 strokes, 1 and 2 fill, 3 and 4 fill and stroke, 5
        // sets the clip. Of the fills, 1 and 3 use the alternate rule, 2 and 4 the winding rule.
        if (use == 5) { // clip to the path's inside, by the winding rule
            // The path replaces the clip in force. A path that covers no pixel centre leaves all
            // rows empty, and then nothing is painted until the clip changes.
            spans.assign(raster->height, {});
            spanClip = true;
            clipped = false;
            ScanFigures(figures, true, raster->height, raster->width,
                        [&](std::int64_t y, std::int64_t a, std::int64_t b) {
                            spans[static_cast<std::size_t>(y)].emplace_back(a, b);
                        });
            return;
        }
        if (use == 1 || use == 2 || use == 3 || use == 4) {
            // The fill comes before the stroke so that the outline lies on top of it.
            Fill(figures, use == 2 || use == 4);
        }
        if (use == 0 || use == 3 || use == 4) {
            // The closing point is added ahead of the dashing, so the closing side is dashed as
            // well. The fill above didn't need it, since ScanFigures closes figures itself.
            if ((r[2] & 0x08) != 0) { // closed: back to each start
                for (Figure& f : figures) {
                    if (f.size() > 1) {
                        f.push_back(f.front());
                    }
                }
            }
            // (a dashed figure is open pieces, each with its ends)
            const bool closed = (r[2] & 0x08) != 0 && dashMask == 0xFFFFFFFFu;
            figures = Dashed(figures);
            // A pen of width 0 paints the same one-pixel line as a pen of width 1.
            if (penWidth <= 1) {
                StrokeCosmetic(figures);
            } else {
                StrokeWide(figures, closed);
            }
        }
    }

    // A glyph bitmap with its top-left corner at (x, y): set bits in the
    // brush colour, clear ones left alone.
    void Glyph(const GlyphBits& g, std::int64_t x, std::int64_t y) {
        // Rows are whole bytes: a glyph 10 pixels wide takes 2 bytes a row.
        const std::uint64_t stride = (static_cast<std::uint64_t>(g.cx) + 7) / 8;
        const std::int64_t top = std::max<std::int64_t>(0, y);
        const std::int64_t bottom = std::min<std::int64_t>(raster->height, y + g.cy);
        const std::int64_t left = std::max<std::int64_t>(0, x);
        const std::int64_t right = std::min<std::int64_t>(raster->width, x + g.cx);
        for (std::int64_t py = top; py < bottom; ++py) {
            const std::uint8_t* row = g.rows.data() + static_cast<std::uint64_t>(py - y) * stride;
            for (std::int64_t px = left; px < right; ++px) {
                const auto bx = static_cast<std::uint64_t>(px - x);
                // Column 9 is in byte 1 at bit 6, counted from the least significant bit. Columns
                // left of the page are skipped by starting at left, so bx need not begin at 0.
                if ((row[bx / 8] >> (7 - bx % 8) & 1) != 0) {
                    Put(px, py, brush);
                }
            }
        }
    }

    // The bitmap of a glyph record (raw rows or compressed); false when it
    // is larger than the bounds or its data falls short.
    static bool Unpack(const std::uint8_t* data, std::uint32_t length, std::uint32_t cx,
                       std::uint32_t cy, std::uint8_t compression, GlyphBits* out) {
        // Computed in 64 bits and compared with the limit before anything is allocated, so sizes
        // from the record can't overflow the product or demand a huge buffer.
        const std::uint64_t raw = (static_cast<std::uint64_t>(cx) + 7) / 8 * cy;
        if (raw == 0 || raw > kMaxGlyphBytes) {
            return false;
        }
        out->cx = cx;
        out->cy = cy;
        out->rows.assign(static_cast<std::size_t>(raw), 0);
        if (compression == 2) {
            std::string why;
            return JobUnpackGlyph(data, length, out->rows.data(), raw, &why);
        }
        // Raw data shorter than the bitmap leaves the remaining rows clear, and extra data is
        // ignored.
        std::memcpy(out->rows.data(), data, std::min<std::uint64_t>(raw, length));
        return true;
    }

    void Keep(std::uint16_t code, GlyphBits bits) {
        // A code that is defined again replaces its old bitmap, whose bytes are taken off first so
        // they aren't counted twice.
        auto found = glyphs.find(code);
        if (found != glyphs.end()) {
            glyphBytes -= found->second.rows.size();
            glyphs.erase(found);
        }
        // When the limit would be passed the whole cache is emptied rather than single glyphs
        // dropped. Codes kept before then are not found and draw nothing until they are defined
        // again.
        if (glyphBytes + bits.rows.size() > kMaxGlyphCacheBytes) {
            glyphs.clear();
            glyphBytes = 0;
        }
        glyphBytes += bits.rows.size();
        glyphs.emplace(code, std::move(bits));
    }

    void GlyphRecord(const std::uint8_t* r, std::uint32_t length) {
        const std::uint16_t code = U16(r + 60);
        const std::int64_t x = I32(r + 36), y = I32(r + 40);
        // A record without data names a glyph that was kept earlier; an unknown code paints
        // nothing and is no error.
        if (U32(r + 32) == 0) { // named: drawn from the cache
            const auto found = glyphs.find(code);
            if (found != glyphs.end()) {
                Glyph(found->second, x, y);
            }
            return;
        }
        // The record's own data size is limited to the bytes it really has. The subtraction is
        // unsigned, so length must be at least the header's size, and likewise in GlyphData.
        const std::uint32_t data = std::min<std::uint32_t>(U32(r + 52), length - kGlyphHeaderBytes);
        GlyphBits bits;
        if (!Unpack(r + kGlyphHeaderBytes, data, U32(r + 44), U32(r + 48), r[62], &bits)) {
            return;
        }
        // The glyph must be painted before Keep, which moves the bitmap away.
        Glyph(bits, x, y);
        if (r[0] == kRecCachedGlyph) {
            Keep(code, std::move(bits));
        }
    }

    void GlyphData(const std::uint8_t* r, std::uint32_t length) {
        const std::uint32_t data =
            std::min<std::uint32_t>(U32(r + 8), length - kGlyphDataHeaderBytes);
        GlyphBits bits;
        // The bitmap is stored without being painted; glyph records that name its code or a
        // positions record place it later.
        if (Unpack(r + kGlyphDataHeaderBytes, data, U32(r + 12), U32(r + 16), r[26], &bits)) {
            Keep(U16(r + 24), std::move(bits));
        }
    }

    // Defined glyphs at a start point and the steps between them.
    void GlyphPositions(const std::uint8_t* r, std::uint32_t length) {
        const std::uint32_t count = U16(r + 32);
        std::int64_t x = I32(r + 24), y = I32(r + 28);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = kGlyphPositionsHeaderBytes + 6 * static_cast<std::size_t>(i);
            if (at + 6 > length) {
                break;
            }
            // The signed step is added before the glyph is painted, so the first one is moved from
            // the start point too. Start 100 with steps 5 and 12 paints at 105 and 117. A code
            // that isn't cached still moves the position, which keeps the later glyphs in place.
            x += static_cast<std::int16_t>(U16(r + at));
            y += static_cast<std::int16_t>(U16(r + at + 2));
            const auto found = glyphs.find(U16(r + at + 4));
            if (found != glyphs.end()) {
                Glyph(found->second, x, y);
            }
        }
    }

    // A font select record (80; 86 chooses a font of downloaded glyphs,
    // which draw as glyph records): the face and size strings are drawn in.
    void FontSelect(const std::uint8_t* r, std::uint32_t length) {
        // Cleared first, so that a record of the other kind or a font that can't be used stops
        // strings from being drawn in the previous font.
        fontChosen = false;
        if (r[0] != kRecFontSelect) {
            return;
        }
        font = JobTextRun{};
        // The face ends at a zero byte or at the end of the record, whichever comes first; each
        // byte becomes one character.
        for (std::uint32_t at = kFontSelectHeaderBytes; at < length && r[at] != 0; ++at) {
            font.face.push_back(static_cast<char16_t>(r[at]));
        }
        if (substitutes != nullptr) {
            // The lookup goes from the device face to the TrueType face named in the job; a face
            // without an entry keeps its own name.
            const auto found = substitutes->find(font.face);
            if (found != substitutes->end()) {
                font.face = found->second;
            }
        }
        font.charset = r[2];
        font.weight = U16(r + 6);
        font.escapement = U16(r + 8);
        font.emWidth = U16(r + 10);
        font.emHeight = U16(r + 12);
        // Strings need a face and a height; without either, String skips them.
        fontChosen = !font.face.empty() && font.emHeight != 0;
    }

    // A string record: its codes drawn by the text drawer inside the
    // record's background box, ink in the brush colour.
    void String(const std::uint8_t* r, std::uint32_t length) {
        if (text == nullptr || !*text || !fontChosen) {
            return;
        }
        const std::int64_t left = I32(r + 8), top = I32(r + 12);
        const std::int64_t right = I32(r + 16), bottom = I32(r + 20);
        const std::int64_t x0 = std::max<std::int64_t>(left, 0);
        const std::int64_t y0 = std::max<std::int64_t>(top, 0);
        const std::int64_t x1 = std::min<std::int64_t>(right, raster->width);
        const std::int64_t y1 = std::min<std::int64_t>(bottom, raster->height);
        // Covers an empty or reversed box, a box off the page and one of too many pixels. The
        // limit, 16777216 pixels, is that of a box of 4096 x 4096.
        if (x1 <= x0 || y1 <= y0 || (x1 - x0) * (y1 - y0) > kMaxTextBoxPixels) {
            return;
        }
        const std::uint32_t codes = U16(r + 32);
        // With bit 0x80 there is an advance for each code; otherwise a single advance serves them
        // all. The codes follow the advances, so this also decides where they start.
        const bool perCode = (r[2] & 0x80) != 0;
        const std::uint32_t advances = perCode ? codes : 1;
        // The sum is formed in 64 bits and checked before any advance or code is read.
        if (kStringHeaderBytes + 2ull * advances + 2ull * codes > length) {
            return;
        }
        JobTextRun run = font;
        run.width = static_cast<std::uint32_t>(x1 - x0);
        run.height = static_cast<std::uint32_t>(y1 - y0);
        // The start point is given relative to the visible part of the box, which begins at x0 and
        // not at left. With left and start both at -20, x0 is 0 and the run starts at -20, so the
        // cut part falls outside the mask.
        run.x = static_cast<std::int32_t>(I32(r + 24) - x0);
        run.y = static_cast<std::int32_t>(I32(r + 28) - y0);
        const std::uint8_t* advance = r + kStringHeaderBytes;
        const std::uint8_t* code = advance + 2 * advances;
        std::int64_t offset = 0;
        for (std::uint32_t i = 0; i < codes; ++i) {
            run.codes.push_back(U16(code + 2 * i));
            // The offset is the sum of the advances before this code: advances 10 and 12 put three
            // codes at 0, 10 and 22. Advances are signed, so a later code may lie further left.
            run.offsets.push_back(static_cast<std::int32_t>(offset));
            offset += static_cast<std::int16_t>(U16(advance + 2 * (perCode ? i : 0)));
        }
        std::vector<std::uint8_t> mask;
        if (!(*text)(run, &mask) ||
            mask.size() != static_cast<std::size_t>(run.width) * run.height) {
            return;
        }
        for (std::int64_t y = y0; y < y1; ++y) {
            const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y - y0) * run.width;
            for (std::int64_t x = x0; x < x1; ++x) {
                if (row[x - x0] != 0) {
                    Put(x, y, brush);
                }
            }
        }
    }

    // The record must already have passed JobCheckRecord, since the fields are read here at fixed
    // places without a length test of their own. Kinds not listed are ignored.
    void Draw(const std::uint8_t* r, std::uint32_t length) {
        switch (r[0]) {
        case kRecFontSelect:
        case kRecFontSelectEx:
            FontSelect(r, length);
            break;
        case kRecString:
            String(r, length);
            break;
        case kRecCurvePath:
        case kRecLinePath:
            Path(r, length);
            break;
        case kRecPen:
            styleUnit = r[1];
            penWidth = U16(r + 2);
            dashMask = U32(r + 4);
            break;
        case kRecLineStyle:
            // The mask has 32 style units, so an offset of 35 starts at unit 3.
            styleOffset = r[1] % 32u;
            break;
        case kRecLineCap:
            lineCap = r[1];
            break;
        case kRecLineJoin:
            lineJoin = r[1];
            // The limit is optional in the record; a shorter one leaves the value from before in
            // force.
            if (length >= kLineJoinMiterAt + 4) {
                miterLimit = U32(r + kLineJoinMiterAt);
            }
            break;
        case kRecCachedGlyph:
        case kRecUncachedGlyph:
            GlyphRecord(r, length);
            break;
        case kRecGlyphData:
            GlyphData(r, length);
            break;
        case kRecGlyphPositions:
            GlyphPositions(r, length);
            break;
        case kRecRectangle:
            if (r[2] == kRectClip) {
                ClipRectangle(r);
            } else if (r[2] == kRectFilled) {
                Rectangle(r);
            }
            break;
        case kRecClipSpans:
            ClipSpans(r, length);
            break;
        case kRecClipReset:
            ResetClip();
            break;
        case kRecRop:
            rop = r[1];
            break;
        case kRecBrush:
            brush[0] = r[4];
            brush[1] = r[5];
            brush[2] = r[6];
            break;
        case kRecImage:
            Image(r);
            break;
        default:
            break;
        }
    }
};

// libpng reports errors by a long jump back here; nothing of this frame
// lives across it.
bool WritePng(png_structp png, png_infop info, std::FILE* f, png_bytep* rows, std::uint32_t width,
              std::uint32_t height) {
    // The caller owns the file, both libpng structures and the row table, and releases them
    // whichever way this returns. Objects with destructors must not be created in this function,
    // as the jump would skip them.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, f);
    // The format has to match the rows: three bytes a pixel, red first. libpng expects the header
    // before the info, the info before the image and the end last.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Walks the packets and collects the table from the job header packets, keyed by device face with
// the TrueType face as value. A cut-short stream is no error here: what was found up to that point
// is returned.
std::map<std::u16string, std::u16string> JobFontSubstitutes(const std::uint8_t* data,
                                                            std::size_t size) {
    static const std::string kLine = "@PJL SET SUBFONTTABLE = \"";
    std::map<std::u16string, std::u16string> out;
    std::size_t at = 0;
    while (at + sizeof(PacketHeader) <= size) {
        const std::uint32_t length = U32(data + at + 4);
        // The loop condition guarantees room for the header, so the subtraction can't wrap; adding
        // the length to at instead could pass the end unnoticed.
        if (length > size - at - sizeof(PacketHeader)) {
            break;
        }
        if (data[at] == kPacketJobHeader) {
            const std::string text(reinterpret_cast<const char*>(data + at + sizeof(PacketHeader)),
                                   length);
            const std::size_t start = text.find(kLine);
            // A text without the line passes npos on, so one test below covers both a missing line
            // and a missing closing quote.
            const std::size_t end =
                start == std::string::npos ? start : text.find('"', start + kLine.size());
            if (end != std::string::npos) {
                // "TrueType+Device/..." pairs, each face in the job's bytes.
                const std::string table =
                    text.substr(start + kLine.size(), end - start - kLine.size());
                std::size_t from = 0;
                while (from < table.size()) {
                    std::size_t slash = table.find('/', from);
                    // The last pair may lack its slash and then runs to the end of the table.
                    if (slash == std::string::npos) {
                        slash = table.size();
                    }
                    const std::string pair = table.substr(from, slash - from);
                    const std::size_t plus = pair.find('+');
                    // Both names must be non-empty. From "One+Two/Three" the first pair maps Two
                    // to One, and "Three" is skipped because it has no plus.
                    if (plus != std::string::npos && plus > 0 && plus + 1 < pair.size()) {
                        const std::u16string face(pair.begin(), pair.begin() + plus);
                        const std::u16string device(pair.begin() + plus + 1, pair.end());
                        // emplace keeps an entry that exists, so the first mapping of a device
                        // face wins.
                        out.emplace(device, face);
                    }
                    from = slash + 1;
                }
            }
        }
        at += sizeof(PacketHeader) + length;
    }
    return out;
}

// Joins neighbouring record packets into a run, reads the run when another kind of packet or the
// end arrives, and draws the records between the start and end of the chosen page. Pages count
// from 1. On false *why holds the reason, and *out may contain a partly drawn page.
bool JobRenderPage(const std::uint8_t* data, std::size_t size, unsigned page, JobRaster* out,
                   std::string* why, std::uint64_t maxPixels, const JobTextDrawer& text) {
    *out = JobRaster{};
    const std::map<std::u16string, std::u16string> substitutes =
        text ? JobFontSubstitutes(data, size) : std::map<std::u16string, std::u16string>{};
    // A record can begin in one packet and end in the next, so payloads are gathered here before
    // any record is read.
    std::vector<std::uint8_t> run;
    unsigned seen = 0;
    bool drawing = false;
    bool finished = false;
    std::unique_ptr<Painter> painter;
    // The page header before the records of a page, and the page's own.
    JobPageSetup header, pageSetup;
    bool inHeader = false;
    unsigned dpiX = 0, dpiY = 0;
    // Reads and empties the run. Pages before the chosen one are checked as well, so a bad record
    // there also ends the rendering.
    auto readRun = [&]() -> bool {
        std::size_t at = 0;
        while (at < run.size() && !finished) {
            const RecordCheck check = JobCheckRecord(run.data() + at, run.size() - at);
            // A record that needs more bytes is an error at this point, because the run is
            // complete and nothing will be added.
            if (check.state != RecordCheck::kOk) {
                *why = "record " + std::to_string(run[at]) + " at record offset " +
                       std::to_string(at) + ": " +
                       (check.state == RecordCheck::kBad ? check.why : "cut short");
                return false;
            }
            const std::uint8_t* r = run.data() + at;
            if (r[0] == kRecPageStart) {
                ++seen;
                // The count is raised before the comparison, so page 0 matches nothing and ends in
                // the message about the missing page.
                if (seen == page) {
                    const std::uint64_t w = U32(r + 4), h = U32(r + 8);
                    // Both factors are 32-bit values, so the 64-bit product can't overflow. The
                    // test must precede the allocation of three bytes a pixel.
                    if (w == 0 || h == 0 || w * h > maxPixels) {
                        *why = "page " + std::to_string(page) + " of " + std::to_string(w) + " x " +
                               std::to_string(h) + " pixels cannot be drawn";
                        return false;
                    }
                    out->width = static_cast<std::uint32_t>(w);
                    out->height = static_cast<std::uint32_t>(h);
                    dpiX = U16(r + 12);
                    dpiY = U16(r + 14);
                    out->dpi = dpiX;
                    // A copy is taken because header may be filled again for a later page before
                    // this one is fitted to its paper.
                    pageSetup = header;
                    // The page starts out white, which is no ink to the raster operations.
                    out->rgb.assign(static_cast<std::size_t>(w * h * 3), 0xFF);
                    // The painter starts with default state at the page's start record. It points
                    // to out, text and substitutes, all of which outlive it.
                    painter = std::make_unique<Painter>();
                    painter->raster = out;
                    painter->text = &text;
                    painter->substitutes = &substitutes;
                    drawing = true;
                }
            } else if (r[0] == kRecPageEnd && drawing) {
                // Stops both this loop and the packet loop, so the rest of the stream is not read
                // or checked.
                finished = true;
            } else if (drawing) {
                painter->Draw(r, check.length);
            }
            at += check.length;
        }
        run.clear();
        return true;
    };
    std::size_t at = 0;
    while (at < size && !finished) {
        if (size - at < sizeof(PacketHeader)) {
            *why = "a packet header is cut short at byte " + std::to_string(at);
            return false;
        }
        const std::uint32_t length = U32(data + at + 4);
        // The length is compared with what is left after the header, a difference that can't wrap
        // thanks to the test before.
        if (length > size - at - sizeof(PacketHeader)) {
            *why = "the packet at byte " + std::to_string(at) + " announces " +
                   std::to_string(length) + " bytes beyond the end";
            return false;
        }
        const std::uint8_t* payload = data + at + sizeof(PacketHeader);
        if (data[at] == kPacketRecords) {
            run.insert(run.end(), payload, payload + length);
        } else if (!run.empty() && !readRun()) {
            return false;
        }
        // This comes after the run has been read, so a page that ended just before the packet is
        // drawn with its own header and not with this one.
        if (data[at] == kPacketPageHeader) {
            // Several header packets in a row add up to one setup; the first one after anything
            // else starts from an empty setup, so no values leak over from the previous page.
            if (!inHeader) {
                header = JobPageSetup{};
            }
            JobReadPageSetup(payload, length, &header);
        }
        // An empty packet between two header packets doesn't break the series; any other kind
        // does.
        inHeader = data[at] == kPacketPageHeader || (inHeader && data[at] == kPacketEmpty);
        at += sizeof(PacketHeader) + length;
    }
    // The stream may end with record packets, in which case no later packet has caused the last
    // run to be read.
    if (!finished && !run.empty() && !readRun()) {
        return false;
    }
    if (!drawing) {
        *why = "the stream has " + std::to_string(seen) + " page" + (seen == 1 ? "" : "s") +
               ", no page " + std::to_string(page);
        return false;
    }
    // The picture is fitted after all drawing, because the records' coordinates are in the page's
    // original pixels.
    if (JobFitToPrintSize(pageSetup, dpiX, dpiY, out, maxPixels)) {
        out->fittedTo = pageSetup.paper;
    }
    return true;
}

bool JobWritePng(const JobRaster& raster, const std::string& path, std::string* why) {
    // The rows below are addressed by width and height, so rgb must have exactly the size they
    // imply.
    if (raster.width == 0 || raster.height == 0 ||
        raster.rgb.size() != static_cast<std::size_t>(raster.width) * raster.height * 3) {
        *why = "no picture to write";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *why = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        // Reached with png or info null; libpng's destroy function accepts both.
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        *why = "out of memory";
        return false;
    }
    // The table is built here and not in WritePng, so an error jump back into that function passes
    // over no destructor. The cast is there for libpng's parameter type; writing doesn't change
    // the pixels.
    std::vector<png_bytep> rows(raster.height);
    for (std::uint32_t y = 0; y < raster.height; ++y) {
        rows[y] = const_cast<png_bytep>(raster.rgb.data() +
                                        static_cast<std::size_t>(y) * raster.width * 3);
    }
    const bool written = WritePng(png, info, f, rows.data(), raster.width, raster.height);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        std::fclose(f);
        *why = "cannot write " + path;
        return false;
    }
    // Closing flushes what is still buffered, so a full disk may show up just here; its result
    // therefore decides whether the picture counts as written.
    const bool closed = std::fclose(f) == 0;
    if (!closed) {
        *why = "cannot write " + path;
    }
    return closed;
}

} // namespace zelp::jobdecode
