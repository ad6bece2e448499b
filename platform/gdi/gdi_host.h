// The side of the graphics engine that GDI itself plays: it loads a driver's
// hook table as a device, and makes the colour translations, clip regions,
// brushes, fonts and strings that it hands to the driver's hooks.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <string_view>

namespace zelp::platform {

// A device made from the driver's DRVENABLEDATA and the driver's PDEV (and
// the GDIINFO it answered, for the style steps of cosmetic lines).
// Surfaces associated with it call its hooks when the engine draws on a
// device surface.  Null for a missing table.
ZELP_PLATFORM_API HDEV GdiCreateDevice(const DRVENABLEDATA* ped, DHPDEV dhpdev,
                                       const GDIINFO* info = nullptr);
ZELP_PLATFORM_API void GdiDeleteDevice(HDEV hdev);
// The driver function of a device at a DRVFN index, or null.
ZELP_PLATFORM_API PFN GdiDeviceHook(HDEV hdev, ULONG index);
// The drawing functions (HOOK_ flags) a surface's driver hooked when it
// associated the surface, and whether it marked the surface as a banding
// bitmap; 0 and false for a surface the engine did not give out.
ZELP_PLATFORM_API FLONG GdiSurfaceHooks(const SURFOBJ* pso, bool* banding = nullptr);

// Colour translation from the colours of one palette to another (indexed
// targets take the closest entry).  Null palettes or palettes that are the
// same give a trivial translation.
ZELP_PLATFORM_API XLATEOBJ* GdiCreateXlate(HPALETTE hpalSrc, HPALETTE hpalDst);
ZELP_PLATFORM_API void GdiDeleteXlate(XLATEOBJ* pxlo);

// A clip region: the union of count rectangles (empty ones ignored).  No
// rectangles gives an empty region.
ZELP_PLATFORM_API CLIPOBJ* GdiCreateClip(const RECTL* rects, ULONG count);

// Brushes.  color is in the target surface's format, rgb the logical colour
// (0x00BBGGRR) that BRUSHOBJ_ulGetBrushColor answers.  A pattern brush keeps
// the pattern bitmap (translated into the target's format by pxlo, tiled
// from the brush origin); the target surface's device realises it on demand.
ZELP_PLATFORM_API BRUSHOBJ* GdiCreateSolidBrush(ULONG color, ULONG rgb);
ZELP_PLATFORM_API BRUSHOBJ* GdiCreatePatternBrush(SURFOBJ* psoPattern, XLATEOBJ* pxlo,
                                                  SURFOBJ* psoTarget);
ZELP_PLATFORM_API BRUSHOBJ* GdiCreateHatchBrush(ULONG iHatch, ULONG colorFore, ULONG colorBack,
                                                SURFOBJ* psoTarget);
ZELP_PLATFORM_API void GdiDeleteBrush(BRUSHOBJ* pbo);

// A transform (for geometric pens).
ZELP_PLATFORM_API XFORMOBJ* GdiCreateXform(const XFORML& xform);
ZELP_PLATFORM_API void GdiDeleteXform(XFORMOBJ* pxo);

// A realised font: the installed face fontconfig finds for the logical font
// (face name, weight, italic, character set), at lfHeight pixels (negative:
// character height, positive: cell height).  Null when no face is found.
ZELP_PLATFORM_API FONTOBJ* GdiCreateFont(const LOGFONTW& lf);
ZELP_PLATFORM_API void GdiDeleteFont(FONTOBJ* pfo);
// The file of the face a font was realised from (for diagnostics).
ZELP_PLATFORM_API const char* GdiFontFile(FONTOBJ* pfo);

// A string of the font at origin (the first glyph's baseline point).  With
// dx the glyphs advance by those pixel distances, otherwise by the font's
// advances.  glyphIndices: text holds glyph indices (SO_GLYPHINDEX_TEXTOUT).
ZELP_PLATFORM_API STROBJ* GdiCreateString(FONTOBJ* pfo, std::u16string_view text, POINTL origin,
                                          const LONG* dx = nullptr, bool glyphIndices = false);
ZELP_PLATFORM_API void GdiDeleteString(STROBJ* pstro);

// The clock of EngQueryLocalTime: a fixed time, or the host's local time
// again with null.
ZELP_PLATFORM_API void GdiSetLocalTime(const ENG_TIME_FIELDS* fixed);

} // namespace zelp::platform
