// The windows of the print type and authentication module: the print-type
// dialog with its password confirmation and merge-file check, the user
// code confirmation, the authentication dialog, the network key of the
// advanced device page, and the hidden-function and disk-limit dialogs.
#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "modules/print_type.h"
#include "settings/page_ids.h"

#include "config/cfg_job_control.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "description/option_lists.h"
#include "platform/kernel/file.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/system_info.h"
#include "platform/registry/registry.h"
#include "platform/user/propsheet.h"
#include "settings/charset.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_file_dialog.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tooltip.h"
#include "uicommon/ui_message_box.h"

#include <algorithm>
#include <climits>
#include <span>
#include <string_view>

namespace {

constexpr DWORD kNoDiskSpace = 0xFFFFFFFF;

// Controls of the print-type dialog.
constexpr WORD kOwnerEdit = 2423;
constexpr WORD kDocumentEdit = 2532;
constexpr WORD kMergeNameEdit = 2243;
constexpr WORD kHoldNameEdit = 3058;
constexpr WORD kPrintTypeNameEdit = 3059;
constexpr WORD kPrintAndSaveNameEdit = 3107;
constexpr WORD kUserIdEdit = 2241;
// Room for a login name (the system's longest user name and its end).
constexpr DWORD kLoginNameChars = 257;
// Other dialogs.
constexpr WORD kAuthUserEdit = 3003;
constexpr WORD kAuthPasswordEdit = 3006;
constexpr WORD kRepeatedAuthPasswordEdit = 2996;
constexpr WORD kNetworkKeyEdit = 2988;
constexpr WORD kRepeatedNetworkKeyEdit = 2999;
constexpr WORD kDiskLimitEdit = 3110;

// Message strings after which the user ID gets the focus back.
constexpr WORD kUserIdMessages[] = {10003, 10004, 12025, 12026, 12031};
// The notices of a character the authentication's boxes refuse: the user
// name takes no double quote, the passwords any printable Latin character.

// Job-control values of the authentication.
constexpr DWORD kJobAuthUserValue = 9;
constexpr DWORD kJobAuthPasswordValue = 10;

// Room for a typed secret (the widest item holds 192 characters).
constexpr INT kSecretChars = 200;

void Focus(PageRecord* page, WORD id) {
    if (page->hwnd != nullptr) {
        HWND control = GetDlgItem(page->hwnd, id);
        if (control != nullptr) {
            SetFocus(control);
        }
    }
}

void ClearText(PageRecord* page, WORD id) {
    if (page->hwnd != nullptr) {
        SetDlgItemTextW(page->hwnd, id, u"");
    }
}

bool HasText(PageRecord* page, WORD id) {
    WCHAR text[2] = {};
    return page->hwnd != nullptr && GetDlgItemTextW(page->hwnd, id, text, 2) > 0;
}

// An item set to an empty text, and the edit that shows it emptied.
void ClearItem(SettingContext* ctx, PageRecord* page, SettingItem item, WORD edit) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (record != nullptr) {
        StgSetItemText(ctx, record, u"");
    }
    if (edit != 0) {
        ClearText(page, edit);
    }
}

// The item's text into a secret buffer (wiped by the caller).
void ReadSecret(SettingContext* ctx, SettingItem item, WCHAR (&text)[kSecretChars]) {
    text[0] = 0;
    ItemRecord* record = StgFindItem(ctx, item);
    if (record != nullptr && StgDescriptorSize(StgItemDescriptor(record)) < kSecretChars) {
        StgGetItemText(ctx, record, text);
    }
}

bool SameSecret(SettingContext* ctx, SettingItem item, const WCHAR* typed) {
    WCHAR repeated[kSecretChars] = {};
    ReadSecret(ctx, item, repeated);
    const bool same = std::u16string_view(repeated) == std::u16string_view(typed);
    FmWipe(repeated, sizeof repeated);
    return same;
}

