// Running one sub-dialog of a printer's interface from the host and saying
// what came of it, for the ui commands that play scripts.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

namespace zelp::host {

// Runs the page as its button would (UiRunSubDialog with mode and owner)
// and prints the result, the file chosen and what was saved, loaded or
// deleted, whether the settings were kept or rolled back, and each setting
// the dialog changed.  Answers the runner's result.
int RunSubDialogAndReport(SettingContext* ctx, WORD mode, UiPage page, HWND owner);

} // namespace zelp::host
