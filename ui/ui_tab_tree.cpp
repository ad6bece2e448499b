// Tab controls that show one group of the page's controls at a time, and
// the tree that lists every page of the context with its controls' values.

#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/text_convert.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_kind_handlers.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

#include <string>

namespace {

// Tab data: the type word, the tab count and the tabs; each tab a label
// string id and the ids of the controls on it.
struct TabRecord {
    std::uint16_t labelId;
    std::int16_t controlCount;
    const std::uint16_t* controls;
};
struct TabData {
    std::uint16_t type;
    std::int16_t tabCount;
    const TabRecord* tabs;
};

const TabData* ReadTabData(const ControlRecord* control) {
    const std::uint16_t* data = UiGetControlExtra(control, kKindDataTabs);
    if (data == nullptr)
        return nullptr;
    const auto* tabs = reinterpret_cast<const TabData*>(data);
    return tabs->tabs != nullptr && tabs->tabCount > 0 ? tabs : nullptr;
}

void ShowTab(HWND pageWindow, const TabRecord& tab, INT command) {
    if (tab.controls == nullptr)
        return;
    for (std::int16_t i = 0; i < tab.controlCount; ++i) {
        HWND child = GetDlgItem(pageWindow, tab.controls[i]);
        if (child != nullptr)
            ShowWindow(child, command);
    }
}

} // namespace

INT UiShowTabPage(PageRecord* page, ControlRecord* control, INT index) {
    const TabData* data = ReadTabData(control);
    if (data == nullptr || page == nullptr || page->hwnd == nullptr)
        return 0;
    for (INT i = 0; i < data->tabCount; ++i)
        if (i != index)
            ShowTab(page->hwnd, data->tabs[i], SW_HIDE);
    if (index < 0 || index >= data->tabCount)
        return 0;
    ShowTab(page->hwnd, data->tabs[index], SW_SHOW);
    return data->tabs[index].controlCount;
}

LRESULT UiFillTabControl(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (const TabData* data = ReadTabData(control); data != nullptr && control->hwnd != nullptr) {
        for (INT i = 0; i < data->tabCount; ++i) {
            UiLoadString(ctx, TextIdFromNumber(data->tabs[i].labelId), ctx->work->workText,
                         kUiTextChars, TRUE);
            TCITEMW item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = ctx->work->workText;
            item.lParam = reinterpret_cast<LPARAM>(ctx);
            SendMessageW(control->hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    UiShowTabPage(page, control, 0);
    return 0;
}

LRESULT UiTabControlMessage(SettingContext*, PageRecord* page, ControlRecord* control, UINT message,
                            WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY || lParam == 0 || control->hwnd == nullptr)
        return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (static_cast<INT>(header->code) == TCN_SELCHANGE)
        UiShowTabPage(page, control,
                      static_cast<INT>(SendMessageW(control->hwnd, TCM_GETCURSEL, 0, 0)));
    return 0;
}

LRESULT UiFillTreeControl(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (control->hwnd == nullptr)
        return 0;
    SendMessageW(control->hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (std::size_t p = 0; p < ctx->pages.count; ++p) {
        const PageRecord& page = ctx->pages.first[p];
        WCHAR name[kUiTextChars] = {};
        if (page.name != nullptr)
            StgAnsiToWide(name, page.name, kUiTextChars);
        TVINSERTSTRUCTW insert{};
        insert.hParent = nullptr;
        insert.hInsertAfter = TVI_ROOT;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = name;
        insert.item.lParam = reinterpret_cast<LPARAM>(ctx);
        auto parent = reinterpret_cast<HTREEITEM>(
            SendMessageW(control->hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        for (std::int16_t c = 0; c < page.controlCount; ++c) {
            const ControlRecord& entry = page.controls[c];
            const SymbolRecord* symbol = StgFindSymbolById(SymbolOf(entry));
            std::u16string text;
            if (symbol == nullptr || symbol->name == nullptr) {
                text = u"none";
            } else {
                WCHAR symbolName[kUiTextChars] = {};
                StgAnsiToWide(symbolName, symbol->name, kUiTextChars);
                WCHAR value[32] = {};
                const UiFormatArg arg{nullptr,
                                      static_cast<long long>(StgGetControlOption(ctx, &entry))};
                UiFormatText(value, 32, u"\xFF1A%d", &arg, 1);
                text = std::u16string(symbolName) + value;
            }
            TVINSERTSTRUCTW child{};
            child.hParent = parent;
            child.hInsertAfter = TVI_LAST;
            child.item.mask = TVIF_TEXT | TVIF_PARAM;
            child.item.pszText = text.data();
            child.item.lParam = reinterpret_cast<LPARAM>(ctx);
            SendMessageW(control->hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&child));
        }
    }
    return 0;
}

LRESULT UiTreeControlMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}
