// The windows of the custom-size module: the list of the ten named custom
// sizes (page 1017), the custom size input (page 1041) and the OK of the
// display-unit dialog (page 1013).
#include "modules/custom_size.h"

#include "config/cfg_custom_size_list.h"
#include "moduledialogs/module_dialogs.h"
#include "platform/gdi/gdi_user.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_strings.h"

#include <cstddef>
#include <span>

namespace {

constexpr UiControl kSizeSlotList = UiControl::ZPD_IDC_FREESIZE_CHOICE_ENTRY;
constexpr UiControl kSlotTrayCombo = UiControl::ZPD_IDC_FREESIZE_CHOICE_SOURCETRAY;
constexpr UiControl kSlotDefaultButton = UiControl::ZPD_IDC_FREESIZE_BUTTON_DEFAULT;
constexpr UiControl kSlotEdits[] = {
    UiControl::ZPD_IDC_FREESIZE_EDIT_LENGTH_MM,  UiControl::ZPD_IDC_FREESIZE_EDIT_WIDTH_MM,
    UiControl::ZPD_IDC_FREESIZE_EDIT_NAME,       UiControl::ZPD_IDC_FREESIZE_EDIT_LENGTH_INCH,
    UiControl::ZPD_IDC_FREESIZE_EDIT_WIDTH_INCH, UiControl::ZPD_IDC_FREESIZE_EDIT_WIDTH_MISC,
    UiControl::ZPD_IDC_FREESIZE_EDIT_LENGTH_MISC};
constexpr UiControl kSlotSpins[] = {
    UiControl::ZPD_IDC_FREESIZE_SPIN_LENGTH_MM,   UiControl::ZPD_IDC_FREESIZE_SPIN_WIDTH_MM,
    UiControl::ZPD_IDC_FREESIZE_SPIN_LENGTH_INCH, UiControl::ZPD_IDC_FREESIZE_SPIN_WIDTH_INCH,
    UiControl::ZPD_IDC_FREESIZE_SPIN_WIDTH_MISC,  UiControl::ZPD_IDC_FREESIZE_SPIN_LENGTH_MISC};
constexpr UiControl kInputEdits[] = {
    UiControl::ZPD_IDC_FREE_EDIT_LENGTH1, UiControl::ZPD_IDC_FREE_EDIT_LENGTH2,
    UiControl::ZPD_IDC_FREE_EDIT_LENGTH3, UiControl::ZPD_IDC_FREE_EDIT_WIDTH1,
    UiControl::ZPD_IDC_FREE_EDIT_WIDTH2,  UiControl::ZPD_IDC_FREE_EDIT_WIDTH3};
constexpr UiControl kInputSpins[] = {
    UiControl::ZPD_IDC_FREE_SPIN_LENGTH1, UiControl::ZPD_IDC_FREE_SPIN_LENGTH2,
    UiControl::ZPD_IDC_FREE_SPIN_LENGTH3, UiControl::ZPD_IDC_FREE_SPIN_WIDTH1,
    UiControl::ZPD_IDC_FREE_SPIN_WIDTH2,  UiControl::ZPD_IDC_FREE_SPIN_WIDTH3};
constexpr UiControl kInputInchCommands[] = {UiControl::ZPD_IDC_FREE_CHOICE_SOURCETRAY,
                                            UiControl::Control2701, UiControl::Control2702,
                                            UiControl::ZPD_IDC_FREE_BUTTON_DEFAULT};
constexpr DWORD kFirstSlotString = 109;
constexpr INT kSlotTextChars = 160;

ControlRecord* ListOf(SettingContext* ctx, PageRecord* page) {
    return StgFindControl(FmPagesOf(ctx), page, kSizeSlotList);
}

void SetCurrent(SettingContext* ctx, DWORD slot) {
    if (ctx->work != nullptr) {
        ctx->work->freeSizeCurrentSlot = static_cast<INT>(slot);
    }
}

LRESULT ListSelectionCommand(SettingContext* ctx, PageRecord* page, ControlRecord* list) {
    return UiSendControlCommand(ctx, page, list, MAKEWPARAM(list->controlId, LBN_SELCHANGE),
                                reinterpret_cast<LPARAM>(list->hwnd));
}

void Repaint(const ControlRecord* list) {
    if (list != nullptr && list->hwnd != nullptr) {
        InvalidateRect(list->hwnd, nullptr, TRUE);
    }
}

void SelectRow(const ControlRecord* list, DWORD row) {
    if (list != nullptr && list->hwnd != nullptr) {
        SendMessageW(list->hwnd, LB_SETCURSEL, row, 0);
    }
}

INT FillList(SettingContext* ctx, PageRecord* page, ControlRecord* list) {
    const DWORD count = CfgGetFreeSizeSlotCount(ctx);
    if (list->hwnd != nullptr &&
        SendMessageW(list->hwnd, LB_GETCOUNT, 0, 0) != static_cast<LRESULT>(count)) {
        SendMessageW(list->hwnd, LB_RESETCONTENT, 0, 0);
        for (DWORD n = 0; n < count; ++n) {
            WCHAR text[kSlotTextChars] = {};
            UiLoadString(ctx, StgFreeSizeSlotText(n), text, kSlotTextChars, TRUE);
            const LRESULT row =
                SendMessageW(list->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            if (row >= 0) {
                SendMessageW(list->hwnd, LB_SETITEMDATA, static_cast<WPARAM>(row),
                             static_cast<LPARAM>(kFirstSlotString + n));
            }
        }
    }
    SetCurrent(ctx, 0);
    SelectRow(list, 0);
    StgApplyFreeSizeSlot(ctx, 0);
    ListSelectionCommand(ctx, page, list);
    return 1;
}

INT DrawRow(SettingContext* ctx, const ControlRecord* list, const DRAWITEMSTRUCT* draw) {
    if (draw == nullptr || draw->hDC == nullptr) {
        return 1;
    }
    const auto stringId = static_cast<DWORD>(draw->itemData);
    if ((draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && stringId >= kFirstSlotString) {
        const bool greyed = (list->hwnd != nullptr && !IsWindowEnabled(list->hwnd)) ||
                            (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
        const bool current = stringId - kFirstSlotString == FmCurrentFreeSizeSlot(ctx);
        FillRect(draw->hDC, &draw->rcItem,
                 GetSysColorBrush(greyed    ? COLOR_BTNFACE
                                  : current ? COLOR_HIGHLIGHT
                                            : COLOR_WINDOW));
        WCHAR text[kSlotTextChars] = {};
        UiLoadString(ctx, TextIdFromNumber(stringId), text, kSlotTextChars, TRUE);
        SetBkMode(draw->hDC, TRANSPARENT);
        SetTextColor(draw->hDC, GetSysColor(greyed    ? COLOR_GRAYTEXT
                                            : current ? COLOR_HIGHLIGHTTEXT
                                                      : COLOR_MENUTEXT));
        RECT box = draw->rcItem;
        DrawTextW(draw->hDC, text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    if ((draw->itemAction & ODA_FOCUS) != 0 ||
        ((draw->itemAction & ODA_DRAWENTIRE) != 0 && (draw->itemState & ODS_FOCUS) != 0)) {
        DrawFocusRect(draw->hDC, &draw->rcItem);
    }
    return 1;
}

INT ListCommand(SettingContext* ctx, PageRecord* page, ControlRecord* list, WPARAM wParam,
                LPARAM lParam) {
    switch (HIWORD(wParam)) {
    case LBN_SELCHANGE: {
        UiSendControlCommand(ctx, page, list, wParam, lParam);
        CfgStoreFreeSizeSlot(ctx, FmCurrentFreeSizeSlot(ctx));
        const LRESULT row =
            list->hwnd != nullptr ? SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0) : LB_ERR;
        if (row >= 0 && static_cast<DWORD>(row) < CfgGetFreeSizeSlotCount(ctx)) {
            SetCurrent(ctx, static_cast<DWORD>(row));
            StgApplyFreeSizeSlot(ctx, static_cast<DWORD>(row));
            UiSendControlCommand(ctx, page, list, wParam, lParam);
            Repaint(list);
            UiRefreshPage(ctx, page, 1);
        }
        return 1;
    }
    case LBN_SETFOCUS:
        SelectRow(list, FmCurrentFreeSizeSlot(ctx));
        if (page->hwnd != nullptr) {
            SendMessageW(page->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(page->hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 1;
    case LBN_KILLFOCUS:
        return 1;
    default:
        return 0;
    }
}

// After a size or name changed: the current slot takes the items.
INT StoreCurrent(SettingContext* ctx, PageRecord* page) {
    ControlRecord* list = ListOf(ctx, page);
    SelectRow(list, FmCurrentFreeSizeSlot(ctx));
    CfgStoreFreeSizeSlot(ctx, FmCurrentFreeSizeSlot(ctx));
    Repaint(list);
    return 1;
}

INT RestoreDefaults(SettingContext* ctx, PageRecord* page, ControlRecord* button, WPARAM wParam,
                    LPARAM lParam) {
    CfgLoadDefaultFreeSizes(ctx);
    for (DWORD n = 0; n < CfgGetFreeSizeSlotCount(ctx); ++n) {
        StgApplyFreeSizeSlot(ctx, n);
        UiSendControlCommand(ctx, page, button, wParam, lParam);
        SetCurrent(ctx, n);
        CfgStoreFreeSizeSlot(ctx, n);
    }
    ControlRecord* list = ListOf(ctx, page);
    SelectRow(list, 0);
    SetCurrent(ctx, 0);
    StgApplyFreeSizeSlot(ctx, 0);
    Repaint(list);
    UiRefreshPage(ctx, page, 1);
    return 1;
}

bool IsEditChange(WPARAM wParam) {
    return HIWORD(wParam) == EN_KILLFOCUS || HIWORD(wParam) == EN_CHANGE;
}

bool IsOwnScroll(const ControlRecord* control, UINT message, LPARAM lParam) {
    return message == WM_VSCROLL && control->hwnd != nullptr &&
           reinterpret_cast<HWND>(lParam) == control->hwnd;
}

// A message of a control of the page; a command only from that control.
bool IsForControl(const SettingContext* ctx, const PageRecord* page, const ControlRecord* control,
                  UINT message, WPARAM wParam) {
    return ctx != nullptr && page != nullptr && control != nullptr &&
           (message != WM_COMMAND || LOWORD(wParam) == control->controlId);
}

} // namespace

INT FmFreeSizeListOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsForControl(ctx, page, control, message, wParam)) {
        return 0;
    }
    const UiControl id = ControlOf(*control);
    if (id == kSizeSlotList) {
        switch (message) {
        case WM_INITDIALOG:
            return FillList(ctx, page, control);
        case WM_DRAWITEM:
            return DrawRow(ctx, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        case WM_COMMAND:
            return ListCommand(ctx, page, control, wParam, lParam);
        default:
            return 0;
        }
    }
    if (id == kSlotTrayCombo && message == WM_COMMAND) {
        ControlRecord* list = ListOf(ctx, page);
        const LRESULT row = list != nullptr && list->hwnd != nullptr
                                ? SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0)
                                : LB_ERR;
        if (row >= 0 && static_cast<DWORD>(row) < CfgGetFreeSizeSlotCount(ctx)) {
            CfgStoreFreeSizeSlot(ctx, static_cast<DWORD>(row));
        }
        return 0;
    }
    if (FmIsOneOf(kSlotEdits, id) && message == WM_COMMAND && IsEditChange(wParam)) {
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        return StoreCurrent(ctx, page);
    }
    if (FmIsOneOf(kSlotSpins, id) && IsOwnScroll(control, message, lParam)) {
        UiSendControlMessage(ctx, page, control, message, wParam, lParam);
        return StoreCurrent(ctx, page);
    }
    if (id == kSlotDefaultButton && message == WM_COMMAND) {
        return RestoreDefaults(ctx, page, control, wParam, lParam);
    }
    return 0;
}

INT FmFreeSizeInputOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsForControl(ctx, page, control, message, wParam)) {
        return 0;
    }
    const UiControl id = ControlOf(*control);
    if (FmIsOneOf(kInputEdits, id) && message == WM_COMMAND && IsEditChange(wParam)) {
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        return 1;
    }
    if (FmIsOneOf(kInputSpins, id) && IsOwnScroll(control, message, lParam)) {
        UiSendControlMessage(ctx, page, control, message, wParam, lParam);
        return 1;
    }
    if (FmIsOneOf(kInputInchCommands, id) && message == WM_COMMAND && FmIsInchCondition(ctx)) {
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        FmSyncInchSize(ctx);
        return 1;
    }
    return 0;
}

INT FmCustomSizeOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam, void*) {
    if (ctx == nullptr || page == nullptr) {
        return 0;
    }
    switch (PageOf(*page)) {
    case kFmFreeSizeListPage:
        return FmFreeSizeListOnMessage(ctx, page, control, message, wParam, lParam);
    case kFmFreeSizeInputPage:
        return FmFreeSizeInputOnMessage(ctx, page, control, message, wParam, lParam);
    case kFmUnitPage:
        if (control == nullptr && message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            return FmApplyUnitChange(ctx);
        }
        return 0;
    default:
        return 0;
    }
}
