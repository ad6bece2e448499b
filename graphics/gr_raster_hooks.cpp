// The raster hooks: bit-block transfers, stretches and copies.  In vector
// mode they become state records, a clip and a filled rectangle or an image
// record; in image-print mode the engine draws them into the band.
#include "graphics/gr_raster_hooks.h"

#include "graphics/gr_brush.h"
#include "graphics/gr_geometry.h"
#include "graphics/gr_image.h"
#include "graphics/gr_path.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <algorithm>
#include <cstring>

namespace {

// The default colour adjustment handed to the engine for halftoning.
constexpr COLORADJUSTMENT kDefaultAdjustment{24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};

// The hooks continue on Go and otherwise return the result Open stored. Done reports success
// without drawing anything.
enum class Opening { Go, Done, Fail };

// The opening every raster hook shares.
Opening Open(Pdev* pdev, BOOL* result) {
    // The validity check comes first because the later tests read the Pdev. On Go the result is
    // left untouched.
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        *result = FALSE;
        return Opening::Fail;
    }
    if (pdev->hiddenFunc18 != 0) {
        *result = TRUE;
        return Opening::Done;
    }
    // Once output has failed, later hooks stop here instead of adding records to a broken stream.
    if ((pdev->flags & kPdevOutputFailed) != 0) {
        *result = FALSE;
        return Opening::Fail;
    }
    return Opening::Go;
}

// The brush of a transfer with a source: its pattern state goes out first;
// its colours (white without a brush) go to state.
BOOL SourcePattern(Pdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, POINTL* origin, WORD kind,
                   BrushState* state) {
    *state = BrushState{};
    state->rop2 = 11;
    state->kind = kind;
    // White stays in force when there is no brush or when it cannot be realized. Neither counts as
    // an error; a failed pattern write does.
    state->background = state->foreground = 0xFFFFFF;
    if (brush != nullptr) {
        RealizedBrush* realized = GrGetDrawBrush(pdev, surface, brush, origin);
        if (realized != nullptr) {
            if (!GrSetPatternBrush(pdev, realized)) {
                return FALSE;
            }
            state->background = realized->background;
            state->foreground = realized->foreground;
        }
    }
    return TRUE;
}

// The brush record of a transfer: colours in RGB order, usage 4.
BOOL SourceBrush(Pdev* pdev, BRUSHOBJ* brush, BrushState* state) {
    // Works in place on the colours SourcePattern stored, so it must run after it, and once per
    // transfer.
    GrSwapBrushColors(state);
    state->usage = 4;
    state->hostIcm = GrBrushHostIcm(brush);
    return GrSetBrush(pdev, state);
}

// Background kind of a transfer: 1 (transparent) when either half of the
// ROP4 leaves the destination as it is (0xAA), so that 0xAACC and 0xCCAA
// both draw only through their mask.
WORD TransparentKind(ROP4 rop) {
    return ((rop >> 8) & 0xFF) == 0xAA || (rop & 0xFF) == 0xAA ? 1 : 2;
}

// Whether a ROP3 reads the pattern.
bool UsesPattern(BYTE rop3) {
    // The high half of a ROP3 holds the results with the pattern bit set, the low half those with
    // it clear. Equal halves mean the pattern has no effect: 0xCC and 0x55 do not read it, 0xF0
    // and 0x5A do.
    return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F);
}

