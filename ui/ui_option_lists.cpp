// Option lists and drop-down lists: plain lists and drop-downs of the
// allowed options, owner-drawn ones with pictures and greyed entries, the
// check list whose entries are on/off items, and the preset list.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "config/cfg_preset_list.h"
#include "config/cfg_window_workaround.h"
#include "description/rule_evaluator.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/user/propsheet.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/settings_history.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_draw.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_picture.h"
#include "ui/ui_preview.h"
#include "ui/ui_tooltip.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr WORD kCheckOn = 7003;
constexpr WORD kCheckOff = 7001;
constexpr WORD kCheckOnDim = 7004;
constexpr WORD kCheckOffDim = 7002;

// The check list of hidden functions: zdmHiddenFunc0-31, zdmHidden2Func0-31
// and zdmHidden3Func0-31, one per entry.
constexpr WORD kHiddenFunctionRanges[3] = {349, 447, 615};
constexpr int kHiddenFunctionsPerRange = 32;
constexpr int kHiddenFunctionCount = 3 * kHiddenFunctionsPerRange;

struct CheckListItems {
    const std::uint16_t* ids;
    LRESULT count; // -1: as many as the list has entries
};

const std::uint16_t* HiddenFunctionItems() {
    static const auto table = [] {
        std::array<std::uint16_t, kHiddenFunctionCount> t{};
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < kHiddenFunctionsPerRange; ++i) {
                t[static_cast<std::size_t>(r * kHiddenFunctionsPerRange + i)] =
                    static_cast<std::uint16_t>(kHiddenFunctionRanges[r] + i);
            }
        }
        return t;
    }();
    return table.data();
}

CheckListItems ItemsOf(const ControlRecord* control) {
    if (control->kind != KindId(ControlKind::CheckList)) {
        return {nullptr, 0};
    }
    if (control->kindData != nullptr) {
        return {control->kindData, -1};
    }
    return {HiddenFunctionItems(), kHiddenFunctionCount};
}

struct ListMessages {
    UINT reset;
    UINT add;
    UINT setData;
    UINT getData;
    UINT count;
    UINT getSel;
    UINT setSel;
    UINT getText;
};
constexpr ListMessages kList{LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA,
                             LB_GETCOUNT,     LB_GETCURSEL, LB_SETCURSEL,   LB_GETTEXT};
constexpr ListMessages kCombo{CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA,
                              CB_GETCOUNT,     CB_GETCURSEL, CB_SETCURSEL,   CB_GETLBTEXT};

LRESULT Send(const ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam) {
    return control->hwnd != nullptr ? SendMessageW(control->hwnd, message, wParam, lParam) : 0;
}

// 1 when an option whose hidden condition holds is drawn greyed and refused.
bool ShowsGreyedOptions(const ControlRecord* control) {
    const KindListData* data = UiGetListData(control);
    return data != nullptr && data->greyedDisplay != 0;
}

bool OptionHidden(SettingContext* ctx, const ControlRecord* control, LONG_PTR option) {
    return control->ruleNode != nullptr &&
           DscIsOptionHidden(control->ruleNode, static_cast<WORD>(option), ctx) != 0;
}

// The entry is refused: the option is hidden, shown greyed and explained.
bool Refused(SettingContext* ctx, const ControlRecord* control, LONG_PTR option) {
    return control->reasonId != 0 && ShowsGreyedOptions(control) &&
           OptionHidden(ctx, control, option);
}

void ShowReason(SettingContext* ctx, const ControlRecord* control) {
    std::array<WCHAR, kTextBufferChars> text{};
    UiLoadString(ctx, TextIdFromNumber(control->reasonId), text.data(),
                 static_cast<INT>(text.size()), TRUE);
    MessageBoxW(control->hwnd, text.data(), u"Information", MB_ICONINFORMATION);
}

