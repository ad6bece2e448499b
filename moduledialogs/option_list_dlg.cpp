// The installable options page (1011): the check list of options a click
// installs or removes, and the list of input trays with the paper size,
// media type, orientation and lock of the selected one.
#include "moduledialogs/dialog_parts.h"
#include "modules/option_list.h"

#include "config/cfg_devmode_merge.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "moduledialogs/module_dialogs.h"
#include "platform/gdi/gdi_user.h"
#include "platform/user/propsheet.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/predicates_model.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_draw.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_picture.h"
#include "ui/ui_tray_labels.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr UiPage kOptionPage = UiPage::ZPD_IDD_DIALOG_OPTION;
constexpr UiControl kOptionList = UiControl::ZPD_IDC_OPTION_CHOICE_OPTION;
constexpr UiControl kTrayList = UiControl::ZPD_IDC_OPTION_CHOICE_SOURCE;
constexpr UiControl kPaperCombo = UiControl::ZPD_IDC_OPTION_CHOICE_PAPERSIZE;
constexpr UiControl kMediaCombo = UiControl::ZPD_IDC_OPTION_CHOICE_PAPERMEDIA;
constexpr UiControl kRadioPortrait = UiControl::Control2173;
constexpr UiControl kRadioOther = UiControl::Control2175;
constexpr UiControl kLockCheck = UiControl::ZPD_IDC_OPTION_CHOICE_TRAYLOCK;
constexpr UiControl kOptionDefaultButton = UiControl::ZPD_IDC_OPTION_BUTTON_DEFAULT;

constexpr WORD kPictureOff = 7001;
constexpr WORD kPictureOffGreyed = 7002;
constexpr WORD kPictureOn = 7003;
constexpr WORD kPictureOnGreyed = 7004;
constexpr WORD kPictureOrient = 6193;
constexpr WORD kPictureOrientOther = 6194;
constexpr INT kTrayColumns = 4;
constexpr INT kOrientationColumn = 2;
constexpr WORD kColumnCaptions[kTrayColumns] = {6001, 6002, 6003, 6004};
// Pixels a cell keeps before its text (off the list's border and the
// column before), and a column but the last after its widest text: the
// texts of two columns stand kDlgCellRoom + kColumnPad apart.
constexpr LONG kColumnPad = 5;
// Pixels a header cell keeps around its caption: the header draws it a few
// pixels into its cell and ends it before the cell's edge.
constexpr LONG kCaptionRoom = 12;
// Pixels a check box of the option list keeps off the list's border.
constexpr LONG kCheckRoom = 3;

constexpr DWORD kPictureFlags = 9;
constexpr UINT kSpace = 0x20;

ControlRecord* ControlOn(PageRecord* page, UiControl id) {
    for (SHORT c = 0; page != nullptr && page->controls != nullptr && c < page->controlCount; ++c) {
        if (ControlOf(page->controls[c]) == id) {
            return &page->controls[c];
        }
    }
    return nullptr;
}

bool ListGreyed(const ControlRecord* control) {
    return (control->state & kControlGreyBits) != 0 ||
           (control->hwnd != nullptr && IsWindowEnabled(control->hwnd) == FALSE);
}

void Repaint(ControlRecord* control) {
    if (control != nullptr && control->hwnd != nullptr) {
        InvalidateRect(control->hwnd, nullptr, TRUE);
    }
}

void RefillTrays(SettingContext* ctx, PageRecord* page) {
    ControlRecord* trays = ControlOn(page, kTrayList);
    if (trays == nullptr || trays->hwnd == nullptr) {
        return;
    }
    SendMessageW(trays->hwnd, LVM_DELETEALLITEMS, 0, 0);
    UiFillControl(ctx, page, trays);
}

LONG TrayOfList(SettingContext* ctx, PageRecord* page) {
    const ControlRecord* trays = ControlOn(page, kTrayList);
    return trays != nullptr ? FmGetTrayIndex(static_cast<DWORD>(StgGetControlOption(ctx, trays)))
                            : 0;
}

