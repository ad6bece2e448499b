// The page refresh: after any change the open page shows the current
// values, and every control is hidden, greyed, refilled or marked with its
// information icon exactly as the rules now say.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

// full = 1 re-evaluates every control as if every item had changed; 0 only
// what depends on a changed item.  Nested calls and calls while the page is
// still initialising do nothing.
void UiRefreshPage(SettingContext* ctx, PageRecord* page, INT full);

// Whether the page keeps the control out of sight whatever its rules say: a
// word the page composes its texts from, or a control that goes with one
// its rules hide.
bool UiIsControlKeptFromSight(SettingContext* ctx, const PageRecord* page,
                              const ControlRecord* control);

// A saved setting changed while a stored preset is chosen: the settings are
// no longer that preset (zdmPresetNo becomes "modified" and the preset name
// and comment are cleared).  The refresh runs it first; a page command runs
// it before it decides whether the chosen preset is reloaded.
void UiKeepPresetHonest(SettingContext* ctx, PageRecord* page);

// Some saved setting is marked changed: any item but the preset number,
// the preset's name and comment, zdmUIModeChange, zdmLogCode and
// wdmChapterNum.
bool UiSavedSettingMarked(SettingContext* ctx);

// The buttons a dialog closes with: OK, Cancel, Yes, No, Close, and Help.
bool UiIsDialogButton(UiControl control);

// The information or lock icon of a control on the page, or null.
HWND UiFindControlIcon(PageRecord* page, const ControlRecord* control);
