// The control-kind table and the dispatch through which the pages reach
// their controls: every fill, refresh, command and message is offered to
// the hook chain (the built-in page hook, then the feature modules) before
// the control's kind handles it.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

using UiFillHandler = LRESULT (*)(SettingContext* ctx, PageRecord* page, ControlRecord* control);
using UiCommandHandler = LRESULT (*)(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                                     WPARAM wParam, LPARAM lParam);
using UiMessageHandler = LRESULT (*)(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                                     UINT message, WPARAM wParam, LPARAM lParam);

struct ControlKindRecord {
    std::uint64_t kind;
    UiMessageHandler onClick;
    UiFillHandler onFill;
    UiFillHandler onRefresh;
    UiCommandHandler onCommand;
    UiMessageHandler onMessage;
    WNDPROC wndProc;
};

inline constexpr int kControlKindCount = 34;
// The record of a kind; null for a kind the table does not have.
const ControlKindRecord* UiFindControlKind(std::uint16_t kind);
// Asks the page's window to paint again (nothing without a page window).
void UiPostPagePaint(PageRecord* page);
// Test hook: a record of the caller's that takes the place of the table's
// row of its kind (at most eight at a time); UiUnregisterControlKinds puts
// the table back.
void UiRegisterControlKind(const ControlKindRecord* record);
void UiUnregisterControlKinds();

// The hook chain: the built-in page hook's answer when non-zero, else the
// first non-zero answer of the feature modules' message callbacks
// (FmRunModuleMessageHooks), else the test hook's.
LRESULT UiRunMessageHooks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam);
// Test hook offered the messages no module took (null: none).
using UiModuleMessageHook = LRESULT (*)(SettingContext* ctx, PageRecord* page,
                                        ControlRecord* control, UINT message, WPARAM wParam,
                                        LPARAM lParam);
void UiSetModuleMessageHook(UiModuleMessageHook hook);

LRESULT UiFillControl(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshControl(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiSendControlCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             WPARAM wParam, LPARAM lParam);
LRESULT UiOnControlCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           WPARAM wParam, LPARAM lParam);
LRESULT UiSendControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiOnControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam);
// Selects the drop-down entry whose item data is the value and runs the
// control's command handler with CBN_SELCHANGE: its answer, 0 when the page
// has no such control, the entry count when no entry matches.
LRESULT UiSelectComboItemByData(SettingContext* ctx, PageRecord* page, UiControl combo,
                                LPARAM value);
WORD UiGetNotifyCode(WPARAM wParam, LPARAM lParam);
BOOL UiIsMessageFromWindow(WPARAM wParam, LPARAM lParam, HWND window);

// The shared window procedure the engine subclasses controls with
// (ui/ui_control_kinds.h has the one of the button kinds 21 and 24).
LRESULT UiControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
