// Pictures of windows: a top-level window repainted into its backing
// surface, framed in the classic look and encoded as PNG with libpng.
#include "platform/user/window_picture.h"

#include "platform/gdi/gdi_user_internal.h"
#include "platform/user/window_internal.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zelp::platform {
namespace {

// Gives back false every time, so a caller can store its reason and leave in one statement; a null
// why drops the reason.
bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr)
        *why = reason;
    return false;
}

constexpr LONG kFrame = 3;    // a dialog frame: raised edge and one face pixel
constexpr LONG kCaption = 18; // the caption bar

// Paints a window and then its visible children, back to front.
void PaintTree(HWND window, bool top) {
    auto* rec = win::Find(window);
    if (rec == nullptr || (!top && (rec->style & WS_VISIBLE) == 0))
        return;
    // The whole client area is marked first, so the paint handler redraws everything and not just
    // what was already pending.
    InvalidateRect(window, nullptr, TRUE);
    win::Deliver(window, WM_PAINT, 0, 0);
    // The window's own code has run in between and may have destroyed it, so the record is looked
    // up afresh and the old pointer is not used again.
    if ((rec = win::Find(window)) != nullptr)
        rec->hasUpdate = false;
    std::vector<HWND> children = win::ChildrenOf(window);
    // Walked in reverse so that the frontmost child is painted last and ends up over its siblings.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        PaintTree(*it, false);
}

// Whether a top-level window belongs to another through its owners.
bool OwnedBy(HWND popup, HWND window) {
    // Climbs the owner chain link by link, so a tooltip owned by a page that is itself owned by
    // the window counts too. A window without an owner, or an owner that no longer exists, ends
    // the climb with false.
    for (auto* rec = win::Find(popup); rec != nullptr && rec->owner != nullptr;
         rec = win::Find(rec->owner))
        if (rec->owner == window)
            return true;
    return false;
}

// A shown pop-up a window owns (the tooltip beside a control of one of its
// pages), painted into its own surface: its place on the screen and its
// pixels, with the one-pixel frame of a bordered pop-up.
struct PopupPicture {
    // In screen coordinates. Its width and height match the rows and columns of pixels, which
    // PictureOfWindow relies on when it works out an index.
    RECT place{};
    std::vector<DWORD> pixels; // 0x00RRGGBB, top row first
};

std::vector<PopupPicture> OwnedPopups(HWND window) {
    std::vector<PopupPicture> out;
    for (HWND popup : win::TopLevelWindows()) { // back to front
        auto* rec = win::Find(popup);
        if (popup == window || rec == nullptr || (rec->style & WS_VISIBLE) == 0 ||
            !OwnedBy(popup, window))
            continue;
        PaintTree(popup, true);
        SURFOBJ* so = nullptr;
        POINT origin{};
        RECT visible{};
        if (!gdi::user::WindowSurface(popup, so, origin, visible) || so == nullptr)
            continue;
        PopupPicture p;
        p.place = win::ScreenRect(popup);
        const LONG w = so->sizlBitmap.cx, h = so->sizlBitmap.cy;
        // The extent comes from the surface and not from the screen rectangle, so place and pixels
        // cannot disagree about the row length.
        p.place.right = p.place.left + w;
        p.place.bottom = p.place.top + h;
        // Looked up again because painting the pop-up may have destroyed it; then it simply gets
        // no border.
        const bool border = ((rec = win::Find(popup)) != nullptr && (rec->style & WS_BORDER) != 0);
        const COLORREF f = GetSysColor(COLOR_WINDOWFRAME);
        // A COLORREF keeps red in its lowest byte, the pixels here keep it in the third:
        // 0x00332211 becomes 0x00112233.
        const DWORD frame = (GetRValue(f) << 16) | (GetGValue(f) << 8) | GetBValue(f);
        p.pixels.resize(static_cast<size_t>(w) * h);
        // The border replaces the outermost pixels of the surface, so the pop-up does not grow by
        // it.
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x)
                p.pixels[static_cast<size_t>(y) * w + x] =
                    border && (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                        ? frame
                        : gdi::GetPixel(so, x, y) & 0xFFFFFF;
        out.push_back(std::move(p));
    }
    return out;
}

// Held in a function so that it is built on first use, whatever the order in which other static
// objects start up. It guards the function kept by Hook().
std::mutex& HookLock() {
    static std::mutex m;
    return m;
}
std::function<void(HWND)>& Hook() {
    static std::function<void(HWND)> hook;
    return hook;
}

} // namespace

