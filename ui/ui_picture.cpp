// Pictures of the interface: one image drawn by layer flags with its key
// colour transparent, off-screen composition of several drawings, keyed
// preview parts and the parts placed by the placement table.
#include "ui/ui_picture.h"

#include "platform/kernel/module.h"
#include "platform/resources/resource_image.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/picture_tables.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_draw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kMachineTypeColorItem = 234; // zdmMachineTypeColor
constexpr INT kTabPanePart = 9;

using zelp::platform::DibImage;

// An image loaded for drawing, selected into its own context.
struct Source {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    LONG width = 0;
    LONG height = 0;
    bool file = false;
    DWORD id = 0; // a resource id, 0 for files and names

    ~Source() {
        if (dc != nullptr) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
};

bool LoadSource(SettingContext* ctx, HDC target, LPCWSTR image, Source& s) {
    if (image == nullptr) {
        return false;
    }
    if (IS_INTRESOURCE(image)) {
        s.id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(image));
        s.bitmap = UiLoadBitmap(ctx, s.id);
    } else if (image[0] != 0 && image[1] == u':') {
        s.file = true;
        s.bitmap = UiLoadBitmapFile(image, nullptr, nullptr);
    } else {
        s.bitmap = UiLoadCommonBitmapByName(ctx, image);
    }
    if (s.bitmap == nullptr) {
        return false;
    }
    BITMAP bm{};
    GetObjectW(s.bitmap, sizeof bm, &bm);
    s.width = bm.bmWidth;
    s.height = bm.bmHeight;
    s.dc = CreateCompatibleDC(target);
    if (s.dc == nullptr) {
        return false;
    }
    s.old = SelectObject(s.dc, s.bitmap);
    return true;
}

// A DIB of the resource read from its bytes (checked), with a fresh header
// to draw it through a changed colour table.
struct ResourceDib {
    DibImage dib;
    bool valid = false;

    bool Paletted() const { return valid && dib.bitCount <= 8 && !dib.colors.empty(); }

    // BITMAPINFO with the given colour table.
    std::vector<BYTE> Info(const std::vector<RGBQUAD>& colors) const {
        std::vector<BYTE> out(sizeof(BITMAPINFOHEADER) + colors.size() * sizeof(RGBQUAD));
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = dib.width;
        h.biHeight = dib.bottomUp ? dib.height : -dib.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(dib.bitCount);
        h.biCompression = dib.compression;
        h.biSizeImage = static_cast<DWORD>(dib.bitsSize);
        h.biClrUsed = static_cast<DWORD>(colors.size());
        std::memcpy(out.data(), &h, sizeof h);
        if (!colors.empty()) {
            std::memcpy(out.data() + sizeof h, colors.data(), colors.size() * sizeof(RGBQUAD));
        }
        return out;
    }

    void Draw(HDC dc, INT x, INT y, const std::vector<RGBQUAD>& colors) const {
        const std::vector<BYTE> info = Info(colors);
        SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(dib.width), static_cast<DWORD>(dib.height),
                          0, 0, 0, static_cast<UINT>(dib.height), dib.bits,
                          reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    }

    // The key colour: the bottom-left pixel of a 4-bit image, else 0x3300CC.
    COLORREF Key() const {
        if (!valid || dib.bitCount != 4 || dib.colors.empty()) {
            return kImageKeyColour;
        }
        std::size_t index = 0;
        if (dib.compression == BI_RGB) {
            const std::size_t row = dib.bottomUp ? 0 : static_cast<std::size_t>(dib.height - 1);
            index = dib.bits[row * dib.RowBytes()] >> 4;
        } else {
            std::vector<DWORD> pixels;
            if (!zelp::platform::DibPixels(dib, pixels) || pixels.empty()) {
                return kImageKeyColour;
            }
            const DWORD p = pixels[static_cast<std::size_t>(dib.height - 1) * dib.width];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
        if (index >= dib.colors.size()) {
            return kImageKeyColour;
        }
        const RGBQUAD& q = dib.colors[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }

    // The colour table with the key colour as `key` and every other colour
    // as `other`.
    std::vector<RGBQUAD> MaskColors(COLORREF key, COLORREF keyAs, COLORREF other) const {
        std::vector<RGBQUAD> out(dib.colors);
        const RGBQUAD a{GetBValue(keyAs), GetGValue(keyAs), GetRValue(keyAs), 0};
        const RGBQUAD b{GetBValue(other), GetGValue(other), GetRValue(other), 0};
        for (RGBQUAD& q : out) {
            q = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) == key ? a : b;
        }
        return out;
    }
};

ResourceDib ReadResourceDib(SettingContext* ctx, DWORD id) {
    ResourceDib r;
    DWORD size = 0;
    const BYTE* bytes = id != 0 ? UiLoadBitmapResource(ctx, id, &size) : nullptr;
    r.valid = bytes != nullptr && zelp::platform::ReadPackedDib(bytes, size, r.dib);
    return r;
}

BOOL GreyRequest(SettingContext* ctx) {
    return StgGetItemOption(ctx, kMachineTypeColorItem) == 0;
}

// The adjusted palette entered into the process palette; the adjusted
// colours for drawing the DIB.
std::vector<RGBQUAD> AdjustedColors(SettingContext* ctx, const ResourceDib& d, HDC palDc) {
    const BOOL grey = GreyRequest(ctx);
    std::vector<RGBQUAD> out(d.dib.colors);
    for (std::size_t i = 0; i < out.size(); ++i) {
        RGBQUAD& q = out[i];
        const COLORREF c = UiAdjustPaletteColor(ctx, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), grey);
        q = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        UiSetPaletteEntry(palDc, static_cast<INT>(i), c);
    }
    return out;
}

