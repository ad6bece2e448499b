// The covers-and-chapters module's window parts: the cover-like dialogs'
// tray drop-downs with the device's designated trays marked, the tray
// labels, the chapter list boxes of the cover-and-mark tab and the chapter
// dialog, the chapter tray drop-down and the chapter switch's warning.
#include "moduledialogs/dialog_parts.h"
#include "modules/cover_chapter.h"

#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "modules/fm_table.h"
#include "modules/option_list.h"
#include "platform/gdi/gdi_user.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_draw.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tray_labels.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Cover-like dialogs: tray drop-downs and the designation each marks.
struct DefaultTrayCombo {
    UiControl control;
    SettingItem defaultItem;
    BYTE flagBit;
    TextId suffix;
};
constexpr DefaultTrayCombo kDefaultTrayCombos[] = {
    {UiControl::ZPD_IDC_COVER_CHOICE_TRAY, SettingItem::zdmCoverDefTray, kFmBidiCoverTray,
     TextId::CoverTraySuffix},
    {UiControl::ZPD_IDC_BACKCOVER_CHOICE_TRAY, SettingItem::zdmCoverDefTray, kFmBidiCoverTray,
     TextId::CoverTraySuffix},
    {UiControl::ZPD_IDC_MARK_CHOICE_TRAY, SettingItem::zdmMPDefTray, kFmBidiMarkTray,
     TextId::MarkSheetTraySuffix},
    {UiControl::ZPD_IDC_REVERSECOVER_CHOICE_TRAY, SettingItem::zdmReverseCoverDefTray,
     kFmBidiReverseCoverTray, TextId::ReverseCoverTraySuffix},
};
// Tray labels: full (name, size, feed, type), without the type, name only.
constexpr UiControl kCoverFullLabels[] = {
    UiControl::ZPD_IDC_COVER_STATIC_TRAY1_COVER, UiControl::ZPD_IDC_COVER_STATIC_TRAY1_NORMAL,
    UiControl::ZPD_IDC_MARK_STATIC_TRAY1_MARK, UiControl::ZPD_IDC_BACKCOVER_STATIC_TRAY1_BACKCOVER,
    UiControl::ZPD_IDC_REVERSECOVER_STATIC_TRAY1_REVERSECOVER};
constexpr UiControl kCoverNoTypeLabels[] = {
    UiControl::ZPD_IDC_COVER_STATIC_TRAY2_COVER, UiControl::ZPD_IDC_MARK_STATIC_TRAY2_MARK,
    UiControl::ZPD_IDC_BACKCOVER_STATIC_TRAY2_BACKCOVER,
    UiControl::ZPD_IDC_REVERSECOVER_STATIC_TRAY2_REVERSECOVER};
constexpr UiControl kChapterFullLabels[] = {UiControl::ZPD_IDC_CHAPTER_STATIC_TRAY1_COVER,
                                            UiControl::ZPD_IDC_COVER_STATIC_TRAY1_NORMAL};
constexpr UiControl kChapterNoTypeLabels[] = {UiControl::ZPD_IDC_CHAPTER_STATIC_TRAY2_COVER};
constexpr UiControl kNameOnlyLabel = UiControl::ZPD_IDC_COVER_STATIC_TRAY2_NORMAL;

constexpr UiControl kChapterSwitchCheck = UiControl::ZPD_IDC_CVRMARK_CHOICE_CHAPTER;
constexpr LONG_PTR kAutomaticSource = 7;
constexpr TextId kChapterTraySuffixes[3] = {TextId::ChapterTray1Suffix, TextId::ChapterTray2Suffix,
                                            TextId::ChapterTray3Suffix};

// List rows: the placeholder text of every row and the cell strings.
constexpr const WCHAR* kRowPlaceholder = u"ABCDEFG";
constexpr TextId kKindStrings[4] = {TextId::ChapterInsertSheet, TextId::ChapterNewSheet,
                                    TextId::ChapterNewSheetNoInsert, TextId::ChapterPageRange};
constexpr TextId kPrintStrings[3] = {TextId::ChapterPrintBlank, TextId::ChapterPrinted,
                                     TextId::ChapterPrintedBothSides};
