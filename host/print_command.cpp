// zelphost print NAME [--pages N] [--document test|dense] [--set ITEM=VALUE
// ... | --devmode FILE]: prints a built-in document on a printer, playing
// the application and GDI (with --devmode, the device mode an application
// hands to CreateDC, which the driver merges as it enables the device): the
// spooler job is started, the printer's graphics driver is enabled, every
// page is opened, drawn on the surface the driver makes (each call to the
// driver's hook when it hooked it, else to the engine; a banding surface
// band by band) and sent, and the job is ended.  The driver's output module hands
// the job stream to the spooler, which keeps it as the job's spool file.
#include "host/description_file.h"
#include "host/gdi_entry.h"
#include "host/host.h"
#include "host/host_shell.h"
#include "host/print_document.h"
#include "host/set_replacements.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file_check.h"
#include "config/cfg_stored_lists.h"
#include "graphics/jobdecode/job_decode.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/text_convert.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <signal.h>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace zelp::host {
namespace {

using PfnEnableSurface = HSURF (*)(DHPDEV);
using PfnDisableSurface = void (*)(DHPDEV);
using PfnStartDoc = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using PfnSurfaceCall = BOOL (*)(SURFOBJ*);
using PfnEndDoc = BOOL (*)(SURFOBJ*, FLONG);
using PfnBanding = BOOL (*)(SURFOBJ*, POINTL*);

constexpr FLONG kEndDocAbort = 1;     // DrvEndDoc's ED_ABORTDOC
constexpr int kExitInterrupted = 130; // as a shell reports a command ended by Ctrl-C
constexpr int kMaxPages = 9999;

// Ctrl-C or a request to end (SIGINT, SIGTERM) while a job is open: the
// page loop ends the job as an application's AbortDoc does.
volatile std::sig_atomic_t gInterrupted = 0;

void NoteInterrupt(int) {
    gInterrupted = 1;
}

// Catches the two signals while it lives; what they did before comes back.
class InterruptCatch {
  public:
    InterruptCatch() {
        gInterrupted = 0;
        struct sigaction action {};
        action.sa_handler = NoteInterrupt;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~InterruptCatch() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    InterruptCatch(const InterruptCatch&) = delete;
    InterruptCatch& operator=(const InterruptCatch&) = delete;
    bool caught() const { return gInterrupted != 0; }

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// The driver's hooks of the document road.
struct DocumentHooks {
    PfnStartDoc startDoc;
    PfnSurfaceCall startPage, sendPage;
    PfnEndDoc endDoc;
    PfnBanding startBanding, nextBand;
};

// What GDI calls for each drawing on a surface: the driver's hook when the
// driver hooked that function for the surface, else the engine's own.
DrawFunctions SurfaceDrawFunctions(const DRVENABLEDATA& ded, SURFOBJ* so) {
    const FLONG hooked = platform::GdiSurfaceHooks(so);
    DrawFunctions draw = EngineDrawFunctions();
    auto pick = [&](auto& slot, FLONG hook, ULONG index) {
        PFN pfn = (hooked & hook) != 0 ? FindHook(ded, index) : nullptr;
        if (pfn != nullptr) {
            slot = As<std::remove_reference_t<decltype(slot)>>(pfn);
        }
    };
    pick(draw.textOut, HOOK_TEXTOUT, INDEX_DrvTextOut);
    pick(draw.strokePath, HOOK_STROKEPATH, INDEX_DrvStrokePath);
    pick(draw.fillPath, HOOK_FILLPATH, INDEX_DrvFillPath);
    pick(draw.bitBlt, HOOK_BITBLT, INDEX_DrvBitBlt);
    pick(draw.copyBits, HOOK_COPYBITS, INDEX_DrvCopyBits);
    pick(draw.stretchBlt, HOOK_STRETCHBLT, INDEX_DrvStretchBlt);
    return draw;
}

// Why the driver did not start a page: command lists it cannot write are
// bad data of the printer's description, named as such.
std::string PageStartFailure(DWORD code) {
    if (code == ERROR_INVALID_DATA) {
        return "the printer description's job or page commands cannot be written "
               "(zelphost description check lists the entries it refuses)";
    }
    return ErrorText(code);
}

// Plays one page as GDI does: started, drawn and sent, or on a banding
// surface drawn once per band, each band's calls moved to its origin, until
// the driver's DrvNextBand answers the origin (-1, -1) (which sends the
// page); bandsSent counts the bands.  False with why when the driver fails a
// step.
bool PlayPage(const DocumentHooks& hooks, const DrawFunctions& draw, bool banding,
              const PageTarget& page, int n, int pages, PrintDocument& document,
              PageDrawing& drawing, int& bandsSent, std::string& why) {
    SURFOBJ* so = page.so;
    SetLastError(ERROR_SUCCESS);
    if (!hooks.startPage(so)) {
        why = "the driver cannot start it: " + PageStartFailure(GetLastError());
        return false;
    }
    if (!banding) {
        drawing = document.DrawPage(draw, page, n, pages);
        SetLastError(ERROR_SUCCESS);
        if (!hooks.sendPage(so)) {
            why = "the driver cannot send it: " + ErrorText(GetLastError());
            return false;
        }
        return true;
    }
    POINTL origin{};
    SetLastError(ERROR_SUCCESS);
    if (!hooks.startBanding(so, &origin)) {
        why = "the driver cannot start its bands: " + ErrorText(GetLastError());
        return false;
    }
    // Each band lies below the last; a driver that never ends the page is
    // stopped once the bands would have passed every row.
    for (LONG bands = 0; bands <= page.height; ++bands) {
        PageTarget band = page;
        band.origin = origin;
        drawing.Merge(document.DrawPage(draw, band, n, pages));
        SetLastError(ERROR_SUCCESS);
        if (!hooks.nextBand(so, &origin)) {
            why = "the driver cannot send band " + std::to_string(bands + 1) + ": " +
                  ErrorText(GetLastError());
            return false;
        }
        bandsSent = static_cast<int>(bands) + 1;
        if (origin.x == -1 && origin.y == -1) {
            return true;
        }
    }
    why = "the driver's bands do not end";
    return false;
}

// What the command line asks of a print.
struct PrintRequest {
    std::string name;
    std::vector<std::string> pairs;
    int pages = 1;
    std::unique_ptr<PrintDocument> document;
    std::string title;        // the document's name, as the application hands it to StartDoc
    std::vector<BYTE> given;  // the application's device mode, as it hands it to CreateDC
    std::vector<BYTE> preset; // a preset's settings the --set pairs change (none: empty)
    bool quiet = false;       // nothing but errors
    bool verbose = false;     // every page and document event
};

// Reads and checks the command line: kExitOk, or the exit code of the
// usage error or of the device-mode file that cannot be read.
int ReadPrintRequest(const HostArgs& args, const std::string& devmodeFile, PrintRequest& request) {
    request.name = args.operands[0];
    request.pairs = args.Values("--set");
    for (const std::string& pair : request.pairs) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            return UsageError(*args.verb, "--set takes ITEM=VALUE, not '" + pair + "'");
        }
    }
    if (args.Has("--pages")) {
        const std::string text = args.Value("--pages");
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != 0 || errno != 0 || n < 1 || n > kMaxPages) {
            return UsageError(*args.verb,
                              "--pages takes a number from 1 to 9999, not '" + text + "'");
        }
        request.pages = static_cast<int>(n);
    }
    const std::string documentName =
        args.Has("--document") ? args.Value("--document") : kDocumentNames[0];
    request.document = MakePrintDocument(documentName);
    if (request.document == nullptr) {
        return UsageError(*args.verb, "--document takes test or dense, not '" + documentName + "'");
    }
    request.title = args.Has("--title") ? args.Value("--title") : request.document->Title();
    if (args.Has("--devmode") && !request.pairs.empty()) {
        return UsageError(*args.verb, "--devmode and --set cannot be given together (set the "
                                      "values in the device mode first: devmode --merge FILE, "
                                      "docprops or sheet document)");
    }
    if (args.Has("--devmode") && args.Has("--preset")) {
        return UsageError(*args.verb, "--devmode and --preset cannot be given together (a "
                                      "device mode holds the settings a preset would bring)");
    }
    if (args.Has("--preset")) {
        // The preset's settings as preset load brings them, for this job
        // only: the printer stays as it is.
        const std::string preset = args.Value("--preset");
        const int rc = WithPrinterSettings(request.name, [&](SettingContext* ctx, HANDLE) -> int {
            std::string why;
            const INT n = FindShownPreset(ctx, preset, &why);
            if (n < 0) {
                return Fail(why);
            }
            WCHAR key[kCfgListNameChars];
            WCHAR path[kTextBufferChars] = {};
            CfgReadIniString(CfgGetPrinterName(ctx), CfgFormatPresetKey(key, n, kCfgPresetKeyPath),
                             u"", path, kTextBufferChars, CfgGetDriverIniPath(ctx));
            if (path[0] != 0 && !CfgIsPresetFileLoadable(ctx, path)) {
                return Fail("cannot print with preset \"" + preset + "\": its file " + U(path) +
                            " cannot be read or is damaged ('zelphost preset load' "
                            "says why); nothing printed");
            }
            CfgLoadPreset(ctx, n);
            request.preset.assign(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
            // As preset load says it: what the job takes from the printer
            // instead (a --set gives its own).
            if (const std::string kept = PresetKeepsNot(ctx, request.pairs);
                !kept.empty() && !args.Has("--quiet")) {
                std::fprintf(stderr,
                             "zelphost: print: preset \"%s\" brings no %s: the job keeps the "
                             "printer's (the document's own settings, which a preset does not "
                             "bring; --set gives them)\n",
                             preset.c_str(), kept.c_str());
            }
            for (const std::string& held : PresetHoldsNotBrought(ctx, path, request.pairs)) {
                if (!args.Has("--quiet")) {
                    std::fprintf(stderr, "zelphost: print: preset \"%s\": the job keeps %s\n",
                                 preset.c_str(), held.c_str());
                }
            }
            return kExitOk;
        });
        if (rc != kExitOk) {
            return rc;
        }
    }
    int readCode = kExitOk;
    if (!devmodeFile.empty() && !ReadDevmodeFile(devmodeFile, request.given, &readCode)) {
        return readCode;
    }
    request.quiet = args.Has("--quiet");
    request.verbose = args.Has("--verbose");
    if (request.quiet && request.verbose) {
        return UsageError(*args.verb, "--quiet and --verbose cannot be given together");
    }
    return kExitOk;
}

// The printer's graphics driver enabled on a device with its drawing
// surface, as GDI holds them for a printer DC.  Whatever was taken is given
// back when it goes, in the reverse order: the device (the DC's DELETEDC
// event, the surface, the device), then the library and the printer.
struct EnabledDevice {
    HANDLE printer = nullptr;
    HMODULE library = nullptr;
    std::vector<BYTE> devmode;
    DRVENABLEDATA ded{};
    PfnDisablePdev disablePdev = nullptr;
    PfnDisableSurface disableSurface = nullptr;
    DocumentHooks hooks{};
    GDIINFO gi{};
    DHPDEV pdev = nullptr;
    HDEV hdev = nullptr;
    SURFOBJ* so = nullptr;
    bool banding = false; // a banding surface is drawn band by band through the band hooks

