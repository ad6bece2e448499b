// DrvTextOut: the clip, the opaque box and the text colour, the metrics of
// the font under its transform, the road the font selection decides, and
// the extra rectangles (underlines and strike-outs).
#include "graphics/gr_text_out.h"
#include "graphics/gr_font_select.h"
#include "graphics/gr_font_selection.h"
#include "graphics/gr_state_records.h"

#include "graphics/gr_brush.h"
#include "graphics/gr_geometry.h"
#include "graphics/gr_path.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstdint>

namespace {

// Turns a GDI text call into records: clip, opaque box, text colour, the string itself and then
// the extra rectangles. The order matters, since later output lies over earlier output and the
// brush set for the box must be replaced before the text. Metrics from the font's transform feed
// the font selection, whose result decides between device text and a path or downloaded glyphs. In
// image-print mode the engine draws the text instead. The glyph helpers give character codes and
// positions from the string object.
bool Empty(const RECTL& r) {
    return r.left == r.right || r.top == r.bottom;
}

// The text brush of a brush object: kind 1 with a solid colour, kind 2 with
// the colours of a realized pattern (white without one).
void TextBrush(Pdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, BrushState* state) {
    if (brush->iSolidColor != kBrushPatternColour) {
        state->kind = 1;
        state->foreground = brush->iSolidColor;
        state->background = 0xFFFFFF;
        return;
    }
    state->kind = 2;
    const RealizedBrush* realized = GrGetDrawBrush(pdev, surface, brush, nullptr);
    state->foreground = realized != nullptr ? realized->foreground : 0xFFFFFF;
    state->background = realized != nullptr ? realized->background : 0xFFFFFF;
}

// Completes a brush whose kind and colours are already set, then writes brush, background mode and
// ROP, stopping at the first failure. The kind doubles as the background mode: 1 is transparent, 2
// opaque. Just the low byte of the mix, the foreground ROP2, is used: 0x0D0D gives 13.
BOOL SetTextState(Pdev* pdev, BrushState* state, BRUSHOBJ* fore, MIX mix) {
    state->thirdColour = 0;
    state->hasThirdColour = 0;
    GrSwapBrushColors(state);
    state->usage = 2;
    state->hostIcm = fore != nullptr && (fore->flColorType & BR_HOST_ICM) != 0 ? 1 : 0;
    return GrSetBrush(pdev, state) && GrSetBkMode(pdev, static_cast<BYTE>(state->kind)) &&
           GrSetRop(pdev, GrRop2ToRop3(static_cast<BYTE>(mix & 0xFF)));
}

} // namespace

TextMetrics GrComputeTextMetrics(const IFIMETRICS* ifi, const XFORML* m) {
    // Sizes are carried in tenths and rounded here, so a scaled 1024 gives 102 and 1027 gives 103.
    const auto r = [](int v) { return (v + 5) / 10; };
    // Taking the length of a whole matrix row keeps the sizes right for rotated text, where one
    // element alone would shrink or vanish. The first row gives the em width, the second the em
    // height, ascent and descent.
    const auto h = [&](float a, float b, int n) {
        return GrIntHypot(r(GrScaleFloat(a, n)), r(GrScaleFloat(b, n)));
    };
    const int em10 = ifi->fwdUnitsPerEm * 10;
    const int asc10 = ifi->fwdWinAscender * 10;
    const int desc10 = ifi->fwdWinDescender * 10;
    TextMetrics t{};
    t.emWidth = h(m->eM11, m->eM12, em10);
    t.emHeight = h(m->eM21, m->eM22, em10);
    t.ascent = h(m->eM21, m->eM22, asc10);
    t.descent = h(m->eM21, m->eM22, desc10);
    return t;
}

WORD GrGlyphCode(const STROBJ* str, ULONG i) {
    // Glyph i is paired with character i of the original text; without that text, or past its end,
    // the code is 0.
    return str->pwszOrg != nullptr && i < str->cGlyphs ? static_cast<WORD>(str->pwszOrg[i]) : 0;
}

POINTL GrGlyphPoint(const STROBJ* str, ULONG i, POINTL first, POINTL own) {
    // Under default placement with a fixed advance the point is computed, not read from the glyph.
    // With first at (100, 50), an advance of 20 and i = 3 it is (160, 50) for horizontal text,
    // else (100, 110).
    if ((str->flAccel & SO_FLAG_DEFAULT_PLACEMENT) != 0 && str->ulCharInc != 0) {
        const LONG step = static_cast<LONG>(static_cast<std::int64_t>(i) * str->ulCharInc);
        return (str->flAccel & SO_HORIZONTAL) != 0 ? POINTL{first.x + step, first.y}
                                                   : POINTL{first.x, first.y + step};
    }
    return own;
}

