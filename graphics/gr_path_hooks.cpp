// The path hooks: strokes, fills and stroke-and-fills become the pen, brush,
// mix and clip state records and one path record; paths above the device's
// curve limit and pens the device cannot draw go back to the engine, which
// calls the hooks again with simpler paths.
#include "graphics/gr_path.h"

#include "graphics/gr_brush.h"
#include "graphics/gr_geometry.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

namespace {

// A draw answers TRUE, FALSE or this value, which is -1 as a BOOL. It is non-zero, so a plain
// truth test would take it for success.
constexpr BOOL kDdiError = static_cast<BOOL>(DDI_ERROR);

// The answer every path hook gives before drawing: -2 when it may draw.
constexpr BOOL kMayDraw = -2;

// The order matters: the Pdev is validated before its fields are read, and hiddenFunc18 comes
// before the failed-output flag, so a Pdev with both set answers TRUE without drawing.
BOOL Prologue(Pdev* pdev) {
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kDdiError;
    }
    if (pdev->hiddenFunc18 != 0) {
        return TRUE;
    }
    if ((pdev->flags & kPdevOutputFailed) != 0) {
        return FALSE;
    }
    return kMayDraw;
}

// A null brush counts as no pattern, so callers have to deal with null themselves.
bool IsPattern(const BRUSHOBJ* brush) {
    return brush != nullptr && brush->iSolidColor == kBrushPatternColour;
}

// The realized draw brush set as the device's pattern; null (with the last
// error set) when it cannot be realized.
RealizedBrush* SetDrawBrush(Pdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, POINTL* origin) {
    // A solid colour comes back as the Pdev's single built-in brush, so the next solid draw
    // overwrites what this pointer shows. Read its colours before asking for another brush.
    RealizedBrush* realized = GrGetDrawBrush(pdev, surface, brush, origin);
    if (realized == nullptr || !GrSetPatternBrush(pdev, realized)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return realized;
}

// A kBrushPattern24 brush forces background kind 2. For others the mix decides: 0x0B0D has 11 in
// its high byte and gives 1, while 0x0D0D gives 2.
BYTE FillKind(const BrushState& state, const RealizedBrush* brush) {
    return static_cast<BYTE>(brush->kind == kBrushPattern24 ? 2 : state.kind);
}

// The calls stop at the first failure, and whatever was set before it stays set. The clip is
// compared with -1 because 0 is a valid answer meaning no clip.
BOOL MixRopAndClip(Pdev* pdev, BYTE bkMode, const BrushState& state, CLIPOBJ* clip) {
    return GrSetBkMode(pdev, bkMode) &&
           GrSetRop(pdev, GrRop2ToRop3(static_cast<BYTE>(state.rop2))) &&
           GrApplyClip(pdev, clip) != -1;
}

// The device brush of a draw: the colours in the device's order, its use and
// whether the engine converted the colour; then written when it changed.
BOOL SetDrawColours(Pdev* pdev, BrushState* state, DWORD foreground, DWORD background,
                    DWORD thirdColour, WORD usage, const BRUSHOBJ* brush) {
    // The swap works on this copy, so the realized brush keeps the engine's order. A foreground of
    // 0x0000FF goes out as 0xFF0000.
    state->foreground = foreground;
    state->background = background;
    state->thirdColour = thirdColour;
    GrSwapBrushColors(state);
    state->usage = usage;
    state->hostIcm = GrBrushHostIcm(brush);
    return GrSetBrush(pdev, state);
}

} // namespace

// Sets pen, brush, mix, clip and colours before the path record, because the device draws the path
// with the state already in the stream. Only solid brushes are accepted.
BOOL GrStrokePathCore(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                      BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
    Pdev* pdev = GrSurfacePdev(surface);
    if (BOOL answer = Prologue(pdev); answer != kMayDraw) {
        return answer;
    }
    if (brush == nullptr || IsPattern(brush)) {
        return FALSE;
    }
    PenState pen{};
    BOOL geometric = FALSE;
    // A failed realization ends the stroke only if the line was reported as geometric.
    if (!GrRealizeLineAttrs(pdev, line, brush->iSolidColor, xform, &pen, &geometric) && geometric) {
        return FALSE;
    }
    if (!GrUpdatePenState(pdev, &pen)) {
        return FALSE;
    }
    if (SetDrawBrush(pdev, surface, brush, brushOrigin) == nullptr) {
        return kDdiError;
    }
    BrushState state{};
    GrSetMixState(pdev, mix, &state, 0);
    if (!MixRopAndClip(pdev, static_cast<BYTE>(state.kind), state, clip)) {
        return FALSE;
    }
    if (!SetDrawColours(pdev, &state, pen.colour, 0xFFFFFF, 0, 1, brush)) {
        return FALSE;
    }
    // A line that is not geometric is written whatever the path's size; only a geometric one above
    // the limit goes to the engine.
    if (GrPathWithinLimit(pdev, path) || !geometric) {
        return GrWritePathRecord(pdev, path, kPathStroke) != nullptr;
    }
    return EngStrokePath(surface, path, clip, xform, brush, brushOrigin, line, mix);
}