// The target of a drawing: the composition's off-screen picture once it
// exists (made on the first drawing from the target's content), with the
// rectangle moved to its origin.
HDC CompositionTarget(SettingContext* ctx, HDC dc, RECT& r) {
    WorkArea* w = UiPictureWork(ctx);
    if (w == nullptr || w->composePending != 1) {
        return dc;
    }
    if (w->composeDc == nullptr) {
        const LONG width = r.right - r.left;
        const LONG height = r.bottom - r.top;
        HDC off = CreateCompatibleDC(dc);
        HBITMAP picture = off != nullptr ? CreateCompatibleBitmap(dc, width, height) : nullptr;
        if (picture == nullptr) {
            if (off != nullptr) {
                DeleteDC(off);
            }
            return dc;
        }
        w->composeOldBitmap = SelectObject(off, picture);
        BitBlt(off, 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
        w->composeDc = off;
    }
    r = {0, 0, r.right - r.left, r.bottom - r.top};
    return static_cast<HDC>(w->composeDc);
}

// A memory context with a bitmap of the size, compatible with `like`.
struct WorkSurface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    WorkSurface(HDC like, LONG width, LONG height) {
        dc = CreateCompatibleDC(like);
        bitmap = dc != nullptr ? CreateCompatibleBitmap(like, width, height) : nullptr;
        if (bitmap != nullptr) {
            old = SelectObject(dc, bitmap);
        }
    }
    ~WorkSurface() {
        if (dc != nullptr) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
    bool Ok() const { return dc != nullptr && bitmap != nullptr; }

    // A surface of that size, or null when it is empty or cannot be made.
    static std::unique_ptr<WorkSurface> Of(HDC like, LONG width, LONG height) {
        if (width <= 0 || height <= 0) {
            return nullptr;
        }
        auto surface = std::make_unique<WorkSurface>(like, width, height);
        return surface->Ok() ? std::move(surface) : nullptr;
    }
};

// The visual-style library's functions, when every one is there.
struct Theme {
    using OpenFn = HANDLE (*)(HWND, LPCWSTR);
    using CloseFn = HRESULT (*)(HANDLE);
    using DrawFn = HRESULT (*)(HANDLE, HDC, INT, INT, const RECT*, const RECT*);
    using ActiveFn = BOOL (*)();
    HMODULE module = nullptr;
    HANDLE theme = nullptr;
    CloseFn close = nullptr;
    DrawFn draw = nullptr;
    ActiveFn active = nullptr;
    OpenFn open = nullptr;

    Theme() {
        module = LoadLibraryW(u"UxTheme.DLL");
        if (module == nullptr) {
            return;
        }
        using zelp::platform::ProcAs;
        open = ProcAs<OpenFn>(GetProcAddress(module, "OpenThemeData"));
        close = ProcAs<CloseFn>(GetProcAddress(module, "CloseThemeData"));
        draw = ProcAs<DrawFn>(GetProcAddress(module, "DrawThemeBackground"));
        active = ProcAs<ActiveFn>(GetProcAddress(module, "IsThemeActive"));
    }
    bool Usable() const {
        return open != nullptr && close != nullptr && draw != nullptr && active != nullptr;
    }
    ~Theme() {
        if (theme != nullptr) {
            close(theme);
        }
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
};

// Whether the page's visual style may show under transparent areas: a
// property page (not a modal dialog box) with windows, the caller allowing
// it, and the back colour the button face.
bool ThemeMayApply(SettingContext* ctx, PageRecord* page, ControlRecord* control, BOOL noTheme) {
    WorkArea* w = UiPictureWork(ctx);
    return !noTheme && page != nullptr && page->modal == 0 && page->hwnd != nullptr &&
           control != nullptr && control->hwnd != nullptr &&
           GetSysColor(COLOR_BTNFACE) == w->imageBackColour;
}

// Fills `pane` (a surface of the rectangle's size) with the tab pane of
// the page's visual style when the library has every function, the theme
// opens, is active and the common controls are version 6 or later; false
// otherwise.
bool DrawThemedPane(PageRecord* page, ControlRecord* control, const RECT& r, HDC pane) {
    Theme t;
    if (!t.Usable()) {
        return false;
    }
    t.theme = t.open(page->hwnd, u"Tab");
    if (t.theme == nullptr || t.active() != TRUE || UiGetCommonControlsVersion() < 600) {
        return false;
    }
    RECT area{};
    GetClientRect(page->hwnd, &area);
    SendMessageW(page->hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    MapWindowPoints(page->hwnd, control->hwnd, reinterpret_cast<POINT*>(&area), 2);
    RECT clip{};
    GetClientRect(control->hwnd, &clip);
    POINT oldOrigin{};
    SetViewportOrgEx(pane, -r.left, -r.top, &oldOrigin);
    t.draw(t.theme, pane, kTabPanePart, 0, &area, &clip);
    SetViewportOrgEx(pane, oldOrigin.x, oldOrigin.y, nullptr);
    return true;
}

void DrawStretchedLayer(SettingContext* ctx, HDC target, RECT& r, INT x, INT y, Source& s) {
    WorkArea* w = UiPictureWork(ctx);
    r = {0, 0, s.width, s.height};
    if (s.file) {
        StretchBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, s.dc, 0, 0, s.width,
                   s.height, SRCCOPY);
        return;
    }
    const ResourceDib d = ReadResourceDib(ctx, s.id);
    HPALETTE oldSource = nullptr;
    HPALETTE oldTarget = nullptr;
    if (d.Paletted()) {
        const std::vector<RGBQUAD> colors = AdjustedColors(ctx, d, target);
        oldSource = UiSetPaletteEntry(s.dc, -1, 0);
        d.Draw(s.dc, x, y, colors);
        oldTarget = UiSetPaletteEntry(target, -1, 0);
    }
    w->composeStretched = 1;
    w->composeWidth = s.width;
    w->composeHeight = s.height;
    BitBlt(target, 0, 0, s.width, s.height, s.dc, 0, 0, SRCCOPY);
    for (auto [dc, old] : {std::pair{s.dc, oldSource}, std::pair{target, oldTarget}}) {
        if (old != nullptr) {
            DeleteObject(SelectPalette(dc, old, FALSE));
        }
    }
}

} // namespace

void UiDrawImage(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                 const RECT* rect, INT x, INT y, LPCWSTR image, DWORD flags, BOOL noTheme) {
    WorkArea* w = UiPictureWork(ctx);
    if (dc == nullptr || rect == nullptr || w == nullptr || image == nullptr) {
        return;
    }
    flags &= 0xFFFF;
    RECT r = *rect;
    HDC target = CompositionTarget(ctx, dc, r);
    Source s;
    if (!LoadSource(ctx, target, image, s)) {
        return;
    }
    if ((flags & kLayerStretch) != 0) {
        DrawStretchedLayer(ctx, target, r, x, y, s);
        return;
    }
    if (w->composeStretched == 1) {
        r.right = w->composeWidth;
        r.bottom = w->composeHeight;
    }
    if ((flags & kLayerRight) != 0) {
        x -= s.width;
    }
    if ((flags & kLayerCentreX) != 0) {
        x -= s.width / 2;
    }
    if ((flags & kLayerBottom) != 0) {
        y -= s.height;
    }
    if ((flags & kLayerCentreY) != 0) {
        y -= s.height / 2;
    }
    const ResourceDib d = s.file ? ResourceDib{} : ReadResourceDib(ctx, s.id);
    // Resource images of more than 8 bits a pixel have no key colour: they
    // are drawn opaque like files.
    const bool opaque =
        s.file || !d.Paletted() ||
        (flags & (kLayerOpaque | kLayerUnderlayAnd | kLayerAnd | kLayerMergePaint)) != 0;
    // The work area.  A layer drawn over what the target holds (opaque, or
    // keyed over the target) leaves every pixel outside the image as it
    // was, so its work area is the part of the rectangle the image covers.
    RECT area{0, 0, r.right - r.left, r.bottom - r.top};
    if (opaque || (flags & kLayerTransparent) != 0) {
        area.left = std::max<LONG>(area.left, x);
        area.top = std::max<LONG>(area.top, y);
        area.right = std::min<LONG>(area.right, x + s.width);
        area.bottom = std::min<LONG>(area.bottom, y + s.height);
    }
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    const std::unique_ptr<WorkSurface> surface = WorkSurface::Of(target, width, height);
    if (surface == nullptr) {
        return;
    }
    WorkSurface& work = *surface;
    // From here on the target's rectangle and the image's position are
    // counted from the work area's corner.
    r.left += area.left;
    r.top += area.top;
    x -= area.left;
    y -= area.top;
    if (opaque) {
        BitBlt(work.dc, 0, 0, width, height, target, r.left, r.top, SRCCOPY);
    } else {
        const COLORREF key = d.Key();
        PatBlt(work.dc, 0, 0, width, height, BLACKNESS);
        d.Draw(work.dc, x, y, d.MaskColors(key, RGB(0, 0, 0), RGB(255, 255, 255)));
        BitBlt(s.dc, 0, 0, s.width, s.height, work.dc, x, y, SRCAND);
        if ((flags & kLayerTransparent) != 0) {
            BitBlt(work.dc, 0, 0, width, height, target, r.left, r.top, SRCERASE);
        } else {
            std::unique_ptr<WorkSurface> pane;
            if (ThemeMayApply(ctx, page, control, noTheme)) {
                pane = WorkSurface::Of(target, width, height);
            }
            if (pane != nullptr && DrawThemedPane(page, control, r, pane->dc)) {
                BitBlt(work.dc, 0, 0, width, height, pane->dc, 0, 0, SRCERASE);
            } else {
                RECT all{0, 0, width, height};
                UiFillSolidRect(work.dc, &all, w->imageBackColour);
                d.Draw(work.dc, x, y, d.MaskColors(key, w->imageBackColour, RGB(0, 0, 0)));
            }
        }
    }
    DWORD rop = SRCPAINT;
    if ((flags & kLayerOpaque) != 0) {
        rop = SRCCOPY;
    } else if ((flags & kLayerAnd) != 0) {
        rop = SRCAND;
    } else if ((flags & kLayerMergePaint) != 0) {
        rop = MERGEPAINT;
    } else if (opaque && !s.file) {
        rop = SRCCOPY;
    }
    BitBlt(work.dc, x, y, s.width, s.height, s.dc, 0, 0, rop);
    BitBlt(target, r.left, r.top, width, height, work.dc, 0, 0, SRCCOPY);
}

void UiBeginPictureComposition(SettingContext* ctx) {
    WorkArea* w = UiPictureWork(ctx);
    if (w == nullptr) {
        return;
    }
    w->composePending = 1;
    w->composeDc = nullptr;
    w->composeOldBitmap = nullptr;
    w->composeStretched = 0;
    w->composeWidth = 0;
    w->composeHeight = 0;
}

void UiEndPictureComposition(SettingContext* ctx, HWND window, const RECT* rect) {
    WorkArea* w = UiPictureWork(ctx);
    if (w == nullptr || w->composePending == 0 || (window == nullptr && rect == nullptr)) {
        return;
    }
    w->composePending = 0;
    RECT r{};
    if (rect != nullptr) {
        r = *rect;
    } else {
        GetClientRect(window, &r);
    }
    auto* off = static_cast<HDC>(w->composeDc);
    if (off != nullptr) {
        HDC dc = UiGetDrawDc(ctx, window);
        if (dc != nullptr) {
            if (w->composeStretched == 1) {
                StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, off, 0, 0,
                           w->composeWidth, w->composeHeight, SRCCOPY);
            } else {
                BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, off, 0, 0, SRCCOPY);
            }
            UiReleaseDrawDc(ctx, window, dc);
        }
        DeleteObject(SelectObject(off, w->composeOldBitmap));
        DeleteDC(off);
    }
    w->composeStretched = 0;
    w->composeDc = nullptr;
    w->composeOldBitmap = nullptr;
}

