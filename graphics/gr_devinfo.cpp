// The device as GDI sees it: GDIINFO (resolution, page, colour depth,
// halftoning) and DEVINFO (capabilities, default fonts, dither format and
// the default palette), from the settings read into the Pdev.
#include "graphics/gr_fault.h"
#include "graphics/gr_pdev.h"
#include "platform/gdi/gdi_engine.h"

#include <algorithm>
#include <cstring>

namespace {

// GrFillGdiInfo and GrFillDevInfo each build a zeroed local structure from the Pdev's settings and
// copy out no more than the caller's size. Both also change the Pdev: the first sets the surface
// size to the page size, the second replaces the default palette that the Pdev owns. The colour
// depth, halftone format and palette follow from image printing, the colour process and the colour
// setting, so these choices have to stay in step across the two functions.
constexpr ULONG kGdiInfoCopyMax = 320;
constexpr ULONG kTextCaps = 0x581F;
constexpr ULONG kAllColors = 0xFFFFFF;
// Style elements of a cosmetic styled line in an inch.
constexpr ULONG kStyleElementsPerInch = 25;

// Code page -> character set.
constexpr GrCharsetPair kCharsets[] = {
    {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {177, 1255},
    {178, 1256}, {161, 1253}, {162, 1254}, {186, 1257}, {238, 1250}, {204, 1251}, {222, 874},
};

// Sides of the halftone patterns 0 to 15.
constexpr USHORT kPatternSide[16] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};

// GDI reads these numbers with four implied decimals: the white point 3127, 3290 is x 0.3127, y
// 0.3290, and a gamma of 12500 is 1.25.
constexpr COLORINFO kColorInfo = {
    {6380, 3350, 0},
    {2345, 6075, 0},
    {1410, 932, 0},
    {2000, 2450, 0},
    {5210, 2100, 0},
    {4750, 5100, 0},
    {3127, 3290, 0},
    12500,
    12500,
    12500,
    585,
    120,
    0,
    0,
    0,
    10000,
};

// Both settings must be 1: colour process 1 with color 2 is a one-bit device with 8 colours and
// does not count as mono.
bool IsMono(const Pdev* pdev) {
    return pdev->colorProcess == 1 && pdev->color == 1;
}

// The 10-point device font announced when the device fonts are.
LOGFONTW DefaultFont(const Pdev* pdev) {
    LOGFONTW lf{};
    if (pdev->imagePrint != 0 || pdev->languageId != 0 || pdev->deviceFonts == 0) {
        return lf;
    }
    const LONG r = pdev->resolution;
    // The sum is 10.5 times the resolution: at 600 dpi (6000 + 300) / 72 gives a height of 87
    // pixels, and the width becomes 43.
    lf.lfHeight = (r * 10 + r / 2) / 72;
    lf.lfWidth = lf.lfHeight / 2;
    lf.lfWeight = FW_NORMAL;
    // GrFillDevInfo overwrites this character set in all three fonts it announces.
    lf.lfCharSet = 0x80;
    lf.lfOutPrecision = OUT_STRING_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_ROMAN;
    // The structure starts zeroed, so the name is already terminated after its two characters.
    lf.lfFaceName[0] = u'\u660E'; // 明
    lf.lfFaceName[1] = u'\u671D'; // 朝
    return lf;
}

} // namespace

// Pixels in one style element, rounded down: 600 dpi gives 600 / 25 = 24.
LONG GrCosmeticStyleUnit(ULONG resolution) {
    return static_cast<LONG>(resolution / kStyleElementsPerInch);
}

