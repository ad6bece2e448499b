// The callbacks of the ten feature modules, by row of the module table
// (modules/fm_table.h).  Rows without an action or event callback of their
// own use FmIgnoreAction and FmIgnoreEvent.  The message callbacks exist
// only in the interface library (moduledialogs/module_dialogs.h).
#pragma once

#include "modules/fm_table.h"

// Presets.
INT FmPresetOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Watermarks.
INT FmWatermarkOnAction(SettingContext* ctx, WORD action, void* data);
// Colour-matching profiles.
INT FmColorProfileOnAction(SettingContext* ctx, WORD action, void* data);
INT FmColorProfileOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam, void* data);
INT FmColorProfileOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Custom paper sizes.
INT FmCustomSizeOnAction(SettingContext* ctx, WORD action, void* data);
INT FmCustomSizeOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Covers and chapters.
INT FmCoverChapterOnAction(SettingContext* ctx, WORD action, void* data);
INT FmCoverChapterOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Font substitution.
INT FmFontSubstOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Limitations and locks.
INT FmLimitationOnAction(SettingContext* ctx, WORD action, void* data);
INT FmLimitationOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Print type and authentication.
INT FmPrintTypeOnAction(SettingContext* ctx, WORD action, void* data);
INT FmPrintTypeOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);

// Rule conditions of the colour-profile (1291-1306) and print-type
// (1403-1418) modules: 0 or 1.
DWORD FmEvalColorProfileCondition(SettingContext* ctx, DWORD conditionId);
DWORD FmEvalPrintTypeCondition(SettingContext* ctx, DWORD conditionId);
