// The measure table of owner-drawn lists and the hit test of a page's
// controls, as the page engine calls them.
#pragma once

#include "platform/window.h"
#include "settings/setting_context.h"

// One row of the measure table: the item size of an owner-drawn list.
struct UiMeasureEntry {
    WORD controlId;
    SHORT width;
    SHORT height;
};

// The first measure-table row of the control id, or null.
const UiMeasureEntry* UiFindMeasureEntry(WORD controlId);
// The last control of the page (in table order) that has a window holding
// the screen point (left and top inclusive) and is not hidden; null when
// none.
ControlRecord* UiFindControlAtPoint(PageRecord* page, INT x, INT y);
