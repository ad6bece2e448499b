// zelphost print NAME [--pages N] [--set ITEM=VALUE ...]: prints a built-in
// test document on a printer, playing the application and GDI: the spooler
// job is started, the printer's graphics driver is enabled, every page is
// opened, drawn on the surface the driver makes (text in several faces,
// sizes and directions, plain, styled and wide lines, rectangles, filled
// paths, clipped drawings and an image) and sent, and the job is ended.  The driver's output module
// hands the job stream to the spooler, which keeps it as the job's spool file.
#include "host/host.h"

#include "platform/errors.h"
#include "platform/gdi_engine.h"
#include "platform/gdi_host.h"
#include "platform/machine.h"
#include "platform/module.h"
#include "platform/spooler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

using PfnEnableDriver = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using PfnEnablePdev = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*,
                                 HDEV, LPWSTR, HANDLE);
using PfnCompletePdev = void (*)(DHPDEV, HDEV);
using PfnDisablePdev = void (*)(DHPDEV);
using PfnEnableSurface = HSURF (*)(DHPDEV);
using PfnDisableSurface = void (*)(DHPDEV);
using PfnStartDoc = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using PfnSurfaceCall = BOOL (*)(SURFOBJ*);
using PfnEndDoc = BOOL (*)(SURFOBJ*, FLONG);
using PfnTextOut = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*,
                            BRUSHOBJ*, POINTL*, MIX);
using PfnStrokePath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*,
                               LINEATTRS*, MIX);
using PfnFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PfnBitBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*,
                           POINTL*, BRUSHOBJ*, POINTL*, ROP4);
using PfnCopyBits = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);

constexpr ULONG kEngineVersion = 0x30101;
constexpr ULONG kPatternHandles = 6;
constexpr char kDocumentName[] = "ZELP test document";
constexpr int kMaxPages = 999;
constexpr ROP4 kPatCopy = 0xF0F0;
constexpr BYTE kShiftJisCharset = 128;
constexpr MIX kCopyPenMix = R2_COPYPEN | (R2_COPYPEN << 8);

template <class F> F As(PFN p) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

POINTFIX Fix(LONG x, LONG y) {
    return POINTFIX{x * 16, y * 16};
}

// The driver's hooks a document needs.
struct Hooks {
    PfnStartDoc startDoc;
    PfnSurfaceCall startPage, sendPage;
    PfnEndDoc endDoc;
    PfnTextOut textOut;
    PfnStrokePath strokePath;
    PfnFillPath fillPath;
    PfnBitBlt bitBlt;
    PfnCopyBits copyBits;
};

// The drawings of a page and what the driver answered.
struct PageDrawing {
    int drawn = 0;
    int asked = 0;
    std::vector<std::string> refused; // "image (not supported yet)", ...
};

// Makes one drawing: the last error is cleared first, so that a refusal
// names the driver's own reason.
template <class Draw> void Make(PageDrawing& page, const char* what, Draw&& draw) {
    ++page.asked;
    SetLastError(ERROR_SUCCESS);
    if (draw()) {
        ++page.drawn;
        return;
    }
    const DWORD error = GetLastError();
    page.refused.push_back(std::string(what) + " (" +
                           (error == ERROR_SUCCESS         ? std::string("no reason given")
                            : error == ERROR_NOT_SUPPORTED ? std::string("not supported yet")
                                                           : ErrorText(error)) +
                           ")");
}

// What every drawing of a page shares.
struct Canvas {
    const Hooks& hooks;
    SURFOBJ* so;
    CLIPOBJ* clip; // the whole page
    BRUSHOBJ* black;
    BRUSHOBJ* grey;
    LONG dpi;
    // A tenth of an inch, in pixels.
    LONG u() const { return dpi / 10; }
    POINTFIX At(LONG x, LONG y) const { return Fix(x * u(), y * u()); }
};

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
    STROBJ* str = platform::GdiCreateString(font, text, POINTL{x * c.u(), y * c.u()});
    SetLastError(ERROR_SUCCESS);
    const BOOL ok = str != nullptr && c.hooks.textOut(c.so, str, font, c.clip, nullptr, nullptr,
                                                      c.black, nullptr, nullptr, kCopyPenMix);
    platform::GdiDeleteString(str);
    platform::GdiDeleteFont(font);
    return ok;
}