// Needs no null test of its own: a null brush fails in SetDrawBrush and answers kDdiError.
BOOL GrFillPathCore(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                    POINTL* brushOrigin, MIX mix, FLONG options) {
    Pdev* pdev = GrSurfacePdev(surface);
    if (BOOL answer = Prologue(pdev); answer != kMayDraw) {
        return answer;
    }
    RealizedBrush* realized = SetDrawBrush(pdev, surface, brush, brushOrigin);
    if (realized == nullptr) {
        return kDdiError;
    }
    BrushState state{};
    GrSetMixState(pdev, mix, &state, 0);
    if (!SetDrawColours(pdev, &state, realized->foreground, realized->background, 0, 0, brush) ||
        !MixRopAndClip(pdev, FillKind(state, realized), state, clip)) {
        return FALSE;
    }
    // Any options value other than exactly FP_WINDINGMODE fills in alternate mode.
    const BYTE use = options == FP_WINDINGMODE ? kPathFillWinding : kPathFillAlternate;
    if (GrPathWithinLimit(pdev, path)) {
        return GrWritePathRecord(pdev, path, use) != nullptr;
    }
    return EngFillPath(surface, path, clip, brush, brushOrigin, mix, options);
}

// Fills first so that the stroke lies on top. Both answers are compared with TRUE because
// kDdiError is non-zero too; it becomes FALSE here. If the stroke fails, the fill has already been
// issued.
BOOL GrFillThenStroke(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                      BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin,
                      MIX mix, FLONG options) {
    return GrFillPathCore(surface, path, clip, fill, brushOrigin, mix, options) == TRUE &&
                   GrStrokePathCore(surface, path, clip, xform, stroke, brushOrigin, line, mix) ==
                       TRUE
               ? TRUE
               : FALSE;
}

extern "C" {

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
    return GrStrokePathCore(pso, path, clip, xform, brush, brushOrigin, line, mix);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                 MIX mix, FLONG options) {
    return GrFillPathCore(pso, path, clip, brush, brushOrigin, mix, options);
}

// Draws both in one record when it can, with the pen's colour travelling as the brush's third
// colour; otherwise it falls back to two passes or to the engine.
BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                          BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin,
                          MIX mix, FLONG options) {
    Pdev* pdev = GrSurfacePdev(pso);
    if (BOOL answer = Prologue(pdev); answer != kMayDraw) {
        return answer;
    }
    if (IsPattern(fill) || IsPattern(stroke) || stroke == nullptr) {
        return GrFillThenStroke(pso, path, clip, xform, stroke, line, fill, brushOrigin, mix,
                                options);
    }
    PenState pen{};
    BOOL geometric = FALSE;
    // Realized before the limit test because the choice of route below depends on geometric.
    if (!GrRealizeLineAttrs(pdev, line, stroke->iSolidColor, xform, &pen, &geometric)) {
        return FALSE;
    }
    const bool within = GrPathWithinLimit(pdev, path);
    // Splitting helps here because the stroke pass writes such a line at any size, leaving only
    // the fill to the engine. No state has been set yet; each pass sets its own.
    if (!within && !geometric) {
        return GrFillThenStroke(pso, path, clip, xform, stroke, line, fill, brushOrigin, mix,
                                options);
    }
    if (!GrUpdatePenState(pdev, &pen)) {
        return FALSE;
    }
    RealizedBrush* realized = SetDrawBrush(pdev, pso, fill, brushOrigin);
    if (realized == nullptr) {
        return kDdiError;
    }
    BrushState state{};
    // The 1 announces a third colour, unlike the separate fill and stroke, which pass 0.
    GrSetMixState(pdev, mix, &state, 1);
    if (!MixRopAndClip(pdev, FillKind(state, realized), state, clip)) {
        return FALSE;
    }
    // Usage 3 marks a combined draw, where a fill alone uses 0 and a stroke alone 1.
    if (!SetDrawColours(pdev, &state, realized->foreground, realized->background, pen.colour, 3,
                        fill)) {
        return FALSE;
    }
    const BYTE use = options == FP_WINDINGMODE ? kPathStrokeFillWinding : kPathStrokeFillAlternate;
    if (within) {
        return GrWritePathRecord(pdev, path, use) != nullptr;
    }
    // Reached only with a geometric pen and a path above the limit, since the other oversized case
    // was split earlier.
    return EngStrokeAndFillPath(pso, path, clip, xform, stroke, line, fill, brushOrigin, mix,
                                options);
}

} // extern "C"
