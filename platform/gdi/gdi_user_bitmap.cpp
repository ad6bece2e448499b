// Bitmaps and DIBs of the application drawing functions, their pixels, and
// the block transfers between device contexts.
#include "platform/gdi/gdi_user_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zelp::platform::gdi::user {
namespace {

// RGBQUAD stores blue first while a COLORREF keeps red in its lowest byte, so the members are
// passed by name. Red 1, green 2, blue 3 gives 0x030201.
COLORREF FromQuad(const RGBQUAD& q) {
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The engine palette of a bitmap's pixel values.
HPALETTE PaletteFor(int bits, const RGBQUAD* colors, size_t count, bool& own) {
    // The flag tells the bitmap whether the palette is its own. 24 and 32 bit bitmaps get the
    // shared RgbPalette(), which must outlive any single bitmap; the other depths get a palette
    // created for them here.
    own = false;
    if (bits == 32 || bits == 24)
        return RgbPalette();
    own = true;
    // The three masks give red bits 10 to 14, green bits 5 to 9 and blue bits 0 to 4, five bits
    // for each colour.
    if (bits == 16)
        return EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0x7C00, 0x03E0, 0x001F);
    // There is one entry for each possible pixel value, 16 at 4 bits and 256 at 8. They start as
    // zero, so the values beyond a short colour table come out black.
    std::vector<ULONG> entries(size_t{1} << bits, 0);
    // A monochrome bitmap without a colour table reads as black for 0 and white for 1.
    if (colors == nullptr && bits == 1)
        entries[1] = 0xFFFFFF;
    // Both limits matter: a table longer than the palette is cut off, and a shorter one is not
    // read past its end.
    for (size_t i = 0; colors != nullptr && i < std::min(count, entries.size()); ++i)
        entries[i] = FromQuad(colors[i]);
    return EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(entries.size()), entries.data(), 0, 0,
                            0);
}

// A copy of the pixels of a colour surface as one bit per pixel: 1 where
// the pixel has the background colour.
Bitmap* ToMono(SURFOBJ* src, HPALETTE srcPal, COLORREF bk, const RECTL& area) {
    LONG w = area.right - area.left, h = area.bottom - area.top;
    // NewBitmap refuses a size of zero, so an empty area still gets a bitmap of one pixel. The
    // caller owns the result and gives it back with Unregister, as Transfer does at its end.
    Bitmap* mono = NewBitmap(std::max<LONG>(w, 1), std::max<LONG>(h, 1), 1, nullptr, 0, false);
    if (mono == nullptr)
        return nullptr;
    gdi::Palette* pal = PaletteOf(srcPal);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            LONG sx = area.left + x, sy = area.top + y;
            // The area may reach beyond the source surface. Those pixels are skipped, because
            // reading them would leave the surface's memory.
            if (sx < 0 || sy < 0 || sx >= src->sizlBitmap.cx || sy >= src->sizlBitmap.cy)
                continue;
            ULONG v = GetPixel(src, sx, sy);
            Rgb c = pal != nullptr ? PaletteDecode(*pal, v) : Rgb{};
            // The comparison uses the decoded colour and not the raw pixel value, so it works for
            // each source depth. The top byte of bk is masked off because RGB() leaves that byte
            // zero.
            PutPixel(mono->so, x, y, RGB(c.r, c.g, c.b) == (bk & 0xFFFFFF) ? 1u : 0u);
        }
    return mono;
}

