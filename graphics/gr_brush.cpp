// Brush realization: every hatch and pattern brush GDI realizes becomes one
// 32 x 32 pattern that the device fills with; solid colours are left to the
// engine's halftoning.  Pattern surfaces are read through their own size and
// scan-line step, so a pattern bitmap of any size is tiled, never read past.
#include "graphics/gr_brush.h"

#include "graphics/gr_image.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstring>

namespace {

// Rows of an 8 x 8 hatch cell, the most significant bit leftmost.
constexpr BYTE kHatchRows[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

// Entry i of the translation's table, or fallback.
DWORD TableEntry(const XLATEOBJ* xlate, ULONG i, DWORD fallback) {
    if (xlate == nullptr || xlate->pulXlate == nullptr || i >= xlate->cEntries) {
        return fallback;
    }
    return xlate->pulXlate[i];
}

// Whether the pattern's bits can be read as its format: a sound bitmap
// (size, step and bits that hold together) of that many bits per pixel.
bool Readable(const SURFOBJ* s, DWORD bitsPerPixel) {
    return GdiFormatBits(s->iBitmapFormat) == bitsPerPixel && GrIsSoundBitmap(s);
}

void SetBit(BYTE* bits, DWORD x, DWORD y) {
    bits[y * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

// The colour of a pattern pixel as the device's 24-bit pattern stores it
// (blue, green, red for a value 0x00RRGGBB).
void PutPixel24(BYTE* bits, DWORD x, DWORD y, DWORD value) {
    BYTE* p = bits + y * 96 + x * 3;
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
    p[2] = static_cast<BYTE>(value >> 16);
}

RealizedBrush* Allocate(BRUSHOBJ* brush, WORD kind, WORD bitsPerPixel, DWORD foreground,
                        DWORD background) {
    const DWORD bytes = bitsPerPixel == 1 ? kBrushPattern1Bytes : kBrushPattern24Bytes;
    auto* r = static_cast<RealizedBrush*>(
        BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(sizeof(RealizedBrush) + bytes)));
    if (r == nullptr) {
        return nullptr;
    }
    *r = RealizedBrush{kind, 0, 0, foreground, background, bitsPerPixel, 32, 0};
    std::memset(GrBrushBits(r), 0, bytes);
    return r;
}

BOOL RealizeHatch(BRUSHOBJ* brush, ULONG hatch, XLATEOBJ* xlate) {
    RealizedBrush* r =
        Allocate(brush, kBrushPattern1, 1, TableEntry(xlate, 1, 0), TableEntry(xlate, 0, 0xFFFFFF));
    if (r == nullptr) {
        return FALSE;
    }
    BYTE* bits = GrBrushBits(r);
    for (DWORD y = 0; y < 32; ++y) {
        for (DWORD x = 0; x < 32; ++x) {
            if (kHatchRows[hatch][y / 4] & (0x80 >> (x / 4))) {
                SetBit(bits, x, y);
            }
        }
    }
    return TRUE;
}

// Pixel (x, y) of a one-bit pattern of 8 x 8 row bytes, each pixel doubled
// in both directions and the 16 x 16 result repeated.
void Expand8x8(BYTE* bits, const BYTE rows[8]) {
    for (DWORD y = 0; y < 32; ++y) {
        for (DWORD x = 0; x < 32; ++x) {
            if (rows[(y % 16) / 2] & (0x80 >> ((x % 16) / 2))) {
                SetBit(bits, x, y);
            }
        }
    }
}

BOOL RealizeMono(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate) {
    if (!Readable(pattern, 1)) {
        return FALSE;
    }
    RealizedBrush* r =
        Allocate(brush, kBrushPattern1, 1, TableEntry(xlate, 0, 0), TableEntry(xlate, 1, 0xFFFFFF));
    if (r == nullptr) {
        return FALSE;
    }
    BYTE* bits = GrBrushBits(r);
    const LONG w = pattern->sizlBitmap.cx;
    const LONG h = pattern->sizlBitmap.cy;
    if (w == 8 && h == 8) {
        // A source 0 bit paints the foreground (entry 0).
        BYTE rows[8];
        for (LONG y = 0; y < 8; ++y) {
            rows[y] = static_cast<BYTE>(~GrScanLine(pattern, y)[0]);
        }
        Expand8x8(bits, rows);
        return TRUE;
    }
    for (LONG y = 0; y < 32; ++y) {
        const BYTE* line = GrScanLine(pattern, y % h);
        for (LONG x = 0; x < 32; ++x) {
            const LONG sx = x % w;
            if (line[sx / 8] & (0x80 >> (sx % 8))) {
                SetBit(bits, static_cast<DWORD>(x), static_cast<DWORD>(y));
            }
        }
    }
    for (DWORD i = 0; i < kBrushPattern1Bytes; ++i) {
        bits[i] = static_cast<BYTE>(~bits[i]);
    }
    return TRUE;
}

// The 8 x 8 pixels of a 24-bit pattern, top row first, packed.
void Gather24(const SURFOBJ* pattern, BYTE out[192]) {
    for (LONG y = 0; y < 8; ++y) {
        std::memcpy(out + y * 24, GrScanLine(pattern, y), 24);
    }
}

BOOL RealizeTwoColour24(BRUSHOBJ* brush, const BYTE pixels[192], const DWORD colours[2]) {
    auto swap = [](DWORD c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
    RealizedBrush* r = Allocate(brush, kBrushPattern1, 1, swap(colours[0]), swap(colours[1]));
    if (r == nullptr) {
        return FALSE;
    }
    BYTE rows[8] = {};
    for (DWORD y = 0; y < 8; ++y) {
        for (DWORD x = 0; x < 8; ++x) {
            const BYTE* p = pixels + y * 24 + x * 3;
            const DWORD v = static_cast<DWORD>(p[0]) << 16 | p[1] << 8 | p[2];
            if (v == colours[0]) {
                rows[y] |= static_cast<BYTE>(0x80 >> x);
            }
        }
    }
    Expand8x8(GrBrushBits(r), rows);
    return TRUE;
}

// Pixel value (0x00RRGGBB) of a colour pattern surface at (x, y).
DWORD PatternPixel(const SURFOBJ* pattern, const XLATEOBJ* xlate, LONG x, LONG y) {
    const BYTE* line = GrScanLine(pattern, y);
    switch (pattern->iBitmapFormat) {
    case BMF_4BPP: {
        const BYTE b = line[x / 2];
        const ULONG index = (x % 2) == 0 ? b >> 4 : b & 0x0F;
        return TableEntry(xlate, index, index * 0x111111u) & 0xFFFFFF;
    }
    case BMF_8BPP:
        return TableEntry(xlate, line[x], line[x] * 0x010101u) & 0xFFFFFF;
    case BMF_16BPP: {
        const DWORD v = line[x * 2] | line[x * 2 + 1] << 8;
        const DWORD b0 = ((v & 0x1F) * 255) / 32;
        const DWORD b1 = (((v >> 5) & 0x1F) * 255) / 32;
        const DWORD b2 = (((v >> 10) & 0x1F) * 255) / 32;
        return b2 << 16 | b1 << 8 | b0;
    }
    case BMF_24BPP: {
        const BYTE* p = line + x * 3;
        return static_cast<DWORD>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    case BMF_32BPP: {
        const BYTE* p = line + x * 4;
        return static_cast<DWORD>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    default:
        return 0;
    }
}

BOOL RealizeColour(Pdev* pdev, BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate) {
    RealizedBrush* r = Allocate(brush, kBrushPattern24, 24, 0, 0xFFFFFF);
    if (r == nullptr) {
        return FALSE;
    }
    BYTE* bits = GrBrushBits(r);
    const ULONG format = pattern->iBitmapFormat;
    const DWORD bitsPerPixel = GdiFormatBits(format);
    if (bitsPerPixel == 0 || !Readable(pattern, bitsPerPixel)) {
        return TRUE; // a format the device cannot show: an all-black pattern
    }
    if ((format == BMF_8BPP && GrStretchPattern(pdev, pattern, xlate, bits)) ||
        (format == BMF_24BPP && GrStretchPattern(pdev, pattern, nullptr, bits))) {
        return TRUE;
    }
    const LONG w = pattern->sizlBitmap.cx;
    const LONG h = pattern->sizlBitmap.cy;
    for (LONG y = 0; y < 32; ++y) {
        for (LONG x = 0; x < 32; ++x) {
            PutPixel24(bits, static_cast<DWORD>(x), static_cast<DWORD>(y),
                       PatternPixel(pattern, xlate, x % w, y % h));
        }
    }
    return TRUE;
}

} // namespace

BOOL GrIsTwoColourPattern(const BYTE* bits, ULONG format, DWORD colours[2]) {
    if (format != BMF_24BPP || bits == nullptr) {
        return FALSE;
    }
    colours[0] = static_cast<DWORD>(bits[0]) << 16 | bits[1] << 8 | bits[2];
    colours[1] = 0;
    bool second = false;
    for (DWORD i = 1; i < 64; ++i) {
        const BYTE* p = bits + i * 3;
        const DWORD v = static_cast<DWORD>(p[0]) << 16 | p[1] << 8 | p[2];
        if (v == colours[0] || (second && v == colours[1])) {
            continue;
        }
        if (second) {
            return FALSE;
        }
        colours[1] = v;
        second = true;
    }
    return TRUE;
}

BOOL GrStretchPattern(Pdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out) {
    const LONG w = pattern->sizlBitmap.cx;
    const LONG h = pattern->sizlBitmap.cy;
    if ((w == 8 && h == 8) || w <= 0 || h <= 0) {
        return FALSE;
    }
    // A pattern up to 16 wide keeps a square of its own side class; wider ones
    // are resampled to 32.
    const LONG side = w <= 2 ? 4 : w <= 4 ? 8 : w <= 16 ? 16 : 32;
    HSURF handle = nullptr;
    SURFOBJ* square = GrCreateTempBitmap(pdev, &handle, side, side, BMF_24BPP);
    if (square == nullptr) {
        return FALSE;
    }
    RECTL to{0, 0, side, side};
    RECTL from{0, 0, w, h};
    const BOOL drawn = EngStretchBlt(square, pattern, nullptr, nullptr, xlate, nullptr, nullptr,
                                     &to, &from, nullptr, COLORONCOLOR);
    if (drawn) {
        for (LONG y = 0; y < 32; ++y) {
            const BYTE* line = GrScanLine(square, y % side);
            for (LONG x = 0; x < 32; x += side) {
                std::memcpy(out + y * 96 + x * 3, line, static_cast<size_t>(side) * 3);
            }
        }
    }
    GrReleaseTempBitmap(square, handle);
    return drawn;
}

extern "C" {

BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate,
                     ULONG hatch) {
    Pdev* pdev = target != nullptr ? reinterpret_cast<Pdev*>(target->dhpdev) : nullptr;
    if (!GrIsValidPdev(pdev) || brush == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hatch < HS_DDI_MAX || pattern == nullptr) {
        return hatch < HS_DDI_MAX ? RealizeHatch(brush, hatch, xlate) : FALSE;
    }
    if (pattern->iBitmapFormat == BMF_1BPP) {
        return RealizeMono(brush, pattern, xlate);
    }
    if (pattern->iBitmapFormat == BMF_24BPP && pattern->sizlBitmap.cx == 8 &&
        pattern->sizlBitmap.cy == 8 && Readable(pattern, 24)) {
        BYTE pixels[192];
        Gather24(pattern, pixels);
        DWORD colours[2];
        if (GrIsTwoColourPattern(pixels, BMF_24BPP, colours)) {
            return RealizeTwoColour24(brush, pixels, colours);
        }
    }
    return RealizeColour(pdev, brush, pattern, xlate);
}

ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) {
    return DCR_HALFTONE;
}

} // extern "C"