void AddOptions(SettingContext* ctx, ControlRecord* control, const ListMessages& m, bool texts,
                INT limit) {
    Send(control, m.reset, 0, 0);
    INT added = 0;
    UiForEachAllowedOption(ctx, control->ruleNode, [&](DWORD option) {
        if (limit >= 0 && added >= limit) {
            return false;
        }
        std::array<WCHAR, kTextBufferChars> text{};
        if (texts) {
            UiLoadString(ctx, TextIdFromNumber(option), text.data(), static_cast<INT>(text.size()),
                         TRUE);
        }
        const LRESULT at = Send(control, m.add, 0, reinterpret_cast<LPARAM>(text.data()));
        if (at >= 0) {
            Send(control, m.setData, static_cast<WPARAM>(at), static_cast<LPARAM>(option));
            ++added;
        }
        return true;
    });
}

// The entry whose item data is the value, -1 when none.
LRESULT FindEntry(const ControlRecord* control, const ListMessages& m, LONG_PTR value) {
    const LRESULT count = Send(control, m.count, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (Send(control, m.getData, static_cast<WPARAM>(i), 0) == value) {
            return i;
        }
    }
    return -1;
}

void SelectValue(const ControlRecord* control, const ListMessages& m, LONG_PTR value,
                 bool clearWhenMissing) {
    const LRESULT at = FindEntry(control, m, value);
    if (at < 0) {
        if (clearWhenMissing) {
            Send(control, m.setSel, static_cast<WPARAM>(-1), 0);
        }
        return;
    }
    if (Send(control, m.getSel, 0, 0) != at) {
        Send(control, m.setSel, static_cast<WPARAM>(at), 0);
    }
}

LONG_PTR ComboValue(SettingContext* ctx, const ControlRecord* control) {
    LONG_PTR v = StgReadOption(ctx, control->item);
    const DWORD type = StgDescriptorType(static_cast<ValueDescriptor>(control->item->descriptor));
    if (type == kValueInt16 || type == kValueUInt16) {
        v = static_cast<WORD>(v);
    }
    return v;
}

// The text of an entry (empty when it does not fit 1025 characters).
void EntryText(const ControlRecord* control, bool combo, WPARAM index, WCHAR* buffer) {
    buffer[0] = 0;
    const LRESULT length = Send(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
    if (length >= 0 && length < static_cast<LRESULT>(kTextBufferChars)) {
        Send(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer));
    }
}

// The item of a WM_DRAWITEM for an entry to draw, else null.
const DRAWITEMSTRUCT* EntryToDraw(const DRAWITEMSTRUCT* item) {
    return item != nullptr && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 &&
                   item->itemID != static_cast<UINT>(-1)
               ? item
               : nullptr;
}

bool DrawsItems(SettingContext* ctx, const ControlRecord* control, UINT message) {
    return ctx != nullptr && ctx->work != nullptr && control != nullptr && message == WM_DRAWITEM;
}

// Background and text colour of an owner-drawn entry.
struct EntryColours {
    COLORREF back;
    COLORREF text;
};

EntryColours ColoursOf(const ControlRecord* control, const DRAWITEMSTRUCT* item) {
    if (UiIsControlGreyed(control->state)) {
        return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_GRAYTEXT)};
    }
    if ((item->itemState & ODS_SELECTED) != 0) {
        return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    }
    return {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_MENUTEXT)};
}

void DrawFocus(const DRAWITEMSTRUCT* item) {
    if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item->hDC, &item->rcItem);
    }
}

// Text of an entry, opaque and clipped, centred vertically, from x.
void DrawEntryText(HDC dc, const RECT& r, INT x, const WCHAR* text) {
    SIZE size{};
    UiMeasureText(dc, text, &size);
    INT length = 0;
    while (text[length] != 0) {
        ++length;
    }
    const INT y = r.top + ((r.bottom - r.top) - size.cy) / 2;
    ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &r, text, static_cast<UINT>(length), nullptr);
}