// Copies between two contexts with a ternary raster operation; a stretch
// when the sizes differ.
BOOL Transfer(Dc* d, LONG x, LONG y, LONG w, LONG h, Dc* s, LONG xs, LONG ys, LONG ws, LONG hs,
              DWORD rop) {
    // The ternary operation code sits in bits 16 to 23 of the raster operation: SRCCOPY,
    // 0x00CC0020, gives 0xCC.
    BYTE rop3 = static_cast<BYTE>(rop >> 16);
    SURFOBJ* dst = Target(d);
    if (dst == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Only the corner goes through ToDevice; w and h are added to it as they are, in device units.
    // Callers therefore pass the corner in the context's own coordinates, not in device ones.
    POINT p = ToDevice(d, x, y);
    RECTL target{p.x, p.y, p.x + w, p.y + h};
    // A memory context without a clip region draws anywhere on its bitmap:
    // the engine needs no clip for that.
    CLIPOBJ* clip = d->kind == DcKind::Memory && !d->st.hasClip ? nullptr : MakeClip(d);
    BRUSHOBJ* brush = RopUsesPattern(rop3) ? RealizeBrush(d, d->st.brush) : nullptr;
    // An operation with a pattern needs some brush, so a solid one of colour 0 stands in when none
    // can be realized.
    if (RopUsesPattern(rop3) && brush == nullptr) // null brush: nothing shows through
        brush = SolidBrush(d, 0);
    POINTL org{d->st.brushOrg.x, d->st.brushOrg.y};
    // A ROP4 holds one ternary code for each state of a mask. No mask is passed here, so both
    // bytes get the same code: 0xCC becomes 0xCCCC.
    ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
    BOOL ok = FALSE;
    // Without a source operand the source context is not looked at, which is why PatBlt can pass
    // null for it.
    if (!RopUsesSource(rop3)) {
        ok = EngBitBlt(dst, nullptr, nullptr, clip, nullptr, &target, nullptr, nullptr, brush, &org,
                       rop4);
    } else {
        SURFOBJ* src = s != nullptr ? Target(s) : nullptr;
        Bitmap* dstBm = d->kind == DcKind::Memory ? d->st.bitmap : nullptr;
        Bitmap* srcBm = s != nullptr && s->kind == DcKind::Memory ? s->st.bitmap : nullptr;
        // A failure here does not return at once: ok stays FALSE and control runs on to the
        // release of the brush and the clip below.
        if (src == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
        } else {
            POINT sp = ToDevice(s, xs, ys);
            // A memory context takes the palette of the bitmap selected into it. The others are
            // read and written with the shared RGB palette.
            HPALETTE dstPal = dstBm != nullptr ? dstBm->palette : RgbPalette();
            HPALETTE srcPal = srcBm != nullptr ? srcBm->palette : RgbPalette();
            int dstBits = GdiFormatBits(dst->iBitmapFormat),
                srcBits = GdiFormatBits(src->iBitmapFormat);
            Bitmap* temp = nullptr;
            HPALETTE tempPal = nullptr;
            if (dstBits == 1 && srcBits != 1) {
                // Colour to monochrome: the source's background colour becomes 1.
                RECTL area{sp.x, sp.y, sp.x + ws, sp.y + hs};
                temp = ToMono(src, srcPal, s->st.bk,
                              Normal(area.left, area.top, area.right, area.bottom));
                // The copy already holds destination pixel values, so it takes the destination's
                // palette and the translation changes nothing. It begins at the corner of the
                // copied area, hence the new origin of 0, 0. If the copy fails, the transfer goes
                // on with the original source.
                if (temp != nullptr) {
                    src = temp->so, srcPal = dstPal;
                    sp = {0, 0};
                }
            } else if (srcBits == 1 && dstBits != 1 && srcBm != nullptr && srcBm->colors.empty()) {
                // Monochrome to colour: 0 takes the text colour, 1 the background.
                ULONG two[2] = {d->st.text & 0xFFFFFF, d->st.bk & 0xFFFFFF};
                // This two-entry palette is used only for a monochrome source without a colour
                // table; one that has a table keeps its own colours. Both colours come from the
                // destination context, whereas the opposite direction uses the source's background
                // colour.
                tempPal = EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0);
                srcPal = tempPal;
            }
            XLATEOBJ* xlo = GdiCreateXlate(srcPal, dstPal);
            POINTL from{sp.x, sp.y};
            // Equal sizes take the plain copy, so StretchBlt and StretchDIBits reach it as well
            // when nothing needs scaling.
            if (ws == w && hs == h) {
                ok = EngBitBlt(dst, src, nullptr, clip, xlo, &target, &from, nullptr, brush, &org,
                               rop4);
            } else {
                RECTL source{sp.x, sp.y, sp.x + ws, sp.y + hs};
                ok = EngStretchBltROP(
                    dst, src, nullptr, clip, xlo, nullptr, nullptr, &target, &source, nullptr,
                    d->st.stretchMode == STRETCH_HALFTONE ? HALFTONE : COLORONCOLOR, brush, rop4);
            }
            // The translation goes first, since it was built from tempPal, which is deleted after
            // it. The temporary bitmap stays until the engine call that reads it is over.
            GdiDeleteXlate(xlo);
            if (tempPal != nullptr)
                EngDeletePalette(tempPal);
            if (temp != nullptr)
                Unregister(temp);
        }
    }
    if (brush != nullptr)
        GdiDeleteBrush(brush);
    EngDeleteClip(clip);
    return ok;
}

