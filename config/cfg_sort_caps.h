// Whether the printer can sort: the sort type's allowed values under the
// installed options (the command table's query).
#pragma once

#include "settings/setting_context.h"

// 1 when item 119 (zdmSortType) has an allowed value other than a lone 0;
// 0 as well when the allowed values cannot be obtained.
BOOL CfgIsSortAvailable(SettingContext* ctx);