LONG_PTR TrayOption(SettingContext* ctx, SettingItemRun items, LONG tray) {
    const std::optional<SettingItem> item = FmPerTrayItem(items, tray);
    return item ? StgGetItemOption(ctx, *item) : 0;
}

void SetTrayOption(SettingContext* ctx, SettingItemRun items, LONG tray, LONG_PTR option) {
    if (const std::optional<SettingItem> item = FmPerTrayItem(items, tray)) {
        StgSetItemOption(ctx, *item, option);
    }
}

void ShowOption(SettingContext* ctx, PageRecord* page, UiControl id, LONG_PTR option) {
    if (ControlRecord* control = ControlOn(page, id); control != nullptr) {
        StgSetControlOption(ctx, control, option);
        UiRefreshControl(ctx, page, control);
    }
}

// The tray controls show the settings of the tray of the list's option.
void ShowTray(SettingContext* ctx, PageRecord* page) {
    const LONG t = TrayOfList(ctx, page);
    ShowOption(ctx, page, kPaperCombo, TrayOption(ctx, kTrayPaperItems, t));
    ShowOption(ctx, page, kMediaCombo, TrayOption(ctx, kTrayMediaItems, t));
    ShowOption(ctx, page, kRadioPortrait,
               ControlId(TrayOption(ctx, kTrayOrientItems, t) != 0 ? kRadioOther : kRadioPortrait));
    ShowOption(ctx, page, kLockCheck, TrayOption(ctx, kTrayLockItems, t));
}

// A cell's text, vertically centred, from `room` pixels past its left.
void DrawCell(HDC dc, const RECT& cell, const WCHAR* text, LONG room = 0) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const INT y = cell.top + (cell.bottom - cell.top - static_cast<INT>(tm.tmHeight)) / 2;
    ExtTextOutW(dc, std::min(cell.left + room, cell.right), y, ETO_CLIPPED | ETO_OPAQUE, &cell,
                text, static_cast<UINT>(std::char_traits<WCHAR>::length(text)), nullptr);
}

const WCHAR* StringText(SettingContext* ctx, std::optional<TextId> id) {
    WCHAR* text = ctx->work->workText;
    UiLoadString(ctx, id, text, kTextBufferChars, TRUE);
    return text;
}

// --- Option list 2164 ---------------------------------------------------------------

