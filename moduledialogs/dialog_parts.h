// Small parts the module dialogs share: the room a table cell leaves
// before its text, and the sheet told of a change.
#pragma once

#include "platform/user/propsheet.h"
#include "platform/user/window.h"
#include "settings/ui_records.h"

// Pixels between a table cell's edge and its text.
inline constexpr LONG kDlgCellRoom = 3;

// Tells the sheet around the page that its settings changed (its Apply
// button comes alive).
inline void DlgTellSheetChanged(PageRecord* page) {
    if (page->hwnd != nullptr) {
        SendMessageW(GetParent(page->hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(page->hwnd), 0);
    }
}
