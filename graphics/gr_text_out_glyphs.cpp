// Downloaded glyphs: the bitmaps the engine rasterised, sent once per page
// and font (record 84, then positions in record 85), or one glyph record per
// glyph (83 naming a cached glyph or carrying one, 87 outside the cache).
// Bitmaps go run-length compressed when that fits in their raw size.
#include "graphics/gr_font_select.h"
#include "graphics/gr_font_selection.h"
#include "graphics/gr_geometry.h"
#include "graphics/gr_glyph.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_record_bytes.h"
#include "graphics/gr_records.h"
#include "graphics/gr_text_out.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstdint>
#include <cstring>

namespace {

// Flags picks this bit or the next one for a whole string, never both, and the glyph records and
// the positions record take the same value.
constexpr BYTE kGlyphFlagIndices = 4;
constexpr BYTE kGlyphFlagCharacters = 8;
// Added only to a record that names a glyph already in the cache and so carries no bitmap.
constexpr BYTE kGlyphFlagCached = 0x40;
// Largest bitmap taken from the engine (raw bytes).
constexpr std::uint64_t kGlyphBitmapMax = 0x1000000;

// Tested once per string, because the accelerator flag holds for all of its glyphs.
BYTE Flags(const STROBJ* str) {
    return (str->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 ? kGlyphFlagIndices : kGlyphFlagCharacters;
}

// The bitmap of a glyph, or null when the engine cannot deliver it.
GLYPHBITS* Bitmap(FONTOBJ* font, GLYPHPOS* glyph) {
    // The engine takes an array of handles; the local copy serves as an array of one.
    HGLYPH hg = glyph->hg;
    GLYPHDATA* data = nullptr;
    // The glyph data stays the engine's, so nothing here frees it, and callers finish with the
    // bits before they ask for the next glyph.
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&data)) == 0 ||
        data == nullptr) {
        return nullptr;
    }
    GLYPHBITS* bits = data->gdf.pgb;
    // Pack casts both sizes to unsigned 64-bit values, where -1 would become a huge count, so
    // negative sizes stop here. A size of zero passes and is an empty glyph.
    if (bits == nullptr || bits->sizlBitmap.cx < 0 || bits->sizlBitmap.cy < 0) {
        return nullptr;
    }
    return bits;
}

// A glyph's bitmap ready for a record: packed into a pool buffer of the raw
// length rounded up to 4 when that fits, raw otherwise.
struct PackedGlyph {
    // Pack sets this before it allocates, so the destructor has a pool whenever there is a buffer.
    Pdev* pdev = nullptr;
    BYTE* buffer = nullptr;
    // The data length rounded up to 4, while dataLength counts the bytes of the bitmap alone.
    DWORD bufferLength = 0;
    DWORD dataLength = 0;
    BYTE compression = kGlyphRaw;
    // Gives the buffer back on every way out of the callers' lambdas, their early returns
    // included.
    ~PackedGlyph() {
        if (buffer != nullptr) {
            GrPoolFree(pdev->pool, buffer);
        }
    }
};

// FALSE when the pool has no room for the buffer (or the bitmap is absurd).
bool Pack(Pdev* pdev, const GLYPHBITS* bits, PackedGlyph* out) {
    // Rows are one bit per pixel in whole bytes: 17 pixels take (17 + 7) / 8 = 3 bytes, and 20
    // such rows make 60 raw bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bits->sizlBitmap.cx) + 7) / 8;
    const std::uint64_t raw = rowBytes * static_cast<std::uint64_t>(bits->sizlBitmap.cy);
    // Compared in 64 bits, before the cast to DWORD below could cut a large product down to a
    // small one.
    if (raw > kGlyphBitmapMax) {
        return false;
    }
    const DWORD capacity = GrRound4(static_cast<DWORD>(raw));
    out->pdev = pdev;
    // An empty bitmap still gets 4 bytes, so a null buffer means only that the pool had no room.
    // Its bufferLength stays 0, which is how DefineGlyphs knows it.
    out->buffer = static_cast<BYTE*>(GrPoolAlloc(pdev->pool, capacity != 0 ? capacity : 4));
    if (out->buffer == nullptr) {
        return false;
    }
    // The length given to the record is rounded up and can reach past the data; clearing keeps old
    // pool contents out of those bytes.
    std::memset(out->buffer, 0, capacity != 0 ? capacity : 4);
    const ULONG packed =
        GrPackGlyphChecked(pdev, bits->aj, out->buffer, capacity,
                           static_cast<ULONG>(bits->sizlBitmap.cy), static_cast<ULONG>(rowBytes));
    // Zero means the packed form did not fit. The raw rows then overwrite whatever the attempt
    // left in the buffer.
    if (packed != 0) {
        out->compression = kGlyphPacked;
        out->dataLength = packed;
        // With 45 packed bytes, dataLength is 45 and bufferLength 48.
        out->bufferLength = GrRound4(packed);
    } else {
        std::memcpy(out->buffer, bits->aj, static_cast<SIZE_T>(raw));
        out->compression = kGlyphRaw;
        out->dataLength = static_cast<DWORD>(raw);
        out->bufferLength = capacity;
    }
    return true;
}

