// Tooltips and pop-up help.  A tooltip is created at once, hidden, with a
// one-second timer on its page; it is shown when the timer expires and the
// cursor is still over its control.  States: none, pending (timer
// running), shown, stale (timer expired with the cursor elsewhere).

#include "ui/ui_tooltip.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "config/cfg_paths.h"
#include "config/cfg_window_workaround.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/text.h"
#include "platform/user/window_paint.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/settings_history.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_draw.h"
#include "ui/ui_hit_test.h"
#include "ui/ui_info_icon.h"
#include "ui/ui_interface_tables.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr WORD kControlPrinterPicture = 2067;
constexpr WORD kControlExtensionsPicture = 3203;
constexpr INT kMarginX = 16;
constexpr INT kMarginY = 12;
constexpr INT kPadX = 8;
constexpr INT kPadY = 6;
constexpr INT kPresetComment = 2;
constexpr INT kNoticeGap = 4; // a notice stands this far below its control
// The keys of a closed drop-down's tooltips: its chosen entry, then the
// place within it (places stay below the stride).
constexpr INT kClosedEntryKeyStride = 0x10000;

bool IsDropDown(WORD kind) {
    return kind == KindId(ControlKind::OptionCombo) || kind == KindId(ControlKind::IconCombo);
}

void ClearTooltip(WorkArea* work) {
    work->tooltipWindow = nullptr;
    work->tooltipControlId = 0;
    work->tooltipKey = 0;
}

// The text's size on the DC: lines split at `separator`; each line `lineHeight`
// tall when given, else its own measured height.
SIZE MeasureLines(HDC dc, std::u16string_view text, char16_t separator, LONG lineHeight) {
    SIZE total{0, 0};
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        std::u16string_view line = text.substr(
            start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) {
            line.remove_suffix(1);
        }
        while (!line.empty() && (line.front() == u'\r' || line.front() == u'\n')) {
            line.remove_prefix(1);
        }
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, line.data(), static_cast<INT>(line.size()), &size);
        total.cx = std::max(total.cx, size.cx);
        total.cy += lineHeight > 0 ? lineHeight : size.cy;
        if (end == std::u16string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return total;
}