// The coarser of the two resolutions decides. The index is odd, from 3 to 15, so the smaller
// variant can subtract 2 without going below 1: 600 dpi gives 7 (side 8), or 5 (side 6) when
// smaller is set.
ULONG GrSelectHalftonePattern(ULONG xResolution, ULONG yResolution, BOOL smaller) {
    const ULONG r = std::min(xResolution, yResolution);
    ULONG index = 5;
    if (r >= 2400) {
        index = 15;
    } else if (r >= 1800) {
        index = 13;
    } else if (r >= 1200) {
        index = 11;
    } else if (r >= 900) {
        index = 9;
    } else if (r >= 400) {
        index = 7;
    } else if (r < 180) {
        index = 3;
    }
    return smaller ? index - 2 : index;
}

// Searches by code page, not by character set, and leaves out untouched when nothing matches; out
// may be null to ask only whether the code page is known.
BOOL GrCharsetToCodePage(ULONG codePage, GrCharsetPair* out, ULONG) {
    for (const GrCharsetPair& pair : kCharsets) {
        if (pair.codePage == codePage) {
            if (out != nullptr) {
                *out = pair;
            }
            return TRUE;
        }
    }
    return FALSE;
}

ULONG GrGetCurrentAnsiCodePage() {
    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    return ansi;
}

void GrFillGdiInfo(Pdev* pdev, ULONG size, GDIINFO* out) {
    GDIINFO gi{};
    const bool mono = IsMono(pdev);
    const ULONG r = pdev->resolution;
    gi.ulVersion = 0x500;
    gi.ulTechnology = DT_RASPRINTER;
    // The page size is held in tenths of a millimetre. GDI takes a positive size as millimetres
    // and a negative one as micrometres, so a width of 2100 becomes either 210 or -210000.
    if (pdev->extPrintArea == 2) {
        gi.ulHorzSize = static_cast<ULONG>(pdev->pageWidthMm10 / 10);
        gi.ulVertSize = static_cast<ULONG>(pdev->pageHeightMm10 / 10);
    } else {
        gi.ulHorzSize = static_cast<ULONG>(-(pdev->pageWidthMm10 * 100));
        gi.ulVertSize = static_cast<ULONG>(-(pdev->pageHeightMm10 * 100));
    }
    gi.ulHorzRes = static_cast<ULONG>(pdev->pageWidth);
    gi.ulVertRes = static_cast<ULONG>(pdev->pageHeight);
    pdev->surfaceWidth = pdev->pageWidth;
    pdev->surfaceHeight = pdev->pageHeight;
    // These defaults serve colour image printing and any colour process other than 1 and 2; the
    // branches below override only what differs.
    ULONG bits = 8, planes = 3, colors = kAllColors, registers = kAllColors;
    if (pdev->imagePrint != 0) {
        if (mono) {
            bits = 1, planes = 1, colors = 2, registers = 2;
        }
    } else if (pdev->colorProcess == 1) {
        bits = 1, planes = 1;
        colors = registers = 2;
        if (pdev->color == 2) {
            colors = 8, registers = 20;
        }
    } else if (pdev->colorProcess == 2) {
        bits = 24, planes = 1;
    }
    gi.cBitsPixel = bits;
    gi.cPlanes = planes;
    gi.ulNumColors = colors;
    gi.ulNumPalReg = registers;
    gi.ulLogPixelsX = gi.ulLogPixelsY = r;
    gi.flTextCaps = kTextCaps;
    gi.ulAspectX = gi.ulAspectY = r;
    // The diagonal of a square pixel, with 1.414 standing for the root of 2: 600 gives 848.
    gi.ulAspectXY = r * 1414 / 1000;
    gi.xStyleStep = gi.yStyleStep = 1;
    gi.denStyleStep = GrCosmeticStyleUnit(r);
    gi.ptlPhysOffset = {pdev->offsetX, pdev->offsetY};
    gi.szlPhysSize = {pdev->physWidth, pdev->physHeight};
    gi.ciDevice = kColorInfo;
    gi.ulDevicePelsDPI = 0;
    gi.ulPrimaryOrder = PRIMARY_ORDER_CBA;
    gi.ulHTPatternSize = GrSelectHalftonePattern(r, r, FALSE);
    if (gi.ulHTPatternSize > 15) {
        gi.ulHTPatternSize = 5;
    }
    // In image printing mono alone selects the one-bit format; otherwise the Pdev must also ask
    // for a mono device surface.
    const bool oneBit = pdev->imagePrint != 0 ? mono : (mono && pdev->monoDeviceSurface != 0);
    gi.ulHTOutputFormat = oneBit ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
    gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    // The copy stops at the smallest of the caller's size, the 320-byte cap and the structure;
    // with a null out the surface size above is still set.
    if (out != nullptr) {
        std::memcpy(out, &gi, std::min<ULONG>({size, kGdiInfoCopyMax, sizeof gi}));
    }
}