    EnabledDevice() = default;
    EnabledDevice(const EnabledDevice&) = delete;
    EnabledDevice& operator=(const EnabledDevice&) = delete;
    ~EnabledDevice() {
        if (pdev != nullptr) {
            RaiseDocumentEvent(printer, &ded, so, DOCUMENTEVENT_DELETEDC);
            if (so != nullptr) {
                EngUnlockSurface(so);
            }
            disableSurface(pdev);
            disablePdev(pdev);
            platform::GdiDeleteDevice(hdev);
        }
        if (library != nullptr) {
            FreeLibrary(library);
        }
        if (printer != nullptr) {
            ClosePrinter(printer);
        }
    }
    BYTE* Devmode() { return devmode.empty() ? nullptr : devmode.data(); }
};

// Opens the printer and its graphics library and enables the device as
// CreateDC does, with the request's device mode: kExitOk, or the exit code
// of why not (what was taken is given back by the device).
int EnableDevice(PrintRequest& request, EnabledDevice& device) {
    HANDLE printer = nullptr;
    HMODULE library = nullptr;
    device.devmode = request.preset;
    const int opened =
        OpenPrinterDriver(request.name, request.pairs, &printer, device.devmode, &library);
    if (opened != kExitOk) {
        return opened;
    }
    device.printer = printer;
    device.library = library;
    if (!request.given.empty()) {
        device.devmode = std::move(request.given);
    }
    ReportReplacedPrintValues("print", printer, request.pairs, device.devmode);
    // A device mode or preset made before a unit was removed: what the job
    // replaces of it is told as well, beside the values --set asked for.
    ReportReplacedStoredValues("print", printer, device.devmode, false, request.pairs);
    ReportKeptChoicesNotBack("print", printer, device.devmode);
    auto enableDriver =
        platform::ProcAs<PfnEnableDriver>(GetProcAddress(library, "DrvEnableDriver"));
    DRVENABLEDATA& ded = device.ded;
    if (enableDriver == nullptr || !enableDriver(kEngineVersion, sizeof ded, &ded)) {
        return Fail("the graphics library refuses to be enabled: " + ErrorText(GetLastError()));
    }
    auto enablePdev = As<PfnEnablePdev>(FindHook(ded, INDEX_DrvEnablePDEV));
    auto completePdev = As<PfnCompletePdev>(FindHook(ded, INDEX_DrvCompletePDEV));
    auto enableSurface = As<PfnEnableSurface>(FindHook(ded, INDEX_DrvEnableSurface));
    device.disablePdev = As<PfnDisablePdev>(FindHook(ded, INDEX_DrvDisablePDEV));
    device.disableSurface = As<PfnDisableSurface>(FindHook(ded, INDEX_DrvDisableSurface));
    device.hooks = DocumentHooks{As<PfnStartDoc>(FindHook(ded, INDEX_DrvStartDoc)),
                                 As<PfnSurfaceCall>(FindHook(ded, INDEX_DrvStartPage)),
                                 As<PfnSurfaceCall>(FindHook(ded, INDEX_DrvSendPage)),
                                 As<PfnEndDoc>(FindHook(ded, INDEX_DrvEndDoc)),
                                 As<PfnBanding>(FindHook(ded, INDEX_DrvStartBanding)),
                                 As<PfnBanding>(FindHook(ded, INDEX_DrvNextBand))};
    const DocumentHooks& hooks = device.hooks;
    if (!enablePdev || !completePdev || !device.disablePdev || !enableSurface ||
        !device.disableSurface || !hooks.startDoc || !hooks.startPage || !hooks.sendPage ||
        !hooks.endDoc) {
        return Fail("the graphics library lacks a hook of the document road");
    }
    RaiseDocumentEvent(printer, nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE);
    DEVINFO di{};
    HSURF patterns[kPatternHandles] = {};
    std::u16string deviceName = W(request.name);
    DHPDEV pdev =
        enablePdev(reinterpret_cast<DEVMODEW*>(device.Devmode()), nullptr, kPatternHandles,
                   patterns, sizeof device.gi, reinterpret_cast<ULONG*>(&device.gi), sizeof di, &di,
                   nullptr, deviceName.data(), printer);
    if (pdev == nullptr) {
        const DWORD error = GetLastError();
        // A description the driver does not use is named with the reason.
        const std::string why =
            error == ERROR_INVALID_DATA ? PrinterDescriptionTrouble(printer) : ErrorText(error);
        return Fail("the driver refuses the device: " + why);
    }
    device.hdev = platform::GdiCreateDevice(&ded, pdev, &device.gi);
    device.pdev = pdev;
    completePdev(pdev, device.hdev);
    // GDI draws on the surface the driver makes for the device.
    SetLastError(ERROR_SUCCESS);
    const HSURF surface = enableSurface(pdev);
    device.so = surface != nullptr ? EngLockSurface(surface) : nullptr;
    if (device.so == nullptr) {
        return Fail("the driver makes no drawing surface: " + ErrorText(GetLastError()));
    }
    platform::GdiSurfaceHooks(device.so, &device.banding);
    RaiseDocumentEvent(printer, &ded, device.so, DOCUMENTEVENT_CREATEDCPOST);
    if (device.banding && (hooks.startBanding == nullptr || hooks.nextBand == nullptr)) {
        return Fail("the driver makes a banding surface but lacks its band hooks");
    }
    return kExitOk;
}

// Starts the spooler's job and the driver's document: kExitOk, or the exit
// code of the step that refused (jobId stays 0 when the spooler refused).
int StartJob(const PrintRequest& request, EnabledDevice& device, DWORD& jobId) {
    std::u16string title = W(request.title), datatype = u"RAW";
    DOC_INFO_1W doc{title.data(), nullptr, datatype.data()};
    jobId = StartDocPrinterW(device.printer, 1, reinterpret_cast<LPBYTE>(&doc));
    if (jobId == 0) {
        return Fail("the spooler refuses the job: " + ErrorText(GetLastError()));
    }
    if (!RaiseDocumentStart(device.printer, request.name, device.Devmode(), device.ded,
                            device.so)) {
        return Fail("the driver refuses the job");
    }
    SetLastError(ERROR_SUCCESS);
    if (!device.hooks.startDoc(device.so, title.data(), jobId)) {
        return Fail("the driver cannot start the document: " + ErrorText(GetLastError()));
    }
    return kExitOk;
}

// The line shown for a sent page: its bands, the drawings made and refused,
// and the driver's answers to the page's events (none when it has no event
// hook).
void ShowPageSent(int n, int pages, bool banding, int bands, const PageDrawing& drawing,
                  INT startAnswer, INT endAnswer) {
    std::string refused;
    for (const PageDrawing::Refusal& r : drawing.refused) {
        refused += (refused.empty() ? "" : ", ") + r.what + " (" +
                   (r.error == ERROR_SUCCESS         ? std::string("no reason given")
                    : r.error == ERROR_NOT_SUPPORTED ? std::string("not supported yet")
                                                     : ErrorText(r.error)) +
                   ")";
    }
    const std::string inBands =
        banding ? " in " + std::to_string(bands) + " band" + (bands == 1 ? "" : "s") : "";
    std::string events;
    if (startAnswer != DOCUMENTEVENT_UNSUPPORTED || endAnswer != DOCUMENTEVENT_UNSUPPORTED) {
        events = "; document events STARTPAGE " + std::to_string(startAnswer) + ", ENDPAGE " +
                 std::to_string(endAnswer);
    }
    std::printf("page %d of %d sent%s: %d of %d drawings made%s%s%s\n", n, pages, inBands.c_str(),
                drawing.drawn, drawing.asked, refused.empty() ? "" : "; refused: ", refused.c_str(),
                events.c_str());
}

// An image-print page goes into the spool file as its pixels, uncompressed:
// a person at a terminal is told what a job of many pages will take before
// it is written ("about 3.9 GB in the spool folder, 98.3 MB a page").
constexpr double kBytesPerMegabyte = 1e6;
constexpr double kMegabytesPerGigabyte = 1e3;
constexpr double kToldJobMegabytes = 100; // smaller jobs go unmentioned

// The bits a pixel of an image-print page takes in the job: the surface's,
// but a page of a printer without colour, or printed in black and white,
// goes out in 8-bit grey.
constexpr SHORT kBlackAndWhite = 1; // dmColor of a page printed in black and white

unsigned JobBitsPerPixel(const std::string& printer, EnabledDevice& device) {
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(device.Devmode());
    const bool blackAndWhite = devmode != nullptr && (devmode->dmFields & DM_COLOR) != 0 &&
                               devmode->dmColor == kBlackAndWhite;
    const bool colourDevice =
        DeviceCapabilitiesW(W(printer).c_str(), nullptr, DC_COLORDEVICE, nullptr, nullptr) > 0;
    return colourDevice && !blackAndWhite ? device.gi.cBitsPixel * device.gi.cPlanes
                                          : static_cast<unsigned>(CHAR_BIT);
}

void TellJobSize(const GDIINFO& gi, unsigned bitsPerPixel, int pages) {
    const double page = static_cast<double>(gi.ulHorzRes) * gi.ulVertRes * bitsPerPixel / CHAR_BIT /
                        kBytesPerMegabyte;
    const double job = page * pages;
    if (job < kToldJobMegabytes) {
        return;
    }
    char total[32];
    if (job >= kMegabytesPerGigabyte) {
        std::snprintf(total, sizeof total, "%.1f GB", job / kMegabytesPerGigabyte);
    } else {
        std::snprintf(total, sizeof total, "%.0f MB", job);
    }
    std::fprintf(stderr,
                 "zelphost: this image-print job takes about %s in the spool folder (%.1f MB a "
                 "page of %u x %u pixels, %u bits each, uncompressed)\n",
                 total, page, gi.ulHorzRes, gi.ulVertRes, bitsPerPixel);
}

// Draws and sends the request's pages in the started document and ends the
// document (aborted when a page failed or Ctrl-C came): kExitOk, or the exit
// code of what stopped it.
int PrintPages(const PrintRequest& request, EnabledDevice& device, DWORD jobId,
               const InterruptCatch& interrupt) {
    HANDLE printer = device.printer;
    SURFOBJ* so = device.so;
    const int pages = request.pages;
    // Without the page lines, a person at a terminal sees a progress line.
    const bool progress = !request.verbose && !request.quiet && isatty(STDERR_FILENO) != 0;
    RaiseDocumentEvent(printer, &device.ded, so, DOCUMENTEVENT_STARTDOCPOST);
    if (request.verbose) {
        std::printf("job %u: \"%s\" on %s, %d page%s, %u x %u pixels at %u dpi\n", jobId,
                    request.title.c_str(), request.name.c_str(), pages, pages == 1 ? "" : "s",
                    device.gi.ulHorzRes, device.gi.ulVertRes, device.gi.ulLogPixelsX);
    }
    if (device.banding && request.verbose) {
        std::printf("image print: pages drawn in bands of %d rows\n", so->sizlBitmap.cy);
    }
    if (progress && device.banding) {
        TellJobSize(device.gi, JobBitsPerPixel(request.name, device), pages);
    }
    const DrawFunctions draw = SurfaceDrawFunctions(device.ded, so);
    const PageTarget page{so, POINTL{0, 0}, static_cast<LONG>(device.gi.ulHorzRes),
                          static_cast<LONG>(device.gi.ulVertRes),
                          static_cast<LONG>(device.gi.ulLogPixelsX)};
    int rc = kExitOk;
    for (int n = 1; n <= pages; ++n) {
        if (interrupt.caught()) {
            std::fprintf(stderr,
                         "zelphost: interrupted: job %u ended before page %d, "
                         "nothing of it is kept\n",
                         jobId, n);
            rc = kExitInterrupted;
            break;
        }
        PageDrawing drawing;
        std::string why;
        int bands = 0;
        if (progress) {
            std::fprintf(stderr, "\rzelphost: page %d of %d", n, pages);
            std::fflush(stderr);
        }
        const INT startAnswer =
            RaiseDocumentEvent(printer, &device.ded, so, DOCUMENTEVENT_STARTPAGE, false);
        if (!PlayPage(device.hooks, draw, device.banding, page, n, pages, *request.document,
                      drawing, bands, why)) {
            rc = Fail("page " + std::to_string(n) + ": " + why);
            break;
        }
        const INT endAnswer =
            RaiseDocumentEvent(printer, &device.ded, so, DOCUMENTEVENT_ENDPAGE, false);
        if (request.verbose) {
            ShowPageSent(n, pages, device.banding, bands, drawing, startAnswer, endAnswer);
        }
    }
    if (progress) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
    if (rc == kExitOk) {
        RaiseDocumentEvent(printer, &device.ded, so, DOCUMENTEVENT_ENDDOC);
    }
    device.hooks.endDoc(so, rc == kExitOk ? 0 : kEndDocAbort);
    return rc;
}

// Ends the spooler's job when all went well, else aborts it so that nothing
// of it is kept: the exit code, rc or the spooler's failure to keep the job.
int EndJob(EnabledDevice& device, DWORD jobId, int rc) {
    if (jobId == 0) {
        return rc;
    }
    if (rc == kExitOk && !EndDocPrinter(device.printer)) {
        return Fail("the spooler could not keep the job: " + ErrorText(GetLastError()));
    }
    if (rc != kExitOk) {
        RaiseDocumentEvent(device.printer, &device.ded, device.so, DOCUMENTEVENT_ABORTDOC);
        AbortPrinter(device.printer); // nothing of a failed job is kept
    } else {
        RaiseDocumentEvent(device.printer, &device.ded, device.so, DOCUMENTEVENT_ENDDOCPOST);
    }
    return rc;
}

// Says what the spooler kept of the job and where its spool file is: one
// line, as lp does; with verbose the host path of the file on its own.
void ShowSpooledJob(HANDLE printer, const std::string& name, DWORD jobId, bool verbose) {
    DWORD needed = 0;
    GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed + sizeof(JOB_INFO_2W));
    const std::u16string spool = platform::JobSpoolFile(jobId);
    std::string host;
    platform::MapPath(spool, host);
    if (GetJobW(printer, jobId, 2, info.data(), static_cast<DWORD>(info.size()), &needed)) {
        const auto* job = reinterpret_cast<const JOB_INFO_2W*>(info.data());
        std::printf("job %u spooled: %u page%s, %u bytes, on \"%s\"%s", jobId, job->TotalPages,
                    job->TotalPages == 1 ? "" : "s", job->Size, name.c_str(),
                    verbose ? "\n" : "; ");
    }
    std::printf("job file: %s\n", U(spool).c_str());
    if (verbose) {
        std::printf("          %s\n", host.c_str());
    }
}