// Returns an array from the Pdev's pool that passes to the caller, or null when the allocation
// fails. The extra element keeps the request above zero bytes for a string without glyphs.
POINTL* GrCollectGlyphPositions(Pdev* pdev, STROBJ* str) {
    const ULONG n = str->cGlyphs;
    auto* points = static_cast<POINTL*>(
        GrPoolAlloc(pdev->pool, (static_cast<SIZE_T>(n) + 1) * sizeof(POINTL)));
    if (points == nullptr) {
        return nullptr;
    }
    ULONG got = 0;
    // The engine may supply all positions at once through pgp; when that is null they have to be
    // enumerated.
    if (str->pgp != nullptr) {
        for (; got < n; ++got) {
            points[got] = str->pgp[got].ptl;
        }
    } else {
        GrForEachGlyph(str, [&](GLYPHPOS* glyph, ULONG) -> BOOL {
            points[got++] = glyph->ptl;
            return TRUE;
        });
    }
    // Fills any shortfall so that all n entries are set: with 3 positions for 5 glyphs, the last
    // two repeat the third. With none at all, the corner of the background rectangle stands in.
    for (ULONG k = got; k < n; ++k) {
        points[k] =
            got != 0 ? points[got - 1] : POINTL{str->rclBkGround.left, str->rclBkGround.top};
    }
    return points;
}

extern "C" {

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) {
    // Asks the engine to have glyphs as bitmaps rather than outlines.
    return FO_GLYPHBITS;
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* brushOrigin, MIX mix) {
    Pdev* pdev = pso != nullptr ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
    IFIMETRICS* ifi = font != nullptr ? FONTOBJ_pifi(font) : nullptr;
    if (str == nullptr || !GrIsValidPdev(pdev) || ifi == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The call reports success without drawing anything.
    if (pdev->hiddenFunc18 != 0) {
        return TRUE;
    }
    // Set when an earlier write to the output failed; drawing more could not reach the job.
    if ((pdev->flags & kPdevOutputFailed) != 0) {
        return FALSE;
    }
    if (pdev->imagePrint != 0) {
        POINTL zero{0, 0};
        return EngTextOut(pso, str, font, clip, extra, opaque, fore, back,
                          brushOrigin != nullptr ? brushOrigin : &zero, mix);
    }
    // The clip comes before the box, so that it is in place for everything this call draws.
    if (GrApplyClip(pdev, clip) == -1) {
        return FALSE;
    }
    // The box goes out before the glyphs, which would otherwise be covered by it.
    if (back != nullptr && opaque != nullptr && !Empty(*opaque)) {
        BrushState state{};
        GrSetMixState(pdev, mix, &state, 0);
        TextBrush(pdev, pso, back, &state);
        if (!SetTextState(pdev, &state, fore, mix) ||
            GrWriteRectRecord(&pdev->channel, opaque, opaque, kRectFilled) == nullptr) {
            return FALSE;
        }
    }
    if (fore == nullptr) {
        return FALSE;
    }
    {
        // The state is built afresh, since the box may have left the back brush's colours on the
        // page.
        BrushState state{};
        GrSetMixState(pdev, mix, &state, 0);
        // The brush is realized even for a solid colour, because the pattern state is written in
        // both cases; the colours below are then taken from the brush object or from the realized
        // pattern.
        const RealizedBrush* realized = GrGetDrawBrush(pdev, pso, fore, brushOrigin);
        if (realized == nullptr || !GrSetPatternBrush(pdev, realized)) {
            return FALSE;
        }
        const bool solid = fore->iSolidColor != kBrushPatternColour;
        state.kind = solid ? 1 : 2;
        state.foreground = solid ? fore->iSolidColor : realized->foreground;
        state.background = solid ? 0xFFFFFF : realized->background;
        if (!SetTextState(pdev, &state, fore, mix)) {
            return FALSE;
        }
    }
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
    XFORML transform{};
    if (xform == nullptr || XFORMOBJ_iGetXform(xform, &transform) == DDI_ERROR) {
        return FALSE;
    }
    const TextMetrics metrics = GrComputeTextMetrics(ifi, &transform);
    FontSelection selection{};
    BOOL ok = FALSE;
    // On this road, text that cannot be device text is written as a glyph path; the other road
    // draws it as downloaded text. Both selections must succeed before renderKind is read.
    if (pdev->textAsBitmap == 0 || pdev->printMethod == kGrPrintMethodNoDeviceFonts ||
        pdev->apiUse != 0 || pdev->coreHook != 0) {
        ok = GrSelectFont(pdev, str, font, clip, ifi, &transform, &metrics, &selection) &&
             (selection.renderKind == kRenderDeviceText
                  ? GrWriteStringRecords(pdev, font, str, &metrics, metrics.ascent, &selection)
                  : GrWriteGlyphPath(pdev, font, str));
    } else {
        ok = GrSelectFontEx(pdev, str, font, clip, ifi, &transform, &metrics, &selection);
        if (ok && selection.renderKind == kRenderDeviceText) {
            ok = GrWriteStringRecords(pdev, font, str, &metrics, metrics.ascent, &selection);
        } else if (ok) {
            ok = GrDrawDownloadedText(pdev, font, str, &metrics, metrics.ascent, metrics.descent,
                                      &transform, &selection);
        }
    }
    if (!ok) {
        return FALSE;
    }
    // The extra rectangles end with the first empty one; most strings have none.
    for (const RECTL* r = extra; r != nullptr && !Empty(*r); ++r) {
        if (GrWriteRectRecord(&pdev->channel, r, r, kRectFilled) == nullptr) {
            return FALSE;
        }
    }
    return TRUE;
}

} // extern "C"
