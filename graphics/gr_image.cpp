// Bitmaps to image records.  Source pixels go out as they are wherever the
// record can carry them; a format it cannot carry, a part of a bitmap, a
// mask, a mirror or a host-side reduction goes through a temporary engine
// bitmap first.  Every bitmap is checked before a row of it is read: its
// size, scan-line step and bits must hold together, and the rows the record
// takes must lie inside it.
#include "graphics/gr_image.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_record_bytes.h"
#include "graphics/gr_records.h"
#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Reads only the low four bits, so whatever callers set above them does not matter. It undoes
// GrImageFormatCode: 0, 1 and 2 give back 1, 4 and 8 bits, and 4 gives 24.
ULONG SurfaceFormatOfCode(DWORD code) {
    switch (code & 0xF) {
    case 0:
        return BMF_1BPP;
    case 1:
        return BMF_4BPP;
    case 2:
        return BMF_8BPP;
    default:
        return BMF_24BPP;
    }
}

// Bytes of a record row of width pixels.
unsigned long long RecordRow(unsigned long long width, DWORD bitsPerPixel) {
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// Bytes of the palette a record of that depth carries (none without one).
DWORD PaletteBytes(const BYTE* palette, DWORD bitsPerPixel) {
    if (palette == nullptr) {
        return 0;
    }
    // Three bytes for each of the 2, 16 or 256 entries; 24-bit pixels need none.
    return bitsPerPixel == 1 ? 6 : bitsPerPixel == 4 ? 48 : bitsPerPixel == 8 ? 768 : 0;
}

// The record length of a header, palette and rows; 0 beyond the field.
DWORD RecordLength(DWORD paletteBytes, unsigned long long row, unsigned long long rows) {
    const unsigned long long total = kImageHeaderBytes + paletteBytes + row * rows;
    // The cap sits just under 4 GB so that rounding up to 4 cannot wrap a DWORD. The test on row
    // matters too: beyond it, row * rows could wrap 64 bits and make total look small.
    if (row == 0 || row > 0xFFFFFFF0ull || total > 0xFFFFFFF0ull) {
        return 0;
    }
    return GrRound4(static_cast<DWORD>(total));
}

unsigned long long Step(const SURFOBJ* s) {
    return static_cast<unsigned long long>(std::llabs(static_cast<long long>(s->lDelta)));
}

// Whether the image record can take the bitmap's rows from pvScan0 as they
// lie: the step between them is the record's own row.
bool RecordReadsRows(const SURFOBJ* s, DWORD bitsPerPixel) {
    return Step(s) == RecordRow(static_cast<unsigned long long>(s->sizlBitmap.cx), bitsPerPixel);
}

// The translation for a blit into a bitmap of format into: only across
// formats.
XLATEOBJ* AcrossFormats(XLATEOBJ* xlate, const SURFOBJ* source, ULONG into) {
    // A null translation lets pixel indices through unchanged, and callers then put the
    // translation's colours in the record's palette. Across formats the engine translates during
    // the blit, so no palette is made.
    return source->iBitmapFormat == into ? nullptr : xlate;
}

// Room for 256 entries of 3 bytes. data points into bytes of the same object, so a copy would
// still point at the original; bytes holds nothing defined until MakePalette fills it.
struct Palette {
    BYTE bytes[768];
    const BYTE* data = nullptr; // null: no palette
};

// The record's palette of the translation (entries it does not supply are
// 0); none for 24 bits, without a table, or for a grey ramp.
void MakePalette(const XLATEOBJ* xlate, DWORD bitsPerPixel, Palette& out) {
    out.data = nullptr;
    if (bitsPerPixel > 8 || xlate == nullptr || xlate->pulXlate == nullptr ||
        GrIsGreyRamp(xlate, bitsPerPixel)) {
        return;
    }
    const DWORD entries = 1u << bitsPerPixel;
    std::memset(out.bytes, 0, entries * 3);
    const DWORD given = std::min<DWORD>(entries, xlate->cEntries);
    for (DWORD i = 0; i < given; ++i) {
        GrPutColour(out.bytes + i * 3, xlate->pulXlate[i]);
    }
    out.data = out.bytes;
}

// Owns one locked engine bitmap for a scope, so that early returns give it back. so alone tells
// whether something is held, which makes a repeated Release harmless. Create overwrites both
// fields, so call it only while so is null; after a failed try it may be called again.
struct TempBitmap {
    SURFOBJ* so = nullptr;
    HSURF handle = nullptr;
    TempBitmap() = default;
    TempBitmap(const TempBitmap&) = delete;
    TempBitmap& operator=(const TempBitmap&) = delete;
    ~TempBitmap() { Release(); }
    bool Create(Pdev* pdev, LONG width, LONG height, ULONG format) {
        so = GrCreateTempBitmap(pdev, &handle, width, height, format);
        return so != nullptr;
    }
    void Release() {
        if (so != nullptr) {
            GrReleaseTempBitmap(so, handle);
            so = nullptr;
        }
    }
};

// Sends a bitmap's rows as one image record; the low-memory writer takes
// over when the regular one could not place the record.  FALSE when the
// record is lost (the output is then marked failed: nothing may follow a
// record the device would misread).
BOOL SendImage(Pdev* pdev, LONG x, LONG y, LONG width, LONG height, DWORD sourceX, DWORD sourceY,
               const SURFOBJ* bitmap, DWORD formatCode, const BYTE* palette) {
    const DWORD bitsPerPixel = GrImageBitsPerPixel(formatCode);
    // The writers get a pointer and a format code but no step, so the bitmap must match the
    // record's depth and row length exactly. A mismatch does not mark the output failed, since
    // nothing has been sent.
    if (!GrIsSoundBitmap(bitmap) || !RecordReadsRows(bitmap, bitsPerPixel) ||
        GdiFormatBits(bitmap->iBitmapFormat) != bitsPerPixel) {
        return FALSE;
    }
    const auto sw = static_cast<DWORD>(bitmap->sizlBitmap.cx);
    const auto sh = static_cast<DWORD>(bitmap->sizlBitmap.cy);
    const auto* rows = static_cast<const BYTE*>(bitmap->pvScan0);
    // pvScan0 is the top line; with a negative lDelta it lies at the highest address, and the
    // writer has to step backwards through memory.
    const BOOL bottomUp = bitmap->lDelta < 0;
    // A record too long for its length field is refused here, before either
    // writer starts: that is no broken stream.
    if (RecordLength(PaletteBytes(palette, bitsPerPixel), RecordRow(sw, bitsPerPixel), sh) == 0) {
        return FALSE;
    }
    if (GrWriteImageRecord(&pdev->channel, x, y, width, height, sourceX, sourceY, sw, sh,
                           formatCode, rows, palette, bottomUp) != nullptr) {
        return TRUE;
    }
    if ((pdev->flags & kPdevOutputFailed) != 0) {
        return FALSE;
    }
    if (GrWriteImageRecordLowMem(&pdev->channel, x, y, width, height, sourceX, sourceY, sw, sh,
                                 formatCode, rows, palette, bottomUp) != nullptr) {
        return TRUE;
    }
    pdev->flags |= kPdevOutputFailed;
    return FALSE;
}

// In a ROP4 the low byte applies where the mask is 1 and the high byte where it is 0; CC copies
// the source and AA keeps the destination. With other codes the image is treated as unmasked.
bool Masked(const SURFOBJ* mask, ROP4 rop4) {
    return mask != nullptr && (rop4 == 0xAACC || rop4 == 0xCCAA);
}

// The mask of a masked image, sent first as an image of its own.
BOOL SendMask(Pdev* pdev, SURFOBJ* mask, POINTL* maskPoint, LONG width, LONG height, LONG x, LONG y,
              LONG destWidth, LONG destHeight, ROP4 rop4) {
    // The mask goes out under OR (0xEE), and 0x88, AND, is left set for the image the caller sends
    // next. With 0xAACC a mask bit of 1 sets the destination, and the AND then lets the source
    // through. A 0 leaves the destination alone, and the caller's image has ones there, so the AND
    // keeps it.
    TempBitmap temp;
    if (!temp.Create(pdev, width, height, BMF_1BPP)) {
        return FALSE;
    }
    RECTL all{0, 0, width, height};
    POINTL origin{0, 0};
    // The fill must come first: for 0xCCAA the 0x6666 XORs the mask with what is there, which over
    // ones stores it inverted. For 0xAACC the mask is copied as it is.
    if (!EngEraseSurface(temp.so, &all, 0xFFFFFF) ||
        !EngBitBlt(temp.so, mask, nullptr, nullptr, nullptr, &all,
                   maskPoint != nullptr ? maskPoint : &origin, nullptr, nullptr, nullptr,
                   rop4 == 0xAACC ? 0xCCCC : 0x6666) ||
        !GrSetRop(pdev, 0xEE)) {
        return FALSE;
    }
    if (!SendImage(pdev, x, y, destWidth, destHeight, 0, 0, temp.so, 0, nullptr)) {
        return FALSE;
    }
    temp.Release();
    return GrSetRop(pdev, 0x88);
}

// Writes count bytes in reservations of at most a row each, keeping the
// record's bytes aligned as one record.
struct PiecewiseRecord {
    OutputChannel* channel;
    RecordMark mark;
    BYTE* header = nullptr;
};

// Takes back a half-written record. If that fails, the output may hold a record cut short, so the
// Pdev is marked failed. Returns null for the writers to hand straight on.
BYTE* Abandon(OutputChannel* channel, const RecordMark& mark) {
    if (!GrRollBackRecord(channel, mark) && channel->pdev != nullptr) {
        channel->pdev->flags |= kPdevOutputFailed;
    }
    return nullptr;
}

} // namespace

