// The page dialog procedure: binds and fills a page when it opens, lays it
// out once shown, routes commands and notifications to its controls
// through the hook chain and the control kinds, checks closing buttons and
// Apply against the page's rules, commits device settings on Apply, saves
// presets from the extra sheet buttons and keeps the page refreshed.

#include "ui/ui_page_proc.h"
#include "settings/fm_events.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "config/cfg_custom_size_list.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_locks.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_commit.h"
#include "config/cfg_window_workaround.h"
#include "description/option_lists.h"
#include "description/rule_actions.h"
#include "install/inst_default_section.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/file.h"
#include "platform/kernel/text.h"
#include "platform/user/propsheet.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/predicates_lock.h"
#include "settings/private_fields.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_choice_drop.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_draw.h"
#include "ui/ui_hit_test.h"
#include "ui/ui_page_hook.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tooltip.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr WORD kPagePreset = PageId(UiPage::ZPD_IDD_PRESET);
constexpr WORD kPageMaintenance = PageId(UiPage::ZPD_IDD_MAINTENANCE);
constexpr WORD kPageOptions = PageId(UiPage::ZPD_IDD_DIALOG_OPTION);
constexpr WORD kPageCustomSizes = PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE);
constexpr WORD kPageStampImage = PageId(UiPage::ZPD_IDD_DIALOG_STAMP_IMAGE);
constexpr UiPage kPageSavePreset = UiPage::ZPD_IDD_DIALOG_SAVE_PRESET;
constexpr WORD kPageOverlay = PageId(UiPage::ZPD_IDD_DIALOG_OVERLAY);
constexpr WORD kPageCustomSizeInput = PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT);
constexpr UiControl kControlPresetList = UiControl::ZPD_IDC_PRESET_ICONLIST;
constexpr UiControl kControlMaintenanceList = UiControl::ZPD_IDC_MAINTENANCE_ICONLIST;
constexpr UiControl kControlPresetName = UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME;
constexpr UiControl kControlStampImage = UiControl::ZPD_IDC_STAMP_IMAGE_EDIT_FILE;
constexpr UiControl kControlOverlayFile = UiControl::ZPD_IDC_OVERLAY_EDIT_FILE;

constexpr WORD kCommandOk = 1;
constexpr WORD kCommandCancel = 2;
constexpr WORD kCommandYes = 6;
constexpr WORD kCommandNo = 7;
constexpr WORD kCommandHelp = 9;

// Pixels a push button keeps free on either side of its caption.
constexpr INT kButtonTextMargin = 6;

constexpr DWORD kEventHiddenFunctions = kFmEventHiddenFunctions;
constexpr DWORD kEventClosingCommand = kFmEventClosingButton;
constexpr DWORD kEventDocumentApplied = kFmEventDocumentApplied;
constexpr DWORD kEventLocksSaved = kFmEventLocksToPresets;
constexpr DWORD kEventLockSettingsSaved = kFmEventLocksToQualities;
constexpr DWORD kEventDefaultLocked = kFmEventDefaultLocked;
constexpr DWORD kEventDefaultNotLocked = kFmEventDefaultNotLocked;
constexpr WORD kActionDocumentApply = kFmActionLockUpdatePrnMethod;
constexpr WORD kActionCustomSizes = 1;
constexpr UINT kFilePageFlags = 0x0100 | 0x0200 | 0x0400 | 0x0800 | 0x1000 | 0x2000 | 0x8000;

using ClosingCommandEvent = FmClosingButtonArgs;

std::span<PageRecord> PagesOf(SettingContext* ctx) {
    return {ctx->pages.first, ctx->pages.count};
}

ControlRecord* FindControl(SettingContext* ctx, PageRecord* page, UiControl wanted) {
    return page != nullptr ? StgFindControl(PagesOf(ctx), page, wanted) : nullptr;
}

// The control of the page that a window message's command id names, or null.
ControlRecord* FindCommanded(SettingContext* ctx, PageRecord* page, WORD command) {
    const std::optional<UiControl> commanded = UiControlFromNumber(command);
    return commanded ? FindControl(ctx, page, *commanded) : nullptr;
}

void Refresh(SettingContext* ctx, PageRecord* page, INT full = 0) {
    UiRefreshPage(ctx, page, full);
}

bool IsFilePage(const PageRecord* page) {
    return (page->flags & kFilePageFlags) != 0;
}

// The page's own rules, as for a change of a control bound to the page's
// symbol; true when they refuse.
bool PageRulesRefuse(SettingContext* ctx, PageRecord* page) {
    ControlRecord blank{};
    blank.ruleNode = StgGetItemNode(ctx, SymbolOf(*page));
    const INT kept = ctx->work->acceptFlag;
    ctx->work->acceptFlag = 1;
    bool refused = false;
    if (blank.ruleNode != nullptr) {
        refused = UiApplyControlChange(ctx, page, &blank, 0, 0) == 1;
    }
    refused = refused || ctx->work->acceptFlag == 0;
    ctx->work->acceptFlag = kept;
    return refused;
}

