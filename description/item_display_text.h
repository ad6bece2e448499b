// The text of an item value as the interface shows it: the option's
// string, the node's unit label, the item's own text.
#pragma once

#include "settings/setting_context.h"

// Writes the text of the value of the item bound to the symbol into buffer,
// at most length - 1 characters and a terminator.  Choices show their
// option's string, switches strings 370 and 371, numbers their value
// (lengths in the display unit) with the unit label, texts themselves.
// Returns the number of characters written; 0 without a buffer.
INT StgFormatItemValue(SettingContext* ctx, DWORD symbol, WCHAR* buffer, INT length);