// Reads the colour table and pixel layout of a BITMAPINFO; false for a
// layout this layer does not draw.
bool DibLayout(const BITMAPINFO* info, UINT usage, Dc* dc, std::vector<RGBQUAD>& colors, int& bits,
               LONG& width, LONG& height, bool& bottomUp) {
    // A header smaller than BITMAPINFOHEADER, such as the old core header, is refused because the
    // fields read below would not be there. On false the output values may be partly set, and both
    // callers drop them.
    if (info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    bits = h.biBitCount;
    // The sign of the height gives the row order: -480 means 480 rows with the top one first in
    // memory, 480 means the bottom one first.
    width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bottomUp = h.biHeight > 0;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Run-length encoded data is refused, so the callers can work out the length of a row from
    // width and depth alone.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bits >= 16))
        return false;
    colors.clear();
    if (bits <= 8) {
        // A count of zero means a full table, 16 colours at 4 bits. A count that is too large is
        // cut to what the depth can address: 300 at 8 bits becomes 256.
        size_t n =
            h.biClrUsed != 0 ? std::min<size_t>(h.biClrUsed, size_t{1} << bits) : size_t{1} << bits;
        // The table follows the header at the size the header states for itself, so longer headers
        // than BITMAPINFOHEADER are stepped over too.
        const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
        for (size_t i = 0; i < n; ++i) {
            // With DIB_PAL_COLORS the table holds 16-bit indexes into the context's selected
            // palette and not colours. An index past its end, or a context without a palette,
            // gives black.
            if (usage == DIB_PAL_COLORS) {
                // The bytes are copied out because a table in caller memory need not be aligned
                // for a direct read.
                WORD index;
                std::memcpy(&index, table + 2 * i, 2);
                Palette* pal = dc != nullptr ? dc->st.palette : nullptr;
                PALETTEENTRY e = pal != nullptr && index < pal->entries.size() ? pal->entries[index]
                                                                               : PALETTEENTRY{};
                colors.push_back({e.peBlue, e.peGreen, e.peRed, 0});
            } else {
                RGBQUAD q;
                std::memcpy(&q, table + 4 * i, 4);
                colors.push_back(q);
            }
        }
    }
    return true;
}

// A DIB's pixels as a bitmap of the same format (rows in their memory
// order).  With view, the bitmap reads the caller's bytes where they lie (a
// source for one transfer); otherwise it holds a copy.
Bitmap* BitmapOfDib(const BITMAPINFO* info, UINT usage, Dc* dc, const void* bits,
                    bool view = false) {
    std::vector<RGBQUAD> colors;
    int bpp = 0;
    LONG w = 0, h = 0;
    bool bottomUp = true;
    if (bits == nullptr || !DibLayout(info, usage, dc, colors, bpp, w, h, bottomUp))
        return nullptr;
    int stored = bpp == 16 && info->bmiHeader.biCompression == BI_BITFIELDS ? 16 : bpp;
    // DIB rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, which
    // makes 16 bytes.
    size_t row = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // 32-bit pixels without masks have their unused byte cleared, and bytes
    // of the context's own bitmap would change under the transfer: copies.
    const SURFOBJ* target = dc != nullptr ? Target(dc) : nullptr;
    // The source range and the target's pixel memory are half-open ranges, and they overlap when
    // each one starts before the other ends. This happens when an application draws a DIB
    // section's bits back onto the same section.
    const BYTE* first = static_cast<const BYTE*>(bits);
    const BYTE* end = first + row * static_cast<size_t>(h);
    const bool drawnOn = target != nullptr && target->pvBits != nullptr &&
                         first < static_cast<const BYTE*>(target->pvBits) + target->cjBits &&
                         static_cast<const BYTE*>(target->pvBits) < end;
    // A view borrows the caller's memory, so it must be released before the caller's bits can go
    // away. SetDIBitsToDevice and StretchDIBits do so before they return.
    if (view && !drawnOn && !(bpp == 32 && info->bmiHeader.biCompression == BI_RGB))
        return NewBitmap(w, h, stored, colors.data(), colors.size(), bottomUp,
                         const_cast<void*>(bits), static_cast<LONG>(row));
    Bitmap* bm = NewBitmap(w, h, stored, colors.data(), colors.size(), bottomUp);
    if (bm == nullptr)
        return nullptr;
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < h; ++y) {
        // RowOf counts from the top of the picture. In a bottom-up DIB of 10 rows, row 0 is
        // therefore read from memory row 9.
        LONG memoryRow = bottomUp ? h - 1 - y : y; // rows of the DIB in memory order
        std::memcpy(RowOf(bm->so, y), src + static_cast<size_t>(memoryRow) * row,
                    std::min<size_t>(row, static_cast<size_t>(std::abs(bm->so->lDelta))));
    }
    if (bpp == 32 && info->bmiHeader.biCompression == BI_RGB) {
        for (LONG y = 0; y < h; ++y) // the unused byte stays zero
            for (LONG x = 0; x < w; ++x)
                PutPixel(bm->so, x, y, ::zelp::platform::gdi::GetPixel(bm->so, x, y) & 0xFFFFFF);
    }
    return bm;
}

} // namespace