// Fills a rectangle without reading a source. Pattern, brush, background mode, ROP and clip have
// to reach the device before the shape they apply to, and the first failure ends the fill.
BOOL FillRoad(Pdev* pdev, SURFOBJ* target, CLIPOBJ* clip, RECTL* rect, BRUSHOBJ* brush,
              POINTL* brushOrigin, ROP4 rop4) {
    const BYTE r = static_cast<BYTE>(rop4);
    RealizedBrush* realized = nullptr;
    if (r == 0x00 || r == 0xFF || !UsesPattern(r)) {
        // No pattern is read: the built-in solid brush serves.
        realized = &pdev->solidBrush;
        // The solid brush lives in the Pdev and is shared by successive fills, so the fields used
        // here are set anew each time.
        realized->kind = kBrushSolid;
        realized->originX = realized->originY = 0;
        realized->background = 0xFFFFFF;
        realized->foreground = r == 0xFF ? 0xFFFFFF : 0;
        // An iSolidColor of 0xFFFFFFFF marks a brush that is not a solid colour. Such a brush, or
        // none, leaves black; ROPs 0x00 and 0xFF keep their fixed black and white.
        if (r != 0x00 && r != 0xFF && brush != nullptr && brush->iSolidColor != 0xFFFFFFFFu) {
            realized->foreground = brush->iSolidColor;
        }
    } else {
        realized = GrGetDrawBrush(pdev, target, brush, brushOrigin);
    }
    if (realized == nullptr || !GrSetPatternBrush(pdev, realized)) {
        return FALSE;
    }
    BrushState state{};
    if (!GrSetMixState(pdev, GrRop4ToMix(rop4), &state, 0)) {
        return FALSE;
    }
    // Set after GrSetMixState, which is given the whole state to fill, so that these values are
    // the ones that stand.
    state.foreground = realized->foreground;
    state.background = realized->background;
    state.thirdColour = 0;
    state.hasThirdColour = 0;
    state.usage = 0;
    GrSwapBrushColors(&state);
    state.hostIcm = GrBrushHostIcm(brush);
    if (!GrSetBrush(pdev, &state) || !GrSetBkMode(pdev, static_cast<BYTE>(state.kind))) {
        return FALSE;
    }
    // The low byte of a MIX is the foreground ROP2; the high byte, for the background, is not used
    // for the ROP.
    const BYTE rop2 = static_cast<BYTE>(GrRop4ToMix(rop4) & 0xFF);
    if (!GrSetRop(pdev, GrRop2ToRop3(rop2))) {
        return FALSE;
    }
    // A complex clip whose path GrPathWithinLimit rejects is not sent as a path. The clip is
    // lifted and the region itself is written as spans, which takes the place of the rectangle
    // record. If that writes nothing, the ordinary way below is tried. A curveLimit of 0 turns
    // this off.
    if (pdev->curveLimit != 0 && clip != nullptr && clip->iDComplexity == DC_COMPLEX) {
        PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
        if (path != nullptr) {
            if (!GrPathWithinLimit(pdev, path) && GrApplyClip(pdev, nullptr) != -1 &&
                GrWriteClipRects(&pdev->channel, clip, rect) != nullptr) {
                // The path from CLIPOBJ_ppoGetPath belongs to the driver, so both ways out of this
                // block delete it.
                EngDeletePath(path);
                return TRUE;
            }
            EngDeletePath(path);
        }
    }
    // Compared with -1 because 0 is a valid answer, meaning no clip. This also puts back a clip
    // that the block above may have lifted.
    if (GrApplyClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrWriteRectRecord(&pdev->channel, rect, rect, kRectFilled) != nullptr;
}

} // namespace

