// The services the settings core shares with its neighbours: the sub-dialog
// runner the interface library installs when it is loaded (without it the
// answer is IDCANCEL) and the set-up flag, defined in neighbour_services.cpp
// (the rules' built-in actions are description/rule_actions.h).  What the
// core asks of the set-up, the configuration store and the feature modules
// (modules/fm_table.h) is declared in their own headers, which a caller
// includes itself; the language module's strings and the message boxes in
// settings/language_texts.h.
#pragma once

#include "settings/page_ids.h"
#include "settings/setting_context.h"
#include "settings/settings_history.h"

// --- Interface framework ---------------------------------------------------
// Runs the page as a sub-dialog (mode 4 a modal dialog box, mode bits
// 0x00F0 a property sheet, file pages their file dialog) between a push and
// a pop of the settings history, as the interface library's runner does;
// without the interface (the graphics and application libraries) nothing
// can be shown and the answer is IDCANCEL.
INT UiRunSubDialog(SettingContext* ctx, WORD mode, UiPage page, HWND owner);
using UiSubDialogRunner = INT (*)(SettingContext* ctx, WORD mode, UiPage page, HWND owner);
// The interface library installs its runner here when it is loaded.
void UiSetSubDialogRunner(UiSubDialogRunner runner);
// Control binding: uicommon/ui_control_binding.h.
// Set while the interface converts a device mode, adds a connection or
// initialises a printer.
extern INT setupInProgress;
