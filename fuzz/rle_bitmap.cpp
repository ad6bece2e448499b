// Fuzz target: run-length-encoded bitmaps (4 and 8 bits per pixel) as the
// source of the engine's bitmap operations, as a caller hands them in: the
// encoded bits and their size on a surface of the compressed format.
//
// Input: one control byte (bit 0: four bits per pixel; bit 1: a stretch to
// twice the size as well), the width and height (1 to 256 each), then the
// encoded bits, any length from zero.
#include "platform/gdi/gdi_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    std::uint8_t control = data[0];
    LONG cx = data[1] + 1, cy = data[2] + 1;
    std::size_t length = size - 3;
    // The bits in a block of exactly their size, so reads past them show.
    std::unique_ptr<std::uint8_t[]> bits(length != 0 ? new std::uint8_t[length] : nullptr);
    if (length != 0)
        std::memcpy(bits.get(), data + 3, length);
    SURFOBJ src{};
    src.sizlBitmap = {cx, cy};
    src.cjBits = static_cast<ULONG>(length);
    src.pvBits = bits.get();
    src.iBitmapFormat = (control & 1) ? BMF_4RLE : BMF_8RLE;
    src.iType = STYPE_BITMAP;

    HBITMAP hbm = EngCreateBitmap({2 * cx, 2 * cy}, 0, BMF_8BPP, 0, nullptr);
    if (hbm == nullptr)
        return 0;
    SURFOBJ* dst = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    RECTL copy{0, 0, cx, cy}, doubled{0, 0, 2 * cx, 2 * cy};
    POINTL origin{0, 0};
    EngCopyBits(dst, &src, nullptr, nullptr, &copy, &origin);
    if (control & 2)
        EngStretchBlt(dst, &src, nullptr, nullptr, nullptr, nullptr, nullptr, &doubled, &copy,
                      nullptr, COLORONCOLOR);
    EngUnlockSurface(dst);
    EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
    return 0;
}