// A text entry with an optional image in the square at its left.
void DrawTextEntry(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                   const DRAWITEMSTRUCT* item, const WCHAR* text, COLORREF textColour, DWORD image,
                   bool markImage) {
    const RECT& r = item->rcItem;
    const INT height = r.bottom - r.top;
    SetTextColor(item->hDC, textColour);
    if (image == 0) {
        DrawEntryText(item->hDC, r, r.left, text);
        return;
    }
    DrawEntryText(item->hDC, r, r.left + height, text);
    const RECT square{r.left, r.top, r.left + height, r.bottom};
    if (markImage) {
        ctx->work->keptDrawHandle = item->hDC;
        UiDrawPreviewPart(ctx, page, control, nullptr, &square, image, 1, FALSE);
        ctx->work->keptDrawHandle = nullptr;
    } else {
        UiDrawImage(ctx, page, control, item->hDC, &square, 0, 0,
                    reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(image)), 1, FALSE);
    }
}

// Pixels of the frame that marks the chosen picture, and between a
// picture's box and its name.
constexpr LONG kChosenFrame = 2;
constexpr LONG kNameGap = 4;

// Pixels across a resource picture (its packed bitmap's header), 0 when it
// has none.
LONG PictureWidth(SettingContext* ctx, DWORD id) {
    DWORD size = 0;
    const BYTE* dib = UiLoadBitmapResource(ctx, id, &size);
    if (dib == nullptr || size < sizeof(BITMAPINFOHEADER)) {
        return 0;
    }
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, sizeof header);
    return std::max<LONG>(header.biWidth, 0);
}