LRESULT DrawOptionRow(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                      const DRAWITEMSTRUCT* item) {
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && item->itemData != 0) {
        const auto key = static_cast<DWORD>(item->itemData);
        const OptionCheckRow* row = FmFindOptionRow(key, StgGetModelCode(ctx));
        const bool greyed = ListGreyed(control) || FmIsOptionRowLocked(ctx, row) ||
                            (row == nullptr && key >= 285 && key <= 288 &&
                             StgGetItem(ctx, SettingItem::zdmOutputOptionTypeRemote) == 0);
        const bool installed = FmIsOptionInstalled(ctx, row) != FALSE;
        const WORD picture = installed ? (greyed ? kPictureOnGreyed : kPictureOn)
                                       : (greyed ? kPictureOffGreyed : kPictureOff);
        const COLORREF oldBack =
            SetBkColor(item->hDC, GetSysColor(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
        const COLORREF oldText =
            SetTextColor(item->hDC, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        TEXTMETRICW tm{};
        GetTextMetricsW(item->hDC, &tm);
        RECT cell = item->rcItem;
        UiFillSolidRect(item->hDC, &cell, GetSysColor(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
        cell.left += kCheckRoom + 2 * static_cast<INT>(tm.tmHeight);
        DrawCell(item->hDC, cell, StringText(ctx, TextIdFromNumber(key)));
        RECT box = item->rcItem;
        box.left = std::min(box.left + kCheckRoom, box.right);
        UiDrawImage(ctx, page, control, item->hDC, &box, 0, 0,
                    reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(picture)), kPictureFlags,
                    FALSE);
        SetTextColor(item->hDC, oldText);
        SetBkColor(item->hDC, oldBack);
    }
    if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item->hDC, &item->rcItem);
    }
    return 1;
}

LRESULT ClickOption(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    const OptionCheckRow* row = nullptr;
    if (control->hwnd != nullptr) {
        const LRESULT sel = SendMessageW(control->hwnd, LB_GETCURSEL, 0, 0);
        if (sel >= 0) {
            const auto key = static_cast<DWORD>(
                SendMessageW(control->hwnd, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
            row = FmFindOptionRow(key, StgGetModelCode(ctx));
        }
    }
    if (row != nullptr && !ListGreyed(control) && !FmIsOptionRowLocked(ctx, row)) {
        const DWORD flags = FmToggleOptionRow(ctx, row);
        if ((flags & kOptionRepaintList) != 0) {
            Repaint(control);
        }
        if ((flags & kOptionRefillTrays) != 0) {
            RefillTrays(ctx, page);
        }
    }
    StgSetControlOption(ctx, control, 0);
    UiSendControlCommand(ctx, page, control, MAKEWPARAM(control->controlId, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(control->hwnd));
    DlgTellSheetChanged(page);
    UiRefreshPage(ctx, page, 0);
    return 0;
}

// --- Tray list 2166 -----------------------------------------------------------------

HFONT PageFont(PageRecord* page) {
    return page->hwnd != nullptr
               ? reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0))
               : nullptr;
}

// The text of a tray's paper (column 1) or paper type (column 3) cell: the
// tray's item gives its option value (the paper's or paper type's string
// id), which the combo's item maps as the tray labels do.
const WCHAR* TrayCellText(SettingContext* ctx, PageRecord* page, LONG tray, INT column) {
    const ControlRecord* combo = ControlOn(page, column == 1 ? kPaperCombo : kMediaCombo);
    const std::optional<SettingItem> setting =
        FmPerTrayItem(column == 1 ? kTrayPaperItems : kTrayMediaItems, tray);
    if (!setting) {
        return u"";
    }
    const LONG_PTR held = StgGetItemOption(ctx, *setting);
    const LONG_PTR option = combo != nullptr ? StgRawToOption(ctx, combo->item, held) : held;
    return StringText(ctx, TextIdFromOption(option));
}

// The columns under their headers, each as wide as the widest text it
// shows, its header's caption with the header's room around it or a row's,
// in the page's font (the orientation column's picture is as wide as a row
// is high), with a little room after the text; sized again whenever the
// rows or a tray's paper change.  When the whole paper names would make
// the columns wider than the list, the paper column holds the names
// without their sizes, as its rows then draw them; when even then the
// captions find no room, the rows' texts keep theirs.
void SizeTrayColumns(SettingContext* ctx, PageRecord* page, HWND list) {
    HDC dc = GetDC(list);
    if (dc == nullptr) {
        return;
    }
    HFONT font = PageFont(page);
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    auto extent = [dc](const WCHAR* text) {
        SIZE size{};
        UiMeasureText(dc, text, &size);
        return size;
    };
    WCHAR captions[kTrayColumns][kTextBufferChars]{};
    LONG headers[kTrayColumns]{};
    LONG widths[kTrayColumns]{};
    for (INT i = 0; i < kTrayColumns; ++i) {
        UiLoadString(ctx, TextIdFromNumber(kColumnCaptions[i]), captions[i], kTextBufferChars,
                     TRUE);
        headers[i] = extent(captions[i]).cx + kCaptionRoom;
    }
    LONG shortPapers = 0;
    const INT rows = static_cast<INT>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (INT r = 0; r < rows; ++r) {
        WCHAR name[kTextBufferChars]{};
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.iItem = r;
        row.pszText = name;
        row.cchTextMax = kTextBufferChars;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
        const LONG t = FmGetTrayIndex(static_cast<DWORD>(row.lParam));
        const SIZE named = extent(name);
        widths[0] = std::max(widths[0], named.cx);
        widths[2] = std::max(widths[2], named.cy);
        const WCHAR* paper = TrayCellText(ctx, page, t, 1);
        widths[1] = std::max(widths[1], extent(paper).cx);
        WCHAR shortName[kTextBufferChars]{};
        UiShortPaperName(paper, shortName, kTextBufferChars);
        shortPapers = std::max(shortPapers, extent(shortName).cx);
        widths[3] = std::max(widths[3], extent(TrayCellText(ctx, page, t, 3)).cx);
    }
    if (oldFont != nullptr) {
        SelectObject(dc, oldFont);
    }
    ReleaseDC(list, dc);
    // the room of a row: inside the list's border
    RECT client{};
    GetClientRect(list, &client);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    if (rows > 0 && SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) != 0) {
        client.left = row.left;
        client.right = row.right;
    }
    // (the orientation picture keeps its own margins, as wide as a row is
    // high)
    // What a column's rows need, and its caption with the header's room.
    auto cellsWidth = [&](INT i) {
        if (i == kOrientationColumn) {
            return widths[i];
        }
        return kDlgCellRoom + widths[i] + (i + 1 < kTrayColumns ? kColumnPad : 0);
    };
    auto total = [&](bool withCaptions) {
        LONG sum = 0;
        for (INT i = 0; i < kTrayColumns; ++i) {
            sum += withCaptions ? std::max(cellsWidth(i), headers[i]) : cellsWidth(i);
        }
        return sum;
    };
    const LONG room = client.right - client.left;
    if (total(true) > room) {
        widths[1] = shortPapers;
    }
    // The rows' texts come first: a caption widens its column as far as
    // the list has room left (the rest of it cut short).
    LONG spare = room - total(false);
    LONG columnWidths[kTrayColumns]{};
    for (INT i = 0; i < kTrayColumns; ++i) {
        const LONG grow = std::clamp<LONG>(headers[i] - cellsWidth(i), 0, std::max<LONG>(spare, 0));
        columnWidths[i] = cellsWidth(i) + grow;
        spare -= grow;
    }
    auto columnWidth = [&](INT i) { return columnWidths[i]; };
    const bool columns = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) != 0;
    for (INT i = 0; i < kTrayColumns; ++i) {
        if (columns) {
            SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                         MAKELPARAM(columnWidth(i), 0));
            continue;
        }
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.cx = columnWidth(i);
        column.pszText = captions[i];
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
}

