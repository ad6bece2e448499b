// Focus, capture and the active window of a thread, the cursor, the key
// state and the system metrics.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>

using namespace zelp::platform::win;

extern "C" {

// Returns the previous focus window, which may be null. Null as the argument takes the focus away
// from the thread's windows.
HWND SetFocus(HWND window) {
    auto& mine = Mine();
    if (window != nullptr && Checked(window) == nullptr)
        return nullptr;
    // A disabled window takes no keyboard input, so it takes no focus either.
    if (window != nullptr && IsWindowEnabled(window) == FALSE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND old = mine.focus;
    if (old == window)
        return old;
    // The new focus is stored before any message goes out, so a handler that calls GetFocus
    // already sees it.
    mine.focus = window;
    if (old != nullptr && Find(old) != nullptr)
        Deliver(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The handler of WM_KILLFOCUS may have moved the focus elsewhere; then this window must not be
    // told that it has it.
    if (window != nullptr && mine.focus == window) {
        Deliver(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    return Mine().focus;
}

HWND SetCapture(HWND window) {
    auto& mine = Mine();
    HWND old = mine.capture;
    if (old == window)
        return old;
    // Stored before the message, so the old holder sees the new state when it handles
    // WM_CAPTURECHANGED. ReleaseCapture keeps the same order.
    mine.capture = window;
    if (old != nullptr)
        Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

HWND GetCapture() {
    return Mine().capture;
}

BOOL ReleaseCapture() {
    auto& mine = Mine();
    HWND old = mine.capture;
    mine.capture = nullptr;
    if (old != nullptr)
        Deliver(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetActiveWindow() {
    return Mine().active;
}

HWND SetActiveWindow(HWND window) {
    auto& mine = Mine();
    HWND old = mine.active;
    // A child activates its top-level window. No activation messages are sent.
    mine.active = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    return old;
}

HWND GetForegroundWindow() {
    return Mine().active;
}
BOOL SetForegroundWindow(HWND window) {
    SetActiveWindow(window);
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr)
        return FALSE;
    *point = Mine().cursor;
    return TRUE;
}

BOOL SetCursorPos(INT x, INT y) {
    Mine().cursor = {x, y};
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    // Remembered per thread and only handed back to the next caller.
    thread_local HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    return old;
}

SHORT GetKeyState(INT /*key*/) {
    return 0;
}

INT GetSystemMetrics(INT index) {
    switch (index) {
    case SM_CXSCREEN:
        return static_cast<INT>(zelp::platform::Facts().screenWidth);
    case SM_CYSCREEN:
        return static_cast<INT>(zelp::platform::Facts().screenHeight);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
        // EditScrollOf takes this width off the room for the text, so a change here alters how
        // multi-line edits wrap.
        return 17;
    default:
        return 0;
    }
}

} // extern "C"
