// The least of the vector drawing code's brush and clip set-up that the
// raster hooks need, until that code is built: a solid colour uses the
// Pdev's built-in brush, a pattern brush the engine's realization; a clip is
// written as its bounding rectangle, no clip as a clip reset.
#include "graphics/gr_path_pending.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "platform/gdi_engine.h"

RealizedBrush* GrGetDrawBrush(Pdev* pdev, SURFOBJ*, BRUSHOBJ* brush, const POINTL* origin) {
    if (brush == nullptr) {
        return nullptr;
    }
    RealizedBrush* r = nullptr;
    if (brush->iSolidColor != 0xFFFFFFFFu) {
        r = &pdev->solidBrush;
        r->kind = kBrushSolid;
        r->foreground = brush->iSolidColor;
        r->background = 0xFFFFFF;
    } else {
        r = static_cast<RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
    }
    if (r != nullptr) {
        r->originX = static_cast<WORD>(origin != nullptr ? origin->x & 0xFF : 0);
        r->originY = static_cast<WORD>(origin != nullptr ? origin->y & 0xFF : 0);
    }
    return r;
}

BOOL GrSetMixState(Pdev*, MIX mix, BrushState* out, DWORD) {
    out->rop2 = static_cast<WORD>(mix & 0xFF);
    out->kind = ((mix >> 8) & 0xFF) == 11 ? 1 : 2;
    return TRUE;
}

void GrSwapBrushColors(BrushState* brush) {
    auto swap = [](DWORD c) { return (c & 0xFF) << 16 | (c & 0xFF00FF00u) | (c >> 16 & 0xFF); };
    brush->background = swap(brush->background);
    brush->foreground = swap(brush->foreground);
    brush->thirdColour = swap(brush->thirdColour);
}

LONG_PTR GrApplyClip(Pdev* pdev, CLIPOBJ* clip) {
    if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
        return GrWriteClipResetRecord(&pdev->channel) != nullptr ? 0 : -1;
    }
    return GrWriteClipRectRecord(&pdev->channel, &clip->rclBounds) != nullptr ? 1 : -1;
}