void TellRefused(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    UiRunMessageHooks(ctx, page, control, kUiChangeRefused, 0, 0);
}

// Commands 11111 and 22222: save the settings as a new preset or over the
// current one, then press the sheet's OK.
INT_PTR SavePreset(SettingContext* ctx, PageRecord* page, HWND window, WORD command,
                   ControlRecord* control) {
    WorkArea* work = ctx->work;
    if (command == kUiSaveNewPreset) {
        StgRaiseChangeFlags(ctx, kUiChangeSavingNew);
    }
    if (PageRulesRefuse(ctx, page)) {
        StgClearChangeFlags(ctx, kUiChangeSavingNew);
        Refresh(ctx, page);
        return 0;
    }
    if (command == kUiOverwritePreset) {
        StgGetControlText(ctx, kControlPresetName, work->workText);
        const INT current = static_cast<INT>(StgGetItemOption(ctx, SettingItem::zdmPresetNo) -
                                             kCfgFirstPresetOption);
        std::optional<TextId> refusal;
        if (work->workText[0] == 0) {
            refusal = TextId::PresetNameEmpty;
        } else {
            const INT found = FmFindPresetByName(ctx, work->workText, current);
            if (found == 0 || (found > 0 && CfgIsPresetEditable(ctx, found) == 0)) {
                refusal = TextId::NameUnusable;
            } else if (found > 0 && found != current) {
                if (UiShowWarningButtons(ctx, window, TextId::PresetOverwriteQuestion, MB_YESNO) !=
                    IDYES) {
                    TellRefused(ctx, page, control);
                    return 0;
                }
                StgSetItemOption(ctx, SettingItem::zdmPresetNo, found + kCfgFirstPresetOption);
            }
        }
        if (refusal.has_value()) {
            UiShowWarning(ctx, window, refusal);
            TellRefused(ctx, page, control);
            return 0;
        }
    }
    if (command == kUiSaveNewPreset) {
        if (UiOpenSubDialogPage(ctx, kPageSavePreset, window) == kUiSubDialogCancelled) {
            return 0;
        }
    }
    HCURSOR kept = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (StgGetItemOption(ctx, SettingItem::zdmPresetNo) < kCfgFirstPresetOption) {
        // A new preset past the stored limit would be appended but never
        // saved: refuse it with its message instead.
        if (CfgGetPresetCount(ctx) >= kUiStoredPresetLimit) {
            SetCursor(kept);
            UiShowWarning(ctx, window, TextId::PresetLimit);
            TellRefused(ctx, page, control);
            Refresh(ctx, page);
            return 0;
        }
        CfgMakeNewPresetFileName(ctx, work->workText);
        WCHAR name[64]{};
        WCHAR comment[520]{};
        StgAnsiToWide(name, CfgGetPresetNameBuffer(ctx), 64);
        StgAnsiToWide(comment, CfgGetPresetCommentBuffer(ctx), 520);
        CfgAppendPreset(ctx, work->workText, name, comment);
        StgSetItemOption(ctx, SettingItem::zdmPresetNo,
                         CfgGetPresetCount(ctx) + kCfgFirstPresetOption - 1);
    } else {
        CfgAssignPresetFileName(ctx,
                                static_cast<INT>(StgGetItemOption(ctx, SettingItem::zdmPresetNo) -
                                                 kCfgFirstPresetOption));
    }
    const INT n =
        static_cast<INT>(StgGetItemOption(ctx, SettingItem::zdmPresetNo) - kCfgFirstPresetOption);
    if (n > 0 && n < kUiStoredPresetLimit && CfgSavePreset(ctx, n)) {
        SetCursor(kept);
        UiTellPresetLeavesOut(ctx, window);
    }
    UiRefreshPresetControls(ctx);
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, n + kCfgFirstPresetOption);
    StgClearChangeFlags(ctx, kUiChangePresetSavePending);
    PostMessageW(window, WM_COMMAND, kUiPressSheetOk, 0);
    SetCursor(kept);
    Refresh(ctx, page);
    return 0;
}

// The maintenance page's OK and Close: a duplicate preset name keeps the
// dialog open on that preset.  True when the dialog must stay open.
bool MaintenanceKeepsOpen(SettingContext* ctx, PageRecord* page, HWND window, WORD command,
                          INT_PTR& result) {
    if (command == kCommandClose) {
        HWND close = GetDlgItem(window, kCommandClose);
        SetFocus(close);
        if (GetFocus() != close) {
            result = 1;
            return true;
        }
    }
    const INT n = FmCheckDuplicatePresetName(ctx, window, -1);
    if (n < 0) {
        return false;
    }
    SendDlgItemMessageW(window, ControlId(kControlMaintenanceList), LB_SETCURSEL, n, 0);
    HWND name = GetDlgItem(window, ControlId(kControlPresetName));
    SetFocus(name);
    SendMessageW(name, EM_SETSEL, 0, -1);
    CfgLoadPreset(ctx, n);
    ControlRecord* list = FindControl(ctx, page, kControlMaintenanceList);
    if (list != nullptr) {
        StgWriteOption(ctx, list->item, n + kCfgFirstPresetOption);
        UiApplyControlChange(ctx, page, list, 0, 0);
    }
    Refresh(ctx, page, 1);
    ctx->work->acceptFlag = 0;
    result = 0;
    return true;
}

