// Tray status labels: name, paper size, feed icon and paper type of a tray.
#include "ui/ui_tray_labels.h"

#include "description/option_lists.h"
#include "modules/option_list.h"
#include "settings/item_ids.h"
#include "uicommon/ui_strings.h"

#include "platform/gdi/gdi_user.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_draw.h"
#include "ui/ui_picture.h"

#include <algorithm>
#include <span>

namespace {

constexpr UiControl kPaperSizeReference = UiControl::ZPD_IDC_OPTION_CHOICE_PAPERSIZE;
constexpr UiControl kPaperTypeReference = UiControl::ZPD_IDC_OPTION_CHOICE_PAPERMEDIA;
constexpr WORD kWindowTextPage = PageId(UiPage::ZPD_IDD_DIALOG_INIT);
constexpr DWORD kIconFeedA = 6193;
constexpr DWORD kIconFeedB = 6194;
constexpr INT kNameChars = 128; // a set-up page label's own text
constexpr INT kTrayCount = 32;
constexpr BYTE kTrayLargeCapacity = 25;

struct LabelRow {
    DialogItem item;
    BYTE tray;
};
constexpr LabelRow kLabels[] = {
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_TRAY1), 0},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_TRAY2), 1},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_TRAY3), 2},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_MULTITRAY), 28},
    {DialogItemOf(UiControl::ZPD_IDC_COVER_STATIC_TRAY1_COVER), 0},
    {DialogItemOf(UiControl::ZPD_IDC_COVER_STATIC_TRAY2_COVER), 1},
    {DialogItem{2460}, 2},
    {DialogItem{2461}, 28},
    {DialogItemOf(UiControl::ZPD_IDC_COVER_STATIC_TRAY1_NORMAL), 0},
    {DialogItemOf(UiControl::ZPD_IDC_COVER_STATIC_TRAY2_NORMAL), 1},
    {DialogItem{2464}, 2},
    {DialogItem{2465}, 28},
    {DialogItemOf(UiControl::ZPD_IDC_MARK_STATIC_TRAY1_MARK), 0},
    {DialogItemOf(UiControl::ZPD_IDC_MARK_STATIC_TRAY2_MARK), 1},
    {DialogItem{2520}, 2},
    {DialogItem{2521}, 28},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_TRAY4), 3},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_LCTTRAY), 25},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_MANUALTRAY), 27},
    {DialogItem{2541}, 3},
    {DialogItem{2542}, 25},
    {DialogItem{2543}, 27},
    {DialogItem{2544}, 3},
    {DialogItem{2545}, 25},
    {DialogItem{2546}, 27},
    {DialogItem{2547}, 3},
    {DialogItem{2548}, 25},
    {DialogItem{2549}, 27},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_TRAY5), 25},
    {DialogItem{2567}, 25},
    {DialogItem{2568}, 25},
    {DialogItem{2569}, 25},
    {DialogItemOf(UiControl::ZPD_IDC_INIT_STATIC_NTRAY5), 4},
    {DialogItem{2768}, 4},
    {DialogItem{2717}, 4},
    {DialogItem{2809}, 29},
    {DialogItem{2718}, 4},
    {DialogItem{2810}, 29},
    {DialogItemOf(UiControl::ZPD_IDC_CHAPTER_STATIC_TRAY1_COVER), 0},
    {DialogItemOf(UiControl::ZPD_IDC_CHAPTER_STATIC_TRAY2_COVER), 1},
    {DialogItem{2783}, 2},
    {DialogItem{2786}, 3},
    {DialogItem{2787}, 25},
    {DialogItem{2784}, 25},
    {DialogItem{2788}, 27},
    {DialogItem{2785}, 28},
    {DialogItem{2720}, 4},
    {DialogItem{2812}, 29},
    {DialogItemOf(UiControl::ZPD_IDC_BACKCOVER_STATIC_TRAY1_BACKCOVER), 0},
    {DialogItemOf(UiControl::ZPD_IDC_BACKCOVER_STATIC_TRAY2_BACKCOVER), 1},
    {DialogItem{2761}, 2},
    {DialogItem{2764}, 3},
    {DialogItem{2765}, 25},
    {DialogItem{2762}, 25},
    {DialogItem{2766}, 27},
    {DialogItem{2763}, 28},
    {DialogItem{2719}, 4},
    {DialogItem{2811}, 29},
    {DialogItem{}, 0},
};
static_assert(std::size(kLabels) == 59);

