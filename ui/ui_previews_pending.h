// The option-image preview the picture controls and the preset list call,
// until the previews are built.
#pragma once

#include "platform/gdi_user.h"
#include "settings/setting_context.h"

// Draws the picture of the control's allowed options: into `rect` of `dc`
// when a drawing context is given, else onto the control's window.
void UiPaintOptionPreview(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                          const RECT* rect);
