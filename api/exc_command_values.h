// The value tests of the command interface that need no session: whether a
// value record may be offered now, and the number a setting would really
// take.
#pragma once

#include "description/command_table.h"
#include "settings/setting_context.h"

// 1 when the value record may be offered: it is selectable, it is not a
// hidden record without a condition, and its condition holds on the context
// (an empty condition holds).  0 otherwise and without record.
INT ExcIsValueAllowed(SettingContext* context, const CommandRecord* command,
                      const CommandValueRecord* record);
// The value the command's setting would really take for value.  Commands
// with table or description values try it: the value is written (as option
// value for description commands, as stored value otherwise), the settings
// are brought in line and the setting read back the same way; the settings
// block is then restored whole.  Other commands clamp to their number
// range, or keep the value when they have none.
LONG_PTR ExcClampNumber(SettingContext* context, const CommandRecord* command, LONG_PTR value);