// The name the job gives itself to the printer: the text of its job-name
// line ("@PJL SET JOBNAME = "..."") in the machine's code page, read back
// from the head of its spool file (the job header packets, before any
// page); false when the job has no such line.
bool SpooledJobName(DWORD jobId, std::u16string& name) {
    constexpr char kPrefix[] = "@PJL SET JOBNAME = \"";
    std::string head, why;
    if (!ReadJobHead(U(platform::JobSpoolFile(jobId)), head, why)) {
        return false;
    }
    std::string line;
    jobdecode::JobDecodeStream(reinterpret_cast<const std::uint8_t*>(head.data()), head.size(),
                               [&](const jobdecode::JobItem& item) {
                                   if (line.empty() && item.command.rfind(kPrefix, 0) == 0) {
                                       line = item.command;
                                   }
                               });
    const std::size_t close = line.rfind('"');
    if (line.empty() || close < sizeof kPrefix - 1) {
        return false;
    }
    const std::string body = line.substr(sizeof kPrefix - 1, close - (sizeof kPrefix - 1));
    std::vector<WCHAR> wide(body.size() + 1, 0);
    StgAnsiToWideN(wide.data(), static_cast<INT>(wide.size()), body.data(),
                   static_cast<INT>(body.size()));
    name = wide.data();
    return true;
}