// Depths without a case of their own get the 32 bit format, so callers have to check the depth
// first.
ULONG FormatOf(int bits) {
    switch (bits) {
    case 1:
        return BMF_1BPP;
    case 4:
        return BMF_4BPP;
    case 8:
        return BMF_8BPP;
    case 16:
        return BMF_16BPP;
    case 24:
        return BMF_24BPP;
    default:
        return BMF_32BPP;
    }
}

// Creates the engine surface, locks it, attaches a palette and registers the object. The returned
// pointer also serves as the HBITMAP and is released through Unregister. If pixels is given, the
// surface uses that memory with the given stride, and it has to stay valid as long as the bitmap.
Bitmap* NewBitmap(LONG width, LONG height, int bits, const RGBQUAD* colors, size_t colorCount,
                  bool bottomUp, void* pixels, LONG stride) {
    // The size is reckoned at four bytes per pixel whatever the depth, with a limit of 1 GiB:
    // 32768 by 8192 just passes, 32768 by 8193 fails. The product is formed in 64 bits so that it
    // cannot overflow.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 ||
        static_cast<std::uint64_t>(width) * height * 4 > (std::uint64_t{1} << 30)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bm = std::make_unique<Bitmap>();
    bm->bits = bits;
    bm->engine = EngCreateBitmap({width, height}, pixels != nullptr ? stride : 0, FormatOf(bits),
                                 bottomUp ? 0 : BMF_TOPDOWN, pixels);
    if (bm->engine == nullptr)
        return nullptr;
    bm->so = EngLockSurface(reinterpret_cast<HSURF>(bm->engine));
    // An empty colour list has a meaning of its own: Transfer and CreateCompatibleBitmap take a
    // one-bit bitmap without colours for a monochrome one and not a DIB.
    if (colors != nullptr)
        bm->colors.assign(colors, colors + colorCount);
    bm->palette = PaletteFor(bits, colors, colorCount, bm->ownPalette);
    return static_cast<Bitmap*>(Register(std::move(bm)));
}

} // namespace zelp::platform::gdi::user

namespace zgdi = zelp::platform::gdi;
using namespace zelp::platform::gdi::user;
using zgdi::PaletteDecode;
using zgdi::PaletteOf;
using zgdi::PutPixel;
using zgdi::Rgb;
using zgdi::RopUsesSource;

