// The baseline copy of the settings block.
#pragma once

#include "settings/setting_context.h"

// Copies the settings block into the baseline copy, with copies of its own
// of the three font-list blocks; 0 without a baseline block, else 1.
BOOL StgSnapshotSettings(SettingContext* ctx);
// Frees the font-list copies of the baseline (items 10005, 10007, 10009);
// 0 without a work area or baseline block, else 1.
BOOL StgFreeSnapshotBlocks(SettingContext* ctx);
