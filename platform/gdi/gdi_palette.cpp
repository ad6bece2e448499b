// Engine palettes and the colour translations between them.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <bit>

namespace zelp::platform::gdi {
namespace {

// Keeps palettes and colour translations in two registries and converts pixel values between
// palettes by way of RGB. GdiCreateXlate copies both palettes into the translation and settles how
// it works: trivial, by a table computed in advance, or by decoding and encoding each colour on
// request. XLATEOBJ_iXlate follows that choice. SourceRgb and TargetValue use the copied palettes
// where they are present and otherwise fall back to a fixed layout for the bitmap format.
Registry<Palette>& Palettes() {
    static Registry<Palette> registry;
    return registry;
}
Registry<Xlate>& Xlates() {
    static Registry<Xlate> registry;
    return registry;
}

// Scales a bit field to 0..255, rounded to nearest. The mask is taken as one unbroken run of bits,
// so that mask >> shift is the field's largest value. Example: 0x4000 under mask 0x7C00 gives v =
// 16 and max = 31, and (4080 + 15) / 31 = 132.
BYTE FromField(ULONG value, FLONG mask) {
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    ULONG max = mask >> shift;
    ULONG v = (value & mask) >> shift;
    return static_cast<BYTE>((v * 255u + max / 2) / max);
}
// The reverse of FromField, also rounded: 132 under mask 0x7C00 gives (4092 + 127) / 255 = 16,
// which shifts back to 0x4000.
ULONG ToField(BYTE c, FLONG mask) {
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    ULONG max = mask >> shift;
    return (((c * max + 127u) / 255u) << shift) & mask;
}
// Writes the masks in the order red, green, blue. The last branch takes every mode not named above
// it, an indexed palette included, so callers must deal with PAL_INDEXED first.
void FieldsOf(const Palette& pal, FLONG out[3]) {
    if (pal.mode == PAL_BITFIELDS) {
        out[0] = pal.masks[0], out[1] = pal.masks[1], out[2] = pal.masks[2];
    } else if (pal.mode == PAL_RGB) {
        out[0] = 0x0000FFu, out[1] = 0x00FF00u, out[2] = 0xFF0000u;
    } else {
        out[0] = 0xFF0000u, out[1] = 0x00FF00u, out[2] = 0x0000FFu;
    }
}
// The weights add up to 100, so the result stays within 0..255 and white gives exactly 255.
int Luminance(Rgb c) {
    return (c.r * 30 + c.g * 59 + c.b * 11) / 100;
}

} // namespace

Palette* PaletteOf(HPALETTE hpal) {
    return Palettes().Find(hpal);
}

// Indexed entries hold red in the low byte: 0x00FF8000 decodes to red 0, green 128, blue 255. An
// index past the end gives a default Rgb instead of reading outside the vector.
Rgb PaletteDecode(const Palette& pal, ULONG value) {
    if (pal.mode == PAL_INDEXED) {
        if (value >= pal.entries.size())
            return {};
        ULONG e = pal.entries[value];
        return {static_cast<BYTE>(e), static_cast<BYTE>(e >> 8), static_cast<BYTE>(e >> 16)};
    }
    FLONG f[3];
    FieldsOf(pal, f);
    return {FromField(value, f[0]), FromField(value, f[1]), FromField(value, f[2])};
}

// For an indexed palette this is a linear search for the smallest squared RGB distance. With black
// at 0 and white at 1, a grey of 128 is 49152 from black and 48387 from white, so 1 is returned.
// Of equal distances the lowest index wins.
ULONG PaletteEncode(const Palette& pal, Rgb rgb) {
    if (pal.mode == PAL_INDEXED) {
        ULONG best = 0;
        // A negative value marks that no entry has been compared yet, so the first entry is taken
        // whatever its distance.
        long bestDistance = -1;
        for (ULONG i = 0; i < pal.entries.size(); ++i) {
            Rgb e = PaletteDecode(pal, i);
            long dr = e.r - rgb.r, dg = e.g - rgb.g, db = e.b - rgb.b;
            long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance)
                best = i, bestDistance = distance;
        }
        return best;
    }
    FLONG f[3];
    FieldsOf(pal, f);
    return ToField(rgb.r, f[0]) | ToField(rgb.g, f[1]) | ToField(rgb.b, f[2]);
}

