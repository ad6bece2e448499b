// The page procedures and the page refresh as the sub-dialog runner calls
// them, in their least forms until the page engine is built: a page binds
// and fills its controls when it opens, forwards control commands to their
// kinds, and its closing buttons end it accepted (OK, Yes, Close) or
// cancelled (Cancel, No).
#pragma once

#include "platform/window.h"
#include "settings/setting_context.h"

// The dialog procedure of modal sub-dialogs (DialogBoxParamW with the
// context as its parameter) and the body of the property-page procedure.
INT_PTR UiPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure of every property-sheet page the interface makes; the
// page's lParam is the context.
INT_PTR UiPropertyPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Forgets a rule-opened sub-dialog in progress (force 1, or a closing
// command or an Apply or Reset notification).
void UiClearPendingResolution(SettingContext* ctx, UINT message, WPARAM wParam, LPARAM lParam,
                              INT force);
// Shows the current values of the page's controls (full = 1: all of them).
void UiRefreshPage(SettingContext* ctx, PageRecord* page, INT full);
