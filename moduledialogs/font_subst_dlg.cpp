// Pages 1009 and 4004 of the font-substitution module: the list of
// TrueType faces with their substitutes (2385) and the list of device fonts
// (2384) from which the user picks a substitute.
#include "moduledialogs/dialog_parts.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_callbacks.h"
#include "modules/font_subst.h"

#include "platform/gdi/gdi_user.h"
#include "platform/user/propsheet.h"
#include "platform/user/window.h"
#include "settings/library_memory.h"
#include "settings/page_ids.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_draw.h"
#include "ui/ui_page_refresh.h"

#include <algorithm>
#include <span>

namespace {

constexpr UiPage kFontPage = UiPage::ZPD_IDD_TTF;
constexpr UiPage kUserFontPage = UiPage::ZPD_IDD_DIALOG_USER_TTF;
constexpr UiControl kFaceList = UiControl::ZPD_IDC_TTF_CHOICE_TTF;
constexpr UiControl kDeviceList = UiControl::ZPD_IDC_TTF_CHOICE_DEVICEFONT;
constexpr UiControl kFaceShown = UiControl::ZPD_IDC_TTF_SELECT_TTF;
constexpr UiControl kUserFaceShown = UiControl::ZPD_IDC_USER_TTF_SELECT_TTF;
constexpr UiControl kFontDefaultButton = UiControl::ZPD_IDC_TTF_BUTTON_DEFAULT;
constexpr UiControl kFaceHeading = UiControl::ZPD_IDC_TTF_STATIC_HEAD_TTF;
constexpr UiControl kDeviceHeading = UiControl::ZPD_IDC_TTF_STATIC_HEAD_DEVICE;
// Pixels from a column's left edge to its heading's text, as its rows' text
// keeps from the line before it.
constexpr INT kHeadingInset = 2;
constexpr UINT kFill = WM_INITDIALOG;
constexpr INT kNameChars = 32;

using Row = WCHAR[kFmFontRowChars];

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return window != nullptr ? SendMessageW(window, message, wParam, lParam) : LB_ERR;
}

ControlRecord* Find(SettingContext* ctx, PageRecord* page, UiControl id) {
    return StgFindControl(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page,
                          id);
}

HWND WindowOf(SettingContext* ctx, PageRecord* page, UiControl id) {
    ControlRecord* control = Find(ctx, page, id);
    return control != nullptr ? control->hwnd : nullptr;
}

// The text of a list row; false when the row does not fit.
bool RowText(HWND list, LRESULT index, Row& text) {
    text[0] = 0;
    const LRESULT length = Send(list, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length < 0 || length >= kFmFontRowChars) {
        return false;
    }
    return Send(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) >= 0;
}

// The face of a row: its first 32 characters less the trailing blanks.
void FaceOf(const WCHAR* row, WCHAR (&face)[kNameChars]) {
    INT n = 0;
    while (n < kNameChars - 1 && row[n] != 0) {
        face[n] = row[n];
        ++n;
    }
    while (n > 0 && face[n - 1] == u' ') {
        --n;
    }
    face[n] = 0;
}

// The device part of a row (from character 34), empty when the row is shorter.
const WCHAR* DevicePartOf(const WCHAR* row) {
    for (INT i = 0; i < kFmFontDevicePart; ++i) {
        if (row[i] == 0) {
            return row + i;
        }
    }
    return row + kFmFontDevicePart;
}

