// Downloaded glyphs: the per-page cache of the glyphs the device already
// holds, and the run-length compression of glyph bitmaps.
#pragma once

#include "graphics/gr_font_select.h"
#include "platform/gdi/gdi_types.h"

struct Pdev;

constexpr ULONG kGlyphCacheBuckets = 1024;

// Compression kinds of a glyph bitmap.
constexpr BYTE kGlyphRaw = 0;
constexpr BYTE kGlyphPacked = 2;

struct GlyphCacheEntry {
    DWORD fontId; // the FONTOBJ's iUniq
    WORD generation;
    WORD code; // character, or glyph index
    GlyphCacheEntry* next;
    BYTE codeKind;
};

ULONG GrGlyphCacheHash(DWORD fontId, WORD generation, WORD code);
BOOL GrFindCachedGlyph(const Pdev* pdev, ULONG bucket, DWORD fontId, WORD generation, WORD code,
                       BYTE codeKind);
GlyphCacheEntry* GrAddCachedGlyph(Pdev* pdev, ULONG bucket, DWORD fontId, WORD generation,
                                  WORD code, BYTE codeKind);
// Returns every entry to the pool and moves the generation on.
BOOL GrClearGlyphCache(Pdev* pdev);

// Compresses length bytes of source into at most capacity bytes of
// destination: the compressed length, or -1 when it does not fit.
LONG GrPackGlyph(const BYTE* source, ULONG length, BYTE* destination, ULONG capacity);
// rows x bytesPerRow bytes of bits: the compressed length, or 0 when the
// glyph goes raw (it does not fit, or holds no ink).
ULONG GrPackGlyphChecked(Pdev* pdev, const BYTE* bits, BYTE* destination, ULONG capacity,
                         ULONG rows, ULONG bytesPerRow);