// First pass of a string sent by positions: every glyph with a bitmap must be known to the device
// before the positions record names it by code. On FALSE the glyphs handled so far stay in the
// cache, and the caller has to clear it.
BOOL DefineGlyphs(Pdev* pdev, FONTOBJ* font, STROBJ* str, const FontSelection* selection) {
    const BYTE flags = Flags(str);
    // Read once, as this pass does not clear the cache itself; GrDownloadGlyphsEach can, and so
    // reads it again for each glyph.
    const WORD generation = pdev->glyphCacheGeneration;
    return GrForEachGlyph(str, [&](GLYPHPOS* glyph, ULONG i) -> BOOL {
        GLYPHBITS* bits = Bitmap(font, glyph);
        // No bitmap is not a failure: the positions pass skips the same glyph and leaves it a zero
        // step.
        if (bits == nullptr) {
            return TRUE;
        }
        const WORD code = GrGlyphCode(str, i);
        const ULONG bucket = GrGlyphCacheHash(font->iUniq, generation, code);
        // A code that occurs twice in the string is sent at its first place and found here at the
        // second.
        if (GrFindCachedGlyph(pdev, bucket, font->iUniq, generation, code, selection->codeKind)) {
            return TRUE;
        }
        PackedGlyph packed;
        if (!Pack(pdev, bits, &packed)) {
            return FALSE;
        }
        // An empty glyph has nothing to define; a glyph whose record is lost
        // would be named in the positions without the device knowing it.
        if (packed.bufferLength != 0 &&
            GrWriteGlyphDataRecord(
                &pdev->channel, flags, code, static_cast<DWORD>(bits->sizlBitmap.cx),
                static_cast<DWORD>(bits->sizlBitmap.cy), packed.buffer, packed.bufferLength,
                packed.dataLength, packed.compression) == nullptr) {
            return FALSE;
        }
        // Without a cache entry the pass fails, and GrDownloadGlyphString sends the string again
        // without the cache.
        return GrAddCachedGlyph(pdev, bucket, font->iUniq, generation, code, selection->codeKind) !=
               nullptr;
    });
}

} // namespace

