// The refresh of the preset list that Printing Preferences' opening asks
// for: it changes the printer (its driver ini and printer data), so it is
// asked only of a user who may change the printer, and made through a
// handle opened for that, whatever handle the sheet was given.
#pragma once

#include "settings/setting_context.h"

// Whether the user may change the printer: it opens for administration
// under the user's own rights.
bool UiMayAdministerPrinter(SettingContext* ctx);

// Makes the refresh the opening held (InstMakeBatchPresetRefresh) through a
// handle that may change the printer.  False, with the last error set, when
// it could not be made; true when nothing was held.
bool UiMakeHeldPresetRefresh(SettingContext* ctx, DWORD held);