bool SameText(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

void ShowFace(SettingContext* ctx, PageRecord* page, const WCHAR* row) {
    WCHAR face[kNameChars]{};
    FaceOf(row, face);
    for (UiControl id : {kFaceShown, kUserFaceShown}) {
        if (HWND shown = WindowOf(ctx, page, id)) {
            SetWindowTextW(shown, face);
        }
    }
}

bool Greyed(const ControlRecord* control) {
    return UiIsControlGreyed(control->state) || !IsWindowEnabled(control->hwnd);
}

// ---- Drawing -----------------------------------------------------------------

struct RowColours {
    COLORREF oldBack;
    COLORREF oldText;
};

RowColours BeginRow(const DRAWITEMSTRUCT* item, const ControlRecord* control) {
    INT back = COLOR_WINDOW;
    INT text = COLOR_MENUTEXT;
    if ((item->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0 || Greyed(control)) {
        back = COLOR_BTNFACE;
        text = COLOR_GRAYTEXT;
    } else if ((item->itemState & ODS_SELECTED) != 0) {
        back = COLOR_HIGHLIGHT;
        text = COLOR_HIGHLIGHTTEXT;
    }
    RowColours kept{SetBkColor(item->hDC, GetSysColor(back)),
                    SetTextColor(item->hDC, GetSysColor(text))};
    ExtTextOutW(item->hDC, item->rcItem.left, item->rcItem.top, ETO_OPAQUE, &item->rcItem, u"", 0,
                nullptr);
    return kept;
}

void EndRow(const DRAWITEMSTRUCT* item, const RowColours& kept) {
    SetBkColor(item->hDC, kept.oldBack);
    SetTextColor(item->hDC, kept.oldText);
    if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item->hDC, &item->rcItem);
    }
}

INT CentredTop(HDC dc, const RECT& rect, const WCHAR* text, INT count) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, std::max(count, 1), &size);
    return rect.top + (rect.bottom - rect.top - size.cy) / 2;
}

INT Length(const WCHAR* text, INT limit) {
    INT n = 0;
    while (n < limit && text[n] != 0) {
        ++n;
    }
    return n;
}

void DrawDeviceRow(const DRAWITEMSTRUCT* item, const ControlRecord* control) {
    Row text{};
    if (!RowText(item->hwndItem, item->itemID, text)) {
        return;
    }
    const RowColours kept = BeginRow(item, control);
    const INT count = Length(text, kNameChars);
    const INT top = CentredTop(item->hDC, item->rcItem, text, count);
    ExtTextOutW(item->hDC, item->rcItem.left, top, ETO_OPAQUE | ETO_CLIPPED, &item->rcItem, text,
                static_cast<UINT>(count), nullptr);
    EndRow(item, kept);
}

// The widths a row's two texts take in the list's font: the face without its
// padding blanks and the device font.
void WidestTexts(HWND list, HDC dc, INT* face, INT* device) {
    *face = 0;
    *device = 0;
    const LRESULT rows = Send(list, LB_GETCOUNT);
    for (LRESULT i = 0; i < rows; ++i) {
        Row text{};
        if (!RowText(list, i, text)) {
            continue;
        }
        WCHAR name[kNameChars]{};
        FaceOf(text, name);
        SIZE size{};
        GetTextExtentPoint32W(dc, name, Length(name, kNameChars), &size);
        *face = std::max<INT>(*face, size.cx);
        const WCHAR* part = DevicePartOf(text);
        GetTextExtentPoint32W(dc, part, Length(part, kNameChars), &size);
        *device = std::max<INT>(*device, size.cx);
    }
}

void DrawFaceRow(const DRAWITEMSTRUCT* item, const ControlRecord* control) {
    Row text{};
    if (!RowText(item->hwndItem, item->itemID, text)) {
        return;
    }
    const RowColours kept = BeginRow(item, control);
    const RECT& r = item->rcItem;
    const INT middle = r.left + FmFontRowFaceWidth(item->hwndItem, item->hDC, r.right - r.left);
    const INT faceCount = Length(text, kNameChars);
    const INT top = CentredTop(item->hDC, r, text, faceCount);
    RECT left = r;
    left.right = middle - 1;
    ExtTextOutW(item->hDC, r.left, top, ETO_CLIPPED, &left, text, static_cast<UINT>(faceCount),
                nullptr);
    MoveToEx(item->hDC, middle - 1, r.top, nullptr);
    LineTo(item->hDC, middle - 1, r.bottom);
    const WCHAR* device = DevicePartOf(text);
    RECT right = r;
    right.left = middle;
    ExtTextOutW(item->hDC, middle, top, ETO_CLIPPED, &right, device,
                static_cast<UINT>(Length(device, kNameChars)), nullptr);
    MoveToEx(item->hDC, r.left, r.bottom - 1, nullptr);
    LineTo(item->hDC, r.right, r.bottom - 1);
    EndRow(item, kept);
}