// The two rows of a dialog's tray label: the full one, and the one without
// the paper type (or, for the body tray, with the name alone).
struct LabelPair {
    UiControl full;
    UiControl other;
};
constexpr LabelPair kLabelPairs[] = {
    {UiControl::ZPD_IDC_COVER_STATIC_TRAY1_COVER, UiControl::ZPD_IDC_COVER_STATIC_TRAY2_COVER},
    {UiControl::ZPD_IDC_COVER_STATIC_TRAY1_NORMAL, UiControl::ZPD_IDC_COVER_STATIC_TRAY2_NORMAL},
    {UiControl::ZPD_IDC_MARK_STATIC_TRAY1_MARK, UiControl::ZPD_IDC_MARK_STATIC_TRAY2_MARK},
    {UiControl::ZPD_IDC_BACKCOVER_STATIC_TRAY1_BACKCOVER,
     UiControl::ZPD_IDC_BACKCOVER_STATIC_TRAY2_BACKCOVER},
    {UiControl::ZPD_IDC_REVERSECOVER_STATIC_TRAY1_REVERSECOVER,
     UiControl::ZPD_IDC_REVERSECOVER_STATIC_TRAY2_REVERSECOVER},
    {UiControl::ZPD_IDC_CHAPTER_STATIC_TRAY1_COVER, UiControl::ZPD_IDC_CHAPTER_STATIC_TRAY2_COVER}};

ControlRecord* FindAnywhere(SettingContext* ctx, UiControl wanted) {
    return ctx->pages.first != nullptr ? StgFindControl(StgPagesOf(ctx), nullptr, wanted) : nullptr;
}

// The display string of an option of the tray's item mapped through the
// reference control's value map.
void LoadMapped(SettingContext* ctx, const ControlRecord* reference,
                std::optional<SettingItem> item, WCHAR* text) {
    const LONG_PTR option = item ? StgGetItemOption(ctx, *item) : 0;
    const LONG_PTR mapped =
        reference->item != nullptr ? StgRawToOption(ctx, reference->item, option) : option;
    text[0] = 0;
    if (mapped > 0 && mapped <= 0xFFFF) {
        UiLoadString(ctx, TextIdFromOption(mapped), text, kUiTextChars, TRUE);
    }
}

void Paint(SettingContext* ctx, PageRecord* page, ControlRecord* control, INT tray, INT mode) {
    HWND window = control->hwnd;
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    HDC dc = UiGetDrawDc(ctx, window);
    if (dc == nullptr) {
        EndPaint(window, &paint);
        return;
    }
    const bool greyed = (control->state & kControlGreyBits) != 0;
    const COLORREF oldText =
        SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    auto* font = page != nullptr && page->hwnd != nullptr
                     ? reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0))
                     : nullptr;
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    RECT r{};
    GetClientRect(window, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const LONG height = r.bottom - r.top;

    WCHAR* text = ctx->work->workText;
    text[0] = 0;
    if (page != nullptr && page->pageId == kWindowTextPage) {
        GetWindowTextW(window, text, kUiTextChars);
    } else {
        const LONG_PTR option = StgGetControlOption(ctx, control);
        if (option > 0 && option <= 0xFFFF) {
            UiLoadString(ctx, TextIdFromOption(option), text, kUiTextChars, TRUE);
        }
        if (mode != kTrayLabelNameOnly) {
            WCHAR separator[kUiTextChars]{};
            UiLoadString(ctx, TextId::TrayLabelSeparator, separator, kUiTextChars, TRUE);
            const INT used = lstrlenW(text);
            lstrcpynW(text + used, separator, kUiTextChars - used);
        }
    }
    SIZE name{};
    UiMeasureText(dc, text, &name);
    ExtTextOutW(dc, r.left, r.top + (height - name.cy) / 2, ETO_CLIPPED, &r, text,
                static_cast<UINT>(lstrlenW(text)), nullptr);
    if (mode != kTrayLabelNameOnly) {
        r.left += name.cx;
        const ControlRecord* sizeRef = FindAnywhere(ctx, kPaperSizeReference);
        const ControlRecord* typeRef = FindAnywhere(ctx, kPaperTypeReference);
        const bool withType = mode == kTrayLabelFull && typeRef != nullptr;
        WCHAR type[kUiTextChars + 1]{};
        if (tray != kTrayExternal && withType) {
            type[0] = u'/';
            LoadMapped(ctx, typeRef, FmPerTrayItem(kTrayMediaItems, tray), type + 1);
        }
        if (sizeRef != nullptr) {
            const LONG offset = (height - name.cy) / 2;
            LONG reserve = 0;
            if (tray != kTrayExternal) {
                reserve = name.cy;
                if (withType) {
                    SIZE typeSize{};
                    UiMeasureText(dc, type, &typeSize);
                    reserve += typeSize.cx;
                }
            }
            WCHAR full[kUiTextChars]{};
            LoadMapped(ctx, sizeRef, FmPerTrayItem(kTrayPaperItems, tray), full);
            // A name too long for the room left is shown without its size.
            WCHAR paper[kUiTextChars]{};
            UiFitPaperName(dc, full, r.right - r.left - reserve, paper, kUiTextChars);
            SIZE paperSize{};
            UiMeasureText(dc, paper, &paperSize);
            if (paperSize.cx < r.right - r.left - reserve) {
                reserve = r.right - r.left - paperSize.cx;
            }
            RECT box{r.left, r.top + offset, r.right - reserve, r.bottom + offset};
            DrawTextW(dc, paper, -1, &box, DT_END_ELLIPSIS | DT_NOPREFIX);
            r = {r.right - reserve, r.top, r.right, r.bottom};
        }
        if (tray != kTrayExternal) {
            const bool bit =
                StgGetItem(ctx, SettingItem::zdmTrayOrient0) + static_cast<DWORD>(tray) != 0;
            const bool direct = StgGetItem(ctx, SettingItem::zdmMachineTypeFeed) == 1;
            const DWORD icon = (bit != direct) ? kIconFeedA : kIconFeedB;
            UiDrawImage(ctx, page, control, dc, &r, 0, 0, MAKEINTRESOURCEW(icon), kLayerTransparent,
                        FALSE);
            r.left += name.cy;
            if (withType) {
                SIZE typeSize{};
                UiMeasureText(dc, type, &typeSize);
                ExtTextOutW(dc, r.left, r.top + (height - typeSize.cy) / 2, ETO_CLIPPED, &r, type,
                            static_cast<UINT>(lstrlenW(type)), nullptr);
            }
        }
    }
    if (oldFont != nullptr) {
        SelectObject(dc, oldFont);
    }
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    UiReleaseDrawDc(ctx, window, dc);
    EndPaint(window, &paint);
}