// The rules refuse the page's values as they stand (checked through the
// page's OK button, when it has one).
bool RulesRefuseOk(SettingContext* ctx, PageRecord* page) {
    ControlRecord* ok = StgFindControl(FmPagesOf(ctx), page, UiControlFromNumber(IDOK));
    return ok != nullptr && UiApplyControlChange(ctx, page, ok, 0, 0) != 0;
}

void SetPending(SettingContext* ctx, DWORD bits, bool on) {
    if (ctx->work == nullptr) {
        return;
    }
    if (on) {
        ctx->work->pendingChanges |= bits;
    } else {
        ctx->work->pendingChanges &= ~bits;
    }
}

bool Pending(SettingContext* ctx, DWORD bits) {
    return ctx->work != nullptr && (ctx->work->pendingChanges & bits) != 0;
}

bool ItemOn(SettingContext* ctx, SettingItem item) {
    return StgGetItem(ctx, item) != 0;
}

WORD Notification(WPARAM wParam) {
    return HIWORD(wParam);
}

// A printer-data DWORD from an item, or the value deleted when it is 0.
void StoreFlag(SettingContext* ctx, const WCHAR* name, SettingItem item) {
    const DWORD value = static_cast<DWORD>(StgGetItem(ctx, item));
    if (value != 0) {
        CfgSetPrinterDataTyped(ctx->printer, &value, sizeof value, REG_DWORD, name);
    } else {
        DeletePrinterDataW(ctx->printer, const_cast<LPWSTR>(name));
    }
}

// --- WM_APP+7: the focus back to the field the refused rule named ----------
void AfterRefusal(SettingContext* ctx, PageRecord* page, WPARAM symbol) {
    if (page == nullptr) {
        return;
    }
    const MessageRecord* message = StgFindMessage(MessageFromNumber(static_cast<DWORD>(symbol)));
    const WORD stringId = message != nullptr ? message->stringId : 0;
    if (PageOf(*page) == kFmPrintTypePage) {
        if (FmIsOneOf(kUserIdMessages, stringId)) {
            Focus(page, ControlId(UiControl::ZPD_IDC_PRINTTYPE_EDIT_USERID));
        } else {
            const WORD password =
                FmPrintTypePasswordControl(StgGetItem(ctx, SettingItem::zdmPrnMethod));
            ClearText(page, password);
            Focus(page, password);
        }
    } else if (PageOf(*page) == kFmAuthenticationPage) {
        if (stringId == TextNumber(TextId::AuthUserMissing)) {
            Focus(page, kAuthUserEdit);
        } else if (stringId == TextNumber(TextId::AuthPasswordMissing)) {
            Focus(page, kAuthPasswordEdit);
        }
    }
}

// --- Print-type dialog (1019) -----------------------------------------------------
constexpr WORD kQuotedNameEdits[] = {kOwnerEdit,    kDocumentEdit,      kMergeNameEdit,
                                     kHoldNameEdit, kPrintTypeNameEdit, kPrintAndSaveNameEdit};

std::size_t NamePasteLimit(WORD id) {
    switch (id) {
    case kOwnerEdit:
        return 16;
    case kMergeNameEdit:
        return 65;
    default:
        return 17;
    }
}

