// Tooltips of the pages' controls (a bordered pop-up of the engine's own,
// shown when the mouse rests one second) and pop-up help from the help
// file.
#pragma once

#include "platform/user/window.h"
#include "settings/setting_context.h"
#include "settings/text_ids.h"

// Timer 1 of a page window runs the tooltip.
constexpr UINT_PTR kUiTooltipTimer = 1;
constexpr UINT kUiTooltipDelay = 1000;

// Builds the tooltip of the control at a point in page client coordinates;
// index is the drop-down entry (below 0: the current selection).  A null
// control hides the tooltip, unless one is still waiting for its timer.
void UiShowTooltip(SettingContext* ctx, ControlRecord* control, HWND page, INT x, INT y, INT index);
void UiShowControlTooltip(SettingContext* ctx, ControlRecord* control, HWND page, INT x, INT y);
// A notice of the control shown at once below it, in the tooltip's window
// (a refused keystroke says why): the string noticeId.  The next tooltip
// request or hide request removes it.
void UiShowNoticeTooltip(SettingContext* ctx, ControlRecord* control, HWND page, TextId notice);
// The hide request of the whole engine.
void UiHideTooltip(SettingContext* ctx);
// WM_TIMER of the page: shows the pending tooltip when the cursor is still
// over its control, else leaves it hidden.
void UiOnTooltipTimer(SettingContext* ctx, HWND page);
// The page is left (another page of the sheet is shown): a tooltip of its
// controls, pending or shown, is removed with its timer.
void UiDropPageTooltip(SettingContext* ctx, HWND page);

// The screen less the task bar, as the tooltip may use it.
RECT UiTooltipArea();
// The screen position of a tooltip of the size whose point is p (screen
// coordinates): kept 16 pixels inside the area horizontally and 12
// vertically.
POINT UiPlaceTooltip(const RECT& area, POINT p, INT width, INT height);

// Pop-up help of a control: WM_HELP gives HELP_WM_HELP, any other message
// HELP_CONTEXTMENU.
void UiShowHelp(HWND page, HWND control, UINT message);
// WM_CONTEXTMENU and WM_HELP of a page.
void UiOnPageHelpMessage(SettingContext* ctx, PageRecord* page, HWND window, UINT message,
                         WPARAM wParam, LPARAM lParam);
