// Drawing helpers shared by the page engine, the control kinds and the
// previews: owner-drawn push buttons, solid rectangles, text measuring, the
// drawing context a painting control lends, and the sizes of owner-drawn
// control images.
#pragma once

#include "platform/gdi/gdi_user.h"
#include "settings/page_ids.h"
#include "settings/picture_tables.h"
#include "settings/setting_context.h"

// Owner-drawn button styles (low four bits) and corner-image bits.
inline constexpr DWORD kOwnerButton3d = 2;
inline constexpr DWORD kOwnerButtonCorners = 4;

// Paints an owner-drawn push button into `rect` of `dc`: the face, a
// three-dimensional frame (style 2) or corner images (style 4), the caption
// of WorkArea::buttonLabelId ("..." for 0, none for 0xFFFF; "<" and ">"
// alone as arrow triangles; embossed when the button is disabled) and the
// focus rectangle.  Answers the caption's width in pixels (0 without a
// button window).
INT UiPaintOwnerButton(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND button,
                       HDC dc, const RECT* rect, DWORD style, BOOL pressed, BOOL focused);

// Fills the rectangle, outline included, with one colour.
void UiFillSolidRect(HDC dc, const RECT* rect, COLORREF colour);

// The extent of the text; for a null text the font's average character
// width and its height.
void UiMeasureText(HDC dc, LPCWSTR text, SIZE* size);

// Rows of an owner-drawn list box that show whole: the rows at least
// `leastRow` pixels tall (0: as tall as they are), sharing the list's
// height inside its border out among the whole rows it holds, and the list
// as tall as those rows (it gives up the pixels left over).  No row is cut
// at the list's foot; the scroll bar reaches the others.
void UiShowWholeRows(HWND list, LONG leastRow);

// The drawing context lent while a control paints (WorkArea::keptDrawHandle)
// when there is one, else the window's own clipped to its client area;
// given back with UiReleaseDrawDc (which keeps a lent one).
HDC UiGetDrawDc(SettingContext* ctx, HWND window);
void UiReleaseDrawDc(SettingContext* ctx, HWND window, HDC dc);

// The first measure-table row of the control id, or null.
const ControlImageSize* UiFindMeasureEntry(UiControl control);
