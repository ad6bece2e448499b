// zelphost print NAME [--pages N] [--set ITEM=VALUE ...]: prints a built-in
// test document on a printer, playing the application and GDI: the spooler
// job is started, the printer's graphics driver is enabled, every page is
// opened, drawn (text, lines, rectangles, a filled path and an image) and
// sent, and the job is ended.  The driver's output module hands the job
// stream to the spooler, which keeps it as the job's spool file.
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

// The five drawings of a page and what the driver answered.
struct PageDrawing {
    int drawn = 0;
    std::vector<std::string> refused; // "text (not supported)", ...
};

void Answer(PageDrawing& page, const char* what, BOOL ok) {
    if (ok) {
        ++page.drawn;
        return;
    }
    const DWORD error = GetLastError();
    page.refused.push_back(std::string(what) + " (" +
                           (error == ERROR_NOT_SUPPORTED ? "not supported yet" : ErrorText(error)) +
                           ")");
}

// Draws page number n of the test document on the device surface.
PageDrawing DrawPage(const Hooks& hooks, SURFOBJ* so, const GDIINFO& gi, int n, int pages,
                     BRUSHOBJ* black, BRUSHOBJ* grey, CLIPOBJ* clip, SURFOBJ* image) {
    PageDrawing page;
    const LONG w = static_cast<LONG>(gi.ulHorzRes), h = static_cast<LONG>(gi.ulVertRes);
    const LONG margin = static_cast<LONG>(gi.ulLogPixelsX) / 2;
    // Text: a heading of 12 points.
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(gi.ulLogPixelsY) / 6;
    lf.lfWeight = 700;
    const char16_t face[] = u"DejaVu Sans";
    std::memcpy(lf.lfFaceName, face, sizeof face);
    FONTOBJ* font = platform::GdiCreateFont(lf);
    if (font == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        Answer(page, "text", FALSE);
    } else {
        const std::u16string text =
            W("ZELP test document - page " + std::to_string(n) + " of " + std::to_string(pages));
        STROBJ* str = platform::GdiCreateString(font, text, POINTL{margin, margin * 2});
        Answer(page, "text",
               str != nullptr && hooks.textOut(so, str, font, clip, nullptr, nullptr, black, grey,
                                               nullptr, kCopyPenMix));
        platform::GdiDeleteString(str);
        platform::GdiDeleteFont(font);
    }
    // Lines: a frame inside the margins and a diagonal.
    PATHOBJ* lines = EngCreatePath();
    POINTFIX frame[4] = {Fix(w - margin, margin), Fix(w - margin, h - margin),
                         Fix(margin, h - margin), Fix(margin, margin)};
    POINTFIX diagonal = Fix(w - margin, h - margin);
    PATHOBJ_bMoveTo(lines, Fix(margin, margin));
    PATHOBJ_bPolyLineTo(lines, frame, 4);
    PATHOBJ_bMoveTo(lines, Fix(margin, margin));
    PATHOBJ_bPolyLineTo(lines, &diagonal, 1);
    LINEATTRS line{};
    line.elWidth.l = 1;
    Answer(page, "lines",
           hooks.strokePath(so, lines, clip, nullptr, black, nullptr, &line, kCopyPenMix));
    EngDeletePath(lines);
    // Rectangles: a grey band and a black box.
    RECTL band{margin, h / 4, w - margin, h / 4 + margin};
    RECTL boxRect{margin, h / 3, margin * 3, h / 3 + margin * 2};
    BOOL ok = hooks.bitBlt(so, nullptr, nullptr, clip, nullptr, &band, nullptr, nullptr, grey,
                           nullptr, kPatCopy);
    if (ok) {
        ok = hooks.bitBlt(so, nullptr, nullptr, clip, nullptr, &boxRect, nullptr, nullptr, black,
                          nullptr, kPatCopy);
    }
    Answer(page, "rectangles", ok);
    // A filled path: a triangle.
    PATHOBJ* triangle = EngCreatePath();
    POINTFIX corners[2] = {Fix(w / 2 + margin * 2, h / 2 + margin * 2),
                           Fix(w / 2 - margin * 2, h / 2 + margin * 2)};
    PATHOBJ_bMoveTo(triangle, Fix(w / 2, h / 2 - margin * 2));
    PATHOBJ_bPolyLineTo(triangle, corners, 2);
    PATHOBJ_bCloseFigure(triangle);
    Answer(page, "filled path",
           hooks.fillPath(so, triangle, clip, grey, nullptr, kCopyPenMix, FP_WINDINGMODE));
    EngDeletePath(triangle);
    // An image: a colour ramp of 64 x 64 pixels.
    RECTL target{margin, h - margin * 4, margin + 64, h - margin * 4 + 64};
    POINTL origin{0, 0};
    Answer(page, "image", hooks.copyBits(so, image, clip, nullptr, &target, &origin));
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
    Hooks hooks{As<PfnStartDoc>(FindHook(ded, INDEX_DrvStartDoc)),
                As<PfnSurfaceCall>(FindHook(ded, INDEX_DrvStartPage)),
                As<PfnSurfaceCall>(FindHook(ded, INDEX_DrvSendPage)),
                As<PfnEndDoc>(FindHook(ded, INDEX_DrvEndDoc)),
                As<PfnTextOut>(FindHook(ded, INDEX_DrvTextOut)),
                As<PfnStrokePath>(FindHook(ded, INDEX_DrvStrokePath)),
                As<PfnFillPath>(FindHook(ded, INDEX_DrvFillPath)),
                As<PfnBitBlt>(FindHook(ded, INDEX_DrvBitBlt)),
                As<PfnCopyBits>(FindHook(ded, INDEX_DrvCopyBits))};
    if (!enablePdev || !completePdev || !disablePdev || !hooks.startDoc || !hooks.startPage ||
        !hooks.sendPage || !hooks.endDoc || !hooks.textOut || !hooks.strokePath ||
        !hooks.fillPath || !hooks.bitBlt || !hooks.copyBits) {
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

    std::u16string document = W(kDocumentName), datatype = u"RAW";
    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    int rc = kExitOk;
    if (jobId == 0) {
        rc = Fail("the spooler refuses the job: " + ErrorText(GetLastError()));
    }
    SURFOBJ so{};
    so.dhpdev = pdev;
    so.hdev = hdev;
    so.sizlBitmap = SIZEL{static_cast<LONG>(gi.ulHorzRes), static_cast<LONG>(gi.ulVertRes)};
    so.iType = STYPE_DEVICE;
    if (rc == kExitOk && !hooks.startDoc(&so, document.data(), jobId)) {
        rc = Fail("the driver cannot start the document: " + ErrorText(GetLastError()));
    }
    const bool started = rc == kExitOk;
    if (started) {
        std::printf("job %u: \"%s\" on %s, %d page%s, %u x %u pixels at %u dpi\n", jobId,
                    kDocumentName, name.c_str(), pages, pages == 1 ? "" : "s", gi.ulHorzRes,
                    gi.ulVertRes, gi.ulLogPixelsX);
        BRUSHOBJ* black = platform::GdiCreateSolidBrush(0, 0x000000);
        BRUSHOBJ* grey = platform::GdiCreateSolidBrush(0, 0x808080);
        RECTL whole{0, 0, static_cast<LONG>(gi.ulHorzRes), static_cast<LONG>(gi.ulVertRes)};
        CLIPOBJ* clip = platform::GdiCreateClip(&whole, 1);
        HSURF imageSurface = MakeImage();
        SURFOBJ* image = imageSurface != nullptr ? EngLockSurface(imageSurface) : nullptr;
        for (int n = 1; n <= pages && rc == kExitOk; ++n) {
            if (!hooks.startPage(&so)) {
                rc = Fail("page " + std::to_string(n) +
                          ": the driver cannot start it: " + ErrorText(GetLastError()));
                break;
            }
            const PageDrawing drawing =
                DrawPage(hooks, &so, gi, n, pages, black, grey, clip, image);
            if (!hooks.sendPage(&so)) {
                rc = Fail("page " + std::to_string(n) +
                          ": the driver cannot send it: " + ErrorText(GetLastError()));
                break;
            }
            std::string refused;
            for (const std::string& r : drawing.refused) {
                refused += (refused.empty() ? "" : ", ") + r;
            }
            std::printf("page %d of %d sent: %d of 5 drawings made%s%s\n", n, pages, drawing.drawn,
                        refused.empty() ? "" : "; refused: ", refused.c_str());
        }
        if (image != nullptr) {
            EngUnlockSurface(image);
        }
        EngDeleteSurface(imageSurface);
        EngDeleteClip(clip);
        platform::GdiDeleteBrush(black);
        platform::GdiDeleteBrush(grey);
        hooks.endDoc(&so, 0);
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
    "(a line of text, lines, rectangles, a filled path and an image) and sent;\n"
    "the driver's output module hands the job stream to the spooler, which\n"
    "keeps it as the job's spool file.  Shows each page as it is sent (with\n"
    "the drawings the driver refused) and where the job file is; read it back\n"
    "with \"zelphost job decode FILE\".  With --set (one ITEM=VALUE each,\n"
    "repeatable) the job is printed with those values.  A job that fails\n"
    "leaves no spool file.",
    PrintRun};

} // namespace zelp::host