void UiDrawKeyedImage(SettingContext* ctx, HDC dc, const RECT* rect, INT x, INT y, DWORD bitmapId,
                      DWORD flags) {
    WorkArea* w = UiPictureWork(ctx);
    if (dc == nullptr || rect == nullptr || w == nullptr) {
        return;
    }
    RECT r = *rect;
    HDC target = CompositionTarget(ctx, dc, r);
    Source s;
    if (!LoadSource(ctx, target, MAKEINTRESOURCEW(bitmapId), s) || flags == 0) {
        return;
    }
    w->composeStretched = 1;
    w->composeWidth = s.width;
    w->composeHeight = s.height;
    r.right = s.width;
    r.bottom = s.height;
    const LONG width = r.right - r.left;
    const LONG height = r.bottom - r.top;
    const std::unique_ptr<WorkSurface> surface = WorkSurface::Of(target, width, height);
    if (surface == nullptr) {
        return;
    }
    WorkSurface& work = *surface;
    PatBlt(work.dc, 0, 0, width, height, BLACKNESS);
    const ResourceDib d = ReadResourceDib(ctx, bitmapId);
    if (d.Paletted()) {
        d.Draw(work.dc, x, y, d.MaskColors(d.Key(), RGB(0, 0, 0), RGB(255, 255, 255)));
        if ((flags & kLayerStretch) != 0) {
            d.Draw(s.dc, 0, 0, AdjustedColors(ctx, d, nullptr));
        }
    }
    BitBlt(s.dc, 0, 0, s.width, s.height, work.dc, x, y, SRCAND);
    BitBlt(work.dc, 0, 0, width, height, target, r.left, r.top, SRCERASE);
    BitBlt(work.dc, x, y, s.width, s.height, s.dc, 0, 0, SRCPAINT);
    BitBlt(target, r.left, r.top, width, height, work.dc, 0, 0, SRCCOPY);
}