// Breaks the clip region into one span per scan line and sends them in records of up to
// kSpansPerRecord. Returns the last record, or null on failure and when the region has no spans,
// so callers cannot tell these two apart.
BYTE* GrWriteClipRects(OutputChannel* channel, CLIPOBJ* clip, const RECTL* target) {
    if (channel->pdev == nullptr || clip == nullptr || target == nullptr) {
        return nullptr;
    }
    // The long form when a coordinate of the target or of the region's
    // bounds does not fit 15 bits.
    auto wide = [](const RECTL& r) {
        return r.left >= 0x8000 || r.top >= 0x8000 || r.right >= 0x8000 || r.bottom >= 0x8000;
    };
    // Chosen once for the whole region, since the span size and the form bit must agree in all its
    // records: a right edge of 40000 makes even small spans 12 bytes long.
    const bool longForm = wide(*target) || wide(clip->rclBounds);
    const DWORD spanSize = longForm ? 12 : 6;
    const BYTE form = longForm ? kSpanLong : 0;
    auto* buffer = static_cast<BYTE*>(GrPoolAlloc(channel->pdev->pool, kSpansPerRecord * spanSize));
    if (buffer == nullptr) {
        return nullptr;
    }
    DWORD count = 0;
    bool first = true;
    BYTE* last = nullptr;
    bool failed = false;
    auto put = [&](LONG y, LONG a, LONG b) {
        // A full buffer is sent when the next span arrives, not when it fills up. At least one
        // span is therefore left for the closing record, even if the count is an exact multiple of
        // the buffer.
        if (count == kSpansPerRecord) {
            last = GrWriteClipRectsRecord(
                channel, count * spanSize,
                static_cast<BYTE>((first ? kSpanFirst : kSpanFollowing) | form), target, buffer);
            if (last == nullptr) {
                failed = true;
                return;
            }
            first = false;
            count = 0;
        }
        BYTE* at = buffer + count * spanSize;
        if (longForm) {
            const LONG v[3] = {y, a, b};
            std::memcpy(at, v, 12);
        } else {
            const WORD v[3] = {static_cast<WORD>(y), static_cast<WORD>(a), static_cast<WORD>(b)};
            std::memcpy(at, v, 6);
        }
        ++count;
    };
    // CD_ANY lets the engine deliver the rectangles in whatever order suits it, so the spans are
    // not sorted.
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
    // Laid out like ENUMRECTS with room for one rectangle, so each CLIPOBJ_bEnum call brings at
    // most one.
    struct {
        ULONG c;
        RECTL rect;
    } one{};
    bool more = true;
    while (more && !failed) {
        // FALSE means no more follow, but this call may still have delivered a rectangle, so it is
        // handled before the loop ends.
        more = CLIPOBJ_bEnum(clip, sizeof one, reinterpret_cast<ULONG*>(&one)) != FALSE;
        for (ULONG i = 0; i < one.c && !failed; ++i) {
            const RECTL& r = one.rect;
            const LONG a = std::max(LONG{0}, std::min(r.left, r.right));
            const LONG b = std::max(LONG{0}, std::max(r.left, r.right) - 1);
            for (LONG y = std::min(r.top, r.bottom); y < std::max(r.top, r.bottom) && !failed;
                 ++y) {
                put(y, a, b);
            }
        }
    }
    if (!failed && count != 0) {
        // The closing record has its own codes, one for a region that fits a single record and one
        // for the end of a series.
        last =
            GrWriteClipRectsRecord(channel, count * spanSize,
                                   static_cast<BYTE>((first ? 0x0A : 0x0C) | form), target, buffer);
    } else if (!failed && first) {
        last = nullptr; // an empty region writes nothing
    }
    GrPoolFree(channel->pdev->pool, buffer);
    return failed ? nullptr : last;
}