constexpr LONG kChapterKindRange = 3;
// Cell starts in 320ths of the row's left + right (the numbers' column
// starts at the row's left).
constexpr LONG kCellStarts[5] = {0, 24, 50, 142, 246};
constexpr LONG kCellScale = 320;
// Pixels between a cell's text and its lines: beside the text, and above
// and below it in a row (a row is as tall as its text, the room and its
// line).
constexpr LONG kRowRoom = 2;

// A tray suffix: three blanks and the string.
void AppendSuffix(SettingContext* ctx, WCHAR* text, DWORD capacity, TextId stringId) {
    WCHAR suffix[kTextBufferChars] = {};
    UiLoadString(ctx, stringId, suffix, kTextBufferChars, FALSE);
    std::u16string joined = text;
    joined += u"   ";
    joined += suffix;
    const size_t n = std::min<size_t>(joined.size(), capacity - 1);
    joined.copy(text, n);
    text[n] = 0;
}

void AddComboText(const ControlRecord* control, const WCHAR* text, DWORD optionValue) {
    if (control->hwnd == nullptr) {
        return;
    }
    const LRESULT row =
        SendMessageW(control->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (row >= 0) {
        SendMessageW(control->hwnd, CB_SETITEMDATA, static_cast<WPARAM>(row), optionValue);
    }
}

// The drop-down emptied; false when it has no options to offer.
bool ResetCombo(const ControlRecord* control) {
    if (control->hwnd != nullptr) {
        SendMessageW(control->hwnd, CB_RESETCONTENT, 0, 0);
    }
    return control->ruleNode != nullptr && UiNodeHasOptions(control->ruleNode);
}

LONG ControlTrayIndex(SettingContext* ctx, const ControlRecord* control) {
    return FmGetTrayIndex(static_cast<DWORD>(StgGetControlOption(ctx, control)));
}

// The tray labels both kinds of page share; -1 when the control is none.
INT PaintLabel(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
               const auto& fullLabels, const auto& noTypeLabels) {
    const UiControl id = ControlOf(*control);
    if (FmIsOneOf(fullLabels, id)) {
        return UiPaintTrayStatusFull(ctx, page, control, message, ControlTrayIndex(ctx, control));
    }
    if (FmIsOneOf(noTypeLabels, id)) {
        return UiPaintTrayStatusNoType(ctx, page, control, message, ControlTrayIndex(ctx, control));
    }
    if (id == kNameOnlyLabel) {
        return UiPaintTrayStatusNameOnly(ctx, page, control, message,
                                         ControlTrayIndex(ctx, control));
    }
    return -1;
}

bool TrayBit(DWORD mask, LONG trayIndex) {
    return trayIndex >= 0 && trayIndex < 32 && ((mask >> trayIndex) & 1) != 0;
}

// The chapter tray drop-down: each tray the device designated as chapter
// tray 1, 2 or 3 (or whose tray index the device listed for it) is marked.
INT FillChapterTrayCombo(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control->item == nullptr) {
        return 1;
    }
    if (!ResetCombo(control)) {
        return 1;
    }
    const auto trayMax = static_cast<WORD>(StgGetItem(ctx, SettingItem::wdmChapterTrayMax));
    const auto bidi = static_cast<BYTE>(StgGetItem(ctx, SettingItem::ZPD_zdmBidiFunc));
    DWORD masks[3];
    LONG_PTR defaults[3];
    for (INT n = 0; n < 3; ++n) {
        masks[n] = static_cast<DWORD>(StgGetItemOption(ctx, kFmTrayChapterSepItems[n]));
        defaults[n] = trayMax >= n + 1 ? StgGetItem(ctx, kFmChapterDefTrayItems[n]) : 0;
    }
    WCHAR* text = ctx->work->workText;
    UiForEachAllowedOption(ctx, control->ruleNode, [&](DWORD option) {
        text[0] = 0;
        UiLoadString(ctx, TextIdFromNumber(option), text, kTextBufferChars, TRUE);
        const LONG_PTR raw = StgOptionToRaw(ctx, control->item, option);
        const LONG trayIndex = FmGetTrayIndex(option);
        for (INT n = 0; n < 3; ++n) {
            if ((defaults[n] == raw && (bidi & kFmBidiChapterTrays[n]) != 0) ||
                TrayBit(masks[n], trayIndex)) {
                AppendSuffix(ctx, text, kTextBufferChars, kChapterTraySuffixes[n]);
                break;
            }
        }
        AddComboText(control, text, option);
        return true;
    });
    UiSelectComboValue(ctx, page, control);
    return 1;
}

