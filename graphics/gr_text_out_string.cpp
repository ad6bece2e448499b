// Device text: string records with the codes and their advances along the
// baseline, and text-box records, one per glyph, where the advances do not
// fit a string record (turned text, glyphs off the line, far jumps).
#include "graphics/gr_font_selection.h"
#include "graphics/gr_text_out.h"

#include "graphics/gr_geometry.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstdint>

namespace {

// The largest advance a string record carries (a signed 16-bit value).
constexpr std::int64_t kAdvanceMax = 32767;

// Owns one pool block and frees it on every return; a null block, from a failed allocation, is
// allowed.
struct PoolArray {
    Pdev* pdev;
    void* block = nullptr;
    ~PoolArray() {
        if (block != nullptr) {
            GrPoolFree(pdev->pool, block);
        }
    }
};

} // namespace

BOOL GrWriteStringRecords(Pdev* pdev, FONTOBJ*, STROBJ* str, const TextMetrics* metrics,
                          LONG ascent, const FontSelection* selection) {
    const ULONG n = str->cGlyphs;
    // Must come first: further down n - 1 indexes the last advance and would wrap for an empty
    // string.
    if (n == 0) {
        return TRUE;
    }
    PoolArray codes{pdev, GrPoolAlloc(pdev->pool, static_cast<SIZE_T>(n) * sizeof(WORD))};
    if (codes.block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto* code = static_cast<WORD*>(codes.block);
    for (ULONG i = 0; i < n; ++i) {
        code[i] = GrGlyphCode(str, i);
    }
    const RECTL& background = str->rclBkGround;
    // Fixed pitch needs no glyph positions: one advance stands for the whole string, which starts
    // at the background's corner.
    if ((str->flAccel & SO_FLAG_DEFAULT_PLACEMENT) != 0 && str->ulCharInc != 0 &&
        str->ulCharInc <= kAdvanceMax) {
        SHORT advance = static_cast<SHORT>(str->ulCharInc);
        // The limit of 32767 tested above means the negated value fits as well: 12 becomes -12.
        if ((str->flAccel & SO_REVERSED) != 0) {
            advance = static_cast<SHORT>(-advance);
        }
        return GrWriteStringRecord(&pdev->channel, &background, background.left, background.top,
                                   code, &advance, n, 1) != nullptr;
    }
    const bool vertical = (str->flAccel & SO_VERTICAL) != 0;
    // Turned text, or text flagged neither vertical nor horizontal, has no single axis to measure
    // advances along.
    if (selection->escapement != 0 || (!vertical && (str->flAccel & SO_HORIZONTAL) == 0)) {
        return GrWriteTextBoxes(pdev, str, metrics, ascent, selection, nullptr);
    }
    // Both blocks are requested before either is tested; if one fails, the destructor returns the
    // other.
    PoolArray positions{pdev, GrCollectGlyphPositions(pdev, str)};
    PoolArray advances{pdev, GrPoolAlloc(pdev->pool, static_cast<SIZE_T>(n) * sizeof(SHORT))};
    if (positions.block == nullptr || advances.block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const auto* p = static_cast<const POINTL*>(positions.block);
    auto* advance = static_cast<SHORT*>(advances.block);
    for (ULONG i = 0; i + 1 < n; ++i) {
        // Vertical text must keep its x and horizontal text its y. Points (10, 50), (22, 50), (31,
        // 50) pass and give the advances 12, 9 and 0.
        const bool onLine = vertical ? p[i + 1].x == p[i].x : p[i + 1].y == p[i].y;
        const std::int64_t step =
            vertical ? std::int64_t{p[i + 1].y} - p[i].y : std::int64_t{p[i + 1].x} - p[i].x;
        // One misfit turns the whole string into boxes. No record has been written yet, so nothing
        // appears twice, and passing p saves a second enumeration.
        if (!onLine || step > kAdvanceMax || step < -kAdvanceMax) {
            return GrWriteTextBoxes(pdev, str, metrics, ascent, selection, p);
        }
        advance[i] = static_cast<SHORT>(step);
    }
    // The last glyph has no successor to measure to.
    advance[n - 1] = 0;
    // The points lie on the baseline; taking off the ascent gives the top, as the boxes do for
    // unturned text.
    return GrWriteStringRecord(&pdev->channel, &background, p[0].x, p[0].y - ascent, code, advance,
                               n, n) != nullptr;
}

// A caller's positions must hold cGlyphs points and remain the caller's; only an array collected
// here is freed here.
BOOL GrWriteTextBoxes(Pdev* pdev, STROBJ* str, const TextMetrics* metrics, LONG ascent,
                      const FontSelection* selection, const POINTL* positions) {
    PoolArray own{pdev};
    if (positions == nullptr) {
        own.block = GrCollectGlyphPositions(pdev, str);
        if (own.block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        positions = static_cast<const POINTL*>(own.block);
    }
    // Brings the angle into 0 to 359, so -90 becomes 270.
    int angle = selection->escapement % 360;
    angle = angle < 0 ? angle + 360 : angle;
    const std::int64_t sine = GrSin(angle);
    const std::int64_t cosine = GrCos(angle);
    for (ULONG k = 0; k < str->cGlyphs; ++k) {
        // With an escapement of 90 and an ascent of 20, x drops by 20 and y stays.
        const LONG x = static_cast<LONG>(positions[k].x - ((ascent * sine) >> 14));
        const LONG y = static_cast<LONG>(positions[k].y - ((ascent * cosine) >> 14));
        const RECTL box{x, y, x + metrics->emWidth, y + metrics->emHeight};
        // Boxes written before a failure stay in the channel.
        if (GrWriteTextBoxRecord(&pdev->channel, &box, x, y, GrGlyphCode(str, k)) == nullptr) {
            return FALSE;
        }
    }
    return TRUE;
}