namespace gdi::user {

// Fills bgra with four bytes a pixel, rows tightly packed. Width and height are set only on
// success; any failure leaves them 0 and bgra empty. A side of exactly maxSide is still accepted.
bool ReadPngPixels(const BYTE* data, size_t size, LONG maxSide, LONG& width, LONG& height,
                   std::vector<BYTE>& bgra, std::string* why) {
    width = height = 0;
    bgra.clear();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (data == nullptr || !png_image_begin_read_from_memory(&image, data, size))
        return Fail(why, "not a PNG file");
    // Checked from the header alone, before the buffer is sized, so a file claiming a huge picture
    // does not cause a huge allocation.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        // The begin call left libpng holding read state, and the finishing call that would release
        // it is not reached here.
        png_image_free(&image);
        return Fail(why, "the PNG picture's size is out of range");
    }
    // Must be set before PNG_IMAGE_SIZE, which derives the byte count from it: 3 by 2 pixels need
    // 24 bytes. Files of other colour types are converted to this layout.
    image.format = PNG_FORMAT_BGRA;
    bgra.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        bgra.clear();
        return Fail(why, "the PNG picture is damaged");
    }
    width = static_cast<LONG>(image.width), height = static_cast<LONG>(image.height);
    return true;
}

// The caller owns the font and must delete it once it is no longer selected into a device context.
HFONT MakeFont(const char16_t* face, LONG height, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = height, lf.lfWeight = weight;
    std::u16string_view name(face);
    // At most LF_FACESIZE - 1 characters are copied; the zeroed structure supplies the terminator,
    // and a longer name is cut.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

} // namespace gdi::user

bool RepaintWindow(HWND window) {
    if (win::Find(window) == nullptr)
        return false;
    PaintTree(window, true);
    return true;
}