// The preset comment under the point of the preset icon list; moves the
// point to the middle of the entry.  Empty when no entry is there.
void PresetCommentText(SettingContext* ctx, ControlRecord* control, HWND page, INT& x, INT& y) {
    WCHAR* text = ctx->work->workText;
    text[0] = 0;
    FmPushSettingsHistory(ctx);
    const ControlImageSize* entry = UiFindMeasureEntry(ControlOf(*control));
    if (entry != nullptr && entry->width > 0 && control->hwnd != nullptr) {
        RECT r{};
        GetWindowRect(control->hwnd, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(page, &topLeft);
        const LRESULT top = SendMessageW(control->hwnd, LB_GETTOPINDEX, 0, 0);
        const INT column = (x - topLeft.x) / entry->width;
        const LRESULT row = top + column;
        if (x >= topLeft.x && row < SendMessageW(control->hwnd, LB_GETCOUNT, 0, 0) &&
            y >= topLeft.y && y < topLeft.y + entry->height) {
            x = topLeft.x + column * entry->width + entry->width / 2;
            y = topLeft.y + entry->height / 2;
            // The list leaves out presets other users keep to themselves:
            // the entry's data names its slot.
            const LRESULT option =
                SendMessageW(control->hwnd, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
            WCHAR value[kTextBufferChars]{};
            FmReadPresetRowValue(ctx, control, static_cast<INT>(option - kFmFirstPresetOption),
                                 kPresetComment, value);
            // A written "\n" breaks the line.
            std::size_t out = 0;
            for (std::size_t i = 0; value[i] != 0 && out + 2 < kTextBufferChars; ++i) {
                if (value[i] == u'\\' && value[i + 1] == u'n') {
                    text[out++] = u'\r';
                    text[out++] = u'\n';
                    ++i;
                } else {
                    text[out++] = value[i];
                }
            }
            text[out] = 0;
        }
    }
    FmPopSettingsHistory(ctx, 1);
}

// The two feed-direction buttons of the options page show the long-edge and
// the short-edge caption as the machine's feed type says (the built-in page
// hook swaps them for a machine of the other feed); their tooltips follow.
constexpr WORD kFeedLongFirst = 2173, kFeedShortFirst = 2175;
DWORD FeedTooltipId(SettingContext* ctx, const ControlRecord* control) {
    const WORD id = control->controlId;
    if ((id != kFeedLongFirst && id != kFeedShortFirst) ||
        StgGetItem(ctx, SettingItem::zdmMachineTypeFeed) == 0) {
        return control->tooltipId;
    }
    const WORD other = id == kFeedLongFirst ? kFeedShortFirst : kFeedLongFirst;
    return control->tooltipId - id + other;
}

// The tooltip's text into workText and its size; false when there is none.
bool BuildText(SettingContext* ctx, ControlRecord* control, HWND page, INT& x, INT& y, INT index,
               SIZE& size, WORD noticeId = 0) {
    WCHAR* text = ctx->work->workText;
    text[0] = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0));
    HFONT copy = nullptr;
    LOGFONTW logFont{};
    if (font != nullptr && GetObjectW(font, sizeof(logFont), &logFont) != 0) {
        copy = CreateFontIndirectW(&logFont);
    }
    HGDIOBJ kept = copy != nullptr ? SelectObject(dc, copy) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (noticeId != 0) {
        UiLoadString(ctx, TextIdFromNumber(noticeId), text, kTextBufferChars, TRUE);
        size = MeasureLines(dc, text, u'\n', metrics.tmHeight);
    } else if (control->tooltipId != 0) {
        UiLoadString(ctx, TextIdFromNumber(FeedTooltipId(ctx, control)), text, kTextBufferChars,
                     TRUE);
        size = MeasureLines(dc, text, u'\n', metrics.tmHeight);
    } else if (IsDropDown(control->kind) && index >= 0) {
        const LRESULT data = SendMessageW(control->hwnd, CB_GETITEMDATA, index, 0);
        const WORD id =
            data == CB_ERR ? 0 : FmGetControlOptionTextId(control, static_cast<WORD>(data));
        if (id != 0) {
            UiLoadString(ctx, TextIdFromNumber(id), text, kTextBufferChars, TRUE);
        } else {
            WCHAR entry[kTextBufferChars]{};
            if (SendMessageW(control->hwnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry)) >
                0) {
                lstrcpynW(text, entry, kTextBufferChars);
            }
        }
        size = MeasureLines(dc, text, u'\0', metrics.tmHeight);
        if (text[0] == 0) {
            size.cx = 0;
        }
    } else if (control->kind == KindId(ControlKind::PresetList)) {
        PresetCommentText(ctx, control, page, x, y);
        size = MeasureLines(dc, text, u'\r', 0);
        if (text[0] == 0) {
            size.cx = 0;
        }
    }
    if (kept != nullptr) {
        SelectObject(dc, kept);
    }
    if (copy != nullptr) {
        DeleteObject(copy);
    }
    DeleteDC(dc);
    return size.cx > 0;
}

// Removes the tooltip window and its timer (the timer of the page that set
// it: the tooltip's owner is the sheet); a tooltip that was on screen has
// the page repaint what it covered.
void DropTooltip(WorkArea* work) {
    const bool pending = work->tooltipTimer != 0;
    if (pending) {
        KillTimer(work->tooltipPage, work->tooltipTimer);
        work->tooltipTimer = 0;
        work->tooltipPage = nullptr;
    }
    if (work->tooltipWindow != nullptr) {
        HWND owner = GetWindow(work->tooltipWindow, GW_OWNER);
        DestroyWindow(work->tooltipWindow);
        ClearTooltip(work);
        if (!pending && owner != nullptr) {
            PostMessageW(owner, WM_PAINT, 0, 0);
        }
    }
}

} // namespace

namespace {

// The tooltip's window procedure: it paints itself as the tooltip painter
// draws it whenever it is asked to (shown again, or pictured with its
// owner); the rest goes to the procedure of its class, kept in its
// "UiKeptProc" property.
LRESULT TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        if (HDC dc = BeginPaint(window, &paint); dc != nullptr)
            UiDrawTooltip(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1; // the painting fills it
    auto kept = reinterpret_cast<WNDPROC>(GetPropW(window, u"UiKeptProc"));
    if (message == WM_NCDESTROY)
        RemovePropW(window, u"UiKeptProc");
    return kept != nullptr ? CallWindowProcW(kept, window, message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

// The tooltip's window with workText at the page point, kept as the work
// area's tooltip of the control; it never takes the activation.
HWND OpenTooltipWindow(SettingContext* ctx, ControlRecord* control, HWND page, POINT at,
                       SIZE size) {
    WorkArea* work = ctx->work;
    ClientToScreen(page, &at);
    at = UiPlaceTooltip(UiTooltipArea(), at, size.cx, size.cy);
    HWND tip = CreateWindowExW(WS_EX_NOACTIVATE, u"STATIC", work->workText, WS_POPUP | WS_BORDER,
                               at.x, at.y, size.cx + kPadX, size.cy + kPadY, page, nullptr,
                               ctx->resourceDll, nullptr);
    if (tip == nullptr) {
        return nullptr;
    }
    SetPropW(tip, u"UiKeptProc",
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(
                 tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TooltipWndProc))));
    SendMessageW(tip, WM_SETFONT, SendMessageW(page, WM_GETFONT, 0, 0), 0);
    work->tooltipWindow = tip;
    work->tooltipControlId = control->controlId;
    return tip;
}

} // namespace

