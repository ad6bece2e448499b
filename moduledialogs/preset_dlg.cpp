// The presets module's windows: the preset combos, name fields and
// maintenance buttons of the settings pages, the preset page's icon list
// and buttons, the maintenance dialog (1007) and the save dialog (1032).
#include "modules/preset.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_print_notify.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "description/option_lists.h"
#include "install/inst_default_lists.h"
#include "install/inst_device_query.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "modules/settings_summary.h"
#include "platform/user/menu.h"
#include "platform/user/propsheet.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_choice_drop.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_hook.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tooltip.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <span>
#include <string>

namespace {

constexpr UiControl kCombos[] = {UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME,
                                 UiControl::ZPD_IDC_EDIT_CHOICE_PRESETNAME,
                                 UiControl::ZPD_IDC_FINISH_CHOICE_PRESETNAME,
                                 UiControl::ZPD_IDC_OTHERS_CHOICE_PRESETNAME,
                                 UiControl::ZPD_IDC_CVRMARK_CHOICE_PRESETNAME,
                                 UiControl::ZPD_IDC_MASTERPRINT_CHOICE_PRESETNAME,
                                 UiControl::ZPD_IDC_MASTERPRINT2_CHOICE_PRESETNAME};
constexpr UiControl kNameFields[] = {
    UiControl::ZPD_IDC_BASIC_EDIT_NAME,       UiControl::ZPD_IDC_EDIT_EDIT_NAME,
    UiControl::ZPD_IDC_FINISH_EDIT_NAME,      UiControl::ZPD_IDC_OTHERS_EDIT_NAME,
    UiControl::ZPD_IDC_CVRMARK_EDIT_NAME,     UiControl::ZPD_IDC_MASTERPRINT_EDIT_NAME,
    UiControl::ZPD_IDC_MASTERPRINT2_EDIT_NAME};
constexpr UiControl kMaintenanceButtons[] = {UiControl::ZPD_IDC_PRESET_BUTTON_MAINTENANCE,
                                             UiControl::ZPD_IDC_BASIC_BUTTON_MAINTENANCE,
                                             UiControl::ZPD_IDC_EDIT_BUTTON_MAINTENANCE,
                                             UiControl::ZPD_IDC_FINISH_BUTTON_MAINTENANCE,
                                             UiControl::ZPD_IDC_OTHERS_BUTTON_MAINTENANCE,
                                             UiControl::ZPD_IDC_CVRMARK_BUTTON_MAINTENANCE,
                                             UiControl::ZPD_IDC_MASTERPRINT_BUTTON_MAINTENANCE,
                                             UiControl::ZPD_IDC_MASTERPRINT2_BUTTON_MAINTENANCE};
// The name field each page puts the focus back on after a refused change.
struct FocusPage {
    UiPage page;
    UiControl nameField;
};
constexpr FocusPage kFocusPages[] = {
    {kFmSavePresetPage, kFmSavePresetName},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_EDIT_NAME},
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_EDIT_NAME},
    {UiPage::ZPD_IDD_FINISH, UiControl::ZPD_IDC_FINISH_EDIT_NAME},
    {UiPage::ZPD_IDD_OTHERS, UiControl::ZPD_IDC_OTHERS_EDIT_NAME},
    {UiPage::ZPD_IDD_CVRMARK, UiControl::ZPD_IDC_CVRMARK_EDIT_NAME},
    {UiPage::ZPD_IDD_MASTERPRINT, UiControl::ZPD_IDC_MASTERPRINT_EDIT_NAME},
    {UiPage::ZPD_IDD_MASTERPRINT2, UiControl::ZPD_IDC_MASTERPRINT2_EDIT_NAME}};