// Strokes a polyline of points given in tenths of an inch with a pen.
BOOL Stroke(const Canvas& c, const POINTL* points, ULONG count, LINEATTRS* pen,
            XFORMOBJ* xform = nullptr) {
    PATHOBJ* path = EngCreatePath();
    std::vector<POINTFIX> rest;
    for (ULONG i = 1; i < count; ++i) {
        rest.push_back(c.At(points[i].x, points[i].y));
    }
    PATHOBJ_bMoveTo(path, c.At(points[0].x, points[0].y));
    PATHOBJ_bPolyLineTo(path, rest.data(), static_cast<ULONG>(rest.size()));
    SetLastError(ERROR_SUCCESS);
    const BOOL ok =
        c.hooks.strokePath(c.so, path, c.clip, xform, c.black, nullptr, pen, kCopyPenMix);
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
    const BOOL ok = c.hooks.fillPath(c.so, path, c.clip, brush, nullptr, kCopyPenMix, mode);
    EngDeletePath(path);
    return ok;
}

// A filled rectangle of tenths of an inch (a pattern copy of the brush).
BOOL FillRect(const Canvas& c, CLIPOBJ* clip, BRUSHOBJ* brush, RECTL r) {
    RECTL px{r.left * c.u(), r.top * c.u(), r.right * c.u(), r.bottom * c.u()};
    return c.hooks.bitBlt(c.so, nullptr, nullptr, clip, nullptr, &px, nullptr, nullptr, brush,
                          nullptr, kPatCopy);
}

// Draws page number n of the test document on the device surface.
PageDrawing DrawPage(const Canvas& c, const GDIINFO& gi, int n, int pages, SURFOBJ* image) {
    PageDrawing page;
    const LONG w = static_cast<LONG>(gi.ulHorzRes), h = static_cast<LONG>(gi.ulVertRes);
    const LONG margin = c.dpi / 2;
    const char16_t sans[] = u"DejaVu Sans";
    // Text: a heading, a line in a smaller size, a fixed-pitch line, Japanese
    // in a mincho face and a line turned a quarter.
    Make(page, "heading", [&] {
        return DrawText(
            c, sans, 12, 700, 0, 0, 7, 10,
            W("ZELP test document - page " + std::to_string(n) + " of " + std::to_string(pages)));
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
        PATHOBJ* lines = EngCreatePath();
        POINTFIX frame[4] = {Fix(w - margin, margin), Fix(w - margin, h - margin),
                             Fix(margin, h - margin), Fix(margin, margin)};
        PATHOBJ_bMoveTo(lines, Fix(margin, margin));
        PATHOBJ_bPolyLineTo(lines, frame, 4);
        LINEATTRS line{};
        line.elWidth.l = 1;
        SetLastError(ERROR_SUCCESS);
        const BOOL ok =
            c.hooks.strokePath(c.so, lines, c.clip, nullptr, c.black, nullptr, &line, kCopyPenMix);
        EngDeletePath(lines);
        return ok;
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
        CLIPOBJ* rect = platform::GdiCreateClip(&window, 1);
        SetLastError(ERROR_SUCCESS);
        const BOOL ok = FillRect(c, rect, c.grey, RECTL{7, 52, 30, 60});
        EngDeleteClip(rect);
        return ok;
    });
    Make(page, "box clipped twice", [&] {
        const RECTL windows[2] = {{36 * c.u(), 52 * c.u(), 44 * c.u(), 56 * c.u()},
                                  {48 * c.u(), 56 * c.u(), 56 * c.u(), 60 * c.u()}};
        CLIPOBJ* two = platform::GdiCreateClip(windows, 2);
        SetLastError(ERROR_SUCCESS);
        const BOOL ok = FillRect(c, two, c.black, RECTL{34, 50, 60, 62});
        EngDeleteClip(two);
        return ok;
    });
    // An image: a colour ramp of 64 x 64 pixels.
    Make(page, "image", [&] {
        RECTL target{7 * c.u(), 64 * c.u(), 7 * c.u() + 64, 64 * c.u() + 64};
        POINTL origin{0, 0};
        return image != nullptr && c.hooks.copyBits(c.so, image, c.clip, nullptr, &target, &origin);
    });
    return page;
}

