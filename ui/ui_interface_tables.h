// The control-image and button-label tables the control kinds consult
// while they paint.
#pragma once

#include "settings/setting_context.h"

// The bitmap of (control, option): the greyed image when the control's
// bits 2-3 are set and the row has one; 0 when the table has no row.
WORD FmGetControlImageId(const ControlRecord* control, WORD option);
// The tooltip string id of (control, option), 0 when none.
WORD FmGetControlOptionTextId(const ControlRecord* control, WORD option);
// The caption string id of an owner-drawn button (0xFFFF no text, 0 not
// listed: the painter's own text), also kept in WorkArea::buttonLabelId.
WORD FmSetButtonLabelId(SettingContext* ctx, const ControlRecord* control);
void FmClearButtonLabelId(SettingContext* ctx);
