// The feature modules' button-label table, until the modules are built.
#pragma once

#include "settings/setting_context.h"

// The caption string id of an owner-drawn button (0xFFFF none, 0 not
// listed), also kept in WorkArea::buttonLabelId.
WORD FmSetButtonLabelId(SettingContext* ctx, const ControlRecord* control);
void FmClearButtonLabelId(SettingContext* ctx);
