// Input and interface predicates: which characters a text field takes,
// which texts may be blank, the item-to-control map, the settings-file
// load status and the authentication fields.
#pragma once

#include "settings/page_ids.h"
#include "settings/setting_context.h"
#include "settings/vocab_tables.h"

// Kinds of text field.
constexpr DWORD kTextKindName = 1; // refuses the double quote
constexpr DWORD kTextKindFree = 2;

// The item's record of the item-to-control map, or null.
const ItemControlMapRecord* StgFindItemControl(DWORD item);
// 1 unless the page is one of the two pages that do not notify their parent.
BOOL StgPageNotifiesParent(UiPage page);
// 1 when the character may be typed into a text field of the kind.
BOOL StgIsTextCharAllowed(DWORD character, DWORD kind);
// 1 for the text items that a settings file may set to an empty text.
BOOL StgIsBlankableTextItem(DWORD item);
// For a sub-sheet page, clears the colour-matching module's saved-item marks.
void StgClearSavedItemMask(SettingContext* ctx, const PageRecord* page);

// Result of the last settings-file load.
constexpr INT kFileLoadApplied = 0;
constexpr INT kFileLoadNotApplied = 1;
constexpr INT kFileLoadUnreadable = 2;
constexpr INT kFileLoadLocked = 3;
void StgSetFileLoadStatus(SettingContext* ctx, INT status);
INT StgGetFileLoadStatus(SettingContext* ctx);

// Authentication fields that hold a text, for the asked fields (bit 0 user
// name, bit 1 password, bit 2 network key); 0 while authentication is off.
DWORD StgGetAuthFieldsPresent(SettingContext* ctx, DWORD flags);
