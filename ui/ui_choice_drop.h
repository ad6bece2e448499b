// A choice a later change takes away: a switch (staple, punch, fold, ...)
// whose every control the rules now hide while it is on.  A hidden switch
// left on would be handed out in the device mode and dropped by the job
// without a word; here it is turned off at the moment the rules hide it,
// and the person is told which switches were turned off.
#pragma once

#include "platform/user/window.h"
#include "settings/setting_context.h"

#include <vector>

// The notice: a format of the captions of the switches turned off.
constexpr WORD kUiMessageChoicesDropped = 10092;

// The switches of the interface's pages that are on, and those of them
// the rules hide at each of their controls, taken before a change: what
// was hidden before it (a setting of the printer the sheet does not offer)
// is left to the rules that hid it.
struct UiChoices {
    std::vector<ItemRecord*> on;
    std::vector<ItemRecord*> hidden;
};
UiChoices UiTakeChoices(SettingContext* ctx);

// After a change: turns off every switch that is on while the rules hide
// each of its controls and was not so before, and with tellTurnedOff also
// names each switch that was on before and the change's rules turned off
// (but the changed item itself); all of them in one notice owned by
// `owner`.  Answers how many were told.
INT UiDropHiddenChoices(SettingContext* ctx, HWND owner, UiChoices before,
                        const ItemRecord* changed, bool tellTurnedOff);
