// The settings history: up to three saved copies of a context's settings
// block with the pending change word, pushed before temporary changes and
// popped to roll them back or keep them.
#pragma once

#include "settings/setting_context.h"

// Shifts the levels down (the oldest is dropped), saves the settings block
// and the change word as level 0, and raises module event 26.
void FmPushSettingsHistory(SettingContext* ctx);

// rollback != 0: restores level 0 into the settings block and the change
// word, clears settingsDirty and every item's change mark, raises module
// event 27.  rollback 0: keeps the settings and frees the font table kept
// for a rollback.  Both then move the levels up.  Nothing happens when no
// level is saved.
void FmPopSettingsHistory(SettingContext* ctx, INT rollback);
