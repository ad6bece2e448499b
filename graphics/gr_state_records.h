// The drawing state the device keeps between records (raster operation,
// background mode, brush and pattern): the descriptions the drawing hooks
// prepare, the per-page cache that writes a state record only when its
// value changes, and the tables from GDI's mix and ROP codes to ROP3 bytes.
#pragma once

#include "platform/gdi/gdi_types.h"

struct Pdev;

// The current brush as a drawing hook describes it before GrSetBrush.
struct BrushState {
    WORD rop2;        // foreground mix (ROP2, 1-16)
    WORD kind;        // 2: the brush record carries a background colour; 1: not
    DWORD background; // RGB, red in bits 16-23
    DWORD foreground;
    DWORD thirdColour; // only with hasThirdColour
    WORD hasThirdColour;
    WORD usage;    // 0 fill, 1 stroke, 2 text, 3 stroke and fill, 4 blts and stretches
    DWORD hostIcm; // 1: the engine converted the colour (host colour management)
};

// Kinds of a realized brush.
constexpr WORD kBrushSolid = 0;
constexpr WORD kBrushPattern1 = 2;  // one-bit pattern
constexpr WORD kBrushPattern24 = 3; // 24-bit pattern

// A realized brush; its pattern rows follow the header (GrBrushBits).
struct RealizedBrush {
    WORD kind;
    WORD originX, originY; // low 8 bits of the brush origin, set at each use
    DWORD foreground;
    DWORD background;
    WORD bitsPerPixel; // 1 or 24
    WORD size;         // pixels per side
    DWORD hostIcm;     // set at each use
};
static_assert(sizeof(RealizedBrush) == 24);

inline const BYTE* GrBrushBits(const RealizedBrush* brush) {
    return reinterpret_cast<const BYTE*>(brush + 1);
}
inline BYTE* GrBrushBits(RealizedBrush* brush) {
    return reinterpret_cast<BYTE*>(brush + 1);
}

// The state last written on the page; DrvStartPage forgets it all.
struct DrawStateCache {
    WORD ropValid;
    BYTE rop;
    WORD bkModeValid;
    BYTE bkMode;
    WORD patternValid;
    WORD patternKind;
    WORD patternOriginX, patternOriginY;
    WORD brushValid;
    WORD brushKind;
    WORD brushHasThirdColour;
    DWORD brushBackground;
    DWORD brushForeground;
    DWORD brushThirdColour;
    WORD brushUsage;
    DWORD brushHostIcm;
};

void GrInvalidateDrawState(Pdev* pdev);
BOOL GrSetRop(Pdev* pdev, BYTE rop3);
BOOL GrSetBkMode(Pdev* pdev, BYTE mode);
BOOL GrSetPatternBrush(Pdev* pdev, const RealizedBrush* brush);
BOOL GrSetBrush(Pdev* pdev, const BrushState* brush);

BYTE GrRop2ToRop3(BYTE rop2);
// (class of bits 8-15) << 8 | (class of bits 0-7); a class is the ROP2 code
// of a ROP3 that uses neither source nor pattern, else 0.
MIX GrRop4ToMix(ROP4 rop4);
BYTE GrRop3OfCode(DWORD code);