// Formats without a code of their own, such as 32 bits, get the 24-bit code with kept FALSE; the
// caller then has to convert the pixels to 24 bits before sending.
DWORD GrImageFormatCode(ULONG bitmapFormat, BOOL* kept) {
    *kept = TRUE;
    switch (bitmapFormat) {
    case BMF_1BPP:
        return 0;
    case BMF_4BPP:
        return 1;
    case BMF_8BPP:
        return 2;
    case BMF_24BPP:
        return 4;
    default:
        *kept = FALSE;
        return 4;
    }
}

BOOL GrIsSoundBitmap(const SURFOBJ* s) {
    if (s == nullptr || s->iType != STYPE_BITMAP || s->pvBits == nullptr || s->pvScan0 == nullptr ||
        s->sizlBitmap.cx <= 0 || s->sizlBitmap.cy <= 0) {
        return FALSE;
    }
    const DWORD bits = GdiFormatBits(s->iBitmapFormat);
    if (bits == 0) {
        return FALSE;
    }
    // A step smaller than the packed row would make the lines overlap. 10 pixels of 24 bits need
    // 30 bytes, so a 32-byte step passes.
    const unsigned long long row =
        (static_cast<unsigned long long>(s->sizlBitmap.cx) * bits + 7) / 8;
    if (Step(s) < row) {
        return FALSE;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(s->pvBits);
    const auto first = reinterpret_cast<std::uintptr_t>(s->pvScan0);
    // Distance from the first line to the last. For 4 lines of 32 bytes span is 96, and the bits
    // must hold 96 + 32 = 128 bytes from the lowest line on. Bottom-up, that line lies span below
    // pvScan0.
    const unsigned long long span = Step(s) * static_cast<unsigned long long>(s->sizlBitmap.cy - 1);
    const unsigned long long low = s->lDelta < 0 ? first - span : first;
    // low has wrapped when span exceeds first, so this must be settled before low is compared.
    if (s->lDelta < 0 && span > first) {
        return FALSE;
    }
    // Every scan line, with the whole step behind it, lies in the bits.
    return low >= base && low - base + span + Step(s) <= s->cjBits ? TRUE : FALSE;
}

// The ramp runs evenly from black to white: 0 and 255 for 1 bit, steps of 17 for 4 bits (entry 1
// is 0x111111), the index itself for 8 bits. The table must have exactly the full number of
// entries, and each must match.
BOOL GrIsGreyRamp(const XLATEOBJ* xlate, DWORD bitsPerPixel) {
    if (xlate == nullptr || xlate->pulXlate == nullptr || bitsPerPixel > 8) {
        return FALSE;
    }
    const DWORD entries = 1u << bitsPerPixel;
    if (xlate->cEntries != entries) {
        return FALSE;
    }
    for (DWORD i = 0; i < entries; ++i) {
        const DWORD g = i * 255 / (entries - 1);
        if (xlate->pulXlate[i] != g * 0x010101u) {
            return FALSE;
        }
    }
    return TRUE;
}

// handle is set only on full success and stays null otherwise, so a failed call leaves nothing to
// release. BMF_NOZEROINIT leaves the pixels undefined; whoever uses the bitmap must fill all of it
// before sending.
SURFOBJ* GrCreateTempBitmap(Pdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format) {
    *handle = nullptr;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto bitmap = reinterpret_cast<HSURF>(
        EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr));
    if (bitmap == nullptr) {
        return nullptr;
    }
    if (!EngAssociateSurface(bitmap, pdev->hdev, 0)) {
        EngDeleteSurface(bitmap);
        return nullptr;
    }
    SURFOBJ* so = EngLockSurface(bitmap);
    if (so == nullptr) {
        EngDeleteSurface(bitmap);
        return nullptr;
    }
    *handle = bitmap;
    return so;
}