bool HasExtension(const WCHAR* path, const char16_t* extension) {
    const INT length = lstrlenW(path);
    const INT ext = lstrlenW(extension);
    if (length <= ext || path[length - ext - 1] != u'.') {
        return false;
    }
    for (INT i = 0; i < ext; ++i) {
        char16_t a = path[length - ext + i];
        char16_t b = extension[i];
        if (a >= u'A' && a <= u'Z') {
            a = static_cast<char16_t>(a - u'A' + u'a');
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

bool FileReadable(const WCHAR* path) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

// A bitmap file: the header's size field at offset 14 reads 40.
bool BitmapFileUsable(const WCHAR* path) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BYTE header[18]{};
    DWORD read = 0;
    const bool ok = ReadFile(file, header, sizeof(header), &read, nullptr) != 0 &&
                    read == sizeof(header) && header[14] == 40 && header[15] == 0 &&
                    header[16] == 0 && header[17] == 0;
    CloseHandle(file);
    return ok;
}

// The file named by the item of a control must pass the check; else
// warning 10043 and the dialog stays open.
bool FileRefused(SettingContext* ctx, HWND window, UiControl field, bool bitmap) {
    WCHAR path[kTextBufferChars]{};
    StgGetControlText(ctx, field, path);
    const bool usable =
        bitmap ? BitmapFileUsable(path) : (FileReadable(path) && HasExtension(path, u"zpo"));
    if (usable) {
        return false;
    }
    UiShowWarningWithText(ctx, window, TextId::FileUnusable, path);
    ctx->work->acceptFlag = 0;
    return true;
}

std::u16string DigitsText(DWORD number) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
        number /= 10;
    } while (number != 0);
    return digits;
}

// Two custom sizes of one name, which no paper list could tell apart: the
// person is told which two, and the dialog stays open.
bool SizeNameShared(SettingContext* ctx, HWND window) {
    const DWORD count = CfgGetFreeSizeSlotCount(ctx);
    for (DWORD a = 0; a < count; ++a) {
        const FreeSizeSlot* first = StgGetFreeSizeSlotRecord(ctx, a);
        for (DWORD b = a + 1; b < count && first != nullptr; ++b) {
            const FreeSizeSlot* second = StgGetFreeSizeSlotRecord(ctx, b);
            if (second == nullptr ||
                std::strncmp(first->userName, second->userName, sizeof first->userName) != 0) {
                continue;
            }
            // The rows of the dialog's list, counted from 1.
            const std::u16string one = DigitsText(a + 1);
            const std::u16string two = DigitsText(b + 1);
            WCHAR name[sizeof first->userName + 1]{};
            const std::string held(first->userName,
                                   strnlen(first->userName, sizeof first->userName));
            StgAnsiToWide(name, held.c_str(), static_cast<INT>(std::size(name)));
            const WCHAR* texts[] = {one.c_str(), two.c_str(), name};
            UiShowWarningWithTexts(ctx, window, TextId::SizeNameShared, texts,
                                   static_cast<WORD>(std::size(texts)));
            ctx->work->acceptFlag = 0;
            return true;
        }
    }
    return false;
}

void ForgetWindows(PageRecord* page) {
    page->hwnd = nullptr;
    for (ControlRecord& control : StgControlsOf(page)) {
        control.hwnd = nullptr;
    }
}

