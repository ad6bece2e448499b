// The window procedure every control of a page is subclassed with: hot
// spots and the cursor over pictures, clicks turned into choices (directly,
// through a companion control or through a tray hot spot of the printer
// picture), the auto-repeat loop of step buttons, arrow-key steps of
// numeric edits, the character and paste filters of text edits, painting
// of pictures and painted sliders, and the controls' tooltips.

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "description/desc_records.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "modules/custom_size.h"
#include "modules/fm_table.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/user/propsheet.h"
#include "settings/decimal_comma.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/picture_tables.h"
#include "settings/predicates_model.h"
#include "settings/ui_control_state.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_kind_handlers.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_draw.h"
#include "ui/ui_hit_test.h"
#include "ui/ui_info_icon.h"
#include "ui/ui_numeric_option.h"
#include "ui/ui_preview.h"
#include "ui/ui_tooltip.h"

namespace {

constexpr LRESULT kHitError = -2;
constexpr UiControl kSourceTrayCombo = UiControl::ZPD_IDC_PRESET_CHOICE_SOURCETRAY;
constexpr UiControl kOutputTrayCombo = UiControl::ZPD_IDC_BASIC_CHOICE_OUTPUT;
constexpr UiControl kPrinterPicture = UiControl::ZPD_IDC_BASIC_BMP_PRINTER;
constexpr UiControl kPrinterPictureRight = UiControl::ZPD_IDC_BASIC_BMP_EXTENSIONS;
constexpr UiControl kWatermarkPicture = UiControl::ZPD_IDC_BASIC_STATIC_PREVIEW;
constexpr UiControl kIconListNotHot = UiControl::ZPD_IDC_OPTION_CHOICE_OPTION;
constexpr std::uint32_t kControlNoArrowStep = 0x00200000;

std::span<const PageRecord> ConstPages(SettingContext* ctx) {
    return {ctx->pages.first, ctx->pages.count};
}

LRESULT PassOn(const ControlRecord* control, HWND window, UINT message, WPARAM wParam,
               LPARAM lParam) {
    if (control == nullptr || control->oldWndProc == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return CallWindowProcW(reinterpret_cast<WNDPROC>(control->oldWndProc), window, message, wParam,
                           lParam);
}

HCURSOR HotCursor(SettingContext* ctx) {
    return static_cast<HCURSOR>(ctx->work->pageCursors[0]);
}
bool CursorIsHot(SettingContext* ctx) {
    const HCURSOR c = UiCurrentCursor();
    return c != nullptr && (c == HotCursor(ctx) || c == UiPressedCursor(ctx));
}

bool IsAutoRepeatButton(const ControlRecord* control) {
    return UiGetStepData(control) != nullptr;
}

POINT PointOf(LPARAM lParam) {
    return {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool Shown(const ControlRecord* c) {
    return !UiIsControlHidden(c->state) && !UiIsControlGreyed(c->state);
}

bool NumericOf(const ControlRecord* control, NumericRecord* out) {
    return UiNodeNumeric(control->ruleNode, out);
}

bool StringOf(const ControlRecord* control, StringRecord* out) {
    return UiNodeString(control->ruleNode, out);
}

ControlRecord* FindOnAnyPage(SettingContext* ctx, UiControl wanted, PageRecord** found) {
    for (PageRecord& page : StgPagesOf(ctx)) {
        if (ControlRecord* c = StgFindControl(ConstPages(ctx), &page, wanted)) {
            if (found != nullptr) {
                *found = &page;
            }
            return c;
        }
    }
    return nullptr;
}

ControlRecord* FindOnPage(SettingContext* ctx, PageRecord* page, UiControl wanted) {
    return page != nullptr ? StgFindControl(ConstPages(ctx), page, wanted) : nullptr;
}

// The control the record names as its buddy, on any page; null for none.
ControlRecord* FindBuddy(SettingContext* ctx, const ControlRecord* control) {
    const std::optional<UiControl> buddy = UiControlFromNumber(control->buddyId);
    return buddy ? FindOnAnyPage(ctx, *buddy, nullptr) : nullptr;
}

// Whether a painted slider runs reversed (module event 58).
bool SliderReversed(SettingContext* ctx, ControlRecord* control) {
    ControlValueEvent event{control, 0};
    FmRaiseModuleEvent(ctx, kModuleEventSliderReversed, &event);
    return event.value != 0;
}

// A press on an arrow of a painted slider that cannot move further.
bool SliderArrowBlocked(SettingContext* ctx, ControlRecord* control, const RECT& r, POINT p) {
    NumericRecord range{};
    if (control->item == nullptr || !NumericOf(control, &range)) {
        return false;
    }
    LONG_PTR v = StgReadOption(ctx, control->item);
    if (SliderReversed(ctx, control)) {
        INT low = 0;
        INT high = 0;
        SendMessageW(control->hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low),
                     reinterpret_cast<LPARAM>(&high));
        v = std::clamp<LONG_PTR>(high - v, low, std::max(low, high));
    }
    const INT arrow = GetSystemMetrics(SM_CXHSCROLL);
    return (p.x <= r.left + arrow && v <= range.minimum) ||
           (p.x >= r.right - arrow && v >= range.maximum);
}

// The tray hot spot of a printer picture under the relative point.
const HotSpotRecord* TrayHit(SettingContext* ctx, PageRecord* page, UiControl combo, POINT relative,
                             RECT* area) {
    ControlRecord* c = FindOnPage(ctx, page, combo);
    if (c == nullptr || UiIsControlGreyed(c->state)) {
        return nullptr;
    }
    const DWORD model = StgGetModelCode(ctx);
    const HotSpotRecord* table = combo == kSourceTrayCombo ? StgGetSourceTrayHotspots(model)
                                                           : StgGetOutputTrayHotspots(model);
    return table != nullptr ? UiHitTestHotSpots(ctx, area, relative, table) : nullptr;
}

POINT Relative(const ControlRecord* control, const RECT& r, POINT p) {
    const LONG x = ControlOf(*control) == kPrinterPictureRight ? p.x - r.right : p.x - r.left;
    return {x, p.y - r.top};
}

bool OnPlacedOption(SettingContext* ctx, const ControlRecord* control, POINT relative) {
    const ItemNode* node = control->ruleNode;
    const BitmapPlacementRecord* table = StgGetBitmapPlacementTable();
    if (!UiNodeHasOptions(node) || table == nullptr) {
        return false;
    }
    for (const void* o = StgNextOption(node, nullptr); o != nullptr; o = StgNextOption(node, o)) {
        const OptionRuleRecord* rules = nullptr;
        const DWORD value = StgGetOptionValue(node, o, &rules);
        if (value == 0) {
            continue;
        }
        if (rules != nullptr && (DscIsOptionHidden(node, static_cast<WORD>(value), ctx) != 0 ||
                                 DscIsOptionExcluded(node, static_cast<WORD>(value), ctx) != 0)) {
            continue;
        }
        for (const BitmapPlacementRecord* b = table; b->bitmapId != 0; ++b) {
            if (b->bitmapId == value && relative.x >= b->x && relative.x < b->x + b->width &&
                relative.y >= b->y && relative.y < b->y + b->height) {
                return true;
            }
        }
    }
    return false;
}

// The companion of a picture: the control of buddyId on any page, else the
// first shown control of a group whose symbol is buddyId.
const ControlRecord* PictureCompanion(SettingContext* ctx, const ControlRecord* control) {
    if (const ControlRecord* c = FindBuddy(ctx, control)) {
        return c;
    }
    for (PageRecord& page : StgPagesOf(ctx)) {
        for (SHORT i = 0; i < page.controlCount; ++i) {
            const ControlRecord& c = page.controls[i];
            if (c.symbol == control->buddyId && Shown(&c)) {
                return &c;
            }
        }
    }
    return nullptr;
}

LRESULT HitTest(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
                WPARAM wParam, LPARAM lParam) {
    const POINT p = PointOf(lParam);
    for (HWND child = GetWindow(page->hwnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        if (child != window && GetWindowRect(child, &r) != FALSE && p.x >= r.left &&
            p.x < r.right && p.y >= r.top && p.y < r.bottom &&
            StgFindControlByWindow(ConstPages(ctx), page, child) == nullptr) {
            return PassOn(control, window, WM_NCHITTEST, wParam, lParam);
        }
    }
    const SHORT self = static_cast<SHORT>(control - page->controls);
    for (SHORT i = static_cast<SHORT>(self + 1); self >= 0 && i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        RECT r{};
        if (c.kind != KindId(ControlKind::Tab) && !UiIsControlHidden(c.state) &&
            c.hwnd != nullptr && GetWindowRect(c.hwnd, &r) != FALSE && Inside(r, p)) {
            return PassOn(control, window, WM_NCHITTEST, wParam, lParam);
        }
    }
    RECT r{};
    GetWindowRect(window, &r);
    const POINT relative = Relative(control, r, p);
    bool hot = false;
    bool pointSet = false;
    POINT tip{r.left, r.bottom + 4};
    const WORD kind = control->kind;
    const bool candidate =
        Shown(control) &&
        (kind == KindId(ControlKind::ValuePicture) || kind == KindId(ControlKind::ValueIcon) ||
         kind == KindId(ControlKind::PresetList) ||
         (kind == KindId(ControlKind::IconList) && ControlOf(*control) != kIconListNotHot));
    if (candidate) {
        hot = kind == KindId(ControlKind::IconList) || kind == KindId(ControlKind::PresetList);
        if (kind == KindId(ControlKind::ValuePicture) &&
            (ControlOf(*control) == kPrinterPicture ||
             ControlOf(*control) == kPrinterPictureRight)) {
            control->tooltipId = 0;
            RECT area{};
            const HotSpotRecord* spot = TrayHit(ctx, page, kSourceTrayCombo, relative, &area);
            if (spot == nullptr) {
                spot = TrayHit(ctx, page, kOutputTrayCombo, relative, &area);
            }
            if (spot != nullptr) {
                control->tooltipId = spot->value;
                tip = ControlOf(*control) == kPrinterPictureRight
                          ? POINT{area.left + r.right, area.top + r.top}
                          : POINT{area.right + r.left, area.top + r.top};
                pointSet = true;
                hot = true;
            }
        } else if (control->ruleNode != nullptr && control->buddyId != 0 &&
                   ControlOf(*control) != kWatermarkPicture) {
            hot = hot || OnPlacedOption(ctx, control, relative);
        }
        if (hot && kind == KindId(ControlKind::ValuePicture) && control->buddyId != 0) {
            const ControlRecord* companion = PictureCompanion(ctx, control);
            if (companion != nullptr &&
                ((companion->state & kControlHideBits) == 1 ||
                 ((companion->state & kControlGreyBits) >> kControlGreyShift) == 1)) {
                hot = false;
            }
        }
    }
    WorkArea* work = ctx->work;
    if (hot) {
        if (!CursorIsHot(ctx) && HotCursor(ctx) != nullptr) {
            work->savedCursor = SetCursor(HotCursor(ctx));
        }
    } else if (work->savedCursor != nullptr) {
        SetCursor(static_cast<HCURSOR>(work->savedCursor));
        work->savedCursor = nullptr;
    }
    if (!pointSet) {
        if (kind == KindId(ControlKind::PresetList)) {
            tip = p;
            const ControlImageSize* entry = UiFindMeasureEntry(ControlOf(*control));
            if (entry != nullptr && entry->width > 0 && p.y - r.top < entry->height) {
                tip.x = r.left + ((p.x - r.left) / entry->width) * entry->width + entry->width / 2;
            }
        }
    }
    ScreenToClient(page->hwnd, &tip);
    UiShowControlTooltip(ctx, control, page->hwnd, tip.x, tip.y);
    if (kind == KindId(ControlKind::ValueText) || kind == KindId(ControlKind::ValuePicture) ||
        kind == KindId(ControlKind::ValueIcon) || kind == KindId(ControlKind::GroupFrame)) {
        return HTCLIENT;
    }
    if (kind == KindId(ControlKind::PaintedSlider) && SliderArrowBlocked(ctx, control, r, p)) {
        return kHitError;
    }
    return PassOn(control, window, WM_NCHITTEST, wParam, lParam);
}

// The radio-style group of a picture: the next shown control after the
// current one, wrapping.
ControlRecord* GroupTarget(SettingContext* ctx, WORD symbol, PageRecord** targetPage) {
    for (PageRecord& page : StgPagesOf(ctx)) {
        SHORT current = -1;
        LONG_PTR option = 0;
        for (SHORT i = 0; i < page.controlCount; ++i) {
            ControlRecord& c = page.controls[i];
            if (c.symbol == symbol && c.item != nullptr) {
                option = StgGetControlOption(ctx, &c);
                if (static_cast<LONG_PTR>(c.controlId) == option) {
                    current = i;
                    break;
                }
            }
        }
        if (current < 0) {
            continue;
        }
        *targetPage = &page;
        for (SHORT i = static_cast<SHORT>(current + 1); i < page.controlCount; ++i) {
            ControlRecord& c = page.controls[i];
            if (c.symbol == symbol && Shown(&c)) {
                return &c;
            }
        }
        for (SHORT i = 0; i < page.controlCount; ++i) {
            ControlRecord& c = page.controls[i];
            if (c.symbol == symbol && Shown(&c) && static_cast<LONG_PTR>(c.controlId) != option) {
                return &c;
            }
        }
        return nullptr;
    }
    return nullptr;
}

LRESULT TrayClick(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
                  UINT message, WPARAM wParam, LPARAM lParam, POINT relative) {
    RECT area{};
    if (const HotSpotRecord* spot = TrayHit(ctx, page, kSourceTrayCombo, relative, &area)) {
        if (StgGetItemOption(ctx, SettingItem::zdmLock000InfoBitTray) != 0) {
            ItemRecord* source = nullptr;
            StgGetItemOption(ctx, SettingItem::dmDefaultSource, &source);
            const LONG_PTR locked =
                source != nullptr
                    ? StgRawToOption(ctx, source, StgGetItem(ctx, SettingItem::wdmLock001Info))
                    : -1;
            if (locked != static_cast<LONG_PTR>(spot->value)) {
                return PassOn(control, window, message, wParam, lParam);
            }
        }
        UiSelectComboItemByData(ctx, page, kSourceTrayCombo, spot->value);
        UiPostPagePaint(page);
        SendMessageW(GetParent(page->hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(page->hwnd), 0);
    }
    if (const HotSpotRecord* spot = TrayHit(ctx, page, kOutputTrayCombo, relative, &area)) {
        UiSelectComboItemByData(ctx, page, kOutputTrayCombo, spot->value);
        UiPostPagePaint(page);
        SendMessageW(GetParent(page->hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(page->hwnd), 0);
    }
    return 0;
}

LRESULT Click(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
              UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageW(window, kUiAutoRepeat, 0, 0);
    if (UiCurrentCursor() != nullptr && UiCurrentCursor() == UiPressedCursor(ctx)) {
        SetCursor(HotCursor(ctx));
    }
    if (control->kind == KindId(ControlKind::CheckList)) {
        UiSendControlMessage(ctx, page, control, WM_LBUTTONUP, wParam, lParam);
        return PassOn(control, window, message, wParam, lParam);
    }
    if (control->kind == KindId(ControlKind::PaintedSlider) && !Shown(control)) {
        return 0;
    }
    const bool picture = control->kind == KindId(ControlKind::ValuePicture) ||
                         control->kind == KindId(ControlKind::ValueIcon);
    if (!picture && ctx->work->savedCursor == nullptr) {
        return PassOn(control, window, message, wParam, lParam);
    }
    RECT r{};
    GetWindowRect(window, &r);
    POINT p = PointOf(lParam);
    if (message == WM_LBUTTONUP) {
        ClientToScreen(window, &p);
    } else {
        GetCursorPos(&p);
    }
    if (!Inside(r, p)) {
        return PassOn(control, window, message, wParam, lParam);
    }
    if (control->kind == KindId(ControlKind::ValuePicture) &&
        (ControlOf(*control) == kPrinterPicture || ControlOf(*control) == kPrinterPictureRight)) {
        return TrayClick(ctx, page, control, window, message, wParam, lParam,
                         Relative(control, r, p));
    }
    ControlRecord* target = control;
    PageRecord* targetPage = page;
    if (control->buddyId != 0) {
        target = FindBuddy(ctx, control);
        if (target == nullptr) {
            target = GroupTarget(ctx, control->buddyId, &targetPage);
        }
        if (target == nullptr || !Shown(target)) {
            return PassOn(control, window, message, wParam, lParam);
        }
    }
    const ControlKindRecord* kind = UiFindControlKind(target->kind);
    if (kind != nullptr && kind->onClick != nullptr &&
        kind->onClick(ctx, targetPage, target, message, wParam, lParam) == 1) {
        if (target->hwnd != nullptr) {
            SetFocus(target->hwnd);
        }
        UiPostPagePaint(page);
        return 0;
    }
    return PassOn(control, window, message, wParam, lParam);
}

// The running auto-repeat loop of this thread, and what ends it from a
// message sent to the button while it runs.
thread_local HWND gRepeating = nullptr;
thread_local bool gRepeatStop = false;

LRESULT AutoRepeat(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
                   WPARAM start) {
    if (start == 0 || gRepeating != nullptr) {
        return 0;
    }
    const bool byKey = start == WM_KEYDOWN;
    UiStepRepeatTargets(ctx, page, control);
    UiPostPagePaint(page);
    SetTimer(window, kUiAutoRepeatTimer, kUiAutoRepeatPeriod, nullptr);
    int delay = 3;
    bool inside = true;
    gRepeating = window;
    gRepeatStop = false;
    while (!gRepeatStop && IsWindow(window) != FALSE) {
        MSG msg{};
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) == FALSE) {
            WaitMessage();
            continue;
        }
        if (msg.message == kUiAutoRepeat) {
            break;
        }
        if (msg.message == WM_MOUSEMOVE && !byKey && msg.hwnd != nullptr) {
            POINT at = PointOf(msg.lParam);
            ClientToScreen(msg.hwnd, &at);
            inside = UiFindControlAtPoint(page, at.x, at.y) == control;
        } else if (msg.message == WM_TIMER && msg.hwnd == window &&
                   msg.wParam == kUiAutoRepeatTimer) {
            if (delay > 0) {
                --delay;
            } else if (inside) {
                UiStepRepeatTargets(ctx, page, control);
                UiPostPagePaint(page);
            }
        }
        // The release ends the loop even when it reaches another window.
        const bool release = (!byKey && msg.message == WM_LBUTTONUP) ||
                             (byKey && msg.message == WM_KEYUP && msg.wParam == VK_SPACE);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (release || msg.message == WM_QUIT) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<INT>(msg.wParam));
            }
            break;
        }
    }
    if (IsWindow(window) != FALSE) {
        KillTimer(window, kUiAutoRepeatTimer);
    }
    gRepeating = nullptr;
    gRepeatStop = false;
    return 0;
}

LRESULT NumericStep(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
                    WPARAM key) {
    NumericRecord range{};
    NumericOf(control, &range);
    LONG_PTR v = StgReadOption(ctx, control->item);
    LONG_PTR maximum = range.maximum;
    LONG_PTR minimum = range.minimum;
    LONG_PTR step = 1;
    if (UiIsLengthControl(control)) {
        // One display unit in dots: a conversion only, the value is written below.
        step = static_cast<LONG_PTR>(StgDisplayToItem(ctx, 1));
        INT high = 0;
        INT low = 0;
        if (FmGetFreeSizeControlRange(ctx, control, &high, &low) != FALSE) {
            maximum = high;
            minimum = low;
        }
    }
    if (key == VK_UP) {
        if (v + step > maximum) {
            if (v == maximum) {
                return 0;
            }
            v = maximum;
        } else {
            v += step;
        }
    } else {
        if (v - step < minimum) {
            if (v == minimum) {
                return 0;
            }
            v = minimum;
        } else {
            v -= step;
        }
    }
    ControlValueEvent event{control, v};
    FmRaiseModuleEvent(ctx, kModuleEventNumericStep, &event);
    StgWriteOption(ctx, control->item, v);
    // The rules judge a stepped number as they judge a typed one.
    UiApplyControlChange(ctx, page, control, v, 0);
    PostMessageW(window, WM_PAINT, 0, 0);
    UiPostPagePaint(page);
    return 0;
}

// The ANSI byte length of the edit's text with its selection cut out.
INT TextBytesWithoutSelection(HWND window) {
    std::array<WCHAR, kTextBufferChars> text{};
    INT length = GetWindowTextW(window, text.data(), static_cast<INT>(text.size()));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    length = std::clamp(length, 0, static_cast<INT>(text.size()) - 1);
    start = std::min<DWORD>(start, static_cast<DWORD>(length));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(length));
    if (end > start) {
        std::copy(text.begin() + end, text.begin() + length + 1, text.begin() + start);
        length -= static_cast<INT>(end - start);
    }
    return length > 0
               ? WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr)
               : 0;
}

