// The control-kind table: each kind's handlers in the slots click, fill,
// refresh, command and message, and its window procedure; the kind data
// records the kinds read; the option walk the handlers share.

#include "ui/ui_control_kinds.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "settings/page_ids.h"
#include "ui/ui_control_kind_handlers.h"
#include "uicommon/ui_control_binding.h"

namespace {

constexpr WNDPROC kShared = UiControlWndProc;
constexpr WNDPROC kButton = UiOwnerButtonWndProc;

// The kinds with no control of their own (5, 6, 44-46, 64, 65, 83, 101,
// 102) show a value text like a ValueText control.
constexpr ControlKindRecord ValueText(std::uint64_t kind) {
    return {kind, nullptr, nullptr, UiRefreshValueText, nullptr, nullptr, kShared};
}

const ControlKindRecord kKinds[kControlKindCount] = {
    ValueText(KindId(ControlKind::ValueText)),
    {KindId(ControlKind::ValuePicture), UiCycleControlValue, nullptr, UiInvalidateControl, nullptr,
     nullptr, kShared},
    {KindId(ControlKind::ValueIcon), UiCycleControlValue, nullptr, UiRefreshValueIcon, nullptr,
     nullptr, kShared},
    ValueText(KindId(ControlKind::GroupFrame)),
    ValueText(KindId(ControlKind::ValueText5)),
    ValueText(KindId(ControlKind::ValueText6)),
    {KindId(ControlKind::OwnerButton), nullptr, UiFillOwnerButton, UiRefreshValueText,
     UiOwnerButtonCommand, UiOwnerButtonMessage, kButton},
    {KindId(ControlKind::CheckBox), UiCheckBoxClick, nullptr, UiRefreshCheckBox, UiCheckBoxCommand,
     nullptr, kShared},
    {KindId(ControlKind::Spin), nullptr, UiFillSpin, UiRefreshSpin, nullptr, UiSpinMessage,
     kShared},
    {KindId(ControlKind::DualLabelButton), nullptr, UiFillDualLabelButton, UiRefreshValueText,
     UiOwnerButtonCommand, UiOwnerButtonMessage, kButton},
    {KindId(ControlKind::RadioButton), UiRadioButtonClick, nullptr, UiRefreshRadioButton,
     UiRadioButtonCommand, nullptr, kShared},
    {KindId(ControlKind::OptionList), nullptr, UiFillOptionList, UiSelectListValue,
     UiOptionListCommand, nullptr, kShared},
    {KindId(ControlKind::OptionCombo), nullptr, UiFillComboOptions, UiSelectComboValue,
     UiComboCommand, nullptr, kShared},
    ValueText(KindId(ControlKind::ChoiceText44)),
    ValueText(KindId(ControlKind::ChoiceText45)),
    ValueText(KindId(ControlKind::ChoiceText46)),
    {KindId(ControlKind::IconList), nullptr, UiFillIconList, UiRefreshIconList, UiOptionListCommand,
     UiIconListMessage, kShared},
    {KindId(ControlKind::IconCombo), nullptr, UiFillComboOptions, UiRefreshIconCombo,
     UiComboCommand, UiIconComboMessage, kShared},
    {KindId(ControlKind::CheckList), nullptr, UiFillIconList, nullptr, UiOptionListCommand,
     UiCheckListMessage, kShared},
    {KindId(ControlKind::PresetList), nullptr, UiFillPresetList, nullptr, UiPresetListCommand,
     UiPresetListMessage, kShared},
    {KindId(ControlKind::TextEdit), nullptr, UiFillTextEdit, UiRefreshTextEdit, UiTextEditCommand,
     nullptr, kShared},
    {KindId(ControlKind::TextEdit62), nullptr, UiFillTextEdit, UiRefreshTextEdit, UiTextEditCommand,
     nullptr, kShared},
    {KindId(ControlKind::NumericEdit), nullptr, UiFillNumericEdit, UiRefreshNumericEdit,
     UiNumericEditCommand, UiNumericEditMessage, kShared},
    ValueText(KindId(ControlKind::EditText64)),
    ValueText(KindId(ControlKind::EditText65)),
    {KindId(ControlKind::SpinScroll), nullptr, UiFillSpin, UiRefreshSpin, nullptr, UiSpinMessage,
     kShared},
    {KindId(ControlKind::ScrollSlider), nullptr, UiFillSlider, UiRefreshScrollSlider, nullptr,
     UiSliderMessage, kShared},
    ValueText(KindId(ControlKind::SliderText83)),
    {KindId(ControlKind::PaintedSlider), nullptr, UiFillSlider, UiRefreshPaintedSlider, nullptr,
     UiSliderMessage, kShared},
    {KindId(ControlKind::TrackBar), nullptr, UiFillTrackBar, UiRefreshTrackBar, nullptr,
     UiTrackBarMessage, kShared},
    ValueText(KindId(ControlKind::PanelText101)),
    ValueText(KindId(ControlKind::PanelText102)),
    {KindId(ControlKind::Tab), nullptr, UiFillTabControl, nullptr, nullptr, UiTabControlMessage,
     kShared},
    {KindId(ControlKind::Tree), nullptr, UiFillTreeControl, nullptr, nullptr, UiTreeControlMessage,
     kShared},
};

} // namespace

const ControlKindRecord* UiControlKindTable() {
    return kKinds;
}

const KindStepData* UiGetStepData(const ControlRecord* control) {
    if (control == nullptr || control->kind != KindId(ControlKind::OwnerButton)) {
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