RECT UiTooltipArea() {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const LONG midX = area.right / 2;
    const LONG midY = area.bottom / 2;
    HWND bar = FindWindowW(u"Shell_TrayWnd", nullptr);
    RECT b{};
    if (bar != nullptr && GetWindowRect(bar, &b) != 0) {
        if (b.left > midX) {
            area.right = b.left;
        } else if (b.right < midX) {
            area.left = b.right;
        } else if (b.bottom < midY) {
            area.top = b.bottom;
        } else if (b.top > midY) {
            area.bottom = b.top;
        }
    }
    return area;
}

POINT UiPlaceTooltip(const RECT& area, POINT p, INT width, INT height) {
    if (p.x + width + kMarginX > area.right) {
        p.x = std::max<LONG>(area.right - (width + kMarginX), area.left + kMarginX);
    }
    if (p.y + height + kMarginY > area.bottom) {
        p.y = std::max<LONG>(area.bottom - (height + kMarginY), area.top + kMarginY);
    }
    return p;
}

void UiShowTooltip(SettingContext* ctx, ControlRecord* control, HWND page, INT x, INT y,
                   INT index) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    INT key = x;
    if (control != nullptr) {
        if (control->controlId == kControlPrinterPicture ||
            control->controlId == kControlExtensionsPicture) {
            key = y;
        }
        // A drop-down's tooltip names an entry: the one under the cursor,
        // or the chosen one while the list is closed, whose key holds the
        // entry beside the place, so that another choice brings its text.
        if (IsDropDown(control->kind)) {
            if (index < 0) {
                index = control->hwnd != nullptr
                            ? static_cast<INT>(SendMessageW(control->hwnd, CB_GETCURSEL, 0, 0))
                            : -1;
                key = (index + 1) * kClosedEntryKeyStride + x;
            } else {
                key = index;
            }
        }
    }
    const bool pending = work->tooltipTimer != 0;
    if (control != nullptr && control->controlId == work->tooltipControlId &&
        key == work->tooltipKey) {
        return;
    }
    if (control == nullptr && (work->tooltipWindow == nullptr || pending)) {
        // Nothing shown, or a pending tooltip is checked when its timer expires.
        if (work->tooltipWindow == nullptr) {
            ClearTooltip(work);
        }
        return;
    }
    DropTooltip(work);
    if (control == nullptr || page == nullptr) {
        return;
    }
    if (control->tooltipId == 0 && !(IsDropDown(control->kind) && index >= 0) &&
        control->kind != KindId(ControlKind::PresetList)) {
        return;
    }
    SIZE size{0, 0};
    if (!BuildText(ctx, control, page, x, y, index, size)) {
        return;
    }
    HWND tip = OpenTooltipWindow(ctx, control, page, {x, y}, size);
    if (tip == nullptr) {
        return;
    }
    work->tooltipKey = key;
    work->tooltipTimer = SetTimer(page, kUiTooltipTimer, kUiTooltipDelay, nullptr);
    work->tooltipPage = work->tooltipTimer != 0 ? page : nullptr;
    work->tooltipTarget = control->hwnd;
}

void UiShowNoticeTooltip(SettingContext* ctx, ControlRecord* control, HWND page, TextId notice) {
    const DWORD noticeId = TextNumber(notice);
    if (ctx == nullptr || ctx->work == nullptr || control == nullptr || control->hwnd == nullptr ||
        page == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    DropTooltip(work);
    RECT r{};
    GetWindowRect(control->hwnd, &r);
    POINT p{r.left, r.bottom + kNoticeGap};
    ScreenToClient(page, &p);
    INT x = p.x;
    INT y = p.y;
    SIZE size{0, 0};
    if (!BuildText(ctx, control, page, x, y, -1, size, noticeId)) {
        return;
    }
    HWND tip = OpenTooltipWindow(ctx, control, page, {x, y}, size);
    if (tip == nullptr) {
        return;
    }
    work->tooltipKey = -static_cast<INT>(noticeId);
    work->tooltipTarget = control->hwnd;
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    UiPaintTooltip(ctx);
}

void UiShowControlTooltip(SettingContext* ctx, ControlRecord* control, HWND page, INT x, INT y) {
    UiShowTooltip(ctx, control, page, x, y, -1);
}

void UiHideTooltip(SettingContext* ctx) {
    UiShowControlTooltip(ctx, nullptr, nullptr, 0, 0);
}

void UiDropPageTooltip(SettingContext* ctx, HWND page) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    const bool ownPending = work->tooltipTimer != 0 && work->tooltipPage == page;
    const bool ownShown = work->tooltipWindow != nullptr && work->tooltipTarget != nullptr &&
                          (GetParent(work->tooltipTarget) == page ||
                           GetParent(GetParent(work->tooltipTarget)) == page);
    if (ownPending || ownShown) {
        DropTooltip(work);
    }
}

