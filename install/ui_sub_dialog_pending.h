// The sub-dialogs of the property sheets, until the interface runs them.
#pragma once

#include "platform/window.h"
#include "settings/setting_context.h"

// Runs sub-dialog `dialogId` of the kind and answers IDOK when the user
// accepted it.
INT UiRunSubDialog(SettingContext* ctx, HWND owner, WORD dialogId, INT kind);
