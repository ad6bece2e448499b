// Setting values as command-line texts by their description node: the node
// of a setting and variant, and a value formatted by the node and the
// command's value type (option command texts, on and off texts, scaled
// numbers, quoted texts).
#pragma once

#include "api/exc_text_buffer.h"
#include "settings/setting_context.h"

// Among the setting's nodes of the description's node list: the first of the
// variant that has an OptionCommand pair, else the last of the variant, else
// the setting's first node; null when it has none.
const ItemNode* ExcFindItemNode(SettingContext* ctx, DWORD setting, DWORD variant);

// The value as text by the node and the value type (1 option command, 4 on
// or off text, 8 number, 16 the setting's own text in double quotes) into
// out (room bytes): the size the text needs with its NUL, 0 for no text;
// copied only when it fits.
INT ExcFormatNodeValue(SettingContext* ctx, const ItemNode* node, DWORD setting, DWORD valueType,
                       LONG_PTR value, char* out, INT room);
// The same appended to the buffer, which grows until the text fits: the
// bytes appended (0 for no text), -1 when the buffer cannot grow.
INT ExcAppendNodeValue(TextBuffer* buffer, SettingContext* ctx, const ItemNode* node, DWORD setting,
                       DWORD valueType, LONG_PTR value);

// The ratio of a number node: text = stored x times / by, margins (job
// command kind 2) also scaled by zdmDstResolutionW against 1200.  FALSE
// when the node has no numeric record or a factor is 0.
BOOL ExcNodeNumberRatio(SettingContext* ctx, const ItemNode* node, DWORD setting, LONGLONG* times,
                        LONGLONG* by);
// value x times / by in 64 bits; a non-zero value that scales to 0 gives 1.
LONGLONG ExcScaleNumber(LONGLONG value, LONGLONG times, LONGLONG by);