// Every glyph gets a record with its own place, so steps of any size and turned text can be drawn.
// useCache governs the lookup, the kind of record and whether the glyph is remembered.
BOOL GrDownloadGlyphsEach(Pdev* pdev, FONTOBJ* font, STROBJ* str, const TextMetrics*, LONG ascent,
                          LONG, BOOL useCache, const FontSelection* selection) {
    const BYTE flags = Flags(str);
    int angle = selection->escapement % 360;
    // The remainder keeps the sign of the escapement: -90 becomes 270, while 450 is already 90.
    angle = angle < 0 ? angle + 360 : angle;
    const std::int64_t sine = GrSin(angle);
    const std::int64_t cosine = GrCos(angle);
    return GrForEachGlyph(str, [&](GLYPHPOS* glyph, ULONG i) -> BOOL {
        GLYPHBITS* bits = Bitmap(font, glyph);
        if (bits == nullptr) {
            return TRUE; // left out
        }
        const LONG x = glyph->ptl.x, y = glyph->ptl.y;
        // The bitmap's corner is the glyph's point plus its origin: point (100, 200) with origin
        // (2, -10) and an 8 by 12 bitmap gives the box (102, 190, 110, 202).
        const LONG ox = x + bits->ptlOrigin.x, oy = y + bits->ptlOrigin.y;
        const RECTL box{ox, oy, ox + bits->sizlBitmap.cx, oy + bits->sizlBitmap.cy};
        // Moves the point back by the ascent along the turned upright. Sine and cosine count 16384
        // as one: at angle 0 an ascent of 30 lowers y by 30, at 90 it lowers x by 30. The products
        // are 64-bit and cannot overflow.
        const LONG anchorX = static_cast<LONG>(x - ((ascent * sine) >> 14));
        const LONG anchorY = static_cast<LONG>(y - ((ascent * cosine) >> 14));
        const WORD code = GrGlyphCode(str, i);
        // Read for each glyph, because an earlier one may have cleared the cache and moved the
        // generation on.
        const WORD generation = pdev->glyphCacheGeneration;
        const ULONG bucket = GrGlyphCacheHash(font->iUniq, generation, code);
        const auto cx = static_cast<DWORD>(bits->sizlBitmap.cx);
        const auto cy = static_cast<DWORD>(bits->sizlBitmap.cy);
        // A hit sends no bitmap: null data, zero lengths and the cached flag tell the device to
        // use the one it holds.
        if (useCache &&
            GrFindCachedGlyph(pdev, bucket, font->iUniq, generation, code, selection->codeKind)) {
            GrWriteGlyphRecord(&pdev->channel, TRUE, &box, flags | kGlyphFlagCached, code, anchorX,
                               anchorY, ox, oy, cx, cy, nullptr, 0, 0, kGlyphRaw);
            return TRUE;
        }
        PackedGlyph packed;
        // One retry after the cache has given up its pool memory. A failed Pack leaves no buffer
        // behind, so packing into the same object again leaks nothing. A bitmap over the size
        // limit fails both times.
        if (!Pack(pdev, bits, &packed)) {
            GrClearGlyphCache(pdev); // gives its entries back to the pool
            if (!Pack(pdev, bits, &packed)) {
                return FALSE;
            }
        }
        const BYTE* record = GrWriteGlyphRecord(
            &pdev->channel, useCache, &box, flags, code, anchorX, anchorY, ox, oy, cx, cy,
            packed.buffer, packed.bufferLength, packed.dataLength, packed.compression);
        // Only a glyph the device received is named later.
        const WORD now = pdev->glyphCacheGeneration; // moved on if the cache was cleared
        // The bucket is computed again from the current generation; the one above may belong to a
        // generation that the retry ended.
        if (useCache && record != nullptr &&
            GrAddCachedGlyph(pdev, GrGlyphCacheHash(font->iUniq, now, code), font->iUniq, now, code,
                             selection->codeKind) == nullptr) {
            // The glyph has already gone out with its bitmap, so a full pool costs only the cache,
            // and the string goes on.
            GrClearGlyphCache(pdev);
        }
        return TRUE;
    });
}

BOOL GrDefineGlyph(Pdev* pdev, FONTOBJ* font, STROBJ* str, const FontSelection* selection) {
    return DefineGlyphs(pdev, font, str, selection);
}