void GrReleaseTempBitmap(SURFOBJ* surface, HSURF handle) {
    if (surface != nullptr) {
        EngUnlockSurface(surface);
    }
    if (handle != nullptr) {
        EngDeleteSurface(handle);
    }
}

// Draws a bitmap without scaling, directly if possible and through a temporary bitmap otherwise. A
// mirrored target has a negative w or h: the temporary bitmap gets the absolute size, and the sign
// goes out in the record. An empty target succeeds without output.
BOOL GrBlitImage(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* brushOrigin, RECTL* target,
                 POINTL* sourcePoint, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4) {
    if (source == nullptr || sourcePoint == nullptr || target == nullptr ||
        !GrIsSoundBitmap(source)) {
        return FALSE;
    }
    const LONG w = target->right - target->left;
    const LONG h = target->bottom - target->top;
    if (w == 0 || h == 0) {
        return TRUE; // nothing to draw
    }
    BOOL kept = FALSE;
    DWORD code = GrImageFormatCode(source->iBitmapFormat, &kept) | kImageCodeBlt;
    if (xlate != nullptr && (xlate->flXlate & XO_HOST_ICM) != 0) {
        code |= kImageCodeHostIcm;
    }
    const DWORD bits = GrImageBitsPerPixel(code);
    const bool masked = Masked(mask, rop4);
    // The direct path needs a target as large as the whole bitmap. A negative w or h never equals
    // a bitmap size, so mirrored targets are converted too.
    const bool convert = !kept || source->sizlBitmap.cx != w || source->sizlBitmap.cy != h ||
                         masked || !RecordReadsRows(source, bits);
    Palette palette;
    if (!convert) {
        MakePalette(xlate, bits, palette);
        return SendImage(pdev, target->left, target->top, w, h, static_cast<DWORD>(sourcePoint->x),
                         static_cast<DWORD>(sourcePoint->y), source, code, palette.data);
    }
    const LONG aw = std::abs(w);
    const LONG ah = std::abs(h);
    const ULONG into = SurfaceFormatOfCode(code);
    if (masked && !SendMask(pdev, mask, maskPoint, aw, ah, target->left, target->top, w, h, rop4)) {
        return FALSE;
    }
    TempBitmap temp;
    if (!temp.Create(pdev, aw, ah, into)) {
        return FALSE;
    }
    RECTL all{0, 0, aw, ah};
    XLATEOBJ* across = AcrossFormats(xlate, source, into);
    if (masked) {
        // The fill gives ones to the pixels that the AA half of rop4 leaves untouched, so the AND
        // set by SendMask keeps the destination there.
        if (!EngEraseSurface(temp.so, &all, 0xFFFFFF) ||
            !EngBitBlt(temp.so, source, mask, nullptr, across, &all, sourcePoint, maskPoint,
                       nullptr, brushOrigin, rop4)) {
            return FALSE;
        }
    } else if (!EngBitBlt(temp.so, source, nullptr, nullptr, across, &all, sourcePoint, nullptr,
                          nullptr, brushOrigin, 0xCCCC)) {
        return FALSE;
    }
    if (across == nullptr) {
        MakePalette(xlate, bits, palette);
    }
    return SendImage(pdev, target->left, target->top, w, h, 0, 0, temp.so, code, palette.data);
}

