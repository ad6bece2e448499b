// The control-kind table: each kind's handlers in the slots click, fill,
// refresh, command and message, and its window procedure; the kind data
// records the kinds read; the option walk the handlers share.

#include "ui/ui_control_kinds.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/option_lists.h"
#include "ui/ui_control_kinds2_impl.h"
#include "uicommon/ui_control_binding.h"

namespace {

constexpr WNDPROC kShared = UiControlWndProc;
constexpr WNDPROC kButton = UiOwnerButtonWndProc;

// The kinds with no control of their own (5, 6, 44-46, 64, 65, 83, 101,
// 102) show a value text like kind 1.
constexpr ControlKindRecord ValueText(std::uint64_t kind) {
    return {kind, nullptr, nullptr, UiRefreshValueText, nullptr, nullptr, kShared};
}

const ControlKindRecord kKinds[kControlKindCount] = {
    ValueText(1),
    {2, UiCycleControlValue, nullptr, UiInvalidateControl, nullptr, nullptr, kShared},
    {3, UiCycleControlValue, nullptr, UiRefreshValueIcon, nullptr, nullptr, kShared},
    ValueText(4),
    ValueText(5),
    ValueText(6),
    {21, nullptr, UiFillOwnerButton, UiRefreshValueText, UiOwnerButtonCommand, UiOwnerButtonMessage,
     kButton},
    {22, UiCheckBoxClick, nullptr, UiRefreshCheckBox, UiCheckBoxCommand, nullptr, kShared},
    {23, nullptr, UiFillSpin, UiRefreshSpin, nullptr, UiSpinMessage, kShared},
    {24, nullptr, UiFillDualLabelButton, UiRefreshValueText, UiOwnerButtonCommand,
     UiOwnerButtonMessage, kButton},
    {41, UiRadioButtonClick, nullptr, UiRefreshRadioButton, UiRadioButtonCommand, nullptr, kShared},
    {42, nullptr, UiFillOptionList, UiSelectListValue, UiOptionListCommand, nullptr, kShared},
    {43, nullptr, UiFillComboOptions, UiSelectComboValue, UiComboCommand, nullptr, kShared},
    ValueText(44),
    ValueText(45),
    ValueText(46),
    {47, nullptr, UiFillIconList, nullptr, UiOptionListCommand, UiIconListMessage, kShared},
    {48, nullptr, UiFillComboOptions, UiRefreshIconCombo, UiComboCommand, UiIconComboMessage,
     kShared},
    {49, nullptr, UiFillIconList, nullptr, UiOptionListCommand, UiCheckListMessage, kShared},
    {50, nullptr, UiFillPresetList, nullptr, UiPresetListCommand, UiPresetListMessage, kShared},
    {61, nullptr, UiFillTextEdit, UiRefreshTextEdit, UiTextEditCommand, nullptr, kShared},
    {62, nullptr, UiFillTextEdit, UiRefreshTextEdit, UiTextEditCommand, nullptr, kShared},
    {63, nullptr, UiFillNumericEdit, UiRefreshNumericEdit, UiNumericEditCommand,
     UiNumericEditMessage, kShared},
    ValueText(64),
    ValueText(65),
    {81, nullptr, UiFillSpin, UiRefreshSpin, nullptr, UiSpinMessage, kShared},
    {82, nullptr, UiFillSlider, UiRefreshScrollSlider, nullptr, UiSliderMessage, kShared},
    ValueText(83),
    {84, nullptr, UiFillSlider, UiRefreshPaintedSlider, nullptr, UiSliderMessage, kShared},
    {85, nullptr, UiFillTrackBar, UiRefreshTrackBar, nullptr, UiTrackBarMessage, kShared},
    ValueText(101),
    ValueText(102),
    {104, nullptr, UiFillTabControl, nullptr, nullptr, UiTabControlMessage, kShared},
    {105, nullptr, UiFillTreeControl, nullptr, nullptr, UiTreeControlMessage, kShared},
};

} // namespace

const ControlKindRecord* UiControlKindTable() {
    return kKinds;
}

const KindStepData* UiGetStepData(const ControlRecord* control) {
    if (control == nullptr || control->kind != 21) {
        return nullptr;
    }
    return reinterpret_cast<const KindStepData*>(UiGetControlExtra(control, kKindDataSteps));
}

const KindListData* UiGetListData(const ControlRecord* control) {
    return reinterpret_cast<const KindListData*>(UiGetControlExtra(control, kKindDataList));
}

const KindDualLabelData* UiGetDualLabelData(const ControlRecord* control) {
    return reinterpret_cast<const KindDualLabelData*>(
        UiGetControlExtra(control, kKindDataDualLabel));
}

WORD UiNodeType(const ItemNode* node) {
    return node != nullptr ? static_cast<WORD>(DscGetNodeTypeWord(node) & 0xFF) : 0;
}

bool UiNodeHasOptions(const ItemNode* node) {
    return node != nullptr && DscLoadRef(reinterpret_cast<const BYTE*>(node), 24) != nullptr;
}

bool UiNodeNumeric(const ItemNode* node, NumericRecord* out) {
    return UiNodeType(node) == kOptionNodeNumber &&
           DscNodeView{reinterpret_cast<const BYTE*>(node)}.numericRecord(out);
}

bool UiNodeString(const ItemNode* node, StringRecord* out) {
    return UiNodeType(node) == kOptionNodeString &&
           DscNodeView{reinterpret_cast<const BYTE*>(node)}.stringRecord(out);
}

const void* UiNextOptionOf(const ItemNode* node, const void* option) {
    return StgNextOption(node, option);
}

bool UiIsOptionAllowed(SettingContext* ctx, const ItemNode* node, const void* option,
                       DWORD* value) {
    const OptionRuleRecord* rules = nullptr;
    const DWORD v = StgGetOptionValue(node, option, &rules);
    if (value != nullptr) {
        *value = v;
    }
    return rules == nullptr || DscIsOptionExcluded(node, static_cast<WORD>(v), ctx) == 0;
}
