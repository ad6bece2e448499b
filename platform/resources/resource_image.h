// The bitmaps, icons and cursors of resource modules, read from the bytes a
// module hands out: a bitmap resource is a packed DIB (header, colour
// table, pixels); an icon or cursor group is a directory of images, each
// of which is a DIB of twice its height (colour image and AND mask) or a
// PNG file.  Every size and offset is checked against the bytes given.
#pragma once

#include "platform/gdi/gdi_user.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelp::platform {

// A DIB read from bytes; bits points into those bytes.
struct DibImage {
    LONG width = 0;
    LONG height = 0; // rows, always positive
    bool bottomUp = true;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    std::vector<RGBQUAD> colors;
    DWORD masks[3] = {0, 0, 0}; // red, green, blue of 16 and 32-bit pixels
    const BYTE* bits = nullptr;
    size_t bitsSize = 0;
    // Bytes of one row of pixels (rows padded to 4 bytes).
    size_t RowBytes() const { return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4; }
};

// The largest picture the reader accepts: pixels per side, and pixels in
// all (a compressed bitmap's size is not bounded by its bytes).
inline constexpr LONG kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 24;

// Reads a packed DIB: BITMAPINFOHEADER (or a later version, or the
// BITMAPCOREHEADER of old files), masks, colour table and pixels.  With
// rows > 0 only that many rows are read (an icon's colour image).
// Uncompressed pixels must all be present; run-length-encoded ones are
// decoded as far as they go.
ZELP_PLATFORM_API bool ReadPackedDib(const BYTE* data, size_t size, DibImage& out,
                                     std::string* why = nullptr, LONG rows = 0);

// One image of an icon or cursor group.
struct IconGroupEntry {
    LONG width = 0, height = 0; // 0 in the directory stands for 256
    int colorCount = 0;
    int bitCount = 0;
    DWORD bytes = 0;
    WORD id = 0;
};
// Reads a group directory (RT_GROUP_ICON or RT_GROUP_CURSOR).
ZELP_PLATFORM_API bool ReadIconGroup(const BYTE* data, size_t size, bool cursor,
                                     std::vector<IconGroupEntry>& out, std::string* why = nullptr);
// The entry that suits a size best: the exact size with the most colours,
// else the nearest larger, else the largest.  -1 for an empty group.
ZELP_PLATFORM_API int PickIconEntry(const std::vector<IconGroupEntry>& entries, LONG cx, LONG cy);

// One icon or cursor image (RT_ICON or RT_CURSOR).  A cursor starts with
// its hot spot.  A DIB image holds the colour rows and then the one-bit AND
// mask; a PNG image is decoded to 32-bit pixels with its alpha as the mask.
struct IconImage {
    LONG width = 0, height = 0;
    POINT hotspot{};
    std::vector<DWORD> pixels; // 0x00RRGGBB, top row first
    std::vector<BYTE> mask;    // 1: the screen shows through; top row first
};
ZELP_PLATFORM_API bool ReadIconImage(const BYTE* data, size_t size, bool cursor, IconImage& out,
                                     std::string* why = nullptr);

// A DIB's pixels as 0x00RRGGBB, top row first (rows a compressed image does
// not reach are black).
ZELP_PLATFORM_API bool DibPixels(const DibImage& dib, std::vector<DWORD>& out);

// Bitmaps and icons made from what the reader read.
ZELP_PLATFORM_API HBITMAP BitmapFromDib(const DibImage& dib);
ZELP_PLATFORM_API HICON IconFromImage(const IconImage& image, bool icon);

} // namespace zelp::platform
