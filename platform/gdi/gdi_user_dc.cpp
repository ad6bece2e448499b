// Device contexts and the objects selected into them: bitmaps and DIBs,
// brushes, pens, palettes and clip regions, and the block transfers.
#include "platform/gdi/gdi_user_internal.h"

#include "platform/kernel/machine.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace zelp::platform::gdi::user {
namespace {

std::recursive_mutex& Lock() {
    static std::recursive_mutex m;
    return m;
}
// The tables live as long as the process (objects may be used until it ends).
std::unordered_set<Object*>& Live() {
    static auto* live = new std::unordered_set<Object*>;
    return *live;
}
std::unordered_set<Dc*>& Dcs() {
    static auto* dcs = new std::unordered_set<Dc*>;
    return *dcs;
}

COLORREF FromQuad(const RGBQUAD& q) {
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The stock objects, made once and never deleted.
Object* Stock(INT index) {
    static std::vector<Object*> table = [] {
        std::vector<Object*> t(20, nullptr);
        auto brush = [&](INT i, UINT style, COLORREF c) {
            auto b = std::make_unique<Brush>();
            b->style = style, b->color = c, b->stock = true;
            t[i] = static_cast<Object*>(Register(std::move(b)));
        };
        brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
        brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
        brush(BLACK_BRUSH, BS_SOLID, 0);
        brush(NULL_BRUSH, BS_NULL, 0);
        brush(DC_BRUSH, BS_SOLID, 0xFFFFFFFFu); // the context's DC brush colour
        auto pen = [&](INT i, INT style, COLORREF c) {
            auto p = std::make_unique<Pen>();
            p->style = style, p->color = c, p->stock = true;
            t[i] = static_cast<Object*>(Register(std::move(p)));
        };
        pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
        pen(BLACK_PEN, PS_SOLID, 0);
        pen(NULL_PEN, PS_NULL, 0);
        pen(DC_PEN, PS_SOLID, 0xFFFFFFFFu);
        auto font = [&](INT i, const char16_t* face, LONG height, BYTE pitch) {
            auto f = std::make_unique<Font>();
            f->lf.lfHeight = height, f->lf.lfWeight = FW_NORMAL, f->lf.lfPitchAndFamily = pitch;
            std::u16string_view name(face);
            std::copy(name.begin(), name.end(), f->lf.lfFaceName);
            f->stock = true;
            t[i] = static_cast<Object*>(Register(std::move(f)));
        };
        font(SYSTEM_FONT, u"Arial", 16, VARIABLE_PITCH | FF_SWISS);
        font(DEFAULT_GUI_FONT, u"MS Shell Dlg", -11, VARIABLE_PITCH | FF_SWISS);
        font(ANSI_VAR_FONT, u"MS Sans Serif", -11, VARIABLE_PITCH | FF_SWISS);
        font(ANSI_FIXED_FONT, u"Courier New", -13, FIXED_PITCH | FF_MODERN);
        font(OEM_FIXED_FONT, u"Courier New", -13, FIXED_PITCH | FF_MODERN);
        font(SYSTEM_FIXED_FONT, u"Courier New", -13, FIXED_PITCH | FF_MODERN);
        font(DEVICE_DEFAULT_FONT, u"Arial", 16, VARIABLE_PITCH | FF_SWISS);
        auto pal = std::make_unique<Palette>();
        static const COLORREF kStatic[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                             0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
                                             0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00,
                                             0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        for (COLORREF c : kStatic)
            pal->entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
        pal->stock = true;
        t[DEFAULT_PALETTE] = static_cast<Object*>(Register(std::move(pal)));
        return t;
    }();
    return index >= 0 && index < static_cast<INT>(table.size()) ? table[index] : nullptr;
}

void Select(Object*& slot, Object* next) {
    if (slot != nullptr)
        --slot->selections;
    slot = next;
    if (next != nullptr)
        ++next->selections;
}
template <class T> void SelectInto(T*& slot, T* next) {
    Object* s = slot;
    Select(s, next);
    slot = next;
}

void InitState(DcState& st) {
    SelectInto(st.pen, static_cast<Pen*>(Stock(BLACK_PEN)));
    SelectInto(st.brush, static_cast<Brush*>(Stock(WHITE_BRUSH)));
    SelectInto(st.font, static_cast<Font*>(Stock(SYSTEM_FONT)));
    SelectInto(st.palette, static_cast<Palette*>(Stock(DEFAULT_PALETTE)));
}
void ReleaseState(DcState& st) {
    SelectInto(st.pen, static_cast<Pen*>(nullptr));
    SelectInto(st.brush, static_cast<Brush*>(nullptr));
    SelectInto(st.font, static_cast<Font*>(nullptr));
    SelectInto(st.bitmap, static_cast<Bitmap*>(nullptr));
    SelectInto(st.palette, static_cast<Palette*>(nullptr));
}
void CopyState(DcState& to, const DcState& from) {
    DcState copy = from;
    for (Object* o : {static_cast<Object*>(copy.pen), static_cast<Object*>(copy.brush),
                      static_cast<Object*>(copy.font), static_cast<Object*>(copy.bitmap),
                      static_cast<Object*>(copy.palette)}) {
        if (o != nullptr)
            ++o->selections;
    }
    ReleaseState(to);
    to = std::move(copy);
}

HDC NewDc(std::unique_ptr<Dc> dc) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Dc* raw = dc.release();
    InitState(raw->st);
    Dcs().insert(raw);
    return reinterpret_cast<HDC>(raw);
}

std::vector<RECTL> IntersectRects(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
    std::vector<RECTL> out;
    for (const RECTL& x : a)
        for (const RECTL& y : b) {
            RECTL r;
            if (Intersect(x, y, r))
                out.push_back(r);
        }
    return out;
}
std::vector<RECTL> Subtract(const std::vector<RECTL>& a, const RECTL& cut) {
    std::vector<RECTL> out;
    for (const RECTL& r : a) {
        RECTL i;
        if (!Intersect(r, cut, i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top)
            out.push_back({r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom)
            out.push_back({r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back({r.left, i.top, i.left, i.bottom});
        if (i.right < r.right)
            out.push_back({i.right, i.top, r.right, i.bottom});
    }
    return out;
}
std::vector<RECTL> Union(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
    std::vector<RECTL> out = a;
    for (const RECTL& r : b) {
        std::vector<RECTL> piece{r};
        for (const RECTL& e : a)
            piece = Subtract(piece, e);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}
INT Complexity(const std::vector<RECTL>& rects) {
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
RECTL Bounds(const std::vector<RECTL>& rects) {
    if (rects.empty())
        return {};
    RECTL b = rects[0];
    for (const RECTL& r : rects) {
        b.left = std::min(b.left, r.left), b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right), b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}
RECTL Normal(LONG l, LONG t, LONG r, LONG b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The engine palette of a bitmap's pixel values.
HPALETTE PaletteFor(int bits, const RGBQUAD* colors, size_t count, bool& own) {
    own = false;
    if (bits == 32 || bits == 24)
        return RgbPalette();
    own = true;
    if (bits == 16)
        return EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0x7C00, 0x03E0, 0x001F);
    std::vector<ULONG> entries(size_t{1} << bits, 0);
    if (colors == nullptr && bits == 1)
        entries[1] = 0xFFFFFF;
    for (size_t i = 0; colors != nullptr && i < std::min(count, entries.size()); ++i)
        entries[i] = FromQuad(colors[i]);
    return EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(entries.size()), entries.data(), 0, 0,
                            0);
}

// A copy of the pixels of a colour surface as one bit per pixel: 1 where
// the pixel has the background colour.
Bitmap* ToMono(SURFOBJ* src, HPALETTE srcPal, COLORREF bk, const RECTL& area) {
    LONG w = area.right - area.left, h = area.bottom - area.top;
    Bitmap* mono = NewBitmap(std::max<LONG>(w, 1), std::max<LONG>(h, 1), 1, nullptr, 0, false);
    if (mono == nullptr)
        return nullptr;
    gdi::Palette* pal = PaletteOf(srcPal);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            LONG sx = area.left + x, sy = area.top + y;
            if (sx < 0 || sy < 0 || sx >= src->sizlBitmap.cx || sy >= src->sizlBitmap.cy)
                continue;
            ULONG v = GetPixel(src, sx, sy);
            Rgb c = pal != nullptr ? PaletteDecode(*pal, v) : Rgb{};
            PutPixel(mono->so, x, y, RGB(c.r, c.g, c.b) == (bk & 0xFFFFFF) ? 1u : 0u);
        }
    return mono;
}

// A field of a context's state set (when the value is valid) or read; the
// old value answers, fail for a bad context or value.
template <class T> T SetField(HDC dc, T DcState::*field, T value, bool valid, T fail) {
    Dc* d = DcOf(dc);
    return d != nullptr && valid ? std::exchange(d->st.*field, value) : fail;
}
template <class T> T GetField(HDC dc, T DcState::*field, T fail) {
    Dc* d = DcOf(dc);
    return d != nullptr ? d->st.*field : fail;
}
BOOL SetPoint(HDC dc, POINT DcState::*field, POINT value, POINT* old) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    if (old != nullptr)
        *old = d->st.*field;
    d->st.*field = value;
    return TRUE;
}
BOOL GetPoint(HDC dc, POINT DcState::*field, POINT* out) {
    Dc* d = DcOf(dc);
    if (d == nullptr || out == nullptr)
        return FALSE;
    *out = d->st.*field;
    return TRUE;
}

// Copies between two contexts with a ternary raster operation; a stretch
// when the sizes differ.
BOOL Transfer(Dc* d, LONG x, LONG y, LONG w, LONG h, Dc* s, LONG xs, LONG ys, LONG ws, LONG hs,
              DWORD rop) {
    BYTE rop3 = static_cast<BYTE>(rop >> 16);
    SURFOBJ* dst = Target(d);
    if (dst == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    POINT p = ToDevice(d, x, y);
    RECTL target{p.x, p.y, p.x + w, p.y + h};
    CLIPOBJ* clip = MakeClip(d);
    BRUSHOBJ* brush = RopUsesPattern(rop3) ? RealizeBrush(d, d->st.brush) : nullptr;
    if (RopUsesPattern(rop3) && brush == nullptr) // null brush: nothing shows through
        brush = SolidBrush(d, 0);
    POINTL org{d->st.brushOrg.x, d->st.brushOrg.y};
    ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
    BOOL ok = FALSE;
    if (!RopUsesSource(rop3)) {
        ok = EngBitBlt(dst, nullptr, nullptr, clip, nullptr, &target, nullptr, nullptr, brush, &org,
                       rop4);
    } else {
        SURFOBJ* src = s != nullptr ? Target(s) : nullptr;
        Bitmap* dstBm = d->kind == DcKind::Memory ? d->st.bitmap : nullptr;
        Bitmap* srcBm = s != nullptr && s->kind == DcKind::Memory ? s->st.bitmap : nullptr;
        if (src == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
        } else {
            POINT sp = ToDevice(s, xs, ys);
            HPALETTE dstPal = dstBm != nullptr ? dstBm->palette : RgbPalette();
            HPALETTE srcPal = srcBm != nullptr ? srcBm->palette : RgbPalette();
            int dstBits = BitsPerPixel(dst->iBitmapFormat),
                srcBits = BitsPerPixel(src->iBitmapFormat);
            Bitmap* temp = nullptr;
            HPALETTE tempPal = nullptr;
            if (dstBits == 1 && srcBits != 1) {
                // Colour to monochrome: the source's background colour becomes 1.
                RECTL area{sp.x, sp.y, sp.x + ws, sp.y + hs};
                temp = ToMono(src, srcPal, s->st.bk,
                              Normal(area.left, area.top, area.right, area.bottom));
                if (temp != nullptr) {
                    src = temp->so, srcPal = dstPal;
                    sp = {0, 0};
                }
            } else if (srcBits == 1 && dstBits != 1 && srcBm != nullptr && srcBm->colors.empty()) {
                // Monochrome to colour: 0 takes the text colour, 1 the background.
                ULONG two[2] = {d->st.text & 0xFFFFFF, d->st.bk & 0xFFFFFF};
                tempPal = EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0);
                srcPal = tempPal;
            }
            XLATEOBJ* xlo = GdiCreateXlate(srcPal, dstPal);
            POINTL from{sp.x, sp.y};
            if (ws == w && hs == h) {
                ok = EngBitBlt(dst, src, nullptr, clip, xlo, &target, &from, nullptr, brush, &org,
                               rop4);
            } else {
                RECTL source{sp.x, sp.y, sp.x + ws, sp.y + hs};
                ok = EngStretchBltROP(
                    dst, src, nullptr, clip, xlo, nullptr, nullptr, &target, &source, nullptr,
                    d->st.stretchMode == STRETCH_HALFTONE ? HALFTONE : COLORONCOLOR, brush, rop4);
            }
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
    if (info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    bits = h.biBitCount;
    width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bottomUp = h.biHeight > 0;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bits >= 16))
        return false;
    colors.clear();
    if (bits <= 8) {
        size_t n =
            h.biClrUsed != 0 ? std::min<size_t>(h.biClrUsed, size_t{1} << bits) : size_t{1} << bits;
        const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
        for (size_t i = 0; i < n; ++i) {
            if (usage == DIB_PAL_COLORS) {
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

// A DIB's pixels as a bitmap of the same format (rows in their memory order).
Bitmap* BitmapOfDib(const BITMAPINFO* info, UINT usage, Dc* dc, const void* bits) {
    std::vector<RGBQUAD> colors;
    int bpp = 0;
    LONG w = 0, h = 0;
    bool bottomUp = true;
    if (bits == nullptr || !DibLayout(info, usage, dc, colors, bpp, w, h, bottomUp))
        return nullptr;
    int stored = bpp == 16 && info->bmiHeader.biCompression == BI_BITFIELDS ? 16 : bpp;
    Bitmap* bm = NewBitmap(w, h, stored, colors.data(), colors.size(), bottomUp);
    if (bm == nullptr)
        return nullptr;
    size_t row = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < h; ++y) {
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

Bitmap::~Bitmap() {
    if (engine != nullptr)
        EngDeleteSurface(reinterpret_cast<HSURF>(engine));
    if (ownPalette && palette != nullptr)
        EngDeletePalette(palette);
}
Brush::~Brush() {
    if (pattern != nullptr)
        Unregister(pattern);
}
Icon::~Icon() {
    if (mask != nullptr)
        Unregister(mask);
    if (color != nullptr)
        Unregister(color);
}

Object* Find(const void* handle) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto it = Live().find(static_cast<Object*>(const_cast<void*>(handle)));
    return it == Live().end() ? nullptr : *it;
}
void* Register(std::unique_ptr<Object> object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Object* raw = object.release();
    Live().insert(raw);
    return raw;
}
void Unregister(Object* object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (Live().erase(object) != 0)
        delete object;
}

HPALETTE RgbPalette() {
    static HPALETTE pal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    return pal;
}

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

Bitmap* NewBitmap(LONG width, LONG height, int bits, const RGBQUAD* colors, size_t colorCount,
                  bool bottomUp) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 ||
        static_cast<std::uint64_t>(width) * height * 4 > (std::uint64_t{1} << 30)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bm = std::make_unique<Bitmap>();
    bm->bits = bits;
    bm->engine =
        EngCreateBitmap({width, height}, 0, FormatOf(bits), bottomUp ? 0 : BMF_TOPDOWN, nullptr);
    if (bm->engine == nullptr)
        return nullptr;
    bm->so = EngLockSurface(reinterpret_cast<HSURF>(bm->engine));
    if (colors != nullptr)
        bm->colors.assign(colors, colors + colorCount);
    bm->palette = PaletteFor(bits, colors, colorCount, bm->ownPalette);
    return static_cast<Bitmap*>(Register(std::move(bm)));
}

Dc* DcOf(HDC dc) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto it = Dcs().find(reinterpret_cast<Dc*>(dc));
    if (it == Dcs().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return *it;
}

SURFOBJ* Target(Dc* dc) {
    if (dc == nullptr)
        return nullptr;
    switch (dc->kind) {
    case DcKind::Memory:
        return dc->st.bitmap != nullptr ? dc->st.bitmap->so : nullptr;
    case DcKind::Window: {
        SURFOBJ* so = nullptr;
        POINT origin{};
        RECT visible{};
        if (!WindowSurface(dc->window, so, origin, visible))
            return nullptr;
        dc->origin = origin, dc->visible = visible;
        return so;
    }
    default:
        return DisplaySurface();
    }
}

std::vector<RECTL> ClipArea(Dc* dc) {
    SURFOBJ* so = Target(dc);
    if (so == nullptr)
        return {};
    std::vector<RECTL> area{{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy}};
    if (dc->kind == DcKind::Window)
        area = IntersectRects(area, {dc->visible});
    if (dc->st.hasClip)
        area = IntersectRects(area, dc->st.clip);
    return area;
}

CLIPOBJ* MakeClip(Dc* dc) {
    std::vector<RECTL> area = ClipArea(dc);
    return GdiCreateClip(area.data(), static_cast<ULONG>(area.size()));
}

POINT ToDevice(Dc* dc, LONG x, LONG y) {
    if (dc->kind == DcKind::Window)
        Target(dc); // the window's place in its surface, as it is now
    return {x - dc->st.windowOrg.x + dc->st.viewportOrg.x + dc->origin.x,
            y - dc->st.windowOrg.y + dc->st.viewportOrg.y + dc->origin.y};
}

ULONG PixelOf(Dc* dc, COLORREF color) {
    SURFOBJ* so = Target(dc);
    Rgb rgb{GetRValue(color), GetGValue(color), GetBValue(color)};
    if (dc->kind != DcKind::Memory && PaletteDisplay()) {
        COLORREF n = DisplayNearest(color);
        rgb = {GetRValue(n), GetGValue(n), GetBValue(n)};
    }
    if (so == nullptr)
        return 0;
    Bitmap* bm = dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
    if (bm != nullptr && bm->bits == 1 && bm->colors.empty())
        return RGB(rgb.r, rgb.g, rgb.b) == (dc->st.bk & 0xFFFFFF)    ? 1u
               : (rgb.r * 30 + rgb.g * 59 + rgb.b * 11) / 100 >= 128 ? 1u
                                                                     : 0u;
    gdi::Palette* pal = PaletteOf(bm != nullptr ? bm->palette : RgbPalette());
    return pal != nullptr ? PaletteEncode(*pal, rgb) : 0;
}

COLORREF ColorOfPixel(Dc* dc, ULONG value) {
    Bitmap* bm = dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
    gdi::Palette* pal = PaletteOf(bm != nullptr ? bm->palette : RgbPalette());
    if (pal == nullptr)
        return CLR_INVALID;
    Rgb c = PaletteDecode(*pal, value);
    return RGB(c.r, c.g, c.b);
}

BRUSHOBJ* SolidBrush(Dc* dc, COLORREF color) {
    return GdiCreateSolidBrush(PixelOf(dc, color), color & 0xFFFFFF);
}

BRUSHOBJ* RealizeBrush(Dc* dc, Brush* brush) {
    if (brush == nullptr || brush->style == BS_NULL)
        return nullptr;
    SURFOBJ* so = Target(dc);
    if (brush->style == BS_HATCHED && so != nullptr) {
        COLORREF back = dc->st.bkMode == OPAQUE ? dc->st.bk : dc->st.bk;
        return GdiCreateHatchBrush(static_cast<ULONG>(brush->hatch), PixelOf(dc, brush->color),
                                   PixelOf(dc, back), so);
    }
    if ((brush->style == BS_PATTERN || brush->style == BS_DIBPATTERNPT) &&
        brush->pattern != nullptr && so != nullptr) {
        Bitmap* bm = dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
        HPALETTE srcPal = brush->pattern->palette, tempPal = nullptr;
        if (brush->pattern->bits == 1 && brush->pattern->colors.empty()) {
            ULONG two[2] = {dc->st.text & 0xFFFFFF, dc->st.bk & 0xFFFFFF};
            srcPal = tempPal = EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0);
        }
        XLATEOBJ* xlo = GdiCreateXlate(srcPal, bm != nullptr ? bm->palette : RgbPalette());
        BRUSHOBJ* b = GdiCreatePatternBrush(brush->pattern->so, xlo, so);
        GdiDeleteXlate(xlo);
        if (tempPal != nullptr)
            EngDeletePalette(tempPal);
        return b;
    }
    COLORREF c = brush->color == 0xFFFFFFFFu ? dc->st.dcBrush : brush->color;
    return SolidBrush(dc, c);
}

void RectSpans(const RECTL& r, std::vector<Span>& out) {
    for (LONG y = r.top; y < r.bottom; ++y)
        out.push_back({y, r.left, r.right});
}

bool Paint(Dc* dc, const std::vector<Span>& spans, BRUSHOBJ* brush, ULONG rop2) {
    SURFOBJ* so = Target(dc);
    if (so == nullptr || brush == nullptr)
        return false;
    CLIPOBJ* clip = MakeClip(dc);
    POINTL org{dc->st.brushOrg.x, dc->st.brushOrg.y};
    bool ok = PaintSpans(so, spans, clip, brush, &org, rop2);
    EngDeleteClip(clip);
    return ok;
}

// Exposed to the window layer: a window's device context.
HDC NewWindowDc(HWND window) {
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Window;
    dc->window = window;
    return NewDc(std::move(dc));
}

COLORREF DisplayNearest(COLORREF color);

} // namespace zelp::platform::gdi::user

namespace zgdi = zelp::platform::gdi;
using namespace zelp::platform::gdi::user;
using zgdi::BitsPerPixel;
using zgdi::PaletteDecode;
using zgdi::PaletteOf;
using zgdi::PutPixel;
using zgdi::Rgb;
using zgdi::RopUsesSource;

namespace zelp::platform {

SURFOBJ* GdiSurfaceOfDc(HDC dc) {
    return Target(DcOf(dc));
}

SURFOBJ* GdiSurfaceOfBitmap(HBITMAP bitmap) {
    Bitmap* bm = As<Bitmap>(bitmap, Kind::Bitmap);
    return bm != nullptr ? bm->so : nullptr;
}

} // namespace zelp::platform

extern "C" {

HDC CreateDCW(LPCWSTR driver, LPCWSTR /*device*/, LPCWSTR /*output*/, const void* /*mode*/) {
    std::u16string name = driver != nullptr ? std::u16string(driver) : std::u16string();
    for (char16_t& c : name)
        c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (name != u"DISPLAY") {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Display;
    return NewDc(std::move(dc));
}

HDC CreateCompatibleDC(HDC other) {
    if (other != nullptr && DcOf(other) == nullptr)
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Memory;
    Bitmap* one = NewBitmap(1, 1, 1, nullptr, 0, false);
    if (one == nullptr)
        return nullptr;
    dc->defaultBitmap = one;
    HDC handle = NewDc(std::move(dc));
    Dc* d = DcOf(handle);
    SelectInto(d->st.bitmap, one);
    return handle;
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    ReleaseState(d->st);
    for (DcState& s : d->saved)
        ReleaseState(s);
    if (d->defaultBitmap != nullptr)
        Unregister(d->defaultBitmap);
    Dcs().erase(d);
    delete d;
    return TRUE;
}

INT SaveDC(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return 0;
    d->saved.emplace_back();
    CopyState(d->saved.back(), d->st);
    return static_cast<INT>(d->saved.size());
}

BOOL RestoreDC(HDC dc, INT saved) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    INT n = static_cast<INT>(d->saved.size());
    INT level = saved < 0 ? n + saved + 1 : saved;
    if (level < 1 || level > n)
        return FALSE;
    CopyState(d->st, d->saved[level - 1]);
    while (static_cast<INT>(d->saved.size()) >= level) {
        ReleaseState(d->saved.back());
        d->saved.pop_back();
    }
    return TRUE;
}

INT GetDeviceCaps(HDC dc, INT index) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return 0;
    SURFOBJ* so = Target(d);
    bool palette = d->kind != DcKind::Memory && PaletteDisplay();
    int bits = palette ? 8 : so != nullptr ? BitsPerPixel(so->iBitmapFormat) : 32;
    // Every context measures as the display, whose size is a machine fact.
    const INT screenWidth = static_cast<INT>(zelp::platform::Facts().screenWidth);
    const INT screenHeight = static_cast<INT>(zelp::platform::Facts().screenHeight);
    switch (index) {
    case HORZRES:
        return screenWidth;
    case VERTRES:
        return screenHeight;
    case HORZSIZE:
        return MulDiv(screenWidth, 254, 960);
    case VERTSIZE:
        return MulDiv(screenHeight, 254, 960);
    case BITSPIXEL:
        return bits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return bits <= 8 ? 20 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case RASTERCAPS:
        return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE:
        return palette ? 256 : 0;
    case NUMRESERVED:
        return palette ? 20 : 0;
    case COLORRES:
        return palette ? 18 : 24;
    default:
        return 0;
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Dc* d = DcOf(dc);
    Object* o = Find(object);
    if (d == nullptr || o == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (o->kind) {
    case Kind::Pen: {
        Pen* old = d->st.pen;
        SelectInto(d->st.pen, static_cast<Pen*>(o));
        return old;
    }
    case Kind::Brush: {
        Brush* old = d->st.brush;
        SelectInto(d->st.brush, static_cast<Brush*>(o));
        return old;
    }
    case Kind::Font: {
        Font* old = d->st.font;
        SelectInto(d->st.font, static_cast<Font*>(o));
        return old;
    }
    case Kind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(o);
        // A bitmap lives in one memory context at a time.
        if (d->kind != DcKind::Memory || (bm->selections > 0 && d->st.bitmap != bm))
            return nullptr;
        Bitmap* old = d->st.bitmap;
        SelectInto(d->st.bitmap, bm);
        return old;
    }
    case Kind::Region: {
        INT r = SelectClipRgn(dc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(r));
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return d->st.pen;
    case OBJ_BRUSH:
        return d->st.brush;
    case OBJ_FONT:
        return d->st.font;
    case OBJ_BITMAP:
        return d->st.bitmap;
    case OBJ_PAL:
        return d->st.palette;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Object* o = Find(object);
    if (o == nullptr || o->kind == Kind::Icon)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selections > 0) // still selected: Windows refuses too
        return FALSE;
    Unregister(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    if (Dc* d = (object != nullptr ? DcOf(static_cast<HDC>(object)) : nullptr))
        return d->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    Object* o = Find(object);
    if (o == nullptr)
        return 0;
    switch (o->kind) {
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Palette:
        return OBJ_PAL;
    case Kind::Region:
        return OBJ_REGION;
    default:
        return 0;
    }
}

INT GetObjectW(HGDIOBJ object, INT size, LPVOID out) {
    Object* o = Find(object);
    if (o == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto give = [&](const void* data, INT n) -> INT {
        if (out == nullptr)
            return n;
        if (size < n)
            return 0;
        std::memcpy(out, data, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = bm->width(), ds.dsBm.bmHeight = bm->height();
        ds.dsBm.bmPlanes = 1, ds.dsBm.bmBitsPixel = static_cast<WORD>(bm->bits);
        ds.dsBm.bmWidthBytes =
            bm->dib ? std::abs(bm->so->lDelta) : ((bm->width() * bm->bits + 15) / 16) * 2;
        if (bm->dib) {
            ds.dsBm.bmBits = bm->so->pvBits;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = bm->width(), ds.dsBmih.biHeight = bm->height();
            ds.dsBmih.biPlanes = 1, ds.dsBmih.biBitCount = static_cast<WORD>(bm->bits);
            ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->so->cjBits);
            ds.dsBmih.biClrUsed = static_cast<DWORD>(bm->colors.size());
            if (size >= static_cast<INT>(sizeof(DIBSECTION)))
                return give(&ds, sizeof(DIBSECTION));
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        return give(&lb, sizeof lb);
    }
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(o);
        LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case Kind::Font:
        return give(&static_cast<Font*>(o)->lf, sizeof(LOGFONTW));
    case Kind::Palette: {
        WORD n = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
        return give(&n, sizeof n);
    }
    default:
        return 0;
    }
}

HGDIOBJ GetStockObject(INT index) {
    return Stock(index);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return SetField(dc, &DcState::text, color, true, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) {
    return GetField(dc, &DcState::text, CLR_INVALID);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return SetField(dc, &DcState::bk, color, true, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) {
    return GetField(dc, &DcState::bk, CLR_INVALID);
}
INT SetBkMode(HDC dc, INT mode) {
    return SetField(dc, &DcState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}
INT GetBkMode(HDC dc) {
    return GetField(dc, &DcState::bkMode, 0);
}
INT SetROP2(HDC dc, INT rop2) {
    return SetField(dc, &DcState::rop2, rop2,
                    rop2 >= static_cast<INT>(R2_BLACK) && rop2 <= static_cast<INT>(R2_WHITE), 0);
}
INT GetROP2(HDC dc) {
    return GetField(dc, &DcState::rop2, 0);
}
UINT SetTextAlign(HDC dc, UINT align) {
    return SetField(dc, &DcState::align, align, true, GDI_ERROR);
}
UINT GetTextAlign(HDC dc) {
    return GetField(dc, &DcState::align, GDI_ERROR);
}
INT SetPolyFillMode(HDC dc, INT mode) {
    return SetField(dc, &DcState::fillMode, mode, mode == ALTERNATE || mode == WINDING, 0);
}
INT SetStretchBltMode(HDC dc, INT mode) {
    return SetField(dc, &DcState::stretchMode, mode,
                    mode >= STRETCH_ANDSCANS && mode <= STRETCH_HALFTONE, 0);
}
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
    return SetField(dc, &DcState::dcBrush, color, true, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF color) {
    return SetField(dc, &DcState::dcPen, color, true, CLR_INVALID);
}
BOOL SetBrushOrgEx(HDC dc, INT x, INT y, POINT* old) {
    return SetPoint(dc, &DcState::brushOrg, {x, y}, old);
}
BOOL SetViewportOrgEx(HDC dc, INT x, INT y, POINT* old) {
    return SetPoint(dc, &DcState::viewportOrg, {x, y}, old);
}
BOOL GetViewportOrgEx(HDC dc, POINT* point) {
    return GetPoint(dc, &DcState::viewportOrg, point);
}
BOOL OffsetViewportOrgEx(HDC dc, INT dx, INT dy, POINT* old) {
    POINT now{};
    return GetViewportOrgEx(dc, &now) &&
           SetPoint(dc, &DcState::viewportOrg, {now.x + dx, now.y + dy}, old);
}
BOOL SetWindowOrgEx(HDC dc, INT x, INT y, POINT* old) {
    return SetPoint(dc, &DcState::windowOrg, {x, y}, old);
}
BOOL MoveToEx(HDC dc, INT x, INT y, POINT* old) {
    if (!SetPoint(dc, &DcState::pos, {x, y}, old))
        return FALSE;
    Dc* d = DcOf(dc);
    if (d->path.open)
        d->path.figures.push_back({{ToDevice(d, x, y)}, false});
    return TRUE;
}
BOOL GetCurrentPositionEx(HDC dc, POINT* point) {
    return GetPoint(dc, &DcState::pos, point);
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return CLR_INVALID;
    if (d->kind != DcKind::Memory)
        return PaletteDisplay() ? DisplayNearest(color) : (color & 0xFFFFFF);
    return ColorOfPixel(d, PixelOf(d, color));
}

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
                    v = (r[x >> 3] >> (7 - (x & 7))) & 1u;
                    break;
                case 24:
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
    if (d == nullptr)
        return nullptr;
    // A memory context makes bitmaps like the one it holds.
    int bits = d->kind == DcKind::Memory && d->st.bitmap != nullptr && d->st.bitmap->bits == 1 &&
                       d->st.bitmap->colors.empty()
                   ? 1
                   : 32;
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
    if (bits != nullptr)
        *bits = nullptr;
    if (!DibLayout(info, usage, dc != nullptr ? DcOf(dc) : nullptr, colors, bpp, w, h, bottomUp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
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
    if (h.biBitCount == 0 || bits == nullptr) {
        // The caller asks for the format.
        h.biWidth = bm->width(), h.biHeight = bm->height();
        h.biPlanes = 1, h.biBitCount = static_cast<WORD>(bm->bits), h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(((bm->width() * bm->bits + 31) / 32) * 4 * bm->height());
        return bits == nullptr ? 1 : 0;
    }
    if (h.biBitCount != 32 && h.biBitCount != 24) // other depths: not asked of this layer
        return 0;
    size_t row = ((static_cast<size_t>(bm->width()) * h.biBitCount + 31) / 32) * 4;
    zgdi::Palette* pal = PaletteOf(bm->palette);
    bool bottomUp = h.biHeight > 0;
    UINT done = 0;
    for (UINT i = 0; i < lines; ++i) {
        LONG line = static_cast<LONG>(start + i); // scan line counted from the DIB's first row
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
    Bitmap* src = BitmapOfDib(info, usage, d, bits);
    if (src == nullptr)
        return 0;
    // The bits hold scan lines startScan .. startScan + lines - 1 (counted
    // from the bottom of a bottom-up DIB); ySrc counts from the bottom too.
    LONG h = src->height();
    (void)startScan;
    (void)lines;
    LONG top = info->bmiHeader.biHeight > 0 ? h - ySrc - static_cast<LONG>(height) : ySrc;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, src);
    BOOL ok =
        Transfer(d, xDest, yDest, static_cast<LONG>(width), static_cast<LONG>(height), DcOf(mem),
                 xSrc, top, static_cast<LONG>(width), static_cast<LONG>(height), SRCCOPY);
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
    Bitmap* src = BitmapOfDib(info, usage, d, bits);
    if (src == nullptr)
        return 0;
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
    if (d == nullptr || RopUsesSource(static_cast<BYTE>(rop >> 16)))
        return FALSE;
    POINT a = ToDevice(d, x, y);
    RECTL r = Normal(a.x, a.y, a.x + width, a.y + height);
    return Transfer(d, r.left - a.x + x, r.top - a.y + y, r.right - r.left, r.bottom - r.top,
                    nullptr, 0, 0, 0, 0, rop);
}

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

HRGN CreateRectRgn(INT left, INT top, INT right, INT bottom) {
    auto r = std::make_unique<Region>();
    RECTL rect = Normal(left, top, right, bottom);
    if (rect.left < rect.right && rect.top < rect.bottom)
        r->rects.push_back(rect);
    return static_cast<HRGN>(Register(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom)
                           : nullptr;
}

INT CombineRgn(HRGN dest, HRGN a, HRGN b, INT mode) {
    Region* d = As<Region>(dest, Kind::Region);
    Region* ra = As<Region>(a, Kind::Region);
    Region* rb = mode == RGN_COPY ? ra : As<Region>(b, Kind::Region);
    if (d == nullptr || ra == nullptr || rb == nullptr)
        return ERROR;
    std::vector<RECTL> out;
    switch (mode) {
    case RGN_AND:
        out = IntersectRects(ra->rects, rb->rects);
        break;
    case RGN_OR:
        out = Union(ra->rects, rb->rects);
        break;
    case RGN_DIFF:
        out = ra->rects;
        for (const RECTL& r : rb->rects)
            out = Subtract(out, r);
        break;
    case RGN_XOR: {
        std::vector<RECTL> left = ra->rects, right = rb->rects;
        for (const RECTL& r : rb->rects)
            left = Subtract(left, r);
        for (const RECTL& r : ra->rects)
            right = Subtract(right, r);
        out = left;
        out.insert(out.end(), right.begin(), right.end());
        break;
    }
    case RGN_COPY:
        out = ra->rects;
        break;
    default:
        return ERROR;
    }
    d->rects = std::move(out);
    return Complexity(d->rects);
}

INT GetRgnBox(HRGN region, RECT* rect) {
    Region* r = As<Region>(region, Kind::Region);
    if (r == nullptr || rect == nullptr)
        return ERROR;
    *rect = Bounds(r->rects);
    return Complexity(r->rects);
}

BOOL PtInRegion(HRGN region, INT x, INT y) {
    Region* r = As<Region>(region, Kind::Region);
    if (r == nullptr)
        return FALSE;
    for (const RECTL& e : r->rects)
        if (x >= e.left && x < e.right && y >= e.top && y < e.bottom)
            return TRUE;
    return FALSE;
}

INT SelectClipRgn(HDC dc, HRGN region) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return ERROR;
    if (region == nullptr) {
        d->st.hasClip = false;
        d->st.clip.clear();
        return SIMPLEREGION;
    }
    Region* r = As<Region>(region, Kind::Region);
    if (r == nullptr)
        return ERROR;
    Target(d); // brings the window's origin up to date
    d->st.hasClip = true;
    d->st.clip.clear();
    for (const RECTL& e : r->rects) // region coordinates are device units of the window
        d->st.clip.push_back({e.left + d->origin.x, e.top + d->origin.y, e.right + d->origin.x,
                              e.bottom + d->origin.y});
    return Complexity(d->st.clip);
}

INT IntersectClipRect(HDC dc, INT left, INT top, INT right, INT bottom) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return ERROR;
    Target(d);
    POINT a = ToDevice(d, left, top), b = ToDevice(d, right, bottom);
    RECTL r = Normal(a.x, a.y, b.x, b.y);
    if (!d->st.hasClip) {
        d->st.hasClip = true;
        d->st.clip = {r};
    } else {
        d->st.clip = IntersectRects(d->st.clip, {r});
    }
    return Complexity(ClipArea(d));
}

INT ExcludeClipRect(HDC dc, INT left, INT top, INT right, INT bottom) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return ERROR;
    SURFOBJ* so = Target(d);
    POINT a = ToDevice(d, left, top), b = ToDevice(d, right, bottom);
    if (!d->st.hasClip) {
        d->st.hasClip = true;
        d->st.clip = {
            {0, 0, so != nullptr ? so->sizlBitmap.cx : 0, so != nullptr ? so->sizlBitmap.cy : 0}};
    }
    d->st.clip = Subtract(d->st.clip, Normal(a.x, a.y, b.x, b.y));
    return Complexity(ClipArea(d));
}

INT GetClipBox(HDC dc, RECT* rect) {
    Dc* d = DcOf(dc);
    if (d == nullptr || rect == nullptr)
        return ERROR;
    std::vector<RECTL> area = ClipArea(d);
    RECTL b = Bounds(area);
    POINT zero = ToDevice(d, 0, 0);
    *rect = {b.left - zero.x, b.top - zero.y, b.right - zero.x, b.bottom - zero.y};
    return Complexity(area);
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
    SelectInto(d->st.palette, p);
    return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || d->st.palette == nullptr)
        return GDI_ERROR;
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
    for (; n < count && start + n < p->entries.size(); ++n)
        entries[n] = p->entries[start + n];
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    Palette* p = As<Palette>(palette, Kind::Palette);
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
