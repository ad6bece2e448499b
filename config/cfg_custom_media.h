// Custom media: up to sixteen media of the user's own, kept in printer data
// as "CustomMediaDataNum" and an array of 268-byte records "CustomMediaData".
// Reached only behind build switch 12, which is off in this build.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <optional>

constexpr DWORD kCustomMediaRecordSize = 268;
constexpr DWORD kCustomMediaRows = 16;
constexpr DWORD kCustomMediaSwitch = 12;

// Row n (0 to 15) of the custom-media table: the option value and the
// quotient, name and character-set items of custom medium n + 1; empty for
// a row past the last.
struct CustomMediaRow {
    WORD option;
    SettingItem quotientItem;
    SettingItem nameItem;
    SettingItem charsetItem;
};
std::optional<CustomMediaRow> CfgCustomMediaRow(DWORD n);

// The count := the capacity; every quotient 1, name empty, character set 0.
void CfgResetCustomMediaItems(SettingContext* ctx);
// Both values written (both are tried); 0 when either write or the
// allocation fails.
BOOL CfgSaveCustomMedia(HANDLE printer, SettingContext* ctx);
// Reset, then the stored records: a count beyond the capacity is cut to it,
// a record array larger than the capacity leaves the items reset.  1.
BOOL CfgLoadCustomMedia(HANDLE printer, SettingContext* ctx);
