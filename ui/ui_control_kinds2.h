// Handlers of the edit, slider, spin, trackbar, tab and tree kinds, which
// the kind table calls.
#pragma once

#include "platform/window.h"
#include "settings/setting_context.h"

// Text edits (kinds 61, 62) and numeric edits (kind 63).
LRESULT UiFillTextEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshTextEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTextEditCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          WPARAM wParam, LPARAM lParam);
LRESULT UiFillNumericEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshNumericEdit(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiNumericEditCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             WPARAM wParam, LPARAM lParam);
LRESULT UiNumericEditMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);

// Spins (kinds 23, 81), sliders (82, 84) and the trackbar (85).
LRESULT UiFillSpin(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshSpin(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiSpinMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam);
LRESULT UiFillSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshScrollSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshPaintedSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control);
// A press on a painted slider (WM_LBUTTONDOWN) is passed with an out-slot
// for the pop-up window (HWND*) in place of the page.
LRESULT UiSliderMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
LRESULT UiFillTrackBar(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshTrackBar(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTrackBarMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam);
// Paints a kind-84 slider, reversed or not.
void UiPaintSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control, BOOL reversed);

// Tab (kind 104) and tree (kind 105) controls.
LRESULT UiFillTabControl(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTabControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiFillTreeControl(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiTreeControlMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
