// The text of an item value as the interface shows it: the option's
// string, the node's unit label, the item's own text.
#pragma once

#include "settings/setting_context.h"
#include "settings/symbol_ids.h"

#include <optional>

// Writes the text of the value of the item bound to the symbol into buffer,
// at most length - 1 characters and a terminator.  Choices show their
// option's string, switches strings 370 and 371, numbers their value
// (lengths in the display unit) with the unit label, texts themselves.
// Returns the number of characters written; 0 without a buffer.  An empty
// symbol formats as an item without a node.
INT StgFormatItemValue(SettingContext* ctx, std::optional<Symbol> symbol, WCHAR* buffer,
                       INT length);