// Callers hold only the address of the embedded xo member; this search leads from it back to the
// Xlate around it.
Xlate* XlateOf(const XLATEOBJ* pxlo) {
    return Xlates().FindBy(pxlo, &Xlate::xo);
}

// Trivial translations have hasSrc cleared, so they are read by format here, just as if no
// translation had been found.
Rgb SourceRgb(const XLATEOBJ* pxlo, ULONG srcFormat, ULONG value) {
    if (Xlate* x = XlateOf(pxlo); x != nullptr && x->hasSrc)
        return PaletteDecode(x->src, value);
    switch (srcFormat) {
    case BMF_1BPP:
        return value ? Rgb{255, 255, 255} : Rgb{};
    case BMF_4BPP:
    case BMF_8BPP: {
        ULONG max = FormatMask(srcFormat);
        // The mask drops bits outside the pixel, and the scaling maps 0 to black and the largest
        // value to white.
        BYTE g = static_cast<BYTE>((value & max) * 255u / max);
        return {g, g, g};
    }
    // Sixteen-bit pixels without a palette are read as 5-5-5, the layout TargetValue also writes.
    case BMF_16BPP:
        return {FromField(value, 0x7C00u), FromField(value, 0x03E0u), FromField(value, 0x001Fu)};
    default:
        return {static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                static_cast<BYTE>(value)};
    }
}

ULONG TargetValue(const XLATEOBJ* pxlo, ULONG dstFormat, Rgb rgb) {
    if (Xlate* x = XlateOf(pxlo); x != nullptr && x->hasDst)
        return PaletteEncode(x->dst, rgb);
    switch (dstFormat) {
    case BMF_1BPP:
        return Luminance(rgb) >= 128 ? 1u : 0u;
    case BMF_4BPP:
    case BMF_8BPP:
        // Scales the luminance to the format's range and rounds down, so only full luminance
        // reaches the largest value.
        return static_cast<ULONG>(Luminance(rgb)) * FormatMask(dstFormat) / 255u;
    case BMF_16BPP:
        return ToField(rgb.r, 0x7C00u) | ToField(rgb.g, 0x03E0u) | ToField(rgb.b, 0x001Fu);
    default:
        return (static_cast<ULONG>(rgb.r) << 16) | (static_cast<ULONG>(rgb.g) << 8) | rgb.b;
    }
}

} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

