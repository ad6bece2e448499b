// Handlers of the edit, slider, spin, trackbar, tab and tree kinds, and the
// decimal reader the numeric edits share with the key filters.
#pragma once

#include "platform/user/window.h"
#include "settings/fm_events.h"
#include "settings/setting_context.h"

// The records of the module events a numeric control raises: the control
// and a value the module may answer in place, and the range a module may
// give a spin when it is filled.
using UiControlValueEvent = FmControlValueArgs;
using UiSpinRangeEvent = FmSpinRangeArgs;

// Module events of the numeric controls.
inline constexpr DWORD kEventNumericShow = kFmEventNumericShow;
inline constexpr DWORD kEventNumericTyped = kFmEventNumericTyped;
inline constexpr DWORD kEventNumericLeaving = kFmEventNumericLeaving;
inline constexpr DWORD kEventNumericForced = kFmEventNumericForced;
inline constexpr DWORD kEventSpinLength = kFmEventSpinLength;
inline constexpr DWORD kEventSpinRange = kFmEventSpinRange;
inline constexpr DWORD kEventInchCompare = kFmEventInchCompare;
inline constexpr DWORD kEventSliderReversed = kFmEventSliderReversed;

// The value of the first number in the text with as many decimal places as
// the scale has powers of ten (12.5 at 100: 1250); 0 when the text holds no
// digit or the number does not fit 31 bits.
LONG UiParseDecimalText(const WCHAR* text, INT scale, SettingContext* ctx);
// The same, telling an overflow apart from a zero.
LONG UiParseDecimalTextChecked(const WCHAR* text, INT scale, BOOL commaDecimal, BOOL* overflow);

// Text edits (kinds 61, 62).
LRESULT UiFillTextEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshTextEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTextEditCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          WPARAM wParam, LPARAM lParam);

// Numeric edits (kind 63).
LRESULT UiFillNumericEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshNumericEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiNumericEditCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             WPARAM wParam, LPARAM lParam);
LRESULT UiNumericEditMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);

// Spins (kinds 23, 81), scroll and painted sliders (82, 84), trackbar (85).
LRESULT UiFillSpin(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshSpin(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiSpinMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam);
LRESULT UiFillSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshScrollSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshPaintedSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control);
// WM_LBUTTONDOWN on a painted slider comes from the window procedure with
// an out-slot (HWND*) for the pressed-arrow pop-up in place of the page;
// the caller destroys the pop-up.
LRESULT UiSliderMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
void UiPaintSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control, BOOL reversed);
LRESULT UiFillTrackBar(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshTrackBar(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTrackBarMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam);

// Tab (kind 104) and tree (kind 105) controls.
LRESULT UiFillTabControl(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTabControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
// Hides the controls of every other tab and shows those of the tab; the
// number of controls of that tab (0 without tab data).
INT UiShowTabPage(PageRecord* page, ControlRecord* control, INT index);
LRESULT UiFillTreeControl(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTreeControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
