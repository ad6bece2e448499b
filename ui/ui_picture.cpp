// Pictures of the interface: one image drawn by layer flags with its key
// colour transparent, off-screen composition of several drawings, keyed
// preview parts and the parts placed by the placement table.
#include "ui/ui_picture.h"

#include "platform/kernel/module.h"
#include "platform/resources/resource_image.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/picture_tables.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_draw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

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

// The raster operation D & ~S: the target kept where the source is black.
constexpr DWORD kTargetWhereSourceBlack = 0x00220326;
// The only pixel layout the decoded pictures are kept in.
constexpr INT kDecodedBits = 32;
// Decoded pictures kept at most; past it the store starts again empty.
constexpr std::size_t kDecodedPictureLimit = 256;

// A bitmap of a size selected into its own memory context.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() {
        if (dc != nullptr) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
    // Takes `b` (deleted with the surface) into a context like `like`.
    bool Take(HDC like, HBITMAP b) {
        bitmap = b;
        dc = b != nullptr ? CreateCompatibleDC(like) : nullptr;
        if (dc == nullptr) {
            return false;
        }
        old = SelectObject(dc, bitmap);
        return true;
    }
};

// A resource picture decoded once for the process, with what a keyed
// drawing of it needs: the picture as `LoadBitmapW` makes it, its mask (the
// key colour black, every other colour white, drawn from the resource as a
// keyed layer draws it) and the picture ANDed with the mask.  A picture is
// taken again only when its resource's bytes change, so a module loaded
// again at the same address with other pictures gets its own.
struct DecodedPicture {
    std::vector<BYTE> bytes;
    LONG width = 0;
    LONG height = 0;
    bool paletted = false;
    Surface image;
    Surface mask;
    Surface keyed;
};

struct DecodedPictures {
    std::mutex mutex;
    std::unordered_map<const BYTE*, std::unique_ptr<DecodedPicture>> byResource;
};

DecodedPictures& TheDecodedPictures() {
    static DecodedPictures* pictures = new DecodedPictures;
    return *pictures;
}

// Whether drawing on `dc` may use the decoded pictures: a 32-bit target
// (and, when decoded, a 32-bit picture), where the bit operations of the
// picture's layers give the same pixels on the target as on a work bitmap.
bool DecodedPicturesServe(HDC dc) {
    return GetDeviceCaps(dc, BITSPIXEL) == kDecodedBits;
}

// Decodes the picture of resource `id` whose bytes are `bytes`; null when
// it cannot be or is not a 32-bit bitmap.
std::unique_ptr<DecodedPicture> DecodePicture(SettingContext* ctx, HDC like, DWORD id,
                                              const BYTE* bytes, DWORD size) {
    auto p = std::make_unique<DecodedPicture>();
    ResourceDib d;
    d.valid = zelp::platform::ReadPackedDib(bytes, size, d.dib);
    if (!d.valid || !p->image.Take(like, UiLoadBitmap(ctx, id))) {
        return nullptr;
    }
    BITMAP bm{};
    GetObjectW(p->image.bitmap, sizeof bm, &bm);
    if (bm.bmBitsPixel != kDecodedBits || bm.bmWidth != d.dib.width ||
        bm.bmHeight != d.dib.height) {
        return nullptr;
    }
    p->bytes.assign(bytes, bytes + size);
    p->width = bm.bmWidth;
    p->height = bm.bmHeight;
    p->paletted = d.Paletted();
    if (!p->paletted) {
        return p;
    }
    if (!p->mask.Take(like, CreateCompatibleBitmap(p->image.dc, p->width, p->height)) ||
        !p->keyed.Take(like, CreateCompatibleBitmap(p->image.dc, p->width, p->height))) {
        return nullptr;
    }
    PatBlt(p->mask.dc, 0, 0, p->width, p->height, BLACKNESS);
    d.Draw(p->mask.dc, 0, 0, d.MaskColors(d.Key(), RGB(0, 0, 0), RGB(255, 255, 255)));
    BitBlt(p->keyed.dc, 0, 0, p->width, p->height, p->image.dc, 0, 0, SRCCOPY);
    BitBlt(p->keyed.dc, 0, 0, p->width, p->height, p->mask.dc, 0, 0, SRCAND);
    return p;
}