extern "C" {

// Pixels are stored at 1 or 32 bits whatever depth was asked for, with the top row first. The
// caller's data is converted pixel by pixel, so its layout does not have to match the surface's.
HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitCount, const void* bits) {
    if (planes != 1 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 &&
                        bitCount != 24 && bitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int stored = bitCount == 1 ? 1 : 32;
    Bitmap* bm = NewBitmap(width, height, stored, nullptr, 0, false);
    if (bm == nullptr)
        return nullptr;
    if (bits != nullptr) {
        // Device-dependent rows are padded to 16 bits.
        size_t row = ((static_cast<size_t>(width) * bitCount + 15) / 16) * 2;
        const BYTE* src = static_cast<const BYTE*>(bits);
        for (INT y = 0; y < height; ++y) {
            const BYTE* r = src + row * static_cast<size_t>(y);
            for (INT x = 0; x < width; ++x) {
                ULONG v = 0;
                switch (bitCount) {
                case 1:
                    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and
                    // shifts it right by 5.
                    v = (r[x >> 3] >> (7 - (x & 7))) & 1u;
                    break;
                case 24:
                    // The bytes come as blue, green, red: 0x10, 0x20, 0x30 become 0x302010.
                    v = r[3 * x] | (r[3 * x + 1] << 8) | (static_cast<ULONG>(r[3 * x + 2]) << 16);
                    break;
                case 32:
                    std::memcpy(&v, r + 4 * x, 4), v &= 0xFFFFFF;
                    break;
                default: // other depths have no colours of their own: grey levels
                    v = 0;
                    break;
                }
                PutPixel(bm->so, x, y, v);
            }
        }
    }
    return reinterpret_cast<HBITMAP>(bm);
}

HBITMAP CreateCompatibleBitmap(HDC dc, INT width, INT height) {
    Dc* d = DcOf(dc);
    // A bitmap is monochrome only if the memory context holds a one-bit bitmap without a colour
    // table. A one-bit DIB section, or a context of another kind, leads to 32 bits.
    if (d == nullptr)
        return nullptr;
    // A memory context makes bitmaps like the one it holds.
    int bits = d->kind == DcKind::Memory && d->st.bitmap != nullptr && d->st.bitmap->bits == 1 &&
                       d->st.bitmap->colors.empty()
                   ? 1
                   : 32;
    // Sizes of zero or less are raised to 1 and do not fail.
    Bitmap* bm = NewBitmap(std::max(width, 1), std::max(height, 1), bits, nullptr, 0, false);
    if (bm != nullptr && bits == 32)
        EngEraseSurface(bm->so, nullptr, 0);
    return reinterpret_cast<HBITMAP>(bm);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE /*section*/, DWORD /*offset*/) {
    std::vector<RGBQUAD> colors;
    int bpp = 0;
    LONG w = 0, h = 0;
    bool bottomUp = true;
    // Cleared before anything can fail, so the caller never keeps a stale pointer after an error.
    if (bits != nullptr)
        *bits = nullptr;
    // The context matters only for DIB_PAL_COLORS, where its palette supplies the colours, and may
    // be null otherwise.
    if (!DibLayout(info, usage, dc != nullptr ? DcOf(dc) : nullptr, colors, bpp, w, h, bottomUp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // No pixel memory is passed in, so the surface has its own. The pointer handed out below is
    // good only while the bitmap exists.
    Bitmap* bm = NewBitmap(w, h, bpp, colors.data(), colors.size(), bottomUp);
    if (bm == nullptr)
        return nullptr;
    bm->dib = true;
    if (bits != nullptr) // the first row in memory: the bottom one of a bottom-up DIB
        *bits = bm->so->pvBits;
    return reinterpret_cast<HBITMAP>(bm);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0)
        return nullptr;
    // The new bitmap is filled by drawing: it is selected into a temporary memory context and
    // SetDIBitsToDevice converts the DIB to its 32 bits. Its size comes from header, while the
    // layout of the bits comes from info.
    HDC mem = CreateCompatibleDC(nullptr);
    Dc* d = DcOf(mem);
    HBITMAP out = nullptr;
    if (d != nullptr) {
        LONG h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        out = reinterpret_cast<HBITMAP>(NewBitmap(header->biWidth, h, 32, nullptr, 0, false));
        if (out != nullptr && (init & CBM_INIT) != 0 && bits != nullptr && info != nullptr) {
            HGDIOBJ old = SelectObject(mem, out);
            SetDIBitsToDevice(mem, 0, 0, static_cast<DWORD>(header->biWidth), static_cast<DWORD>(h),
                              0, 0, 0, static_cast<UINT>(h), bits, info, usage);
            // The bitmap must leave the temporary context before that context is deleted, as it is
            // handed to the caller.
            SelectObject(mem, old);
        }
    }
    (void)dc;
    DeleteDC(mem);
    return out;
}

INT GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT /*usage*/) {
    Bitmap* bm = As<Bitmap>(bitmap, Kind::Bitmap);
    if (bm == nullptr || info == nullptr || DcOf(dc) == nullptr)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    // A query fills in the header and copies no pixels. It returns 1 without a buffer, but 0 if a
    // buffer came with a bit count of zero.
    if (h.biBitCount == 0 || bits == nullptr) {
        // The caller asks for the format.
        h.biWidth = bm->width(), h.biHeight = bm->height();
        h.biPlanes = 1, h.biBitCount = static_cast<WORD>(bm->bits), h.biCompression = BI_RGB;
        // Rows are rounded up to four bytes: 10 by 4 pixels at 24 bits take 32 bytes a row and 128
        // in all.
        h.biSizeImage = static_cast<DWORD>(((bm->width() * bm->bits + 31) / 32) * 4 * bm->height());
        return bits == nullptr ? 1 : 0;
    }
    if (h.biBitCount != 32 && h.biBitCount != 24) // other depths: not asked of this layer
        return 0;
    // The row length follows the bitmap's width and not biWidth, so the buffer needs this many
    // bytes for each line requested.
    size_t row = ((static_cast<size_t>(bm->width()) * h.biBitCount + 31) / 32) * 4;
    zgdi::Palette* pal = PaletteOf(bm->palette);
    bool bottomUp = h.biHeight > 0;
    UINT done = 0;
    for (UINT i = 0; i < lines; ++i) {
        LONG line = static_cast<LONG>(start + i); // scan line counted from the DIB's first row
        // Lines past the bitmap's end are not written, and the result counts just those that were.
        if (line >= bm->height())
            break;
        LONG y = bottomUp ? bm->height() - 1 - line : line;
        BYTE* out = static_cast<BYTE*>(bits) + row * i;
        for (LONG x = 0; x < bm->width(); ++x) {
            Rgb c = pal != nullptr ? PaletteDecode(*pal, zgdi::GetPixel(bm->so, x, y)) : Rgb{};
            BYTE* p = out + x * (h.biBitCount / 8);
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
            if (h.biBitCount == 32)
                p[3] = 0;
        }
        ++done;
    }
    return static_cast<INT>(done);
}

INT SetDIBitsToDevice(HDC dc, INT xDest, INT yDest, DWORD width, DWORD height, INT xSrc, INT ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return 0;
    // The DIB is wrapped as a bitmap, by view where possible, and then drawn through Transfer like
    // a copy between two contexts.
    Bitmap* src = BitmapOfDib(info, usage, d, bits, true);
    if (src == nullptr)
        return 0;
    // The bits hold scan lines startScan .. startScan + lines - 1 (counted
    // from the bottom of a bottom-up DIB); ySrc counts from the bottom too.
    LONG h = src->height();
    (void)startScan;
    (void)lines;
    // Transfer counts rows from the top. With 100 rows, ySrc 10 and height 20, the rows 10 to 29
    // from the bottom are the rows 70 to 89 from the top.
    LONG top = info->bmiHeader.biHeight > 0 ? h - ySrc - static_cast<LONG>(height) : ySrc;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, src);
    BOOL ok =
        Transfer(d, xDest, yDest, static_cast<LONG>(width), static_cast<LONG>(height), DcOf(mem),
                 xSrc, top, static_cast<LONG>(width), static_cast<LONG>(height), SRCCOPY);
    // The order counts: the bitmap is taken out of the context, the context is deleted, and only
    // then is the bitmap released, so that no context holds a released one.
    SelectObject(mem, old);
    DeleteDC(mem);
    Unregister(src);
    return ok ? static_cast<INT>(height) : 0;
}