// Copies without scaling into a target whose corners may come in either order; no mirror is made.
// A bitmap as large as the target can go out directly, from its origin.
BOOL GrCopyImage(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* sourcePoint, RECTL* target) {
    if (source == nullptr || target == nullptr || !GrIsSoundBitmap(source)) {
        return FALSE;
    }
    const LONG x = std::min(target->left, target->right);
    const LONG y = std::min(target->top, target->bottom);
    LONG w = std::abs(target->right - target->left);
    LONG h = std::abs(target->bottom - target->top);
    if (w == 0 || h == 0) {
        return TRUE;
    }
    const LONG cx = source->sizlBitmap.cx;
    const LONG cy = source->sizlBitmap.cy;
    BOOL kept = FALSE;
    DWORD code = GrImageFormatCode(source->iBitmapFormat, &kept);
    if (xlate != nullptr && (xlate->flXlate & XO_HOST_ICM) != 0) {
        code |= kImageCodeHostIcm;
    }
    const DWORD bits = GrImageBitsPerPixel(code);
    bool convert = !kept || !RecordReadsRows(source, bits);
    if (cx != w || cy != h) {
        // 24-bit pixels can go out row by row without a copy. Null may only mean that the piece
        // reaches past the bitmap, so the clipping path below still gets its turn unless the
        // output is marked failed.
        if (source->iBitmapFormat == BMF_24BPP &&
            GrWriteImageRect24(pdev, source, sourcePoint, target) != nullptr) {
            return TRUE;
        }
        if ((pdev->flags & kPdevOutputFailed) != 0) {
            return FALSE;
        }
        convert = true;
    }
    Palette palette;
    if (!convert) {
        MakePalette(xlate, bits, palette);
        return SendImage(pdev, x, y, w, h, 0, 0, source, code, palette.data);
    }
    const LONG sx = sourcePoint != nullptr ? sourcePoint->x : 0;
    const LONG sy = sourcePoint != nullptr ? sourcePoint->y : 0;
    if (sx < 0 || sy < 0 || sx >= cx || sy >= cy) {
        return FALSE;
    }
    // Cut to the pixels that exist. With cx = 100, sx = 80 and w = 50 only 20 columns are left,
    // and the record is drawn 20 wide as well instead of being stretched to 50.
    w = std::min(w, cx - sx);
    h = std::min(h, cy - sy);
    const ULONG into = SurfaceFormatOfCode(code);
    TempBitmap temp;
    if (!temp.Create(pdev, w, h, into)) {
        return FALSE;
    }
    RECTL all{0, 0, w, h};
    POINTL from{sx, sy};
    XLATEOBJ* across = AcrossFormats(xlate, source, into);
    if (!EngCopyBits(temp.so, source, nullptr, across, &all, &from)) {
        return FALSE;
    }
    if (across == nullptr) {
        MakePalette(xlate, bits, palette);
    }
    return SendImage(pdev, x, y, w, h, 0, 0, temp.so, code, palette.data);
}

