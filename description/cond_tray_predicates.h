// Tray predicates: which papers the model's input bins hold, whether a
// manual bin is chosen, and the paper-group tray conditions 845 and 846.
#pragma once

#include "settings/setting_context.h"

constexpr DWORD kManualBin = 4;

// 1 when a bin of the model's tray list holds the paper (or a paper of the
// group) with the tray orientation (0 or 1).
BOOL DscIsPaperInAnyTray(SettingContext* ctx, DWORD paper, INT orientation);
BOOL DscIsGroupInAnyTray(SettingContext* ctx, DWORD group, INT orientation);
// 0 when the manual bin is chosen in a place that is in use, else 1.
BOOL DscNoManualTraySelected(SettingContext* ctx);
// Conditions 845 and 846: whether a tray can feed the effective paper for
// the print-sheet orientation given.
BOOL DscEvalPaperGroupTrayCondition(SettingContext* ctx, INT orientation);