BOOL GrDownloadGlyphString(Pdev* pdev, FONTOBJ* font, STROBJ* str, const TextMetrics* metrics,
                           LONG ascent, LONG descent, const FontSelection* selection) {
    // Definitions carry no place on the page, so starting the string over after a partial first
    // pass draws nothing twice.
    if (!GrDefineGlyph(pdev, font, str, selection)) {
        GrClearGlyphCache(pdev);
        return GrDownloadGlyphsEach(pdev, font, str, metrics, ascent, descent, FALSE, selection);
    }
    const ULONG n = str->cGlyphs;
    // One entry more than needed keeps the size above zero for an empty string.
    auto* entries = static_cast<GlyphPositionEntry*>(
        GrPoolAlloc(pdev->pool, (static_cast<SIZE_T>(n) + 1) * sizeof(GlyphPositionEntry)));
    if (entries == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Entry 0 and glyphs without a bitmap are never given a step below and rely on these zeros.
    std::memset(entries, 0, (static_cast<SIZE_T>(n) + 1) * sizeof(GlyphPositionEntry));
    // Stands as the starting point, and as the base of the first step, when glyph 0 has no bitmap.
    POINTL start{str->rclBkGround.left, str->rclBkGround.top};
    POINTL last = start;
    POINTL first{};
    bool far = false;
    GrForEachGlyph(str, [&](GLYPHPOS* glyph, ULONG i) -> BOOL {
        // Kept before the bitmap test, since GrGlyphPoint needs the first point even when glyph 0
        // itself is skipped.
        if (i == 0) {
            first = glyph->ptl;
        }
        GLYPHBITS* bits = Bitmap(font, glyph);
        if (bits == nullptr) {
            return TRUE; // a zero step
        }
        // Steps run between bitmap corners, not glyph points. Points (100, 50) and (112, 50) with
        // origins (2, -10) and (1, -8) give corners (102, 40) and (113, 42), so the step is (11,
        // 2).
        POINTL p = GrGlyphPoint(str, i, first, glyph->ptl);
        p.x += bits->ptlOrigin.x;
        p.y += bits->ptlOrigin.y;
        if (i == 0) {
            start = p;
        } else {
            // Widened before subtracting, so points far apart cannot overflow the difference.
            const std::int64_t dx = std::int64_t{p.x} - last.x, dy = std::int64_t{p.y} - last.y;
            if (dx > 32767 || dx < -32767 || dy > 32767 || dy < -32767) {
                // Tells this stop apart from a normal end, as the result of the enumeration is not
                // looked at.
                far = true;
                return FALSE;
            }
            entries[i].dx = static_cast<SHORT>(dx);
            entries[i].dy = static_cast<SHORT>(dy);
        }
        // Not reached for a skipped glyph, so the next step covers the gap and the sum of the
        // steps stays right.
        last = p;
        return TRUE;
    });
    BOOL ok = FALSE;
    if (far) {
        // Steps a positions record cannot carry: every glyph with its own
        // place (the glyphs are defined, so these name them).
        ok = GrDownloadGlyphsEach(pdev, font, str, metrics, ascent, descent, TRUE, selection);
    } else {
        // Filled by index rather than in the enumeration, so glyphs without a bitmap get their
        // code too.
        for (ULONG i = 0; i < n; ++i) {
            entries[i].code = GrGlyphCode(str, i);
        }
        ok = GrWriteGlyphPositionsRecord(&pdev->channel, &str->rclBkGround, Flags(str), start.x,
                                         start.y, entries, n) != nullptr;
    }
    // Both branches come through here, so the entries are freed whichever record was written.
    GrPoolFree(pdev->pool, entries);
    return ok;
}

BOOL GrDrawDownloadedText(Pdev* pdev, FONTOBJ* font, STROBJ* str, const TextMetrics* metrics,
                          LONG ascent, LONG descent, const XFORML* transform,
                          const FontSelection* selection) {
    // Only the signs matter below: 1 and -1 count as mirrored, -1 and -1 (a half turn) do not, and
    // a factor that scales to 0 counts as neither sign.
    const int m11 = GrScaleFloat(transform->eM11, 5000);
    const int m22 = GrScaleFloat(transform->eM22, 5000);
    const bool mirrored = (m11 > 0 && m22 < 0) || (m11 < 0 && m22 > 0);
    const BOOL useCache =
        !(GrIsEudcFace(selection->familyName) || GrIsEudcFace(selection->faceName) || mirrored);
    // The positions record serves only upright, horizontal text whose glyphs may be cached. Turned
    // or vertical text goes glyph by glyph but still uses the cache if its face and transform
    // allow it.
    if (!useCache || selection->escapement != 0 || (str->flAccel & SO_VERTICAL) != 0) {
        return GrDownloadGlyphsEach(pdev, font, str, metrics, ascent, descent, useCache, selection);
    }
    return GrDownloadGlyphString(pdev, font, str, metrics, ascent, descent, selection);
}