INT StretchDIBits(HDC dc, INT xDest, INT yDest, INT destWidth, INT destHeight, INT xSrc, INT ySrc,
                  INT srcWidth, INT srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return 0;
    Bitmap* src = BitmapOfDib(info, usage, d, bits, true);
    if (src == nullptr)
        return 0;
    // The same turn from bottom to top as in SetDIBitsToDevice, here with the source height, since
    // the destination may have another.
    LONG top = info->bmiHeader.biHeight > 0 ? src->height() - ySrc - srcHeight : ySrc;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, src);
    BOOL ok = Transfer(d, xDest, yDest, destWidth, destHeight, DcOf(mem), xSrc, top, srcWidth,
                       srcHeight, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    Unregister(src);
    return ok ? srcHeight : 0;
}

COLORREF GetPixel(HDC dc, INT x, INT y) {
    Dc* d = DcOf(dc);
    SURFOBJ* so = Target(d);
    if (so == nullptr)
        return CLR_INVALID;
    POINT p = ToDevice(d, x, y);
    // The right and bottom edges lie outside a rectangle. A point in none of the clip rectangles
    // gives CLR_INVALID, even if the surface has a pixel there.
    for (const RECTL& r : ClipArea(d)) {
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return ColorOfPixel(d, zgdi::GetPixel(so, p.x, p.y));
    }
    return CLR_INVALID;
}

