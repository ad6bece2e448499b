// Fuzz target: PNG and JPEG pictures handed through as bitmaps (BMF_PNG,
// BMF_JPEG) to the engine's bitmap copy, as a caller hands them in: the
// file's bytes and their size on a surface of the picture's size.
//
// Input: one control byte (bit 0: JPEG), the surface's width and height
// (1 to 256 each), then the file, any length from zero.
#include "platform/gdi/gdi_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    bool jpeg = (data[0] & 1) != 0;
    LONG cx = data[1] + 1, cy = data[2] + 1;
    std::size_t length = size - 3;
    std::unique_ptr<std::uint8_t[]> bits(length != 0 ? new std::uint8_t[length] : nullptr);
    if (length != 0)
        std::memcpy(bits.get(), data + 3, length);
    SURFOBJ src{};
    src.sizlBitmap = {cx, cy};
    src.cjBits = static_cast<ULONG>(length);
    src.pvBits = bits.get();
    src.iBitmapFormat = jpeg ? BMF_JPEG : BMF_PNG;
    src.iType = STYPE_BITMAP;
    HBITMAP hbm = EngCreateBitmap({cx, cy}, 0, BMF_24BPP, 0, nullptr);
    if (hbm == nullptr)
        return 0;
    SURFOBJ* dst = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    RECTL all{0, 0, cx, cy};
    POINTL origin{0, 0};
    EngCopyBits(dst, &src, nullptr, nullptr, &all, &origin);
    EngUnlockSurface(dst);
    EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
    return 0;
}
