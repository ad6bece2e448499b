// Hit tests of the pages: the control under a screen point, and the tray
// hot spots of the printer picture.
#pragma once

#include "platform/gdi/gdi_user.h"
#include "settings/picture_tables.h"
#include "settings/setting_context.h"

// The last control of the page (table order) whose window contains the
// screen point (left and top inclusive) and is not hidden; null when none.
ControlRecord* UiFindControlAtPoint(PageRecord* page, LONG x, LONG y);

// The first record of the table that applies (its gate item's option is 1,
// its extra item's option equals its extra value) and whose area, moved by
// the shifts whose item's option is 1, holds the point; the moved area in
// `area`.  For a negative x the area is read from right to left.  Null when
// none.
const HotSpotRecord* UiHitTestHotSpots(SettingContext* ctx, RECT* area, POINT point,
                                       const HotSpotRecord* table);
