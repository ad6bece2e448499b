// Text output: each string of a page as device text (string records), as
// outlines (text-box records with path data) or as downloaded glyphs.
#pragma once

#include "graphics/gr_font_select.h"
#include "graphics/gr_font_selection.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_types.h"

struct Pdev;

// The em, ascent and descent of the font in device pixels under its transform.
TextMetrics GrComputeTextMetrics(const IFIMETRICS* ifi, const XFORML* transform);

BOOL GrWriteStringRecords(Pdev* pdev, FONTOBJ* font, STROBJ* str, const TextMetrics* metrics,
                          LONG ascent, const FontSelection* selection);
// positions: the glyphs' points (cGlyphs of them), or null to enumerate them.
BOOL GrWriteTextBoxes(Pdev* pdev, STROBJ* str, const TextMetrics* metrics, LONG ascent,
                      const FontSelection* selection, const POINTL* positions);
BOOL GrWriteGlyphPath(Pdev* pdev, FONTOBJ* font, STROBJ* str);
BOOL GrDrawDownloadedText(Pdev* pdev, FONTOBJ* font, STROBJ* str, const TextMetrics* metrics,
                          LONG ascent, LONG descent, const XFORML* transform,
                          const FontSelection* selection);
BOOL GrDownloadGlyphsEach(Pdev* pdev, FONTOBJ* font, STROBJ* str, const TextMetrics* metrics,
                          LONG ascent, LONG descent, BOOL useCache, const FontSelection* selection);
BOOL GrDefineGlyph(Pdev* pdev, FONTOBJ* font, STROBJ* str, const FontSelection* selection);
BOOL GrDownloadGlyphString(Pdev* pdev, FONTOBJ* font, STROBJ* str, const TextMetrics* metrics,
                           LONG ascent, LONG descent, const FontSelection* selection);

// The glyph positions of a string (from pgp, or enumerated) into a pool
// array of cGlyphs points; the points a short enumeration leaves are those
// of the last glyph.  Null when the pool is exhausted.
POINTL* GrCollectGlyphPositions(Pdev* pdev, STROBJ* str);
// Calls fn(glyph, i) for every glyph of the string, batch by batch, with i
// counting over the whole string (never past cGlyphs); stops at a FALSE.
template <typename Fn> BOOL GrForEachGlyph(STROBJ* str, Fn fn) {
    STROBJ_vEnumStart(str);
    ULONG i = 0;
    BOOL more = TRUE;
    while (more && i < str->cGlyphs) {
        ULONG count = 0;
        GLYPHPOS* batch = nullptr;
        more = STROBJ_bEnum(str, &count, &batch);
        if (batch == nullptr) {
            break;
        }
        for (ULONG k = 0; k < count && i < str->cGlyphs; ++k, ++i) {
            if (!fn(&batch[k], i)) {
                return FALSE;
            }
        }
    }
    return TRUE;
}

// Where glyph i stands: fixed-pitch strings with default placement step
// from the first glyph by ulCharInc (along x when horizontal, else y);
// others stand at their own position.
POINTL GrGlyphPoint(const STROBJ* str, ULONG i, POINTL first, POINTL own);
// The code of glyph i: its character, or 0 when the string has none.
WORD GrGlyphCode(const STROBJ* str, ULONG i);
