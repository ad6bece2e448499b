// What the built-in documents of zelphost print share: a canvas of one page
// (or one band of it) and the drawings made on it through a table of drawing
// functions, as GDI hands an application's calls to a driver.
#pragma once

#include "host/print_document.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelp::host {

constexpr ROP4 kPatCopy = 0xF0F0;
constexpr MIX kCopyPenMix = R2_COPYPEN | (R2_COPYPEN << 8);

std::u16string Ascii(const std::string& s);

// Makes one drawing: the last error is cleared first, so that a refusal
// names the drawing function's own reason.
template <class Draw> void Make(PageDrawing& page, const char* what, Draw&& draw) {
    ++page.asked;
    SetLastError(ERROR_SUCCESS);
    if (draw()) {
        ++page.drawn;
        return;
    }
    page.refused.push_back(PageDrawing::Refusal{what, GetLastError()});
}

// What every drawing of a page shares.  Page pixels become surface pixels
// by subtracting the origin.
class Canvas {
  public:
    Canvas(const DrawFunctions& draw, const PageTarget& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // A tenth of an inch, in pixels.
    LONG u() const { return dpi / 10; }
    // A page pixel and a point in tenths of an inch on the surface.
    POINTFIX Px(LONG x, LONG y) const { return POINTFIX{(x - origin.x) * 16, (y - origin.y) * 16}; }
    POINTFIX At(LONG x, LONG y) const { return Px(x * u(), y * u()); }
    POINTL PointAt(LONG x, LONG y) const { return POINTL{x * u() - origin.x, y * u() - origin.y}; }
    RECTL Moved(RECTL r) const {
        return RECTL{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    }
    // A clip region of page rectangles, cut to the surface.
    CLIPOBJ* Clip(const RECTL* rects, ULONG count) const;

    const DrawFunctions& draw;
    SURFOBJ* so;
    POINTL origin;
    LONG dpi;
    BRUSHOBJ* black;
    BRUSHOBJ* grey;
    CLIPOBJ* clip = nullptr; // the whole page
};

// Strokes a polyline of surface points with a pen.
BOOL StrokeFixed(const Canvas& c, const std::vector<POINTFIX>& points, LINEATTRS* pen,
                 XFORMOBJ* xform = nullptr);

// Fills a closed figure from start through points (Bezier curves, three
// points each, or lines) with a brush in a fill mode.
BOOL Fill(const Canvas& c, POINTFIX start, const POINTFIX* points, ULONG count, bool curves,
          BRUSHOBJ* brush, FLONG mode);

// A string of a realised font with its first baseline point at a surface
// point, in black.
BOOL DrawString(const Canvas& c, FONTOBJ* font, POINTL at, std::u16string_view text);

// The dense report document.
std::unique_ptr<PrintDocument> MakeDenseDocument();

} // namespace zelp::host
