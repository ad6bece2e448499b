// The colour-profile module, window part: binding the colour-adjustment
// controls to the object being adjusted, the colour-matching combo and the
// add and modify dialogs, the user quality slots of the print-quality page,
// the density dialog, and the hook of the profile file dialog.
#include "config/cfg_locks.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_window_workaround.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_actions.h"
#include "description/rule_evaluator.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/color_profile.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/gdi/gdi_user.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_file_dialog.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_picture.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <cstdint>
#include <span>

namespace {

// Actions.
constexpr WORD kActionReset = 100;
constexpr WORD kActionText = 101;
constexpr WORD kActionFig = 102;
constexpr WORD kActionPict = 103;
constexpr WORD kActionTextR = 104;
constexpr WORD kActionFigR = 105;
constexpr WORD kActionPictR = 106;
constexpr WORD kActionAll = 107;
constexpr WORD kActionAllR = 108;
constexpr WORD kActionObject = 109;
constexpr WORD kActionIcm = 110;
constexpr WORD kActionDensityType = 308;
constexpr WORD kActionQualityList = 310;
constexpr WORD kActionQualityName = 311;
constexpr WORD kActionQualityWrite = 325;
constexpr WORD kActionPaperRules = 1;

constexpr DWORD kEventColorAdjustChanged = 36;
constexpr UINT kMessageFocusBack = 0x8007; // WM_APP + 7

// Items.
constexpr SettingItem kIntentObjectItems[3] = {
    SettingItem::wdmICMIntentText, SettingItem::wdmICMIntentLine, SettingItem::wdmICMIntentImage};
constexpr LONG_PTR kFirstSlotValue = kStgFirstUserPlace;
constexpr LONG_PTR kLastSlotValue = kStgFirstUserPlace + kStgUserPlaces - 1;

// Controls.
constexpr UiControl kModeCombo = UiControl::ZPD_IDC_USER_QUALITY_CHOICE_MODE;
constexpr UiControl kDensityTypeCombo = UiControl::ZPD_IDC_DENSITY_CHOICE_TYPE_DENSITY;
constexpr UiControl kUserCheck = UiControl::ZPD_IDC_PRINTQUALITY_CHOICE_USER;
constexpr UiControl kProfileSlotList = UiControl::ZPD_IDC_PRINTQUALITY_CHOICE_USER_TYPE;
constexpr UiControl kEditSlotButton = UiControl::ZPD_IDC_PRINTQUALITY_BUTTON_USER;
constexpr UiControl kQualityRadios[] = {UiControl::Control2126, UiControl::Control2127,
                                        UiControl::Control2128};
constexpr UiControl kSlotNameEdit = UiControl::ZPD_IDC_USER_QUALITY_EDIT_NAME;
constexpr DWORD kSlotPicture = 6137;         // + row, enabled
constexpr DWORD kSlotPictureDisabled = 6152; // + row, disabled
constexpr UiControl kSaveNameEdit = UiControl::ZPD_IDC_SAVE_USER_EDIT_NAME;
constexpr UiControl kSaveSlotList = UiControl::ZPD_IDC_SAVE_USER_CHOICE_USER_TYPE;
// The save dialog's places are options 6137 to 6144 (their pictures), the
// quality list's 135 to 142: the difference turns one into the other.
constexpr LONG_PTR kFirstSavePlaceOption = kSlotPicture;
constexpr LONG_PTR kSavePlaceToListOption = 6002;
constexpr WORD kPageFlagsProfileBrowse = 0x4400;
constexpr WORD kPageFlagsBitmapBrowse = 0x0400;
constexpr DWORD kChangeClearDialog = 0x10000000;

// The controls that follow the adjusted object: {page, control, all, text,
// line, photo}; a row of zero items is the sample picture of the colour
// balance dialog.
struct BindingRow {
    UiPage page;
    UiControl control;
    std::optional<SettingItem> items[4];
};
constexpr UiPage kBalancePage = UiPage::ZPD_IDD_DIALOG_USER_BALANCE;
using enum SettingItem;
constexpr BindingRow kBindings[] = {
    {kFmUserQualityPage,
     UiControl::ZPD_IDC_USER_QUALITY_CHOICE_DITHERING,
     {zdmDitherType, wdmDitherTypeText, wdmDitherTypeLine, wdmDitherTypeImage}},
    {kFmUserQualityPage,
     UiControl::ZPD_IDC_USER_QUALITY_CHOICE_ICMMODE,
     {zdmColorMatchingMode, wdmColorMatchingText, wdmColorMatchingLine, wdmColorMatchingImage}},
    {kFmUserQualityPage,
     UiControl::ZPD_IDC_USER_QUALITY_CHOICE_GLAYMODE,
     {zdmColorMode, wdmColorModeText, wdmColorModeLine, wdmColorModeImage}},
    {kFmUserQualityPage,
     UiControl::ZPD_IDC_ICM_CHOICE_INTENT,
     {zdmICMIntent, wdmICMIntentText, wdmICMIntentLine, wdmICMIntentImage}},
    {kFmUserQualityPage,
     UiControl::ZPD_IDC_USER_OTHERS_CHOICE_COLORREVISION,
     {zdmQualityFuncColorRevision, wdmQualityFuncTextColorRevision, wdmQualityFuncLineColorRevision,
      wdmQualityFuncImageColorRevision}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_SCROLLBAR_BRIGHTNESS,
     {zdmBrightness, wdmBrightnessText, wdmBrightnessLine, wdmBrightnessImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_SCROLLBAR_CONTRAST,
     {zdmContrast, wdmContrastText, wdmContrastLine, wdmContrastImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_SCROLLBAR_SATURATION,
     {zdmSaturation, wdmSaturationText, wdmSaturationLine, wdmSaturationImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_SCROLLBAR_COLORBALANCER,
     {zdmColorBalanceR, wdmColorBalanceRText, wdmColorBalanceRLine, wdmColorBalanceRImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_SCROLLBAR_COLORBALANCEG,
     {zdmColorBalanceG, wdmColorBalanceGText, wdmColorBalanceGLine, wdmColorBalanceGImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_SCROLLBAR_COLORBALANCEB,
     {zdmColorBalanceB, wdmColorBalanceBText, wdmColorBalanceBLine, wdmColorBalanceBImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_BRIGHTNESS,
     {zdmBrightness, wdmBrightnessText, wdmBrightnessLine, wdmBrightnessImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_CONTRAST,
     {zdmContrast, wdmContrastText, wdmContrastLine, wdmContrastImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_SATURATION,
     {zdmSaturation, wdmSaturationText, wdmSaturationLine, wdmSaturationImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCER,
     {zdmColorBalanceR, wdmColorBalanceRText, wdmColorBalanceRLine, wdmColorBalanceRImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCEG,
     {zdmColorBalanceG, wdmColorBalanceGText, wdmColorBalanceGLine, wdmColorBalanceGImage}},
    {kBalancePage,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCEB,
     {zdmColorBalanceB, wdmColorBalanceBText, wdmColorBalanceBLine, wdmColorBalanceBImage}},
    {kBalancePage, UiControl::ZPD_IDC_USER_QUALITY_SAMPLE, {}},
    {kFmCmmPage,
     UiControl::ZPD_IDC_USER_QUALITY_CHOICE_ICMMODE,
     {zdmColorMatchingMode, wdmColorMatchingText, wdmColorMatchingLine, wdmColorMatchingImage}},
    {kFmCmmPage,
     UiControl::ZPD_IDC_ICM_CHOICE_INTENT,
     {zdmICMIntent, wdmICMIntentText, wdmICMIntentLine, wdmICMIntentImage}},
};
// The six items the sample picture shows, per column (brightness, contrast,
// saturation, red, green and blue balance).
constexpr SettingItem kSampleItems[4][6] = {
    {zdmBrightness, zdmContrast, zdmSaturation, zdmColorBalanceR, zdmColorBalanceG,
     zdmColorBalanceB},
    {wdmBrightnessText, wdmContrastText, wdmSaturationText, wdmColorBalanceRText,
     wdmColorBalanceGText, wdmColorBalanceBText},
    {wdmBrightnessLine, wdmContrastLine, wdmSaturationLine, wdmColorBalanceRLine,
     wdmColorBalanceGLine, wdmColorBalanceBLine},
    {wdmBrightnessImage, wdmContrastImage, wdmSaturationImage, wdmColorBalanceRImage,
     wdmColorBalanceGImage, wdmColorBalanceBImage}};
constexpr int kSampleWords = 9;
constexpr std::uint16_t kSampleDataType = 1;
// The sample picture's control data for each column; kept for the process.
std::uint16_t sampleData[4][kSampleWords];

void Copy(WCHAR* out, DWORD capacity, const WCHAR* text) {
    DWORD n = 0;
    for (; text != nullptr && text[n] != 0 && n + 1 < capacity; ++n) {
        out[n] = text[n];
    }
    out[n] = 0;
}

std::span<PageRecord> Pages(SettingContext* ctx) {
    return {ctx->pages.first, ctx->pages.count};
}

PageRecord* FindPage(SettingContext* ctx, std::optional<UiPage> page) {
    return ctx->pages.first != nullptr ? StgFindPage(Pages(ctx), page) : nullptr;
}

// The control on the page, or without a page on the first page that has it.
ControlRecord* FindControl(SettingContext* ctx, std::optional<UiPage> pageId,
                           std::optional<UiControl> controlId) {
    if (ctx->pages.first == nullptr) {
        return nullptr;
    }
    const PageRecord* page = pageId ? FindPage(ctx, pageId) : nullptr;
    if (pageId && page == nullptr) {
        return nullptr;
    }
    return StgFindControl(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page,
                          controlId);
}

// The quality of a place of the list into the settings, the place staying
// the one in use: a quality file keeps the place that was in use when it
// was written (the shipped ones all the first), which must not move the
// document to another place than the list shows.
// The settings the resolution's rules set (the colour balance the
// resolution allows) follow the quality's resolution, as when it is picked.
void LoadPlace(SettingContext* ctx, ControlRecord* list, LRESULT place) {
    CfgLoadQuality(ctx, static_cast<INT>(place));
    StgSetControlOption(ctx, list, kFirstSavePlaceOption - kSavePlaceToListOption + place);
    if (const ItemNode* resolution = DscFindItemNode(ctx, ItemId(SettingItem::zdmDstResolutionW))) {
        DscRunNodeTransacts(resolution, ctx);
    }
}

void MarkChanged(ItemRecord* item) {
    if (item != nullptr) {
        item->flags = (item->flags & ~kItemChangeMark) | 1;
    }
}

void Raise(SettingContext* ctx, WORD code) {
    UiRaiseAction(ctx, code);
}

// Option -1 and no selection for the control, wherever it is.
void ResetChoice(SettingContext* ctx, UiControl controlId) {
    ControlRecord* control = FindControl(ctx, std::nullopt, controlId);
    if (control == nullptr) {
        return;
    }
    StgWriteOption(ctx, control->item, -1);
    if (control->hwnd != nullptr) {
        SendMessageW(control->hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void BindColumn(SettingContext* ctx, int column) {
    for (const BindingRow& row : kBindings) {
        ControlRecord* control = FindControl(ctx, row.page, row.control);
        if (control == nullptr) {
            continue;
        }
        if (row.items[0]) {
            control->item = StgFindItem(ctx, *row.items[column]);
        } else if (control->kindData != nullptr && control->kindData[0] == kSampleDataType) {
            std::uint16_t* data = sampleData[column];
            if (control->kindData != data) {
                for (int i = 0; i < kSampleWords; ++i) {
                    data[i] = control->kindData[i];
                }
            }
            for (int i = 0; i < 6; ++i) {
                data[3 + i] = static_cast<std::uint16_t>(ItemId(kSampleItems[column][i]));
            }
            control->kindData = data;
        }
        MarkChanged(control->item);
    }
}

void BindIntent(SettingContext* ctx) {
    if (StgGetItem(ctx, SettingItem::zdmAdjustMode) == 0) {
        return;
    }
    std::optional<SettingItem> item;
    switch (StgGetItem(ctx, SettingItem::zdmICMType)) {
    case 0:
        item = SettingItem::zdmICMIntent;
        break;
    case 1:
    case 2: {
        const LONG_PTR object = StgGetItem(ctx, SettingItem::zdmAdjustObject);
        if (object >= 0 && object <= 2) {
            item = kIntentObjectItems[object];
        }
        break;
    }
    default:
        break;
    }
    if (!item) {
        return;
    }
    for (PageRecord& page : Pages(ctx)) {
        if (ControlRecord* control = FindControl(ctx, PageOf(page), kFmIntentCombo)) {
            control->item = StgFindItem(ctx, *item);
            MarkChanged(control->item);
        }
    }
}

INT WindowAction(SettingContext* ctx, WORD code) {
    switch (code) {
    case kActionReset:
        ResetChoice(ctx, kModeCombo);
        return 1;
    case kActionText:
    case kActionFig:
    case kActionPict:
        BindColumn(ctx, code - kActionText + 1);
        return 1;
    case kActionAll:
        BindColumn(ctx, 0);
        return 1;
    case kActionTextR:
    case kActionFigR:
    case kActionPictR:
    case kActionAllR:
        Raise(ctx, code == kActionAllR ? kActionAll : static_cast<WORD>(code - 3));
        Raise(ctx, kActionReset);
        Raise(ctx, kActionIcm);
        return 1;
    case kActionObject: {
        const LONG_PTR object = StgGetItem(ctx, SettingItem::zdmAdjustObject);
        if (object >= 0 && object <= 2) {
            Raise(ctx, static_cast<WORD>(kActionTextR + object));
        }
        Raise(ctx, kActionIcm);
        return 1;
    }
    case kActionIcm:
        Raise(ctx, kActionReset);
        BindIntent(ctx);
        return 1;
    case kActionDensityType:
        ResetChoice(ctx, kDensityTypeCombo);
        return 1;
    case kActionQualityList: {
        ControlRecord* list = FindControl(ctx, kFmQualityPage, kProfileSlotList);
        const LONG_PTR value = StgGetItem(ctx, SettingItem::zdmUserPrintMacro);
        if (list != nullptr && list->hwnd != nullptr && value >= kFirstSlotValue &&
            value <= kLastSlotValue) {
            const LRESULT row = value - kFirstSlotValue;
            if (SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0) != row) {
                SendMessageW(list->hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
            }
            if (StgGetItem(ctx, SettingItem::zdmUseUserMacro) == 1) {
                LoadPlace(ctx, list, row);
            }
        }
        if (PageRecord* page = FindPage(ctx, kFmQualityPage)) {
            UiRefreshPage(ctx, page, 1);
        }
        return 1;
    }
    case kActionQualityName: {
        const LONG_PTR slot = StgGetUserMacroSlot(ctx);
        if (slot != -1) {
            CfgReadQualityWorkCopyName(ctx, static_cast<INT>(slot));
        }
        return 1;
    }
    case kActionQualityWrite: {
        const LONG_PTR value = StgGetItem(ctx, SettingItem::zdmUserPrintMacro);
        if (StgGetItem(ctx, SettingItem::zdmUseUserMacro) == 1 && value >= kFirstSlotValue &&
            value <= kLastSlotValue) {
            CfgSaveQuality(ctx, static_cast<INT>(value - kFirstSlotValue));
        }
        return 1;
    }
    default:
        return 0;
    }
}

void WarnListFull(SettingContext* ctx) {
    UiShowWarning(ctx, nullptr, TextId::ColorProfileListFull);
}

void RefreshCurrentPage(SettingContext* ctx) {
    if (PageRecord* page = FindPage(ctx, UiPageFromNumber(ctx->pageId))) {
        UiRefreshPage(ctx, page, 1);
    }
}

// The name and file edits of the add and modify dialogs show the module's
// working copy of the entry.
void ShowEntryEdits(SettingContext* ctx) {
    for (const UiPage pageId : {kFmCmmAddPage, kFmCmmModifyPage}) {
        for (const UiControl id : {kFmCmmNameEdit, kFmCmmFileEdit}) {
            ControlRecord* edit = FindControl(ctx, pageId, id);
            if (edit != nullptr && edit->hwnd != nullptr) {
                SetWindowTextW(edit->hwnd, FmGetCmmEditText(ctx, id));
            }
        }
    }
}

INT EntryEditMessage(SettingContext* ctx, ControlRecord* control, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (control->hwnd != nullptr) {
            SendMessageW(control->hwnd, EM_LIMITTEXT, kFmCmmTextChars, 0);
            SetWindowTextW(control->hwnd, FmGetCmmEditText(ctx, ControlOf(*control)));
        }
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) != control->controlId) {
            return 0;
        }
        if (HIWORD(wParam) == EN_CHANGE && control->hwnd != nullptr) {
            WCHAR text[kFmCmmTextChars + 1] = {};
            GetWindowTextW(control->hwnd, text, kFmCmmTextChars + 1);
            FmSetCmmEditText(ctx, ControlOf(*control), text);
        }
        return 1;
    default:
        return 0;
    }
}

// Page 4010: fills the colour-matching combo with the description's
// options, user entries by their names.
INT FillCmmCombo(SettingContext* ctx, ControlRecord* combo) {
    if (combo->item == nullptr) {
        return 1;
    }
    const INT count = FmGetCmmCount(ctx);
    const INT max = FmGetCmmMax(ctx);
    if (combo->hwnd != nullptr) {
        SendMessageW(combo->hwnd, CB_RESETCONTENT, 0, 0);
    }
    const ItemNode* node = combo->ruleNode;
    for (const void* option = StgNextOption(node, nullptr); option != nullptr;
         option = StgNextOption(node, option)) {
        const OptionRuleRecord* rules = nullptr;
        const DWORD value = StgGetOptionValue(node, option, &rules);
        if (value == 0) {
            break;
        }
        const bool user = value >= kFmCmmUserStringBase &&
                          value < kFmCmmUserStringBase + static_cast<DWORD>(max > 0 ? max : 0);
        if (rules != nullptr && !user && DscIsOptionExcluded(node, static_cast<WORD>(value), ctx)) {
            continue;
        }
        WCHAR* text = ctx->work->workText;
        text[0] = 0;
        if (user) {
            if (static_cast<INT>(value - kFmCmmUserStringBase) >= count) {
                break;
            }
            FmLoadCmmEntryToItems(ctx, static_cast<INT>(value - kFmCmmUserStringBase));
            Copy(text, kTextBufferChars, FmGetCmmEditText(ctx, kFmCmmNameEdit));
        } else {
            UiLoadString(ctx, TextIdFromNumber(value), text, kTextBufferChars, TRUE);
        }
        if (combo->hwnd != nullptr) {
            const LRESULT row =
                SendMessageW(combo->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            if (row >= 0) {
                SendMessageW(combo->hwnd, CB_SETITEMDATA, static_cast<WPARAM>(row), value);
            }
        }
    }
    FmRaiseModuleEvent(ctx, kEventColorAdjustChanged, nullptr);
    MarkChanged(combo->item);
    UiRefreshControl(ctx, FindPage(ctx, kFmCmmPage), combo);
    return 1;
}

// The slot of the selected row of list 2134 (-1 when none).
LRESULT SelectedSlot(const ControlRecord* list) {
    return list->hwnd != nullptr ? SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0) : LB_ERR;
}

// The name of the quality stored in the place a row of the user quality
// list shows, read without changing the settings; the empty-place text when
// no named quality is stored there.  The row's option names the place
// through the list's value map (stored 32 to 39 = places 0 to 7), whose key
// in the driver ini is the place's "QualityList<n>".
void SlotName(SettingContext* ctx, const ControlRecord* list, LONG_PTR option, WCHAR* name) {
    name[0] = 0;
    const LONG_PTR stored =
        list->item != nullptr ? StgOptionToRaw(ctx, list->item, option) : option;
    if (stored >= kFirstSlotValue && stored <= kLastSlotValue) {
        WCHAR key[kCfgListNameChars] = {};
        CfgFormatQualityKey(key, static_cast<INT>(stored - kFirstSlotValue));
        FmPushSettingsHistory(ctx);
        CfgLoadQualityByKey(ctx, key);
        // The name edit's item, read whether or not its page was ever bound.
        StgGetItemText(ctx, StgFindItem(ctx, kCfgQualityNameItem), name);
        name[kTextBufferChars - 1] = 0;
        FmPopSettingsHistory(ctx, 1);
    }
    if (name[0] == 0) {
        UiLoadString(ctx, TextId::EmptyQualitySlot, name, kTextBufferChars, TRUE);
    }
}

// One row of the user quality list: the slot's picture and its name, read
// from the slot's stored quality without changing the settings.
INT DrawSlotRow(SettingContext* ctx, PageRecord* page, ControlRecord* list,
                const DRAWITEMSTRUCT* draw) {
    if ((draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && draw->itemData != 0) {
        const bool disabled = UiIsControlGreyed(list->state) ||
                              (list->hwnd != nullptr && !IsWindowEnabled(list->hwnd));
        const bool selected = (draw->itemState & ODS_SELECTED) != 0;
        RECT row = draw->rcItem;
        FillRect(draw->hDC, &row,
                 GetSysColorBrush(disabled   ? COLOR_BTNFACE
                                  : selected ? COLOR_HIGHLIGHT
                                             : COLOR_WINDOW));
        const LONG square = (row.bottom - row.top) + 10;
        RECT picture{row.left, row.top, row.left + square, row.bottom};
        // The picture goes on the row's own drawing surface.
        ctx->work->keptDrawHandle = draw->hDC;
        UiDrawPreviewPart(ctx, page, list, nullptr, &picture,
                          draw->itemID + (disabled ? kSlotPictureDisabled : kSlotPicture), 0,
                          FALSE);
        ctx->work->keptDrawHandle = nullptr;
        WCHAR name[kTextBufferChars] = {};
        SlotName(ctx, list, static_cast<LONG_PTR>(draw->itemData), name);
        const COLORREF oldText =
            SetTextColor(draw->hDC, GetSysColor(disabled   ? COLOR_GRAYTEXT
                                                : selected ? COLOR_HIGHLIGHTTEXT
                                                           : COLOR_MENUTEXT));
        const INT oldMode = SetBkMode(draw->hDC, TRANSPARENT);
        RECT text{picture.right + 2, row.top, row.right, row.bottom};
        DrawTextW(draw->hDC, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        SetBkMode(draw->hDC, oldMode);
        SetTextColor(draw->hDC, oldText);
    }
    if ((draw->itemAction & ODA_FOCUS) != 0 || (draw->itemState & ODS_FOCUS) != 0) {
        RECT focus = draw->rcItem;
        DrawFocusRect(draw->hDC, &focus);
    }
    return 1;
}

// The user quality list lists the places, each drawn from its stored
// quality; a program's own quality, which the setting also takes, stands
// in no place and gets no row.
INT FillPlaces(SettingContext* ctx, PageRecord* page, ControlRecord* list) {
    UiFillIconList(ctx, page, list);
    if (list->hwnd == nullptr) {
        return 1;
    }
    for (LRESULT row = SendMessageW(list->hwnd, LB_GETCOUNT, 0, 0) - 1; row >= 0; --row) {
        const LRESULT option =
            SendMessageW(list->hwnd, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
        const LONG_PTR stored =
            list->item != nullptr ? StgOptionToRaw(ctx, list->item, option) : option;
        if (stored < kFirstSlotValue || stored > kLastSlotValue) {
            SendMessageW(list->hwnd, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
        }
    }
    UiSelectListValue(ctx, page, list);
    return 1;
}

INT UserQualityListOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) {
        return 0;
    }
    if (ControlOf(*control) == kProfileSlotList && message == WM_INITDIALOG) {
        return FillPlaces(ctx, page, control);
    }
    if (ControlOf(*control) == kProfileSlotList && message == WM_DRAWITEM && lParam != 0) {
        return DrawSlotRow(ctx, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    }
    if (message == WM_COMMAND && LOWORD(wParam) != control->controlId) {
        return 0;
    }
    ControlRecord* list = FindControl(ctx, kFmQualityPage, kProfileSlotList);
    if (ControlOf(*control) == kUserCheck && message == WM_COMMAND) {
        const bool checked =
            control->hwnd != nullptr && SendMessageW(control->hwnd, BM_GETCHECK, 0, 0) != 0;
        const LONG_PTR inUse = StgGetItemOption(ctx, SettingItem::zdmUseUserMacro);
        if (checked == (inUse == 1)) {
            return 0;
        }
        if (checked) {
            if (list != nullptr && SelectedSlot(list) >= 0) {
                LoadPlace(ctx, list, SelectedSlot(list));
            }
        } else {
            const LONG_PTR radio = StgGetItemOption(ctx, SettingItem::zdmPrintMacro);
            for (const UiControl id : kQualityRadios) {
                if (radio == ControlId(id)) {
                    if (ControlRecord* r = FindControl(ctx, kFmQualityPage, id)) {
                        UiRunNodeTransacts(ctx, page, r->ruleNode, r->actionCode);
                    }
                }
            }
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        FmRaiseModuleEvent(ctx, kEventColorAdjustChanged, nullptr);
        return 1;
    }
    if (ControlOf(*control) == kProfileSlotList && message == WM_COMMAND &&
        HIWORD(wParam) == LBN_SELCHANGE) {
        const LRESULT row = SelectedSlot(control);
        if (row < 0) {
            return 1;
        }
        CfgLoadQuality(ctx, static_cast<INT>(row));
        const LRESULT data = SendMessageW(control->hwnd, LB_GETITEMDATA, row, 0);
        UiApplyControlChange(ctx, page, control, data, 1);
        UiRunNodeTransacts(ctx, page, control->ruleNode, control->actionCode);
        FmRaiseModuleEvent(ctx, kEventColorAdjustChanged, nullptr);
        return 1;
    }
    if (ControlOf(*control) == kEditSlotButton && message == WM_COMMAND) {
        if (list == nullptr || SelectedSlot(list) < 0) {
            return 1;
        }
        const LRESULT edited = SelectedSlot(list);
        LoadPlace(ctx, list, edited);
        // The place the settings go back to is the one being edited, unless
        // the save dialog picks another: the place loaded last is not it.
        ControlRecord* target = FindControl(ctx, kFmSaveQualityPage, kSaveSlotList);
        if (target != nullptr) {
            StgSetControlOption(ctx, target, kFirstSavePlaceOption + edited);
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        if (ctx->work->acceptFlag == 1) {
            UiRaiseAction(ctx, kActionPaperRules);
            if (target != nullptr) {
                const LONG_PTR t = StgGetControlOption(ctx, target);
                const auto place = static_cast<INT>(t - kFirstSavePlaceOption);
                StgSetControlOption(ctx, list, t - kSavePlaceToListOption);
                if (CfgMayChangeQuality(ctx, place)) {
                    // A place no quality was kept in yet takes its first one.
                    CfgAssignQualityFileName(ctx, place);
                    CfgSaveQuality(ctx, place);
                } else {
                    // The places are the printer's: the person is told that
                    // this one stays as its administrator kept it.
                    UiShowWarning(ctx, page->hwnd, TextId::QualityPlaceIsPrinters);
                }
            }
            if (list->hwnd != nullptr) {
                InvalidateRect(list->hwnd, nullptr, TRUE);
            }
        }
        return 1;
    }
    return 0;
}

INT OnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
              WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    if (message == kMessageFocusBack && page != nullptr) {
        const std::optional<UiControl> target =
            PageOf(*page) == kFmUserQualityPage   ? std::optional(kSlotNameEdit)
            : PageOf(*page) == kFmSaveQualityPage ? std::optional(kSaveNameEdit)
                                                  : std::nullopt;
        if (target) {
            if (ControlRecord* edit = FindControl(ctx, PageOf(*page), target);
                edit != nullptr && edit->hwnd != nullptr) {
                SetFocus(edit->hwnd);
            }
            return 1;
        }
    }
    if (page == nullptr) {
        if (message == WM_MEASUREITEM && lParam != 0) {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (measure->CtlID == ControlId(kProfileSlotList)) {
                measure->itemHeight *= 2;
                return 1;
            }
        }
        return 0;
    }
    switch (PageOf(*page)) {
    case kFmCmmPage:
        if (control == nullptr || ControlOf(*control) != kFmCmmCombo) {
            return 0;
        }
        if (message == WM_INITDIALOG) {
            return FillCmmCombo(ctx, control);
        }
        if (message == WM_COMMAND) {
            if (LOWORD(wParam) != control->controlId) {
                return 0;
            }
            UiSendControlCommand(ctx, page, control, wParam, lParam);
            FmLoadCmmEntryToControls(ctx, FmGetSelectedCmmEntry(ctx));
            ShowEntryEdits(ctx);
            return 1;
        }
        return 0;
    case kFmQualityPage:
        return UserQualityListOnMessage(ctx, page, control, message, wParam, lParam);
    case kFmUserQualityPage:
        if (control == nullptr && message == WM_INITDIALOG) {
            switch (StgGetItem(ctx, SettingItem::zdmAdjustMode)) {
            case 0:
                UiRaiseAction(ctx, kActionAllR);
                break;
            case 1: {
                const LONG_PTR object = StgGetItem(ctx, SettingItem::zdmAdjustObject);
                if (object >= 0 && object <= 2) {
                    UiRaiseAction(ctx, static_cast<WORD>(kActionTextR + object));
                }
                break;
            }
            default:
                break;
            }
        }
        return 0;
    case kFmCmmAddPage:
    case kFmCmmModifyPage:
        if (control == nullptr) {
            if ((StgGetChangeFlags(ctx) & kChangeClearDialog) != 0) {
                FmSetCmmEditText(ctx, kFmCmmNameEdit, u"");
                FmSetCmmEditText(ctx, kFmCmmFileEdit, u"");
                StgClearChangeFlags(ctx, kChangeClearDialog);
                ShowEntryEdits(ctx);
            }
            return 0;
        }
        if (ControlOf(*control) == kFmCmmNameEdit || ControlOf(*control) == kFmCmmFileEdit) {
            return EntryEditMessage(ctx, control, message, wParam);
        }
        if (ControlOf(*control) == kFmCmmBrowseButton && message == WM_COMMAND &&
            LOWORD(wParam) == control->controlId) {
            PageRecord* refer = FindPage(ctx, kFmFileReferPage);
            if (refer != nullptr) {
                refer->flags = kPageFlagsProfileBrowse;
            }
            UiSendControlCommand(ctx, page, control, wParam, lParam);
            if (refer != nullptr) {
                refer->flags = kPageFlagsBitmapBrowse;
            }
            ShowEntryEdits(ctx);
            return 1;
        }
        return 0;
    case kFmDensityPage:
        if (control == nullptr && message == WM_INITDIALOG) {
            UiRaiseAction(ctx, kActionDensityType);
        }
        return 0;
    default:
        return 0;
    }
}

constexpr FmColorProfileWindowPart kWindowPart{WindowAction, OnMessage, WarnListFull,
                                               RefreshCurrentPage};

[[maybe_unused]] const bool kWindowPartInstalled = [] {
    FmSetColorProfileWindowPart(&kWindowPart);
    return true;
}();

SettingContext* ContextOf(HWND dialog) {
    return reinterpret_cast<SettingContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

DWORD Length(const WCHAR* text) {
    DWORD n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Appends text to path (capacity characters); 0 when it does not fit.
bool Append(WCHAR* path, DWORD capacity, const WCHAR* text) {
    DWORD at = Length(path);
    for (DWORD i = 0; text[i] != 0; ++i, ++at) {
        if (at + 1 >= capacity) {
            return false;
        }
        path[at] = text[i];
    }
    path[at] = 0;
    return true;
}

// The typed name made a full path from the dialog's folder list: a name
// with a drive or a network name is already whole; a name from the root
// gets the drive; any other the folders down to the selected row.
bool BuildFullPath(HWND dialog, const WCHAR* name, WCHAR* path, DWORD capacity) {
    path[0] = 0;
    if (name[0] != 0 && name[1] == u':') {
        return Append(path, capacity, name);
    }
    if (name[0] == u'\\' && name[1] == u'\\') {
        return Append(path, capacity, name);
    }
    HWND folders = GetDlgItem(dialog, kFolderList);
    WCHAR row[MAX_PATH + 1] = {};
    const LRESULT rowLength = SendMessageW(folders, LB_GETTEXTLEN, 0, 0);
    if (folders == nullptr || rowLength < 0 || rowLength > MAX_PATH) {
        return false;
    }
    SendMessageW(folders, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
    if (!Append(path, capacity, row)) {
        return false;
    }
    if (name[0] != u'\\') {
        const LRESULT selected = SendMessageW(folders, LB_GETCURSEL, 0, 0);
        for (LRESULT i = 1; i <= selected; ++i) {
            const LRESULT length = SendMessageW(folders, LB_GETTEXTLEN, i, 0);
            if (length < 0 || length > MAX_PATH) {
                return false;
            }
            row[0] = 0;
            SendMessageW(folders, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
            if (!Append(path, capacity, row) || !Append(path, capacity, u"\\")) {
                return false;
            }
        }
        // The drive root's row ends in a backslash of its own.
        if (selected < 1 && Length(path) > 0 && path[Length(path) - 1] != u'\\' &&
            !Append(path, capacity, u"\\")) {
            return false;
        }
    } else if (Length(path) > 0 && path[Length(path) - 1] == u'\\') {
        path[Length(path) - 1] = 0;
    }
    return Append(path, capacity, name);
}

PageRecord* ReferPage(SettingContext* ctx) {
    return FindPage(ctx, kFmFileReferPage);
}

[[maybe_unused]] const bool kBrowseHookInstalled = [] {
    UiSetColorProfileBrowseHook(FmColorProfileDialogHook);
    return true;
}();

} // namespace

UINT_PTR FmColorProfileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        auto* ctx = ofn != nullptr ? reinterpret_cast<SettingContext*>(ofn->lCustData) : nullptr;
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(ctx));
        if (ctx != nullptr && ctx->pages.first != nullptr) {
            if (PageRecord* page = ReferPage(ctx)) {
                page->hwnd = dialog;
            }
        }
        if (CfgIsVistaOrLater()) {
            const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_EXSTYLE);
            SetWindowLongPtrW(dialog, GWL_EXSTYLE,
                              style & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
        }
        if (ctx != nullptr) {
            CfgRestoreChildWindowProcs(ctx, dialog);
        }
        return 1;
    }
    if (message == WM_HELP || message == WM_CONTEXTMENU) {
        return 1;
    }
    SettingContext* ctx = ContextOf(dialog);
    if (message != WM_COMMAND || ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    switch (LOWORD(wParam)) {
    case kFileTypeCombo: {
        if (HIWORD(wParam) != CBN_SELCHANGE) {
            return 0;
        }
        const WCHAR* pattern = UiGetFileDialogFilter(ReferPage(ctx));
        SetDlgItemTextW(dialog, kFileNameEdit, pattern != nullptr ? pattern : u"");
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    }
    case IDCANCEL:
        UiClearPendingResolution(ctx, 0, 0, 0, 1);
        ctx->work->acceptFlag = 0;
        return 0;
    case IDOK: {
        UiClearPendingResolution(ctx, 0, 0, 0, 1);
        WCHAR* name = ctx->work->workText;
        name[0] = 0;
        GetDlgItemTextW(dialog, kFileNameEdit, name, kTextBufferChars);
        for (const WCHAR* c = name; *c != 0; ++c) {
            if (*c == u'*' || *c == u'?') {
                return 0;
            }
        }
        WCHAR path[kTextBufferChars] = {};
        if (!BuildFullPath(dialog, name, path, kTextBufferChars) || !FmCheckIccProfile(path)) {
            UiShowWarning(ctx, dialog, TextId::NotAColorProfile);
            return 1;
        }
        ctx->work->acceptFlag = 1;
        return 0;
    }
    default:
        return 0;
    }
}
