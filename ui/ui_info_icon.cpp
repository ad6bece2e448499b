// The information icon beside a greyed or locked control (a click or the
// space key tells why), and the painting of the tooltip pop-up.

#include "ui/ui_info_icon.h"

#include "config/cfg_printer_info.h"
#include "description/control_lock.h"
#include "platform/gdi/gdi_user.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_picture.h"
#include "uicommon/ui_strings.h"

#include <span>

namespace {

constexpr DWORD kIconImage = 7006;
constexpr COLORREF kTooltipColour = 0x00D8FFFF;
constexpr INT kTooltipMargin = 2;

// The icon that last took the focus, and the cursor the hot-spot cursor
// replaced; one of each for the process.
HWND gFocusedIcon = nullptr;
HCURSOR gSavedCursor = nullptr;

SettingContext* ContextOf(HWND icon) {
    HWND dialog = GetParent(icon);
    return dialog != nullptr
               ? reinterpret_cast<SettingContext*>(GetWindowLongPtrW(dialog, DWLP_USER))
               : nullptr;
}

ControlRecord* ControlOf(HWND icon) {
    return reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(icon, GWLP_USERDATA));
}

HCURSOR HotspotCursor(SettingContext* ctx) {
    return ctx->work != nullptr ? static_cast<HCURSOR>(ctx->work->pageCursors[0]) : nullptr;
}
LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto kept = reinterpret_cast<WNDPROC>(GetPropW(window, u"UiKeptProc"));
    if (message == WM_NCDESTROY) {
        RemovePropW(window, u"UiKeptProc");
        if (gFocusedIcon == window)
            gFocusedIcon = nullptr;
    }
    if (kept == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(kept, window, message, wParam, lParam);
}

// The icon's rectangle redrawn in its parent, so that its focus rectangle
// comes or goes.
void InvalidateInParent(HWND window) {
    HWND parent = GetParent(window);
    if (parent == nullptr)
        return;
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(parent, &r, TRUE);
}

void Paint(SettingContext* ctx, HWND window, ControlRecord* control, PageRecord* page) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    UiDrawPreviewPart(ctx, page, control, window, nullptr, kIconImage, 1, FALSE);
    if (gFocusedIcon == window && GetFocus() == window && dc != nullptr) {
        RECT client{};
        GetClientRect(window, &client);
        DrawFocusRect(dc, &client);
        gFocusedIcon = nullptr;
    }
    EndPaint(window, &paint);
}

// A click or the space key: the lock message or the reason, in an
// information box captioned with the printer name.
void Explain(SettingContext* ctx, HWND window) {
    if (UiCurrentCursor() == UiPressedCursor(ctx) && UiPressedCursor(ctx) != nullptr)
        SetCursor(HotspotCursor(ctx));
    ControlRecord* control = ControlOf(window);
    if (control == nullptr || ctx->work == nullptr)
        return;
    const bool locked =
        (control->lockFlags & 0x0001) != 0 || StgIsControlLocked(ctx, control) != FALSE;
    const WORD id = locked ? control->lockMessageId : control->reasonId;
    UiLoadString(ctx, TextIdFromNumber(id), ctx->work->workText, kUiTextChars, TRUE);
    MessageBoxW(control->hwnd, ctx->work->workText, CfgGetPrinterName(ctx), MB_ICONINFORMATION);
}

} // namespace

LRESULT UiInfoIconWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SettingContext* ctx = ContextOf(window);
    switch (message) {
    case WM_NCPAINT:
        return 0;
    case WM_SETFOCUS:
        gFocusedIcon = window;
        InvalidateInParent(window);
        break;
    case WM_KILLFOCUS:
        InvalidateInParent(window);
        break;
    case WM_PAINT: {
        ControlRecord* control = ControlOf(window);
        if (ctx == nullptr || control == nullptr)
            break;
        std::span<PageRecord> pages(ctx->pages.first, ctx->pages.count);
        PageRecord* page = StgFindPage(pages, UiPageFromNumber(ctx->pageId));
        if (page == nullptr)
            break;
        Paint(ctx, window, control, page);
        return 0;
    }
    case WM_NCHITTEST: {
        if (ctx == nullptr)
            break;
        RECT r{};
        GetWindowRect(window, &r);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
            break;
        HCURSOR hotspot = HotspotCursor(ctx);
        if (UiCurrentCursor() != hotspot) {
            gSavedCursor = SetCursor(hotspot);
            SetCapture(window);
        }
        return HTCLIENT;
    }
    case WM_MOUSEMOVE: {
        RECT client{};
        GetClientRect(window, &client);
        const INT x = GET_X_LPARAM(lParam);
        const INT y = GET_Y_LPARAM(lParam);
        if (x < client.left || x >= client.right || y < client.top || y >= client.bottom) {
            ReleaseCapture();
            break;
        }
        return 1;
    }
    case WM_LBUTTONDOWN:
        if (ctx != nullptr && UiCurrentCursor() == HotspotCursor(ctx) &&
            HotspotCursor(ctx) != nullptr)
            SetCursor(UiPressedCursor(ctx));
        break;
    case WM_LBUTTONUP:
        if (ctx != nullptr)
            Explain(ctx, window);
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && ctx != nullptr)
            Explain(ctx, window);
        break;
    default:
        break;
    }
    return PassOn(window, message, wParam, lParam);
}

void UiDrawTooltip(HWND tip, HDC dc) {
    WCHAR text[kUiTextChars] = {};
    GetWindowTextW(tip, text, kUiTextChars);
    HFONT font = nullptr;
    HGDIOBJ keptFont = nullptr;
    if (auto own = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0)); own != nullptr) {
        LOGFONTW face{};
        if (GetObjectW(own, sizeof face, &face) != 0)
            font = CreateFontIndirectW(&face);
    }
    if (font != nullptr)
        keptFont = SelectObject(dc, font);
    RECT client{};
    GetClientRect(tip, &client);
    HBRUSH brush = CreateSolidBrush(kTooltipColour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    const COLORREF keptColour = SetTextColor(dc, RGB(0, 0, 0));
    const INT keptMode = SetBkMode(dc, TRANSPARENT);
    RECT inner{client.left + kTooltipMargin, client.top + kTooltipMargin,
               client.right - kTooltipMargin, client.bottom - kTooltipMargin};
    DrawTextW(dc, text, -1, &inner, DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
    SetTextColor(dc, keptColour);
    SetBkMode(dc, keptMode);
    if (font != nullptr) {
        SelectObject(dc, keptFont);
        DeleteObject(font);
    }
}

void UiPaintTooltip(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->tooltipWindow == nullptr)
        return;
    HWND tip = ctx->work->tooltipWindow;
    if (HDC dc = GetDC(tip); dc != nullptr) {
        UiDrawTooltip(tip, dc);
        ReleaseDC(tip, dc);
    }
    ValidateRect(tip, nullptr);
}

HCURSOR UiCurrentCursor() {
    HCURSOR current = SetCursor(nullptr);
    SetCursor(current);
    return current;
}

HCURSOR UiPressedCursor(SettingContext* ctx) {
    return ctx->work != nullptr ? static_cast<HCURSOR>(ctx->work->pageCursors[1]) : nullptr;
}