// A 24-bit ramp for the image of every page.
HSURF MakeImage() {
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

int PrintRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const std::vector<std::string> pairs = args.Values("--set");
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            return UsageError(*args.verb, "--set takes ITEM=VALUE, not '" + pair + "'");
        }
    }
    int pages = 1;
    if (args.Has("--pages")) {
        const std::string text = args.Value("--pages");
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != 0 || errno != 0 || n < 1 || n > kMaxPages) {
            return UsageError(*args.verb,
                              "--pages takes a number from 1 to 999, not '" + text + "'");
        }
        pages = static_cast<int>(n);
    }
    HANDLE printer = nullptr;
    HMODULE library = nullptr;
    std::vector<BYTE> devmode;
    const int opened = OpenPrinterDriver(name, pairs, &printer, devmode, &library);
    if (opened != kExitOk) {
        return opened;
    }
    auto enableDriver =
        platform::ProcAs<PfnEnableDriver>(GetProcAddress(library, "DrvEnableDriver"));
    DRVENABLEDATA ded{};
    if (enableDriver == nullptr || !enableDriver(kEngineVersion, sizeof ded, &ded)) {
        const DWORD error = GetLastError();
        FreeLibrary(library);
        ClosePrinter(printer);
        return Fail("the graphics library refuses to be enabled: " + ErrorText(error));
    }
    auto enablePdev = As<PfnEnablePdev>(FindHook(ded, INDEX_DrvEnablePDEV));
    auto completePdev = As<PfnCompletePdev>(FindHook(ded, INDEX_DrvCompletePDEV));
    auto disablePdev = As<PfnDisablePdev>(FindHook(ded, INDEX_DrvDisablePDEV));
    auto enableSurface = As<PfnEnableSurface>(FindHook(ded, INDEX_DrvEnableSurface));
    auto disableSurface = As<PfnDisableSurface>(FindHook(ded, INDEX_DrvDisableSurface));
    Hooks hooks{As<PfnStartDoc>(FindHook(ded, INDEX_DrvStartDoc)),
                As<PfnSurfaceCall>(FindHook(ded, INDEX_DrvStartPage)),
                As<PfnSurfaceCall>(FindHook(ded, INDEX_DrvSendPage)),
                As<PfnEndDoc>(FindHook(ded, INDEX_DrvEndDoc)),
                As<PfnTextOut>(FindHook(ded, INDEX_DrvTextOut)),
                As<PfnStrokePath>(FindHook(ded, INDEX_DrvStrokePath)),
                As<PfnFillPath>(FindHook(ded, INDEX_DrvFillPath)),
                As<PfnBitBlt>(FindHook(ded, INDEX_DrvBitBlt)),
                As<PfnCopyBits>(FindHook(ded, INDEX_DrvCopyBits))};
    if (!enablePdev || !completePdev || !disablePdev || !enableSurface || !disableSurface ||
        !hooks.startDoc || !hooks.startPage || !hooks.sendPage || !hooks.endDoc || !hooks.textOut ||
        !hooks.strokePath || !hooks.fillPath || !hooks.bitBlt || !hooks.copyBits) {
        FreeLibrary(library);
        ClosePrinter(printer);
        return Fail("the graphics library lacks a hook of the document road");
    }
    GDIINFO gi{};
    DEVINFO di{};
    HSURF patterns[kPatternHandles] = {};
    std::u16string device = W(name);
    DHPDEV pdev =
        enablePdev(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                   kPatternHandles, patterns, sizeof gi, reinterpret_cast<ULONG*>(&gi), sizeof di,
                   &di, nullptr, device.data(), printer);
    if (pdev == nullptr) {
        const DWORD error = GetLastError();
        FreeLibrary(library);
        ClosePrinter(printer);
        return Fail("the driver refuses the device: " + ErrorText(error));
    }
    HDEV hdev = platform::GdiCreateDevice(&ded, pdev, &gi);
    completePdev(pdev, hdev);
    // GDI draws on the surface the driver makes for the device.
    SetLastError(ERROR_SUCCESS);
    const HSURF surface = enableSurface(pdev);
    SURFOBJ* so = surface != nullptr ? EngLockSurface(surface) : nullptr;
    if (so == nullptr) {
        const DWORD error = GetLastError();
        disableSurface(pdev);
        disablePdev(pdev);
        platform::GdiDeleteDevice(hdev);
        FreeLibrary(library);
        ClosePrinter(printer);
        return Fail("the driver makes no drawing surface: " + ErrorText(error));
    }

    std::u16string document = W(kDocumentName), datatype = u"RAW";
    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    int rc = kExitOk;
    if (jobId == 0) {
        rc = Fail("the spooler refuses the job: " + ErrorText(GetLastError()));
    }
    if (rc == kExitOk &&
        !RaiseDocumentStart(printer, name, devmode.empty() ? nullptr : devmode.data(), ded, so)) {
        rc = Fail("the driver refuses the job");
    }
    SetLastError(ERROR_SUCCESS);
    if (rc == kExitOk && !hooks.startDoc(so, document.data(), jobId)) {
        rc = Fail("the driver cannot start the document: " + ErrorText(GetLastError()));
    }
    const bool started = rc == kExitOk;
    if (started) {
        std::printf("job %u: \"%s\" on %s, %d page%s, %u x %u pixels at %u dpi\n", jobId,
                    kDocumentName, name.c_str(), pages, pages == 1 ? "" : "s", gi.ulHorzRes,
                    gi.ulVertRes, gi.ulLogPixelsX);
        BRUSHOBJ* black = platform::GdiCreateSolidBrush(0, 0x000000);
        BRUSHOBJ* grey = platform::GdiCreateSolidBrush(0x808080, 0x808080);
        RECTL whole{0, 0, static_cast<LONG>(gi.ulHorzRes), static_cast<LONG>(gi.ulVertRes)};
        CLIPOBJ* clip = platform::GdiCreateClip(&whole, 1);
        HSURF imageSurface = MakeImage();
        SURFOBJ* image = imageSurface != nullptr ? EngLockSurface(imageSurface) : nullptr;
        const Canvas canvas{hooks, so, clip, black, grey, static_cast<LONG>(gi.ulLogPixelsX)};
        for (int n = 1; n <= pages && rc == kExitOk; ++n) {
            SetLastError(ERROR_SUCCESS);
            if (!hooks.startPage(so)) {
                rc = Fail("page " + std::to_string(n) +
                          ": the driver cannot start it: " + ErrorText(GetLastError()));
                break;
            }
            const PageDrawing drawing = DrawPage(canvas, gi, n, pages, image);
            SetLastError(ERROR_SUCCESS);
            if (!hooks.sendPage(so)) {
                rc = Fail("page " + std::to_string(n) +
                          ": the driver cannot send it: " + ErrorText(GetLastError()));
                break;
            }
            std::string refused;
            for (const std::string& r : drawing.refused) {
                refused += (refused.empty() ? "" : ", ") + r;
            }
            std::printf("page %d of %d sent: %d of %d drawings made%s%s\n", n, pages, drawing.drawn,
                        drawing.asked, refused.empty() ? "" : "; refused: ", refused.c_str());
        }
        if (image != nullptr) {
            EngUnlockSurface(image);
        }
        EngDeleteSurface(imageSurface);
        EngDeleteClip(clip);
        platform::GdiDeleteBrush(black);
        platform::GdiDeleteBrush(grey);
        hooks.endDoc(so, 0);
    }
    if (jobId != 0) {
        if (rc == kExitOk && !EndDocPrinter(printer)) {
            rc = Fail("the spooler could not keep the job: " + ErrorText(GetLastError()));
        } else if (rc != kExitOk) {
            AbortPrinter(printer); // nothing of a failed job is kept
        }
    }
    if (rc == kExitOk) {
        DWORD needed = 0;
        GetJobW(printer, jobId, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed + sizeof(JOB_INFO_2W));
        const std::u16string spool = platform::JobSpoolFile(jobId);
        std::string host;
        platform::MapPath(spool, host);
        if (GetJobW(printer, jobId, 2, info.data(), static_cast<DWORD>(info.size()), &needed)) {
            const auto* job = reinterpret_cast<const JOB_INFO_2W*>(info.data());
            std::printf("job %u spooled: %u page%s, %u bytes\n", jobId, job->TotalPages,
                        job->TotalPages == 1 ? "" : "s", job->Size);
        }
        std::printf("job file: %s\n          %s\n", U(spool).c_str(), host.c_str());
    }
    EngUnlockSurface(so);
    disableSurface(pdev);
    disablePdev(pdev);
    platform::GdiDeleteDevice(hdev);
    FreeLibrary(library);
    ClosePrinter(printer);
    return rc;
}

const HostOption kPrintOptions[] = {
    {"--pages", "N", "print N pages (1 to 999; 1 when not given)", false, false},
    {"--set", "ITEM=VALUE", "print with a number item (by name) set to a number or an option name",
     false, true},
};

} // namespace

const HostVerb kPrintVerb = {
    "print",
    "NAME",
    1,
    1,
    kPrintOptions,
    "print the built-in test document on a printer and say where the job file is",
    "Prints a test document of N pages (--pages, 1 when not given) on printer\n"
    "NAME as an application and GDI do: the spooler starts a job, the\n"
    "printer's graphics driver is enabled, and every page is started, drawn\n"
    "(text in several faces, sizes and directions, dashed and wide lines,\n"
    "rectangles, filled paths, clipped boxes and an image) and sent;\n"
    "the driver's output module hands the job stream to the spooler, which\n"
    "keeps it as the job's spool file.  Shows each page as it is sent (with\n"
    "the drawings the driver refused) and where the job file is; read it back\n"
    "with \"zelphost job decode FILE\".  With --set (one ITEM=VALUE each,\n"
    "repeatable) the job is printed with those values.  A job that fails\n"
    "leaves no spool file.",
    PrintRun};

} // namespace zelp::host