// An entry of a list of pictures: the option's picture whole, centred in a
// box of the measure table's width on the list's background, and its name
// beside it.  The chosen entry is framed and its name highlighted: the
// picture stays in sight as it is.
void DrawPictureEntry(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                      const DRAWITEMSTRUCT* item) {
    const RECT& r = item->rcItem;
    const bool greyed = UiIsControlGreyed(control->state);
    const bool chosen = !greyed && (item->itemState & ODS_SELECTED) != 0;
    const COLORREF back = GetSysColor(greyed ? COLOR_BTNFACE : COLOR_WINDOW);
    UiFillSolidRect(item->hDC, &r, back);
    // the box: as wide as the picture and its frame, at most the measure
    // table's width, so that the name has the rest of the row
    const ControlImageSize* entry = UiFindMeasureEntry(ControlOf(*control));
    LONG boxWidth = entry != nullptr && entry->width > 0 ? entry->width : r.bottom - r.top;
    if (const LONG picture = PictureWidth(ctx, static_cast<DWORD>(item->itemData)); picture > 0) {
        boxWidth = std::min(boxWidth, picture + 2 * (kChosenFrame + kNameGap));
    }
    boxWidth = std::min<LONG>(boxWidth, r.right - r.left);
    const RECT box{r.left, r.top, r.left + boxWidth, r.bottom};
    const DWORD kept = UiPictureWork(ctx)->imageBackColour;
    ctx->work->imageBackColour = back;
    UiDrawImage(ctx, page, control, item->hDC, &box, boxWidth / 2, (box.bottom - box.top) / 2,
                reinterpret_cast<LPCWSTR>(item->itemData),
                kLayerTransparent | kLayerCentreX | kLayerCentreY, FALSE);
    ctx->work->imageBackColour = kept;
    if (chosen) {
        const HBRUSH frame = GetSysColorBrush(COLOR_HIGHLIGHT);
        for (LONG i = 0; i < kChosenFrame; ++i) {
            const RECT ring{box.left + i, box.top + i, box.right - i, box.bottom - i};
            FrameRect(item->hDC, &ring, frame);
        }
    }
    WCHAR* name = ctx->work->workText;
    name[0] = 0;
    UiLoadString(ctx, TextIdFromOption(item->itemData), name, kTextBufferChars, TRUE);
    if (name[0] == 0) {
        return;
    }
    // The name beside the box, in as many lines as the row holds and its
    // width needs ("Open to the" over "left" beside a narrow list).
    const LONG room = std::max<LONG>(r.right - box.right - 3 * kNameGap, 0);
    RECT need{0, 0, room, 0};
    DrawTextW(item->hDC, name, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const LONG lines = std::min<LONG>(need.bottom, r.bottom - r.top);
    const LONG top = r.top + ((r.bottom - r.top) - lines) / 2;
    const RECT band{box.right + kNameGap, top - 1,
                    std::min<LONG>(r.right, box.right + 3 * kNameGap + need.right),
                    top + lines + 1};
    UiFillSolidRect(item->hDC, &band, chosen ? GetSysColor(COLOR_HIGHLIGHT) : back);
    const COLORREF oldText = SetTextColor(item->hDC, GetSysColor(greyed   ? COLOR_GRAYTEXT
                                                                 : chosen ? COLOR_HIGHLIGHTTEXT
                                                                          : COLOR_MENUTEXT));
    const INT oldMode = SetBkMode(item->hDC, TRANSPARENT);
    RECT text{band.left + kNameGap, top, band.left + kNameGap + room, top + lines};
    DrawTextW(item->hDC, name, -1, &text, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(item->hDC, oldMode);
    SetTextColor(item->hDC, oldText);
}

// A preset's tile that prints several pages on each sheet shows the sheet
// as it prints: the picture of its layout (the one the layout page's list
// shows for the preset's order of pages), as large as the picture leaves
// room for in whole steps, at most twice its size, centred.  False when
// the preset prints a page on each sheet, or its layout has no picture.
bool DrawPagesOnSheet(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                      const RECT& place, COLORREF back) {
    constexpr LONG kLargest = 2;
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectNup) == 0) {
        return false;
    }
    const auto layout = static_cast<DWORD>(StgGetItemOption(ctx, SettingItem::zdmNUPType));
    DWORD size = 0;
    const BYTE* dib = UiLoadBitmapResource(ctx, layout, &size);
    if (dib == nullptr || size < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, sizeof header);
    const LONG width = header.biWidth;
    const LONG height = std::abs(header.biHeight);
    const LONG roomX = place.right - place.left;
    const LONG roomY = place.bottom - place.top;
    if (width <= 0 || height <= 0 || width > roomX || height > roomY) {
        return false;
    }
    const LONG scale = std::min({kLargest, roomX / width, roomY / height});
    HDC sheet = CreateCompatibleDC(dc);
    HBITMAP bits = sheet != nullptr ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (bits == nullptr) {
        if (sheet != nullptr) {
            DeleteDC(sheet);
        }
        return false;
    }
    HGDIOBJ oldBits = SelectObject(sheet, bits);
    const RECT whole{0, 0, width, height};
    UiFillSolidRect(sheet, &whole, back);
    const DWORD keptBack = UiPictureWork(ctx)->imageBackColour;
    ctx->work->imageBackColour = back;
    UiDrawImage(ctx, page, control, sheet, &whole, 0, 0,
                reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(layout)), kLayerTransparent, TRUE);
    ctx->work->imageBackColour = keptBack;
    const LONG x = place.left + (roomX - width * scale) / 2;
    const LONG y = place.top + (roomY - height * scale) / 2;
    StretchBlt(dc, x, y, width * scale, height * scale, sheet, 0, 0, width, height, SRCCOPY);
    SelectObject(sheet, oldBits);
    DeleteObject(bits);
    DeleteDC(sheet);
    return true;
}

// The image of an option of an owner-drawn drop-down: none, the entries
// are drawn as text.
DWORD ControlImageOf(const ControlRecord*, LONG_PTR) {
    return 0;
}

LRESULT CtlColour(SettingContext* ctx, PageRecord* page, ControlRecord* control, LPARAM lParam) {
    if (reinterpret_cast<HWND>(lParam) != control->hwnd) {
        return 0;
    }
    HGDIOBJ brush = UiIsControlGreyed(control->state)
                        ? static_cast<HGDIOBJ>(GetSysColorBrush(COLOR_BTNFACE))
                        : GetStockObject(WHITE_BRUSH);
    (void)ctx;
    if (page != nullptr && page->hwnd != nullptr) {
        SetWindowLongPtrW(page->hwnd, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(brush));
    }
    return 1;
}

} // namespace

