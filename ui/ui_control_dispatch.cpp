// The control-kind table and the dispatch through the hook chain.

#include "ui/ui_control_dispatch.h"

#include <span>

#include "modules/fm_table.h"
#include "settings/page_ids.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_page_hook.h"

namespace {

constexpr UINT kHookFill = 272; // WM_INITDIALOG
constexpr std::uint16_t kScrollKind = 84;

UiModuleMessageHook gModuleHook = nullptr;

constexpr int kRegisteredKindSlots = 8;
const ControlKindRecord* gRegisteredKinds[kRegisteredKindSlots] = {};

} // namespace

void UiPostPagePaint(PageRecord* page) {
    if (page != nullptr && page->hwnd != nullptr) {
        PostMessageW(page->hwnd, WM_PAINT, 0, 0);
    }
}

const ControlKindRecord* UiFindControlKind(std::uint16_t kind) {
    for (const ControlKindRecord* r : gRegisteredKinds) {
        if (r != nullptr && static_cast<std::uint16_t>(r->kind) == kind) {
            return r;
        }
    }
    const ControlKindRecord* table = UiControlKindTable();
    for (int i = 0; i < kControlKindCount; ++i) {
        if (static_cast<std::uint16_t>(table[i].kind) == kind) {
            return &table[i];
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
    const LRESULT answer = FmRunModuleMessageHooks(ctx, page, control, message, wParam, lParam);
    if (answer != 0 || ctx == nullptr) {
        return answer;
    }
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
        UiPostPagePaint(page);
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
    if (control == nullptr ||
        (message == WM_RBUTTONDOWN &&
         control->controlId == ControlId(UiControl::ZPD_IDC_PRESET_ICONLIST)) ||
        (control->state & kControlHideBits) == 1) {
        return 0;
    }
    LRESULT r = UiRunMessageHooks(ctx, page, control, message, wParam, lParam);
    if (r == 0) {
        r = UiSendControlMessage(ctx, page, control, message, wParam, lParam);
    }
    if (r != 0 && message != WM_DRAWITEM && message != WM_CTLCOLORLISTBOX &&
        message != WM_CTLCOLORSCROLLBAR) {
        UiPostPagePaint(page);
    }
    return r;
}

LRESULT UiSelectComboItemByData(SettingContext* ctx, PageRecord* page, UiControl combo,
                                LPARAM value) {
    if (ctx == nullptr || page == nullptr) {
        return 0;
    }
    ControlRecord* control = StgFindControl(
        std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page, combo);
    if (control == nullptr) {
        return 0;
    }
    const LRESULT count =
        control->hwnd != nullptr ? SendMessageW(control->hwnd, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(control->hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
            SendMessageW(control->hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return UiSendControlCommand(ctx, page, control,
                                        MAKEWPARAM(ControlId(combo), CBN_SELCHANGE),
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