constexpr UiControl kChangeButton = UiControl::ZPD_IDC_PRESET_BUTTON_CHANGE;
constexpr UiControl kPresetDefaultButton = UiControl::ZPD_IDC_PRESET_BUTTON_DEFAULT;
constexpr UiControl kUtilityButton = UiControl::ZPD_IDC_PRESET_BUTTON_UTILITY;
constexpr WORD kMenuChange = 20002;
constexpr WORD kMenuMaintenance = 20003;
constexpr WORD kIconListMenu = 20001;
constexpr UiControl kRefreshButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_REFRESH;
constexpr UiControl kDeleteButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_DELETE;
constexpr UiControl kLoadFilesButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_LOAD;
constexpr UiControl kMoveUpButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_MOVEBACK;
constexpr UiControl kMoveDownButton = UiControl::ZPD_IDC_MAINTENANCE_BUTTON_MOVENEXT;
constexpr UiControl kSummary = UiControl::ZPD_IDC_MAINTENANCE_STATUS;

constexpr DWORD kSettingsPagesFlag = 16; // sub-sheet of the pages with flag 0x10
constexpr UiPage kSettingsSheetStart = UiPage::ZPD_IDD_EDIT;
constexpr DWORD kChangedSinceLoad = 0x10000000;
constexpr DWORD kRunControlTransacts = 0x20000000;
constexpr DWORD kOfferSaveNew = 0x80000000;
constexpr DWORD kOfferOverwrite = 0x40000000;

constexpr INT kPresetKeyChars = 33;

bool GreyedByState(const ControlRecord* control) {
    return ((control->state & kControlGreyBits) >> kControlGreyShift) == 1;
}

void FocusControl(const PageRecord* page, UiControl id) {
    if (page != nullptr && page->hwnd != nullptr) {
        SetFocus(GetDlgItem(page->hwnd, ControlId(id)));
    }
}

// The change applied on the preset page's icon list, as if made there.
void ApplyOnIconList(SettingContext* ctx) {
    PageRecord* owner = StgFindPage(StgPagesOf(ctx), kFmPresetPage);
    ControlRecord* icons = StgFindControl(StgPagesOf(ctx), owner, kFmPresetIconList);
    if (icons != nullptr) {
        UiApplyControlChange(ctx, owner, icons, 0, 0);
    }
}

void SetPresetNo(SettingContext* ctx, LONG_PTR option) {
    StgSetItemOption(ctx, kFmPresetNoItem, option);
}

LONG_PTR PresetNo(SettingContext* ctx) {
    return StgGetItemOption(ctx, kFmPresetNoItem);
}

// Loads preset n and makes it the current one.
void ChoosePreset(SettingContext* ctx, PageRecord* page, INT n) {
    CfgLoadPreset(ctx, n);
    SetPresetNo(ctx, kFmFirstPresetOption + n);
    ApplyOnIconList(ctx);
    UiRefreshPresetControls(ctx);
    UiRefreshPage(ctx, page, 1);
}

void ClearPending(SettingContext* ctx, DWORD bits) {
    ctx->work->pendingChanges &= ~bits;
}

// --- Settings pages and the preset page ----------------------------------------

INT FillCombo(SettingContext* ctx, ControlRecord* combo) {
    HWND window = combo->hwnd;
    if (window == nullptr) {
        return 1;
    }
    SendMessageW(window, CB_RESETCONTENT, 0, 0);
    const INT count = std::min(CfgGetPresetCount(ctx), kFmPresetLimit);
    const ItemNode* node = combo->ruleNode;
    INT slot = 0;
    for (const void* option = StgNextOption(node, nullptr); option != nullptr && slot < count;
         option = StgNextOption(node, option), ++slot) {
        // Presets other users keep to themselves are not listed.
        if (!CfgIsPresetShown(ctx, slot)) {
            continue;
        }
        const DWORD value = StgGetOptionValue(node, option, nullptr);
        WCHAR key[kPresetKeyChars + 8]{};
        UiLoadString(ctx, TextIdFromNumber(value), key, kPresetKeyChars, FALSE);
        std::u16string name_key(key);
        name_key += u"Name";
        std::u16string name(kFmPresetTextChars, u'\0');
        CfgReadIniString(CfgGetPrinterName(ctx), name_key.c_str(), u"", name.data(),
                         kFmPresetTextChars, CfgGetDriverIniPath(ctx));
        const LRESULT row =
            SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (row >= 0) {
            SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(row), value);
        }
    }
    const LRESULT rows = SendMessageW(window, CB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < rows; ++row) {
        if (SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) == PresetNo(ctx)) {
            SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        }
    }
    return 1;
}

