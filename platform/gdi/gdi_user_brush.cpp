// Brushes, pens and palettes of the application drawing functions.
#include "platform/gdi/gdi_user_internal.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zgdi = zelp::platform::gdi;
using namespace zelp::platform::gdi::user;
using zgdi::PutPixel;

extern "C" {

// Turns application requests for brushes, pens and palettes into objects that Register enters in
// the shared table; the object's address then serves as the handle. CreateBrushIndirect only
// dispatches to the other brush makers, while the palette functions go back from a handle to its
// object with As before they touch its entries. Brush and pen colours are cut to 24 bits because
// the stock DC brush and DC pen hold 0xFFFFFFFF as a marker for the context's own colour, which
// nothing made here may match.
HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<Brush>();
    b->style = BS_SOLID, b->color = color & 0xFFFFFF;
    return Register(std::move(b));
}

HBRUSH CreateHatchBrush(INT hatch, COLORREF color) {
    if (hatch < 0 || hatch >= static_cast<INT>(HS_DDI_MAX))
        return nullptr;
    auto b = std::make_unique<Brush>();
    b->style = BS_HATCHED, b->color = color & 0xFFFFFF, b->hatch = hatch;
    return Register(std::move(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    Bitmap* src = As<Bitmap>(bitmap, Kind::Bitmap);
    if (src == nullptr)
        return nullptr;
    // The brush gets its own copy of the bitmap, so later drawing on the original doesn't change
    // the pattern. The copy belongs to the brush, whose destructor unregisters it.
    Bitmap* copy = NewBitmap(src->width(), src->height(), src->bits, src->colors.data(),
                             src->colors.size(), false);
    if (copy == nullptr)
        return nullptr;
    for (LONG y = 0; y < src->height(); ++y)
        for (LONG x = 0; x < src->width(); ++x)
            PutPixel(copy->so, x, y, zgdi::GetPixel(src->so, x, y));
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN, b->pattern = copy;
    return Register(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr)
        return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
        return GetStockObject(NULL_BRUSH);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<INT>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HPEN CreatePen(INT style, INT width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<Pen>();
    p->style = style, p->width = std::max(width, 0), p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(Register(std::move(p)));
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<Palette>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(Register(std::move(p)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*background*/) {
    Dc* d = DcOf(dc);
    Palette* p = As<Palette>(palette, Kind::Palette);
    if (d == nullptr || p == nullptr)
        return nullptr;
    Palette* old = d->st.palette;
    // The selection count moves from the old palette to the new one, which is what makes
    // DeleteObject refuse a palette still in use.
    SelectInto(d->st.palette, p);
    return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || d->st.palette == nullptr)
        return GDI_ERROR;
    // Zero means there was nothing to realise: a memory context, a display without a palette, or a
    // stock palette.
    if (d->kind == DcKind::Memory || !PaletteDisplay() || d->st.palette->stock)
        return 0;
    RealizeOnDisplay(*d->st.palette);
    return static_cast<UINT>(d->st.palette->entries.size());
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    Palette* p = As<Palette>(palette, Kind::Palette);
    if (p == nullptr)
        return 0;
    if (entries == nullptr)
        return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    // Stops at whichever ends first, the request or the palette: with 20 entries, start 18 and
    // count 5 copy two and return 2. A start past the end copies nothing.
    for (; n < count && start + n < p->entries.size(); ++n)
        entries[n] = p->entries[start + n];
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    Palette* p = As<Palette>(palette, Kind::Palette);
    // Stock palettes are shared by every context that starts with them, so they can't be changed.
    if (p == nullptr || p->stock || entries == nullptr)
        return 0;
    UINT n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        p->entries[start + n] = entries[n];
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    Palette* p = As<Palette>(palette, Kind::Palette);
    if (p == nullptr || p->entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    long bestDistance = -1;
    // Picks the smallest squared RGB distance; the strict comparison lets the lowest index win a
    // tie, and -1 marks that no entry was measured yet. For RGB(200, 200, 200) in the stock
    // palette, entry 7 (192, 192, 192) wins with 3 * 64 = 192.
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color),
             db = e.peBlue - GetBValue(color);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

} // extern "C"
