// Vector drawing: the pen (width, dash mask, cap and join) and its per-page
// cache, the brush and mix set-up shared by the drawing hooks, the clip the
// device holds, and paths written as path records in the engine's 28.4
// fixed-point coordinates.
#pragma once

#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_types.h"

struct Pdev;
struct ClipCache;

// A pen as the device draws it.
struct PenState {
    WORD reserved;    // 0
    WORD styleUnit;   // pixels per bit of the dash mask
    WORD join;        // 0 round, 1 bevel, 2 miter
    WORD cap;         // 0 round, 1 butt, 2 square
    WORD width;       // pixels
    WORD styleOffset; // start of the dash pattern in 1/32 of its length
    DWORD miterLimit; // 8.8 fixed point
    DWORD styleMask;  // first dash in the most significant bit; 0xFFFFFFFF solid
    DWORD colour;     // the pen brush's iSolidColor
};

// Uses of a path record (bits 0-2 of byte 2).
enum : BYTE {
    kPathStroke = 0,
    kPathFillAlternate = 1,
    kPathFillWinding = 2,
    kPathStrokeFillAlternate = 3,
    kPathStrokeFillWinding = 4,
    kPathClip = 5,
};
constexpr BYTE kPathFlagClosed = 0x08;
constexpr BYTE kPathFlagSubpaths = 0x10;
constexpr DWORD kPathHeaderBytes = 28;
// Room reserved per curve of a path (and once more for the start points).
constexpr DWORD kPathBytesPerCurve = 40;

// Pen.
DWORD GrTransformScale(XFORMOBJ* xform);
BOOL GrRealizeLineAttrs(Pdev* pdev, const LINEATTRS* line, DWORD colour, XFORMOBJ* xform,
                        PenState* pen, BOOL* geometric);
BOOL GrUpdatePenState(Pdev* pdev, const PenState* pen);
void GrInvalidatePenCache(Pdev* pdev);

// Brush and mix.
RealizedBrush* GrGetDrawBrush(Pdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, const POINTL* origin);
BOOL GrSetMixState(Pdev* pdev, MIX mix, BrushState* out, DWORD thirdColourFlag);
void GrSwapRedBlue(DWORD* colour);
void GrSwapBrushColors(BrushState* brush);

// Clip.  GrApplyClip answers a non-zero token, 0 (no clip) or -1 (failure).
LONG_PTR GrApplyClip(Pdev* pdev, CLIPOBJ* clip);
ClipCache* GrCreateClipCache(Pdev* pdev);
void GrResetClipCache(ClipCache* cache);
LONG_PTR GrLookupClipCache(const ClipCache* cache, LONG clipId, DWORD complexity,
                           const RECTL* rectangle);
void GrStoreClipCache(ClipCache* cache, LONG clipId, LONG_PTR token, DWORD complexity,
                      const RECTL* rectangle);
void GrFreeClipCache(Pdev* pdev, ClipCache* cache);

// Paths.  A path the writers refuse (a curve run not a multiple of three, or
// more data than its curve count announced) leaves nothing in the stream.
BYTE* GrReservePathRecord(Pdev* pdev, ULONG curves, DWORD* size);
// A pool block for the outline data of a glyph of that many curves.
BYTE* GrAllocPathBuffer(Pdev* pdev, ULONG curves, DWORD* size);
BYTE* GrWritePathRecord(Pdev* pdev, PATHOBJ* path, BYTE use);
BYTE* GrEncodePathRecord(Pdev* pdev, PATHOBJ* path, BYTE use);
// The data of one glyph outline for a text-box record: a u32 data-word count
// and the subpaths, every point moved by (dx, dy), into at most capacity
// bytes.  Bytes written (a multiple of 4), or 0.
DWORD GrWriteGlyphPathRecord(Pdev* pdev, PATHOBJ* path, BOOL* closed, BYTE* buffer, DWORD capacity,
                             LONG dx, LONG dy);

// The drawing work of the path hooks.
BOOL GrStrokePathCore(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                      BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL GrFillPathCore(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                    POINTL* brushOrigin, MIX mix, FLONG options);
BOOL GrFillThenStroke(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                      BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin,
                      MIX mix, FLONG options);