INT_PTR ClosingCommand(SettingContext* ctx, PageRecord* page, HWND window, WORD command) {
    WorkArea* work = ctx->work;
    const bool bidi = StgGetEnv(ctx, EnvField::BiDirect) == 1;
    ControlRecord* control =
        FindCommanded(ctx, page, page->pageId == kPageOptions && bidi ? kCommandOk : command);
    if (command == kCommandOk) {
        SetFocus(GetDlgItem(window, kCommandOk));
        MSG waiting{};
        if (PeekMessageW(&waiting, window, kUiShowPostedAlert, kUiShowPostedAlert, PM_NOREMOVE)) {
            return 0;
        }
    }
    if (control != nullptr && UiApplyControlChange(ctx, page, control, 0, 0) != 0) {
        Refresh(ctx, page);
        return 0;
    }
    work->acceptFlag = command == kCommandCancel || command == kCommandNo ? 0 : 1;
    switch (page->pageId) {
    case kPageCustomSizeInput:
        if (command == kCommandOk && control != nullptr) {
            UiRunNodeTransacts(ctx, page, control->ruleNode, control->actionCode);
        }
        break;
    case kPageCustomSizes:
        if (command == kCommandOk && SizeNameShared(ctx, window)) {
            return 0;
        }
        if (command == kCommandOk) {
            if (control != nullptr) {
                UiRunNodeTransacts(ctx, page, control->ruleNode, control->actionCode);
            }
            CfgSaveAllFreeSizes(ctx);
            UiRaiseAction(ctx, kActionCustomSizes);
            UiRefreshPaperSizeCombos(ctx);
        } else {
            StgClearChangeFlags(ctx, kUiChangeCustomSizes);
            CfgReloadFreeSizes(ctx);
        }
        break;
    case kPageOptions:
        if (command == kCommandOk || bidi) {
            work->acceptFlag = 1;
            UiRefreshTrayCombos(ctx);
            UiRefreshOutputCombos(ctx);
        }
        break;
    case kPageMaintenance:
        if (command == kCommandOk || command == kCommandClose) {
            INT_PTR result = 0;
            if (MaintenanceKeepsOpen(ctx, page, window, command, result)) {
                return result;
            }
        }
        break;
    case kPageStampImage:
        if (command == kCommandOk && FileRefused(ctx, window, kControlStampImage, true)) {
            return 0;
        }
        break;
    case kPageOverlay:
        if (command == kCommandOk && FileRefused(ctx, window, kControlOverlayFile, false)) {
            return 0;
        }
        break;
    default: {
        ClosingCommandEvent event{page, control, command};
        FmRaiseModuleEvent(ctx, kEventClosingCommand, &event);
        break;
    }
    }
    ForgetWindows(page);
    if (!IsFilePage(page)) {
        EndDialog(window, command);
        return 1;
    }
    return 0;
}

INT_PTR Command(SettingContext* ctx, PageRecord* page, HWND window, WPARAM wParam, LPARAM lParam) {
    UiHideTooltip(ctx);
    WORD command = LOWORD(wParam);
    ControlRecord* commanded = FindCommanded(ctx, page, command);
    if (commanded != nullptr && (commanded->flags & kControlSavesNewPreset) != 0) {
        command = kUiSaveNewPreset;
    }
    switch (command) {
    case kUiSaveNewPreset:
    case kUiOverwritePreset:
        return SavePreset(ctx, page, window, command, commanded);
    case kUiPressSheetOk:
        PostMessageW(GetParent(window), PSM_PRESSBUTTON, PSBTN_OK, 0);
        return 0;
    case kCommandOk:
    case kCommandCancel:
    case kCommandYes:
    case kCommandNo:
    case kCommandClose:
        return ClosingCommand(ctx, page, window, command);
    case kCommandHelp:
        WinHelpW(window, CfgGetHelpFilePath(ctx), HELP_CONTEXT, page->helpId);
        return 0;
    default:
        break;
    }
    // A notification the page's own refresh raised (an edit refilled with
    // its value) is no change of the user's.
    if (ctx->work->refreshGuard != 0) {
        return 0;
    }
    for (ControlRecord& control : StgControlsOf(page)) {
        if (control.hwnd == nullptr ||
            UiOnControlCommand(ctx, page, &control, wParam, lParam) == 0) {
            continue;
        }
        // A change of a saved setting makes the settings "modified"; only a
        // preset picked in the preset list loads its settings, never the
        // change of another control of the page.
        UiKeepPresetHonest(ctx, page);
        ControlRecord* list = FindControl(ctx, page, kControlPresetList);
        const LONG_PTR n = StgGetItemOption(ctx, SettingItem::zdmPresetNo) - kCfgFirstPresetOption;
        if (page->pageId == kPagePreset && list != nullptr && &control == list && n >= 0 &&
            n < kUiStoredPresetLimit) {
            // The trays, media, output and colour stay as the user has them.
            const LONG_PTR source = StgGetItem(ctx, SettingItem::dmDefaultSource);
            const LONG_PTR media = StgGetItem(ctx, SettingItem::zdmMediaType);
            const LONG_PTR output = StgGetItem(ctx, SettingItem::zdmOutputTrayID);
            const LONG_PTR color = StgGetItem(ctx, SettingItem::dmColor);
            const UiChoices choicesBefore = UiTakeChoices(ctx);
            CfgLoadPreset(ctx, static_cast<INT>(n));
            StgSetItem(ctx, SettingItem::dmDefaultSource, source);
            StgSetItem(ctx, SettingItem::zdmMediaType, media);
            StgSetItem(ctx, SettingItem::zdmOutputTrayID, output);
            StgSetItem(ctx, SettingItem::dmColor, color);
            // The preset's own settings are the chosen preset's, not a change
            // away from it.
            StgSetItemOption(ctx, SettingItem::zdmPresetNo, n + kCfgFirstPresetOption);
            UiRunNodeTransacts(ctx, page, list->ruleNode, list->actionCode);
            // A switch the preset holds that the printer no longer offers (a
            // unit removed since it was saved) is turned off and told.
            UiDropHiddenChoices(ctx, window, choicesBefore, nullptr, false);
        }
        if (UiAnyItemChanged(ctx) != 0) {
            SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
        }
        Refresh(ctx, page);
        return 1;
    }
    return 0;
}

