// The watermarks module's windows: the stamp list and its buttons on the
// Edit page (1003), the start of the text, image and overlay stamp dialogs
// (1022, 1023, 1037), the margin dialog's edits (1024), the face pickers of
// the text-stamp, margin and copy-protection dialogs (1022, 1024, 4017), the
// greyed list buttons and the previews.
#include "modules/watermark.h"

#include "config/cfg_stamp_list.h"
#include "config/cfg_ui_font.h"
#include "description/option_lists.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "modules/font_subst.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_preview.h"
#include "ui/ui_sub_dialog.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <span>
#include <string>

namespace {

constexpr DWORD kNewStampDefaults = 0x20000000;
constexpr DWORD kDialogCaption = 0x2000000;
constexpr UiControl kClearedFields[] = {
    UiControl::ZPD_IDC_STAMP_CHAR_EDIT_NAME,  UiControl::ZPD_IDC_STAMP_IMAGE_EDIT_NAME,
    UiControl::ZPD_IDC_OVERLAY_EDIT_NAME,     UiControl::ZPD_IDC_STAMP_CHAR_EDIT_CHAR,
    UiControl::ZPD_IDC_STAMP_IMAGE_EDIT_FILE, UiControl::ZPD_IDC_OVERLAY_EDIT_FILE};
constexpr UiControl kMarginEdits[] = {
    UiControl::ZPD_IDC_MARGIN_EDIT_FACE_MM, UiControl::ZPD_IDC_MARGIN_EDIT_BACK_MM,
    UiControl::ZPD_IDC_MARGIN_EDIT_MARGIN, UiControl::ZPD_IDC_MARGIN_EDIT_MARGIN_TB};
constexpr INT kEntryChars = 64;

// A face combo, the item of its face name and the item of its index.
struct FaceCombo {
    UiControl combo;
    SettingItem faceItem;
    SettingItem indexItem;
};
constexpr FaceCombo kFaceCombos[] = {
    {kFmTextStampFace, kFmStampFaceItem, SettingItem::wdmWmFont},
    {kFmMarginFace, kFmMarginFaceItem, SettingItem::wdmHFFont},
    {kFmCopyProtectFace, kFmCopyProtectFaceItem, SettingItem::wdmCopyProtectFont},
};

ControlRecord* StampList(SettingContext* ctx) {
    return StgFindControl(StgPagesOf(ctx), StgFindPage(StgPagesOf(ctx), kFmEditPage), kFmStampList);
}

LRESULT Combo(const ControlRecord* list, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return list != nullptr && list->hwnd != nullptr
               ? SendMessageW(list->hwnd, message, wParam, lParam)
               : CB_ERR;
}

// The list's selection and entry count; without a window, those the list
// would show.
INT Selection(SettingContext* ctx, const ControlRecord* list) {
    if (list->hwnd == nullptr) {
        return static_cast<INT>(StgGetItem(ctx, kCfgStampIdItem));
    }
    return static_cast<INT>(Combo(list, CB_GETCURSEL));
}

INT Entries(SettingContext* ctx, const ControlRecord* list) {
    if (list->hwnd == nullptr) {
        return CfgGetStampCount(ctx);
    }
    return static_cast<INT>(Combo(list, CB_GETCOUNT));
}

void NumberEntries(const ControlRecord* list) {
    const LRESULT n = Combo(list, CB_GETCOUNT);
    for (LRESULT i = 0; i < n; ++i) {
        Combo(list, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
    }
}

void Repaint(SettingContext* ctx, const PageRecord* page, UiControl id) {
    ControlRecord* control = StgFindControl(StgPagesOf(ctx), page, id);
    if (control != nullptr && control->hwnd != nullptr) {
        InvalidateRect(control->hwnd, nullptr, TRUE);
    }
}

// The text a stamp is listed under.
std::u16string EntryText(SettingContext* ctx) {
    WCHAR text[kEntryChars]{};
    switch (StgGetItem(ctx, SettingItem::zdmWmKind)) {
    case 1:
        StgGetItemText(ctx, StgFindItem(ctx, SettingItem::wdmWmCharName), text);
        return text;
    case 2:
    case 3:
        StgGetItemText(ctx, StgFindItem(ctx, SettingItem::wdmWmImageName), text);
        return text;
    default:
        return u"read error";
    }
}

INT FillList(SettingContext* ctx, ControlRecord* list) {
    if (list->hwnd == nullptr || Combo(list, CB_GETCOUNT) > 0) {
        return 1;
    }
    const INT n = std::min(CfgGetStampCount(ctx), kFmStampLimit);
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < n; ++i) {
        CfgLoadStamp(ctx, i);
        StgSetControlOption(ctx, list, i);
        const std::u16string text = EntryText(ctx);
        const LRESULT row = Combo(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (row >= 0) {
            Combo(list, CB_SETITEMDATA, static_cast<WPARAM>(row), i);
        }
    }
    FmPopSettingsHistory(ctx, 1);
    Combo(list, CB_SETCURSEL, static_cast<WPARAM>(StgGetItem(ctx, kCfgStampIdItem)));
    return 1;
}

struct StampDialog {
    LONG_PTR kind;
    UiControl nameField;
    UiPage page;
};

StampDialog NewStampDialog(UiControl button) {
    switch (button) {
    case kFmStampNewText:
        return {1, UiControl::ZPD_IDC_STAMP_CHAR_EDIT_NAME, UiPage::ZPD_IDD_DIALOG_STAMP_CHAR};
    case kFmStampNewImage:
        return {2, UiControl::ZPD_IDC_STAMP_IMAGE_EDIT_NAME, UiPage::ZPD_IDD_DIALOG_STAMP_IMAGE};
    default:
        return {3, UiControl::ZPD_IDC_OVERLAY_EDIT_NAME, UiPage::ZPD_IDD_DIALOG_OVERLAY};
    }
}

WORD DefaultsButton(UiControl button) {
    return ControlId(button == kFmStampNewText    ? UiControl::ZPD_IDC_STAMP_CHAR_BUTTON_DEFAULT
                     : button == kFmStampNewImage ? UiControl::ZPD_IDC_STAMP_IMAGE_BUTTON_DEFAULT
                                                  : UiControl::ZPD_IDC_OVERLAY_BUTTON_DEFAULT);
}

INT NewOrEdit(SettingContext* ctx, PageRecord* page, ControlRecord* list, UiControl button) {
    INT i = Selection(ctx, list);
    INT n = Entries(ctx, list);
    bool confirmed = false;
    std::u16string name;
    WCHAR text[kEntryChars]{};
    if (button != kFmStampEdit) {
        const StampDialog d = NewStampDialog(button);
        if (button == kFmStampNewText) {
            StgSetItem(ctx, SettingItem::wdmWorkFuncValidDefaultStamp, 0);
        }
        ctx->work->pendingChanges |= kNewStampDefaults | DefaultsButton(button);
        confirmed = UiRunSubDialog(ctx, kSubDialogModal, d.page, page->hwnd) == IDOK;
        if (confirmed) {
            StgSetItem(ctx, SettingItem::zdmWmKind, d.kind);
            StgGetControlText(ctx, d.nameField, text);
            const LRESULT row = Combo(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            i = row >= 0 ? static_cast<INT>(row) : n;
            Combo(list, CB_SETCURSEL, static_cast<WPARAM>(i));
            n += 1;
        }
    } else if (n > 0) {
        StgSetItem(ctx, SettingItem::wdmWorkFuncValidDefaultStamp, 1);
        const LONG_PTR kind = StgGetItem(ctx, SettingItem::zdmWmKind);
        if (kind >= 1 && kind <= 3) {
            const StampDialog d = NewStampDialog(kind == 1   ? kFmStampNewText
                                                 : kind == 2 ? kFmStampNewImage
                                                             : kFmStampNewOverlay);
            ctx->work->pendingChanges |= kDialogCaption | static_cast<DWORD>(5004 + kind);
            confirmed = UiRunSubDialog(ctx, kSubDialogModal, d.page, page->hwnd) == IDOK;
            if (confirmed && i >= 0) {
                StgGetControlText(ctx, d.nameField, text);
                Combo(list, CB_INSERTSTRING, static_cast<WPARAM>(i),
                      reinterpret_cast<LPARAM>(text));
                Combo(list, CB_DELETESTRING, static_cast<WPARAM>(i + 1));
            }
        }
    }
    if (n > 0 && confirmed && i >= 0) {
        StgSetControlOption(ctx, list, i);
        Combo(list, CB_SETCURSEL, static_cast<WPARAM>(i));
        CfgSaveStamp(ctx, i);
        NumberEntries(list);
    }
    for (const UiControl id :
         {kFmStampEdit, kFmStampNewText, kFmStampNewImage, kFmStampNewOverlay}) {
        Repaint(ctx, page, id);
    }
    return 1;
}

INT Delete(SettingContext* ctx, PageRecord* page, ControlRecord* list) {
    const INT i = Selection(ctx, list);
    if (i < kFmFixedStamps) {
        UiShowWarning(ctx, page->hwnd, TextId::FixedStampUndeletable);
        return 1;
    }
    ControlRecord* overlay = StgFindControl(StgPagesOf(ctx), page, kFmStampNewOverlay);
    const bool overlayHidden =
        overlay == nullptr || overlay->hwnd == nullptr || !IsWindowVisible(overlay->hwnd);
    if (UiAskWarningOkCancel(ctx, page->hwnd,
                             overlayHidden ? TextId::StampDeleteNoOverlayQuestion
                                           : TextId::StampDeleteQuestion) != IDOK) {
        return 1;
    }
    Combo(list, CB_DELETESTRING, static_cast<WPARAM>(i));
    CfgDeleteStamp(ctx, i);
    NumberEntries(list);
    INT j = static_cast<INT>(StgGetControlOption(ctx, list));
    if (j < 0 || j >= Entries(ctx, list)) {
        j = 0;
    }
    CfgLoadStamp(ctx, j);
    StgSetControlOption(ctx, list, j);
    Combo(list, CB_SETCURSEL, static_cast<WPARAM>(j));
    Repaint(ctx, page, kFmStampList);
    ControlRecord* onOff = StgFindControl(StgPagesOf(ctx), page, kFmStampOnOff);
    if (onOff != nullptr) {
        StgSetControlOption(ctx, onOff, 0);
    } else {
        StgSetItem(ctx, kCfgWatermarkOnItem, 0);
    }
    return 1;
}

// ---- Face combos ----------------------------------------------------------------------

std::u16string FaceOf(SettingContext* ctx, SettingItem faceItem) {
    WCHAR face[kEntryChars]{};
    StgGetItemText(ctx, StgFindItem(ctx, faceItem), face);
    face[kEntryChars - 1] = 0;
    return face;
}

std::u16string DefaultFace(SettingContext* ctx) {
    WCHAR face[kEntryChars]{};
    CfgGetDefaultUiFontName(ctx, face);
    face[kEntryChars - 1] = 0;
    return face;
}

// The text of entry row; empty when there is none or it does not fit.
std::u16string FaceEntry(const ControlRecord* combo, LRESULT row) {
    const LRESULT length = Combo(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row));
    if (length < 0 || length >= kEntryChars) {
        return {};
    }
    WCHAR text[kEntryChars]{};
    Combo(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

// The entry whose text equals face exactly, or -1.
LRESULT FindFace(const ControlRecord* combo, const std::u16string& face) {
    const LRESULT n = Combo(combo, CB_GETCOUNT);
    for (LRESULT row = 0; row < n; ++row) {
        if (FaceEntry(combo, row) == face) {
            return row;
        }
    }
    return -1;
}

// The combo's option: the index item of a face combo, else its own item.
void SetComboIndex(SettingContext* ctx, const ControlRecord* combo, LRESULT row) {
    for (const FaceCombo& f : kFaceCombos) {
        if (f.combo == ControlOf(*combo)) {
            StgSetItem(ctx, f.indexItem, row);
            return;
        }
    }
    StgSetControlOption(ctx, combo, row);
}

// Selects face, else entry 0 with its text (the face itself stays when the
// combo is empty); the combo's option follows and faceItem takes the face.
void ChooseFace(SettingContext* ctx, ControlRecord* combo, SettingItem faceItem,
                std::u16string face) {
    LRESULT row = FindFace(combo, face);
    if (row < 0) {
        row = 0;
        if (Combo(combo, CB_GETCOUNT) > 0) {
            face = FaceEntry(combo, 0);
        }
    }
    Combo(combo, CB_SETCURSEL, static_cast<WPARAM>(row));
    SetComboIndex(ctx, combo, row);
    StgSetItemText(ctx, StgFindItem(ctx, faceItem), face.c_str());
}

// A face combo's own messages: filled at the page's start, a choice taken.
INT FaceComboMessage(SettingContext* ctx, PageRecord* page, ControlRecord* combo, UINT message,
                     SettingItem faceItem) {
    if (message == WM_INITDIALOG) {
        Combo(combo, CB_RESETCONTENT);
        FmFillFontCombo(ctx, page, combo, faceItem);
        if (combo->hwnd != nullptr) {
            InvalidateRect(combo->hwnd, nullptr, TRUE);
        }
        return 1;
    }
    if (message == WM_COMMAND) {
        FmOnFontComboSelect(ctx, page, combo, faceItem);
        return 1;
    }
    return 0;
}

// A defaults button: its own command, then the face chosen again.
INT FaceDefaults(SettingContext* ctx, PageRecord* page, ControlRecord* button, WPARAM wParam,
                 LPARAM lParam, SettingItem faceItem, UiControl comboId) {
    UiSendControlCommand(ctx, page, button, wParam, lParam);
    FmResetFontChoice(ctx, page, faceItem, comboId);
    return 1;
}

// The dialog's own face name (the font of its template).
void TakeDialogFace(SettingContext* ctx, const PageRecord* page) {
    if (page->hwnd == nullptr) {
        return;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    if (font != nullptr && GetObjectW(font, sizeof face, &face) > 0) {
        StgSetItemText(ctx, StgFindItem(ctx, SettingItem::wdmWmFontName), face.lfFaceName);
    }
}

INT PageInit(SettingContext* ctx, PageRecord* page) {
    DWORD& word = ctx->work->pendingChanges;
    if ((word & kNewStampDefaults) != 0) {
        const WORD id = static_cast<WORD>(word & 0xFFFF);
        word &= ~kNewStampDefaults;
        ControlRecord* defaults = StgFindControl(StgPagesOf(ctx), nullptr, UiControlFromNumber(id));
        if (defaults != nullptr) {
            UiRunNodeTransacts(ctx, page, defaults->ruleNode, defaults->actionCode);
        }
        for (const UiControl field : kClearedFields) {
            StgSetControlText(ctx, field, u"");
        }
        TakeDialogFace(ctx, page);
    }
    if ((word & kDialogCaption) != 0) {
        const WORD id = static_cast<WORD>(word & 0xFFFF);
        word &= ~kDialogCaption;
        WCHAR caption[kEntryChars * 2]{};
        UiLoadString(ctx, TextIdFromNumber(id), caption, kEntryChars * 2, FALSE);
        if (caption[0] != 0 && page->hwnd != nullptr) {
            SetWindowTextW(page->hwnd, caption);
        }
    }
    switch (PageOf(*page)) {
    case kFmTextStampPage:
        StgSetItem(ctx, SettingItem::zdmWmKind, 1);
        break;
    case kFmImageStampPage:
        StgSetItem(ctx, SettingItem::zdmWmKind, 2);
        break;
    case kFmOverlayStampPage:
        StgSetItem(ctx, SettingItem::zdmWmKind, 3);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

INT FmWatermarkOnEvent(SettingContext* ctx, DWORD event, void* argument, void*) {
    if (ctx == nullptr || ctx->work == nullptr || argument == nullptr) {
        return 0;
    }
    if (event == kEventPagePicture) {
        auto* e = static_cast<PagePictureEvent*>(argument);
        const auto width = static_cast<LONG>(e->paperWidth);
        const auto height = static_cast<LONG>(e->paperHeight);
        UiPaintWatermarkPreview(ctx, e->control, width, height, e->dc, e->rect);
        UiPaintCopyProtectPreview(ctx, e->control, width, height, e->dc, e->rect);
        return 1;
    }
    ControlStateEvent* state = StgControlStateEventOf(event, argument);
    if (state == nullptr) {
        return 0;
    }
    const UiControl id = ControlOf(*state->control);
    const bool isNew = id == kFmStampNewText || id == kFmStampNewImage || id == kFmStampNewOverlay;
    if (id != kFmStampDelete && !isNew) {
        return 0;
    }
    const ControlRecord* list = StgFindControl(StgPagesOf(ctx), state->page, kFmStampList);
    if (list != nullptr && (id == kFmStampDelete ? Selection(ctx, list) < kFmFixedStamps
                                                 : Entries(ctx, list) >= kFmStampLimit)) {
        StgAnswerControlGreyed(state, true);
    }
    return 1;
}

INT FmWatermarkPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) {
        return message == WM_INITDIALOG ? PageInit(ctx, page) : 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) != control->controlId) {
        return 0;
    }
    ControlRecord* list = StampList(ctx);
    const UiControl id = ControlOf(*control);
    if (id == kFmStampList) {
        if (message == WM_INITDIALOG) {
            return FillList(ctx, control);
        }
        if (message == WM_COMMAND && UiGetNotifyCode(wParam, lParam) == CBN_SELCHANGE) {
            const INT i = Selection(ctx, control);
            CfgLoadStamp(ctx, i);
            StgSetControlOption(ctx, control, i);
            UiSendControlCommand(ctx, page, control, wParam, lParam);
            return 1;
        }
        return 0;
    }
    if (id == kFmTextStampFace) {
        return FaceComboMessage(ctx, page, control, message, kFmStampFaceItem);
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    if (id == kFmTextStampDefaults) {
        return FaceDefaults(ctx, page, control, wParam, lParam, kFmStampFaceItem, kFmTextStampFace);
    }
    if (id == kFmStampOnOff) {
        const bool on = StgGetItem(ctx, kCfgWatermarkOnItem) != 0;
        const bool checked =
            control->hwnd != nullptr && SendMessageW(control->hwnd, BM_GETCHECK, 0, 0) != 0;
        if (checked == on) {
            return 0;
        }
        if (checked && list != nullptr) {
            const INT i = Selection(ctx, list);
            CfgLoadStamp(ctx, i);
            StgSetControlOption(ctx, list, i);
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        return 1;
    }
    if (id == kFmStampReset) {
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        CfgLoadStamp(ctx, static_cast<INT>(StgGetItem(ctx, kCfgStampIdItem)));
        return 1;
    }
    if (list == nullptr) {
        return 0;
    }
    if (id == kFmStampNewText || id == kFmStampNewImage || id == kFmStampNewOverlay ||
        id == kFmStampEdit) {
        return NewOrEdit(ctx, page, list, id);
    }
    if (id == kFmStampDelete) {
        return Delete(ctx, page, list);
    }
    return 0;
}

INT FmMarginDialogOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) {
        return 0;
    }
    if (ControlOf(*control) == kFmMarginFace) {
        return FaceComboMessage(ctx, page, control, message, kFmMarginFaceItem);
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    if (ControlOf(*control) == kFmMarginDefaults) {
        return FaceDefaults(ctx, page, control, wParam, lParam, kFmMarginFaceItem, kFmMarginFace);
    }
    if (!FmIsOneOf(kMarginEdits, ControlOf(*control))) {
        return 0;
    }
    const WORD code = UiGetNotifyCode(wParam, lParam);
    if (code != EN_KILLFOCUS && code != EN_CHANGE) {
        return 0;
    }
    UiSendControlCommand(ctx, page, control, wParam, lParam);
    UiRefreshPage(ctx, page, 1);
    return 1;
}

INT FmCopyProtectDialogOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                                 UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) {
        return 0;
    }
    if (ControlOf(*control) == kFmCopyProtectFace) {
        return FaceComboMessage(ctx, page, control, message, kFmCopyProtectFaceItem);
    }
    if (message == WM_COMMAND && ControlOf(*control) == kFmCopyProtectDefaults) {
        return FaceDefaults(ctx, page, control, wParam, lParam, kFmCopyProtectFaceItem,
                            kFmCopyProtectFace);
    }
    return 0;
}

void FmFillFontCombo(SettingContext* ctx, PageRecord*, ControlRecord* combo, SettingItem faceItem) {
    if (ctx == nullptr || combo == nullptr || combo->hwnd == nullptr) {
        return;
    }
    FmFontEnumParam param{ctx, combo, nullptr};
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    EnumFontFamiliesW(dc, nullptr, FmFontEnumProc, reinterpret_cast<LPARAM>(&param));
    ReleaseDC(desktop, dc);
    NumberEntries(combo);
    const LRESULT row = FindFace(combo, FaceOf(ctx, faceItem));
    if (row >= 0) {
        Combo(combo, CB_SETCURSEL, static_cast<WPARAM>(row));
        SetComboIndex(ctx, combo, row);
        return;
    }
    ChooseFace(ctx, combo, faceItem, DefaultFace(ctx));
}

void FmOnFontComboSelect(SettingContext* ctx, PageRecord*, ControlRecord* combo,
                         SettingItem faceItem) {
    if (ctx == nullptr || combo == nullptr) {
        return;
    }
    const LRESULT row = Combo(combo, CB_GETCURSEL);
    const std::u16string face = row >= 0 ? FaceEntry(combo, row) : std::u16string();
    if (face.empty()) {
        return;
    }
    SetComboIndex(ctx, combo, row);
    StgSetItemText(ctx, StgFindItem(ctx, faceItem), face.c_str());
}

void FmResetFontChoice(SettingContext* ctx, PageRecord* page, SettingItem faceItem,
                       UiControl comboId) {
    ControlRecord* combo =
        ctx != nullptr ? StgFindControl(StgPagesOf(ctx), page, comboId) : nullptr;
    if (combo == nullptr) {
        return;
    }
    std::u16string face = DefaultFace(ctx);
    if (page != nullptr && StgGetItem(ctx, SettingItem::zdmLock000InfoBitDefault) != 0) {
        if (PageOf(*page) == kFmMarginPage) {
            face = FaceOf(ctx, kFmMarginFaceItem);
        } else if (PageOf(*page) == kFmCopyProtectPage) {
            face = FaceOf(ctx, kFmCopyProtectFaceItem);
        }
    }
    ChooseFace(ctx, combo, faceItem, face);
}

INT FmWatermarkOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam, void*) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr) {
        return 0;
    }
    const bool ownCommand =
        message != WM_COMMAND || (control != nullptr && LOWORD(wParam) == control->controlId);
    switch (PageOf(*page)) {
    case kFmMarginPage:
        return control != nullptr && ownCommand &&
                       FmMarginDialogOnMessage(ctx, page, control, message, wParam, lParam) == 1
                   ? 1
                   : 0;
    case kFmCopyProtectPage:
        return control != nullptr && ownCommand &&
                       FmCopyProtectDialogOnMessage(ctx, page, control, message, wParam, lParam) ==
                           1
                   ? 1
                   : 0;
    case kFmEditPage:
    case kFmTextStampPage:
    case kFmImageStampPage:
    case kFmOverlayStampPage:
        return FmWatermarkPageOnMessage(ctx, page, control, message, wParam, lParam);
    default:
        return 0;
    }
}
