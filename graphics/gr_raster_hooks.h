// Clip regions written as clip-span records for the raster hooks.
#pragma once

#include "graphics/gr_stream.h"
#include "platform/gdi/gdi_types.h"

// Span flags of record 19.
constexpr BYTE kSpanFirst = 0x02;
constexpr BYTE kSpanFollowing = 0x04;
constexpr BYTE kSpanLast = 0x08;
constexpr BYTE kSpanLong = 0x10;
constexpr DWORD kSpansPerRecord = 2000;

// The clip region as rows of spans, in records of at most 2000 spans; the
// last record written, or null (nothing to write, or a failed write).
BYTE* GrWriteClipRects(OutputChannel* channel, CLIPOBJ* clip, const RECTL* target);
