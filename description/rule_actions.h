// The rules' built-in actions: the function codes an Action on item 1018
// (wdmBuiltInFunc) raises, and the paper's dependents that codes 1, 3 and 4
// bring up to date.
#pragma once

#include "settings/setting_context.h"

// Built-in function codes raised by the rules: 1, 3 and 4 update the paper's
// dependents (StgUpdatePaperDependents of the same kind), 2 raises the
// pending change flag 0x10000000; other codes go to the feature modules.
void UiRaiseAction(SettingContext* ctx, WORD code);

// Paper-change kinds of StgUpdatePaperDependents.
constexpr DWORD kPaperChanged = 1;
constexpr DWORD kSourceCustomSizeChanged = 3;
constexpr DWORD kOutputCustomSizeChanged = 4;
// Kind 1 recomputes the source and output geometry and the zoom; kinds 3
// and 4 load the custom size of the source or output paper's slot.
void StgUpdatePaperDependents(SettingContext* ctx, DWORD kind);