// The settings of the small-tray lock follow the tray lock when locks
// changed on the device sheet.
void SettleTrayLock(SettingContext* ctx) {
    if (StgIsTrayLocked(ctx) == 0) {
        StgSetItem(ctx, SettingItem::zdmLockInfoLockSmallPaperTray, 0);
        return;
    }
    // The value-remap table is empty in this build: nothing else decides.
    BYTE bits = 0;
    CfgReadLockInfoBits(ctx->printer, &bits, SettingItem::zdmLock000InfoBitDefault);
}

void Commit(SettingContext* ctx, PageRecord* page, HWND window) {
    WorkArea* work = ctx->work;
    const bool document = (page->flags & kPageDocument) != 0;
    const bool device = (page->flags & kPageDevice) != 0;
    const bool level2 = StgIsFeatureLevelOn(ctx, 2, nullptr) != 0;
    if (document && level2) {
        FmRunModuleActions(ctx, kActionDocumentApply);
    }
    const bool locksChanged =
        device && level2 && StgIsLockInfoOn(ctx) == 0 && work->lockChanged != 0;
    if (locksChanged) {
        SettleTrayLock(ctx);
    }
    if (CfgIsNt5OrLater() != 0) {
        SendMessageW(GetParent(window), PSM_UNCHANGED, reinterpret_cast<WPARAM>(window), 0);
        StgSetItem(ctx, SettingItem::wdmUIStart, 0);
        CfgCommitDeviceSettingsPage(ctx);
        StgSetItem(ctx, SettingItem::wdmUIStart, 1);
    } else {
        StgSetItem(ctx, SettingItem::wdmUIStart, 0);
    }
    UiClearItemChanges(ctx);
    Refresh(ctx, page, 1);
    if (document) {
        FmRaiseModuleEvent(ctx, kEventDocumentApplied, nullptr);
    }
    if (device && level2) {
        if (locksChanged) {
            FmRaiseModuleEvent(ctx, kEventLockSettingsSaved, nullptr);
            FmRaiseModuleEvent(ctx, kEventLocksSaved, nullptr);
            if (StgIsDefaultLocked(ctx) != 0 && work->lockDefaultBlock != nullptr &&
                ctx->settings != nullptr) {
                std::memcpy(work->lockDefaultBlock, ctx->settings, StgSettingsBlockSize);
                CfgWriteLockDefaultData(ctx->printer, ctx);
                InstSaveDefaultSection(ctx);
                FmRaiseModuleEvent(ctx, kEventDefaultLocked, nullptr);
            } else {
                FmRaiseModuleEvent(ctx, kEventDefaultNotLocked, nullptr);
            }
            if (CfgIsClientConnection(ctx) == 0) {
                CfgSaveAdminLocks(ctx->printer, ctx);
            }
        }
        work->lockChanged = 0;
    }
}

// PSN_APPLY; true when the notification was answered here.
bool Apply(SettingContext* ctx, PageRecord* page, HWND window) {
    WorkArea* work = ctx->work;
    work->applyInProgress = 1;
    HWND sheet = GetParent(window);
    if ((StgGetChangeFlags(ctx) & kUiChangePresetSavePending) != 0) {
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        const WORD button = GetDlgItem(sheet, kUiOverwritePreset) != nullptr ? kUiOverwritePreset
                                                                             : kUiSaveNewPreset;
        PostMessageW(window, WM_COMMAND, button, 0);
        work->applyInProgress = 0;
        return true;
    }
    if (PageRulesRefuse(ctx, page)) {
        auto current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        Refresh(ctx, StgFindPageByWindow(PagesOf(ctx), current), 1);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        work->applyInProgress = 0;
        return true;
    }
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
    work->acceptFlag = 1;
    const bool qualifies = (page->flags & (kPageDocument | kPageDevice)) != 0 ||
                           ((page->flags & kPagePreset) != 0 &&
                            StgGetItemOption(ctx, SettingItem::ZPD_zdmPresentUIMode) != 1);
    if (qualifies && page->pageId == work->firstPageId) {
        Commit(ctx, page, window);
    }
    work->applyInProgress = 0;
    return false;
}

// Offers the message to the page's controls in order; the first that
// handles it answers.
INT_PTR DispatchToControls(SettingContext* ctx, PageRecord* page, HWND window, UINT message,
                           WPARAM wParam, LPARAM lParam) {
    const bool byId = message == WM_MEASUREITEM || message == WM_DRAWITEM;
    for (ControlRecord& control : StgControlsOf(page)) {
        if (control.hwnd == nullptr && message != WM_MEASUREITEM) {
            continue;
        }
        if (byId && control.controlId != LOWORD(wParam)) {
            continue;
        }
        if (UiOnControlMessage(ctx, page, &control, message, wParam, lParam) == 1) {
            if (message == WM_CTLCOLORSCROLLBAR || message == WM_CTLCOLORLISTBOX) {
                return GetWindowLongPtrW(window, DWLP_MSGRESULT);
            }
            return 1;
        }
    }
    return 0;
}

