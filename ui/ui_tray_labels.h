// The read-only labels beside a tray choice that tell what the tray holds:
// its name, the paper size loaded, a feed-direction icon and the paper
// type, painted in place of the static control's own painting.
#pragma once

#include "settings/page_ids.h"
#include "settings/setting_context.h"
#include "settings/ui_records.h"

#include <optional>

// Display modes of a tray label.
inline constexpr INT kTrayLabelFull = 0;
inline constexpr INT kTrayLabelNoType = 1;
inline constexpr INT kTrayLabelNameOnly = 2;
// The first external tray: its label has no icon and no paper type.
inline constexpr INT kTrayExternal = 29;

// WM_ERASEBKGND posts WM_PAINT to the label (answer 1); WM_PAINT paints it
// (answer 1); any other message answers 0.
INT UiPaintTrayStatus(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                      INT tray, INT mode);
INT UiPaintTrayStatusFull(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, INT tray);
INT UiPaintTrayStatusNoType(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, INT tray);
INT UiPaintTrayStatusNameOnly(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                              UINT message, INT tray);
// A listed label control painted in full with the tray of its row; for a
// page-level WM_ERASEBKGND without a control, the first listed label of
// the page that is not hidden.  0 for a hidden, missing or unlisted one.
INT UiPaintTrayStatusByControl(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                               UINT message);
// A dialog item of a page's window: a control of the page tables, or a
// label of the page's dialog template that no control record stands for.
// A control becomes one through DialogItemOf; a template's own label is
// spelled out where it is listed (DialogItem{2412}).
enum class DialogItem : WORD {};
constexpr DialogItem DialogItemOf(UiControl control) {
    return DialogItem{ControlId(control)};
}
constexpr DialogItem DialogItemOf(const ControlRecord& control) {
    return DialogItem{control.controlId};
}
// The control a dialog item is; empty for a template's own label.
constexpr std::optional<UiControl> ControlOfDialogItem(DialogItem item) {
    return UiControlFromNumber(static_cast<WORD>(item));
}

// The tray index of a listed label by its dialog item (the list holds
// static labels of the templates that no control record stands for), -1
// when not listed.
INT UiTrayLabelTray(DialogItem item);
// Whether a dialog's tray label shows the paper type loaded in the tray of
// that option: the tray is a listed one with a paper type (not the first
// external tray) and the printer's description tells its paper type.
BOOL UiTrayLabelShowsPaperType(SettingContext* ctx, LONG_PTR trayOption);
// Whether the tray-label rule keeps a label hidden.  Of the two rows of a
// dialog's tray label only one shows: the full row when the chosen tray
// shows a paper type, else the row without it.  The set-up page (1010)
// shows a tray's label when the description tells the tray's paper, and
// only the first label of the table for a tray or a name.
BOOL UiIsTrayLabelHidden(SettingContext* ctx, PageRecord* page, ControlRecord* control);
// A paper's name without its size: the words before the blank and opening
// parenthesis of a name that ends with the closing one ("Letter (8.5 x 11
// in)" gives "Letter"); any other name whole.  Cut to chars - 1 characters.
void UiShortPaperName(const WCHAR* name, WCHAR* out, INT chars);
// A paper's name as a label or a list cell of `room` pixels shows it in the
// font selected into dc: the whole name when it fits, else its short form.
void UiFitPaperName(HDC dc, const WCHAR* name, LONG room, WCHAR* out, INT chars);