LRESULT FillTrays(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    HWND list = control->hwnd;
    if (list == nullptr || ctx->work->refreshGuard != 0 ||
        SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 0) {
        return 1;
    }
    StgSetControlOption(ctx, control, 2);
    bool first = true;
    INT rows = 0;
    const ItemNode* node = control->ruleNode;
    for (const void* option = node != nullptr ? StgNextOption(node, nullptr) : nullptr;
         option != nullptr; option = StgNextOption(node, option)) {
        const DWORD value = StgGetOptionValue(node, option, nullptr);
        if (value == 0) {
            break;
        }
        const LONG t = FmGetTrayIndex(value);
        const bool present = DscIsOptionExcluded(node, static_cast<WORD>(value), ctx) == 0;
        if (present) {
            if (first) {
                StgSetControlOption(ctx, control, value);
                first = false;
            }
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
            item.iItem = rows++;
            item.pszText = const_cast<WCHAR*>(StringText(ctx, TextIdFromNumber(value)));
            item.lParam = static_cast<LPARAM>(value);
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = static_cast<DWORD>(StgGetControlOption(ctx, control)) == value
                             ? LVIS_SELECTED | LVIS_FOCUSED
                             : 0;
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        if (const std::optional<SettingItem> presence = FmPerTrayItem(kTrayPresentItems, t)) {
            const LONG_PTR now = StgGetItem(ctx, *presence);
            if (now == 0 && present) {
                StgSetItem(ctx, *presence, 1);
            } else if (now == 1 && !present) {
                StgSetItem(ctx, *presence, 0);
            }
        }
    }
    SizeTrayColumns(ctx, page, list);
    ShowTray(ctx, page);
    return 1;
}

LRESULT DrawTrayRow(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                    const DRAWITEMSTRUCT* item) {
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
        COLORREF back = GetSysColor(COLOR_WINDOW);
        COLORREF fore = GetSysColor(COLOR_MENUTEXT);
        if (ListGreyed(control) || (item->itemState & ODS_DISABLED) != 0) {
            back = GetSysColor(COLOR_BTNFACE);
            fore = GetSysColor(COLOR_GRAYTEXT);
        } else if ((item->itemState & ODS_SELECTED) != 0) {
            back = GetSysColor(COLOR_HIGHLIGHT);
            fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        const COLORREF oldBack = SetBkColor(item->hDC, back);
        const COLORREF oldText = SetTextColor(item->hDC, fore);
        // the page's font, in which the columns were measured
        HFONT font = PageFont(page);
        HGDIOBJ oldFont = font != nullptr ? SelectObject(item->hDC, font) : nullptr;
        WCHAR name[kTextBufferChars]{};
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.iItem = static_cast<INT>(item->itemID);
        row.pszText = name;
        row.cchTextMax = kTextBufferChars;
        SendMessageW(item->hwndItem, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
        const LONG t = FmGetTrayIndex(static_cast<DWORD>(row.lParam));
        RECT cell = item->rcItem;
        for (INT column = 0; column < 4; ++column) {
            cell.right =
                cell.left + static_cast<LONG>(SendMessageW(item->hwndItem, LVM_GETCOLUMNWIDTH,
                                                           static_cast<WPARAM>(column), 0));
            if (column == 0) {
                DrawCell(item->hDC, cell, name, kDlgCellRoom);
            } else if (column == kOrientationColumn) {
                UiFillSolidRect(item->hDC, &cell, back);
                const bool turned = TrayOption(ctx, kTrayOrientItems, t) != 0;
                const bool other = StgGetItem(ctx, SettingItem::zdmMachineTypeFeed) == 1;
                const WORD picture = turned == other ? kPictureOrientOther : kPictureOrient;
                // the picture in the middle of a column its caption may
                // make wider than the picture
                UiDrawImage(ctx, page, control, item->hDC, &cell, (cell.right - cell.left) / 2, 0,
                            reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(picture)),
                            kPictureFlags | kLayerCentreX, FALSE);
            } else if (column == 1) {
                WCHAR paper[kTextBufferChars]{};
                UiFitPaperName(item->hDC, TrayCellText(ctx, page, t, column),
                               cell.right - cell.left - kDlgCellRoom, paper, kTextBufferChars);
                DrawCell(item->hDC, cell, paper, kDlgCellRoom);
            } else {
                DrawCell(item->hDC, cell, TrayCellText(ctx, page, t, column), kDlgCellRoom);
            }
            cell.left = cell.right;
        }
        if (oldFont != nullptr) {
            SelectObject(item->hDC, oldFont);
        }
        SetTextColor(item->hDC, oldText);
        SetBkColor(item->hDC, oldBack);
    }
    if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item->hDC, &item->rcItem);
    }
    return 1;
}