INT_PTR Notify(SettingContext* ctx, PageRecord* page, HWND window, WPARAM wParam, LPARAM lParam) {
    UiHideTooltip(ctx);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && page != nullptr) {
        switch (static_cast<INT>(header->code)) {
        case PSN_HELP:
            WinHelpW(window, CfgGetHelpFilePath(ctx), HELP_CONTEXT, page->helpId);
            break;
        case PSN_RESET:
            ctx->work->acceptFlag = 0;
            break;
        case PSN_KILLACTIVE:
            UiDropPageTooltip(ctx, window);
            break;
        case PSN_SETACTIVE:
            ctx->pageId = page->pageId;
            Refresh(ctx, page, 1);
            break;
        case PSN_APPLY:
            if (Apply(ctx, page, window)) {
                return 1;
            }
            break;
        default:
            break;
        }
    }
    return DispatchToControls(ctx, page, window, WM_NOTIFY, wParam, lParam);
}

void InitialisePage(SettingContext* ctx, PageRecord* page, HWND window) {
    WorkArea* work = ctx->work;
    work->pageInitialising = 1;
    EnableWindow(window, FALSE);
    if (CfgIsVistaOrLater() != 0) {
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) &
                              ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
    }
    GetWindowTextW(window, work->workText, kTextBufferChars);
    if (work->workText[0] == 0) {
        SetWindowTextW(window, CfgGetPrinterName(ctx));
    }
    UiBindControls(ctx, page);
    CfgRestoreChildWindowProcs(ctx, window);
    for (ControlRecord& control : StgControlsOf(page)) {
        control.hwnd = GetDlgItem(window, control.controlId);
        control.oldWndProc = nullptr;
        UiFillControl(ctx, page, &control);
    }
    PostMessageW(window, kUiLayoutPage, 0, 0);
}

// Mouse messages of the page: the control with the capture or under the
// point may take them; a mouse move elsewhere hides the tooltip.
void MouseMessage(SettingContext* ctx, PageRecord* page, HWND window, UINT message, WPARAM wParam,
                  LPARAM lParam) {
    ControlRecord* control = nullptr;
    HWND capture = GetCapture();
    if (capture != nullptr) {
        control = StgFindControlByWindow(PagesOf(ctx), page, capture);
    }
    if (control == nullptr) {
        POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        ClientToScreen(window, &p);
        control = UiFindControlAtPoint(page, p.x, p.y);
    }
    if (control != nullptr &&
        (UiOnControlMessage(ctx, page, control, message, wParam, lParam) == 1 ||
         (ctx->work->tooltipWindow != nullptr &&
          ctx->work->tooltipControlId == control->controlId))) {
        return;
    }
    if (message == WM_MOUSEMOVE) {
        UiHideTooltip(ctx);
    }
}

