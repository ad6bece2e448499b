// Services of the feature modules the page engine calls, until the
// modules are built.
#pragma once

#include "modules/fm_events.h"
#include "platform/window.h"
#include "settings/fm_services.h"
#include "settings/setting_context.h"

// The index of a preset whose name duplicates another, -1 when none.
INT FmCheckDuplicatePresetName(SettingContext* ctx, HWND page, INT start);
// "PresetList<row>Name" (kind 1) or "...Comment" (kind 2) of the driver ini
// into the buffer (at most 1025 characters); 1 when read.
BOOL FmReadPresetRowValue(SettingContext* ctx, const ControlRecord* control, INT row, INT kind,
                          WCHAR* buffer);
// Resets the child windows' procedures of the window to their class's
// while a top-level window of an application known to replace them exists.
void CfgRestoreChildWindowProcs(SettingContext* ctx, HWND window);

// Raises module event 7 (a page picture was drawn) and gives the watermark
// module's answer: the watermark and copy-protection previews painted onto
// the picture's paper area.
void FmRaisePagePictureEvent(SettingContext* ctx, FmPagePictureArgs* event);