// Paints owned pop-ups, then the window, builds frame and caption in a memory bitmap, copies the
// client pixels in and lays the pop-ups on top. The result is reset at the start, so a failure
// leaves it empty.
bool PictureOfWindow(HWND window, WindowPicture& out, std::string* why) {
    out = WindowPicture{};
    auto* rec = win::Find(window);
    if (rec == nullptr)
        return Fail(why, "no such window");
    // the pop-ups first: repainting the window may take them down
    const std::vector<PopupPicture> popups = OwnedPopups(window);
    const RECT onScreen = win::ScreenRect(window);
    PaintTree(window, true);
    SURFOBJ* so = nullptr;
    POINT origin{};
    RECT visible{};
    if (!gdi::user::WindowSurface(window, so, origin, visible) || so == nullptr)
        return Fail(why, "the window has no surface to draw on");
    rec = win::Find(window);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be present; just one of
    // them gives a frame without a caption bar.
    bool caption = rec != nullptr && (rec->style & WS_CAPTION) == WS_CAPTION;
    bool frame = caption || (rec != nullptr && (rec->style & (WS_DLGFRAME | WS_BORDER)) != 0);
    LONG border = frame ? kFrame : 0, bar = caption ? kCaption : 0;
    // A 200 by 100 client area with a caption gives 200 + 6 = 206 by 100 + 6 + 18 = 124.
    LONG w = so->sizlBitmap.cx + 2 * border, h = so->sizlBitmap.cy + 2 * border + bar;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would yield another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    DeleteDC(screen);
    if (dc == nullptr || bitmap == nullptr) {
        DeleteDC(dc);
        return Fail(why, "the picture is too large");
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    if (frame)
        DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
    if (caption) {
        // With the constants above it spans rows 3 to 19, leaving one row of face colour between
        // the bar and the client area.
        RECT bar{border, border, w - border, border + kCaption - 1};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
        HFONT font = gdi::user::MakeFont(u"MS Shell Dlg", -11, FW_BOLD);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        SetBkMode(dc, TRANSPARENT);
        // The 20 pixels kept free on the right hold the close box, which begins 18 pixels from the
        // bar's end; longer text ends in an ellipsis.
        RECT text{bar.left + 3, bar.top, bar.right - 20, bar.bottom};
        DrawTextW(dc, rec->text.c_str(), -1, &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
        DeleteObject(font);
        if (rec->style & WS_SYSMENU) { // the close box
            RECT box{bar.right - 18, bar.top + 2, bar.right - 2, bar.bottom - 2};
            FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
            RECT edge = box;
            DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            // Two passes one pixel apart thicken the cross. LineTo leaves out its end point, hence
            // the uneven offsets: in a box 16 wide, the first pass covers columns 4 to 11 with
            // both strokes.
            for (int k = 0; k < 2; ++k) {
                MoveToEx(dc, box.left + 4 + k, box.top + 3, nullptr);
                LineTo(dc, box.right - 4 + k, box.bottom - 3);
                MoveToEx(dc, box.right - 5 + k, box.top + 3, nullptr);
                LineTo(dc, box.left + 3 + k, box.bottom - 3);
            }
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
    }
    // The client area from the window's surface.
    gdi::user::Dc* d = gdi::user::DcOf(dc);
    SURFOBJ* target = gdi::user::Target(d);
    // Rows are copied as raw four-byte pixels, shifted right by the border and down by the border
    // and caption bar.
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
        std::memcpy(gdi::RowOf(target, y + border + bar) + 4 * border, gdi::RowOf(so, y),
                    static_cast<size_t>(so->sizlBitmap.cx) * 4);
    out.width = w, out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            out.pixels[static_cast<size_t>(y) * w + x] = gdi::GetPixel(target, x, y) & 0xFFFFFF;
    // the shown pop-ups it owns over it, where they stand on the screen
    // (the client area's top-left corner is at the frame and caption)
    for (const PopupPicture& p : popups) {
        const LONG pw = p.place.right - p.place.left;
        for (LONG y = p.place.top; y < p.place.bottom; ++y)
            for (LONG x = p.place.left; x < p.place.right; ++x) {
                // With a captioned window at (100, 100), the pop-up pixel at screen (110, 120)
                // lands at 10 + 3 = 13 across and 20 + 3 + 18 = 41 down. Parts outside the picture
                // are cut off. The pop-ups come back to front, so the front one wins where they
                // overlap.
                const LONG px = x - onScreen.left + border, py = y - onScreen.top + border + bar;
                if (px >= 0 && py >= 0 && px < w && py < h)
                    out.pixels[static_cast<size_t>(py) * w + px] =
                        p.pixels[static_cast<size_t>(y - p.place.top) * pw + (x - p.place.left)];
            }
    }
    // Only now, since target is the surface of this bitmap and was read above. The bitmap has to
    // leave the context before it is deleted.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}

bool EncodePicturePng(const WindowPicture& picture, std::vector<BYTE>& out, std::string* why) {
    out.clear();
    // The count must match as well, because libpng reads as many rows and columns as width and
    // height announce.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return Fail(why, "the picture is empty");
    std::vector<BYTE> rgb(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        DWORD p = picture.pixels[i];
        rgb[3 * i] = static_cast<BYTE>(p >> 16);
        rgb[3 * i + 1] = static_cast<BYTE>(p >> 8);
        rgb[3 * i + 2] = static_cast<BYTE>(p);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer given, this call only reports the size needed; the second one writes the
    // file.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return Fail(why, "the picture cannot be encoded");
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        out.clear();
        return Fail(why, "the picture cannot be encoded");
    }
    // Trimmed to the number of bytes the second call reports as written.
    out.resize(size);
    return true;
}

bool DecodePicturePng(const BYTE* data, size_t size, WindowPicture& out, std::string* why) {
    out = WindowPicture{};
    std::vector<BYTE> bgra;
    if (!gdi::user::ReadPngPixels(data, size, 8192, out.width, out.height, bgra, why))
        return false;
    out.pixels.resize(bgra.size() / 4);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const BYTE* p = bgra.data() + 4 * i;
        // Bytes 10 20 30 FF (hex) become 0x00302010. Alpha is dropped without blending, so a
        // transparent pixel keeps its stored colour.
        out.pixels[i] = (static_cast<DWORD>(p[2]) << 16) | (p[1] << 8) | p[0];
    }
    return true;
}

// Counts differing pixels. Pictures of unequal shape count as wholly different: 10 by 10 against
// 10 by 12 gives 120.
size_t PictureDifference(const WindowPicture& a, const WindowPicture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return std::max(a.pixels.size(), b.pixels.size());
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            int ca = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            int cb = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            // With a tolerance of 2, channel values 0x10 and 0x12 match but 0x10 and 0x13 do not.
            // The break counts a pixel once, however many of its channels differ.
            if (std::abs(ca - cb) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// Replaces the hook set before; an empty function turns it off.
void SetWindowStallHook(std::function<void(HWND)> hook) {
    std::lock_guard<std::mutex> lock(HookLock());
    Hook() = std::move(hook);
}

namespace win {

// The script's stall: the hook sees the window before it closes.
void RunStallHook(HWND dialog) {
    std::function<void(HWND)> hook;
    {
        // The hook is copied under the lock and called after its release, so it may itself call
        // SetWindowStallHook without deadlocking, and a slow hook does not block other threads
        // that set one.
        std::lock_guard<std::mutex> lock(HookLock());
        hook = Hook();
    }
    if (hook)
        hook(dialog);
}

} // namespace win
} // namespace zelp::platform
