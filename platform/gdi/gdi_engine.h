// The graphics engine services a graphics driver calls: surfaces, palettes
// and colour translation, clipping, paths, brushes, fonts and strings, the
// bitmap operations, code pages and the local time.
#pragma once

#include "platform/gdi/gdi_types.h"

extern "C" {

// Surfaces.  Engine bitmaps hold their pixels in the engine (or in the
// caller's pvBits); a bitmap without BMF_TOPDOWN keeps its first scan line
// at the bottom, so that pvScan0 points at the last row in memory and lDelta
// is negative.  lWidth is the distance between scan lines in bytes; 0 asks
// for the engine's own (the row rounded up to 4 bytes).
ZELP_PLATFORM_API HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl,
                                          PVOID pvBits);
ZELP_PLATFORM_API HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
ZELP_PLATFORM_API BOOL EngDeleteSurface(HSURF hsurf);
ZELP_PLATFORM_API SURFOBJ* EngLockSurface(HSURF hsurf);
ZELP_PLATFORM_API void EngUnlockSurface(SURFOBJ* pso);
ZELP_PLATFORM_API BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
ZELP_PLATFORM_API BOOL EngMarkBandingSurface(HSURF hsurf);
// Fills a rectangle of an engine bitmap with a colour of its format.
ZELP_PLATFORM_API BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// Palettes and colour translation.
ZELP_PLATFORM_API HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors,
                                            FLONG flRed, FLONG flGreen, FLONG flBlue);
ZELP_PLATFORM_API BOOL EngDeletePalette(HPALETTE hpal);
ZELP_PLATFORM_API ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
ZELP_PLATFORM_API ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
ZELP_PLATFORM_API ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo);

// Clipping.
ZELP_PLATFORM_API CLIPOBJ* EngCreateClip();
ZELP_PLATFORM_API void EngDeleteClip(CLIPOBJ* pco);
ZELP_PLATFORM_API ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection,
                                           ULONG cLimit);
ZELP_PLATFORM_API BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
ZELP_PLATFORM_API PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

// Paths.
ZELP_PLATFORM_API PATHOBJ* EngCreatePath();
ZELP_PLATFORM_API void EngDeletePath(PATHOBJ* ppo);
ZELP_PLATFORM_API void PATHOBJ_vEnumStart(PATHOBJ* ppo);
ZELP_PLATFORM_API BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
ZELP_PLATFORM_API void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
ZELP_PLATFORM_API BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx);
ZELP_PLATFORM_API BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
ZELP_PLATFORM_API BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
ZELP_PLATFORM_API BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo);
ZELP_PLATFORM_API ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);

ZELP_PLATFORM_API BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                     BRUSHOBJ* pbo, POINTL* pptlBrushOrg, LINEATTRS* plineattrs,
                                     MIX mix);
ZELP_PLATFORM_API BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo,
                                   POINTL* pptlBrushOrg, MIX mix, FLONG flOptions);
ZELP_PLATFORM_API BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                            BRUSHOBJ* pboStroke, LINEATTRS* plineattrs,
                                            BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                            FLONG flOptions);

// Brushes.
ZELP_PLATFORM_API PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
ZELP_PLATFORM_API PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
ZELP_PLATFORM_API ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);

// Bitmap operations.
ZELP_PLATFORM_API BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                 XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                                 BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
ZELP_PLATFORM_API BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   RECTL* prclDest, POINTL* pptlSrc);
ZELP_PLATFORM_API BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask,
                                     CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                                     POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                     POINTL* pptlMask, ULONG iMode);
ZELP_PLATFORM_API BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask,
                                        CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                                        POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                        POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);

// Fonts and strings.
ZELP_PLATFORM_API ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg,
                                           PVOID* ppvGlyph);
ZELP_PLATFORM_API IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
ZELP_PLATFORM_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
ZELP_PLATFORM_API void STROBJ_vEnumStart(STROBJ* pstro);
ZELP_PLATFORM_API BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
ZELP_PLATFORM_API BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco,
                                  RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                                  BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

// Code pages and time.  The conversions use the machine's ANSI code page;
// the byte counts never split a double-byte character.
ZELP_PLATFORM_API void EngUnicodeToMultiByteN(LPSTR MultiByteString,
                                              ULONG MaxBytesInMultiByteString,
                                              ULONG* BytesInMultiByteString, LPWSTR UnicodeString,
                                              ULONG BytesInUnicodeString);
ZELP_PLATFORM_API void EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                              ULONG* BytesInUnicodeString, LPSTR MultiByteString,
                                              ULONG BytesInMultiByteString);
ZELP_PLATFORM_API void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage);
ZELP_PLATFORM_API void EngQueryLocalTime(ENG_TIME_FIELDS* ptf);
}
