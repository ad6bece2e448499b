// Stand-ins for the information icon's window procedure and the tooltip
// painter until the icon and tooltip painting is built: the icon keeps
// the behaviour of its own class, and a tooltip is drawn by its class.
#include "platform/window.h"
#include "settings/setting_context.h"

LRESULT UiInfoIconWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto kept = reinterpret_cast<WNDPROC>(GetPropW(window, u"UiKeptProc"));
    if (kept == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        RemovePropW(window, u"UiKeptProc");
    }
    return CallWindowProcW(kept, window, message, wParam, lParam);
}

void UiPaintTooltip(SettingContext* ctx) {
    if (ctx != nullptr && ctx->work != nullptr && ctx->work->tooltipWindow != nullptr) {
        InvalidateRect(ctx->work->tooltipWindow, nullptr, TRUE);
        UpdateWindow(ctx->work->tooltipWindow);
    }
}