INT ComboCommand(SettingContext* ctx, PageRecord* page, ControlRecord* combo) {
    if (combo->hwnd == nullptr) {
        return 1;
    }
    const LRESULT i = SendMessageW(combo->hwnd, CB_GETCURSEL, 0, 0);
    if (i < 0 || i >= kFmPresetLimit) {
        return 1;
    }
    const LONG_PTR data = SendMessageW(combo->hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (data == StgGetControlOption(ctx, combo)) {
        return 1;
    }
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    const UiChoices choicesBefore = UiTakeChoices(ctx);
    CfgLoadPreset(ctx, static_cast<INT>(data - kFmFirstPresetOption));
    StgSetControlOption(ctx, combo, data);
    ApplyOnIconList(ctx);
    // A switch the preset holds that the printer no longer offers (a unit
    // removed since it was saved) is turned off and told.
    UiDropHiddenChoices(ctx, page->hwnd, choicesBefore, nullptr, false);
    UiRefreshPresetControls(ctx);
    UiRefreshPage(ctx, page, 1);
    if (page->hwnd != nullptr) {
        SendMessageW(GetParent(page->hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(page->hwnd), 0);
    }
    return 1;
}

// An item whose option is a number (a text or block item's option is the
// address of its bytes, which no list may keep).
bool HoldsNumber(const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    if (StgIsBitType(type)) {
        return true;
    }
    switch (type) {
    case kValueInt8:
    case kValueUInt8:
    case kValueInt16:
    case kValueUInt16:
    case kValueUInt32:
    case kValueUInt32Alt:
        return !StgIsReferenceItem(static_cast<DWORD>(record->id));
    default:
        return false;
    }
}

// Restores the device items the maintenance dialog's Refresh kept, then
// frees the list: {item index + 1, option} pairs ended by {0, 0}.
void RestoreDeviceItems(SettingContext* ctx) {
    auto* pairs = static_cast<DWORD*>(ctx->work->presetRestoreList);
    if (pairs == nullptr) {
        return;
    }
    for (DWORD* p = pairs; p[0] != 0; p += 2) {
        const DWORD i = p[0] - 1;
        if (i < ctx->items.count && HoldsNumber(ctx->items.first + i)) {
            StgWriteOption(ctx, ctx->items.first + i, p[1]);
        }
    }
    DscFreeMemory(pairs);
    ctx->work->presetRestoreList = nullptr;
    UiRefreshTrayCombos(ctx);
    UiRefreshOutputCombos(ctx);
    UiRefreshPaperSizeCombos(ctx);
}

INT MaintenanceButton(SettingContext* ctx, PageRecord* page, ControlRecord* button, WPARAM wParam,
                      LPARAM lParam) {
    ControlRecord* list = StgFindControl(StgPagesOf(ctx), nullptr, kFmMaintenanceList);
    if (list != nullptr) {
        StgSetControlOption(ctx, list, PresetNo(ctx));
    }
    CfgLoadPreset(ctx, static_cast<INT>(PresetNo(ctx) - kFmFirstPresetOption));
    ApplyOnIconList(ctx);
    UiSendControlCommand(ctx, page, button, wParam, lParam);
    RestoreDeviceItems(ctx);
    INT n = list != nullptr
                ? static_cast<INT>(StgGetControlOption(ctx, list) - kFmFirstPresetOption)
                : static_cast<INT>(PresetNo(ctx) - kFmFirstPresetOption);
    if (n >= CfgGetPresetCount(ctx)) {
        n = 0;
        SetPresetNo(ctx, kFmFirstPresetOption);
    }
    ChoosePreset(ctx, page, n);
    return 1;
}

INT ChangeButton(SettingContext* ctx, PageRecord* page, ControlRecord* button) {
    const INT before = CfgGetPresetCount(ctx);
    const INT current = static_cast<INT>(PresetNo(ctx) - kFmFirstPresetOption);
    // The first preset is fixed and unsaved settings are no preset: neither
    // can be overwritten, only saved as a new preset.
    if (current > 0 && CfgIsPresetEditable(ctx, current)) {
        ctx->work->pendingChanges |=
            before >= kFmPresetLimit ? kOfferOverwrite : (kOfferSaveNew | kOfferOverwrite);
    } else {
        ctx->work->pendingChanges |= kOfferSaveNew;
    }
    if (PresetNo(ctx) == kFmUnsavedPresetOption) {
        ControlRecord* icons = StgFindControl(StgPagesOf(ctx), page, kFmPresetIconList);
        if (icons != nullptr) {
            UiRunNodeTransacts(ctx, page, icons->ruleNode, icons->actionCode);
        }
    }
    const INT answer =
        UiRunSubDialog(ctx, static_cast<WORD>(kSettingsPagesFlag), kSettingsSheetStart, page->hwnd);
    if (answer == IDCANCEL) {
        // The stamp list is written at once while the sheet is open.
        CfgCheckPresetWatermark(ctx);
    }
    const INT after = CfgGetPresetCount(ctx);
    if (after == before + 1) {
        CfgLoadPreset(ctx, after - 1);
        SetPresetNo(ctx, after + kFmUnsavedPresetOption);
        ApplyOnIconList(ctx);
    }
    if (button->hwnd != nullptr) {
        InvalidateRect(button->hwnd, nullptr, TRUE);
    }
    return 1;
}

// The icon list's pop-up menu at the click point: item 0 stands for the
// maintenance button, item 1 for the change button, each greyed with it.
void IconListMenu(SettingContext* ctx, PageRecord* page, ControlRecord* list, LPARAM lParam) {
    HMENU menu = LoadMenuW(UiGetLanguageResources(ctx), MAKEINTRESOURCEW(kIconListMenu));
    if (menu == nullptr) {
        return;
    }
    HMENU popup = GetSubMenu(menu, 0);
    if (popup != nullptr && page != nullptr && page->hwnd != nullptr) {
        const ControlRecord* maintenance =
            StgFindControl(StgPagesOf(ctx), page, kMaintenanceButtons[0]);
        const ControlRecord* change = StgFindControl(StgPagesOf(ctx), page, kChangeButton);
        if (maintenance != nullptr && GreyedByState(maintenance)) {
            EnableMenuItem(popup, 0, MF_BYPOSITION | MF_GRAYED);
        }
        if (change != nullptr && GreyedByState(change)) {
            EnableMenuItem(popup, 1, MF_BYPOSITION | MF_GRAYED);
        }
        POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        ClientToScreen(list->hwnd, &at);
        TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, page->hwnd, nullptr);
    }
    DestroyMenu(menu);
}

INT IconListMessage(SettingContext* ctx, PageRecord* page, ControlRecord* list, UINT message,
                    WPARAM wParam, LPARAM lParam) {
    HWND window = page != nullptr ? page->hwnd : nullptr;
    if (message == WM_COMMAND) {
        if (LOWORD(wParam) == kMenuChange && window != nullptr) {
            PostMessageW(window, WM_COMMAND, ControlId(kChangeButton), 0);
        } else if (LOWORD(wParam) == kMenuMaintenance && window != nullptr) {
            PostMessageW(window, WM_COMMAND, ControlId(kMaintenanceButtons[0]), 0);
        }
    } else if (message == WM_LBUTTONDBLCLK) {
        ControlRecord* change = StgFindControl(StgPagesOf(ctx), page, kChangeButton);
        if (change != nullptr && !GreyedByState(change) && window != nullptr) {
            PostMessageW(window, WM_COMMAND, ControlId(kChangeButton), 0);
        }
    } else if (message == WM_RBUTTONDOWN && !GreyedByState(list) && list->hwnd != nullptr) {
        // Selects the item under the cursor, then offers the pop-up menu.
        SendMessageW(list->hwnd, WM_LBUTTONDOWN, wParam, lParam);
        SendMessageW(list->hwnd, WM_LBUTTONUP, wParam, lParam);
        IconListMenu(ctx, page, list, lParam);
    }
    return 0;
}

INT PresetPageCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control, WPARAM wParam,
                      LPARAM lParam) {
    switch (ControlOf(*control)) {
    case kPresetDefaultButton:
        ChoosePreset(ctx, page, 0);
        return 0;
    case kUtilityButton:
        CfgLoadPrintNotificationCaps(ctx, 1);
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        return 1;
    case kChangeButton:
        return ChangeButton(ctx, page, control);
    default:
        return 0;
    }
}

