// The state setters: each writes its record only when the value differs from
// the one last written on the page, and the tables from mixes and ROP codes
// to the ROP3 bytes the records carry.
#include "graphics/gr_state_records.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"

#include <array>

namespace {

// The ROP2 code of each ROP3 that uses neither source nor pattern beyond
// GDI's ROP2 set; 0 for every other code.
constexpr std::array<BYTE, 256> kRop3Class = [] {
    std::array<BYTE, 256> table{};
    constexpr BYTE codes[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    for (int i = 0; i < 16; ++i) {
        table[codes[i]] = static_cast<BYTE>(i + 1);
    }
    return table;
}();

// A state of one byte: its record only when the value is not the one the
// device has; a failed write leaves the cache as it was.
BOOL SetByteState(Pdev* pdev, WORD& valid, BYTE& cached, BYTE value,
                  BYTE* (*write)(OutputChannel*, BYTE)) {
    if (valid != 0 && cached == value) {
        return TRUE;
    }
    if (write(&pdev->channel, value) == nullptr) {
        return FALSE;
    }
    cached = value;
    valid = 1;
    return TRUE;
}

} // namespace

void GrInvalidateDrawState(Pdev* pdev) {
    pdev->drawState.ropValid = 0;
    pdev->drawState.bkModeValid = 0;
    pdev->drawState.patternValid = 0;
    pdev->drawState.brushValid = 0;
}

BOOL GrSetRop(Pdev* pdev, BYTE rop3) {
    return SetByteState(pdev, pdev->drawState.ropValid, pdev->drawState.rop, rop3,
                        GrWriteRopRecord);
}

BOOL GrSetBkMode(Pdev* pdev, BYTE mode) {
    return SetByteState(pdev, pdev->drawState.bkModeValid, pdev->drawState.bkMode, mode,
                        GrWriteBkModeRecord);
}

BOOL GrSetPatternBrush(Pdev* pdev, const RealizedBrush* brush) {
    if (brush == nullptr) {
        return FALSE;
    }
    DrawStateCache& cache = pdev->drawState;
    // The origin step only remembers where the pattern is anchored: the
    // device takes the origin from the records that draw.
    if (cache.patternValid == 0) {
        if (GrWritePatternBrushRecord(&pdev->channel, brush) == nullptr) {
            return FALSE;
        }
        cache.patternKind = brush->kind;
        cache.patternOriginX = brush->originX;
        cache.patternOriginY = brush->originY;
        cache.patternValid = 1;
        return TRUE;
    }
    if (brush->kind != kBrushSolid || brush->kind != cache.patternKind) {
        if (GrWritePatternBrushRecord(&pdev->channel, brush) == nullptr) {
            return FALSE;
        }
        cache.patternKind = brush->kind;
    }
    if (brush->originX != cache.patternOriginX || brush->originY != cache.patternOriginY) {
        cache.patternOriginX = brush->originX;
        cache.patternOriginY = brush->originY;
    }
    return TRUE;
}

BOOL GrSetBrush(Pdev* pdev, const BrushState* brush) {
    if (brush == nullptr) {
        return FALSE;
    }
    DrawStateCache& cache = pdev->drawState;
    if (cache.brushValid != 0 && cache.brushUsage == brush->usage &&
        cache.brushKind == brush->kind && cache.brushHasThirdColour == brush->hasThirdColour &&
        cache.brushBackground == brush->background && cache.brushForeground == brush->foreground &&
        (brush->hasThirdColour == 0 || cache.brushThirdColour == brush->thirdColour)) {
        return TRUE; // the mix and the host-ICM flag alone never change the device's brush
    }
    if (GrWriteBrushRecord(&pdev->channel, brush) == nullptr) {
        return FALSE;
    }
    cache.brushKind = brush->kind;
    cache.brushHasThirdColour = brush->hasThirdColour;
    cache.brushBackground = brush->background;
    cache.brushForeground = brush->foreground;
    cache.brushThirdColour = brush->thirdColour;
    cache.brushUsage = brush->usage;
    cache.brushHostIcm = brush->hostIcm;
    cache.brushValid = 1;
    return TRUE;
}

BYTE GrRop2ToRop3(BYTE rop2) {
    if (rop2 == 0 || rop2 > 16) {
        return 0xCC;
    }
    if (rop2 == 1) {
        return 0xFF;
    }
    if (rop2 == 16) {
        return 0x00;
    }
    return static_cast<BYTE>((rop2 - 1) * 0x11);
}

MIX GrRop4ToMix(ROP4 rop4) {
    return static_cast<MIX>(kRop3Class[(rop4 >> 8) & 0xFF]) << 8 | kRop3Class[rop4 & 0xFF];
}

BYTE GrRop3OfCode(DWORD code) {
    return static_cast<BYTE>((code >> 16) & 0xFF);
}