// WM_INITDIALOG of a chapter list box: one placeholder row per usable
// entry, drawn by the owner.
// The rows at least as tall as their text with room above and below it
// and the line under it, each whole in sight.
void SizeChapterRows(HWND list) {
    HDC dc = GetDC(list);
    if (dc == nullptr) {
        return;
    }
    auto* font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (oldFont != nullptr) {
        SelectObject(dc, oldFont);
    }
    ReleaseDC(list, dc);
    UiShowWholeRows(list, static_cast<LONG>(tm.tmHeight) + 2 * kRowRoom + 1);
}

INT FillChapterList(SettingContext* ctx, ControlRecord* control) {
    if (control->hwnd != nullptr) {
        SendMessageW(control->hwnd, LB_RESETCONTENT, 0, 0);
    }
    FmRaiseModuleEvent(ctx, kFmEventSettingsLoaded, nullptr);
    const WORD rows = FmGetChapterLimit(ctx);
    if (control->hwnd != nullptr) {
        for (WORD i = 0; i < rows; ++i) {
            SendMessageW(control->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kRowPlaceholder));
        }
        SizeChapterRows(control->hwnd);
        SendMessageW(control->hwnd, LB_SETCURSEL, 0, 0);
        InvalidateRect(control->hwnd, nullptr, FALSE);
    }
    return 1;
}

// The chapter switch turned on while a chapter uses the paper source's tray.
void WarnChapterTrayIsSource(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    const bool checked =
        control->hwnd != nullptr && SendMessageW(control->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (!checked || StgGetItem(ctx, SettingItem::zdmFuncSelectChapter) != 0) {
        return;
    }
    const LONG_PTR source = StgGetItem(ctx, kPublicDefaultSourceItem);
    const INT count = FmGetChapterCount(ctx);
    if (source == kAutomaticSource || count <= 0) {
        return;
    }
    for (INT i = 0; i < count; ++i) {
        const ChapterEntry* e = FmGetChapterEntry(ctx, i);
        if (e == nullptr || e->page == 0) {
            return;
        }
        if (e->tray == source) {
            UiShowWarning(ctx, page->hwnd, TextId::ChapterTrayIsSource);
            return;
        }
    }
}

// The row selected in the chapter list box of the page; -1 when none.
INT SelectedChapterRow(SettingContext* ctx, PageRecord* page) {
    if (page == nullptr) {
        return -1;
    }
    const ControlRecord* list = StgFindControl(FmPagesOf(ctx), page, kFmChapterListBox);
    if (list == nullptr || list->hwnd == nullptr) {
        return -1;
    }
    const LRESULT sel = SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0);
    return sel >= 0 ? static_cast<INT>(sel) : -1;
}

// The item whose options name the chapter trays: the one the chapter
// dialog's tray drop-down is bound to.
const ItemRecord* ChapterTrayItem(SettingContext* ctx) {
    const PageRecord* dialog = StgFindPage(FmPagesOf(ctx), kFmChapterPage);
    const ControlRecord* combo =
        dialog != nullptr ? StgFindControl(FmPagesOf(ctx), dialog, kFmChapterTrayCombo) : nullptr;
    if (combo != nullptr && combo->item != nullptr) {
        return combo->item;
    }
    return StgFindItem(ctx, SettingItem::wdmChapterTray);
}

std::u16string Number(LONG value) {
    char digits[16] = {};
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
    return {digits, digits + std::strlen(digits)};
}

std::u16string ResourceText(SettingContext* ctx, std::optional<TextId> stringId) {
    WCHAR text[kTextBufferChars] = {};
    UiLoadString(ctx, stringId, text, kTextBufferChars, TRUE);
    return text;
}