extern "C" {

// In image-print mode the engine draws the transfer. Otherwise it becomes a fill when no source is
// needed, or state records followed by an image.
BOOL DrvBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               RECTL* dstRect, POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush,
               POINTL* brushOrigin, ROP4 rop) {
    Pdev* pdev = GrSurfacePdev(dst);
    BOOL result = FALSE;
    if (Open(pdev, &result) != Opening::Go) {
        return result;
    }
    if (pdev->imagePrint != 0) {
        return EngBitBlt(dst, src, mask, clip, xlate, dstRect, srcPoint, maskPoint, brush,
                         brushOrigin, rop);
    }
    const BYTE r = static_cast<BYTE>(rop);
    if (dstRect == nullptr) {
        return FALSE;
    }
    // ROPs 0x00 and 0xFF give black and white whatever the source holds, so the source is not
    // sent.
    if (src == nullptr || r == 0x00 || r == 0xFF) {
        return FillRoad(pdev, dst, clip, dstRect, brush, brushOrigin, rop);
    }
    const WORD kind = TransparentKind(rop);
    BrushState state{};
    // The chain stops at the first failure, before any image data is written. SourcePattern comes
    // first because it fills the state SourceBrush sends.
    if (!SourcePattern(pdev, dst, brush, brushOrigin, kind, &state) ||
        !GrSetBkMode(pdev, static_cast<BYTE>(kind)) ||
        !GrSetRop(pdev, rop == 0xCCAA && mask == nullptr ? 0xCC : r) ||
        !SourceBrush(pdev, brush, &state) || GrApplyClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrBlitImage(pdev, xlate, src, brushOrigin, dstRect, srcPoint, mask, maskPoint, rop);
}

BOOL DrvStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjust, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect,
                   POINTL* maskPoint, ULONG mode) {
    Pdev* pdev = GrSurfacePdev(dst);
    BOOL result = FALSE;
    if (Open(pdev, &result) != Opening::Go) {
        return result;
    }
    COLORADJUSTMENT fallback = kDefaultAdjustment;
    if (pdev->imagePrint != 0) {
        // A black-and-white device gets HALFTONE whatever mode was asked for, so that colours
        // become dot patterns.
        return EngStretchBlt(dst, src, mask, clip, xlate, adjust, htOrigin, dstRect, srcRect,
                             maskPoint, GrIsMonochrome(pdev) ? HALFTONE : mode);
    }
    if (src == nullptr || src->iType != STYPE_BITMAP) {
        return FALSE;
    }
    if (pdev->monoDeviceSurface != 0 && GrIsMonochrome(pdev)) {
        return EngStretchBlt(dst, src, mask, clip, xlate, adjust != nullptr ? adjust : &fallback,
                             htOrigin, dstRect, srcRect, maskPoint, HALFTONE);
    }
    // A plain copy reads no brush, so the clip and the ROP are the only state sent.
    if (GrApplyClip(pdev, clip) == -1 || !GrSetRop(pdev, 0xCC)) {
        return FALSE;
    }
    return GrStretchImage(pdev, xlate, src, adjust, htOrigin, dstRect, srcRect, mask, maskPoint,
                          mask != nullptr ? 0xCCAA : 0xCCCC);
}

// Like DrvBitBlt with a source, but scaled. The halftone origin also serves as the brush origin,
// and the stretch mode is not used.
BOOL DrvStretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect,
                      POINTL* maskPoint, ULONG, BRUSHOBJ* brush, DWORD rop) {
    Pdev* pdev = GrSurfacePdev(dst);
    BOOL result = FALSE;
    if (Open(pdev, &result) != Opening::Go) {
        return result;
    }
    if (src == nullptr || src->iType != STYPE_BITMAP) {
        return FALSE;
    }
    const WORD kind = TransparentKind(rop);
    BrushState state{};
    if (!GrSetBkMode(pdev, static_cast<BYTE>(kind)) ||
        !SourcePattern(pdev, dst, brush, htOrigin, kind, &state) ||
        !SourceBrush(pdev, brush, &state) ||
        !GrSetRop(pdev, rop == 0xCCAA && mask == nullptr ? 0xCC : static_cast<BYTE>(rop)) ||
        GrApplyClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrStretchImage(pdev, xlate, src, adjust, htOrigin, dstRect, srcRect, mask, maskPoint,
                          rop);
}

BOOL DrvCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                 POINTL* srcPoint) {
    // Tested before the shared opening, so this case is answered without looking at the Pdev.
    if (src != nullptr && src->iType != STYPE_BITMAP) {
        // From the device surface itself: the area becomes white.
        return EngEraseSurface(dst, dstRect, 0xFFFFFFFFu);
    }
    if (dst == nullptr || dst->iType != STYPE_DEVICE) {
        return FALSE;
    }
    Pdev* pdev = GrSurfacePdev(dst);
    BOOL result = FALSE;
    if (Open(pdev, &result) != Opening::Go) {
        return result;
    }
    // Copies replace the destination, hence 0xCC; as in DrvStretchBlt, no brush record is needed.
    if (!GrSetRop(pdev, 0xCC) || GrApplyClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrCopyImage(pdev, xlate, src, srcPoint, dstRect);
}

} // extern "C"