INT PrintTypeControl(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                     WPARAM wParam, LPARAM lParam) {
    const WORD id = control->controlId;
    switch (message) {
    case WM_CHAR:
        return FmIsOneOf(kQuotedNameEdits, id) && wParam == '"' ? 1 : 0;
    case WM_COMMAND:
        if (LOWORD(wParam) != id || FmIsPrintTypePasswordControl(id) == FALSE ||
            (Notification(wParam) != EN_CHANGE && Notification(wParam) != EN_UPDATE)) {
            return 0;
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        if (control->item != nullptr && (control->item->flags & kItemChangeMark) != 0 &&
            (control->state & 0x000C) == 0) {
            SetPending(ctx, kFmPendingPasswordUnconfirmed, true);
        }
        return 1;
    case WM_PASTE:
        if (id == ControlId(UiControl::ZPD_IDC_PRINTTYPE_EDIT_USERID)) {
            return FmIsClipboardPasteRefused(kFmPasteUserId, 8);
        }
        if (FmIsPrintTypePasswordControl(id) != FALSE) {
            return 1;
        }
        if (FmIsOneOf(kQuotedNameEdits, id)) {
            return FmIsClipboardPasteRefused(kFmPasteName, NamePasteLimit(id));
        }
        return 0;
    default:
        return 0;
    }
}

// OK step 1: the password typed a second time.  1 keeps the dialog open.
INT ConfirmPassword(SettingContext* ctx, PageRecord* page) {
    if (RulesRefuseOk(ctx, page)) {
        return 1;
    }
    const WORD control = FmPrintTypePasswordControl(StgGetItem(ctx, SettingItem::zdmPrnMethod));
    WCHAR password[kSecretChars] = {};
    if (page->hwnd != nullptr) {
        GetDlgItemTextW(page->hwnd, control, password, kSecretChars);
    }
    INT answer = 0;
    if (password[0] != 0) {
        ClearItem(ctx, page, SettingItem::ZPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD, 0);
        const INT result =
            UiRunSubDialog(ctx, 4, UiPage::ZPD_IDD_DIALOG_PASSWORD_INPUT, page->hwnd);
        const bool same =
            result != IDCANCEL &&
            SameSecret(ctx, SettingItem::ZPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD, password);
        ClearItem(ctx, page, SettingItem::ZPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD, 0);
        if (!same) {
            if (result != IDCANCEL) {
                UiShowWarning(ctx, page->hwnd, TextId::PasswordMismatch);
            }
            ClearText(page, control);
            Focus(page, control);
            answer = 1;
        }
    }
    FmWipe(password, sizeof password);
    if (answer == 0) {
        SetPending(ctx, kFmPendingPasswordUnconfirmed, false);
    }
    return answer;
}

// OK step 2: the merge file must be a new plain name.
INT CheckMergeFile(SettingContext* ctx, PageRecord* page) {
    WCHAR name[kTextBufferChars] = {};
    if (page->hwnd != nullptr) {
        GetDlgItemTextW(page->hwnd, kMergeNameEdit, name, kTextBufferChars);
    }
    const std::optional<TextId> error = FmCheckMergeFileName(ctx, name);
    if (!error.has_value()) {
        return 0;
    }
    UiShowWarning(ctx, page->hwnd, error);
    Focus(page, kMergeNameEdit);
    return 1;
}

// OK step 3: names typed for the job are in the system's character set.
void MarkNameCharset(SettingContext* ctx, PageRecord* page, LONG_PTR type) {
    bool any = false;
    switch (type) {
    case kFmPrintStored:
        any = HasText(page, kOwnerEdit) || HasText(page, kDocumentEdit);
        break;
    case kFmPrintMerge:
        any = HasText(page, kMergeNameEdit);
        break;
    case kFmPrintHold:
        any = HasText(page, kHoldNameEdit);
        break;
    case kFmPrintSave:
        any = HasText(page, kPrintTypeNameEdit);
        break;
    case kFmPrintAndSave:
        any = HasText(page, kPrintAndSaveNameEdit);
        break;
    default:
        break;
    }
    if (any) {
        StgSetItemToSystemCharset(ctx, SettingItem::zdmCharSet);
    }
}

// Pixels the dialog keeps free between its lowest control and its row of
// buttons, and right of its widest control.
constexpr LONG kFitGap = 12;

bool IsPushButton(HWND window) {
    char16_t cls[16] = {};
    GetClassNameW(window, cls, 15);
    const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
    return std::u16string_view(cls) == u"Button" &&
           (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// A text with nothing to say (the frame line's static) shows nothing.
bool ShowsNothing(HWND window) {
    char16_t cls[16] = {};
    GetClassNameW(window, cls, 15);
    return std::u16string_view(cls) == u"Static" && GetWindowTextLengthW(window) == 0;
}

// The dialog keeps the room its largest print type needs; the print type
// chosen shows a part of its controls.  When it is shown, the dialog closes
// up around them: its row of buttons comes up under the lowest control in
// sight and its right edge in to the widest.
void FitToShownControls(HWND dialog) {
    LONG lowest = 0, buttons = INT_MAX, right = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsWindowVisible(c) == 0) {
            continue;
        }
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        if (ShowsNothing(c)) {
            continue;
        }
        right = std::max(right, r.right);
        if (IsPushButton(c)) {
            buttons = std::min(buttons, r.top);
        } else {
            lowest = std::max(lowest, r.bottom);
        }
    }
    if (buttons == INT_MAX || lowest == 0) {
        return;
    }
    const LONG up = buttons - (lowest + kFitGap);
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr && up > 0;
         c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        if ((IsPushButton(c) || ShowsNothing(c)) && r.top >= lowest) {
            SetWindowPos(c, nullptr, r.left, r.top - up, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    }
    RECT client{}, frame{};
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &frame);
    const LONG narrower = std::max<LONG>(0, client.right - (right + kFitGap));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left - narrower,
                 frame.bottom - frame.top - std::max<LONG>(0, up), SWP_NOMOVE | SWP_NOZORDER);
}