// The five texts of a row: number, page, kind, tray, print.
void RowTexts(SettingContext* ctx, UINT row, const ChapterEntry& e, std::u16string (&cells)[5]) {
    cells[0] = Number(static_cast<LONG>(row) + 1);
    if (e.kind == kChapterKindRange) {
        std::u16string range;
        for (INT k = 0; k < kPageTextChars && e.pageRange[k] != 0; ++k) {
            range.push_back(e.pageRange[k]);
        }
        cells[1] = range;
    } else if (e.page != 0) {
        cells[1] = Number(e.page);
    }
    if (e.page == 0) {
        return;
    }
    if (e.kind < 4) {
        cells[2] = ResourceText(ctx, kKindStrings[e.kind]);
    }
    if (e.kind == 0 || e.kind == kChapterKindRange) {
        const LONG_PTR option = StgRawToOption(ctx, ChapterTrayItem(ctx), e.tray);
        cells[3] = ResourceText(ctx, TextIdFromOption(option));
        if (e.print < 3) {
            cells[4] = ResourceText(ctx, kPrintStrings[e.print]);
        }
    }
}

} // namespace

// --- Cover-like dialogs ------------------------------------------------------------------

INT FmFillDefaultTrayCombo(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           SettingItem defaultItem, BYTE flagBit, TextId suffix) {
    if (control->item == nullptr) {
        return 1;
    }
    if (!ResetCombo(control)) {
        return 1;
    }
    const LONG_PTR designated = StgGetItem(ctx, defaultItem);
    const bool fromDevice = (StgGetItem(ctx, SettingItem::ZPD_zdmBidiFunc) & flagBit) != 0;
    WCHAR* text = ctx->work->workText;
    UiForEachAllowedOption(ctx, control->ruleNode, [&](DWORD option) {
        text[0] = 0;
        UiLoadString(ctx, TextIdFromNumber(option), text, kTextBufferChars, TRUE);
        if (fromDevice && designated == StgOptionToRaw(ctx, control->item, option)) {
            AppendSuffix(ctx, text, kTextBufferChars, suffix);
        }
        AddComboText(control, text, option);
        return true;
    });
    UiSelectComboValue(ctx, page, control);
    return 1;
}

INT FmCoverPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM) {
    if (control == nullptr || (message == WM_COMMAND && LOWORD(wParam) != control->controlId)) {
        return 0;
    }
    if (message == WM_INITDIALOG) {
        for (const DefaultTrayCombo& combo : kDefaultTrayCombos) {
            if (combo.control == ControlOf(*control)) {
                return FmFillDefaultTrayCombo(ctx, page, control, combo.defaultItem, combo.flagBit,
                                              combo.suffix);
            }
        }
    }
    const INT painted =
        PaintLabel(ctx, page, control, message, kCoverFullLabels, kCoverNoTypeLabels);
    return painted >= 0 ? painted : 0;
}

// --- Chapter pages -------------------------------------------------------------------------

