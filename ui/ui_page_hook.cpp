// The built-in page hook and the refresh lists.

#include "ui/ui_page_hook.h"

#include <cstdlib>
#include <span>

#include "config/cfg_preset_list.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_validate.h"
#include "settings/neighbour_services.h"
#include "settings/option_lists.h"
#include "settings/page_ids.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr INT kPageCaptionChars = 1025;

constexpr UiControlRef kTrayCombos[] = {{1001, 2007}, {1002, 2007}, {0, 0}};
constexpr UiControlRef kPaperSizeCombos[] = {
    {1001, 2017}, {1001, 2023}, {1002, 2017}, {1002, 2053}, {0, 0}};
constexpr UiControlRef kOutputCombos[] = {{1001, 2011}, {1002, 2066}, {0, 0}};
constexpr UiControlRef kNupDuplexLists[] = {{1003, 2085}, {1003, 2087}, {0, 0}};
constexpr UiControlRef kPresetControls[] = {
    {1007, 2139}, {1001, 2001}, {1002, 2036}, {1002, 2388}, {1003, 2078}, {1003, 2389},
    {1004, 2095}, {1004, 2390}, {4016, 2921}, {4016, 2924}, {4030, 3112}, {4030, 3113},
    {1005, 2109}, {1005, 2391}, {1042, 2713}, {1042, 2733}, {0, 0},
};

ControlRecord* OnPage(SettingContext* ctx, PageRecord* page, WORD controlId) {
    return StgFindControl(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page,
                          controlId);
}

// The control of an open page, or null.
ControlRecord* OpenControl(SettingContext* ctx, const UiControlRef& ref, PageRecord** page) {
    *page = StgFindPage(StgPagesOf(ctx), ref.pageId);
    if (*page == nullptr || (*page)->hwnd == nullptr) {
        return nullptr;
    }
    return OnPage(ctx, *page, ref.controlId);
}

void SetCaption(SettingContext* ctx, PageRecord* page, WORD controlId, DWORD stringId) {
    auto* text = static_cast<WCHAR*>(std::calloc(kPageCaptionChars, sizeof(WCHAR)));
    if (text == nullptr) {
        return;
    }
    UiLoadString(ctx, stringId, text, kPageCaptionChars, TRUE);
    SetWindowTextW(GetDlgItem(page->hwnd, controlId), text);
    std::free(text);
}

} // namespace

LRESULT UiBuiltinPageHook(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message) {
    if (ctx == nullptr || page == nullptr || control != nullptr || message != WM_INITDIALOG) {
        return 0;
    }
    if (page->pageId == PageId(UiPage::ZPD_IDD_EDIT)) {
        const ControlRecord* mode = OnPage(ctx, page, 2407);
        if (mode != nullptr && StgComputeControlHide(ctx, mode->ruleNode, mode->controlId) == 0) {
            SetCaption(ctx, page, 2088, 563);
        }
        SetCaption(ctx, page, 2082, 13500);
    } else if (page->pageId == PageId(UiPage::ZPD_IDD_DIALOG_OPTION)) {
        const bool feed =
            StgGetItem(ctx, SettingItem::zdmMachineTypeFeed) != 0; // zdmMachineTypeFeed
        if (OnPage(ctx, page, 2173) != nullptr) {
            SetCaption(ctx, page, 2173, feed ? 13724 : 13725);
        }
        if (OnPage(ctx, page, 2175) != nullptr) {
            SetCaption(ctx, page, 2175, feed ? 13725 : 13724);
        }
    }
    return 0;
}

void UiRefreshControlList(SettingContext* ctx, const UiControlRef* list) {
    if (ctx == nullptr || list == nullptr) {
        return;
    }
    for (const UiControlRef* ref = list; ref->pageId != 0; ++ref) {
        PageRecord* page = nullptr;
        if (ControlRecord* control = OpenControl(ctx, *ref, &page)) {
            UiFillControl(ctx, page, control);
        }
    }
}

void UiRefreshTrayCombos(SettingContext* ctx) {
    UiRefreshControlList(ctx, kTrayCombos);
}
void UiRefreshPaperSizeCombos(SettingContext* ctx) {
    UiRefreshControlList(ctx, kPaperSizeCombos);
}
void UiRefreshOutputCombos(SettingContext* ctx) {
    UiRefreshControlList(ctx, kOutputCombos);
}
void UiRefreshNupDuplexLists(SettingContext* ctx) {
    UiRefreshControlList(ctx, kNupDuplexLists);
}

void UiRefreshPresetControls(SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    for (std::size_t i = 0; kPresetControls[i].pageId != 0; ++i) {
        PageRecord* page = nullptr;
        ControlRecord* control = OpenControl(ctx, kPresetControls[i], &page);
        if (control == nullptr) {
            continue;
        }
        if (i < 2 &&
            StgGetControlOption(ctx, control) - kCfgFirstPresetOption >= CfgGetPresetCount(ctx)) {
            StgSetControlOption(ctx, control, kCfgFirstPresetOption);
        }
        UiFillControl(ctx, page, control);
    }
}

void UiRefreshWatermarkList(SettingContext* ctx) {
    if (ctx == nullptr || StgGetWatermarkIdIfOn(ctx) == -1) {
        return;
    }
    PageRecord* page = StgFindPage(StgPagesOf(ctx), 1003);
    ControlRecord* list = page != nullptr ? OnPage(ctx, page, 2089) : nullptr;
    if (list == nullptr) {
        return;
    }
    if (list->hwnd != nullptr) {
        SendMessageW(list->hwnd, CB_RESETCONTENT, 0, 0);
    }
    UiFillControl(ctx, page, list);
}