// The width a button needs for the widest of the preset buttons' captions
// in its font, with its edges.
INT PresetButtonWidth(SettingContext* ctx, HWND button) {
    HDC dc = GetDC(button);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const TextId id : {TextId::CaptionNewPreset, TextId::CaptionOverwritePreset}) {
        WCHAR caption[kTextBufferChars]{};
        UiLoadString(ctx, id, caption, kTextBufferChars, TRUE);
        SIZE size{};
        UiMeasureText(dc, caption, &size);
        widest = std::max(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    return static_cast<INT>(widest) + 2 * kButtonTextMargin;
}

// Extra buttons of the preset-editing sheet, by the change word's bits: OK
// a third wider, or as wide as the preset buttons' captions need, its
// right edge kept.
void DressSheetButtons(SettingContext* ctx, HWND page) {
    HWND sheet = GetParent(page);
    HWND ok = GetDlgItem(sheet, IDOK);
    const DWORD word = StgGetChangeFlags(ctx);
    if ((word & (kUiChangeNewPreset | kUiChangeOverwritePreset)) == 0 || ok == nullptr) {
        return;
    }
    RECT r{};
    GetWindowRect(ok, &r);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&r), 2);
    r.left = r.right - std::max<INT>((r.right - r.left) * 4 / 3, PresetButtonWidth(ctx, ok));
    const INT width = r.right - r.left;
    const INT height = r.bottom - r.top;
    MoveWindow(ok, r.left, r.top, width, height, TRUE);
    RECT cancel{r};
    if (HWND cancelButton = GetDlgItem(sheet, IDCANCEL)) {
        GetWindowRect(cancelButton, &cancel);
        MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&cancel), 2);
    }
    const INT x = 2 * r.left - cancel.left;
    const INT y = cancel.top;
    WCHAR caption[kTextBufferChars]{};
    if ((word & kUiChangeNewPreset) != 0 && (word & kUiChangeOverwritePreset) != 0) {
        UiLoadString(ctx, TextId::CaptionNewPreset, caption, kTextBufferChars, TRUE);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_STYLE)) & ~BS_DEFPUSHBUTTON;
        HWND second = CreateWindowExW(
            static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_EXSTYLE)), u"BUTTON", caption, style, x, y,
            width, height, sheet, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUiSaveNewPreset)),
            nullptr, nullptr);
        if (second != nullptr) {
            SetWindowLongPtrW(second, GWLP_WNDPROC, GetWindowLongPtrW(ok, GWLP_WNDPROC));
            SetWindowLongPtrW(second, GWLP_USERDATA, GetWindowLongPtrW(ok, GWLP_USERDATA));
            SendMessageW(second, WM_SETFONT, SendMessageW(ok, WM_GETFONT, 0, 0), 0);
        }
        StgClearChangeFlags(ctx, kUiChangeNewPreset);
    }
    if ((StgGetChangeFlags(ctx) & kUiChangeNewPreset) != 0) {
        UiLoadString(ctx, TextId::CaptionNewPreset, caption, kTextBufferChars, TRUE);
        SetWindowTextW(ok, caption);
        SetWindowLongPtrW(ok, GWLP_ID, kUiSaveNewPreset);
        StgClearChangeFlags(ctx, kUiChangeNewPreset);
    } else if ((StgGetChangeFlags(ctx) & kUiChangeOverwritePreset) != 0) {
        UiLoadString(ctx, TextId::CaptionOverwritePreset, caption, kTextBufferChars, TRUE);
        SetWindowTextW(ok, caption);
        SetWindowLongPtrW(ok, GWLP_ID, kUiOverwritePreset);
        StgClearChangeFlags(ctx, kUiChangeOverwritePreset);
    }
    StgRaiseChangeFlags(ctx, kUiChangePresetSavePending);
    CfgRestoreChildWindowProcs(ctx, sheet);
}

} // namespace

INT FmCheckDuplicatePresetName(SettingContext* ctx, HWND dialog, INT start) {
    const INT n = FmFindDuplicatePresetName(ctx, dialog, start);
    if (n >= 0 && dialog != nullptr) {
        PostMessageW(dialog, kFmDuplicatePresetName, static_cast<WPARAM>(n), 0);
    }
    return n;
}

void UiDialogInitDoneHook(SettingContext*) {}

void UiClearPendingResolution(SettingContext* ctx, UINT message, WPARAM wParam, LPARAM lParam,
                              INT force) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    bool clear = force == 1;
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kCommandOk:
        case kCommandCancel:
        case kCommandYes:
        case kCommandNo:
        case kCommandClose:
            clear = true;
            break;
        default:
            break;
        }
    } else if (message == WM_NOTIFY && lParam != 0) {
        const auto code = static_cast<INT>(reinterpret_cast<const NMHDR*>(lParam)->code);
        clear = clear || code == PSN_APPLY || code == PSN_RESET;
    }
    if (clear) {
        ctx->work->resolutionPending = 0;
        ctx->work->resolutionNode = nullptr;
    }
}

void UiLayoutPage(SettingContext* ctx, HWND window) {
    if (ctx == nullptr || ctx->work == nullptr || window == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    const LONG w = client.right - 3;
    const LONG h = client.bottom - 3;
    LONG right = w;
    LONG bottom = h;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    if ((right != w || bottom != h) && right > 0 && bottom > 0) {
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
            const INT left = MulDiv(r.left, w, right);
            const INT top = MulDiv(r.top, h, bottom);
            MoveWindow(child, left, top, MulDiv(r.right, w, right) - left,
                       MulDiv(r.bottom, h, bottom) - top, TRUE);
        }
    }
    PageRecord* page = StgFindPageByWindow(PagesOf(ctx), window);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (StgFindControlByWindow(PagesOf(ctx), page, child) == nullptr) {
            ShowWindow(child, SW_SHOW);
        }
    }
    EnableWindow(window, TRUE);
    ctx->work->pageInitialising = 0;
    UiClearItemChanges(ctx);
    Refresh(ctx, page, 1);
}

INT_PTR UiPropertyPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        return UiPageDialogProc(window, message, wParam, lParam);
    }
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* ctx =
        sheetPage != nullptr ? reinterpret_cast<SettingContext*>(sheetPage->lParam) : nullptr;
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->pageId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(sheetPage->pszTemplate));
        DressSheetButtons(ctx, window);
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        ShowWindow(child, SW_HIDE);
    }
    return UiPageDialogProc(window, message, wParam, reinterpret_cast<LPARAM>(ctx));
}

