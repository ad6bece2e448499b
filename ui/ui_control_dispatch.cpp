// The control-kind table and the dispatch through the hook chain.

#include "ui/ui_control_dispatch.h"

#include <span>

#include "settings/vocab_lookup.h"
#include "ui/ui_control_state.h"
#include "ui/ui_page_hook.h"

// The kinds' handlers (ui/ui_control_kinds*.cpp).
LRESULT UiKindClick(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM);
LRESULT UiKindFill(SettingContext*, PageRecord*, ControlRecord*);
LRESULT UiKindRefresh(SettingContext*, PageRecord*, ControlRecord*);
LRESULT UiKindCommand(SettingContext*, PageRecord*, ControlRecord*, WPARAM, LPARAM);
LRESULT UiKindMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM);

namespace {

constexpr UINT kHookFill = 272; // WM_INITDIALOG
constexpr WORD kPresetList = 2001;
constexpr std::uint16_t kScrollKind = 84;

// Slot letters: C click, F fill, R refresh, M command, S message; every
// kind has a window procedure, kinds 21 and 24 their own.
constexpr ControlKindRecord Kind(std::uint16_t kind, const char* slots) {
    ControlKindRecord r{kind,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        kind == 21 || kind == 24 ? UiButtonWndProc : UiControlWndProc};
    for (const char* s = slots; *s != 0; ++s) {
        switch (*s) {
        case 'C':
            r.onClick = UiKindClick;
            break;
        case 'F':
            r.onFill = UiKindFill;
            break;
        case 'R':
            r.onRefresh = UiKindRefresh;
            break;
        case 'M':
            r.onCommand = UiKindCommand;
            break;
        case 'S':
            r.onMessage = UiKindMessage;
            break;
        default:
            break;
        }
    }
    return r;
}

const ControlKindRecord kKinds[kControlKindCount] = {
    Kind(1, "R"),    Kind(2, "CR"),    Kind(3, "CR"),    Kind(4, "R"),    Kind(5, "R"),
    Kind(6, "R"),    Kind(21, "FRMS"), Kind(24, "FRMS"), Kind(22, "CRM"), Kind(41, "CRM"),
    Kind(42, "FRM"), Kind(43, "FRM"),  Kind(44, "R"),    Kind(45, "R"),   Kind(46, "R"),
    Kind(47, "FMS"), Kind(48, "FRMS"), Kind(49, "FMS"),  Kind(50, "FMS"), Kind(61, "FRM"),
    Kind(62, "FRM"), Kind(63, "FRMS"), Kind(23, "FRS"),  Kind(64, "R"),   Kind(65, "R"),
    Kind(81, "FRS"), Kind(82, "FRS"),  Kind(83, "R"),    Kind(84, "FRS"), Kind(85, "FRS"),
    Kind(101, "R"),  Kind(102, "R"),   Kind(104, "FS"),  Kind(105, "FS"),
};

UiModuleMessageHook gModuleHook = nullptr;

constexpr int kRegisteredKindSlots = 8;
const ControlKindRecord* gRegisteredKinds[kRegisteredKindSlots] = {};

void PostPaint(PageRecord* page) {
    if (page != nullptr && page->hwnd != nullptr) {
        PostMessageW(page->hwnd, WM_PAINT, 0, 0);
    }
}

} // namespace

const ControlKindRecord* UiFindControlKind(std::uint16_t kind) {
    for (const ControlKindRecord* r : gRegisteredKinds) {
        if (r != nullptr && static_cast<std::uint16_t>(r->kind) == kind) {
            return r;
        }
    }
    for (const ControlKindRecord& r : kKinds) {
        if (static_cast<std::uint16_t>(r.kind) == kind) {
            return &r;
        }
    }
    return nullptr;
}

void UiRegisterControlKind(const ControlKindRecord* record) {
    if (record == nullptr) {
        return;
    }
    for (const ControlKindRecord*& slot : gRegisteredKinds) {
        if (slot == nullptr || slot->kind == record->kind) {
            slot = record;
            return;
        }
    }
}

void UiUnregisterControlKinds() {
    for (const ControlKindRecord*& slot : gRegisteredKinds) {
        slot = nullptr;
    }
}

void UiSetModuleMessageHook(UiModuleMessageHook hook) {
    gModuleHook = hook;
}