// Whether the printer's description tells this item (it has a node).
bool Described(SettingContext* ctx, std::optional<SettingItem> setting) {
    const ItemRecord* item = setting ? StgFindItem(ctx, *setting) : nullptr;
    return item != nullptr && StgGetItemNode(ctx, SymbolOf(*item)) != nullptr;
}

// Whether the tray is on the printer: the large-capacity tray is an option
// the device settings install; the others are part of the engine.
bool Installed(SettingContext* ctx, BYTE tray) {
    return tray != kTrayLargeCapacity || StgGetItem(ctx, SettingItem::zdmSourceOptionTypeLCT1) != 0;
}

// The set-up page names a tray the description tells the paper of, with
// the first label of the table that names it (by tray or by name): the
// labels are taken in table order, each against those shown before it.
bool SetupLabelHidden(SettingContext* ctx, PageRecord* page, DialogItem item) {
    constexpr std::size_t kMostShown = std::size(kLabels);
    struct Shown {
        INT tray;
        WCHAR name[kNameChars];
    };
    static thread_local Shown shown[kMostShown];
    std::size_t count = 0;
    for (const LabelRow* row = kLabels; row->item != DialogItem{}; ++row) {
        const ControlRecord* label =
            StgFindControl(StgPagesOf(ctx), page, ControlOfDialogItem(row->item));
        if (label == nullptr || label->hwnd == nullptr) {
            continue;
        }
        bool hidden = !Described(ctx, FmPerTrayItem(kTrayPaperItems, row->tray)) ||
                      !Installed(ctx, row->tray);
        WCHAR name[kNameChars]{};
        GetWindowTextW(label->hwnd, name, kNameChars);
        for (std::size_t i = 0; i < count && !hidden; ++i) {
            hidden =
                shown[i].tray == row->tray || (name[0] != 0 && lstrcmpW(shown[i].name, name) == 0);
        }
        if (row->item == item) {
            return hidden;
        }
        if (!hidden && count < kMostShown) {
            shown[count].tray = row->tray;
            lstrcpynW(shown[count].name, name, kNameChars);
            ++count;
        }
    }
    return false;
}

} // namespace

void UiShortPaperName(const WCHAR* name, WCHAR* out, INT chars) {
    if (out == nullptr || chars <= 0) {
        return;
    }
    out[0] = 0;
    if (name == nullptr) {
        return;
    }
    INT length = lstrlenW(name);
    if (length > 0 && name[length - 1] == u')') {
        for (INT i = length - 1; i > 0; --i) {
            if (name[i] == u'(' && name[i - 1] == u' ') {
                length = i - 1;
                break;
            }
        }
    }
    lstrcpynW(out, name, std::min(length + 1, chars));
}

