// The version conversion of the private device mode by the description's
// conversion rule.
#pragma once

#include "settings/setting_context.h"

#include <cstddef>

// Runs the conversion rule "ZPD_ConvertDevmode" once for every version after
// stored up to current, with item 1020 telling the step; 1 when the rule
// exists and there is a context, else 0.
BOOL StgRunConvertSteps(DWORD stored, DWORD current, SettingContext* ctx);
// When the input's version relation is 1: converts the context's settings
// from the input's version and stamps the current version into the
// context's private part; the result of the steps, 0 when there is nothing
// to convert.
BOOL StgUpgradeDevmode(const void* input, std::size_t held, SettingContext* ctx);