struct SaveQuestion {
    SettingContext* ctx;
    HWND owner;
};

BOOL AskOverwrite(void* state, TextId message) {
    auto* q = static_cast<SaveQuestion*>(state);
    return UiShowWarningButtons(q->ctx, q->owner, message, MB_YESNO) == IDYES ? TRUE : FALSE;
}

INT SavePageMessage(SettingContext* ctx, PageRecord* page, UINT message, WPARAM wParam) {
    if ((ctx->work->pendingChanges & kChangedSinceLoad) != 0) {
        SetPresetNo(ctx, kFmUnsavedPresetOption);
        ClearPending(ctx, kChangedSinceLoad);
    }
    if (message == WM_INITDIALOG) {
        FmInitSavePresetDialog(ctx);
        return 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) {
        return 0;
    }
    SaveQuestion question{ctx, page->hwnd};
    const std::optional<TextId> refusal = FmCheckPresetSave(ctx, AskOverwrite, &question);
    if (!refusal.has_value()) {
        return 0;
    }
    if (refusal != TextId::PresetOverwriteQuestion) {
        UiShowWarning(ctx, page->hwnd, refusal);
    }
    FocusControl(page, kFmSavePresetName);
    return 1;
}

// --- Maintenance dialog ----------------------------------------------------------

