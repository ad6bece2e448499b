// The information icon beside a greyed or locked control, and the painter
// of the tooltip pop-up.
#pragma once

#include "platform/user/window.h"
#include "settings/setting_context.h"

// The icon's window procedure; what it does not handle goes to the
// procedure kept in the icon's "UiKeptProc" property.
LRESULT UiInfoIconWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Paints the tooltip pop-up when there is one.
void UiPaintTooltip(SettingContext* ctx);
// Draws a tooltip pop-up into a device context of it: a light yellow box
// with its text in its own font (its window procedure draws it so when it
// is asked to paint, as when a picture of its owner is taken).
void UiDrawTooltip(HWND tip, HDC dc);

// The cursor shown now (set back as it was).
HCURSOR UiCurrentCursor();
// The page's cursor of a pressed control, null before the page has one.
HCURSOR UiPressedCursor(SettingContext* ctx);
