// The range texts beside length edits: "(minimum to maximum unit)" of the
// edit's allowed values, in the display unit the edit shows.
#pragma once

#include "settings/page_ids.h"
#include "settings/setting_context.h"

// The edit a range text tells about, 0 for a control that is none.
WORD UiRangeTextEdit(UiControl text);
// Writes the range text of the edit into buffer (capacity characters);
// FALSE, with nothing written, when the edit has no numeric range of a
// length.
BOOL UiFormatRangeText(SettingContext* ctx, const ControlRecord* edit, WCHAR* buffer, INT capacity);
// Sets every range text of the page: empty for an edit without a range.
void UiRefreshRangeTexts(SettingContext* ctx, PageRecord* page);
