// The built-in test document of zelphost print: the drawing calls of a page
// (text in several faces, sizes and directions, plain, styled and wide
// lines, rectangles, filled paths, clipped drawings and an image), made
// through a table of drawing functions, either a driver's hooks or the
// engine's own, on a surface that shows the whole page or one band of it.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <string>
#include <vector>

namespace zelp::host {

using PfnTextOut = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*,
                            BRUSHOBJ*, POINTL*, MIX);
using PfnStrokePath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*,
                               LINEATTRS*, MIX);
using PfnFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);

// The drawing functions a page goes through.
struct DrawFunctions {
    PfnTextOut textOut;
    PfnStrokePath strokePath;
    PfnFillPath fillPath;
    PFN_DrvBitBlt bitBlt;
    PFN_DrvCopyBits copyBits;
};
// The engine's own: Eng* drawing on an engine bitmap.
DrawFunctions EngineDrawFunctions();

// Where a page is drawn: a surface showing the page's pixels from origin
// on (a band, or the whole page at (0, 0)), on a page of width x height
// pixels at dpi.  Calls are moved by -origin and clipped to the surface.
struct PageTarget {
    SURFOBJ* so;
    POINTL origin;
    LONG width, height, dpi;
};

// The drawings of a page and what the drawing functions answered.
struct PageDrawing {
    struct Refusal {
        std::string what;
        DWORD error; // the last error the refusal left, ERROR_SUCCESS when none
    };
    int drawn = 0;
    int asked = 0;
    std::vector<Refusal> refused;
    // Adds the answers of the same page drawn on a (further) band: a
    // drawing is made when every band made it.
    void Merge(const PageDrawing& band);
};

// Draws page n of a document of pages on the target; image is the 24-bit
// picture of every page (from MakeTestImage).
PageDrawing DrawTestPage(const DrawFunctions& draw, const PageTarget& target, int n, int pages,
                         SURFOBJ* image);
// The picture of every page: a 24-bit colour ramp of 64 x 64 pixels.
HSURF MakeTestImage();

} // namespace zelp::host