// Tells when the queue or the job's name line does not carry the document's
// name as the application gave it, and why: the queue keeps 255 characters;
// the line holds 232 bytes of the machine's code page, a double quote as a
// single one, a control character as a blank, and no character the code
// page lacks.
void TellJobName(HANDLE printer, DWORD jobId, const std::string& title) {
    const std::u16string given = W(title);
    DWORD needed = 0;
    GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed + sizeof(JOB_INFO_2W));
    std::u16string queued;
    if (GetJobW(printer, jobId, 2, info.data(), static_cast<DWORD>(info.size()), &needed)) {
        const WCHAR* document = reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDocument;
        queued = document != nullptr ? document : u"";
    }
    if (queued != given) {
        const bool cut = queued.size() < given.size() && given.starts_with(queued);
        std::fprintf(stderr, "zelphost: print: the queue names job %u \"%s\"%s\n", jobId,
                     U(queued).c_str(),
                     cut ? (": it keeps the first " + std::to_string(queued.size()) +
                            " characters of a document's name")
                               .c_str()
                         : "");
    }
    std::u16string sent;
    const bool line = SpooledJobName(jobId, sent);
    if (given.empty() || (line && sent == given)) {
        return;
    }
    std::vector<std::string> why;
    const StgAnsiFit fit = StgMeasureAnsi(given.c_str());
    if (fit.lost != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(fit.lost));
        why.push_back("this machine's code page (" + std::to_string(GetACP()) +
                      ") cannot hold characters of the name (" + code + ")");
    }
    if (fit.bytes > 232) {
        why.push_back("the line holds 232 bytes of the name in the code page, this one takes " +
                      std::to_string(fit.bytes));
    }
    if (given.find(u'"') != std::u16string::npos) {
        why.push_back("a double quote goes as a single quote");
    }
    for (char16_t c : given) {
        if (c < 0x20 || c == 0x7F) {
            why.push_back("a control character goes as a blank");
            break;
        }
    }
    std::string reasons;
    for (const std::string& reason : why) {
        reasons += (reasons.empty() ? ": " : "; ") + reason;
    }
    if (!line) {
        std::fprintf(stderr, "zelphost: print: job %u gives the printer no name\n", jobId);
    } else {
        std::fprintf(stderr,
                     "zelphost: print: job %u names itself \"%s\" to the printer, not \"%s\"%s\n",
                     jobId, U(sent).c_str(), title.c_str(), reasons.c_str());
    }
}