bool HasSelection(HWND window) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return end != start;
}

INT ItemBytes(const ControlRecord* control) {
    return static_cast<INT>(
        StgDescriptorSize(static_cast<ValueDescriptor>(control->item->descriptor)));
}

void Paint(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT own{};
    GetWindowRect(window, &own);
    for (HWND w = GetWindow(window, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
        RECT r{};
        if (GetWindowRect(w, &r) == FALSE) {
            continue;
        }
        const bool encloses = r.left <= own.left && r.top <= own.top && r.right >= own.right &&
                              r.bottom >= own.bottom;
        if (!encloses) {
            POINT a{r.left, r.top};
            POINT b{r.right, r.bottom};
            ScreenToClient(window, &a);
            ScreenToClient(window, &b);
            ExcludeClipRect(dc, a.x, a.y, b.x, b.y);
        }
    }
    if (control->kind == KindId(ControlKind::ValuePicture)) {
        ctx->work->keptDrawHandle = dc;
        UiPaintOptionPreview(ctx, page, control, nullptr, nullptr);
    } else {
        ctx->work->keptDrawHandle = nullptr;
        UiPaintSlider(ctx, page, control, SliderReversed(ctx, control) ? TRUE : FALSE);
    }
    ctx->work->keptDrawHandle = nullptr;
    EndPaint(window, &ps);
}

LRESULT SliderPress(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
                    UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Shown(control)) {
        return 0;
    }
    RECT r{};
    GetWindowRect(window, &r);
    POINT p = PointOf(lParam);
    ClientToScreen(window, &p);
    if (Inside(r, p) && SliderArrowBlocked(ctx, control, r, p)) {
        return 0;
    }
    UiHideTooltip(ctx);
    HWND popup = nullptr;
    UiSliderMessage(ctx, reinterpret_cast<PageRecord*>(&popup), control, WM_LBUTTONDOWN, wParam,
                    lParam);
    const LRESULT answer = PassOn(control, window, message, wParam, lParam);
    if (popup != nullptr && IsWindow(popup) != FALSE) {
        DestroyWindow(popup);
    }
    (void)page;
    return answer;
}

