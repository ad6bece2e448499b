// The built-in documents of zelphost print: the test document (text in
// several faces, sizes and directions, plain, styled and wide lines,
// rectangles, filled paths, clipped drawings and an image) and the dense
// report document (a page of text, a ruled table, a chart and a photo),
// their drawing calls made through a table of drawing functions, either a
// driver's hooks or the engine's own, on a surface that shows the whole page
// or one band of it.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelp::host {

using PfnTextOut = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*,
                            BRUSHOBJ*, POINTL*, MIX);
using PfnStrokePath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*,
                               LINEATTRS*, MIX);
using PfnFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PfnStretchBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                               POINTL*, RECTL*, RECTL*, POINTL*, ULONG);

// The drawing functions a page goes through.
struct DrawFunctions {
    PfnTextOut textOut;
    PfnStrokePath strokePath;
    PfnFillPath fillPath;
    PFN_DrvBitBlt bitBlt;
    PFN_DrvCopyBits copyBits;
    PfnStretchBlt stretchBlt;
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

// A built-in document: what it keeps for every page (its picture, its
// fonts) lives as long as it does.
class PrintDocument {
  public:
    virtual ~PrintDocument() = default;
    // The document's name, as the spooler shows it.
    virtual const char* Title() const = 0;
    // Draws page n of pages on the target (the whole page or one band).
    virtual PageDrawing DrawPage(const DrawFunctions& draw, const PageTarget& target, int n,
                                 int pages) = 0;
};

// The names of the built-in documents, the default first.
extern const char* const kDocumentNames[2];
// The built-in document of a name ("test", "dense"), null for another name.
std::unique_ptr<PrintDocument> MakePrintDocument(std::string_view name);

// Where the dense report page puts its photo and its first line of body
// text, in points from the printable area's top left corner (the photo is a 24-bit
// landscape of 600 x 400 pixels: sky, sun, hills and a textured field).
struct DenseLayout {
    static constexpr double kPhotoLeft = 306, kPhotoTop = 348, kPhotoWidth = 235,
                            kPhotoHeight = 156.5;
    static constexpr double kBodyLeft = 54, kBodyBaseline = 70;
};
constexpr LONG kDensePhotoWidth = 600;
constexpr LONG kDensePhotoHeight = 400;
// A pixel of the photo, and the photo as a 24-bit engine bitmap.
struct DensePixel {
    BYTE r, g, b;
};
DensePixel DensePhotoPixel(LONG x, LONG y);
HSURF MakeDensePhoto();

} // namespace zelp::host
