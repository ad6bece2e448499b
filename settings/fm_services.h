// Window-free services of the feature modules that the interface and the
// graphics library both call.
#pragma once

#include "settings/setting_context.h"
#include "settings/settings_history.h"

// Index of the stored preset with that name (the current index when it
// matches too), -1 when none.
INT FmFindPresetByName(SettingContext* ctx, const WCHAR* name, INT currentIndex);