// Sends a rectangle of a 24-bit bitmap straight from its rows as one record. The rectangle must
// lie wholly inside the bitmap; it is not clipped here. Returns null for anything it cannot send
// whole.
BYTE* GrWriteImageRect24(Pdev* pdev, SURFOBJ* source, POINTL* sourcePoint, RECTL* target) {
    if (source == nullptr || target == nullptr || source->iBitmapFormat != BMF_24BPP ||
        !GrIsSoundBitmap(source)) {
        return nullptr;
    }
    const LONG x = std::min(target->left, target->right);
    const LONG y = std::min(target->top, target->bottom);
    const long long w = std::llabs(static_cast<long long>(target->right) - target->left);
    const long long h = std::llabs(static_cast<long long>(target->bottom) - target->top);
    const long long sx = sourcePoint != nullptr ? sourcePoint->x : 0;
    const long long sy = sourcePoint != nullptr ? sourcePoint->y : 0;
    if (w == 0 || h == 0 || sx < 0 || sy < 0 || sx + w > source->sizlBitmap.cx ||
        sy + h > source->sizlBitmap.cy) {
        return nullptr;
    }
    // Rounded up to 4: 5 pixels take 15 bytes and the row 16, the last one zeroed below so that no
    // stale buffer byte goes out.
    const unsigned long long row = (static_cast<unsigned long long>(w) * 3 + 3) & ~3ull;
    const DWORD length = RecordLength(0, row, static_cast<unsigned long long>(h));
    if (length == 0) {
        return nullptr;
    }
    OutputChannel* channel = &pdev->channel;
    // Marked before the header is reserved, so that a roll-back removes the header too. The header
    // announces the full length in advance, so every row has to follow or the whole record must
    // go.
    const RecordMark mark = GrMarkRecord(channel);
    BYTE* r = GrReserveRecord(channel, kImageHeaderBytes);
    if (r == nullptr) {
        return nullptr;
    }
    GrPutImageHeader(r, 0, 0x24, 0, length, x, y, static_cast<LONG>(w), static_cast<LONG>(h), 0, 0,
                     static_cast<DWORD>(w), static_cast<DWORD>(h));
    for (long long i = 0; i < h; ++i) {
        BYTE* at = GrReserveRecord(channel, static_cast<DWORD>(row));
        if (at == nullptr) {
            return Abandon(channel, mark);
        }
        std::memcpy(at, GrScanLine(source, static_cast<LONG>(sy + i)) + sx * 3,
                    static_cast<size_t>(w) * 3);
        std::memset(at + w * 3, 0, static_cast<size_t>(row - w * 3));
    }
    return r;
}

