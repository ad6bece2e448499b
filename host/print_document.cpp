// The test document's pages, drawn through a table of drawing functions on
// the whole page or on one band of it.
#include "host/print_document.h"
#include "host/print_document_canvas.h"

#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

constexpr BYTE kShiftJisCharset = 128;

// A line of text in a face at a size in points (turned by escapement tenths
// of a degree), its baseline starting at (x, y) tenths of an inch.
BOOL DrawText(const Canvas& c, const char16_t* face, LONG points, LONG weight, BYTE charSet,
              LONG escapement, LONG x, LONG y, const std::u16string& text) {
    LOGFONTW lf{};
    lf.lfHeight = -points * c.dpi / 72;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfEscapement = lf.lfOrientation = escapement;
    std::memcpy(lf.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * 2);
    FONTOBJ* font = platform::GdiCreateFont(lf);
    if (font == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const BOOL ok = DrawString(c, font, c.PointAt(x, y), text);
    platform::GdiDeleteFont(font);
    return ok;
}

// Strokes a polyline of points given in tenths of an inch with a pen.
BOOL Stroke(const Canvas& c, const POINTL* points, ULONG count, LINEATTRS* pen,
            XFORMOBJ* xform = nullptr) {
    std::vector<POINTFIX> fixed;
    for (ULONG i = 0; i < count; ++i) {
        fixed.push_back(c.At(points[i].x, points[i].y));
    }
    return StrokeFixed(c, fixed, pen, xform);
}

// A filled rectangle of tenths of an inch (a pattern copy of the brush).
BOOL FillRect(const Canvas& c, CLIPOBJ* clip, BRUSHOBJ* brush, RECTL r) {
    RECTL px = c.Moved(RECTL{r.left * c.u(), r.top * c.u(), r.right * c.u(), r.bottom * c.u()});
    return c.draw.bitBlt(c.so, nullptr, nullptr, clip, nullptr, &px, nullptr, nullptr, brush,
                         nullptr, kPatCopy);
}

} // namespace

std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

Canvas::Canvas(const DrawFunctions& draw, const PageTarget& target)
    : draw(draw), so(target.so), origin(target.origin), dpi(target.dpi),
      black(platform::GdiCreateSolidBrush(0, 0x000000)),
      grey(platform::GdiCreateSolidBrush(0x808080, 0x808080)) {
    const RECTL page{0, 0, target.width, target.height};
    clip = Clip(&page, 1);
}

Canvas::~Canvas() {
    EngDeleteClip(clip);
    platform::GdiDeleteBrush(black);
    platform::GdiDeleteBrush(grey);
}

CLIPOBJ* Canvas::Clip(const RECTL* rects, ULONG count) const {
    std::vector<RECTL> cut;
    for (ULONG i = 0; i < count; ++i) {
        const RECTL r = Moved(rects[i]);
        cut.push_back(RECTL{std::max(r.left, LONG{0}), std::max(r.top, LONG{0}),
                            std::min(r.right, so->sizlBitmap.cx),
                            std::min(r.bottom, so->sizlBitmap.cy)});
    }
    return platform::GdiCreateClip(cut.data(), count);
}

// Strokes a polyline of surface points with a pen.
BOOL StrokeFixed(const Canvas& c, const std::vector<POINTFIX>& points, LINEATTRS* pen,
                 XFORMOBJ* xform) {
    PATHOBJ* path = EngCreatePath();
    std::vector<POINTFIX> rest(points.begin() + 1, points.end());
    PATHOBJ_bMoveTo(path, points[0]);
    PATHOBJ_bPolyLineTo(path, rest.data(), static_cast<ULONG>(rest.size()));
    SetLastError(ERROR_SUCCESS);
    const BOOL ok =
        c.draw.strokePath(c.so, path, c.clip, xform, c.black, nullptr, pen, kCopyPenMix);
    EngDeletePath(path);
    return ok;
}

// Fills a closed figure from start through points (Bezier curves, three
// points each, or lines) with a brush in a fill mode.
BOOL Fill(const Canvas& c, POINTFIX start, const POINTFIX* points, ULONG count, bool curves,
          BRUSHOBJ* brush, FLONG mode) {
    PATHOBJ* path = EngCreatePath();
    std::vector<POINTFIX> rest(points, points + count);
    PATHOBJ_bMoveTo(path, start);
    if (curves) {
        PATHOBJ_bPolyBezierTo(path, rest.data(), count);
    } else {
        PATHOBJ_bPolyLineTo(path, rest.data(), count);
    }
    PATHOBJ_bCloseFigure(path);
    SetLastError(ERROR_SUCCESS);
    const BOOL ok = c.draw.fillPath(c.so, path, c.clip, brush, nullptr, kCopyPenMix, mode);
    EngDeletePath(path);
    return ok;
}

