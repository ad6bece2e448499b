// zelphost gdi NAME [--set ITEM=VALUE ...]: plays GDI for a printer: loads
// the printer's graphics library, enables the driver and a device from the
// printer's settings (with --set, from a device mode that carries other
// values), and shows the GDIINFO, DEVINFO and default palette it answered.
#include "host/description_file.h"
#include "host/gdi_entry.h"
#include "host/host.h"
#include "host/host_shell.h"
#include "host/item_range.h"
#include "host/set_replacements.h"
#include "host/sheet_settings.h"

#include "config/cfg_settings_build.h"
#include "context/context_open.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::host {
namespace {} // namespace

// The printer's device mode with the values set through validation and the
// rules; "" when it was built, else why not.
std::string BuildDevmode(HANDLE printer, const std::vector<std::string>& pairs,
                         std::vector<BYTE>& devmode) {
    // The context holds a working copy of the settings. The pairs are written into it, and devmode
    // gets the result at the very end, so a refused pair leaves the caller's device mode as it
    // was.
    SettingContext* ctx = StgOpenContextLoadMode(printer, printer, nullptr,
                                                 kLoadSettings | kModeDeviceConfig, kKindGeneral);
    if (ctx == nullptr || ctx->settings == nullptr) {
        StgFreeContext(ctx, kCloseFreeNow);
        return "cannot open the printer's settings: " + PrinterDescriptionTrouble(printer);
    }
    // A device mode of exactly the full size replaces the settings just loaded. With an empty
    // vector, the usual case when the user kept no defaults, the loaded settings are the starting
    // point.
    if (devmode.size() == StgDevmodeSize) {
        // The device mode the pairs change (a preset's settings).
        std::memcpy(ctx->settings->bytes, devmode.data(), StgDevmodeSize);
    }
    // lp's words are answered all at once, with this printer's settings.
    std::string why = CupsWordsHint(ctx, pairs);
    std::vector<ItemRecord*> written;
    // The whole set is written once before the loop takes the pairs singly, so a pair is checked
    // with the other asked values already tried, not just those to its left.
    if (why.empty())
        WriteAskedValuesTogether(ctx, AskedValues(pairs));
    // If there is a hint already the loop gets an empty list, and the function still runs through
    // the one StgFreeContext at its end.
    for (const std::string& pair : why.empty() ? pairs : std::vector<std::string>{}) {
        // Each pair must contain a '=', which GdiRun checks beforehand. The first one splits, so a
        // value may itself contain '=': "A=b=c" gives the name "A" and the text "b=c".
        const size_t eq = pair.find('=');
        const std::string name = pair.substr(0, eq), text = pair.substr(eq + 1);
        ItemRecord* record = FindSettingItem(ctx, name);
        // The descriptor is asked for only when a record was found; the 0 stands in until the null
        // test on the next line.
        const DWORD type = record != nullptr ? StgDescriptorType(StgItemDescriptor(record)) : 0;
        if (record == nullptr) {
            why = NoSettingItemText(ctx, name, text);
            break;
        }
        // why doubles as the success flag: it is empty again when this check passes, and what is
        // in it after the loop decides whether a device mode is built.
        if (why = NotInDevmodeText(ctx, record, name); !why.empty())
            break;
        // The value travels as one LONG_PTR, which can carry a number or an option but no text.
        if (!(StgIsBitType(type) || StgIsIntegerType(type))) {
            why = "item " + name + " holds a text; only number items can be set here";
            break;
        }
        LONG_PTR value = 0;
        if (!ParseItemValue(ctx, record, name, text, &value, &why))
            break;
        // Written first and judged afterwards: reading the value back shows whether the item could
        // hold it, and the rules are asked with the value in place.
        StgWriteRaw(ctx, record, value);
        // A value the rules exclude now (a unit not installed, a paper in
        // the way) is left to them: the print tells what replaced it and why.
        if (StgReadRaw(ctx, record) != value ||
            (StgIsItemValueAllowed(StgRecordItem(record), value, ctx) == 0 &&
             !IsExcludedNow(ctx, record, value))) {
            // A binding of the other orientation's pages is refused for
            // the page, not the printer.
            const std::string page = BindingOrientationRefusal(ctx, record, text);
            // The reason for the page is preferred where there is one; otherwise the message lists
            // what the item takes now, under the values written so far.
            why = "refused: " + ShownBytes(name) + "=" + ShownBytes(text) +
                  (!page.empty() ? ": " + page
                                 : " is not allowed for this printer; " + ShownBytes(name) +
                                       " takes " + ItemAllowedNowText(ctx, record));
            break;
        }
        // An item may accept a number that its public DEVMODE field has no room for, so this is a
        // separate check after the item's own.
        why = PublicFieldRangeRefusal(ctx, record, value);
        if (!why.empty()) {
            why = "refused: " + name + "=" + text + ": " + why;
            break;
        }
        // Only records that passed the checks above get here; the steps after the loop work on
        // this list.
        written.push_back(record);
    }
    if (why.empty()) {
        // The order counts: the asked values are followed up, then the rules run over the whole
        // set, then excluded values are dropped, and the derived settings are refreshed from what
        // is left. The copy into devmode comes last so that it carries the outcome of all four
        // steps.
        FollowAskedValues(ctx, written);
        StgValidateAllItems(ctx->settings, ctx, kPassKeep);
        DropExcludedValues(ctx, written);
        StgRefreshDerivedSettings(ctx->settings, ctx, 1);
        devmode.assign(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
    }
    StgFreeContext(ctx, kCloseFreeNow);
    return why;
}

// Returns the path of the graphics library, or an empty string when the spooler gives none.
// OpenPrinterDriver treats the empty string as a library that could not be loaded.
std::string DriverPath(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    // The additional structure size keeps the buffer large enough for a whole DRIVER_INFO_2W
    // whatever needed says.
    std::vector<BYTE> buffer(needed + sizeof(DRIVER_INFO_2W));
    if (needed == 0 || !GetPrinterDriverW(printer, nullptr, 2, buffer.data(),
                                          static_cast<DWORD>(buffer.size()), &needed)) {
        return {};
    }
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    // pDriverPath points into buffer, so the string is made before the function returns and the
    // buffer goes.
    return info->pDriverPath != nullptr ? U(info->pDriverPath) : std::string();
}

// Drivers list their hooks in an order of their own, so the table is searched by iFunc and not
// indexed. A null result means that the driver does not offer the hook; the caller has to test for
// it.
PFN FindHook(const DRVENABLEDATA& ded, ULONG index) {
    for (ULONG i = 0; i < ded.c; ++i) {
        if (ded.pdrvfn[i].iFunc == index) {
            return ded.pdrvfn[i].pfn;
        }
    }
    return nullptr;
}

// On success the caller owns both *printer and *library and must release them, as GdiRun does. On
// failure the printer is closed here, so the caller just returns the status. devmode goes both
// ways: a filled one is kept as the starting point, an empty one may be filled.
int OpenPrinterDriver(const std::string& name, const std::vector<std::string>& pairs,
                      HANDLE* printer, std::vector<BYTE>& devmode, HMODULE* library) {
    int exitCode = kExitOk;
    if (!OpenNamedPrinter(name, printer, &exitCode)) {
        return exitCode;
    }
    // An application that hands CreateDC no device mode gets the user's own
    // defaults of the printer, where the user kept some.
    if (devmode.empty()) {
        platform::SpoolUserDefaultDevmode(*printer, devmode);
    }
    // This follows the user's defaults on purpose: the pairs then change those defaults and do not
    // replace them.
    if (!pairs.empty()) {
        const std::string why = BuildDevmode(*printer, pairs, devmode);
        if (!why.empty()) {
            ClosePrinter(*printer);
            return Fail(why);
        }
    }
    const std::string path = DriverPath(*printer);
    *library = path.empty() ? nullptr : LoadLibraryW(W(path).c_str());
    if (*library == nullptr) {
        // The error must be read before ClosePrinter, which may overwrite it.
        const DWORD error = GetLastError();
        ClosePrinter(*printer);
        return Fail("cannot load the graphics library \"" + path + "\" of printer \"" + name +
                    "\": " + ErrorText(error));
    }
    return kExitOk;
}

namespace {

// lfFaceName is a fixed array of 32 characters. The loop ends at the first zero or at the end of
// the array, so a name that fills it without a terminator is not read past.
std::string FaceName(const LOGFONTW& lf) {
    std::u16string face;
    for (WCHAR c : lf.lfFaceName) {
        if (c == 0) {
            break;
        }
        face.push_back(c);
    }
    return face.empty() ? "(none)" : "\"" + U(face) + "\"";
}

void PrintFont(const char* label, const LOGFONTW& lf) {
    std::printf("  %-16s %s height %d width %d weight %d charset %u pitch/family 0x%02X\n", label,
                FaceName(lf).c_str(), lf.lfHeight, lf.lfWidth, lf.lfWeight, lf.lfCharSet,
                lf.lfPitchAndFamily);
}

void PrintGdiInfo(const GDIINFO& gi) {
    std::printf("GDIINFO\n");
    std::printf("  version          0x%X\n", gi.ulVersion);
    std::printf("  technology       %u\n", gi.ulTechnology);
    // The fields are unsigned, but a driver may store a negative size to mean micrometres instead
    // of millimetres. The cast brings the sign back: a width of 210 mm is shown as 210, or as
    // -210000 with the note. The sign of the width decides the note for both figures.
    std::printf("  size             %d x %d (%s)\n", static_cast<LONG>(gi.ulHorzSize),
                static_cast<LONG>(gi.ulVertSize),
                static_cast<LONG>(gi.ulHorzSize) < 0 ? "micrometres, negative" : "millimetres");
    std::printf("  resolution       %u x %u pixels\n", gi.ulHorzRes, gi.ulVertRes);
    std::printf("  dpi              %u x %u\n", gi.ulLogPixelsX, gi.ulLogPixelsY);
    std::printf("  bits/planes      %u / %u\n", gi.cBitsPixel, gi.cPlanes);
    std::printf("  colours          %u (palette registers %u)\n", gi.ulNumColors, gi.ulNumPalReg);
    std::printf("  text caps        0x%X\n", gi.flTextCaps);
    std::printf("  aspect           %u %u %u\n", gi.ulAspectX, gi.ulAspectY, gi.ulAspectXY);
    std::printf("  style steps      %d %d / %d\n", gi.xStyleStep, gi.yStyleStep, gi.denStyleStep);
    std::printf("  physical offset  %d, %d\n", gi.ptlPhysOffset.x, gi.ptlPhysOffset.y);
    std::printf("  physical size    %d x %d\n", gi.szlPhysSize.cx, gi.szlPhysSize.cy);
    std::printf("  primary order    %u\n", gi.ulPrimaryOrder);
    std::printf("  halftone         pattern %u, format %u, flags 0x%X\n", gi.ulHTPatternSize,
                gi.ulHTOutputFormat, gi.flHTFlags);
}

void PrintDevInfo(const DEVINFO& di) {
    std::printf("DEVINFO\n");
    std::printf("  graphics caps    0x%08X\n", di.flGraphicsCaps);
    PrintFont("default font", di.lfDefaultFont);
    PrintFont("ANSI var font", di.lfAnsiVarFont);
    PrintFont("ANSI fix font", di.lfAnsiFixFont);
    std::printf("  fonts            %u\n", di.cFonts);
    std::printf("  dither format    %u, %u x %u\n", di.iDitherFormat, di.cxDither, di.cyDither);
}

// A palette's colours are read through a translation object, which needs a target, hence the RGB
// palette made just for this. The palette passed in is only read and not deleted here.
void PrintPalette(HPALETTE palette) {
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlo = platform::GdiCreateXlate(palette, rgb);
    ULONG entries[256] = {};
    // Without a translation object n is 0, and the null test in the second branch then leads to
    // "(none)". 256 is the room in entries.
    const ULONG n = xlo != nullptr ? XLATEOBJ_cGetPalette(xlo, XO_SRCPALETTE, 256, entries) : 0;
    if (n != 0) {
        std::printf("palette          indexed, %u entries:", n);
        for (ULONG i = 0; i < n; ++i) {
            std::printf(" 0x%06X", entries[i]);
        }
        std::printf("\n");
    } else if (xlo != nullptr && XLATEOBJ_cGetPalette(xlo, XO_SRCBITFIELDS, 3, entries) == 3) {
        std::printf("palette          BGR (red 0x%06X, green 0x%06X, blue 0x%06X)\n", entries[0],
                    entries[1], entries[2]);
    } else {
        std::printf("palette          (none)\n");
    }
    // The translation goes first, as it was made from the palette deleted after it.
    platform::GdiDeleteXlate(xlo);
    EngDeletePalette(rgb);
}

// Plays the part of GDI in its order: enable the driver, enable a device, complete it, show the
// answers, disable it. Once the library is loaded, failures set rc and do not return, so that the
// library and the printer are released at the end on those paths too.
int GdiRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const std::vector<std::string> pairs = args.Values("--set");
    // The form of the pairs is checked before anything is opened, so a typing error costs no
    // printer access and BuildDevmode can count on the '='.
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) {
            return UsageError(*args.verb, "--set takes ITEM=VALUE, not '" + pair + "'");
        }
    }
    HANDLE printer = nullptr;
    HMODULE library = nullptr;
    std::vector<BYTE> devmode;
    const int opened = OpenPrinterDriver(name, pairs, &printer, devmode, &library);
    // Nothing has to be released here, as OpenPrinterDriver closed what it had opened.
    if (opened != kExitOk) {
        return opened;
    }
    int rc = kExitOk;
    auto enableDriver =
        platform::ProcAs<PfnEnableDriver>(GetProcAddress(library, "DrvEnableDriver"));
    DRVENABLEDATA ded{};
    // The driver fills ded with its version and its hook table; FindHook has nothing to search
    // until this call has succeeded.
    if (enableDriver == nullptr || !enableDriver(kEngineVersion, sizeof ded, &ded)) {
        rc = Fail("the graphics library refuses to be enabled: " + ErrorText(GetLastError()));
    } else {
        auto enablePdev = As<PfnEnablePdev>(FindHook(ded, INDEX_DrvEnablePDEV));
        auto completePdev = As<PfnCompletePdev>(FindHook(ded, INDEX_DrvCompletePDEV));
        auto disablePdev = As<PfnDisablePdev>(FindHook(ded, INDEX_DrvDisablePDEV));
        std::printf("driver           version 0x%X, %u hooks\n", ded.iDriverVersion, ded.c);
        GDIINFO gi{};
        DEVINFO di{};
        HSURF patterns[kPatternHandles] = {};
        std::u16string device = W(name);
        // An empty devmode is passed as null, which leaves the choice of settings to the driver.
        // gi and di start zeroed, so a field that the driver leaves alone prints as 0.
        DHPDEV pdev =
            enablePdev == nullptr
                ? nullptr
                : enablePdev(
                      devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()),
                      nullptr, kPatternHandles, patterns, sizeof gi, reinterpret_cast<ULONG*>(&gi),
                      sizeof di, &di, nullptr, device.data(), printer);
        if (pdev == nullptr || completePdev == nullptr || disablePdev == nullptr) {
            rc = Fail("the driver refuses the device: " + ErrorText(GetLastError()));
        } else {
            // DrvCompletePDEV hands the driver the engine's handle of the device, so that handle
            // has to be created between DrvEnablePDEV and this call.
            HDEV hdev = platform::GdiCreateDevice(&ded, pdev, &gi);
            completePdev(pdev, hdev);
            PrintGdiInfo(gi);
            PrintDevInfo(di);
            // The default palette was made by the driver, so it is printed before DrvDisablePDEV,
            // in which the driver may delete it.
            PrintPalette(di.hpalDefault);
            disablePdev(pdev);
            platform::GdiDeleteDevice(hdev);
        }
    }
    // The hooks called above live in this library, so it is freed after the last of them has run.
    FreeLibrary(library);
    ClosePrinter(printer);
    return rc;
}

// The final true goes with the repeated use: GdiRun reads --set through Values, which gives it a
// list of pairs, not a single one.
const HostOption kGdiOptions[] = {
    {"--set", "ITEM=VALUE",
     "open the device with a number item (id, name or ZPD_ symbol) set to a number or an option's "
     "word or text",
     false, true},
};

} // namespace

const HostVerb kGdiVerb = {
    "gdi",
    "NAME",
    1,
    1,
    kGdiOptions,
    "enable a printer's graphics driver as GDI does and show what it answers",
    "Loads the graphics library of printer NAME, enables the driver and a\n"
    "device from the printer's settings, and shows the GDIINFO and DEVINFO\n"
    "it answered and its default palette.  With --set (one ITEM=VALUE each,\n"
    "repeatable) the device is opened with a device mode that carries those\n"
    "values, checked and completed by the rules as a document's settings\n"
    "are; nothing is stored.",
    GdiRun};

} // namespace zelp::host
