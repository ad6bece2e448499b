// The built-in page hook and the refresh lists.

#include "ui/ui_page_hook.h"

#include <cstdlib>
#include <span>

#include "config/cfg_preset_list.h"
#include "description/item_validate.h"
#include "description/option_lists.h"
#include "modules/fm_table.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr INT kPageCaptionChars = 1025;

constexpr UiControlRef kTrayCombos[] = {
    {UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_CHOICE_SOURCETRAY},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_PRESET_CHOICE_SOURCETRAY}};
constexpr UiControlRef kPaperSizeCombos[] = {
    {UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_CHOICE_PAPERSIZE},
    {UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_CHOICE_PRINTSIZE},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_PRESET_CHOICE_PAPERSIZE},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_CHOICE_PRINTSIZE}};
constexpr UiControlRef kOutputCombos[] = {
    {UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_CHOICE_OUTPUT},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_CHOICE_OUTPUT}};
constexpr UiControlRef kNupDuplexLists[] = {
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_CHOICE_NUP_TYPE},
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE}};
constexpr UiControlRef kPresetControls[] = {
    {UiPage::ZPD_IDD_MAINTENANCE, UiControl::ZPD_IDC_MAINTENANCE_ICONLIST},
    {UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_ICONLIST},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_EDIT_NAME},
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_EDIT_NAME},
    {UiPage::ZPD_IDD_FINISH, UiControl::ZPD_IDC_FINISH_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_FINISH, UiControl::ZPD_IDC_FINISH_EDIT_NAME},
    {UiPage::ZPD_IDD_MASTERPRINT, UiControl::ZPD_IDC_MASTERPRINT_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_MASTERPRINT, UiControl::ZPD_IDC_MASTERPRINT_EDIT_NAME},
    {UiPage::ZPD_IDD_MASTERPRINT2, UiControl::ZPD_IDC_MASTERPRINT2_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_MASTERPRINT2, UiControl::ZPD_IDC_MASTERPRINT2_EDIT_NAME},
    {UiPage::ZPD_IDD_OTHERS, UiControl::ZPD_IDC_OTHERS_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_OTHERS, UiControl::ZPD_IDC_OTHERS_EDIT_NAME},
    {UiPage::ZPD_IDD_CVRMARK, UiControl::ZPD_IDC_CVRMARK_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_CVRMARK, UiControl::ZPD_IDC_CVRMARK_EDIT_NAME},
};

ControlRecord* OnPage(SettingContext* ctx, PageRecord* page, UiControl wanted) {
    return StgFindControl(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page,
                          wanted);
}

// The control of an open page, or null.
ControlRecord* OpenControl(SettingContext* ctx, const UiControlRef& ref, PageRecord** page) {
    *page = StgFindPage(StgPagesOf(ctx), ref.page);
    if (*page == nullptr || (*page)->hwnd == nullptr) {
        return nullptr;
    }
    return OnPage(ctx, *page, ref.control);
}

void SetCaption(SettingContext* ctx, PageRecord* page, UiControl target, TextId stringId) {
    auto* text = static_cast<WCHAR*>(std::calloc(kPageCaptionChars, sizeof(WCHAR)));
    if (text == nullptr) {
        return;
    }
    UiLoadString(ctx, stringId, text, kPageCaptionChars, TRUE);
    SetWindowTextW(GetDlgItem(page->hwnd, ControlId(target)), text);
    std::free(text);
}

} // namespace

LRESULT UiBuiltinPageHook(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message) {
    if (ctx == nullptr || page == nullptr || control != nullptr || message != WM_INITDIALOG) {
        return 0;
    }
    if (page->pageId == PageId(UiPage::ZPD_IDD_EDIT)) {
        const ControlRecord* mode = OnPage(ctx, page, UiControl::ZPD_IDC_EDIT_BUTTON_OVERLAY);
        if (mode != nullptr && StgComputeControlHide(ctx, mode->ruleNode, mode->controlId) == 0) {
            SetCaption(ctx, page, UiControl::ZPD_IDC_EDIT_CHOICE_STAMP, TextId::StampCaption);
        }
        SetCaption(ctx, page, UiControl::ZPD_IDC_EDIT_CHOICE_NUP, TextId::PagesPerSheetCaption);
    } else if (page->pageId == PageId(UiPage::ZPD_IDD_DIALOG_OPTION)) {
        const bool feed =
            StgGetItem(ctx, SettingItem::zdmMachineTypeFeed) != 0; // zdmMachineTypeFeed
        if (OnPage(ctx, page, UiControl::Control2173) != nullptr) {
            SetCaption(ctx, page, UiControl::Control2173,
                       feed ? TextId::FeedLongEdgeCaption : TextId::FeedShortEdgeCaption);
        }
        if (OnPage(ctx, page, UiControl::Control2175) != nullptr) {
            SetCaption(ctx, page, UiControl::Control2175,
                       feed ? TextId::FeedShortEdgeCaption : TextId::FeedLongEdgeCaption);
        }
    }
    return 0;
}

void UiRefreshControlList(SettingContext* ctx, std::span<const UiControlRef> list) {
    if (ctx == nullptr) {
        return;
    }
    for (const UiControlRef& ref : list) {
        PageRecord* page = nullptr;
        if (ControlRecord* control = OpenControl(ctx, ref, &page)) {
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
    for (std::size_t i = 0; i < std::size(kPresetControls); ++i) {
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
    PageRecord* page = StgFindPage(StgPagesOf(ctx), UiPage::ZPD_IDD_EDIT);
    ControlRecord* list =
        page != nullptr ? OnPage(ctx, page, UiControl::ZPD_IDC_EDIT_CHOICE_STAMP_TYPE) : nullptr;
    if (list == nullptr) {
        return;
    }
    if (list->hwnd != nullptr) {
        SendMessageW(list->hwnd, CB_RESETCONTENT, 0, 0);
    }
    UiFillControl(ctx, page, list);
}

INT FmRunModuleMessageHooks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT builtIn = UiBuiltinPageHook(ctx, page, control, message);
    if (builtIn != 0) {
        return static_cast<INT>(builtIn);
    }
    FeatureModuleList* list = FmGetModuleList(ctx);
    if (list == nullptr || list->records == nullptr) {
        return 0;
    }
    for (INT i = 0; i < list->count; ++i) {
        const FeatureModuleRecord& record = list->records[i];
        if (record.onMessage == nullptr) {
            continue;
        }
        const INT answer =
            record.onMessage(ctx, page, control, message, wParam, lParam, record.data);
        if (answer != 0) {
            return answer;
        }
    }
    return 0;
}
