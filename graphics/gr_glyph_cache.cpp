// The per-page cache of downloaded glyphs: 1024 buckets of chains of
// entries from the Pdev's pool, keyed by font, generation, code and code
// kind.  Clearing it moves the generation on.
#include "graphics/gr_glyph.h"

#include "graphics/gr_pdev.h"

// The mask can stand in for a modulo because the bucket count is a power of two: 1000 + 1 + 65 =
// 1066 gives bucket 42.
ULONG GrGlyphCacheHash(DWORD fontId, WORD generation, WORD code) {
    return (fontId + generation + code) & (kGlyphCacheBuckets - 1);
}

// Compares the whole key, since different keys with the same sum share a bucket.
BOOL GrFindCachedGlyph(const Pdev* pdev, ULONG bucket, DWORD fontId, WORD generation, WORD code,
                       BYTE codeKind) {
    if (bucket >= kGlyphCacheBuckets) {
        return FALSE;
    }
    for (const GlyphCacheEntry* e = pdev->glyphCache[bucket]; e != nullptr; e = e->next) {
        if (e->fontId == fontId && e->generation == generation && e->code == code &&
            e->codeKind == codeKind) {
            return TRUE;
        }
    }
    return FALSE;
}

// Appends without looking for a duplicate, so look the glyph up first, with the same bucket. Null
// when the pool gives no entry.
GlyphCacheEntry* GrAddCachedGlyph(Pdev* pdev, ULONG bucket, DWORD fontId, WORD generation,
                                  WORD code, BYTE codeKind) {
    if (bucket >= kGlyphCacheBuckets) {
        return nullptr;
    }
    auto* entry = static_cast<GlyphCacheEntry*>(GrPoolAlloc(pdev->pool, sizeof(GlyphCacheEntry)));
    if (entry == nullptr) {
        return nullptr;
    }
    *entry = GlyphCacheEntry{fontId, generation, code, nullptr, codeKind};
    // Walks the links themselves, so an empty bucket needs no case of its own.
    GlyphCacheEntry** link = &pdev->glyphCache[bucket];
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    *link = entry;
    return entry;
}

BOOL GrClearGlyphCache(Pdev* pdev) {
    for (GlyphCacheEntry*& head : pdev->glyphCache) {
        while (head != nullptr) {
            // Read before the entry goes back to the pool.
            GlyphCacheEntry* next = head->next;
            GrPoolFree(pdev->pool, head);
            head = next;
        }
    }
    // Wraps from 65535 to 0, which cannot revive old entries because the chains are already empty.
    pdev->glyphCacheGeneration = static_cast<WORD>(pdev->glyphCacheGeneration + 1);
    return TRUE;
}
