// Services of the feature modules the page engine calls, until the
// modules are built.
#pragma once

#include "modules/fm_events.h"
#include "platform/window.h"
#include "modules/preset.h"
#include "settings/fm_services.h"
#include "settings/setting_context.h"

// Resets the child windows' procedures of the window to their class's
// while a top-level window of an application known to replace them exists.
void CfgRestoreChildWindowProcs(SettingContext* ctx, HWND window);

// Raises module event 7 (a page picture was drawn) and gives the watermark
// module's answer: the watermark and copy-protection previews painted onto
// the picture's paper area.
void FmRaisePagePictureEvent(SettingContext* ctx, FmPagePictureArgs* event);
