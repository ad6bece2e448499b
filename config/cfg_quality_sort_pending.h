// Calls of the public device-mode fields into the stored quality list.  The
// stand-in in cfg_quality_sort_pending.cpp gives the least answer (no
// quality loaded) and goes when the quality list lands.
#pragma once

#include "settings/setting_context.h"

// Loads quality slot n of the stored quality list into the settings.
BOOL CfgLoadQuality(SettingContext* ctx, INT slot);
