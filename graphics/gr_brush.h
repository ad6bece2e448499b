// Pattern brushes as the device fills with them: 32 x 32 pixels, one bit per
// pixel with two colours or 24 bits per pixel.
#pragma once

#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_types.h"

struct Pdev;

constexpr DWORD kBrushPatternSide = 32;
constexpr DWORD kBrushPattern1Bytes = 32 * 4;   // 32 rows of 4 bytes
constexpr DWORD kBrushPattern24Bytes = 32 * 96; // 32 rows of 96 bytes

// iSolidColor of a brush that is a pattern rather than one colour.
constexpr ULONG kBrushPatternColour = 0xFFFFFFFF;

// 1 when the host does the brush's colour management (BR_HOST_ICM).
inline DWORD GrBrushHostIcm(const BRUSHOBJ* brush) {
    return brush != nullptr && (brush->flColorType & BR_HOST_ICM) != 0 ? 1 : 0;
}

#define DCR_SOLID 0u
#define DCR_DRIVER 1u
#define DCR_HALFTONE 2u

// The colour pattern of a pattern surface larger than 8 x 8, resampled by
// the engine into a square and repeated to 32 x 32 (96 x 32 bytes, top row
// first).  FALSE for an 8 x 8 pattern or when the resampling fails.
BOOL GrStretchPattern(Pdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out);
// Whether 64 pixels of 3 bytes hold at most two colours; the colours (as
// b0 << 16 | b1 << 8 | b2, the second 0 while there is none) go to colours.
// Only 24-bit patterns qualify.
BOOL GrIsTwoColourPattern(const BYTE* bits, ULONG format, DWORD colours[2]);
