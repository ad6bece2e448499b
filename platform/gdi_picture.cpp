// Compressed pictures handed through as bitmaps (BMF_PNG): decoded with
// libpng into an engine bitmap of 32 bits per pixel (0x00RRGGBB; alpha is
// dropped, as the bitmap operations have no alpha) before they are drawn.
#include "platform/gdi_internal.h"

#include <png.h>

#include <limits>

namespace zelp::platform::gdi {

bool DecodePng(const BYTE* bits, size_t size, SURFOBJ*& out, HBITMAP& hbm) {
    if (bits == nullptr || size == 0)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bits, size))
        return false;
    image.format = PNG_FORMAT_BGRA;
    std::uint64_t bytes = static_cast<std::uint64_t>(image.width) * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFF ||
        image.height > 0x7FFFFFF || bytes > std::numeric_limits<ULONG>::max() / 2) {
        png_image_free(&image);
        return false;
    }
    hbm = EngCreateBitmap({static_cast<LONG>(image.width), static_cast<LONG>(image.height)}, 0,
                          BMF_32BPP, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
    if (hbm == nullptr) {
        png_image_free(&image);
        return false;
    }
    out = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    if (out == nullptr ||
        !png_image_finish_read(&image, nullptr, out->pvScan0, out->lDelta, nullptr)) {
        png_image_free(&image);
        return false;
    }
    for (LONG y = 0; y < out->sizlBitmap.cy; ++y) {
        BYTE* row = RowOf(out, y);
        for (LONG x = 0; x < out->sizlBitmap.cx; ++x)
            row[4 * x + 3] = 0;
    }
    return true;
}

} // namespace zelp::platform::gdi