// One job, printed with the device mode in devmodeFile (none: "").
int PrintOne(const HostArgs& args, const std::string& devmodeFile) {
    PrintRequest request;
    if (const int rc = ReadPrintRequest(args, devmodeFile, request); rc != kExitOk) {
        return rc;
    }
    ShowDocumentEvents(request.verbose);
    // Ctrl-C is caught from the job's start until the device is given back.
    std::optional<InterruptCatch> interrupt;
    EnabledDevice device;
    if (const int rc = EnableDevice(request, device); rc != kExitOk) {
        return rc;
    }
    interrupt.emplace();
    DWORD jobId = 0;
    int rc = StartJob(request, device, jobId);
    if (rc == kExitOk) {
        rc = PrintPages(request, device, jobId, *interrupt);
    }
    if (rc == kExitOk && interrupt->caught()) {
        std::fprintf(stderr,
                     "zelphost: interrupted: job %u ended after its last page, "
                     "nothing of it is kept\n",
                     jobId);
        rc = kExitInterrupted;
    }
    rc = EndJob(device, jobId, rc);
    if (rc == kExitOk) {
        if (!request.quiet) {
            ShowSpooledJob(device.printer, request.name, jobId, request.verbose);
            TellJobName(device.printer, jobId, request.title);
        }
    }
    return rc;
}