const DRAWITEMSTRUCT* RowToDraw(LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item == nullptr || item->hDC == nullptr || item->itemID == static_cast<UINT>(-1) ||
        (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) {
        return nullptr;
    }
    return item;
}

// The headings of the substitutions stand over the columns their rows
// paint: "TrueType font" over the faces, "Printer font" right of the line
// between the columns, which moves with the widest names the rows hold.
void PlaceHeadings(SettingContext* ctx, PageRecord* page) {
    HWND list = WindowOf(ctx, page, kFaceList);
    HWND heads[] = {WindowOf(ctx, page, kFaceHeading), WindowOf(ctx, page, kDeviceHeading)};
    HWND dialog = GetParent(list);
    if (list == nullptr || heads[0] == nullptr || heads[1] == nullptr || dialog == nullptr) {
        return;
    }
    RECT row{};
    if (Send(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) == LB_ERR) {
        return; // no row paints a column yet
    }
    HDC dc = GetDC(list);
    if (dc == nullptr) {
        return;
    }
    HGDIOBJ kept = nullptr;
    if (auto font = reinterpret_cast<HFONT>(Send(list, WM_GETFONT)); font != nullptr) {
        kept = SelectObject(dc, font);
    }
    const INT middle = row.left + FmFontRowFaceWidth(list, dc, row.right - row.left);
    if (kept != nullptr) {
        SelectObject(dc, kept);
    }
    ReleaseDC(list, dc);
    // the columns' left edges and the row's right end, in the dialog
    POINT edges[] = {{row.left, 0}, {middle, 0}, {row.right, 0}};
    MapWindowPoints(list, dialog, edges, 3);
    for (INT i = 0; i < 2; ++i) {
        RECT place{};
        GetWindowRect(heads[i], &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        const INT left = edges[i].x + kHeadingInset;
        SetWindowPos(heads[i], nullptr, left, place.top,
                     std::max<INT>(edges[i + 1].x - 1 - left, 0), place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// ---- Lists ---------------------------------------------------------------------

void ChooseSubstitute(SettingContext* ctx, PageRecord* page);

void FillDeviceList(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    HWND list = control->hwnd;
    Send(list, WM_SETREDRAW, FALSE);
    Send(list, LB_RESETCONTENT);
    const INT total = FmCountDeviceFonts(ctx);
    for (INT n = 0; n < total; ++n) {
        WCHAR name[kNameChars]{};
        const WCHAR* source = FmGetDeviceFontName(ctx, n);
        std::copy_n(source, Length(source, kNameChars - 1), name);
        if (name[0] != u'@') {
            Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
    }
    Send(list, WM_SETREDRAW, TRUE);
    UiShowWholeRows(list, 0);
    ChooseSubstitute(ctx, page);
    InvalidateRect(list, nullptr, TRUE);
}

void FillFaceList(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    HWND list = control->hwnd;
    Send(list, WM_SETREDRAW, FALSE);
    Send(list, LB_RESETCONTENT);
    Row buffer{};
    FmFontEnumParam param{ctx, control, buffer};
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesW(dc, nullptr, FmFontEnumProc, reinterpret_cast<LPARAM>(&param));
    ReleaseDC(nullptr, dc);
    Send(list, WM_SETREDRAW, TRUE);
    UiShowWholeRows(list, 0);
    Send(list, LB_SETCURSEL, 0);
    Row first{};
    if (RowText(list, 0, first)) {
        ShowFace(ctx, page, first);
    }
    if (HWND devices = WindowOf(ctx, page, kDeviceList)) {
        Send(devices, LB_SETTOPINDEX, 0);
    }
    ChooseSubstitute(ctx, page);
    PlaceHeadings(ctx, page);
    InvalidateRect(list, nullptr, TRUE);
}

// The device list chooses the substitute of the face the face list has
// chosen (nothing while either list is empty).
void ChooseSubstitute(SettingContext* ctx, PageRecord* page) {
    HWND faces = WindowOf(ctx, page, kFaceList);
    ControlRecord* devices = Find(ctx, page, kDeviceList);
    const LRESULT index = Send(faces, LB_GETCURSEL);
    Row row{};
    if (devices == nullptr || devices->hwnd == nullptr || index < 0 ||
        !RowText(faces, index, row)) {
        return;
    }
    const WCHAR* wanted = DevicePartOf(row);
    const LRESULT count = Send(devices->hwnd, LB_GETCOUNT);
    for (LRESULT n = 0; n < count; ++n) {
        Row name{};
        if (RowText(devices->hwnd, n, name) && SameText(name, wanted)) {
            Send(devices->hwnd, LB_SETCURSEL, static_cast<WPARAM>(n));
            if (Greyed(devices)) {
                Send(devices->hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(n));
            }
            return;
        }
    }
    Send(devices->hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1));
}

// A face chosen: show it, and select its substitute in the device list.
void OnFaceSelected(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    const LRESULT index = Send(control->hwnd, LB_GETCURSEL);
    Row row{};
    if (index < 0 || !RowText(control->hwnd, index, row)) {
        return;
    }
    ShowFace(ctx, page, row);
    ChooseSubstitute(ctx, page);
}

// A device font chosen: it becomes the substitute of the selected face.
void OnDeviceSelected(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    HWND faces = WindowOf(ctx, page, kFaceList);
    const LRESULT faceIndex = Send(faces, LB_GETCURSEL);
    const LRESULT deviceIndex = Send(control->hwnd, LB_GETCURSEL);
    Row row{};
    Row device{};
    if (faceIndex < 0 || deviceIndex < 0 || !RowText(faces, faceIndex, row) ||
        !RowText(control->hwnd, deviceIndex, device)) {
        return;
    }
    WCHAR face[kNameChars]{};
    FaceOf(row, face);
    device[kNameChars - 1] = 0;
    Row replaced{};
    FmFormatFontRow(replaced, face, device);
    Send(faces, LB_INSERTSTRING, static_cast<WPARAM>(faceIndex),
         reinterpret_cast<LPARAM>(replaced));
    Send(faces, LB_DELETESTRING, static_cast<WPARAM>(faceIndex + 1));
    Send(faces, LB_SETCURSEL, static_cast<WPARAM>(faceIndex));
    PlaceHeadings(ctx, page);
    FmSaveFontSubstList(ctx, faces);
    DlgTellSheetChanged(page);
}

// What each of the two lists does with its fill, its rows and a new
// selection.
struct ListHandlers {
    void (*fill)(SettingContext* ctx, PageRecord* page, ControlRecord* control);
    void (*draw)(const DRAWITEMSTRUCT* item, const ControlRecord* control);
    void (*select)(SettingContext* ctx, PageRecord* page, ControlRecord* control);
};

// notify: the notification code of a command of the list itself, else 0.
INT ListMessage(const ListHandlers& handlers, SettingContext* ctx, PageRecord* page,
                ControlRecord* control, UINT message, WORD notify, LPARAM lParam) {
    if (message == kFill && control->hwnd != nullptr) {
        handlers.fill(ctx, page, control);
        return 1;
    }
    if (message == WM_DRAWITEM) {
        const DRAWITEMSTRUCT* item = RowToDraw(lParam);
        if (item == nullptr) {
            return 0;
        }
        handlers.draw(item, control);
        return 1;
    }
    if (message == WM_COMMAND && notify == LBN_SELCHANGE) {
        handlers.select(ctx, page, control);
        return 1;
    }
    return 0;
}

} // namespace

void FmFormatFontRow(WCHAR* row, const WCHAR* face, const WCHAR* device) {
    INT n = 0;
    for (; n < kFmFontFaceChars && face[n] != 0; ++n) {
        row[n] = face[n];
    }
    for (; n < kFmFontFaceChars; ++n) {
        row[n] = u' ';
    }
    for (const WCHAR* arrow = u" > "; *arrow != 0; ++arrow) {
        row[n++] = *arrow;
    }
    for (INT i = 0; i < kNameChars - 1 && device[i] != 0; ++i) {
        row[n++] = device[i];
    }
    row[n] = 0;
}

INT FmFontEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
    const auto* param = reinterpret_cast<const FmFontEnumParam*>(lParam);
    if (font == nullptr || param == nullptr || param->control == nullptr ||
        (fontType & TRUETYPE_FONTTYPE) == 0 || font->lfFaceName[0] == u'@') {
        return 1;
    }
    WCHAR face[kNameChars]{};
    std::copy_n(font->lfFaceName, Length(font->lfFaceName, kNameChars - 1), face);
    HWND window = param->control->hwnd;
    if (ControlOf(*param->control) == kFaceList) {
        if (param->buffer != nullptr) {
            FmFormatFontRow(param->buffer, face, FmFindFontSubstitute(param->ctx, face));
            Send(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(param->buffer));
        }
        return 1;
    }
    const LRESULT index = Send(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
    if (index >= 0) {
        Send(window, CB_SETITEMDATA, static_cast<WPARAM>(index), index);
    }
    return 1;
}

void FmSaveFontSubstList(SettingContext* ctx, HWND list) {
    if (ctx == nullptr || list == nullptr) {
        return;
    }
    const LRESULT rows = std::max<LRESULT>(Send(list, LB_GETCOUNT), 0);
    WCHAR none[kNameChars]{};
    const WCHAR* zero = FmGetDeviceFontName(ctx, 0);
    std::copy_n(zero, Length(zero, kNameChars - 1), none);
    INT count = 0;
    for (LRESULT n = 0; n < rows; ++n) {
        Row row{};
        if (RowText(list, n, row) && !SameText(DevicePartOf(row), none)) {
            ++count;
        }
    }
    // Even an empty table is a block of its own, so that it is not taken
    // for "no table" (the factory one).
    auto* records = static_cast<FontSubstitutionRecord*>(
        StgAllocZeroed(sizeof(FontSubstitutionRecord) * static_cast<SIZE_T>(std::max(count, 1))));
    if (records == nullptr) {
        FmSetFontSubstTable(ctx, 0, nullptr);
        return;
    }
    INT k = 0;
    for (LRESULT n = 0; n < rows && k < count; ++n) {
        Row row{};
        if (!RowText(list, n, row)) {
            continue;
        }
        const WCHAR* device = DevicePartOf(row);
        if (SameText(device, none)) {
            continue;
        }
        WCHAR face[kNameChars]{};
        FaceOf(row, face);
        std::copy_n(face, kNameChars, records[k].trueTypeFace);
        std::copy_n(device, Length(device, kNameChars - 1), records[k].deviceFont);
        ++k;
    }
    FmSetFontSubstTable(ctx, k, records);
}

INT FmFontSubstPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || page == nullptr || control == nullptr) {
        return 0;
    }
    const bool command = message == WM_COMMAND && LOWORD(wParam) == control->controlId;
    switch (ControlOf(*control)) {
    case kDeviceList:
        return ListMessage({FillDeviceList, DrawDeviceRow, OnDeviceSelected}, ctx, page, control,
                           message, command ? HIWORD(wParam) : 0, lParam);
    case kFaceList:
        return ListMessage({FillFaceList, DrawFaceRow, OnFaceSelected}, ctx, page, control, message,
                           command ? HIWORD(wParam) : 0, lParam);
    case kFontDefaultButton:
        if (!command || PageOf(*page) != kFontPage) {
            return 0;
        }
        FmSetFontSubstTable(ctx, 0, nullptr);
        if (ControlRecord* faces = Find(ctx, page, kFaceList)) {
            UiFillControl(ctx, page, faces);
        }
        DlgTellSheetChanged(page);
        UiRefreshPage(ctx, page, 1);
        return 1;
    default:
        return 0;
    }
}

INT FmFontSubstOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam, void*) {
    if (page == nullptr || (PageOf(*page) != kFontPage && PageOf(*page) != kUserFontPage)) {
        return 0;
    }
    return FmFontSubstPageOnMessage(ctx, page, control, message, wParam, lParam);
}

INT FmFontRowFaceWidth(HWND list, HDC dc, INT rowWidth) {
    INT face = 0;
    INT device = 0;
    WidestTexts(list, dc, &face, &device);
    const INT wanted = std::max(rowWidth / 2, face + kFmFontCellGap);
    return std::max(rowWidth / 2, std::min(wanted, rowWidth - device - kFmFontCellGap));
}