LRESULT TrayChanged(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                    const NMLISTVIEW* change) {
    StgNotifySettingsLoaded(ctx);
    if ((change->uNewState & LVIS_SELECTED) != 0 &&
        change->lParam != static_cast<LPARAM>(StgGetControlOption(ctx, control))) {
        StgSetControlOption(ctx, control, change->lParam);
        ShowTray(ctx, page);
        UiRefreshPage(ctx, page, 0);
    }
    return 1;
}

// --- Tray controls -------------------------------------------------------------------

LRESULT TrayCombo(SettingContext* ctx, PageRecord* page, ControlRecord* control, WPARAM wParam,
                  LPARAM lParam) {
    if (HIWORD(wParam) != CBN_SELCHANGE) {
        return 0;
    }
    UiSendControlCommand(ctx, page, control, wParam, lParam);
    const SettingItemRun items =
        ControlOf(*control) == kPaperCombo ? kTrayPaperItems : kTrayMediaItems;
    SetTrayOption(ctx, items, TrayOfList(ctx, page), StgGetControlOption(ctx, control));
    // The tray's new paper or paper type may be wider than its column.
    if (const ControlRecord* trays = ControlOn(page, kTrayList);
        trays != nullptr && trays->hwnd != nullptr) {
        SizeTrayColumns(ctx, page, trays->hwnd);
    }
    Repaint(ControlOn(page, kTrayList));
    return 1;
}

