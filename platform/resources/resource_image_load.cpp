// LoadBitmapW, LoadIconW, LoadImageW and LoadCursorW over the resources of
// modules, the system's own icons and cursors, and drawing icons.
#include "platform/resources/resource_image_load.h"

#include "platform/gdi/gdi_user_internal.h"
#include "platform/resources/resource_image.h"

#include <map>
#include <mutex>

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
// The guard lets a definition from the platform headers stand; 1814 is the number Windows itself
// gives this error.
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

namespace zelp::platform {
namespace {

// These are the Windows resource type numbers. A group type is its single-image type plus 11:
// cursor 1 gives 12, icon 3 gives 14. LoadGroup needs both of a pair, first the directory and then
// the image it names.
constexpr WORD kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtGroupCursor = 12, kRtGroupIcon = 14;

LPCWSTR Type(WORD id) {
    return MAKEINTRESOURCEW(id);
}

// The system's icons and cursors: small pictures drawn once.
HICON SystemImage(ULONG_PTR id, bool icon) {
    // The lock is held from the lookup to the end of the drawing, so two threads asking for the
    // same picture cannot both make it. The key holds the icon flag because one id can be asked
    // for as an icon and as a cursor.
    static std::mutex mutex;
    static std::map<std::pair<ULONG_PTR, bool>, HICON> made;
    std::lock_guard<std::mutex> lock(mutex);
    // The reference points into the map, so storing h at the end fills the cache. If making the
    // icon fails, null stays there and the next call tries again.
    HICON& h = made[{id, icon}];
    if (h != nullptr)
        return h;
    const LONG size = 32;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC colorDc = CreateCompatibleDC(screen), maskDc = CreateCompatibleDC(screen);
    HBITMAP color = CreateCompatibleBitmap(screen, size, size);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    HGDIOBJ oldColor = SelectObject(colorDc, color), oldMask = SelectObject(maskDc, mask);
    RECT all{0, 0, size, size};
    // Black colour under a white mask is the fully transparent start: drawing ANDs the screen with
    // the mask and XORs the colour, so white and black together leave the screen as it was.
    FillRect(colorDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(maskDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Draws one outline twice, in its colours on the colour bitmap and in black on the mask. Both
    // passes must cover the same pixels, since a black mask pixel is what clears the screen for
    // the colour above it.
    auto shape = [&](auto draw, COLORREF fill, COLORREF edge) {
        HBRUSH b = CreateSolidBrush(fill);
        HPEN p = CreatePen(PS_SOLID, 1, edge);
        HGDIOBJ ob = SelectObject(colorDc, b), op = SelectObject(colorDc, p);
        draw(colorDc);
        // The old brush and pen go back before the new ones are deleted further down, because GDI
        // does not free an object that is still selected into a DC.
        SelectObject(colorDc, ob), SelectObject(colorDc, op);
        HGDIOBJ mb = SelectObject(maskDc, GetStockObject(BLACK_BRUSH));
        HGDIOBJ mp = SelectObject(maskDc, GetStockObject(BLACK_PEN));
        draw(maskDc);
        SelectObject(maskDc, mb), SelectObject(maskDc, mp);
        DeleteObject(b), DeleteObject(p);
    };
    // Text goes onto the colour bitmap only. It must therefore lie inside a shape drawn before it,
    // where the mask is already black; outside it the letters would be XORed with the screen.
    auto glyph = [&](const char16_t* text, COLORREF c) {
        HFONT f = gdi::user::MakeFont(u"Arial", -22, FW_BOLD);
        HGDIOBJ of = SelectObject(colorDc, f);
        SetBkMode(colorDc, TRANSPARENT);
        SetTextColor(colorDc, c);
        RECT r{0, 1, size, size};
        DrawTextW(colorDc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(colorDc, of);
        DeleteObject(f);
    };
    auto circle = [](HDC dc) { Ellipse(dc, 1, 1, 31, 31); };
    if (!icon) { // an arrow
        // The tip is at 0,0, which is also the hot spot given to CreateIconIndirect below. The id
        // is not looked at here, so the cursor ids share this arrow.
        static const POINT kArrow[7] = {{0, 0},  {0, 16}, {4, 12}, {7, 19},
                                        {9, 18}, {6, 11}, {11, 11}};
        shape([](HDC dc) { Polygon(dc, kArrow, 7); }, RGB(255, 255, 255), 0);
    } else if (id == 32513) { // hand: an error
        shape(circle, RGB(255, 0, 0), RGB(128, 0, 0));
        glyph(u"X", RGB(255, 255, 255));
    } else if (id == 32514) {
        shape(circle, RGB(255, 255, 255), RGB(0, 0, 128));
        glyph(u"?", RGB(0, 0, 255));
    } else if (id == 32515) {
        static const POINT kTriangle[3] = {{16, 1}, {31, 29}, {1, 29}};
        shape([](HDC dc) { Polygon(dc, kTriangle, 3); }, RGB(255, 255, 0), 0);
        glyph(u"!", 0);
    } else if (id == 32516) {
        shape(circle, RGB(255, 255, 255), RGB(0, 0, 128));
        glyph(u"i", RGB(0, 0, 255));
    } else { // an application's window
        shape([](HDC dc) { Rectangle(dc, 2, 4, 30, 28); }, RGB(255, 255, 255), 0);
        RECT bar{3, 5, 29, 9};
        FillRect(colorDc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    }
    // Both bitmaps are taken out of their DCs before CreateIconIndirect reads them and before they
    // are deleted.
    SelectObject(colorDc, oldColor), SelectObject(maskDc, oldMask);
    DeleteDC(colorDc), DeleteDC(maskDc), DeleteDC(screen);
    ICONINFO info{icon ? TRUE : FALSE, 0, 0, mask, color};
    h = CreateIconIndirect(&info);
    // CreateIconIndirect has made its own copies, so these two are no longer needed.
    DeleteObject(color), DeleteObject(mask);
    // The shared mark makes DestroyIcon leave the object alone. Without it, one caller's
    // DestroyIcon would leave a dead handle in the cache for the next one.
    if (auto* o = gdi::user::As<gdi::user::Icon>(h, gdi::user::Kind::Icon))
        o->shared = true;
    return h;
}

// Loads in two steps: the group directory under the given name, then the image whose id the best
// entry holds. Size only steers the choice of entry; the image keeps its own size. A missing
// resource and unreadable bytes set different errors.
HANDLE LoadGroup(HINSTANCE module, LPCWSTR name, bool icon, LONG cx, LONG cy) {
    const BYTE* data = nullptr;
    size_t size = 0;
    if (!ResourceBytes(module, name, Type(icon ? kRtGroupIcon : kRtGroupCursor), data, size)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::vector<IconGroupEntry> entries;
    if (!ReadIconGroup(data, size, !icon, entries)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    int pick = PickIconEntry(entries, cx, cy);
    // An empty group gives -1 and must be caught before the index is used. The call then reuses
    // data and size for the image, which is fine as the entries were already copied out of the
    // directory.
    if (pick < 0 || !ResourceBytes(module, MAKEINTRESOURCEW(entries[static_cast<size_t>(pick)].id),
                                   Type(icon ? kRtIcon : kRtCursor), data, size)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    IconImage image;
    if (!ReadIconImage(data, size, !icon, image)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return IconFromImage(image, icon);
}

} // namespace
} // namespace zelp::platform

using namespace zelp::platform;
using namespace zelp::platform::gdi::user;

extern "C" {

// Looks only in a module: with a null instance there is no bitmap of the system's own to fall back
// on, and the name counts as not found.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    const BYTE* data = nullptr;
    size_t size = 0;
    if (instance == nullptr || !ResourceBytes(instance, name, Type(kRtBitmap), data, size)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    DibImage dib;
    if (!ReadPackedDib(data, size, dib)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return BitmapFromDib(dib);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) {
        // Without a module the name must be a number, since it becomes the key of SystemImage's
        // cache. A real string has nothing to be looked up in.
        if (!IS_INTRESOURCE(name))
            return nullptr;
        return SystemImage(reinterpret_cast<ULONG_PTR>(name), true);
    }
    return static_cast<HICON>(LoadGroup(instance, name, true, 32, 32));
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) {
        if (!IS_INTRESOURCE(name))
            return nullptr;
        return SystemImage(reinterpret_cast<ULONG_PTR>(name), false);
    }
    return static_cast<HCURSOR>(LoadGroup(instance, name, false, 32, 32));
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, INT cx, INT cy, UINT flags) {
    if (flags & LR_LOADFROMFILE) { // files are read by the callers' own readers
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A size of zero or less means 32, the size LoadIconW and LoadCursorW ask for, so
    // PickIconEntry is given a positive size.
    LONG w = cx > 0 ? cx : 32, h = cy > 0 ? cy : 32;
    switch (type) {
    case IMAGE_BITMAP:
        return LoadBitmapW(instance, name);
    case IMAGE_ICON:
        if (instance == nullptr)
            return LoadIconW(nullptr, name);
        return LoadGroup(instance, name, true, w, h);
    case IMAGE_CURSOR:
        if (instance == nullptr)
            return LoadCursorW(nullptr, name);
        return LoadGroup(instance, name, false, w, h);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HICON CreateIconIndirect(const ICONINFO* info) {
    if (info == nullptr)
        return nullptr;
    Bitmap* mask = As<Bitmap>(info->hbmMask, Kind::Bitmap);
    // No colour bitmap is allowed and makes a monochrome icon, whose mask bitmap holds mask and
    // image one above the other. A colour handle that is given but is no bitmap is an error.
    Bitmap* color = info->hbmColor != nullptr ? As<Bitmap>(info->hbmColor, Kind::Bitmap) : nullptr;
    if (mask == nullptr || (info->hbmColor != nullptr && color == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The icon keeps copies; the caller's bitmaps stay the caller's.
    auto copy = [](Bitmap* src, int bits) -> Bitmap* {
        Bitmap* b = NewBitmap(src->width(), src->height(), bits, nullptr, 0, false);
        if (b == nullptr)
            return nullptr;
        zelp::platform::gdi::Palette* pal = zelp::platform::gdi::PaletteOf(src->palette);
        for (LONG y = 0; y < src->height(); ++y)
            for (LONG x = 0; x < src->width(); ++x) {
                // Pixels pass through the source's palette, so a bitmap of another depth still
                // ends up as one-bit mask or 32-bit colour.
                ULONG v = zelp::platform::gdi::GetPixel(src->so, x, y);
                zelp::platform::gdi::Rgb c = pal != nullptr
                                                 ? zelp::platform::gdi::PaletteDecode(*pal, v)
                                                 : zelp::platform::gdi::Rgb{};
                // One-bit output splits at half brightness: grey 128 sums to 384 and gives 1, grey
                // 127 sums to 381 and gives 0. Otherwise the channels are packed as 0x00RRGGBB, so
                // (255, 128, 0) becomes 0xFF8000.
                ULONG out = bits == 1 ? (c.r + c.g + c.b >= 384 ? 1u : 0u)
                                      : (static_cast<ULONG>(c.r) << 16) | (c.g << 8) | c.b;
                zelp::platform::gdi::PutPixel(b->so, x, y, out);
            }
        return b;
    };
    auto icon = std::make_unique<Icon>();
    icon->isIcon = info->fIcon != FALSE;
    icon->hotspot = {static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    icon->mask = copy(mask, 1);
    icon->color = color != nullptr ? copy(color, 32) : nullptr;
    if (icon->mask == nullptr || (color != nullptr && icon->color == nullptr))
        return nullptr;
    return static_cast<HICON>(Register(std::move(icon)));
}

BOOL GetIconInfo(HICON handle, ICONINFO* info) {
    Icon* icon = As<Icon>(handle, Kind::Icon);
    if (icon == nullptr || info == nullptr)
        return FALSE;
    // The caller owns the copies it gets.
    auto copy = [](Bitmap* src) -> HBITMAP {
        if (src == nullptr)
            return nullptr;
        Bitmap* b = NewBitmap(src->width(), src->height(), src->bits, nullptr, 0, false);
        if (b == nullptr)
            return nullptr;
        // Rows are found through RowOf and copied one at a time, and the stride is taken as an
        // absolute value because it may be negative. Both bitmaps have the same width and depth,
        // so their rows match byte for byte.
        for (LONG y = 0; y < src->height(); ++y)
            std::memcpy(zelp::platform::gdi::RowOf(b->so, y),
                        zelp::platform::gdi::RowOf(src->so, y),
                        static_cast<size_t>(std::abs(src->so->lDelta)));
        return reinterpret_cast<HBITMAP>(b);
    };
    info->fIcon = icon->isIcon ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
    info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
    info->hbmMask = copy(icon->mask);
    info->hbmColor = copy(icon->color);
    return TRUE;
}

// A shared system picture reports success but stays alive, as SystemImage will hand out the same
// handle again.
BOOL DestroyIcon(HICON handle) {
    Icon* icon = As<Icon>(handle, Kind::Icon);
    if (icon == nullptr)
        return FALSE;
    if (!icon->shared)
        Unregister(icon);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) {
    // Cursors and icons are the same Icon object under one handle kind and differ only in isIcon,
    // so one routine frees both.
    return DestroyIcon(cursor);
}

// Draws in two passes: the mask is ANDed to cut a black hole in the target, then the image is
// XORed into it. With only one of the two flags set, that part is copied plainly instead.
BOOL DrawIconEx(HDC dc, INT x, INT y, HICON handle, INT cx, INT cy, UINT /*step*/,
                HBRUSH /*flicker*/, UINT flags) {
    Icon* icon = As<Icon>(handle, Kind::Icon);
    if (icon == nullptr || DcOf(dc) == nullptr)
        return FALSE;
    // Without a colour bitmap the mask is two pictures high: a 32 by 64 mask is an icon of height
    // 32, with its image starting at row 32.
    LONG w = icon->mask->width(),
         h = icon->color != nullptr ? icon->mask->height() : icon->mask->height() / 2;
    LONG dw = cx > 0 ? cx : w, dh = cy > 0 ? cy : h;
    if (flags == 0)
        flags = DI_NORMAL;
    HDC mem = CreateCompatibleDC(dc);
    // A one-bit source takes its colours from the target DC: 0 becomes the text colour and 1 the
    // background colour. Black and white are needed for the AND and XOR to work, and the caller's
    // colours are put back at the end.
    COLORREF oldText = SetTextColor(dc, 0), oldBk = SetBkColor(dc, RGB(255, 255, 255));
    // The first selection returns the DC's original bitmap, which is kept and put back before the
    // DC is deleted. The later selection of the colour bitmap only returns the mask, so its result
    // is dropped.
    HGDIOBJ old = SelectObject(mem, icon->mask);
    if (flags & DI_MASK)
        StretchBlt(dc, x, y, dw, dh, mem, 0, 0, w, h, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
    if (flags & DI_IMAGE) {
        if (icon->color != nullptr) {
            SelectObject(mem, icon->color);
            StretchBlt(dc, x, y, dw, dh, mem, 0, 0, w, h, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
        } else { // a mono icon keeps its image below the mask
            StretchBlt(dc, x, y, dw, dh, mem, 0, h, w, h, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
        }
    }
    SelectObject(mem, old);
    SetTextColor(dc, oldText), SetBkColor(dc, oldBk);
    DeleteDC(mem);
    return TRUE;
}

BOOL DrawIcon(HDC dc, INT x, INT y, HICON icon) {
    // Zero for width and height makes DrawIconEx use the icon's own size.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

} // extern "C"