BOOL DrawString(const Canvas& c, FONTOBJ* font, POINTL at, std::u16string_view text) {
    STROBJ* str = platform::GdiCreateString(font, text, at);
    SetLastError(ERROR_SUCCESS);
    const BOOL ok = str != nullptr && c.draw.textOut(c.so, str, font, c.clip, nullptr, nullptr,
                                                     c.black, nullptr, nullptr, kCopyPenMix);
    platform::GdiDeleteString(str);
    return ok;
}

DrawFunctions EngineDrawFunctions() {
    return DrawFunctions{EngTextOut, EngStrokePath, EngFillPath,
                         EngBitBlt,  EngCopyBits,   EngStretchBlt};
}

void PageDrawing::Merge(const PageDrawing& band) {
    for (const Refusal& r : band.refused) {
        bool known = false;
        for (const Refusal& mine : refused) {
            known = known || mine.what == r.what;
        }
        if (!known) {
            refused.push_back(r);
        }
    }
    asked = std::max(asked, band.asked);
    drawn = asked - static_cast<int>(refused.size());
}

PageDrawing DrawTestPage(const DrawFunctions& draw, const PageTarget& target, int n, int pages,
                         SURFOBJ* image) {
    PageDrawing page;
    const Canvas c(draw, target);
    const LONG w = target.width, h = target.height;
    const LONG margin = c.dpi / 2;
    const char16_t sans[] = u"DejaVu Sans";
    // Text: a heading, a line in a smaller size, a fixed-pitch line, Japanese
    // in a mincho face and a line turned a quarter.
    Make(page, "heading", [&] {
        return DrawText(c, sans, 12, 700, 0, 0, 7, 10,
                        Ascii("ZELP test document - page " + std::to_string(n) + " of " +
                              std::to_string(pages)));
    });
    Make(page, "text", [&] {
        return DrawText(c, sans, 9, 400, 0, 0, 7, 13,
                        u"DejaVu Sans 9 pt: the quick brown fox jumps over the lazy dog");
    });
    Make(page, "fixed-pitch text", [&] {
        return DrawText(c, u"DejaVu Sans Mono", 10, 400, 0, 0, 7, 16,
                        u"Fixed pitch: 0123456789 iiiii WWWWW");
    });
    Make(page, "Japanese text", [&] {
        return DrawText(c, u"IPAMincho", 16, 400, kShiftJisCharset, 0, 7, 20,
                        u"\u65E5\u672C\u8A9E");
    });
    Make(page, "turned text",
         [&] { return DrawText(c, sans, 10, 400, 0, 900, 75, 60, u"Turned a quarter"); });
    // Lines: a frame inside the margins, a dashed and a dash-dot cosmetic
    // line, and a geometric pen 10 pixels wide with mitred and bevelled joins.
    Make(page, "frame", [&] {
        LINEATTRS line{};
        line.elWidth.l = 1;
        return StrokeFixed(c,
                           {c.Px(margin, margin), c.Px(w - margin, margin),
                            c.Px(w - margin, h - margin), c.Px(margin, h - margin),
                            c.Px(margin, margin)},
                           &line);
    });
    // Cosmetic styles in style steps: a dash, and a dash and a dot.
    struct Styled {
        const char* what;
        std::vector<LONG> style;
        LONG y;
    };
    for (const Styled& styled :
         {Styled{"dashed line", {18, 6}, 24}, Styled{"dash-dot line", {9, 6, 3, 6}, 26}}) {
        Make(page, styled.what, [&] {
            std::vector<FLOAT_LONG> steps(styled.style.size());
            for (size_t i = 0; i < steps.size(); ++i) {
                steps[i].l = styled.style[i];
            }
            LINEATTRS pen{};
            pen.fl = LA_STYLED;
            pen.elWidth.l = 1;
            pen.cstyle = static_cast<ULONG>(steps.size());
            pen.pstyle = steps.data();
            const POINTL line[2] = {{7, styled.y}, {45, styled.y}};
            return Stroke(c, line, 2, &pen);
        });
    }
    XFORMOBJ* identity = platform::GdiCreateXform(XFORML{1, 0, 0, 1, 0, 0});
    for (const ULONG join : {JOIN_MITER, JOIN_BEVEL}) {
        Make(page, join == JOIN_MITER ? "mitred wide line" : "bevelled wide line", [&] {
            LINEATTRS pen{};
            pen.fl = LA_GEOMETRIC;
            pen.iJoin = join;
            pen.iEndCap = ENDCAP_SQUARE;
            pen.elWidth.e = 10.0f;
            pen.eMiterLimit = 10.0f;
            const LONG x = join == JOIN_MITER ? 7 : 30;
            const POINTL zigzag[4] = {{x, 34}, {x + 5, 29}, {x + 10, 34}, {x + 15, 29}};
            return Stroke(c, zigzag, 4, &pen, identity);
        });
    }
    platform::GdiDeleteXform(identity);
    // Rectangles: a grey band and a black box.
    Make(page, "rectangles", [&] {
        return FillRect(c, c.clip, c.grey, RECTL{7, 37, 70, 39}) &&
               FillRect(c, c.clip, c.black, RECTL{7, 41, 15, 49});
    });
    // Filled paths: a Bezier drop (alternate mode) and a star (winding
    // mode, so that its middle is filled too).
    Make(page, "Bezier shape", [&] {
        const POINTFIX curves[6] = {c.At(32, 42), c.At(32, 50), c.At(25, 50),
                                    c.At(18, 50), c.At(18, 42), c.At(25, 41)};
        return Fill(c, c.At(25, 41), curves, 6, true, c.grey, FP_ALTERNATEMODE);
    });
    Make(page, "winding star", [&] {
        const POINTFIX points[4] = {c.At(46, 49), c.At(43, 41), c.At(51, 49), c.At(40, 44)};
        return Fill(c, c.At(54, 44), points, 4, false, c.black, FP_WINDINGMODE);
    });
    // Clipped drawings: a box cut to a rectangle, and one cut to two.
    Make(page, "clipped box", [&] {
        const RECTL window{10 * c.u(), 54 * c.u(), 20 * c.u(), 58 * c.u()};
        CLIPOBJ* rect = c.Clip(&window, 1);
        SetLastError(ERROR_SUCCESS);
        const BOOL ok = FillRect(c, rect, c.grey, RECTL{7, 52, 30, 60});
        EngDeleteClip(rect);
        return ok;
    });
    Make(page, "box clipped twice", [&] {
        const RECTL windows[2] = {{36 * c.u(), 52 * c.u(), 44 * c.u(), 56 * c.u()},
                                  {48 * c.u(), 56 * c.u(), 56 * c.u(), 60 * c.u()}};
        CLIPOBJ* two = c.Clip(windows, 2);
        SetLastError(ERROR_SUCCESS);
        const BOOL ok = FillRect(c, two, c.black, RECTL{34, 50, 60, 62});
        EngDeleteClip(two);
        return ok;
    });
    // An image: a colour ramp of 64 x 64 pixels.
    Make(page, "image", [&] {
        RECTL target = c.Moved(RECTL{7 * c.u(), 64 * c.u(), 7 * c.u() + 64, 64 * c.u() + 64});
        POINTL from{0, 0};
        return image != nullptr && c.draw.copyBits(c.so, image, c.clip, nullptr, &target, &from);
    });
    return page;
}

