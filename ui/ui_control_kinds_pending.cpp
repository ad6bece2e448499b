// The handlers of the control kinds until the kinds are built: each slot
// the kind table marks present answers as a kind with nothing to show, and
// the window procedures pass every message on to the control's own.

#include "ui/ui_control_dispatch.h"

namespace {

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* control =
        reinterpret_cast<const ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control == nullptr || control->oldWndProc == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return CallWindowProcW(reinterpret_cast<WNDPROC>(control->oldWndProc), window, message, wParam,
                           lParam);
}

} // namespace

LRESULT UiKindClick(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiKindFill(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiKindRefresh(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiKindCommand(SettingContext*, PageRecord*, ControlRecord*, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiKindMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}

LRESULT UiControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PassOn(window, message, wParam, lParam);
}

LRESULT UiButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PassOn(window, message, wParam, lParam);
}
