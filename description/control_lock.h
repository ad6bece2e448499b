// The administrator lock of a control, as the description's lock rules and
// the control's lock item tell it.
#pragma once

#include "settings/setting_context.h"
#include "settings/ui_records.h"

// 1 when an administrator lock holds the control: only a control with a
// lock message can be locked; the lock rule of the node's option whose
// value is the control id decides, else the node's own lock rule, else the
// control's lock item.
BOOL StgIsControlLocked(SettingContext* ctx, const ControlRecord* control);