LRESULT UiFillOptionList(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr) {
        return 0;
    }
    AddOptions(ctx, control, kList, true, -1);
    return 0;
}

LRESULT UiFillComboOptions(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr) {
        return 0;
    }
    AddOptions(ctx, control, kCombo, true, -1);
    return UiSelectComboValue(ctx, page, control);
}

LRESULT UiFillIconList(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr) {
        return 0;
    }
    AddOptions(ctx, control, kList, false, -1);
    return UiSelectListValue(ctx, page, control);
}

LRESULT UiFillPresetList(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr) {
        return 0;
    }
    // The presets stand in columns as wide as the measure table's entry.
    const ControlImageSize* entry = UiFindMeasureEntry(ControlOf(*control));
    if (entry != nullptr && entry->width > 0) {
        Send(control, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(entry->width), 0);
    }
    AddOptions(ctx, control, kList, true, std::max(CfgGetPresetCount(ctx), 0));
    // Presets other users keep to themselves are not listed.
    for (LRESULT row = Send(control, LB_GETCOUNT, 0, 0) - 1; row >= 0; --row) {
        const LRESULT option = Send(control, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
        if (!CfgIsPresetShown(ctx, static_cast<INT>(option - kCfgFirstPresetOption))) {
            Send(control, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
        }
    }
    return UiSelectListValue(ctx, page, control);
}

LRESULT UiSelectListValue(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    SelectValue(control, kList, StgReadOption(ctx, control->item), true);
    return 0;
}

LRESULT UiSelectComboValue(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr || control->item == nullptr) {
        return 0;
    }
    SelectValue(control, kCombo, ComboValue(ctx, control), true);
    return 0;
}

LRESULT UiRefreshIconCombo(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr || control->item == nullptr ||
        (control->item->flags & kItemChangeMark) == 0) {
        return 0;
    }
    SelectValue(control, kCombo, ComboValue(ctx, control), false);
    return 0;
}

// A picture list follows its setting when something else wrote it (a rule's
// transaction): as the icon combo, it selects the entry of the value written,
// and keeps its selection when no entry has it.
LRESULT UiRefreshIconList(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (ctx == nullptr || control == nullptr || control->item == nullptr ||
        (control->item->flags & kItemChangeMark) == 0) {
        return 0;
    }
    SelectValue(control, kList, StgReadOption(ctx, control->item), false);
    return 0;
}

LRESULT UiOptionListCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            WPARAM wParam, LPARAM) {
    if (ctx == nullptr || control == nullptr || HIWORD(wParam) != LBN_SELCHANGE ||
        control->item == nullptr) {
        return 0;
    }
    const LRESULT sel = Send(control, LB_GETCURSEL, 0, 0);
    if (sel < 0) {
        return 0;
    }
    const LONG_PTR old = StgGetControlOption(ctx, control);
    const LONG_PTR value = Send(control, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
    if (value == old) {
        return 0;
    }
    if (Refused(ctx, control, value)) {
        ShowReason(ctx, control);
        SelectValue(control, kList, old, false);
        return 1;
    }
    if (UiApplyControlValue(ctx, page, control, value) != 0) {
        // Refused by an alert: the list shows again the value that stands.
        SelectValue(control, kList, StgGetControlOption(ctx, control), false);
    }
    return 1;
}

LRESULT UiComboCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control, WPARAM wParam,
                       LPARAM) {
    if (ctx == nullptr || control == nullptr || HIWORD(wParam) != CBN_SELCHANGE ||
        control->item == nullptr) {
        return 0;
    }
    if (page == nullptr || page->pageId != ctx->pageId) {
        return 0;
    }
    const LONG_PTR old = StgGetControlOption(ctx, control);
    const LRESULT sel = Send(control, CB_GETCURSEL, 0, 0);
    const LONG_PTR value =
        sel >= 0 ? Send(control, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0) : 0;
    if (Refused(ctx, control, value)) {
        ShowReason(ctx, control);
        SelectValue(control, kCombo, old, false);
        return 1;
    }
    if (value == old) {
        UiApplyControlChange(ctx, page, control, value, 0);
        return 1;
    }
    if (UiApplyControlValue(ctx, page, control, value) != 0) {
        SelectValue(control, kCombo, ComboValue(ctx, control), false);
    }
    if (StgGetControlOption(ctx, control) != old) {
        ControlValueEvent event{control, 0};
        FmRaiseModuleEvent(ctx, kModuleEventComboChanged, &event);
    }
    return 1;
}