int PrintRun(const HostArgs& args) {
    const std::vector<std::string> devmodes = args.Values("--devmode");
    if (devmodes.size() <= 1) {
        return PrintOne(args, devmodes.empty() ? std::string() : devmodes[0]);
    }
    // One job for each device mode, one after the other, as an application
    // prints several documents.
    int rc = kExitOk;
    for (std::size_t i = 0; i < devmodes.size(); ++i) {
        std::printf("device mode %zu of %zu: %s\n", i + 1, devmodes.size(), devmodes[i].c_str());
        std::fflush(stdout);
        const int one = PrintOne(args, devmodes[i]);
        std::fflush(stderr);
        if (one != kExitOk) {
            rc = one;
        }
        if (one == kExitInterrupted || one == kExitUsage) {
            break;
        }
    }
    return rc;
}

const HostOption kPrintOptions[] = {
    {"--pages", "N", "print N pages (1 to 9999; 1 when not given)", false, false},
    {"--document", "NAME",
     "the document: test (the test page; when not given) or dense (a report page)", false, false},
    {"--set", "ITEM=VALUE",
     "print with a number item (id, name or ZPD_ symbol) set to a number or an option's word or "
     "text",
     false, true},
    {"--devmode", "FILE",
     "print with the device mode in FILE, as an application hands it to CreateDC", false, true},
    {"--preset", "PRESET",
     "print with a preset's settings (its name or slot, as preset list shows it), the printer "
     "left as it is"},
    {"--title", "TEXT",
     "the document's name, as an application hands it to StartDoc (the queue's and the job's "
     "name; the document's own when not given)"},
    {"--verbose", nullptr,
     "a line a page, every document event and the interface library's answers"},
    {"--quiet", nullptr, "nothing but errors"},
};

} // namespace

