// The settings history: saved copies of a context's settings block with the
// pending change word (kHistoryLevels deep), pushed before temporary changes
// and popped to roll them back or keep them.
#pragma once

#include "settings/setting_context.h"

// Shifts the levels down (the oldest is dropped), saves the settings block
// and the change word as level 0, and raises module event 26.
void FmPushSettingsHistory(SettingContext* ctx);

// rollback != 0: restores level 0 into the settings block and the change
// word, clears settingsDirty and every item's change mark, raises module
// event 27.  rollback 0: keeps the settings and lets go the font table kept
// for a rollback.  Both then move the levels up.  A font table is freed
// only once neither the settings, a saved level, a reference copy nor the
// kept slot refers to it.  Nothing happens when no level is saved.
void FmPopSettingsHistory(SettingContext* ctx, INT rollback);

// Frees a font-substitution table (item 10005's block) unless the settings,
// a saved level, a reference copy or the kept slot still refers to it.
void FmReleaseFontTable(SettingContext* ctx, void* table);