// A character the description does not allow is refused with a beep and a
// notice below the box that says which characters it takes; one that does
// not fit only beeps.
void RefuseKey(SettingContext* ctx, PageRecord* page, ControlRecord* control, WCHAR character) {
    MessageBeep(MB_OK);
    const std::optional<TextId> notice = UiTextKeyRefusal(control, character);
    if (notice.has_value() && page != nullptr) {
        UiShowNoticeTooltip(ctx, control, page->hwnd, *notice);
    }
}

// Pasted text with a character the box does not allow is refused whole,
// with the notice of the first such character.
bool PasteRefused(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (OpenClipboard(control->hwnd) == FALSE) {
        return false;
    }
    std::optional<TextId> notice;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const WCHAR*>(GlobalLock(data))) {
            for (const WCHAR* c = text; *c != 0 && !notice.has_value(); ++c) {
                if (*c != u'\r' && *c != u'\n') {
                    notice = UiTextKeyRefusal(control, *c);
                }
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (notice.has_value()) {
        MessageBeep(MB_OK);
        if (page != nullptr) {
            UiShowNoticeTooltip(ctx, control, page->hwnd, *notice);
        }
    }
    return notice.has_value();
}

} // namespace

BOOL UiFilterNumericKey(SettingContext* ctx, WCHAR character) {
    if ((character >= u'0' && character <= u'9') || character == 8) {
        return TRUE;
    }
    const WCHAR separator = StgUsesCommaDecimal(ctx) != FALSE ? u',' : u'.';
    return character == separator ? TRUE : FALSE;
}

