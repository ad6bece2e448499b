// Run-length-encoded bitmaps (4 and 8 bits per pixel) as sources of the
// bitmap operations: decoded into an engine bitmap before they are drawn.
#include "platform/gdi/gdi_internal.h"

namespace zelp::platform::gdi {

bool DecodeRle(const BYTE* bits, size_t size, bool four, SURFOBJ* target) {
    const LONG cx = target->sizlBitmap.cx, cy = target->sizlBitmap.cy;
    // Encoded rows run from the bottom of the picture up.
    LONG x = 0, row = 0;
    auto put = [&](ULONG index) {
        if (x < cx && row < cy)
            PutPixel(target, x, cy - 1 - row, index);
        ++x;
    };
    size_t i = 0;
    while (i + 1 < size && row < cy) {
        BYTE count = bits[i], value = bits[i + 1];
        i += 2;
        if (count != 0) {
            // A run: one index, or two alternating ones of four bits.
            for (BYTE k = 0; k < count && x < cx; ++k)
                put(four ? ((k & 1) ? (value & 0x0Fu) : (value >> 4)) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0, ++row;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta: right and up
            if (i + 1 >= size)
                return true;
            x += bits[i], row += bits[i + 1];
            i += 2;
            break;
        default: {
            // Absolute mode: value pixels as they stand, padded to a word.
            size_t bytes = four ? (value + 1u) / 2u : value;
            for (BYTE k = 0; k < value; ++k) {
                size_t at = i + (four ? k / 2u : k);
                if (at >= size)
                    return true;
                put(four ? ((k & 1) ? (bits[at] & 0x0Fu) : (bits[at] >> 4)) : bits[at]);
            }
            i += (bytes + 1u) & ~size_t{1};
            break;
        }
        }
    }
    return true;
}

DecodedSource::DecodedSource(SURFOBJ* src) : so_(src) {
    if (src == nullptr || src->iType != STYPE_BITMAP ||
        (src->iBitmapFormat != BMF_4RLE && src->iBitmapFormat != BMF_8RLE &&
         src->iBitmapFormat != BMF_PNG && src->iBitmapFormat != BMF_JPEG))
        return;
    so_ = nullptr;
    if (src->iBitmapFormat == BMF_PNG || src->iBitmapFormat == BMF_JPEG) {
        SURFOBJ* decoded = nullptr;
        auto decode = src->iBitmapFormat == BMF_PNG ? DecodePng : DecodeJpeg;
        if (decode(static_cast<const BYTE*>(src->pvBits), src->cjBits, src->sizlBitmap, decoded,
                   hbm_))
            so_ = decoded;
        return;
    }
    bool four = src->iBitmapFormat == BMF_4RLE;
    if (src->pvBits == nullptr && src->cjBits != 0)
        return;
    hbm_ = EngCreateBitmap(src->sizlBitmap, 0, four ? BMF_4BPP : BMF_8BPP, 0, nullptr);
    if (hbm_ == nullptr)
        return;
    SURFOBJ* decoded = EngLockSurface(reinterpret_cast<HSURF>(hbm_));
    if (decoded != nullptr &&
        DecodeRle(static_cast<const BYTE*>(src->pvBits), src->cjBits, four, decoded))
        so_ = decoded;
}

DecodedSource::~DecodedSource() {
    if (hbm_ != nullptr) {
        if (so_ != nullptr)
            EngUnlockSurface(so_);
        EngDeleteSurface(reinterpret_cast<HSURF>(hbm_));
    }
}

} // namespace zelp::platform::gdi