LRESULT OrientationRadio(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        UiSendControlCommand(ctx, page, control, wParam, lParam);
    }
    const LONG t = TrayOfList(ctx, page);
    const LONG_PTR v = StgGetControlOption(ctx, control) == ControlId(kRadioPortrait) ? 0 : 1;
    if (TrayOption(ctx, kTrayOrientItems, t) != v || message == WM_COMMAND) {
        SetTrayOption(ctx, kTrayOrientItems, t, v);
        Repaint(ControlOn(page, kTrayList));
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    DlgTellSheetChanged(page);
    UiRefreshPage(ctx, page, 1);
    return 1;
}

} // namespace

INT FmOptionListOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam, void*) {
    if (page == nullptr || PageOf(*page) != kOptionPage) {
        return 0;
    }
    return FmOptionPageOnMessage(ctx, page, control, message, wParam, lParam);
}

INT FmOptionPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr || control == nullptr) {
        return 0;
    }
    const bool command = message == WM_COMMAND && LOWORD(wParam) == control->controlId;
    switch (ControlOf(*control)) {
    case kOptionList:
        if (message == WM_DRAWITEM && lParam != 0) {
            return static_cast<INT>(
                DrawOptionRow(ctx, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)));
        }
        if (message == WM_LBUTTONUP || (message == WM_CHAR && wParam == kSpace)) {
            return static_cast<INT>(ClickOption(ctx, page, control));
        }
        return 0;
    case kTrayList:
        if (message == WM_INITDIALOG) {
            return static_cast<INT>(FillTrays(ctx, page, control));
        }
        if (message == WM_DRAWITEM && lParam != 0) {
            return static_cast<INT>(
                DrawTrayRow(ctx, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)));
        }
        if (message == WM_NOTIFY && lParam != 0) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (change->hdr.idFrom != control->controlId ||
                static_cast<INT>(change->hdr.code) != LVN_ITEMCHANGED) {
                return 0;
            }
            return static_cast<INT>(TrayChanged(ctx, page, control, change));
        }
        return command ? 1 : 0;
    case kPaperCombo:
    case kMediaCombo:
        return command ? static_cast<INT>(TrayCombo(ctx, page, control, wParam, lParam)) : 0;
    case kRadioPortrait:
    case kRadioOther:
        if (command || message == WM_PAINT) {
            return static_cast<INT>(OrientationRadio(ctx, page, control, message, wParam, lParam));
        }
        return 0;
    case kLockCheck:
        if (!command) {
            return 0;
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        SetTrayOption(ctx, kTrayLockItems, TrayOfList(ctx, page),
                      StgGetControlOption(ctx, control));
        Repaint(ControlOn(page, kTrayList));
        return 1;
    case kOptionDefaultButton:
        if (!command) {
            return 0;
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        DlgTellSheetChanged(page);
        Repaint(ControlOn(page, kOptionList));
        RefillTrays(ctx, page);
        UiRefreshPage(ctx, page, 1);
        return 1;
    default:
        return 0;
    }
}