TextId UiNumericKeyNotice(const ControlRecord* control) {
    NumericRecord option{};
    const bool decimals =
        control != nullptr &&
        (UiIsLengthControl(control) || (UiNumericOption(control, &option) && option.scale >= 10));
    return decimals ? TextId::NoticeDigitsDecimal : TextId::NoticeDigitsOnly;
}

std::optional<TextId> UiTextKeyRefusal(const ControlRecord* control, WCHAR character) {
    StringRecord text{};
    if (control == nullptr || control->item == nullptr || !StringOf(control, &text) ||
        character < u' ') {
        return std::nullopt; // backspace and the editing keys (copy, paste, select all)
    }
    const bool digit = character >= u'0' && character <= u'9';
    const bool letter =
        (character >= u'A' && character <= u'Z') || (character >= u'a' && character <= u'z');
    if ((text.kind & kDscStringNumeric) != 0 && !digit) {
        return TextId::NoticeDigitsOnly;
    }
    if ((text.kind & kDscStringAscii) != 0 && !digit && !letter) {
        return TextId::NoticeLettersDigitsOnly;
    }
    return std::nullopt;
}

BOOL UiFilterTextKey(SettingContext*, ControlRecord* control, WCHAR character) {
    StringRecord text{};
    if (control == nullptr || control->item == nullptr || !StringOf(control, &text)) {
        return TRUE;
    }
    if (UiTextKeyRefusal(control, character).has_value()) {
        return FALSE;
    }
    if (character == 8 || control->hwnd == nullptr) {
        return TRUE;
    }
    const INT length = TextBytesWithoutSelection(control->hwnd);
    char bytes[8] = {};
    INT own = WideCharToMultiByte(CP_ACP, 0, &character, 1, bytes, sizeof bytes, nullptr, nullptr);
    own = own >= 2 ? 2 : 1;
    return length + own > ItemBytes(control) - 1 ? FALSE : TRUE;
}