void UiFitPaperName(HDC dc, const WCHAR* name, LONG room, WCHAR* out, INT chars) {
    if (out == nullptr || chars <= 0) {
        return;
    }
    SIZE size{};
    UiMeasureText(dc, name != nullptr ? name : u"", &size);
    if (size.cx <= room) {
        lstrcpynW(out, name != nullptr ? name : u"", chars);
        return;
    }
    UiShortPaperName(name, out, chars);
}

BOOL UiTrayLabelShowsPaperType(SettingContext* ctx, LONG_PTR trayOption) {
    if (ctx == nullptr || trayOption <= 0 || trayOption > 0xFFFF) {
        return FALSE;
    }
    const TrayIndexRow* row = FmGetTrayIndexRow(static_cast<DWORD>(trayOption));
    if (row == nullptr || row->optionValue == 0 || row->trayIndex < 0 ||
        row->trayIndex >= kTrayCount || row->trayIndex == kTrayExternal) {
        return FALSE;
    }
    return Described(ctx, FmPerTrayItem(kTrayMediaItems, row->trayIndex)) ? TRUE : FALSE;
}

BOOL UiIsTrayLabelHidden(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (ctx == nullptr || page == nullptr || control == nullptr || ctx->pages.first == nullptr) {
        return FALSE;
    }
    if (page->pageId == kWindowTextPage) {
        const INT tray = UiTrayLabelTray(DialogItemOf(*control));
        return tray >= 0 && SetupLabelHidden(ctx, page, DialogItemOf(*control)) ? TRUE : FALSE;
    }
    const UiControl own = ControlOf(*control);
    for (const LabelPair& pair : kLabelPairs) {
        if (own != pair.full && own != pair.other) {
            continue;
        }
        const UiControl partner = own == pair.full ? pair.other : pair.full;
        if (StgFindControl(StgPagesOf(ctx), page, partner) == nullptr) {
            return FALSE; // a row alone always shows
        }
        const bool full = UiTrayLabelShowsPaperType(ctx, StgGetControlOption(ctx, control)) != 0;
        return (own == pair.full) != full ? TRUE : FALSE;
    }
    return FALSE;
}

INT UiTrayLabelTray(DialogItem item) {
    for (const LabelRow* row = kLabels; row->item != DialogItem{}; ++row) {
        if (row->item == item) {
            return row->tray;
        }
    }
    return -1;
}

INT UiPaintTrayStatus(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                      INT tray, INT mode) {
    if (ctx == nullptr || ctx->work == nullptr || control == nullptr || control->hwnd == nullptr ||
        tray < 0 || tray >= kTrayCount) {
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        PostMessageW(control->hwnd, WM_PAINT, 0, 0);
        return 1;
    }
    if (message == WM_PAINT) {
        Paint(ctx, page, control, tray, mode);
        return 1;
    }
    return 0;
}

INT UiPaintTrayStatusFull(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, INT tray) {
    return UiPaintTrayStatus(ctx, page, control, message, tray, kTrayLabelFull);
}

INT UiPaintTrayStatusNoType(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, INT tray) {
    return UiPaintTrayStatus(ctx, page, control, message, tray, kTrayLabelNoType);
}

INT UiPaintTrayStatusNameOnly(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                              UINT message, INT tray) {
    return UiPaintTrayStatus(ctx, page, control, message, tray, kTrayLabelNameOnly);
}

INT UiPaintTrayStatusByControl(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                               UINT message) {
    if (ctx == nullptr) {
        return 0;
    }
    if (control == nullptr && message == WM_ERASEBKGND && page != nullptr) {
        for (const LabelRow* row = kLabels; row->item != DialogItem{}; ++row) {
            ControlRecord* c =
                StgFindControl(StgPagesOf(ctx), page, ControlOfDialogItem(row->item));
            if (c != nullptr && (c->state & kControlHideBits) == 0) {
                return UiPaintTrayStatusFull(ctx, page, c, WM_PAINT, row->tray);
            }
        }
        return 0;
    }
    if (control == nullptr || (control->state & kControlHideBits) != 0) {
        return 0;
    }
    const INT tray = UiTrayLabelTray(DialogItemOf(*control));
    return tray < 0 ? 0 : UiPaintTrayStatusFull(ctx, page, control, message, tray);
}
