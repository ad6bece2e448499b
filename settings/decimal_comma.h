// The decimal comma of the interface languages that write one.
#pragma once

#include "settings/setting_context.h"

// 1 when the interface language (item 169) writes decimals with a comma.
BOOL StgUsesCommaDecimal(SettingContext* ctx);
// Turns every '.' into ',' walking back from the end of the text until an
// opening parenthesis or the start.
void StgCommaDecimals(WCHAR* text);
