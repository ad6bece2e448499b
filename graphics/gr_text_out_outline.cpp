// Outlines: every glyph of the string as a text-box record whose path data
// is the glyph's outline, relative to the box's left and top.
#include "graphics/gr_text_out.h"

#include "graphics/gr_path.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "platform/gdi/gdi_engine.h"

namespace {

// One glyph's text-box record; FALSE when the outline or the record fails.
BOOL WriteOutline(Pdev* pdev, FONTOBJ* font, GLYPHPOS* glyph, POINTL at, WORD code) {
    HGLYPH hg = glyph->hg;
    GLYPHDATA* data = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&data)) == 0 ||
        data == nullptr || data->gdf.ppo == nullptr) {
        return FALSE;
    }
    PATHOBJ* path = data->gdf.ppo;
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    const LONG left = at.x + (bounds.xLeft >> 4);
    const LONG top = at.y + (bounds.yTop >> 4);
    const RECTL box{left, top, left + ((bounds.xRight - bounds.xLeft) >> 4),
                    top + ((bounds.yBottom - bounds.yTop) >> 4)};
    DWORD size = 0;
    BYTE* buffer = GrAllocPathBuffer(pdev, path->cCurves, &size);
    if (buffer == nullptr) {
        return FALSE;
    }
    BOOL closed = FALSE;
    const DWORD length =
        GrWriteGlyphPathRecord(pdev, path, &closed, buffer, size, -bounds.xLeft, -bounds.yTop);
    BOOL ok = TRUE;
    if (length != 0) {
        ok = GrWriteTextBoxDataRecord(&pdev->channel, &box, left, top, code, buffer, length) !=
             nullptr;
    }
    GrPoolFree(pdev->pool, buffer);
    return ok;
}

} // namespace

BOOL GrWriteGlyphPath(Pdev* pdev, FONTOBJ* font, STROBJ* str) {
    POINTL first{};
    return GrForEachGlyph(str, [&](GLYPHPOS* glyph, ULONG i) -> BOOL {
        if (i == 0) {
            first = glyph->ptl;
        }
        return WriteOutline(pdev, font, glyph, GrGlyphPoint(str, i, first, glyph->ptl),
                            GrGlyphCode(str, i));
    });
}
