// A choice a later change takes away: a switch (staple, punch, fold, ...)
// whose every control the rules now hide while it is on.  A hidden switch
// left on would be handed out in the device mode and dropped by the job
// without a word; here it is turned off at the moment the rules hide it,
// and the person is told which switches were turned off.
#pragma once

#include "platform/user/window.h"
#include "settings/setting_context.h"

#include <cstddef>
#include <string>
#include <vector>

// The switches of the interface's pages that are on, and those of them
// the rules hide at each of their controls, taken before a change: what
// was hidden before it (a setting of the printer the sheet does not offer)
// is left to the rules that hid it.
// The tray and the job type are taken too when the person picked one (away
// from the description's default): a change of another setting whose rules
// move it (a postcard to the bypass tray; the printer's answer without the
// hard disk, which a held or stored job needs) names the one it left.
struct UiPicked {
    bool picked = false;
    LONG_PTR value = 0;
    std::u16string text;
};
// The order of the pages on a sheet is taken when it reads right to left: a
// change of the pages per sheet brings an order of the new count, and one
// that no longer reads right to left names the order it left.
struct UiChoices {
    std::vector<ItemRecord*> on;
    std::vector<ItemRecord*> hidden;
    UiPicked tray;
    UiPicked jobType;
    UiPicked rightToLeft;
};
UiChoices UiTakeChoices(SettingContext* ctx);

// After a change: turns off every switch that is on while the rules hide
// each of its controls and was not so before, and with tellTurnedOff also
// names each switch that was on before and the change's rules turned off
// (but the changed item itself), the tray or job type picked before
// when the change's rules moved it, and the order of pages that read right
// to left when the change's rules gave one that does not; all of them in
// one notice owned by
// `owner`.  A switch whose caption the
// notice the change already showed
// (`shown`, or null) names is not named again.  Answers how many were told.
INT UiDropHiddenChoices(SettingContext* ctx, HWND owner, UiChoices before,
                        const ItemRecord* changed, bool tellTurnedOff,
                        const WCHAR* shown = nullptr);

// A document sheet opened on a device mode (handed in by the program, or
// the printer's stored one) made before a unit was removed: the open's
// merge takes away what the printer no longer offers.  UiMergeHandedIn runs
// that merge (StgMergeDevmode's arguments) and keeps the settings as the
// device mode gave them.  UiTellHandedInDrops, once the sheet's first page
// is up (owner), names each switch that came on and is off now, and the
// paper's source, output tray or job type that came and was replaced, in
// the notice of choices turned off;
// UiForgetHandedInDrops forgets what a sheet closed or never shown kept.
BOOL UiMergeHandedIn(SettingContext* ctx, const void* input, std::size_t held, DWORD flags);
void UiTellHandedInDrops(SettingContext* ctx, HWND owner);
void UiForgetHandedInDrops(const SettingContext* ctx);

// Once a preset is saved from a sheet: names, in one notice owned by
// `owner`, each choice the sheet shows away from its default that a preset
// does not keep (the document's own settings, colour, the print quality and
// its user qualities, ...): picking the preset later leaves them as each
// document has them.  Answers how many were named.
INT UiTellPresetLeavesOut(SettingContext* ctx, HWND owner);