HSURF MakeTestImage() {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{64, 64}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = bitmap != nullptr ? EngLockSurface(reinterpret_cast<HSURF>(bitmap)) : nullptr;
    if (so != nullptr) {
        for (LONG y = 0; y < 64; ++y) {
            BYTE* row = static_cast<BYTE*>(so->pvScan0) + y * so->lDelta;
            for (LONG x = 0; x < 64; ++x) {
                row[x * 3] = static_cast<BYTE>(x * 4);
                row[x * 3 + 1] = static_cast<BYTE>(y * 4);
                row[x * 3 + 2] = 0x80;
            }
        }
        EngUnlockSurface(so);
    }
    return reinterpret_cast<HSURF>(bitmap);
}

namespace {

// The test document: every page the test page, with its picture.
class TestDocument : public PrintDocument {
  public:
    TestDocument() : image_(MakeTestImage()) {
        imageSurface_ = image_ != nullptr ? EngLockSurface(image_) : nullptr;
    }
    ~TestDocument() override {
        if (imageSurface_ != nullptr) {
            EngUnlockSurface(imageSurface_);
        }
        EngDeleteSurface(image_);
    }
    TestDocument(const TestDocument&) = delete;
    TestDocument& operator=(const TestDocument&) = delete;

    const char* Title() const override { return "ZELP test document"; }
    PageDrawing DrawPage(const DrawFunctions& draw, const PageTarget& target, int n,
                         int pages) override {
        return DrawTestPage(draw, target, n, pages, imageSurface_);
    }

  private:
    HSURF image_;
    SURFOBJ* imageSurface_ = nullptr;
};

} // namespace

const char* const kDocumentNames[2] = {"test", "dense"};

std::unique_ptr<PrintDocument> MakePrintDocument(std::string_view name) {
    if (name == kDocumentNames[0]) {
        return std::make_unique<TestDocument>();
    }
    if (name == kDocumentNames[1]) {
        return MakeDenseDocument();
    }
    return nullptr;
}

} // namespace zelp::host