// Writes one image record in pieces, the header with its palette first and then row by row, so
// that the channel need not find room for the whole image at once. rows points at the top line;
// bottomUp walks back through memory from there.
BYTE* GrWriteImageRecordLowMem(OutputChannel* channel, LONG x, LONG y, LONG width, LONG height,
                               DWORD sourceX, DWORD sourceY, DWORD sourceWidth, DWORD sourceHeight,
                               DWORD formatCode, const BYTE* rows, const BYTE* palette,
                               BOOL bottomUp) {
    const DWORD bitsPerPixel = GrImageBitsPerPixel(formatCode);
    const DWORD paletteBytes = PaletteBytes(palette, bitsPerPixel);
    const unsigned long long row = RecordRow(sourceWidth, bitsPerPixel);
    const DWORD length = RecordLength(paletteBytes, row, sourceHeight);
    if (length == 0 || rows == nullptr) {
        return nullptr;
    }
    const RecordMark mark = GrMarkRecord(channel);
    const DWORD headBytes = GrRound4(kImageHeaderBytes + paletteBytes);
    BYTE* r = GrReserveRecord(channel, headBytes);
    if (r == nullptr) {
        return nullptr;
    }
    GrPutImageHeader(r, static_cast<BYTE>(formatCode >> 16),
                     static_cast<BYTE>(formatCode | (paletteBytes == 0 ? kImageNoPalette : 0)),
                     static_cast<BYTE>(formatCode >> 8), length, x, y, width, height, sourceX,
                     sourceY, sourceWidth, sourceHeight);
    if (paletteBytes != 0) {
        std::memcpy(r + kImageHeaderBytes, palette, paletteBytes);
    }
    // With the 6-byte palette the data runs 2 bytes ahead of the rows.
    const bool shifted = paletteBytes == 6;
    const auto rowBytes = static_cast<DWORD>(row);
    const BYTE* source = rows;
    auto next = [&](const BYTE* at) { return bottomUp ? at - row : at + row; };
    // The 2 bytes after the palette take the start of row 0. Each reservation then holds its row
    // from byte 2 on plus the first 2 bytes of the next row, and the last one ends in 2 zero
    // bytes. Rows ABCD and EFGH go out as AB, CDEF, GH and the zeros.
    if (shifted) {
        if (sourceHeight > 0) {
            std::memcpy(r + headBytes - 2, rows, 2);
        } else {
            std::memset(r + headBytes - 2, 0, 2);
        }
    }
    for (DWORD i = 0; i < sourceHeight; ++i) {
        BYTE* at = GrReserveRecord(channel, rowBytes);
        if (at == nullptr) {
            return Abandon(channel, mark);
        }
        // Null on the last row, so that nothing beyond the bitmap is read.
        const BYTE* following = i + 1 < sourceHeight ? next(source) : nullptr;
        if (shifted) {
            std::memcpy(at, source + 2, rowBytes - 2);
            if (following != nullptr) {
                std::memcpy(at + rowBytes - 2, following, 2);
            } else {
                std::memset(at + rowBytes - 2, 0, 2);
            }
        } else {
            std::memcpy(at, source, rowBytes);
        }
        source = following;
    }
    return r;
}