void UiOnTooltipTimer(SettingContext* ctx, HWND page) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    if (work->tooltipTimer == 0 || work->tooltipPage != page) {
        // No tooltip of this page waits: the timer has nothing to show.
        KillTimer(page, kUiTooltipTimer);
        return;
    }
    KillTimer(page, work->tooltipTimer);
    work->tooltipTimer = 0;
    work->tooltipPage = nullptr;
    POINT cursor{};
    GetCursorPos(&cursor);
    HWND target = work->tooltipTarget;
    if (target == nullptr || work->tooltipWindow == nullptr) {
        return;
    }
    RECT r{};
    const auto* control =
        reinterpret_cast<const ControlRecord*>(GetWindowLongPtrW(target, GWLP_USERDATA));
    std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    const ControlRecord* record =
        StgFindControlByWindow(pages, StgFindPageByWindow(pages, page), target);
    if (record == nullptr) {
        record = control;
    }
    const WORD kind = record != nullptr ? record->kind : 0;
    if (kind == KindId(ControlKind::OptionCombo) || kind == KindId(ControlKind::ChoiceText45) ||
        kind == KindId(ControlKind::IconCombo)) {
        SendMessageW(target, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    } else {
        GetWindowRect(target, &r);
    }
    if (cursor.x < r.left || cursor.x > r.right || cursor.y < r.top || cursor.y > r.bottom) {
        return; // stale: stays hidden until the next request removes it
    }
    HWND focusParent = GetParent(GetFocus());
    HWND parent = GetParent(target);
    if (focusParent == nullptr ||
        (parent != focusParent && (parent == nullptr || GetParent(parent) != focusParent))) {
        return;
    }
    ShowWindow(work->tooltipWindow, SW_SHOWNOACTIVATE);
    UiPaintTooltip(ctx);
}

void UiShowHelp(HWND page, HWND control, UINT message) {
    if (page == nullptr || control == nullptr) {
        return;
    }
    auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(page, DWLP_USER));
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    const PageRecord* record = StgFindPageByWindow(pages, page);
    const ControlRecord* item =
        record != nullptr ? StgFindControlByWindow(pages, record, control) : nullptr;
    if (item == nullptr || UiIsControlHidden(item->state)) {
        return;
    }
    // {control id, help id}, then the terminating pair.
    DWORD helpData[4] = {item->controlId, item->helpId, 0, 0};
    UINT command = HELP_CONTEXTMENU;
    HWND anchor = control;
    if (message == WM_HELP) {
        command = HELP_WM_HELP;
    } else if (item->kind == KindId(ControlKind::GroupFrame)) {
        anchor = page;
    }
    WinHelpW(anchor, CfgGetHelpFilePath(ctx), command, reinterpret_cast<ULONG_PTR>(helpData));
}

void UiOnPageHelpMessage(SettingContext* ctx, PageRecord* page, HWND window, UINT message,
                         WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    UiHideTooltip(ctx);
    if (message == WM_HELP) {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        if (info != nullptr) {
            UiShowHelp(window, static_cast<HWND>(info->hItemHandle), message);
        }
        return;
    }
    // A control flagged so takes no pop-up help from a right click.
    HWND clicked = reinterpret_cast<HWND>(wParam);
    std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    ControlRecord* control = clicked != window
                                 ? StgFindControlByWindow(pages, page, clicked)
                                 : UiFindControlAtPoint(page, static_cast<SHORT>(LOWORD(lParam)),
                                                        static_cast<SHORT>(HIWORD(lParam)));
    if (clicked != window && control == nullptr) {
        UiShowHelp(window, clicked, message);
        return;
    }
    if (control != nullptr && (control->flags & kControlNoPopupHelp) == 0) {
        UiShowHelp(window, control->hwnd, message);
    }
}
