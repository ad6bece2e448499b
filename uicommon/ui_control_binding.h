// Binding of the interface's controls to their setting items and
// description nodes, and the item change marks the pages read.
#pragma once

#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <optional>

// Binds every control of every page at the first initialisation of a page
// (the given page, or the first page of the table): its item, its node (a
// spin takes its companion's node) and its alternative id.  Returns at once
// when a control of that page already has a node.  Then prepares the
// context for the interface: chapter list, custom sizes, preset name and
// comment, watermark, quality slot and the base history level.
void UiBindControls(SettingContext* ctx, PageRecord* page);

// 1 when any item of the context carries a change mark, else 0.
BOOL UiAnyItemChanged(SettingContext* ctx);
// Clears the change marks of every item; returns the item count.
DWORD UiClearItemChanges(SettingContext* ctx);
// The control's kind data when its first word is the type, else null.
const std::uint16_t* UiGetControlExtra(const ControlRecord* control, std::uint16_t type);
// The item a control edits in place of the one its name binds, if any.
std::optional<SettingItem> UiPageOwnItem(UiPage page, UiControl control);
// A label that tells the current choice of a setting the description does
// not name it for (the layout page's paper size and print size): the item
// it tells, empty when the control is none.
std::optional<SettingItem> UiValueLabelItem(UiPage page, UiControl control);
// Whether a change of the item touches what some value label tells.
bool UiValueLabelReads(DWORD item);
