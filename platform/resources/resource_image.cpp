// Reading the bitmaps, icons and cursors of resource modules from their
// bytes, and making bitmaps and icons of them.
#include "platform/resources/resource_image.h"

#include "platform/gdi/gdi_user_internal.h"

#include <algorithm>
#include <cstring>

namespace zelp::platform {
namespace {

// Turns the raw bytes of bitmap, icon and cursor resources into top-down 0x00RRGGBB pixels and
// then into GDI objects. ReadPackedDib checks a header and describes the pixels without copying
// them, so the resource bytes must outlive the DibImage. DibPixels and DibRowReader then decode
// those rows. ReadIconImage combines both with the transparency mask that follows the colour rows,
// or takes a PNG instead. BitmapFromDib and IconFromImage build the final objects. The readers
// refuse bad input through Fail, which stores a reason if the caller wants one and returns false.
bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr)
        *why = reason;
    return false;
}

// Copies byte by byte because resource fields need not be aligned for T. It checks no bounds: the
// caller must have made sure that sizeof(T) bytes are there.
template <class T> T Read(const BYTE* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The pixel value of a DIB's colour at (x, memory row y).
DWORD PixelAt(const DibImage& dib, const BYTE* row, LONG x) {
    // Scales one masked field to 0..255 with rounding. With mask 0x7C00 the shift is 10 and max is
    // 31, so a field of 16 becomes (16 * 255 + 15) / 31 = 132. An empty mask has to leave early,
    // as the search for its lowest set bit would find none.
    auto channel = [](DWORD v, DWORD mask) -> DWORD {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        DWORD max = mask >> shift;
        return (((v & mask) >> shift) * 255u + max / 2) / max;
    };
    auto indexed = [&](DWORD i) -> DWORD {
        if (i >= dib.colors.size())
            return 0;
        const RGBQUAD& q = dib.colors[i];
        return (static_cast<DWORD>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
    };
    switch (dib.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by
        // 5.
        return indexed((row[x >> 3] >> (7 - (x & 7))) & 1u);
    case 4:
        return indexed((x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4));
    case 8:
        return indexed(row[x]);
    case 16: {
        DWORD v = Read<WORD>(row + 2 * x);
        return (channel(v, dib.masks[0]) << 16) | (channel(v, dib.masks[1]) << 8) |
               channel(v, dib.masks[2]);
    }
    case 24:
        return (static_cast<DWORD>(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    default: {
        DWORD v = Read<DWORD>(row + 4 * x);
        return (channel(v, dib.masks[0]) << 16) | (channel(v, dib.masks[1]) << 8) |
               channel(v, dib.masks[2]);
    }
    }
}

// The rows of an uncompressed DIB as 0x00RRGGBB pixels, top row first: an
// indexed one through a table of its colours.
class DibRowReader {
  public:
    // Keeps a reference to the DibImage, which must therefore outlive the reader. The colours are
    // converted once here; the 256 slots cover every index of up to 8 bits, so the row loops need
    // no bounds check.
    explicit DibRowReader(const DibImage& dib) : dib_(dib), stride_(dib.RowBytes()) {
        if (dib.bitCount <= 8) {
            for (size_t i = 0; i < dib.colors.size() && i < 256; ++i) {
                const RGBQUAD& q = dib.colors[i];
                table_[i] = (static_cast<DWORD>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
            }
        }
    }
    void operator()(LONG y, DWORD* out) const {
        // Callers count rows from the top, while a bottom-up bitmap stores its last row first:
        // with height 3, row 0 is read from memory row 2.
        const LONG memoryRow = dib_.bottomUp ? dib_.height - 1 - y : y;
        const BYTE* r = dib_.bits + stride_ * static_cast<size_t>(memoryRow);
        const size_t n = static_cast<size_t>(dib_.width);
        switch (dib_.bitCount) {
        case 1:
            for (size_t x = 0; x < n; ++x)
                out[x] = table_[(r[x >> 3] >> (7 - (x & 7))) & 1u];
            return;
        case 4:
            // Each byte holds two pixels, the left one in the high half. An odd width leaves one
            // pixel over: with width 5 the loop writes 0 to 3 and the line after it takes pixel 4
            // from the high half of byte 2.
            for (size_t x = 0; x + 1 < n; x += 2)
                out[x] = table_[r[x >> 1] >> 4], out[x + 1] = table_[r[x >> 1] & 0x0Fu];
            if (n % 2 != 0)
                out[n - 1] = table_[r[(n - 1) >> 1] >> 4];
            return;
        case 8:
            for (size_t x = 0; x < n; ++x)
                out[x] = table_[r[x]];
            return;
        case 24:
            for (size_t x = 0; x < n; ++x)
                out[x] = (static_cast<DWORD>(r[3 * x + 2]) << 16) | (r[3 * x + 1] << 8) | r[3 * x];
            return;
        // The 16 and 32 bit formats arrive here, since their channels must be extracted through
        // the masks.
        default:
            for (size_t x = 0; x < n; ++x)
                out[x] = PixelAt(dib_, r, static_cast<LONG>(x));
            return;
        }
    }

  private:
    const DibImage& dib_;
    size_t stride_;
    DWORD table_[256] = {}; // colours past the table are black
};

bool IsPng(const BYTE* data, size_t size) {
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// Reduces the PNG's alpha to a one-bit mask: alpha 128 and above is opaque (mask 0), 127 and below
// is transparent (mask 1). Transparent pixels are also set to black, because a colour left under a
// set mask bit would be combined with the screen when the icon is drawn. The hot spot in the
// output is left as the caller set it.
bool ReadPngIcon(const BYTE* data, size_t size, IconImage& out, std::string* why) {
    std::vector<BYTE> bgra;
    if (!gdi::user::ReadPngPixels(data, size, 1024, out.width, out.height, bgra, why))
        return false;
    size_t n = bgra.size() / 4;
    out.pixels.resize(n);
    out.mask.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const BYTE* p = bgra.data() + 4 * i;
        bool opaque = p[3] >= 128;
        out.pixels[i] = opaque ? (static_cast<DWORD>(p[2]) << 16) | (p[1] << 8) | p[0] : 0;
        out.mask[i] = opaque ? 0 : 1;
    }
    return true;
}

} // namespace

// A positive rows value limits how many rows are described; 0 or less means the full height. On
// success bits points into data. On failure the output may be partly filled and must not be used.
bool ReadPackedDib(const BYTE* data, size_t size, DibImage& out, std::string* why, LONG rows) {
    out = DibImage{};
    if (data == nullptr || size < 12)
        return Fail(why, "the bitmap is shorter than its header");
    DWORD headerSize = Read<DWORD>(data);
    size_t at = 0;
    size_t tableEntry = 4;
    DWORD colorsUsed = 0;
    if (headerSize == 12) { // the header of old bitmaps
        out.width = Read<WORD>(data + 4);
        out.height = Read<WORD>(data + 6);
        if (Read<WORD>(data + 8) != 1)
            return Fail(why, "the bitmap has more than one plane");
        out.bitCount = Read<WORD>(data + 10);
        tableEntry = 3;
        at = 12;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        // Besides guarding the field reads, this keeps at no larger than size, so the later size -
        // at cannot wrap around.
        if (size < headerSize)
            return Fail(why, "the bitmap is shorter than its header");
        LONG w = Read<LONG>(data + 4), h = Read<LONG>(data + 8);
        if (Read<WORD>(data + 12) != 1)
            return Fail(why, "the bitmap has more than one plane");
        out.bitCount = Read<WORD>(data + 14);
        out.compression = Read<DWORD>(data + 16);
        colorsUsed = Read<DWORD>(data + 32);
        // INT32_MIN is refused because its negation below does not fit a LONG. Other negative
        // heights are valid and mean that the top row is stored first.
        if (w <= 0 || h == 0 || h == INT32_MIN)
            return Fail(why, "the bitmap has no pixels");
        out.width = w;
        out.bottomUp = h > 0;
        out.height = h > 0 ? h : -h;
        at = headerSize;
        if (headerSize >= 52) { // a later header holds its own masks
            out.masks[0] = Read<DWORD>(data + 40), out.masks[1] = Read<DWORD>(data + 44);
            out.masks[2] = Read<DWORD>(data + 48);
        }
    } else {
        return Fail(why, "the bitmap header has an unknown size");
    }
    // Tested before rows cuts the height, so an icon's doubled height has to fit these limits too.
    // The product is taken in 64 bits so that it cannot overflow before the comparison.
    if (out.width <= 0 || out.height <= 0 || out.width > kMaxImageSide ||
        out.height > kMaxImageSide ||
        static_cast<std::uint64_t>(out.width) * static_cast<std::uint64_t>(out.height) >
            kMaxImagePixels)
        return Fail(why, "the bitmap's size is out of range");
    switch (out.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        break;
    case 16:
    case 32:
        if (headerSize == 12)
            return Fail(why, "the bit count is not one of an old bitmap");
        break;
    default:
        return Fail(why, "the bit count is not 1, 4, 8, 16, 24 or 32");
    }
    bool rle = out.compression == BI_RLE8 || out.compression == BI_RLE4;
    if (out.compression == BI_RLE8 && out.bitCount != 8)
        return Fail(why, "a run-length bitmap of 8 bits has another bit count");
    if (out.compression == BI_RLE4 && out.bitCount != 4)
        return Fail(why, "a run-length bitmap of 4 bits has another bit count");
    if (out.compression == BI_BITFIELDS) {
        if (out.bitCount != 16 && out.bitCount != 32)
            return Fail(why, "bit-field masks need 16 or 32 bits per pixel");
        // Only a 40-byte header has its three masks behind it; at moves over these 12 bytes so
        // that it points at the colour table again.
        if (headerSize == 40) {
            if (size - at < 12)
                return Fail(why, "the bit-field masks are cut short");
            out.masks[0] = Read<DWORD>(data + at), out.masks[1] = Read<DWORD>(data + at + 4);
            out.masks[2] = Read<DWORD>(data + at + 8);
            at += 12;
        }
    } else if (out.compression == BI_RGB) {
        if (out.bitCount == 16)
            out.masks[0] = 0x7C00, out.masks[1] = 0x03E0, out.masks[2] = 0x001F;
        else if (out.bitCount == 32)
            out.masks[0] = 0xFF0000, out.masks[1] = 0x00FF00, out.masks[2] = 0x0000FF;
    } else if (!rle) {
        return Fail(why, "the bitmap's compression is not supported");
    }
    if (rle && !out.bottomUp)
        return Fail(why, "a run-length bitmap must be bottom-up");
    // The colour table: every colour of an indexed bitmap unless fewer are
    // used; a table beside true-colour pixels is skipped.
    size_t tableCount = 0;
    if (out.bitCount <= 8) {
        size_t full = size_t{1} << out.bitCount;
        // For 4 bits, a count of 10 gives 10 entries, while 0 or 300 gives the full 16.
        tableCount = colorsUsed != 0 && colorsUsed < full ? colorsUsed : full;
    } else if (colorsUsed != 0) {
        tableCount = std::min<size_t>(colorsUsed, 256);
    }
    // Dividing the bytes left, rather than multiplying the count, avoids any overflow.
    if ((size - at) / tableEntry < tableCount)
        return Fail(why, "the colour table is cut short");
    if (out.bitCount <= 8) {
        out.colors.resize(tableCount);
        for (size_t i = 0; i < tableCount; ++i) {
            // The entries are stored blue, green, red, the field order of RGBQUAD. Taking just
            // three bytes serves both the 3-byte and the 4-byte tables.
            const BYTE* e = data + at + i * tableEntry;
            out.colors[i] = {e[0], e[1], e[2], 0};
        }
    }
    at += tableCount * tableEntry;
    LONG used = rows > 0 ? std::min(rows, out.height) : out.height;
    out.height = used;
    out.bits = data + at;
    out.bitsSize = size - at;
    // Trimming bitsSize to the exact pixel bytes matters to ReadIconImage, which finds the mask at
    // bits + bitsSize. Run-length data has no length known in advance, so it keeps all the bytes
    // that remain.
    if (!rle) {
        std::uint64_t need = static_cast<std::uint64_t>(out.RowBytes()) * used;
        if (need > out.bitsSize)
            return Fail(why, "the pixels are cut short");
        out.bitsSize = static_cast<size_t>(need);
    }
    return true;
}

// Fills the output with width * height pixels, top row first, and returns false without a reason
// for an empty image or when no work surface can be made.
bool DibPixels(const DibImage& dib, std::vector<DWORD>& out) {
    if (dib.width <= 0 || dib.height <= 0 || dib.bits == nullptr)
        return false;
    size_t n = static_cast<size_t>(dib.width) * dib.height;
    out.assign(n, 0);
    if (dib.compression == BI_RLE8 || dib.compression == BI_RLE4) {
        // Run-length data is decoded into a temporary top-down surface of colour indexes, which
        // are then looked up one by one. An index past the colour table keeps the 0 set above and
        // so shows black.
        HBITMAP engine =
            EngCreateBitmap({dib.width, dib.height}, 0,
                            dib.compression == BI_RLE8 ? BMF_8BPP : BMF_4BPP, BMF_TOPDOWN, nullptr);
        if (engine == nullptr)
            return false;
        SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(engine));
        gdi::DecodeRle(dib.bits, dib.bitsSize, dib.compression == BI_RLE4, so);
        for (LONG y = 0; y < dib.height; ++y)
            for (LONG x = 0; x < dib.width; ++x) {
                ULONG i = gdi::GetPixel(so, x, y);
                if (i < dib.colors.size()) {
                    const RGBQUAD& q = dib.colors[i];
                    out[static_cast<size_t>(y) * dib.width + x] =
                        (static_cast<DWORD>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
                }
            }
        EngDeleteSurface(reinterpret_cast<HSURF>(engine));
        return true;
    }
    DibRowReader read(dib);
    for (LONG y = 0; y < dib.height; ++y)
        read(y, out.data() + static_cast<size_t>(y) * dib.width);
    return true;
}

// A group is a 6-byte header followed by 14-byte entries. A count of 0 is accepted and gives an
// empty list.
bool ReadIconGroup(const BYTE* data, size_t size, bool cursor, std::vector<IconGroupEntry>& out,
                   std::string* why) {
    out.clear();
    if (data == nullptr || size < 6)
        return Fail(why, "the group is shorter than its header");
    WORD reserved = Read<WORD>(data), type = Read<WORD>(data + 2), count = Read<WORD>(data + 4);
    if (reserved != 0 || type != (cursor ? 2 : 1))
        return Fail(why,
                    cursor ? "the group is not a cursor group" : "the group is not an icon group");
    // With 34 bytes, (34 - 6) / 14 allows 2 entries; bytes beyond the counted entries are ignored.
    if ((size - 6) / 14 < count)
        return Fail(why, "the group's entries are cut short");
    for (WORD i = 0; i < count; ++i) {
        const BYTE* e = data + 6 + 14 * static_cast<size_t>(i);
        IconGroupEntry entry;
        if (cursor) { // width and height as words; the height counts both halves
            entry.width = Read<WORD>(e);
            entry.height = Read<WORD>(e + 2) / 2;
            entry.bitCount = Read<WORD>(e + 6);
        } else {
            // A side of 256 does not fit in a byte and is stored as 0.
            entry.width = e[0] == 0 ? 256 : e[0];
            entry.height = e[1] == 0 ? 256 : e[1];
            entry.colorCount = e[2];
            entry.bitCount = Read<WORD>(e + 6);
        }
        entry.bytes = Read<DWORD>(e + 8);
        entry.id = Read<WORD>(e + 12);
        out.push_back(entry);
    }
    return true;
}

// Returns the index of the entry with the lowest score, or -1 for an empty list; of equal entries
// the first wins. For 32x32 among 24x24 and 48x48, the scores begin (2, 16) and (1, 32), so 48x48
// is taken although 24x24 is nearer.
int PickIconEntry(const std::vector<IconGroupEntry>& entries, LONG cx, LONG cy) {
    int best = -1;
    auto score = [&](const IconGroupEntry& e) {
        // An entry without a bit count is ranked by its colour count, where 0 stands for 256 or
        // more colours and so counts as 8 bits.
        int bits = e.bitCount != 0 ? e.bitCount : (e.colorCount == 0 ? 8 : 4);
        long dx = e.width - cx, dy = e.height - cy;
        bool larger = dx >= 0 && dy >= 0;
        long distance = std::labs(dx) + std::labs(dy);
        // Exact first, then larger ones (scaled down), then smaller; more
        // colours break ties.
        return std::make_tuple(distance == 0 ? 0 : larger ? 1 : 2, distance, -bits);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        if (best < 0 || score(entries[i]) < score(entries[static_cast<size_t>(best)]))
            best = static_cast<int>(i);
    }
    return best;
}

bool ReadIconImage(const BYTE* data, size_t size, bool cursor, IconImage& out, std::string* why) {
    out = IconImage{};
    if (data == nullptr)
        return Fail(why, "the image is empty");
    if (cursor) {
        if (size < 4)
            return Fail(why, "the cursor is shorter than its hot spot");
        out.hotspot = {Read<WORD>(data), Read<WORD>(data + 2)};
        // Both change together, so that all offsets and the bytes left for the mask are measured
        // from the image itself.
        data += 4, size -= 4;
    }
    if (IsPng(data, size))
        return ReadPngIcon(data, size, out, why);
    if (size < 40)
        return Fail(why, "the image is shorter than its header");
    LONG h = Read<LONG>(data + 8);
    // An icon of 32x32 states a height of 64, so an odd or negative height cannot be split into
    // two halves.
    if (h <= 0 || h % 2 != 0 || Read<DWORD>(data) < 40)
        return Fail(why, "the image is not an icon's two-part bitmap");
    // The header counts both the colour rows and the mask rows.
    DibImage color;
    if (!ReadPackedDib(data, size, color, why, h / 2))
        return false;
    // ReadPackedDib also accepts run-length bitmaps, but for those the end of the colour data, and
    // with it the start of the mask, is unknown.
    if (color.compression != BI_RGB && color.compression != BI_BITFIELDS)
        return Fail(why, "an icon image must not be compressed");
    std::vector<DWORD> pixels;
    if (!DibPixels(color, pixels))
        return Fail(why, "the image has no pixels");
    // Mask rows have one bit per pixel, padded to 4 bytes: a width of 48 gives (48 + 31) / 32 = 2
    // units, or 8 bytes.
    size_t maskRow = ((static_cast<size_t>(color.width) + 31) / 32) * 4;
    const BYTE* maskBits = color.bits + color.bitsSize;
    size_t left = size - static_cast<size_t>(maskBits - data);
    out.width = color.width, out.height = color.height;
    out.pixels = std::move(pixels);
    out.mask.assign(static_cast<size_t>(out.width) * out.height, 0);
    // The mask is read bottom-up like the colour rows; a set bit marks a transparent pixel. A
    // 32-bit image may come without a full mask and then keeps the zeros, which make every pixel
    // opaque.
    if (left / maskRow >= static_cast<size_t>(out.height)) {
        for (LONG y = 0; y < out.height; ++y) {
            const BYTE* r = maskBits + maskRow * static_cast<size_t>(out.height - 1 - y);
            for (LONG x = 0; x < out.width; ++x)
                out.mask[static_cast<size_t>(y) * out.width + x] =
                    (r[x >> 3] >> (7 - (x & 7))) & 1u;
        }
    } else if (color.bitCount != 32) {
        return Fail(why, "the icon's mask is cut short");
    }
    return true;
}

HBITMAP BitmapFromDib(const DibImage& dib) {
    if (dib.width <= 0 || dib.height <= 0 || dib.bits == nullptr)
        return nullptr;
    std::vector<DWORD> pixels;
    const bool compressed = dib.compression == BI_RLE8 || dib.compression == BI_RLE4;
    // Decoding comes before the bitmap is created, so a failure here leaves nothing to release.
    if (compressed && !DibPixels(dib, pixels))
        return nullptr;
    gdi::user::Bitmap* bm = gdi::user::NewBitmap(dib.width, dib.height, 32, nullptr, 0, false);
    if (bm == nullptr)
        return nullptr;
    if (compressed) {
        for (LONG y = 0; y < dib.height; ++y)
            std::memcpy(gdi::RowOf(bm->so, y), pixels.data() + static_cast<size_t>(y) * dib.width,
                        static_cast<size_t>(dib.width) * 4);
    } else { // rows straight into the bitmap
        DibRowReader read(dib);
        for (LONG y = 0; y < dib.height; ++y)
            read(y, reinterpret_cast<DWORD*>(gdi::RowOf(bm->so, y)));
    }
    return reinterpret_cast<HBITMAP>(bm);
}

// The icon flag chooses between icon and cursor. Pixels and mask must both hold exactly width *
// height values, as the copy loop uses one index for the two.
HICON IconFromImage(const IconImage& image, bool icon) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height ||
        image.mask.size() != image.pixels.size())
        return nullptr;
    gdi::user::Bitmap* color =
        gdi::user::NewBitmap(image.width, image.height, 32, nullptr, 0, false);
    gdi::user::Bitmap* mask = gdi::user::NewBitmap(image.width, image.height, 1, nullptr, 0, false);
    // Either bitmap may have been created when the other failed, so the one that exists is
    // unregistered before returning null.
    if (color == nullptr || mask == nullptr) {
        if (color != nullptr)
            gdi::user::Unregister(color);
        if (mask != nullptr)
            gdi::user::Unregister(mask);
        return nullptr;
    }
    for (LONG y = 0; y < image.height; ++y)
        for (LONG x = 0; x < image.width; ++x) {
            size_t i = static_cast<size_t>(y) * image.width + x;
            gdi::PutPixel(color->so, x, y, image.pixels[i]);
            gdi::PutPixel(mask->so, x, y, image.mask[i]);
        }
    auto ic = std::make_unique<gdi::user::Icon>();
    ic->isIcon = icon;
    ic->hotspot = image.hotspot;
    // The icon refers to these two bitmaps from here on, so they are not unregistered on success.
    // Register then takes over the Icon object itself.
    ic->color = color, ic->mask = mask;
    return static_cast<HICON>(gdi::user::Register(std::move(ic)));
}

} // namespace zelp::platform