LRESULT UiControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control == nullptr) {
        return 0;
    }
    HWND parent = GetParent(window);
    auto* ctx = parent != nullptr
                    ? reinterpret_cast<SettingContext*>(GetWindowLongPtrW(parent, DWLP_USER))
                    : nullptr;
    PageRecord* page = ctx != nullptr && ctx->work != nullptr
                           ? StgFindPageByWindow(StgPagesOf(ctx), parent)
                           : nullptr;
    if (page == nullptr) {
        return PassOn(control, window, message, wParam, lParam);
    }
    if (UiRunMessageHooks(ctx, page, control, message, wParam, lParam) == 1) {
        return 0;
    }
    const WORD kind = control->kind;
    NumericRecord range{};
    StringRecord text{};
    switch (message) {
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        if (gRepeating == window) {
            gRepeatStop = true;
        }
        if (message == WM_KILLFOCUS && kind == KindId(ControlKind::NumericEdit)) {
            UiSendControlMessage(ctx, page, control, message, wParam, lParam);
        } else if (message == WM_KILLFOCUS && kind == KindId(ControlKind::PaintedSlider)) {
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    case WM_PAINT:
        if (kind == KindId(ControlKind::ValuePicture) ||
            kind == KindId(ControlKind::PaintedSlider)) {
            Paint(ctx, page, control, window);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        if (kind == KindId(ControlKind::IconList) || kind == KindId(ControlKind::PresetList) ||
            (kind == KindId(ControlKind::ValuePicture) &&
             ControlOf(*control) == kWatermarkPicture)) {
            RECT r{};
            GetClientRect(window, &r);
            HBRUSH brush = UiIsControlGreyed(control->state)
                               ? GetSysColorBrush(COLOR_BTNFACE)
                               : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        break;
    case WM_SETCURSOR:
        if (CursorIsHot(ctx)) {
            return 1;
        }
        break;
    case WM_NCHITTEST:
        return HitTest(ctx, page, control, window, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && IsAutoRepeatButton(control)) {
            PostMessageW(window, kUiAutoRepeat, WM_KEYDOWN, 0);
            break;
        }
        if ((wParam == VK_UP || wParam == VK_DOWN) && kind == KindId(ControlKind::NumericEdit) &&
            (control->flags & kControlNoArrowStep) == 0 && control->item != nullptr &&
            NumericOf(control, &range)) {
            return NumericStep(ctx, page, control, window, wParam);
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && IsAutoRepeatButton(control)) {
            return Click(ctx, page, control, window, message, wParam, lParam);
        }
        break;
    case WM_CHAR:
        if (kind == KindId(ControlKind::CheckList)) {
            UiSendControlMessage(ctx, page, control, message, wParam, lParam);
        } else if (kind == KindId(ControlKind::NumericEdit) &&
                   UiFilterNumericKey(ctx, static_cast<WCHAR>(wParam)) == FALSE) {
            // Dropped, and the person is told what the box takes.
            MessageBeep(MB_OK);
            if (page != nullptr && static_cast<WCHAR>(wParam) >= u' ')
                UiShowNoticeTooltip(ctx, control, page->hwnd, UiNumericKeyNotice(control));
            return 0;
        } else if (kind == KindId(ControlKind::TextEdit) && control->item != nullptr &&
                   StringOf(control, &text) &&
                   UiFilterTextKey(ctx, control, static_cast<WCHAR>(wParam)) == FALSE) {
            RefuseKey(ctx, page, control, static_cast<WCHAR>(wParam));
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) != 0 && UiCurrentCursor() != nullptr &&
            UiCurrentCursor() == HotCursor(ctx)) {
            SetCursor(UiPressedCursor(ctx));
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (message == WM_LBUTTONDOWN && UiCurrentCursor() != nullptr &&
            UiCurrentCursor() == HotCursor(ctx)) {
            SetCursor(UiPressedCursor(ctx));
        }
        if (IsAutoRepeatButton(control)) {
            PostMessageW(window, kUiAutoRepeat, message, 0);
            break;
        }
        if (kind == KindId(ControlKind::PaintedSlider)) {
            return SliderPress(ctx, page, control, window, message, wParam, lParam);
        }
        break;
    case WM_LBUTTONUP:
        return Click(ctx, page, control, window, message, wParam, lParam);
    case WM_RBUTTONDOWN:
        if ((wParam & MK_LBUTTON) != 0) {
            PostMessageW(window, WM_LBUTTONUP, wParam, lParam);
        }
        break;
    case WM_PASTE:
        if (kind == KindId(ControlKind::TextEdit) && control->item != nullptr &&
            control->ruleNode != nullptr && UiNodeHasOptions(control->ruleNode) &&
            !HasSelection(window) && TextBytesWithoutSelection(window) >= ItemBytes(control) - 1) {
            return 0;
        }
        if (kind == KindId(ControlKind::TextEdit) && PasteRefused(ctx, page, control)) {
            return 0;
        }
        break;
    case kUiAutoRepeat:
        if (IsAutoRepeatButton(control)) {
            AutoRepeat(ctx, page, control, window, wParam);
        }
        return 0;
    default:
        break;
    }
    return PassOn(control, window, message, wParam, lParam);
}

LRESULT UiOwnerButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) {
        return 0;
    }
    return UiControlWndProc(window, message, wParam, lParam);
}