// The list shows only the presets this user may see, so its rows are not
// the slots: each row's data names its slot's option.  "Row" below is the
// slot of the preset a row shows.

INT SelectedRow(SettingContext* ctx, const ControlRecord* list) {
    if (list->hwnd != nullptr) {
        const LRESULT row = SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0);
        if (row < 0) {
            return static_cast<INT>(row);
        }
        return static_cast<INT>(
            SendMessageW(list->hwnd, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) -
            kFmFirstPresetOption);
    }
    return static_cast<SHORT>(StgGetItem(ctx, kFmMaintenanceRowItem));
}

INT RowCount(SettingContext* ctx, const ControlRecord*) {
    return std::min(CfgGetPresetCount(ctx), kFmPresetLimit);
}

// The nearest slot above or below n that this user sees, or -1.
INT ShownNeighbour(SettingContext* ctx, const ControlRecord* list, INT n, bool up) {
    const INT rows = RowCount(ctx, list);
    for (INT t = up ? n - 1 : n + 1; t >= 0 && t < rows; t += up ? -1 : 1) {
        if (CfgIsPresetShown(ctx, t)) {
            return t;
        }
    }
    return -1;
}

void HighlightRow(const ControlRecord* list, INT row) {
    if (list->hwnd == nullptr) {
        return;
    }
    const LRESULT rows = SendMessageW(list->hwnd, LB_GETCOUNT, 0, 0);
    for (LRESULT at = 0; at < rows; ++at) {
        if (SendMessageW(list->hwnd, LB_GETITEMDATA, static_cast<WPARAM>(at), 0) ==
            kFmFirstPresetOption + row) {
            SendMessageW(list->hwnd, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
            return;
        }
    }
}

void SelectRow(SettingContext* ctx, PageRecord* page, ControlRecord* list, INT row) {
    CfgLoadPreset(ctx, row);
    StgSetControlOption(ctx, list, kFmFirstPresetOption + row);
    UiApplyControlChange(ctx, page, list, 0, 0);
    UiRefreshPage(ctx, page, 1);
}

void FillFields(SettingContext* ctx, ControlRecord* list, INT row) {
    std::u16string text(kFmPresetTextChars, u'\0');
    FmReadPresetRowValue(ctx, list, row, kCfgPresetKeyName, text.data());
    StgSetControlText(ctx, UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME, text.c_str());
    FmReadPresetRowValue(ctx, list, row, kCfgPresetKeyComment, text.data());
    StgSetControlText(ctx, UiControl::ZPD_IDC_MAINTENANCE_EDIT_HELP, text.c_str());
}

// 1 (after its warning) when the name is empty.
INT CheckPresetNameEmpty(SettingContext* ctx, PageRecord* page, ControlRecord* list, INT row) {
    WCHAR name[kFmPresetTextChars]{};
    StgGetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), name);
    if (name[0] != 0) {
        return 0;
    }
    UiShowWarning(ctx, page->hwnd, TextId::PresetNameEmpty);
    FocusControl(page, kFmMaintenanceName);
    HighlightRow(list, row);
    return 1;
}