LRESULT UiRunMessageHooks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT builtIn = UiBuiltinPageHook(ctx, page, control, message);
    if (builtIn != 0 || ctx == nullptr) {
        return builtIn;
    }
    // No feature module is built yet: the chain ends with the test hook.
    return gModuleHook != nullptr ? gModuleHook(ctx, page, control, message, wParam, lParam) : 0;
}

LRESULT UiFillControl(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control == nullptr) {
        return 0;
    }
    if (UiRunMessageHooks(ctx, page, control, kHookFill, 0, 0) == 1) {
        return 0;
    }
    const ControlKindRecord* kind = UiFindControlKind(control->kind);
    if (kind == nullptr) {
        return 0;
    }
    if (kind->wndProc != nullptr && control->oldWndProc == nullptr && control->hwnd != nullptr) {
        SetWindowLongPtrW(control->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        control->oldWndProc = reinterpret_cast<void*>(SetWindowLongPtrW(
            control->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kind->wndProc)));
    }
    return kind->onFill != nullptr ? kind->onFill(ctx, page, control) : 0;
}

LRESULT UiRefreshControl(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control == nullptr) {
        return 0;
    }
    const LRESULT hooked = UiRunMessageHooks(ctx, page, control, WM_PAINT, 0, 0);
    if (hooked == 1) {
        return hooked;
    }
    const ControlKindRecord* kind = UiFindControlKind(control->kind);
    return kind != nullptr && kind->onRefresh != nullptr ? kind->onRefresh(ctx, page, control) : 0;
}

LRESULT UiSendControlCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             WPARAM wParam, LPARAM lParam) {
    const ControlKindRecord* kind = control != nullptr ? UiFindControlKind(control->kind) : nullptr;
    return kind != nullptr && kind->onCommand != nullptr
               ? kind->onCommand(ctx, page, control, wParam, lParam)
               : 0;
}

LRESULT UiOnControlCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           WPARAM wParam, LPARAM lParam) {
    LRESULT r = UiRunMessageHooks(ctx, page, control, WM_COMMAND, wParam, lParam);
    if (r == 0 && control != nullptr && control->controlId == LOWORD(wParam)) {
        r = UiSendControlCommand(ctx, page, control, wParam, lParam);
    }
    if (r != 0) {
        PostPaint(page);
    }
    return r;
}

LRESULT UiSendControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == nullptr || (message == WM_LBUTTONDOWN && control->kind == kScrollKind)) {
        return 0;
    }
    const ControlKindRecord* kind = UiFindControlKind(control->kind);
    return kind != nullptr && kind->onMessage != nullptr
               ? kind->onMessage(ctx, page, control, message, wParam, lParam)
               : 0;
}

LRESULT UiOnControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == nullptr || (message == WM_RBUTTONDOWN && control->controlId == kPresetList) ||
        (control->state & kControlHiddenMask) == 1) {
        return 0;
    }
    LRESULT r = UiRunMessageHooks(ctx, page, control, message, wParam, lParam);
    if (r == 0) {
        r = UiSendControlMessage(ctx, page, control, message, wParam, lParam);
    }
    if (r != 0 && message != WM_DRAWITEM && message != WM_CTLCOLORLISTBOX &&
        message != WM_CTLCOLORSCROLLBAR) {
        PostPaint(page);
    }
    return r;
}

LRESULT UiSelectComboItemByData(SettingContext* ctx, PageRecord* page, WORD controlId,
                                LPARAM value) {
    if (ctx == nullptr || page == nullptr) {
        return 0;
    }
    ControlRecord* control = StgFindControl(
        std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page, controlId);
    if (control == nullptr) {
        return 0;
    }
    const LRESULT count =
        control->hwnd != nullptr ? SendMessageW(control->hwnd, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(control->hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
            SendMessageW(control->hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return UiSendControlCommand(ctx, page, control, MAKEWPARAM(controlId, CBN_SELCHANGE),
                                        reinterpret_cast<LPARAM>(control->hwnd));
        }
    }
    return count < 0 ? 0 : count;
}

WORD UiGetNotifyCode(WPARAM wParam, LPARAM) {
    return HIWORD(wParam);
}

BOOL UiIsMessageFromWindow(WPARAM, LPARAM lParam, HWND window) {
    return reinterpret_cast<HWND>(lParam) == window ? 1 : 0;
}
