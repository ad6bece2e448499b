// The numeric option of a control's description node and the length
// conversions the numeric controls share.
#pragma once

#include "description/desc_image.h"
#include "settings/item_access.h"
#include "settings/ui_control_state.h"
#include "settings/units.h"

// Control flag: the value is a length shown in the display unit.
inline constexpr std::uint32_t kControlLength = 0x80000000;

inline bool UiNumericOption(const ControlRecord* control, NumericRecord* out) {
    if (control == nullptr || control->ruleNode == nullptr)
        return false;
    return DscNodeView{reinterpret_cast<const BYTE*>(control->ruleNode)}.numericRecord(out);
}
inline bool UiStringOption(const ControlRecord* control, StringRecord* out) {
    if (control == nullptr || control->ruleNode == nullptr)
        return false;
    return DscNodeView{reinterpret_cast<const BYTE*>(control->ruleNode)}.stringRecord(out);
}
// A length: the control says so, or its item carries the length mark the
// model fix-up gives the length items.
inline bool UiIsLengthControl(const ControlRecord* control) {
    return (control->flags & kControlLength) != 0 ||
           (control->item != nullptr && (control->item->notifyMask & kNotifyDisplayLength) != 0);
}
// The scale of a length in the display unit: 0.1 mm or 0.01 inch.
inline INT UiLengthScale(SettingContext* ctx) {
    return StgIsMetricDisplay(ctx) ? 10 : 100;
}
inline LONG UiToDisplay(SettingContext* ctx, LONG_PTR value) {
    return static_cast<LONG>(StgItemToDisplay(ctx, static_cast<LONG>(value)));
}
inline LONG UiToItem(SettingContext* ctx, LONG value) {
    return static_cast<LONG>(StgDisplayToItem(ctx, value));
}
inline bool UiHasStorage(const ItemRecord* item) {
    return item != nullptr &&
           StgDescriptorArea(static_cast<ValueDescriptor>(item->descriptor)) != 0;
}
inline DWORD UiItemType(const ItemRecord* item) {
    return StgDescriptorType(static_cast<ValueDescriptor>(item->descriptor));
}
inline DWORD UiItemSize(const ItemRecord* item) {
    return StgDescriptorSize(static_cast<ValueDescriptor>(item->descriptor));
}
inline bool UiItemJustChanged(const ItemRecord* item) {
    return item != nullptr && (item->flags & kItemChangeMark) == 1;
}