BYTE* GrStretchImageRows(Pdev* pdev, SURFOBJ* source, RECTL* sourceRect, RECTL* target,
                         XLATEOBJ* xlate, COLORADJUSTMENT* adjust, POINTL* halftoneOrigin,
                         BOOL grey) {
    if (source == nullptr || sourceRect == nullptr || target == nullptr ||
        !GrIsSoundBitmap(source)) {
        return nullptr;
    }
    DWORD bytesIn = 0;
    switch (source->iBitmapFormat) {
    case BMF_8BPP:
        bytesIn = 1;
        break;
    case BMF_24BPP:
        bytesIn = 3;
        break;
    case BMF_32BPP:
        bytesIn = 4;
        break;
    default:
        return nullptr;
    }
    const DWORD bytesOut = bytesIn == 1 ? 1 : 3;
    const LONG x = std::min(target->left, target->right);
    const LONG y = std::min(target->top, target->bottom);
    const LONG w = std::abs(target->right - target->left);
    const LONG h = std::abs(target->bottom - target->top);
    const LONG sx = std::min(sourceRect->left, sourceRect->right);
    const LONG sy = std::min(sourceRect->top, sourceRect->bottom);
    LONG sw = std::abs(sourceRect->right - sourceRect->left);
    LONG sh = std::abs(sourceRect->bottom - sourceRect->top);
    // The rows read must lie in the bitmap.
    if (sw == 0 || sh == 0 || sx < 0 || sy < 0 || sx > source->sizlBitmap.cx - sw ||
        sy > source->sizlBitmap.cy - sh) {
        return nullptr;
    }
    // Halving applies to 32-bit sources only, when the target is smaller both ways or the 24-bit
    // data would pass 0xA00000 = 10,485,760 bytes: 2000 x 2000 pixels make 12,000,000 and go out
    // as 1000 x 1000.
    const bool halved =
        bytesIn == 4 &&
        ((w < sw && h < sh) || static_cast<unsigned long long>(sw) * sh * 3 > 0xA00000ull);
    // An odd size loses its last column or row, 5 becoming 2; a size of 1 becomes 0 and is
    // refused.
    const LONG outWidth = halved ? sw / 2 : sw;
    const LONG outHeight = halved ? sh / 2 : sh;
    if (outWidth == 0 || outHeight == 0) {
        return nullptr;
    }
    Palette palette;
    if (bytesIn == 1 && !grey) {
        MakePalette(xlate, 8, palette);
    }
    const DWORD paletteBytes = palette.data != nullptr ? 768 : 0;
    const unsigned long long row =
        (static_cast<unsigned long long>(outWidth) * bytesOut + 3) & ~3ull;
    const DWORD length =
        RecordLength(paletteBytes, row, static_cast<unsigned long long>(outHeight));
    if (length == 0) {
        return nullptr;
    }
    TempBitmap line;
    if (bytesIn == 4 && !line.Create(pdev, sw, 1, BMF_24BPP)) {
        return nullptr;
    }
    OutputChannel* channel = &pdev->channel;
    const RecordMark mark = GrMarkRecord(channel);
    BYTE* r = GrReserveRecord(channel, kImageHeaderBytes + paletteBytes);
    if (r == nullptr) {
        return nullptr;
    }
    const BYTE byte2 = bytesIn == 1
                           ? static_cast<BYTE>(2 | (paletteBytes == 0 ? kImageNoPalette : 0))
                           : static_cast<BYTE>(0x24);
    GrPutImageHeader(r, halved ? 0x02 : 0, byte2, 0, length, x, y, w, h, 0, 0,
                     static_cast<DWORD>(outWidth), static_cast<DWORD>(outHeight));
    if (paletteBytes != 0) {
        std::memcpy(r + kImageHeaderBytes, palette.data, paletteBytes);
    }
    const LONG step = halved ? 2 : 1;
    for (LONG i = 0; i < outHeight; ++i) {
        // Halved output takes every second row, and below every second pixel, without averaging.
        // The last row read is at most sy + sh - 2, inside the rectangle.
        const LONG sourceRow = sy + i * step;
        const BYTE* pixels = nullptr;
        if (bytesIn == 4) {
            RECTL to{0, 0, sw, 1};
            RECTL from{sx, sourceRow, sx + sw, sourceRow + 1};
            if (!EngStretchBlt(line.so, source, nullptr, nullptr, xlate, adjust, halftoneOrigin,
                               &to, &from, nullptr, COLORONCOLOR)) {
                return Abandon(channel, mark);
            }
            pixels = GrScanLine(line.so, 0);
        } else {
            pixels = GrScanLine(source, sourceRow) + static_cast<size_t>(sx) * bytesIn;
        }
        BYTE* at = GrReserveRecord(channel, static_cast<DWORD>(row));
        if (at == nullptr) {
            return Abandon(channel, mark);
        }
        if (halved) {
            for (LONG p = 0; p < outWidth; ++p) {
                std::memcpy(at + p * 3, pixels + p * 2 * 3, 3);
            }
        } else {
            std::memcpy(at, pixels, static_cast<size_t>(outWidth) * bytesOut);
        }
        std::memset(at + outWidth * bytesOut, 0, static_cast<size_t>(row - outWidth * bytesOut));
    }
    return r;
}

