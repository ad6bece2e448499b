// The control kinds of the pages: what each kind is, the handlers in its
// slots, and the window procedures the engine subclasses controls with.
#pragma once

#include "description/desc_records.h"
#include "platform/user/window.h"
#include "settings/fm_events.h"
#include "settings/setting_context.h"
#include "settings/text_ids.h"
#include "ui/ui_control_dispatch.h"
#include "uicommon/ui_kind_data.h"

// The table of the 34 kinds, in the order the kinds are listed.
const ControlKindRecord* UiControlKindTable();

// The kind data of the type, or null.
const KindStepData* UiGetStepData(const ControlRecord* control);
const KindListData* UiGetListData(const ControlRecord* control);
const KindDualLabelData* UiGetDualLabelData(const ControlRecord* control);

// The auto-repeat message: wParam non-zero starts the loop, 0 ends it.
inline constexpr UINT kUiAutoRepeat = WM_APP + 2;
// Window timer of an auto-repeat button, and its period.
inline constexpr UINT_PTR kUiAutoRepeatTimer = 2;
inline constexpr UINT kUiAutoRepeatPeriod = 100;
// Module events of the window procedure: a numeric edit stepped by an
// arrow key, and the question whether a painted slider runs reversed.
inline constexpr DWORD kModuleEventNumericStep = kFmEventNumericStep;
inline constexpr DWORD kModuleEventSliderReversed = kFmEventSliderReversed;
// Event raised after a drop-down choice stood.
inline constexpr DWORD kModuleEventComboChanged = kFmEventComboChanged;

using ControlValueEvent = FmControlValueArgs;

// The window procedures: the shared one, and the one of kinds 21 and 24.
LRESULT UiControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiOwnerButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when a numeric edit takes the character: a digit, backspace or the
// decimal separator of the interface language.  The whole UTF-16 unit is
// tested.
BOOL UiFilterNumericKey(SettingContext* ctx, WCHAR character);
// 1 when a text edit bound to the control takes the character.
BOOL UiFilterTextKey(SettingContext* ctx, ControlRecord* control, WCHAR character);
// The notice of a character a numeric edit refuses: digits only, or digits
// and the decimal separator where its number has decimal places.
TextId UiNumericKeyNotice(const ControlRecord* control);
// The notice string of a character the control's description does not
// allow (its string kind: Numeric, ASCII); empty when the kind allows it.
// Control characters (backspace, the editing keys) are always allowed.
std::optional<TextId> UiTextKeyRefusal(const ControlRecord* control, WCHAR character);

// Walks the allowed options of the control's node in list order up to the
// first value 0; the callback answers false to stop.
template <typename F> void UiForEachAllowedOption(SettingContext* ctx, const ItemNode* node, F f);
bool UiIsOptionAllowed(SettingContext* ctx, const ItemNode* node, const void* option, DWORD* value);
// Fields of a description node, read without trusting the image's
// alignment: the type (low byte of the type word), and copies of a
// Numeric or String node's record (false when the node has none).
WORD UiNodeType(const ItemNode* node);
bool UiNodeHasOptions(const ItemNode* node);
bool UiNodeNumeric(const ItemNode* node, NumericRecord* out);
bool UiNodeString(const ItemNode* node, StringRecord* out);
const void* UiNextOptionOf(const ItemNode* node, const void* option);

template <typename F> void UiForEachAllowedOption(SettingContext* ctx, const ItemNode* node, F f) {
    if (node == nullptr) {
        return;
    }
    for (const void* o = UiNextOptionOf(node, nullptr); o != nullptr; o = UiNextOptionOf(node, o)) {
        DWORD value = 0;
        const bool allowed = UiIsOptionAllowed(ctx, node, o, &value);
        if (value == 0) {
            return;
        }
        if (allowed && !f(value)) {
            return;
        }
    }
}

// Value, picture and icon controls; buttons, check boxes, radio buttons.
LRESULT UiRefreshValueText(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiInvalidateControl(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshValueIcon(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiCycleControlValue(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiFillOwnerButton(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiFillDualLabelButton(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiOwnerButtonCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             WPARAM wParam, LPARAM lParam);
LRESULT UiOwnerButtonMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiStepRepeatTargets(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshCheckBox(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiCheckBoxCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          WPARAM wParam, LPARAM lParam);
LRESULT UiCheckBoxClick(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);
LRESULT UiRefreshRadioButton(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRadioButtonCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             WPARAM wParam, LPARAM lParam);
LRESULT UiRadioButtonClick(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam);

// Option lists and drop-down lists.
LRESULT UiFillOptionList(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiFillComboOptions(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiFillIconList(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiFillPresetList(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiSelectListValue(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiSelectComboValue(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshIconCombo(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiRefreshIconList(SettingContext* ctx, PageRecord* page, ControlRecord* control);
LRESULT UiOptionListCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            WPARAM wParam, LPARAM lParam);
LRESULT UiComboCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control, WPARAM wParam,
                       LPARAM lParam);
LRESULT UiPresetListCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            WPARAM wParam, LPARAM lParam);
LRESULT UiIconListMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiIconComboMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiCheckListMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiPresetListMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
