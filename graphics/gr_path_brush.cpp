// The brush and mix set-up the drawing hooks share: the brush a GDI brush
// object stands for, the mix split into the ROP2 and the background kind,
// and colours turned from the engine's order into the device's.
#include "graphics/gr_path.h"

#include "graphics/gr_brush.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_engine.h"

namespace {

constexpr BYTE kMixBackgroundNop = 11; // R2_NOP as the background mix

} // namespace

RealizedBrush* GrGetDrawBrush(Pdev* pdev, SURFOBJ*, BRUSHOBJ* brush, const POINTL* origin) {
    if (brush == nullptr) {
        return nullptr;
    }
    RealizedBrush* realized = nullptr;
    if (brush->iSolidColor == kBrushPatternColour) {
        realized = static_cast<RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
        if (realized == nullptr) {
            return nullptr;
        }
        realized->originX = origin != nullptr ? static_cast<WORD>(origin->x & 0xFF) : 0;
        realized->originY = origin != nullptr ? static_cast<WORD>(origin->y & 0xFF) : 0;
    } else {
        realized = &pdev->solidBrush;
        realized->kind = kBrushSolid;
        realized->originX = 0;
        realized->originY = 0;
        realized->foreground = brush->iSolidColor;
        realized->background = 0xFFFFFF;
    }
    realized->hostIcm = GrBrushHostIcm(brush);
    return realized;
}

BOOL GrSetMixState(Pdev*, MIX mix, BrushState* out, DWORD thirdColourFlag) {
    out->rop2 = static_cast<WORD>(mix & 0xFF);
    out->kind = ((mix >> 8) & 0xFF) == kMixBackgroundNop ? 1 : 2;
    out->hasThirdColour = thirdColourFlag == 1 ? 1 : 0;
    return TRUE;
}

void GrSwapRedBlue(DWORD* colour) {
    const DWORD c = *colour;
    *colour = (c & 0x00FF00) | (c & 0xFF) << 16 | (c >> 16 & 0xFF);
}

void GrSwapBrushColors(BrushState* brush) {
    GrSwapRedBlue(&brush->foreground);
    GrSwapRedBlue(&brush->background);
    if (brush->thirdColour != 0) {
        GrSwapRedBlue(&brush->thirdColour);
    }
}