// OK step 4: a held job whose user ID box is left empty (as a user ID in
// characters the box refuses leaves it) is held under the user's login
// name.  The user is told that name; when it cannot be a user ID the
// printer could not hold the job, so the dialog stays open on the box.
INT TellHeldJobUser(SettingContext* ctx, PageRecord* page, LONG_PTR type) {
    if (!CfgIsHeldPrintType(type) || page->hwnd == nullptr ||
        GetDlgItem(page->hwnd, kUserIdEdit) == nullptr || HasText(page, kUserIdEdit)) {
        return 0;
    }
    WCHAR login[kLoginNameChars] = {};
    DWORD size = kLoginNameChars;
    if (!GetUserNameW(login, &size)) {
        login[0] = 0;
    }
    const bool usable = CfgIsUsableUserId(login) != FALSE;
    MessageBoxRequest request{};
    request.message = usable ? TextId::HeldUnderLoginName : TextId::LoginNameNoUserId;
    request.iconFlags = usable ? MB_ICONINFORMATION : kWarningIcon;
    request.buttonFlags = MB_OK;
    request.insertKind = kInsertText;
    request.inserts = login;
    UiComposeMessageBox(ctx, &request, page->hwnd);
    if (usable) {
        return 0;
    }
    Focus(page, kUserIdEdit);
    return 1;
}

INT PrintTypePage(SettingContext* ctx, PageRecord* page, UINT message, WPARAM wParam) {
    // (the page lays itself out by a message it posted itself on opening:
    // the dialog closes up after it)
    if (message == WM_SHOWWINDOW && wParam != 0 && page->hwnd != nullptr) {
        PostMessageW(page->hwnd, kFmFitPrintTypeDialog, 0, 0);
        return 0;
    }
    if (message == kFmFitPrintTypeDialog && page->hwnd != nullptr) {
        FitToShownControls(page->hwnd);
        return 1;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        SetPending(ctx, kFmPendingPasswordUnconfirmed, false);
        return 0;
    }
    if (LOWORD(wParam) != IDOK) {
        return 0;
    }
    if (Pending(ctx, kFmPendingPasswordUnconfirmed) && ConfirmPassword(ctx, page) != 0) {
        return 1;
    }
    const LONG_PTR type = StgGetItem(ctx, SettingItem::zdmPrnMethod);
    if (type == kFmPrintMerge && CheckMergeFile(ctx, page) != 0) {
        return 1;
    }
    if (TellHeldJobUser(ctx, page, type) != 0) {
        return 1;
    }
    MarkNameCharset(ctx, page, type);
    return 0;
}