INT Move(SettingContext* ctx, PageRecord* page, ControlRecord* list, bool up) {
    const INT e = SelectedRow(ctx, list);
    // A preset trades places with the next one this user sees; the others'
    // stay where they are.
    const INT t = ShownNeighbour(ctx, list, e, up);
    if (e < 1 || t < 1) {
        return 1;
    }
    FmSwapPresetRows(ctx, e, t);
    UiRefreshPresetControls(ctx);
    HighlightRow(list, t);
    StgSetControlOption(ctx, list, kFmFirstPresetOption + t);
    FillFields(ctx, list, t);
    UiRefreshPage(ctx, page, 0);
    return 1;
}

INT Delete(SettingContext* ctx, PageRecord* page, ControlRecord* list, ControlRecord* button) {
    INT r = SelectedRow(ctx, list);
    if (r <= 0) {
        return 0;
    }
    if (UiResolveRuleConflict(ctx, page, button->ruleNode) != 1) {
        return 1;
    }
    const INT rows = RowCount(ctx, list);
    if (!FmRemovePresetRow(ctx, r)) {
        return 1;
    }
    UiRefreshPresetControls(ctx);
    if (r >= rows - 1) {
        r = rows - 2;
    }
    if (!CfgIsPresetShown(ctx, r)) {
        r = std::max(ShownNeighbour(ctx, list, r, true), 0);
    }
    HighlightRow(list, r);
    FillFields(ctx, list, r);
    SelectRow(ctx, page, list, r);
    return 1;
}

struct LoadState {
    SettingContext* ctx;
    PageRecord* page;
    ControlRecord* list;
};

bool LoadOneFile(void* state, const WCHAR* path) {
    auto* s = static_cast<LoadState*>(state);
    if (CfgGetPresetCount(s->ctx) >= kFmPresetLimit) {
        return false;
    }
    const INT row = FmAddPresetFile(s->ctx, path);
    if (row < 0) {
        return true;
    }
    CfgLoadPreset(s->ctx, row);
    StgSetControlOption(s->ctx, s->list, CfgGetPresetCount(s->ctx) + kFmUnsavedPresetOption);
    UiApplyControlChange(s->ctx, s->page, s->list, 0, 0);
    UiRefreshPresetControls(s->ctx);
    return true;
}

