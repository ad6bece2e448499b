// The edit, slider, spin, trackbar, tab and tree kinds until they are
// built: every handler answers as a kind with nothing to do.

#include "ui/ui_control_kinds2.h"

LRESULT UiFillTextEdit(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiRefreshTextEdit(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiTextEditCommand(SettingContext*, PageRecord*, ControlRecord*, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiFillNumericEdit(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiRefreshNumericEdit(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiNumericEditCommand(SettingContext*, PageRecord*, ControlRecord*, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiNumericEditMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiFillSpin(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiRefreshSpin(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiSpinMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiFillSlider(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiRefreshScrollSlider(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiRefreshPaintedSlider(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiSliderMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiFillTrackBar(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiRefreshTrackBar(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiTrackBarMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
void UiPaintSlider(SettingContext*, PageRecord*, ControlRecord*, BOOL) {}
LRESULT UiFillTabControl(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiTabControlMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
LRESULT UiFillTreeControl(SettingContext*, PageRecord*, ControlRecord*) {
    return 0;
}
LRESULT UiTreeControlMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
