// The built-in first link of the page hook chain, the walk of the feature
// modules' message callbacks after it, and the lists of controls re-filled
// when the data they show changed elsewhere.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <span>

// Sets the captions of pages 1003 and 1011 that depend on the rules or the
// model when a page opens (page message WM_INITDIALOG, no control); always
// answers 0 so that the chain goes on to the modules.
LRESULT UiBuiltinPageHook(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message);

// A control of a page.
struct UiControlRef {
    UiPage page;
    UiControl control;
};
// Re-fills every listed control that is on an open page, in list order.
void UiRefreshControlList(SettingContext* ctx, std::span<const UiControlRef> list);
void UiRefreshTrayCombos(SettingContext* ctx);
void UiRefreshPaperSizeCombos(SettingContext* ctx);
void UiRefreshOutputCombos(SettingContext* ctx);
void UiRefreshNupDuplexLists(SettingContext* ctx);
// The preset lists and fields; a selection past the stored presets falls
// back to preset 0 (option 119), option 118 stays.
void UiRefreshPresetControls(SettingContext* ctx);
// Re-fills the watermark list of page 1003 while the watermark is on.
void UiRefreshWatermarkList(SettingContext* ctx);

// The page engine's walk of the feature modules: the built-in page hook,
// then the message callbacks of the context's module list (the interface
// library installs them into the module table when it is loaded,
// moduledialogs/); non-zero = handled.
INT FmRunModuleMessageHooks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