BOOL GrFillDevInfo(Pdev* pdev, ULONG size, DEVINFO* out, ULONG patternIndex) {
    DEVINFO di{};
    const bool mono = IsMono(pdev);
    const bool image = pdev->imagePrint != 0;
    di.flGraphicsCaps = image ? (GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER)
                              : (GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL |
                                 GCAPS_WINDINGFILL | GCAPS_HALFTONE);
    // Without EMF spooling, or when the filter forces raw data, GDI is told not to journal the
    // job.
    if (pdev->emfSpool == 0 || pdev->filterForceRaw != 0) {
        di.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    }
    if (pdev->color == 2 && pdev->colorMatching == 1 && pdev->icmType == 1) {
        di.flGraphicsCaps |= GCAPS_ICM;
    }
    GrCharsetPair pair{};
    // A code page outside the table falls back to character set 0; 932 gives 128.
    const ULONG charset =
        GrCharsetToCodePage(GrGetCurrentAnsiCodePage(), &pair, 2) ? pair.charset : 0;
    di.lfDefaultFont = DefaultFont(pdev);
    di.lfAnsiVarFont = di.lfDefaultFont;
    // The two ANSI fonts are copied before the default font gets its own character set, so they
    // keep 0 while only the default follows the code page.
    di.lfAnsiVarFont.lfCharSet = 0;
    di.lfAnsiFixFont = di.lfAnsiVarFont;
    di.lfDefaultFont.lfCharSet = static_cast<BYTE>(charset);
    di.cFonts = 0;
    // The old palette is deleted and its pointer cleared first, so a failure further down leaves
    // the Pdev with no palette rather than a deleted handle.
    if (pdev->palette != nullptr) {
        EngDeletePalette(pdev->palette);
        GrCountPalette(-1);
        pdev->palette = nullptr;
    }
    HPALETTE palette = nullptr;
    if (image && mono) {
        di.iDitherFormat = BMF_1BPP;
        // The mask keeps the index inside the 16 entries; index 7 gives an 8 x 8 dither cell.
        di.cxDither = di.cyDither = kPatternSide[patternIndex & 15];
        auto* colors = static_cast<ULONG*>(GrPoolAlloc(pdev->pool, 2 * sizeof(ULONG)));
        if (colors == nullptr) {
            return FALSE;
        }
        colors[0] = 0x000000;
        colors[1] = 0xFFFFFF;
        palette = GrStepFails() ? nullptr : EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
        // The colour table is only needed for the call above and is released before the palette is
        // tested, so both outcomes free it.
        GrPoolFree(pdev->pool, colors);
        di.flGraphicsCaps |= GCAPS_FORCEDITHER;
    } else {
        di.iDitherFormat = BMF_24BPP;
        palette = GrStepFails() ? nullptr : EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    }
    if (palette == nullptr) {
        return FALSE;
    }
    // Balances the count of -1 made when this palette is later replaced.
    GrCountPalette(1);
    pdev->palette = palette;
    di.hpalDefault = palette;
    if (out != nullptr) {
        std::memcpy(out, &di, std::min<std::size_t>(size, sizeof di));
    }
    return TRUE;
}