// --- User code (1027) -------------------------------------------------------------
INT UserCodePage(SettingContext* ctx, PageRecord* page, UINT message, WPARAM wParam) {
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) {
        return 0;
    }
    return UiRunSubDialog(ctx, 4, UiPage::ZPD_IDD_DIALOG_USERCODE_CONFIRMATION, page->hwnd) == IDNO
               ? 1
               : 0;
}

// --- Authentication (4022) ----------------------------------------------------------
INT AuthenticationOk(SettingContext* ctx, PageRecord* page) {
    if (RulesRefuseOk(ctx, page)) {
        return 1;
    }
    WCHAR password[kSecretChars] = {};
    ReadSecret(ctx, SettingItem::wdmAuthenticationPassword, password);
    if (ItemOn(ctx, SettingItem::zdmPrnFuncAuthenticationMode) && password[0] != 0) {
        ClearItem(ctx, page, SettingItem::wdmChkAuthenticationPassword, 0);
        const INT result =
            UiRunSubDialog(ctx, 4, UiPage::ZPD_IDD_DIALOG_ATPASSWORD_INPUT, page->hwnd);
        const bool same = result != IDCANCEL &&
                          SameSecret(ctx, SettingItem::wdmChkAuthenticationPassword, password);
        ClearItem(ctx, page, SettingItem::wdmChkAuthenticationPassword, 0);
        FmWipe(password, sizeof password);
        if (!same) {
            if (result != IDCANCEL) {
                UiShowWarning(ctx, page->hwnd, TextId::AuthPasswordMismatch);
            }
            ClearItem(ctx, page, SettingItem::wdmAuthenticationPassword, kAuthPasswordEdit);
            Focus(page, kAuthPasswordEdit);
            return 1;
        }
    }
    FmWipe(password, sizeof password);
    const DWORD fields = StgGetAuthFieldsPresent(ctx, 3);
    CfgOpenJobControl(ctx);
    if ((fields & 1) != 0) {
        CfgWriteJobControlValue(ctx, kJobAuthUserValue, 0);
        StgSetAuthCharsets(ctx, 1);
    } else {
        CfgSendJobControlCode(ctx, kJobAuthUserValue);
        ClearItem(ctx, page, SettingItem::wdmAuthenticationUserName, 0);
    }
    if ((fields & 2) != 0) {
        CfgWriteJobControlValue(ctx, kJobAuthPasswordValue, 0);
        StgSetAuthCharsets(ctx, 2);
    } else {
        ClearItem(ctx, page, SettingItem::wdmAuthenticationPassword, 0);
        CfgWriteJobControlValue(ctx, kJobAuthPasswordValue, 0);
    }
    CfgCloseJobControl(ctx);
    return 0;
}

// A character typed into a box of the authentication that its kind of text
// does not take: refused with a beep and the notice of what the box takes.
bool RefuseAuthChar(SettingContext* ctx, PageRecord* page, ControlRecord* control, WPARAM wParam,
                    DWORD kind) {
    if (StgIsTextCharAllowed(static_cast<DWORD>(wParam), kind)) {
        return false;
    }
    MessageBeep(MB_OK);
    if (page->hwnd != nullptr && wParam >= u' ') {
        UiShowNoticeTooltip(ctx, control, page->hwnd,
                            kind == 1 ? TextId::NoticeAuthUserChars
                                      : TextId::NoticeAuthPasswordChars);
    }
    return true;
}

INT AuthenticationPage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                       WPARAM wParam) {
    if (control == nullptr) {
        return message == WM_COMMAND && LOWORD(wParam) == IDOK ? AuthenticationOk(ctx, page) : 0;
    }
    const WORD id = control->controlId;
    if (message == WM_CHAR && (id == kAuthUserEdit || id == kAuthPasswordEdit)) {
        return RefuseAuthChar(ctx, page, control, wParam, id == kAuthUserEdit ? 1 : 2) ? 1 : 0;
    }
    if (message == WM_PASTE && id == kAuthUserEdit) {
        return FmIsClipboardPasteRefused(kFmPasteAuthUser, 128);
    }
    if (message == WM_PASTE && id == kAuthPasswordEdit) {
        return 1;
    }
    return 0;
}