LRESULT UiIconComboMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM, LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!DrawsItems(ctx, control, message) || item == nullptr) {
        return 0;
    }
    if (EntryToDraw(item) != nullptr) {
        WCHAR* text = ctx->work->workText;
        EntryColours colours = ColoursOf(control, item);
        if (!UiIsControlGreyed(control->state) && (item->itemState & ODS_SELECTED) != 0 &&
            page != nullptr && Send(control, CB_GETDROPPEDSTATE, 0, 0) != 0) {
            RECT window{};
            GetWindowRect(control->hwnd, &window);
            POINT at{window.right, item->rcItem.top + window.bottom};
            ScreenToClient(page->hwnd, &at);
            UiShowTooltip(ctx, control, page->hwnd, at.x, at.y, static_cast<INT>(item->itemID));
        }
        const COLORREF oldBack = SetBkColor(item->hDC, colours.back);
        EntryText(control, true, item->itemID, text);
        const auto data = static_cast<LONG_PTR>(item->itemData);
        const KindListData* list = UiGetListData(control);
        if (list != nullptr && list->greyedDisplay != 0 && list->markImageId != 0 &&
            OptionHidden(ctx, control, data)) {
            DrawTextEntry(ctx, page, control, item, text, GetSysColor(COLOR_GRAYTEXT),
                          list->markImageId, true);
        } else {
            DrawTextEntry(ctx, page, control, item, text, colours.text,
                          ControlImageOf(control, data), false);
        }
        SetTextColor(item->hDC, GetSysColor(COLOR_MENUTEXT));
        SetBkColor(item->hDC, oldBack);
    }
    DrawFocus(item);
    return 1;
}

LRESULT UiIconListMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr || control == nullptr) {
        return 0;
    }
    if (message == WM_CTLCOLORLISTBOX) {
        return CtlColour(ctx, page, control, lParam);
    }
    if (message != WM_DRAWITEM) {
        return 0;
    }
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item == nullptr) {
        return 0;
    }
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && item->itemData != 0 &&
        (control->flags & kControlKindBehaviour) != 0) {
        DrawPictureEntry(ctx, page, control, item);
    } else if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && item->itemData != 0) {
        const EntryColours colours = ColoursOf(control, item);
        UiFillSolidRect(item->hDC, &item->rcItem, colours.back);
        const auto data = static_cast<LONG_PTR>(item->itemData);
        WCHAR* text = ctx->work->workText;
        EntryText(control, false, item->itemID, text);
        const COLORREF oldBack = SetBkColor(item->hDC, colours.back);
        const KindListData* list = UiGetListData(control);
        if (list != nullptr && list->greyedDisplay != 0 && list->markImageId != 0 &&
            OptionHidden(ctx, control, data)) {
            DrawTextEntry(ctx, page, control, item, text, GetSysColor(COLOR_GRAYTEXT),
                          list->markImageId, true);
        } else {
            DrawTextEntry(ctx, page, control, item, text, colours.text, 0, false);
        }
        SetTextColor(item->hDC, GetSysColor(COLOR_MENUTEXT));
        SetBkColor(item->hDC, oldBack);
    }
    DrawFocus(item);
    return 1;
}