const HostVerb kPrintVerb = {
    "print",
    "NAME",
    1,
    1,
    kPrintOptions,
    "print a built-in document on a printer and say where the job file is",
    "Prints a document of N pages (--pages, 1 when not given) on printer\n"
    "NAME as an application and GDI do: the spooler starts a job, the\n"
    "printer's graphics driver is enabled, and every page is started, drawn\n"
    "and sent.  The test document (--document test, the default) draws text\n"
    "in several faces, sizes and directions, dashed and wide lines,\n"
    "rectangles, filled paths, clipped boxes and an image; the dense one\n"
    "(--document dense) a report page: about 3,500 characters of text in\n"
    "three faces and sizes under headings, a ruled table, a chart of bars, a\n"
    "filled curve and dashed lines, and a 600 x 400 photo stretched.  In\n"
    "image-print mode (--set zdmImagePrint=1) each page is drawn band by band\n"
    "into the driver's banding bitmap, and the driver sends every band.  The\n"
    "driver's output module hands the job stream to the spooler, which\n"
    "keeps it as the job's spool file.  Prints one line a job, as lp does:\n"
    "its number, pages and size, the printer and where its job file is; read\n"
    "it back with \"zelphost job decode JOB\" (on a terminal a progress line\n"
    "shows the pages while they are sent, and an image-print job of more\n"
    "than 100 MB says first what it will take).  With --verbose also each\n"
    "page as\n"
    "it is sent, with the drawings the driver refused, and every document\n"
    "event with the interface library's answer; with --quiet nothing but\n"
    "errors.  With --set (one ITEM=VALUE each, repeatable) the job is\n"
    "printed with those values; a value the printer's rules replace (a unit\n"
    "not installed) is told on stderr with what it needs.  With --devmode\n"
    "FILE the job is printed with the device mode an application hands to\n"
    "CreateDC (the file sheet document --out, docprops --out and devmode\n"
    "--out write): the driver merges it into the printer's settings as it\n"
    "enables the device, as it does for every application; several --devmode\n"
    "print one job for each, one after the other, each after a line \"device\n"
    "mode N of M: FILE\".  With --preset\n"
    "PRESET the job is printed with the settings preset load would bring\n"
    "(the --set values change them further), and the printer's own settings\n"
    "stay as they are; the document's own settings a preset does not bring\n"
    "(orientation, paper size, scale, copies) are the printer's, as stderr\n"
    "says, unless --set gives them.  --title names the document as an\n"
    "application does: the queue keeps its first 255 characters, and the job\n"
    "names itself to the printer in a line of at most 232 bytes of the\n"
    "machine's code page; what either does not carry as given is told on\n"
    "stderr.  A job that fails leaves no spool file.",
    PrintRun};

} // namespace zelp::host
