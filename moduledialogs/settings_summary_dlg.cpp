// The summary controls' window text: rebuilt at every paint and set only
// when it changed.
#include "modules/settings_summary.h"

#include "moduledialogs/module_dialogs.h"
#include "settings/item_access.h"

#include <memory>
#include <new>

namespace {

bool HasStorage(const ItemRecord* item) {
    return item != nullptr &&
           StgDescriptorArea(static_cast<ValueDescriptor>(item->descriptor)) != 0;
}

bool Same(const WCHAR* a, const WCHAR* b) {
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

} // namespace

void FmBuildStatusText(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr) {
        return;
    }
    const SummaryList* list = FmGetSummaryList(control);
    const INT capacity = list != nullptr ? kFmSummaryChars : kFmPlainTextChars;
    std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[capacity]());
    std::unique_ptr<WCHAR[]> present(new (std::nothrow) WCHAR[capacity]());
    if (text == nullptr || present == nullptr) {
        return;
    }
    if (control->hwnd != nullptr) {
        GetWindowTextW(control->hwnd, present.get(), capacity);
    }
    if (list != nullptr) {
        FmComposeStatusText(ctx, list, text.get(), capacity);
    } else if (HasStorage(control->item) && capacity >= static_cast<INT>(kTextBufferChars)) {
        StgGetItemText(ctx, control->item, text.get());
    } else {
        for (INT i = 0; i < capacity && present[i] != 0; ++i) {
            text[i] = present[i];
        }
    }
    text[capacity - 1] = 0;
    if (control->hwnd == nullptr) {
        return;
    }
    if ((static_cast<DWORD>(GetWindowLongW(control->hwnd, GWL_STYLE)) & ES_MULTILINE) != 0) {
        FmExpandLineBreaks(text.get(), capacity);
    }
    if (!Same(text.get(), present.get())) {
        SetWindowTextW(control->hwnd, text.get());
    }
}

INT FmStatusTextOnPaint(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                        WPARAM) {
    if (control != nullptr && control->controlId == kFmStatusControl && message == WM_PAINT) {
        FmBuildStatusText(ctx, page, control);
    }
    return 0;
}

INT FmStatusTextOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM, void*) {
    if (page == nullptr || PageOf(*page) != kFmStatusPage) {
        return 0;
    }
    return FmStatusTextOnPaint(ctx, page, control, message, wParam);
}