// A row of the chapter table: its number in a column drawn as the table's
// header (the button face behind it, centred), then the page, kind, tray
// and print cells, each text kept clear of the lines between the cells and
// of the line under the row.
INT FmDrawChapterListRow(SettingContext* ctx, PageRecord* page, ControlRecord*,
                         const DRAWITEMSTRUCT* draw) {
    if (draw == nullptr || draw->hDC == nullptr) {
        return 0;
    }
    HDC dc = draw->hDC;
    const RECT& item = draw->rcItem;
    if ((draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
        const bool tab = page != nullptr && PageOf(*page) == kFmCoverMarkPage;
        const bool selected = (draw->itemState & ODS_SELECTED) != 0;
        const INT back = tab ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
        const INT fore = tab ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
        const COLORREF oldBack = SetBkColor(dc, GetSysColor(back));
        const COLORREF oldText = SetTextColor(dc, GetSysColor(fore));

        ChapterEntry entry{};
        const ChapterEntry* list = FmEnsureChapterList(ctx);
        if (list != nullptr && draw->itemID < FmGetChapterLimit(ctx)) {
            entry = list[draw->itemID];
        }
        std::u16string cells[5];
        RowTexts(ctx, draw->itemID, entry, cells);

        const LONG width = item.left + item.right;
        LONG starts[5];
        starts[0] = item.left;
        for (INT c = 1; c < 5; ++c) {
            starts[c] = width * kCellStarts[c] / kCellScale;
        }
        for (INT c = 0; c < 5; ++c) {
            const LONG end = c + 1 < 5 ? starts[c + 1] - 1 : item.right;
            RECT cell{starts[c], item.top, std::max(end, starts[c]), item.bottom - 1};
            SIZE size{};
            const auto length = static_cast<INT>(cells[c].size());
            GetTextExtentPoint32W(dc, cells[c].c_str(), length, &size);
            const LONG y = item.top + ((item.bottom - 1 - item.top) - size.cy) / 2;
            LONG x = std::min(starts[c] + kDlgCellRoom, cell.right);
            if (c == 0) {
                // the header column: the row's number centred on the face
                SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                x = std::max(cell.left + (cell.right - cell.left - size.cx) / 2, cell.left);
            } else if (c == 1) {
                SetBkColor(dc, GetSysColor(back));
                SetTextColor(dc, GetSysColor(fore));
            }
            ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &cell, cells[c].c_str(),
                        static_cast<UINT>(length), nullptr);
        }
        for (INT c = 1; c < 5; ++c) {
            MoveToEx(dc, starts[c] - 1, item.top, nullptr);
            LineTo(dc, starts[c] - 1, item.bottom);
        }
        MoveToEx(dc, item.left, item.bottom - 1, nullptr);
        LineTo(dc, item.right, item.bottom - 1);

        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }
    if ((draw->itemAction & ODA_FOCUS) != 0 || (draw->itemState & ODS_FOCUS) != 0) {
        RECT focus = item;
        DrawFocusRect(dc, &focus);
    }
    return 0;
}

INT FmChapterPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == nullptr || (message == WM_COMMAND && LOWORD(wParam) != control->controlId)) {
        return 0;
    }
    const UiControl id = ControlOf(*control);
    if (id == kFmChapterPageEdit) {
        if (message == WM_INITDIALOG && PageOf(*page) == kFmChapterPage) {
            StgSetItemText(ctx, StgFindItem(ctx, SettingItem::wdmChapterPage), u"");
        }
        return 0;
    }
    if (id == kFmChapterListBox || id == kFmCoverMarkChapterList) {
        switch (message) {
        case WM_DRAWITEM:
            FmDrawChapterListRow(ctx, page, control,
                                 reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        case WM_INITDIALOG:
            return FillChapterList(ctx, control);
        case WM_COMMAND:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                UiRefreshPage(ctx, page, 1);
            }
            return 0;
        default:
            return 0;
        }
    }
    if (ControlOf(*control) == kChapterSwitchCheck) {
        if (message == WM_COMMAND) {
            WarnChapterTrayIsSource(ctx, page, control);
        }
        return 0;
    }
    if (id == kFmChapterTrayCombo) {
        return message == WM_INITDIALOG ? FillChapterTrayCombo(ctx, page, control) : 0;
    }
    const INT painted =
        PaintLabel(ctx, page, control, message, kChapterFullLabels, kChapterNoTypeLabels);
    return painted >= 0 ? painted : 0;
}

// --- The module's message callback ---------------------------------------------------------

INT FmCoverChapterOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam, void*) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr) {
        return 0;
    }
    switch (PageOf(*page)) {
    case kFmCoverPage:
    case kFmMarkPage:
    case kFmBackCoverPage:
    case kFmReverseCoverPage:
        return FmCoverPageOnMessage(ctx, page, control, message, wParam, lParam);
    case kFmCoverMarkPage:
    case kFmChapterPage:
        return FmChapterPageOnMessage(ctx, page, control, message, wParam, lParam);
    default:
        return 0;
    }
}

namespace {

// The interface library answers the Delete button's state question.
[[maybe_unused]] const bool kSelectionQueryInstalled = [] {
    FmSetChapterSelectionQuery(SelectedChapterRow);
    return true;
}();

} // namespace
