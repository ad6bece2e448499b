// The BUTTON and STATIC classes: push, owner-drawn, check box, radio button
// and group box; text, bitmap, icon and owner-drawn statics.
#include "platform/user/window_internal.h"

namespace zelp::platform::win {
namespace {

// What a button remembers beyond its style. The kind is not kept here but read from the style each
// time, so BM_SETSTYLE can change it in a living button.
struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focus = false;
    HANDLE image = nullptr;
};

struct StaticState : ControlState {
    HANDLE image = nullptr;
    HANDLE icon = nullptr;
};

// A handle that no longer exists counts as a push button, so callers need no null check of their
// own.
UINT Kind(HWND window) {
    auto* rec = Find(window);
    return rec != nullptr ? (rec->style & BS_TYPEMASK) : BS_PUSHBUTTON;
}

bool IsCheckKind(UINT kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
           kind == BS_3STATE || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

// An owner-drawn button draws at once when its state or focus changes.
void DrawOwnerButton(HWND window, UINT action) {
    auto* s = StateOf<ButtonState>(window);
    if (s == nullptr)
        return;
    RECT r{};
    GetClientRect(window, &r);
    // Reports the pushed and focus states together, whichever of them changed; `action` tells the
    // owner the cause.
    SendDrawItem(window, ODT_BUTTON, 0, action,
                 (s->pushed ? ODS_SELECTED : 0u) | (s->focus ? ODS_FOCUS : 0u), nullptr, r, 0);
}

// The check change of an auto button, then BN_CLICKED to the parent.
void Clicked(HWND window) {
    UINT kind = Kind(window);
    auto* s = StateOf<ButtonState>(window);
    if (s == nullptr)
        return;
    if (kind == BS_AUTOCHECKBOX) {
        // The change goes through a message, not straight into the field, so that BM_SETCHECK does
        // its redraw and a procedure placed in front of this one sees it.
        SendMessageW(window, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (kind == BS_AUTO3STATE) {
        // Cycles unchecked, checked, indeterminate: 0, 1, 2, then (2 + 1) % 3 = 0 again.
        SendMessageW(window, BM_SETCHECK, (s->check + 1) % 3, 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        HWND parent = GetParent(window);
        if (s->check != BST_CHECKED)
            SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
        // The other auto radio buttons of the group go out.
        for (HWND w = GetNextDlgGroupItem(parent, window, FALSE); w != nullptr && w != window;
             w = GetNextDlgGroupItem(parent, w, FALSE)) {
            // The low style bits mean something else in other classes, so an equal kind is not
            // enough: the class must be checked before a group member is sent BM_SETCHECK.
            if (Kind(w) == BS_AUTORADIOBUTTON && Find(w)->className == u"Button") {
                SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }
    // The messages above can run code that destroys the button. The notice comes last, so the
    // parent already reads the new check state.
    if (Find(window) != nullptr)
        NotifyParent(window, BN_CLICKED);
}

} // namespace

// Mouse and keyboard input first sets the pushed state through BM_SETSTATE; the release clears it
// and calls Clicked. Handlers that send messages look the window up again afterwards, since its
// record and state may be gone by then.
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<ButtonState>(window);
    if (s == nullptr)
        return 0;
    UINT kind = Kind(window);
    bool owner = kind == BS_OWNERDRAW;
    switch (message) {
    case WM_GETDLGCODE:
        switch (kind) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case WM_NCHITTEST:
        // A group box surrounds other controls, so the mouse has to pass through it to reach them.
        return kind == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case BM_GETCHECK:
        return IsCheckKind(kind) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        // Silent: the control only redraws.
        if (!IsCheckKind(kind))
            return 0;
        UINT check = static_cast<UINT>(wParam) & 3;
        // Two-state kinds have no third state: a wParam of 2 sent to a BS_AUTOCHECKBOX is stored
        // as checked.
        if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE)
            check = BST_CHECKED;
        s->check = check;
        if (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON) {
            auto* rec = Find(window);
            if (check == BST_CHECKED) {
                // The tab stop follows the checked radio button, so Tab enters a group at the
                // current choice.
                rec->style |= WS_TABSTOP;
            } else {
                rec->style &= ~WS_TABSTOP;
            }
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case BM_GETSTATE:
        // Packs the three states into one value: checked with the focus but not pushed gives 1 | 8
        // = 9.
        return static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0u) |
                                    (s->focus ? BST_FOCUS : 0u));
    case BM_SETSTATE: {
        bool pushed = wParam != 0;
        // WM_MOUSEMOVE sends this message on each move during a press, so an unchanged state must
        // not cause another drawing.
        if (pushed == s->pushed)
            return 0;
        s->pushed = pushed;
        if (owner && IsWindowVisible(window)) {
            DrawOwnerButton(window, ODA_SELECT);
        } else {
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case BM_SETSTYLE: {
        auto* rec = Find(window);
        // Replaces only the low word, which holds the BS_ styles; WS_VISIBLE, WS_TABSTOP and the
        // other window styles stay as they are.
        rec->style = (rec->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        if (LOWORD(lParam) != 0)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK: {
        // As a user's click in the middle of the button.
        RECT r{};
        GetClientRect(window, &r);
        // In a button of 75 by 23 this is the point 37, 11. Sending press and release there takes
        // the same path as a real click, with its focus and capture changes.
        LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(window, WM_LBUTTONUP, 0, at);
        return 0;
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
        // The previous image goes back to the caller; the button deletes neither the old one nor
        // the new one.
        HANDLE old = s->image;
        s->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (kind == BS_GROUPBOX)
            return 0;
        SetFocus(window);
        // Moving the focus notifies other windows, whose handlers may destroy this button.
        if (Find(window) == nullptr)
            return 0;
        SetCapture(window);
        SendMessageW(window, BM_SETSTATE, TRUE, 0);
        if (message == WM_LBUTTONDBLCLK && (Find(window)->style & BS_NOTIFY) != 0) {
            NotifyParent(window, BN_DOUBLECLICKED);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == window) {
            RECT r{};
            GetClientRect(window, &r);
            INT x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            // The right and bottom edges lie outside: a width of 75 accepts x from 0 to 74.
            // Dragging out pops the button up, and dragging back in pushes it again.
            bool inside = x >= 0 && y >= 0 && x < r.right && y < r.bottom;
            SendMessageW(window, BM_SETSTATE, inside ? TRUE : FALSE, 0);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() != window)
            return 0;
        // Read before the capture is released, because the WM_CAPTURECHANGED that follows clears
        // the pushed state. If the mouse was dragged out, this is already false and no click
        // happens.
        bool wasPushed = s->pushed;
        ReleaseCapture();
        if (wasPushed && Find(window) != nullptr)
            Clicked(window);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Also covers a capture taken away in the middle of a press: the button pops up without a
        // click.
        if (s->pushed)
            SendMessageW(window, BM_SETSTATE, FALSE, 0);
        return 0;
    case WM_KEYDOWN:
        // Space only pushes the button; the click comes when the key is released.
        if (wParam == VK_SPACE && kind != BS_GROUPBOX) {
            SendMessageW(window, BM_SETSTATE, TRUE, 0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYUP:
        // Without the pushed test, releasing a Space that was pressed in another control would
        // click this one.
        if (wParam == VK_SPACE && s->pushed) {
            SendMessageW(window, BM_SETSTATE, FALSE, 0);
            if (Find(window) != nullptr)
                Clicked(window);
        }
        return 0;
    case WM_CHAR:
        return 0;
    case WM_SETFOCUS:
        s->focus = true;
        if (owner && IsWindowVisible(window))
            DrawOwnerButton(window, ODA_FOCUS);
        if ((Find(window)->style & BS_NOTIFY) != 0)
            NotifyParent(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        // Losing the focus during a press cancels it: the release leads to WM_CAPTURECHANGED,
        // which pops the button up without a click.
        if (GetCapture() == window)
            ReleaseCapture();
        if (Find(window) == nullptr)
            return 0;
        if (owner && IsWindowVisible(window))
            DrawOwnerButton(window, ODA_FOCUS);
        // Looked up once more, because the drawing request above runs the owner's code.
        if (Find(window) != nullptr && (Find(window)->style & BS_NOTIFY) != 0) {
            NotifyParent(window, BN_KILLFOCUS);
        }
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (owner) {
            DrawOwnerButton(window, ODA_DRAWENTIRE);
        } else {
            AskParentColor(window,
                           kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN
                                                                             : WM_CTLCOLORSTATIC,
                           dc);
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Statics keep their image but no pushed or focus state. The kind comes from the style on each
// message and decides which image is accepted and who paints.
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<StaticState>(window);
    auto* rec = Find(window);
    if (s == nullptr || rec == nullptr)
        return 0;
    UINT kind = rec->style & SS_TYPEMASK;
    switch (message) {
    case WM_NCHITTEST:
        // Statics let the mouse through to what lies beneath unless they notify.
        return (rec->style & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE: {
        HANDLE old = s->image;
        // The image type must match the static's kind. A bitmap offered to an icon static is
        // refused with 0, and the present image stays.
        if ((wParam == IMAGE_BITMAP && kind == SS_BITMAP) ||
            (wParam == IMAGE_ICON && kind == SS_ICON)) {
            s->image = reinterpret_cast<HANDLE>(lParam);
            InvalidateRect(window, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        return 0;
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(s->image);
    case STM_SETICON: {
        HANDLE old = s->image;
        // The icon comes in wParam here, not in lParam as for STM_SETIMAGE. Both messages share
        // one field, so STM_GETIMAGE also returns an icon set this way.
        s->image = reinterpret_cast<HANDLE>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s->image);
    case WM_LBUTTONDOWN:
        // Only statics with SS_NOTIFY report clicks, the same style that makes them visible to the
        // hit test above.
        if ((rec->style & SS_NOTIFY) != 0)
            NotifyParent(window, STN_CLICKED);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (kind == SS_OWNERDRAW) {
            RECT r{};
            GetClientRect(window, &r);
            // The owner draws into the device context of this paint, so the request must come
            // before EndPaint.
            SendDrawItem(window, ODT_STATIC, 0, ODA_DRAWENTIRE, 0, dc, r, 0);
        } else {
            AskParentColor(window, WM_CTLCOLORSTATIC, dc);
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace zelp::platform::win
