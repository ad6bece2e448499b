// The driver hooks GDI receives in the hook table.
#pragma once

#include "platform/gdi/gdi_types.h"

extern "C" {
// The DHPDEV returned here is what GDI hands back to the other hooks, either directly or in the
// dhpdev field of a SURFOBJ; null refuses the device. The gdiInfo and devInfo buffers belong to
// GDI, and the sizes passed with them bound what may be written.
DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR logAddress, ULONG patternCount, HSURF* patterns,
                     ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                     HDEV hdev, LPWSTR deviceName, HANDLE printer);
// Delivers the engine's own handle for the device, which does not exist yet during DrvEnablePDEV.
// GrCreateTempBitmap needs such a handle to associate its bitmaps.
void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
void DrvDisablePDEV(DHPDEV dhpdev);
// Checks oldPdev first and looks at newPdev only when the old one is valid; a bad one gives
// ERROR_INVALID_PARAMETER.
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
HSURF DrvEnableSurface(DHPDEV dhpdev);
void DrvDisableSurface(DHPDEV dhpdev);
BOOL DrvStartPage(SURFOBJ* pso);
BOOL DrvSendPage(SURFOBJ* pso);
BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR docName, DWORD jobId);
BOOL DrvEndDoc(SURFOBJ* pso, FLONG flags);
BOOL DrvStartBanding(SURFOBJ* pso, POINTL* origin);
// GDI calls this after each band. The hook puts the next band's origin in origin, or -1 in both
// coordinates when the page has no more bands.
BOOL DrvNextBand(SURFOBJ* pso, POINTL* origin);
// In rop the low byte applies where the mask is 1 and the high byte where it is 0.
BOOL DrvBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               RECTL* dstRect, POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush,
               POINTL* brushOrigin, ROP4 rop);
BOOL DrvStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjust, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect,
                   POINTL* maskPoint, ULONG mode);
// Unlike DrvStretchBlt it carries a raster operation and the brush that operation may need.
BOOL DrvStretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop);
BOOL DrvCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                 POINTL* srcPoint);
BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                 MIX mix, FLONG options);
BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                          BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin,
                          MIX mix, FLONG options);
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                     XLATEOBJ* xlate, ULONG hatch);
// Reports refusal as 0, with the reason left in the last error.
ULONG DrvEscape(SURFOBJ* pso, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* font);
ULONG DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG rgb, ULONG* dither);
HANDLE DrvIcmCreateColorTransform(DHPDEV dhpdev, PVOID colorSpace, PVOID sourceProfile,
                                  ULONG sourceSize, PVOID destProfile, ULONG destSize,
                                  PVOID targetProfile, ULONG targetSize, DWORD reserved);
BOOL DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform);
BOOL DrvTextOut(SURFOBJ* pso, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* brushOrigin, MIX mix);
// Device font queries: no device fonts are offered.
IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                      PVOID buffer, ULONG size);
BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                           ULONG count);
}