INT LoadFiles(SettingContext* ctx, PageRecord* page, ControlRecord* list, ControlRecord* button,
              WPARAM wParam, LPARAM lParam) {
    if (RowCount(ctx, list) >= kFmPresetLimit) {
        return 1;
    }
    ctx->work->chosenFilePath[0] = 0;
    UiSendControlCommand(ctx, page, button, wParam, lParam);
    if (ctx->work->chosenFilePath[0] != 0) {
        FmLoadPresetFiles(ctx, page, list);
    }
    UiRefreshPage(ctx, page, 1);
    return 1;
}

// Keeps the device items' options, so that the dialog's opener can put
// them back after the presets were reloaded.
void KeepDeviceItems(SettingContext* ctx) {
    DscFreeMemory(ctx->work->presetRestoreList);
    ctx->work->presetRestoreList = nullptr;
    const auto kept = [ctx](DWORD i) {
        const DWORD id = static_cast<DWORD>(ctx->items.first[i].id);
        return (CfgIsStoredDeviceItem(id) || CfgIsCustomMediaItemSaved(id)) &&
               HoldsNumber(ctx->items.first + i);
    };
    std::size_t count = 0;
    for (DWORD i = 0; i < ctx->items.count; ++i) {
        count += kept(i) ? 1 : 0;
    }
    auto* pairs = static_cast<DWORD*>(StgAllocZeroed((count + 1) * 2 * sizeof(DWORD)));
    if (pairs == nullptr) {
        return;
    }
    DWORD* p = pairs;
    for (DWORD i = 0; i < ctx->items.count; ++i) {
        if (kept(i)) {
            *p++ = i + 1;
            *p++ = static_cast<DWORD>(StgReadOption(ctx, &ctx->items.first[i]));
        }
    }
    ctx->work->presetRestoreList = pairs;
}

INT Refresh(SettingContext* ctx, PageRecord* page, ControlRecord* list) {
    InstQueryDeviceWithProgress(ctx, page->hwnd);
    UiHideTooltip(ctx);
    KeepDeviceItems(ctx);
    InstReconcileBatchPresets(ctx, FALSE);
    INT r = FmCheckDuplicatePresetName(ctx, page->hwnd, -1);
    if (r < 0) {
        r = 0;
    }
    UiRefreshPresetControls(ctx);
    HighlightRow(list, r);
    FocusControl(page, kFmMaintenanceName);
    if (page->hwnd != nullptr) {
        SendDlgItemMessageW(page->hwnd, ControlId(kFmMaintenanceName), EM_SETSEL, 0, -1);
    }
    SelectRow(ctx, page, list, r);
    return 1;
}

INT NameOrComment(SettingContext* ctx, PageRecord* page, ControlRecord* list, ControlRecord* field,
                  WPARAM wParam, LPARAM lParam) {
    const WORD code = UiGetNotifyCode(wParam, lParam);
    if (code == EN_KILLFOCUS) {
        UiSendControlCommand(ctx, page, field, wParam, lParam);
        const INT r = SelectedRow(ctx, list);
        if (r > 0 && CheckPresetNameEmpty(ctx, page, list, r) == 0) {
            CfgSavePreset(ctx, r);
        }
        return 1;
    }
    if (code == EN_CHANGE) {
        UiSendControlCommand(ctx, page, field, wParam, lParam);
        return 1;
    }
    return 0;
}

} // namespace

INT FmLoadPresetFiles(SettingContext* ctx, PageRecord* page, ControlRecord* list) {
    if (ctx == nullptr || ctx->work == nullptr || list == nullptr) {
        return 0;
    }
    LoadState state{ctx, page, list};
    return FmForEachChosenFile(ctx->work->chosenFilePath, ctx->work->chosenFileNameOffset,
                               LoadOneFile, &state);
}