COLORREF SetPixel(HDC dc, INT x, INT y, COLORREF color) {
    Dc* d = DcOf(dc);
    SURFOBJ* so = Target(d);
    if (so == nullptr)
        return CLR_INVALID;
    POINT p = ToDevice(d, x, y);
    for (const RECTL& r : ClipArea(d)) {
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            // The colour is first turned into a pixel value of the target, and the result is that
            // value turned back. It can differ from the request where the target cannot hold the
            // exact colour, as on a monochrome bitmap.
            ULONG v = PixelOf(d, color);
            PutPixel(so, p.x, p.y, v);
            return ColorOfPixel(d, v);
        }
    }
    return CLR_INVALID;
}

BOOL BitBlt(HDC dest, INT x, INT y, INT width, INT height, HDC src, INT xSrc, INT ySrc, DWORD rop) {
    Dc* d = DcOf(dest);
    if (d == nullptr)
        return FALSE;
    // A null source is accepted here, because operations without a source operand do not need one.
    // For the others Transfer fails with ERROR_INVALID_HANDLE.
    Dc* s = src != nullptr ? DcOf(src) : nullptr;
    return Transfer(d, x, y, width, height, s, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, INT x, INT y, INT width, INT height, HDC src, INT xSrc, INT ySrc,
                INT srcWidth, INT srcHeight, DWORD rop) {
    Dc* d = DcOf(dest);
    if (d == nullptr)
        return FALSE;
    Dc* s = src != nullptr ? DcOf(src) : nullptr;
    return Transfer(d, x, y, width, height, s, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC dc, INT x, INT y, INT width, INT height, DWORD rop) {
    Dc* d = DcOf(dc);
    // Operations that need a source are refused at once, as there is none to give.
    if (d == nullptr || RopUsesSource(static_cast<BYTE>(rop >> 16)))
        return FALSE;
    POINT a = ToDevice(d, x, y);
    RECTL r = Normal(a.x, a.y, a.x + width, a.y + height);
    // Transfer applies ToDevice itself, so the device offset is taken out again here. With x = 10
    // mapped to a.x = 110, a left edge of 106 is passed on as 6.
    return Transfer(d, r.left - a.x + x, r.top - a.y + y, r.right - r.left, r.bottom - r.top,
                    nullptr, 0, 0, 0, 0, rop);
}

} // extern "C"