// --- Advanced device page (4019) ----------------------------------------------------
// PSN_APPLY with the network key possibly changed: it is typed again.
INT ConfirmNetworkKey(SettingContext* ctx, PageRecord* page) {
    HWND sheet = page->hwnd != nullptr ? GetParent(page->hwnd) : nullptr;
    HWND currentWindow =
        sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0))
                         : nullptr;
    PageRecord* current = nullptr;
    if (currentWindow != nullptr) {
        for (PageRecord& p : FmPagesOf(ctx)) {
            if (p.hwnd == currentWindow) {
                current = &p;
                break;
            }
        }
    }
    PageRecord* refreshed = current != nullptr ? current : page;
    if (current != nullptr) {
        ControlRecord blank{};
        blank.ruleNode = StgGetItemNode(ctx, SymbolOf(*current));
        if (blank.ruleNode != nullptr && UiApplyControlChange(ctx, current, &blank, 0, 0) != 0) {
            UiRefreshPage(ctx, current, 1);
            SetWindowLongPtrW(page->hwnd, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
            return 1;
        }
    }
    SetWindowLongPtrW(page->hwnd, DWLP_MSGRESULT, PSNRET_NOERROR);
    WCHAR key[kSecretChars] = {};
    ReadSecret(ctx, SettingItem::wdmAuthenticationNetworkKey, key);
    if (!ItemOn(ctx, SettingItem::zdmPrnFuncAuthenticationMode) ||
        !ItemOn(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode) || key[0] == 0) {
        FmWipe(key, sizeof key);
        SetPending(ctx, kFmPendingNetworkKeyFocused, false);
        return 0;
    }
    ClearItem(ctx, page, SettingItem::wdmChkAuthenticationNetworkKey, 0);
    UiRunSubDialog(ctx, 4, UiPage::ZPD_IDD_DIALOG_NETWORK_KEY_INPUT, page->hwnd);
    const bool confirmed = ctx->work != nullptr && ctx->work->acceptFlag == 1;
    const bool same =
        confirmed && SameSecret(ctx, SettingItem::wdmChkAuthenticationNetworkKey, key);
    ClearItem(ctx, page, SettingItem::wdmChkAuthenticationNetworkKey, 0);
    FmWipe(key, sizeof key);
    if (same) {
        SetPending(ctx, kFmPendingNetworkKeyFocused, false);
        return 0;
    }
    if (confirmed) {
        UiShowWarning(ctx, page->hwnd, TextId::NetworkKeyMismatch);
    }
    ClearItem(ctx, page, SettingItem::wdmAuthenticationNetworkKey, 0);
    if (current == page) {
        Focus(page, kNetworkKeyEdit);
    }
    UiRefreshPage(ctx, refreshed, 1);
    SetWindowLongPtrW(page->hwnd, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    return 1;
}

INT AdvancedPage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                 WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) {
        if (message != WM_NOTIFY) {
            return 0;
        }
        UiHideTooltip(ctx);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) {
            return 0;
        }
        if (header->code == static_cast<UINT>(PSN_RESET)) {
            SetPending(ctx, kFmPendingNetworkKeyFocused, false);
            return 0;
        }
        if (header->code == static_cast<UINT>(PSN_APPLY) &&
            Pending(ctx, kFmPendingNetworkKeyFocused)) {
            return ConfirmNetworkKey(ctx, page);
        }
        return 0;
    }
    const WORD id = control->controlId;
    switch (message) {
    case WM_SETFOCUS:
        if (id == kNetworkKeyEdit) {
            SetPending(ctx, kFmPendingNetworkKeyFocused, true);
        }
        return 0;
    case WM_CHAR:
        return id == kNetworkKeyEdit && FmIsNetworkKeyChar(wParam) == FALSE ? 1 : 0;
    case WM_PASTE:
        return id == kNetworkKeyEdit ? 1 : 0;
    case WM_COMMAND:
        if (LOWORD(wParam) != id) {
            return 0;
        }
        if (id == kNetworkKeyEdit) {
            if (Notification(wParam) != EN_CHANGE && Notification(wParam) != EN_UPDATE) {
                return 0;
            }
            UiSendControlCommand(ctx, page, control, wParam, lParam);
            return 1;
        }
        if (control->item != nullptr && page->hwnd != nullptr) {
            const LONG_PTR checked = IsDlgButtonChecked(page->hwnd, id) == BST_CHECKED ? 1 : 0;
            const LONG_PTR option = StgGetControlOption(ctx, control) != 0 ? 1 : 0;
            if (checked != option) {
                UiSendControlCommand(ctx, page, control, wParam, lParam);
                return 1;
            }
        }
        return 0;
    default:
        return 0;
    }
}