INT FmMaintenanceOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr) {
        return 0;
    }
    ControlRecord* list = StgFindControl(StgPagesOf(ctx), page, kFmMaintenanceList);
    if (control == nullptr) {
        if (message == kFmDuplicatePresetName && list != nullptr) {
            const INT r = static_cast<INT>(wParam);
            UiShowWarning(ctx, page->hwnd, TextId::PresetNameTaken);
            FocusControl(page, kFmMaintenanceName);
            HighlightRow(list, r);
            SelectRow(ctx, page, list, r);
            return 1;
        }
        if (message == WM_INITDIALOG) {
            DscFreeMemory(ctx->work->presetRestoreList);
            ctx->work->presetRestoreList = nullptr;
        }
        return 0;
    }
    if (message == WM_PAINT && ControlOf(*control) == kSummary) {
        FmBuildStatusText(ctx, page, control);
        return 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != control->controlId || list == nullptr ||
        control == list) {
        return 0;
    }
    switch (ControlOf(*control)) {
    case kMoveUpButton:
        return Move(ctx, page, list, true);
    case kMoveDownButton:
        return Move(ctx, page, list, false);
    case kDeleteButton:
        return Delete(ctx, page, list, control);
    case kLoadFilesButton:
        return LoadFiles(ctx, page, list, control, wParam, lParam);
    case kRefreshButton:
        return Refresh(ctx, page, list);
    case kFmMaintenanceName:
    case kFmMaintenanceComment:
        return NameOrComment(ctx, page, list, control, wParam, lParam);
    default:
        return 0;
    }
}

INT FmPresetOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam, void*) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    if (message == kUiChangeRefused) {
        if (page == nullptr) {
            return 0;
        }
        for (const FocusPage& entry : kFocusPages) {
            if (entry.page == PageOf(*page)) {
                FocusControl(page, entry.nameField);
                return 1;
            }
        }
        return 0;
    }
    const bool own_command =
        control != nullptr && message == WM_COMMAND && LOWORD(wParam) == control->controlId;
    if (control != nullptr && FmIsOneOf(kCombos, ControlOf(*control))) {
        if (message == WM_INITDIALOG) {
            return FillCombo(ctx, control);
        }
        return own_command && page != nullptr ? ComboCommand(ctx, page, control) : 0;
    }
    if (control != nullptr && FmIsOneOf(kNameFields, ControlOf(*control))) {
        if (own_command && UiGetNotifyCode(wParam, lParam) == EN_KILLFOCUS) {
            UiSendControlCommand(ctx, page, control, wParam, lParam);
            UiRefreshPresetControls(ctx);
            return 1;
        }
        return 0;
    }
    if (own_command && page != nullptr && FmIsOneOf(kMaintenanceButtons, ControlOf(*control))) {
        return MaintenanceButton(ctx, page, control, wParam, lParam);
    }
    if (control != nullptr && ControlOf(*control) == kFmPresetIconList) {
        return IconListMessage(ctx, page, control, message, wParam, lParam);
    }
    if (page == nullptr) {
        return 0;
    }
    if (PageOf(*page) == kFmMaintenancePage) {
        return FmMaintenanceOnMessage(ctx, page, control, message, wParam, lParam);
    }
    if (PageOf(*page) == kFmSavePresetPage) {
        return control == nullptr ? SavePageMessage(ctx, page, message, wParam) : 0;
    }
    if (PageOf(*page) != kFmPresetPage) {
        return 0;
    }
    if (own_command) {
        return PresetPageCommand(ctx, page, control, wParam, lParam);
    }
    if (control == nullptr && (ctx->work->pendingChanges & kRunControlTransacts) != 0) {
        ControlRecord* target = StgFindControl(
            StgPagesOf(ctx), page,
            UiControlFromNumber(static_cast<WORD>(ctx->work->pendingChanges & 0xFFFF)));
        if (target != nullptr) {
            UiRunNodeTransacts(ctx, page, target->ruleNode, target->actionCode);
        }
        ClearPending(ctx, kRunControlTransacts);
    }
    return 0;
}