void UiDrawPreviewPart(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
                       const RECT* rect, DWORD bitmapId, DWORD flags, BOOL noTheme) {
    WorkArea* w = UiPictureWork(ctx);
    if (w == nullptr || (window == nullptr && rect == nullptr)) {
        return;
    }
    const DWORD keptBack = w->imageBackColour;
    RECT r{};
    if (rect != nullptr) {
        r = *rect;
        flags |= kLayerCentreX | kLayerCentreY;
    } else {
        GetClientRect(window, &r);
    }
    INT x = 0;
    INT y = 0;
    const BitmapPlacementRecord* row = nullptr;
    for (const BitmapPlacementRecord* p = StgGetBitmapPlacementTable(); p->bitmapId != 0; ++p) {
        if (p->bitmapId == bitmapId) {
            row = p;
            break;
        }
    }
    if (row != nullptr) {
        flags |= row->flags;
        x += row->x;
        y += row->y;
    }
    if ((flags & kLayerStretch) != 0) {
        if (HBITMAP b = UiLoadBitmap(ctx, bitmapId)) {
            BITMAP bm{};
            GetObjectW(b, sizeof bm, &bm);
            r = {0, 0, bm.bmWidth, bm.bmHeight};
            DeleteObject(b);
        }
    }
    const LONG width = r.right - r.left;
    const LONG height = r.bottom - r.top;
    if ((flags & kLayerRight) != 0) {
        x += width;
    }
    if ((flags & kLayerCentreX) != 0) {
        x += width / 2;
    }
    if ((flags & kLayerCentreY) != 0) {
        y += height / 2;
    }
    if ((flags & kLayerBottom) != 0) {
        y += height;
    }
    HDC dc = UiGetDrawDc(ctx, window);
    if (dc == nullptr) {
        return;
    }
    if (row != nullptr && row->kind == 3) {
        w->imageBackColour = row->colour;
    }
    if (row != nullptr && row->underlayId != 0) {
        const bool andUnder = (flags & kLayerUnderlayAnd) != 0;
        UiDrawImage(ctx, page, control, dc, &r, x, y, MAKEINTRESOURCEW(row->underlayId),
                    flags | (andUnder ? kLayerAnd : kLayerMergePaint), noTheme);
        flags |= andUnder ? kLayerTransparent : (kLayerAnd | kLayerTransparent);
    }
    if (w->keyNextPreviewPart != 0) {
        w->keyNextPreviewPart = 0;
        UiDrawKeyedImage(ctx, dc, &r, x, y, bitmapId, flags);
    } else {
        UiDrawImage(ctx, page, control, dc, &r, x, y, MAKEINTRESOURCEW(bitmapId), flags, noTheme);
    }
    UiReleaseDrawDc(ctx, window, dc);
    w->imageBackColour = keptBack;
}
