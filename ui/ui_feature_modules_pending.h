// Services of the feature modules the page engine calls, until the
// modules are built.
#pragma once

#include "platform/window.h"
#include "settings/setting_context.h"

// A copy of the context's item table, or null; the restore copies it back
// and frees it (a null copy does nothing).
void* FmSnapshotItemTable(SettingContext* ctx);
void FmRestoreItemTable(SettingContext* ctx, void* copy);
// The index of the stored preset with that name (the current index when it
// matches too), -1 when none.
INT FmFindPresetByName(SettingContext* ctx, const WCHAR* name, INT current);
// The index of a preset whose name duplicates another, -1 when none.
INT FmCheckDuplicatePresetName(SettingContext* ctx, HWND page, INT start);
// The text string id of (control id, option) in the control-image table.
WORD FmGetControlOptionTextId(const ControlRecord* control, LONG_PTR option);
// "PresetList<row>Name" (kind 1) or "...Comment" (kind 2) of the driver ini
// into the buffer (at most 1025 characters); 1 when read.
BOOL FmReadPresetRowValue(SettingContext* ctx, const ControlRecord* control, INT row, INT kind,
                          WCHAR* buffer);
// Resets the child windows' procedures of the window to their class's
// while a top-level window of an application known to replace them exists.
void CfgRestoreChildWindowProcs(SettingContext* ctx, HWND window);
