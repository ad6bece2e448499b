// The brush and clip set-up of the vector drawing code that the raster
// hooks share, until that code is built: declarations as it gives them.
#pragma once

#include "graphics/gr_state_records.h"
#include "platform/gdi_types.h"

struct Pdev;

RealizedBrush* GrGetDrawBrush(Pdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, const POINTL* origin);
BOOL GrSetMixState(Pdev* pdev, MIX mix, BrushState* out, DWORD thirdColourFlag);
void GrSwapBrushColors(BrushState* brush);
// A non-zero token, 0 (no clip) or -1 (failure).
LONG_PTR GrApplyClip(Pdev* pdev, CLIPOBJ* clip);