// The decoded picture of resource `id` for drawing on `target` (the lock
// held while it is drawn), or null when the layer takes the work-bitmap road.
DecodedPicture* FindDecodedPicture(SettingContext* ctx, HDC target, DWORD id,
                                   std::unique_lock<std::mutex>& lock) {
    if (id == 0 || !DecodedPicturesServe(target)) {
        return nullptr;
    }
    DWORD size = 0;
    const BYTE* bytes = UiLoadBitmapResource(ctx, id, &size);
    if (bytes == nullptr || size == 0) {
        return nullptr;
    }
    DecodedPictures& all = TheDecodedPictures();
    lock = std::unique_lock<std::mutex>(all.mutex);
    auto found = all.byResource.find(bytes);
    if (found != all.byResource.end() && found->second != nullptr &&
        found->second->bytes.size() == size &&
        std::memcmp(found->second->bytes.data(), bytes, size) == 0) {
        return found->second.get();
    }
    if (found == all.byResource.end() && all.byResource.size() >= kDecodedPictureLimit) {
        all.byResource.clear();
    }
    std::unique_ptr<DecodedPicture>& slot = all.byResource[bytes];
    slot = DecodePicture(ctx, target, id, bytes, size);
    return slot.get();
}

BOOL GreyRequest(SettingContext* ctx) {
    return StgGetItemOption(ctx, SettingItem::zdmMachineTypeColor) == 0;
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

// The off-screen picture of the last composition, kept for the next one of
// the same size and pixel layout (`lent` while a composition draws on it).
struct SpareComposition {
    std::mutex mutex;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    LONG width = 0;
    LONG height = 0;
    INT bits = 0;
    bool lent = false;

    // Deletes the kept picture; the lock held.
    void Drop() {
        if (dc != nullptr) {
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        dc = nullptr;
        bitmap = nullptr;
        old = nullptr;
        lent = false;
    }
};

SpareComposition& TheSpareComposition() {
    static SpareComposition* spare = new SpareComposition;
    return *spare;
}

// An off-screen picture of the size for drawing like `dc`: the kept one
// when it fits and is free, else a new one (kept afterwards when nothing
// else is).
HDC LendComposition(HDC dc, LONG width, LONG height, HGDIOBJ& old) {
    SpareComposition& spare = TheSpareComposition();
    const INT bits = GetDeviceCaps(dc, BITSPIXEL);
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (spare.dc != nullptr && !spare.lent && spare.width == width && spare.height == height &&
        spare.bits == bits && bits != 0) {
        spare.lent = true;
        old = spare.old;
        return spare.dc;
    }
    HDC off = CreateCompatibleDC(dc);
    HBITMAP picture = off != nullptr ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (picture == nullptr) {
        if (off != nullptr) {
            DeleteDC(off);
        }
        return nullptr;
    }
    old = SelectObject(off, picture);
    if (!spare.lent && bits != 0) {
        spare.Drop();
        spare.dc = off;
        spare.bitmap = picture;
        spare.old = old;
        spare.width = width;
        spare.height = height;
        spare.bits = bits;
        spare.lent = true;
    }
    return off;
}

// Ends the use of an off-screen picture: the kept one is free again (unless
// a stretched composition drew on it), any other deleted.
void ReturnComposition(HDC off, HGDIOBJ old, bool stretched) {
    SpareComposition& spare = TheSpareComposition();
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (off == spare.dc && spare.lent) {
        if (stretched) {
            spare.Drop();
        }
        spare.lent = false;
        return;
    }
    DeleteObject(SelectObject(off, old));
    DeleteDC(off);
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
        HGDIOBJ old = nullptr;
        HDC off = width > 0 && height > 0 ? LendComposition(dc, width, height, old) : nullptr;
        if (off == nullptr) {
            return dc;
        }
        w->composeOldBitmap = old;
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

// Moves the position by the anchor flags to the top-left corner of a
// picture of the size.
void Anchor(DWORD flags, LONG width, LONG height, INT& x, INT& y) {
    if ((flags & kLayerRight) != 0) {
        x -= width;
    }
    if ((flags & kLayerCentreX) != 0) {
        x -= width / 2;
    }
    if ((flags & kLayerBottom) != 0) {
        y -= height;
    }
    if ((flags & kLayerCentreY) != 0) {
        y -= height / 2;
    }
}

// Whether a layer is drawn opaque: files, resource pictures of more than 8
// bits a pixel (they have no key colour) and the opaque and combining flags.
bool OpaqueLayer(bool file, bool paletted, DWORD flags) {
    return file || !paletted ||
           (flags & (kLayerOpaque | kLayerUnderlayAnd | kLayerAnd | kLayerMergePaint)) != 0;
}

// The raster operation that puts a layer's picture on its work area.
DWORD LayerRop(bool opaque, bool file, DWORD flags) {
    if ((flags & kLayerOpaque) != 0) {
        return SRCCOPY;
    }
    if ((flags & kLayerAnd) != 0) {
        return SRCAND;
    }
    if ((flags & kLayerMergePaint) != 0) {
        return MERGEPAINT;
    }
    return opaque && !file ? SRCCOPY : SRCPAINT;
}

// Draws a layer of a decoded picture (at `x`, `y` counted from the
// rectangle's corner) straight on the target: the bit operations the work
// bitmap would take, on the pixels they change.  An opaque layer puts the
// picture on with its operation; a keyed one keeps the target where the
// mask is black and adds the keyed picture, over the target or, unless
// transparent, over the rectangle filled with the back colour.  False,
// having drawn nothing, when the layer needs the work bitmap (the visual
// style's pane under the key colour).
bool DrawDecodedLayer(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC target,
                      const RECT& r, INT x, INT y, const DecodedPicture& p, DWORD flags,
                      BOOL noTheme) {
    const bool opaque = OpaqueLayer(false, p.paletted, flags);
    const bool overBack = !opaque && (flags & kLayerTransparent) == 0;
    if (overBack && ThemeMayApply(ctx, page, control, noTheme)) {
        return false;
    }
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) {
        return true;
    }
    if (overBack) {
        UiFillSolidRect(target, &r, UiPictureWork(ctx)->imageBackColour);
    }
    const LONG left = std::max<LONG>(0, x);
    const LONG top = std::max<LONG>(0, y);
    const LONG width = std::min<LONG>(r.right - r.left, x + p.width) - left;
    const LONG height = std::min<LONG>(r.bottom - r.top, y + p.height) - top;
    if (width <= 0 || height <= 0) {
        return true;
    }
    const INT tx = r.left + left;
    const INT ty = r.top + top;
    const INT sx = left - x;
    const INT sy = top - y;
    if (opaque) {
        BitBlt(target, tx, ty, width, height, p.image.dc, sx, sy, LayerRop(true, false, flags));
    } else {
        BitBlt(target, tx, ty, width, height, p.mask.dc, sx, sy, kTargetWhereSourceBlack);
        BitBlt(target, tx, ty, width, height, p.keyed.dc, sx, sy, SRCPAINT);
    }
    return true;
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
    if (w->composeStretched == 1) {
        r.right = w->composeWidth;
        r.bottom = w->composeHeight;
    }
    if (IS_INTRESOURCE(image) && (flags & kLayerStretch) == 0) {
        std::unique_lock<std::mutex> lock;
        const auto id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(image));
        if (const DecodedPicture* p = FindDecodedPicture(ctx, target, id, lock)) {
            INT px = x;
            INT py = y;
            Anchor(flags, p->width, p->height, px, py);
            if (DrawDecodedLayer(ctx, page, control, target, r, px, py, *p, flags, noTheme)) {
                return;
            }
        }
    }
    Source s;
    if (!LoadSource(ctx, target, image, s)) {
        return;
    }
    if ((flags & kLayerStretch) != 0) {
        DrawStretchedLayer(ctx, target, r, x, y, s);
        return;
    }
    Anchor(flags, s.width, s.height, x, y);
    const ResourceDib d = s.file ? ResourceDib{} : ReadResourceDib(ctx, s.id);
    // Resource images of more than 8 bits a pixel have no key colour: they
    // are drawn opaque like files.
    const bool opaque = OpaqueLayer(s.file, d.Paletted(), flags);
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
    const DWORD rop = LayerRop(opaque, s.file, flags);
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
        ReturnComposition(off, w->composeOldBitmap, w->composeStretched == 1);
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
