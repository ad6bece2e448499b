// The allowed values of the sort type, which come with the conditional
// option tables.  The stand-in in cfg_quality_sort_pending.cpp answers as
// the sort type's description options give them and goes when those land.
#pragma once

#include "settings/setting_context.h"

// 1 when item 119 (zdmSortType) allows a value other than a lone 0.
BOOL CfgIsSortAvailable(SettingContext* ctx);
