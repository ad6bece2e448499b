// Calls of the public device-mode fields into the stored quality list and
// the allowed values of the sort type, which come with those lists and the
// conditional option tables.  The stand-ins in cfg_quality_sort_pending.cpp
// give the least answers (no quality loaded; sort choices as the sort
// type's description options give them) and go when those land.
#pragma once

#include "settings/setting_context.h"

// Loads quality slot n of the stored quality list into the settings.
BOOL CfgLoadQuality(SettingContext* ctx, INT slot);
// 1 when item 119 (zdmSortType) allows a value other than a lone 0.
BOOL CfgIsSortAvailable(SettingContext* ctx);