INT_PTR UiPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        if (UiRunMessageHooks(nullptr, nullptr, nullptr, message, wParam, lParam) == 1) {
            return 1;
        }
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        const std::optional<UiControl> measured =
            measure != nullptr ? UiControlFromNumber(measure->CtlID) : std::nullopt;
        const ControlImageSize* entry = measured ? UiFindMeasureEntry(*measured) : nullptr;
        if (entry != nullptr && measure != nullptr) {
            if (entry->width > 0) {
                measure->itemWidth = static_cast<UINT>(entry->width);
            }
            if (entry->height > 0) {
                measure->itemHeight = static_cast<UINT>(entry->height);
            }
            return 1;
        }
    }
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    if (message == WM_INITDIALOG) {
        ctx = reinterpret_cast<SettingContext*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        if (ctx != nullptr && ctx->work != nullptr) {
            page = StgFindPage(PagesOf(ctx), UiPageFromNumber(ctx->pageId));
            if (page != nullptr) {
                page->hwnd = window;
                if (ctx->work->firstPageId == 0) {
                    ctx->work->firstPageId = page->pageId;
                }
                // What the device mode the sheet opened on held and the
                // printer no longer offers, told once its first page is up
                // (a context a sheet shown again at once takes has its
                // first page already).
                PostMessageW(window, kUiTellHandedIn, 0, 0);
            }
            UiBindControls(ctx, page);
        }
    } else {
        ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(window, DWLP_USER));
        if (ctx != nullptr && ctx->work != nullptr) {
            page = StgFindPageByWindow(PagesOf(ctx), window);
        }
    }
    if (ctx == nullptr || ctx->work == nullptr) {
        return message == WM_INITDIALOG ? 1 : 0;
    }
    WorkArea* work = ctx->work;
    if (message == WM_COMMAND) {
        work->lastCommandId = LOWORD(wParam);
    }
    UiClearPendingResolution(ctx, message, wParam, lParam, 0);
    if (UiRunMessageHooks(ctx, page, nullptr, message, wParam, lParam) == 1) {
        Refresh(ctx, page);
        return message == WM_PAINT ? 0 : 1;
    }
    switch (message) {
    case WM_TIMER:
        UiOnTooltipTimer(ctx, window);
        return 0;
    case WM_NCPAINT:
        return 0;
    case WM_INITDIALOG:
        if (page != nullptr) {
            InitialisePage(ctx, page, window);
        }
        UiDialogInitDoneHook(ctx);
        return 1;
    case WM_COMMAND:
        return page != nullptr ? Command(ctx, page, window, wParam, lParam) : 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
        UiOnPageHelpMessage(ctx, page, window, message, wParam, lParam);
        return 1;
    case WM_PAINT:
        if (page != nullptr && page->hwnd != nullptr) {
            if (UiAnyItemChanged(ctx) != 0) {
                Refresh(ctx, page);
            } else {
                PAINTSTRUCT paint{};
                BeginPaint(window, &paint);
                if (paint.rcPaint.left < paint.rcPaint.right &&
                    paint.rcPaint.top < paint.rcPaint.bottom) {
                    Refresh(ctx, page);
                }
                EndPaint(window, &paint);
            }
        }
        return 0;
    case WM_ERASEBKGND:
        UiHideTooltip(ctx);
        if (page != nullptr && page->hwnd != nullptr) {
            Refresh(ctx, page);
        }
        return 0;
    case WM_NOTIFY:
        return Notify(ctx, page, window, wParam, lParam);
    case WM_RBUTTONDBLCLK:
        if ((wParam & (MK_CONTROL | MK_SHIFT)) == (MK_CONTROL | MK_SHIFT)) {
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            ClientToScreen(window, &p);
            ControlRecord* control = UiFindControlAtPoint(page, p.x, p.y);
            if (control != nullptr && (control->flags & kControlNoPopupHelp) != 0) {
                FmPageControlArgs event{page, control};
                FmRaiseModuleEvent(ctx, kEventHiddenFunctions, &event);
            }
        }
        return 0;
    case kUiShowPostedAlert: {
        ControlRecord* control = FindCommanded(ctx, page, static_cast<WORD>(wParam));
        if (control != nullptr && lParam != 0) {
            UiShowConflictMessage(ctx, reinterpret_cast<const AlertRecord*>(lParam), window);
            SetFocus(control->hwnd);
        }
        return 0;
    }
    case kUiShowPostedNotice: {
        ControlRecord* control = FindCommanded(ctx, page, static_cast<WORD>(wParam));
        const std::optional<TextId> notice = TextIdFromNumber(static_cast<WORD>(lParam));
        if (control != nullptr && notice.has_value())
            UiShowNoticeTooltip(ctx, control, window, *notice);
        return 0;
    }
    case kUiLayoutPage:
        UiLayoutPage(ctx, window);
        return 0;
    case kUiTellHandedIn:
        UiTellHandedInDrops(ctx, window);
        return 0;
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        MouseMessage(ctx, page, window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        return 0;
    default:
        return DispatchToControls(ctx, page, window, message, wParam, lParam);
    }
}