// --- Hidden functions (1065) and disk limit (4029) ------------------------------------
INT HiddenFunctionPage(SettingContext* ctx, PageRecord* page, UINT message, WPARAM wParam) {
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) {
        return 0;
    }
    StoreFlag(ctx, u"ZMFSave", SettingItem::zdmHidden2Func3);
    StoreFlag(ctx, u"ZDFSave", SettingItem::zdmHidden2Func4);
    if (ItemOn(ctx, SettingItem::zdmHidden2Func5) &&
        UiRunSubDialog(ctx, 4, UiPage::ZPD_IDD_DIALOG_DISKLIMIT, page->hwnd) == IDCANCEL) {
        UiRefreshPage(ctx, page, 1);
        return 1;
    }
    return 0;
}

INT DiskLimitPage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                  WPARAM wParam) {
    if (control != nullptr) {
        return message == WM_PASTE && control->controlId == kDiskLimitEdit ? 1 : 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) {
        return 0;
    }
    const auto limit = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmDiskSpace));
    if (limit == kNoDiskSpace) {
        Focus(page, kDiskLimitEdit);
        return 1;
    }
    CfgSetPrinterDataTyped(ctx->printer, &limit, sizeof limit, REG_DWORD, u"DiskLimit");
    return 0;
}

// The edits of passwords and keys show every character as '*', whatever
// the description says of them.
struct SecretEdit {
    UiPage page;
    WORD control;
};
constexpr SecretEdit kSecretEdits[] = {
    {kFmPrintTypePage, 2245},
    {kFmPrintTypePage, 2533},
    {kFmPrintTypePage, 3060},
    {kFmPrintTypePage, 3108},
    {kFmPasswordInputPage, 2527},
    {kFmAuthenticationPage, kAuthPasswordEdit},
    {kFmAuthPasswordInputPage, kRepeatedAuthPasswordEdit},
    {kFmAdvancedPage, kNetworkKeyEdit},
    {kFmNetworkKeyInputPage, kRepeatedNetworkKeyEdit},
};

void MaskSecretEdit(const PageRecord* page, const ControlRecord* control) {
    if (control->hwnd == nullptr) {
        return;
    }
    for (const SecretEdit& edit : kSecretEdits) {
        if (edit.page == PageOf(*page) && edit.control == control->controlId &&
            SendMessageW(control->hwnd, EM_GETPASSWORDCHAR, 0, 0) != u'*') {
            SendMessageW(control->hwnd, EM_SETPASSWORDCHAR, u'*', 0);
        }
    }
}

