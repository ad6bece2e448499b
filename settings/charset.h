// Charset settings that follow the system's ANSI code page.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

constexpr SettingItem kAuthUserNameCharsetItem = SettingItem::zdmAuthUserNameCharSet;
constexpr SettingItem kAuthPasswordCharsetItem = SettingItem::zdmAuthPasswordCharSet;
constexpr SettingItem kCharsetItem = SettingItem::zdmCharSet;

// The driver charset code of a Windows character set; 0 when not listed.
DWORD StgCharsetToDriverCode(DWORD charset);
// The driver charset code of an ANSI code page (through its character
// set); 0 when the code page has none or it is not listed.
DWORD StgCodePageToDriverCode(UINT codePage);
// Writes the driver charset code of the system's ANSI code page to the item.
void StgSetItemToSystemCharset(SettingContext* ctx, SettingItem item);
// Flags bit 0: the user-name charset (item 613); bit 1: the password
// charset (item 614).
void StgSetAuthCharsets(SettingContext* ctx, DWORD flags);
