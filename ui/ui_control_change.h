// A change of a control: the value is written into its item, then judged
// by the alerts of the control's description node and kept or rolled back;
// when no alert holds, the node's transactions run.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

// What UiOpenSubDialogPage answers when the person cancelled the dialog.
inline constexpr INT kUiSubDialogCancelled = 2;

struct AlertRecord;

// Engine messages: the posted alert of a numeric edit (wParam control id,
// lParam the alert entry) and the hook message after a refused change.
constexpr UINT kUiShowPostedAlert = WM_APP + 1;
constexpr UINT kUiChangeRefused = WM_APP + 7;

// 1 when the change was refused and rolled back, else 0.  With set = 1 the
// value (an option) is first written into the control's item.
INT UiApplyControlChange(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         LONG_PTR value, INT set);
INT UiApplyControlValue(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                        LONG_PTR value);
// Shows the alert's message box captioned with the printer name; its
// answer, or 0 when the alert's message record is missing.
INT UiShowConflictMessage(SettingContext* ctx, const AlertRecord* entry, HWND owner);
// Shows the first alert of the node that holds and runs its action; the
// answer, or 0 when no alert holds.
INT UiResolveRuleConflict(SettingContext* ctx, PageRecord* page, const ItemNode* node);
// Runs the node's transactions and raises the action code; 1 when they
// named a page that was then opened as a sub-dialog.
INT UiRunNodeTransacts(SettingContext* ctx, PageRecord* page, const ItemNode* node,
                       WORD actionCode);

// Opens a page as a modal sub-dialog (mode 4) through the sub-dialog
// runner, the one place the page engine calls it; 2 means cancelled.
INT UiOpenSubDialogPage(SettingContext* ctx, UiPage page, HWND owner);