namespace zelp::platform {

XLATEOBJ* GdiCreateXlate(HPALETTE hpalSrc, HPALETTE hpalDst) {
    Palette* src = hpalSrc != nullptr ? PaletteOf(hpalSrc) : nullptr;
    Palette* dst = hpalDst != nullptr ? PaletteOf(hpalDst) : nullptr;
    // A null handle means that this side has no palette and is accepted; a handle that is given
    // but not found is an error.
    if ((hpalSrc != nullptr && src == nullptr) || (hpalDst != nullptr && dst == nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto x = std::make_unique<Xlate>();
    x->xo.iUniq = NextUniq();
    // The palettes are copied, so the translation does not depend on the originals once it exists.
    if (src != nullptr)
        x->src = *src, x->hasSrc = true, x->xo.iSrcType = static_cast<USHORT>(src->mode);
    if (dst != nullptr)
        x->dst = *dst, x->hasDst = true, x->xo.iDstType = static_cast<USHORT>(dst->mode);
    // Two palettes of one direct-colour layout translate nothing.
    const bool sameLayout =
        src != nullptr && dst != nullptr && src->mode == dst->mode &&
        (src->mode == PAL_RGB || src->mode == PAL_BGR ||
         (src->mode == PAL_BITFIELDS && std::equal(src->masks, src->masks + 3, dst->masks)));
    if (src == nullptr || dst == nullptr || src == dst || sameLayout) {
        x->xo.flXlate = XO_TRIVIAL;
        // With both flags cleared, SourceRgb and TargetValue go by bitmap format and
        // XLATEOBJ_cGetPalette returns 0. The source and destination types set above stay as they
        // are.
        x->hasSrc = x->hasDst = false;
    } else if (src->mode == PAL_INDEXED) {
        x->table.resize(src->entries.size());
        for (ULONG i = 0; i < x->table.size(); ++i)
            x->table[i] = PaletteEncode(*dst, PaletteDecode(*src, i));
        x->xo.flXlate = XO_TABLE;
        x->xo.cEntries = static_cast<ULONG>(x->table.size());
        // Points into the vector's own storage, so the table must not be resized from here on.
        x->xo.pulXlate = x->table.data();
    }
    Xlate* raw = Xlates().Add(std::move(x));
    return &raw->xo;
}

void GdiDeleteXlate(XLATEOBJ* pxlo) {
    if (XlateOf(pxlo) != nullptr)
        Xlates().Remove(pxlo);
}

} // namespace zelp::platform

extern "C" {

// Returns null for an unknown mode or unusable arguments; the unique_ptr then frees the half-built
// palette. The colours are copied, and cColors and pulColors matter only for PAL_INDEXED.
HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                          FLONG flBlue) {
    auto pal = std::make_unique<Palette>();
    pal->mode = iMode;
    switch (iMode) {
    case PAL_INDEXED:
        if (cColors == 0 || cColors > 65536 || pulColors == nullptr)
            return nullptr;
        pal->entries.assign(pulColors, pulColors + cColors);
        break;
    case PAL_BITFIELDS:
        // FromField and ToField turn an empty mask into 0, so a zero mask would lose that channel
        // altogether.
        if (flRed == 0 || flGreen == 0 || flBlue == 0)
            return nullptr;
        pal->masks[0] = flRed, pal->masks[1] = flGreen, pal->masks[2] = flBlue;
        break;
    case PAL_RGB:
    case PAL_BGR:
        break;
    default:
        return nullptr;
    }
    return reinterpret_cast<HPALETTE>(Palettes().Add(std::move(pal)));
}

BOOL EngDeletePalette(HPALETTE hpal) {
    return Palettes().Remove(hpal) ? TRUE : FALSE;
}

ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
    if (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL))
        return iColor;
    if (pxlo->flXlate & XO_TABLE) {
        // An index beyond the table gives 0, not the unchanged colour.
        return (pxlo->pulXlate != nullptr && iColor < pxlo->cEntries) ? pxlo->pulXlate[iColor] : 0;
    }
    // Direct-colour sources arrive here and are converted on each call from the copied palettes.
    Xlate* x = XlateOf(pxlo);
    if (x == nullptr || !x->hasSrc || !x->hasDst)
        return iColor;
    return PaletteEncode(x->dst, PaletteDecode(x->src, iColor));
}

// With a null pPal only the number of values is returned, so a caller can size its buffer. Palette
// entries are cut to cPal, but the bit fields are given as all three or not at all. Asking for
// entries of a direct-colour palette, or masks of an indexed one, returns 0.
ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
    Xlate* x = XlateOf(pxlo);
    if (x == nullptr)
        return 0;
    bool source = iPal == XO_SRCPALETTE || iPal == XO_SRCBITFIELDS;
    if (source ? !x->hasSrc : !x->hasDst)
        return 0;
    const Palette& pal = source ? x->src : x->dst;
    if (iPal == XO_SRCPALETTE || iPal == XO_DESTPALETTE) {
        if (pal.mode != PAL_INDEXED)
            return 0;
        ULONG n = static_cast<ULONG>(pal.entries.size());
        if (pPal == nullptr)
            return n;
        if (cPal < n)
            n = cPal;
        std::memcpy(pPal, pal.entries.data(), n * sizeof(ULONG));
        return n;
    }
    if (iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS) {
        if (pal.mode == PAL_INDEXED)
            return 0;
        if (pPal == nullptr)
            return 3;
        if (cPal < 3)
            return 0;
        FieldsOf(pal, pPal);
        return 3;
    }
    return 0;
}

// Lends the translation's own table, which lasts no longer than the translation itself.
ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo) {
    return (pxlo != nullptr && (pxlo->flXlate & XO_TABLE)) ? pxlo->pulXlate : nullptr;
}

} // extern "C"
