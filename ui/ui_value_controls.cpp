// Value texts, pictures and icons: controls that show the current option
// of their item and, for pictures and icons, step to the next allowed
// option when clicked.

#include <array>

#include "description/option_lists.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/paper_rules.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_control_kinds.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr SettingItem kItemPaperSize = SettingItem::dmPaperSize;
// The option a value label names: the print size "same as the paper" is
// named by the paper it is the same as.
LONG_PTR LabelOption(SettingContext* ctx, const ControlRecord* control) {
    if (control->item->id == ItemId(SettingItem::zdmOutPaperSize) &&
        StgGetItem(ctx, SettingItem::zdmOutPaperSize) ==
            static_cast<LONG_PTR>(kOutPaperSameAsSource)) {
        return StgGetItemOption(ctx, kItemPaperSize);
    }
    return StgReadOption(ctx, control->item);
}

} // namespace

LRESULT UiRefreshValueText(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (ctx != nullptr && control != nullptr && page != nullptr && control->ruleNode == nullptr &&
        control->item != nullptr && control->hwnd != nullptr &&
        UiValueLabelItem(PageOf(*page), ControlOf(*control))) {
        std::array<WCHAR, kTextBufferChars> text{};
        UiLoadString(ctx, TextIdFromOption(LabelOption(ctx, control)), text.data(),
                     static_cast<INT>(text.size()), TRUE);
        SetWindowTextW(control->hwnd, text.data());
        return 0;
    }
    if (ctx == nullptr || control == nullptr || control->ruleNode == nullptr) {
        return 0;
    }
    const LONG_PTR value = control->item != nullptr ? StgReadOption(ctx, control->item) : 0;
    UiForEachAllowedOption(ctx, control->ruleNode, [&](DWORD option) {
        std::array<WCHAR, kTextBufferChars> format{};
        UiLoadString(ctx, TextIdFromNumber(option), format.data(), static_cast<INT>(format.size()),
                     TRUE);
        if (format[0] != 0) {
            std::array<WCHAR, kTextBufferChars> text{};
            const UiFormatArg arg{nullptr, static_cast<long long>(value)};
            UiFormatText(text.data(), text.size(), format.data(), &arg, 1);
            if (control->hwnd != nullptr) {
                SetWindowTextW(control->hwnd, text.data());
            }
        }
        return true;
    });
    return 0;
}

LRESULT UiInvalidateControl(SettingContext*, PageRecord*, ControlRecord* control) {
    if (control != nullptr && control->hwnd != nullptr) {
        InvalidateRect(control->hwnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT UiRefreshValueIcon(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr || control->ruleNode == nullptr) {
        return 0;
    }
    const bool pickOne = UiNodeType(control->ruleNode) == kOptionNodePickOne;
    const bool currentOnly = pickOne && control->buddyId == 0;
    const LONG_PTR current = control->item != nullptr ? StgReadOption(ctx, control->item) : -1;
    UiForEachAllowedOption(ctx, control->ruleNode, [&](DWORD option) {
        if (currentOnly && static_cast<LONG_PTR>(option) != current) {
            return true;
        }
        UiDrawControlIcon(ctx, control->hwnd, option);
        return !pickOne;
    });
    return 0;
}

LRESULT UiCycleControlValue(SettingContext* ctx, PageRecord*, ControlRecord* control, UINT, WPARAM,
                            LPARAM) {
    if (ctx == nullptr || control == nullptr || control->ruleNode == nullptr ||
        control->item == nullptr) {
        return 0;
    }
    const ItemNode* node = control->ruleNode;
    const LONG_PTR current = StgReadOption(ctx, control->item);
    const void* at = nullptr;
    for (const void* o = UiNextOptionOf(node, nullptr); o != nullptr; o = UiNextOptionOf(node, o)) {
        if (static_cast<LONG_PTR>(StgGetOptionValue(node, o, nullptr)) == current) {
            at = o;
            break;
        }
    }
    if (at == nullptr) {
        return 0;
    }
    auto firstAllowed = [&](const void* from) -> DWORD {
        for (const void* o = from; o != nullptr; o = UiNextOptionOf(node, o)) {
            DWORD value = 0;
            if (UiIsOptionAllowed(ctx, node, o, &value) && value != 0) {
                return value;
            }
        }
        return 0;
    };
    DWORD next = firstAllowed(UiNextOptionOf(node, at));
    if (next == 0) {
        next = firstAllowed(UiNextOptionOf(node, nullptr));
    }
    if (next == 0) {
        return 0;
    }
    StgWriteOption(ctx, control->item, static_cast<LONG_PTR>(next));
    return 1;
}