LRESULT UiCheckListMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr || control == nullptr) {
        return 0;
    }
    const CheckListItems list = ItemsOf(control);
    const LRESULT entries = Send(control, LB_GETCOUNT, 0, 0);
    const LRESULT count = list.count < 0 ? entries : std::min(list.count, entries);
    if ((message == WM_CHAR && wParam == VK_SPACE) || message == WM_LBUTTONUP) {
        const LRESULT sel = Send(control, LB_GETCURSEL, 0, 0);
        // An entry beyond the end of the item list toggles nothing.
        if (sel >= 0 && sel < count && list.ids != nullptr && !UiIsControlGreyed(control->state)) {
            if (const std::optional<SettingItem> item = SettingItemFromNumber(list.ids[sel])) {
                StgSetItemOption(ctx, *item, StgGetItemOption(ctx, *item) == 0 ? 1 : 0);
            }
            if (control->hwnd != nullptr) {
                InvalidateRect(control->hwnd, nullptr, TRUE);
            }
        }
        if (page != nullptr && page->hwnd != nullptr) {
            SendMessageW(GetParent(page->hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(page->hwnd),
                         0);
        }
        return 0;
    }
    if (message == WM_CTLCOLORLISTBOX) {
        return CtlColour(ctx, page, control, lParam);
    }
    if (message != WM_DRAWITEM || wParam != control->controlId) {
        return 0;
    }
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item == nullptr) {
        return 0;
    }
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 && item->itemData != 0) {
        const auto data = static_cast<LONG_PTR>(item->itemData);
        const std::optional<SettingItem> entry =
            list.ids != nullptr && static_cast<LRESULT>(item->itemID) < count
                ? SettingItemFromNumber(list.ids[item->itemID])
                : std::nullopt;
        const bool on = entry && StgGetItemOption(ctx, *entry) != 0;
        const bool dim = UiIsControlGreyed(control->state) || OptionHidden(ctx, control, data);
        const COLORREF back = GetSysColor(dim ? COLOR_BTNFACE : COLOR_WINDOW);
        UiFillSolidRect(item->hDC, &item->rcItem, back);
        const COLORREF oldBack = SetBkColor(item->hDC, back);
        WCHAR* text = ctx->work->workText;
        text[0] = 0;
        UiLoadString(ctx, TextIdFromOption(data), text, static_cast<INT>(kTextBufferChars), TRUE);
        SetTextColor(item->hDC, GetSysColor(dim ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        SIZE size{};
        UiMeasureText(item->hDC, nullptr, &size);
        DrawEntryText(item->hDC, item->rcItem, item->rcItem.left + 2 * size.cy, text);
        const WORD image = on ? (dim ? kCheckOnDim : kCheckOn) : (dim ? kCheckOffDim : kCheckOff);
        UiDrawImage(ctx, page, control, item->hDC, &item->rcItem, 0, 0,
                    reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(image)), 1, FALSE);
        SetTextColor(item->hDC, GetSysColor(COLOR_MENUTEXT));
        SetBkColor(item->hDC, oldBack);
    }
    DrawFocus(item);
    return 1;
}

