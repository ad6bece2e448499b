// Bitmaps as image records: which source pixels go to the device, converted
// through temporary engine bitmaps where the record cannot carry them, with
// masks sent as images of their own and row-by-row writers for short memory.
#pragma once

#include "graphics/gr_stream.h"
#include "platform/gdi/gdi_types.h"

#include <cstddef>

struct Pdev;

// Format code bits of an image record.
constexpr DWORD kImageCodeBlt = 0x80;        // a picture of DrvBitBlt
constexpr DWORD kImageCodeHostIcm = 0x800;   // the translation used host colour management
constexpr DWORD kImageCodeReduced = 0x20000; // reduced on the host for lack of memory

// A top-down temporary bitmap of the Pdev's device, locked; null (and
// nothing left behind) on failure.  GrReleaseTempBitmap unlocks and deletes.
SURFOBJ* GrCreateTempBitmap(Pdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format);
void GrReleaseTempBitmap(SURFOBJ* surface, HSURF handle);

// Scan line y of a bitmap counted from the top (the bits per pixel of its
// format: GdiFormatBits).
inline const BYTE* GrScanLine(const SURFOBJ* surface, LONG y) {
    return static_cast<const BYTE*>(surface->pvScan0) +
           static_cast<std::ptrdiff_t>(y) * surface->lDelta;
}

// Whether the translation is the grey ramp of a 1-, 4- or 8-bit source.
BOOL GrIsGreyRamp(const XLATEOBJ* xlate, DWORD bitsPerPixel);
// The image-record format code of a surface format and whether the record
// carries that format as it is.
DWORD GrImageFormatCode(ULONG bitmapFormat, BOOL* kept);
// Whether a bitmap's description holds together: positive size, a scan-line
// step at least its row, and every scan line inside its bits.
BOOL GrIsSoundBitmap(const SURFOBJ* surface);

BOOL GrBlitImage(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* brushOrigin, RECTL* target,
                 POINTL* sourcePoint, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4);
BOOL GrCopyImage(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* sourcePoint, RECTL* target);
BOOL GrStretchImage(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjust,
                    POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect, SURFOBJ* mask,
                    POINTL* maskPoint, ROP4 rop4);
BYTE* GrWriteImageRecordLowMem(OutputChannel* channel, LONG x, LONG y, LONG width, LONG height,
                               DWORD sourceX, DWORD sourceY, DWORD sourceWidth, DWORD sourceHeight,
                               DWORD formatCode, const BYTE* rows, const BYTE* palette,
                               BOOL bottomUp);
BYTE* GrWriteImageRect24(Pdev* pdev, SURFOBJ* source, POINTL* sourcePoint, RECTL* target);
BYTE* GrStretchImageRows(Pdev* pdev, SURFOBJ* source, RECTL* sourceRect, RECTL* target,
                         XLATEOBJ* xlate, COLORADJUSTMENT* adjust, POINTL* halftoneOrigin,
                         BOOL grey);