// Action 324: the alert of the control the user last pressed.
void CallAlert(SettingContext* ctx, WORD) {
    PageRecord* page = StgFindPage(FmPagesOf(ctx), UiPageFromNumber(ctx->pageId));
    if (page == nullptr || ctx->work == nullptr) {
        return;
    }
    ControlRecord* control =
        StgFindControl(FmPagesOf(ctx), page, UiControlFromNumber(ctx->work->lastCommandId));
    if (control != nullptr && control->ruleNode != nullptr) {
        UiResolveRuleConflict(ctx, page, control->ruleNode);
    }
}

[[maybe_unused]] const bool windowActionInstalled = [] {
    FmSetPrintTypeWindowAction(CallAlert);
    return true;
}();

} // namespace

std::optional<TextId> FmCheckMergeFileName(SettingContext* ctx, const WCHAR* name) {
    if (ctx == nullptr || ctx->work == nullptr || name == nullptr || name[0] == 0) {
        return std::nullopt;
    }
    if (FmIsMergeNameInvalid(name) != FALSE) {
        return TextId::MergeNameInvalid;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = ctx->work->printerName;
    WCHAR value[MAX_PATH + 1] = {};
    WCHAR extension[MAX_PATH + 1] = {};
    GetPrivateProfileStringW(section, u"DrvDefJobMergePath", u"<OS>\\Temp\\Zmp", value,
                             MAX_PATH + 1, ini);
    GetPrivateProfileStringW(section, u"DrvDefJobMergeFileExt", u"zmp", extension, MAX_PATH + 1,
                             ini);
    WCHAR windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH + 1);
    WCHAR folder[kTextBufferChars] = {};
    WCHAR path[kTextBufferChars] = {};
    // A name too long for a path cannot name an existing file.
    if (FmExpandMergeFolder(value, windows, folder, kTextBufferChars) != FALSE &&
        FmBuildMergeFilePath(folder, name, extension, path, kTextBufferChars) != FALSE &&
        UiFileExists(path) != FALSE) {
        return TextId::MergeFileExists;
    }
    return std::nullopt;
}

INT FmPrintTypePageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr) {
        return 0;
    }
    if (message == kUiChangeRefused) {
        AfterRefusal(ctx, page, wParam);
        return 1;
    }
    if (page == nullptr) {
        return 0;
    }
    if (control != nullptr && message == WM_INITDIALOG) {
        MaskSecretEdit(page, control);
    }
    switch (PageOf(*page)) {
    case kFmPrintTypePage:
        return control != nullptr ? PrintTypeControl(ctx, page, control, message, wParam, lParam)
                                  : PrintTypePage(ctx, page, message, wParam);
    case kFmUserCodeInputPage:
        return control == nullptr ? UserCodePage(ctx, page, message, wParam) : 0;
    case kFmAuthenticationPage:
        return AuthenticationPage(ctx, page, control, message, wParam);
    case kFmAuthPasswordInputPage:
        return control != nullptr && message == WM_CHAR &&
                       control->controlId == kRepeatedAuthPasswordEdit &&
                       RefuseAuthChar(ctx, page, control, wParam, 2)
                   ? 1
                   : 0;
    case kFmNetworkKeyInputPage:
        return control != nullptr && message == WM_CHAR &&
                       control->controlId == kRepeatedNetworkKeyEdit &&
                       FmIsNetworkKeyChar(wParam) == FALSE
                   ? 1
                   : 0;
    case kFmAdvancedPage:
        return AdvancedPage(ctx, page, control, message, wParam, lParam);
    case kFmHiddenFunctionPage:
        return control == nullptr ? HiddenFunctionPage(ctx, page, message, wParam) : 0;
    case kFmDiskLimitPage:
        return DiskLimitPage(ctx, page, control, message, wParam);
    default: {
        const INT answer = FmPrintTypeHookOnMessage(ctx, page, control, message, wParam, lParam);
        return answer < 0 ? 0 : answer;
    }
    }
}

INT FmPrintTypeOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam, void*) {
    return FmPrintTypePageOnMessage(ctx, page, control, message, wParam, lParam);
}