LRESULT UiPresetListCommand(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            WPARAM wParam, LPARAM) {
    if (ctx == nullptr || ctx->work == nullptr || control == nullptr ||
        HIWORD(wParam) != LBN_SELCHANGE || control->item == nullptr) {
        return 0;
    }
    const LRESULT sel = Send(control, LB_GETCURSEL, 0, 0);
    if (sel < 0) {
        return 0;
    }
    std::array<WCHAR, kTextBufferChars> key{};
    EntryText(control, false, static_cast<WPARAM>(sel), key.data());
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    FmPushSettingsHistory(ctx);
    CfgLoadPresetByKey(ctx, key.data());
    StgWriteOption(ctx, control->item, Send(control, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    if (UiApplyControlChange(ctx, page, control, 0, 0) != 0) {
        FmPopSettingsHistory(ctx, 1);
        MessageBeep(static_cast<UINT>(-1));
        std::array<WCHAR, kTextBufferChars> first{};
        EntryText(control, false, 0, first.data());
        CfgLoadPresetByKey(ctx, first.data());
        StgWriteOption(ctx, control->item, Send(control, LB_GETITEMDATA, 0, 0));
        if (StgGetItemOption(ctx, SettingItem::zdmHiddenFunc13) != 0 ||
            StgGetItemOption(ctx, SettingItem::zdmHiddenFunc14) != 0) {
            UiRunNodeTransacts(ctx, page, control->ruleNode, control->actionCode);
        }
        UiSelectListValue(ctx, page, control);
    } else {
        FmPopSettingsHistory(ctx, 0);
    }
    UiRefreshPage(ctx, page, 1);
    return 1;
}

LRESULT UiPresetListMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM, LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!DrawsItems(ctx, control, message) || item == nullptr) {
        return 0;
    }
    if (EntryToDraw(item) != nullptr) {
        FmPushSettingsHistory(ctx);
        std::array<WCHAR, kTextBufferChars> key{};
        EntryText(control, false, item->itemID, key.data());
        constexpr SettingItem kKept[4] = {SettingItem::dmDefaultSource, SettingItem::zdmMediaType,
                                          SettingItem::zdmOutputTrayID, SettingItem::dmColor};
        LONG_PTR kept[4] = {};
        for (int i = 0; i < 4; ++i) {
            kept[i] = StgGetItemOption(ctx, kKept[i]);
        }
        CfgLoadPresetByKey(ctx, key.data());
        if ((item->itemAction & ODA_SELECT) == 0 && (item->itemState & ODS_SELECTED) != 0) {
            for (int i = 0; i < 4; ++i) {
                StgSetItemOption(ctx, kKept[i], kept[i]);
            }
        }
        UiRunNodeTransacts(ctx, page, control->ruleNode, control->actionCode);
        if (item->itemData != 0) {
            // The picture state is set up before its colour is kept, so the
            // page's colour comes back afterwards.
            const DWORD keptBack = UiPictureWork(ctx)->imageBackColour;
            COLORREF back = RGB(255, 255, 255);
            COLORREF textColour = RGB(0, 0, 0);
            if (UiIsControlGreyed(control->state)) {
                back = GetSysColor(COLOR_BTNFACE);
                textColour = GetSysColor(COLOR_GRAYTEXT);
            } else if ((item->itemState & ODS_SELECTED) != 0) {
                back = GetSysColor(COLOR_HIGHLIGHT);
                textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            ctx->work->imageBackColour = back;
            std::array<WCHAR, kTextBufferChars> name{};
            // The entry's data names its slot: the list leaves out presets
            // other users keep to themselves.
            FmReadPresetRowValue(
                ctx, control,
                static_cast<INT>(static_cast<LONG_PTR>(item->itemData) - kCfgFirstPresetOption), 1,
                name.data());
            HDC dc = item->hDC;
            HGDIOBJ font =
                page != nullptr && page->hwnd != nullptr
                    ? reinterpret_cast<HGDIOBJ>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0))
                    : nullptr;
            HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
            const COLORREF oldText = SetTextColor(dc, textColour);
            const INT oldMode = SetBkMode(dc, TRANSPARENT);
            SIZE size{};
            UiMeasureText(dc, name.data(), &size);
            const RECT& r = item->rcItem;
            RECT band{r.left, r.bottom - (size.cy + 4), r.right, r.bottom};
            UiFillSolidRect(dc, &r, back);
            DrawTextW(dc, name.data(), -1, &band, DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            SetBkMode(dc, oldMode);
            SetTextColor(dc, oldText);
            if (oldFont != nullptr) {
                SelectObject(dc, oldFont);
            }
            ControlRecord* companion = nullptr;
            if (control->buddyId != 0) {
                for (PageRecord& p : std::span<PageRecord>(ctx->pages.first, ctx->pages.count)) {
                    companion = StgFindControl(
                        std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), &p,
                        UiControlFromNumber(control->buddyId));
                    if (companion != nullptr) {
                        break;
                    }
                }
            }
            RECT picture{r.left, r.top, r.right, band.top};
            if (!DrawPagesOnSheet(ctx, page, control, dc, picture, back)) {
                UiPaintOptionPreview(ctx, page, companion, dc, &picture);
            }
            ctx->work->imageBackColour = keptBack;
        }
        FmPopSettingsHistory(ctx, 1);
    }
    DrawFocus(item);
    return 1;
}