// Stretches a source rectangle to the target. Where possible the record carries the source's own
// pixels and the target size, and no scaling is done here. When the temporary bitmap cannot be
// made, it falls back to streaming rows or to a smaller bitmap.
BOOL GrStretchImage(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjust,
                    POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect, SURFOBJ* mask,
                    POINTL* maskPoint, ROP4 rop4) {
    if (source == nullptr || target == nullptr || sourceRect == nullptr ||
        !GrIsSoundBitmap(source)) {
        return FALSE;
    }
    const LONG cx = source->sizlBitmap.cx;
    const LONG cy = source->sizlBitmap.cy;
    // The source rectangle clamped to the bitmap in each direction it spans.
    RECTL src = *sourceRect;
    // Clamps both ends without swapping them, so a reversed span stays reversed: with size 100,
    // 120 to -10 becomes 100 to 0. A span wholly outside collapses, 120 to 150 becoming 100 to
    // 100, and ends below as nothing to draw.
    auto clamp = [](LONG& a, LONG& b, LONG size) {
        if (a == b) {
            return;
        }
        LONG& low = a < b ? a : b;
        LONG& high = a < b ? b : a;
        low = std::clamp(low, LONG{0}, size);
        high = std::clamp(high, LONG{0}, size);
    };
    clamp(src.left, src.right, cx);
    clamp(src.top, src.bottom, cy);
    const LONG x = std::min(target->left, target->right);
    const LONG y = std::min(target->top, target->bottom);
    const LONG dw = target->right - target->left;
    const LONG dh = target->bottom - target->top;
    const LONG sw = src.right - src.left;
    const LONG sh = src.bottom - src.top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) {
        return TRUE; // nothing to draw
    }
    BOOL kept = FALSE;
    DWORD code = GrImageFormatCode(source->iBitmapFormat, &kept);
    if (xlate != nullptr && (xlate->flXlate & XO_HOST_ICM) != 0) {
        code |= kImageCodeHostIcm;
    }
    const DWORD bits = GrImageBitsPerPixel(code);
    const bool masked = Masked(mask, rop4);
    // A reversed source gives a negative sw or sh, which never matches the bitmap and so converts.
    // A full-sized span can only start at 0, so the direct path takes the whole bitmap.
    bool convert = !kept || cx != sw || cy != sh || dw < 0 || dh < 0 || masked ||
                   !RecordReadsRows(source, bits);
    LONG tw = std::abs(sw);
    LONG th = std::abs(sh);
    const bool deep = source->iBitmapFormat == BMF_24BPP || source->iBitmapFormat == BMF_32BPP;
    // Scales before sending, but only under a known plain copy (0xCC). One shrinking direction is
    // enough, and both sizes then become the target's: 1000 x 500 drawn at 400 x 600 gets a bitmap
    // of 400 x 600.
    if (pdev->imageReduction != 0 && pdev->drawState.ropValid != 0 && pdev->drawState.rop == 0xCC &&
        deep && (std::abs(sw) > std::abs(dw) || std::abs(sh) > std::abs(dh))) {
        convert = true;
        tw = std::abs(dw);
        th = std::abs(dh);
    }
    Palette palette;
    if (!convert) {
        MakePalette(xlate, bits, palette);
        return SendImage(pdev, x, y, std::abs(dw), std::abs(dh), static_cast<DWORD>(src.left),
                         static_cast<DWORD>(src.top), source, code, palette.data);
    }
    if (masked && !SendMask(pdev, mask, maskPoint, std::abs(sw), std::abs(sh), x, y, std::abs(dw),
                            std::abs(dh), rop4)) {
        return FALSE;
    }
    const ULONG into = SurfaceFormatOfCode(code);
    XLATEOBJ* across = AcrossFormats(xlate, source, into);
    TempBitmap temp;
    LONG divisor = 1;
    if (!temp.Create(pdev, tw, th, into)) {
        // These depths can be streamed row by row. A reversed source cannot, because the row
        // writer puts its rectangles in order.
        if (deep || source->iBitmapFormat == BMF_8BPP) {
            if (sw < 0 || sh < 0) {
                return FALSE;
            }
            return GrStretchImageRows(pdev, source, &src, target, xlate, adjust, halftoneOrigin,
                                      GrIsGreyRamp(xlate, 8)) != nullptr;
        }
        // Other formats try one half down to one fifth of the size: 1000 x 600 gives 500 x 300,
        // 333 x 200, 250 x 150 and 200 x 120. It fails once a side would be 0.
        for (divisor = 2; divisor <= 5; ++divisor) {
            if (tw / divisor == 0 || th / divisor == 0) {
                return FALSE;
            }
            if (temp.Create(pdev, tw / divisor, th / divisor, into)) {
                break;
            }
        }
        if (temp.so == nullptr) {
            return FALSE;
        }
        code |= kImageCodeReduced;
    }
    const LONG ow = tw / divisor;
    const LONG oh = th / divisor;
    RECTL to{0, 0, ow, oh};
    // Reversed corners make the engine mirror the picture into the bitmap, which is why the record
    // below gets absolute sizes, unlike in GrBlitImage.
    if (dw < 0) {
        std::swap(to.left, to.right);
    }
    if (dh < 0) {
        std::swap(to.top, to.bottom);
    }
    BOOL drawn = FALSE;
    if (masked && divisor == 1) {
        RECTL all{0, 0, ow, oh};
        drawn = EngEraseSurface(temp.so, &all, 0xFFFFFF) &&
                EngStretchBltROP(temp.so, source, mask, nullptr, across, adjust, halftoneOrigin,
                                 &to, &src, maskPoint, COLORONCOLOR, nullptr, rop4);
    } else {
        drawn = EngStretchBlt(temp.so, source, nullptr, nullptr, across, adjust, halftoneOrigin,
                              &to, &src, nullptr, COLORONCOLOR);
    }
    if (!drawn) {
        return FALSE;
    }
    if (across == nullptr) {
        MakePalette(xlate, bits, palette);
    }
    return SendImage(pdev, x, y, std::abs(dw), std::abs(dh), 0, 0, temp.so, code, palette.data);
}
