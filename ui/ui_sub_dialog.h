// The sub-dialog runner: a settings-file dialog, a property sheet of
// sub-pages or a modal dialog box run between a push of the settings
// history and its commit (accepted) or rollback (cancelled).
#pragma once

#include "platform/user/window.h"
#include "settings/fm_events.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

// Module events of the runner (kFmEventSubDialogCancelled and
// kFmEventSubDialogAccepted): the record (FmPageArgs) names the page that is
// current after the dialog.

// Mode bits that ask for a property sheet, and the page flag of the pages
// that always open as one sheet.
constexpr WORD kSubDialogSheetModes = 0x00F0;
constexpr WORD kSubDialogModal = 4;

// History levels a sub-dialog needs free: its own and one for the
// check-loads its dialog runs.
constexpr DWORD kSubDialogHistoryLevels = 2;

// Runs the page (see UiRunSubDialog in settings/neighbour_services.h):
// the dialog's result, -1 without the language resource module, 0 when the
// page id names no page, 2 (cancelled, nothing shown) when the settings
// history has no room left for the dialog.
INT UiRunSubDialogWindow(SettingContext* ctx, WORD mode, UiPage target, HWND owner);
