// Scroll bars bound to numbers: the spin of a numeric edit, the scroll
// slider, the slider painted by the engine with minus and plus buttons
// (which a feature module may run reversed) and the trackbar.

#include "modules/custom_size.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_control_kind_handlers.h"
#include "ui/ui_draw.h"
#include "ui/ui_numeric_option.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_picture.h"
#include "uicommon/ui_control_binding.h"

#include "modules/fm_table.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/module.h"
#include "platform/user/propsheet.h"

#include <algorithm>
#include <span>

namespace {

// Picks the block of extra data that ReadSliderData asks UiGetControlExtra for. It is not a
// control kind, unlike the number below.
constexpr std::uint16_t kKindDataSlider = 3;
// A control kind. Only this kind may run reversed, gets the blank theme, and answers a button
// press with the popup.
constexpr WORD kPaintedSlider = 84;
// Half the height of the groove of a track without a picture, in pixels.
constexpr LONG kGrooveHalf = 2;
// The spin's range when UiNumericOption gives none. The minimum is negative, so positions have to
// be read as signed numbers.
constexpr INT kDefaultSpinMin = -100;
constexpr INT kDefaultSpinMax = 100;
// Shared by the scroll slider and the trackbar, both of which then start at 0.
constexpr INT kDefaultSliderMax = 200;
constexpr DWORD kButtonStyle3d = 2;

// The initial values matter: UiSliderMessage ignores whether the read succeeded, so a slider
// without data still steps by 1 and 10.
struct SliderData {
    INT line = 1;
    INT page = 10;
    WORD bitmap = 0;
};

// The steps of the slider data; they count only when it names a bitmap.
bool ReadSliderData(const ControlRecord* control, SliderData* out) {
    // The data is read as 16-bit words. Both failures return before anything is written, so the
    // caller's defaults survive.
    const std::uint16_t* data = UiGetControlExtra(control, kKindDataSlider);
    if (data == nullptr || data[3] == 0)
        return false;
    // The steps are signed: a stored 0xFFFF becomes -1, not 65535.
    out->line = static_cast<std::int16_t>(data[1]);
    out->page = static_cast<std::int16_t>(data[2]);
    out->bitmap = data[3];
    return true;
}

// Both ends are zeroed first, so a window that does not answer the message yields 0 to 0 instead
// of stray values.
void Range(HWND window, INT* low, INT* high) {
    *low = 0;
    *high = 0;
    SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(low),
                 reinterpret_cast<LPARAM>(high));
}

// Works one way: it disables a greyed control, but does not enable one that has stopped being
// grey.
void DisableWhenGreyed(const ControlRecord* control) {
    if (UiIsControlGreyed(control->state) && IsWindowEnabled(control->hwnd))
        EnableWindow(control->hwnd, FALSE);
}

// Asks the feature modules on each call, so the answer is not kept between a refresh and the next
// message. The event starts at 0, which means not reversed when no module changes it.
bool IsReversed(SettingContext* ctx, ControlRecord* control) {
    if (control->kind != kPaintedSlider)
        return false;
    UiControlValueEvent event{control, 0};
    FmRaiseModuleEvent(ctx, kEventSliderReversed, &event);
    return event.value != 0;
}

// One width serves the two end buttons, the handle and the hit test of a press. They have to
// agree, or a click would land on a different part from the one painted.
INT ArrowWidth() {
    return GetSystemMetrics(SM_CXHSCROLL);
}

// The minus bar and, with the plus, the upright bar of a button face.
void PaintSign(HDC dc, const RECT& face, bool plus, COLORREF colour, INT inset) {
    // The bars are two pixels thick around the middle. The inset moves only the left end of the
    // minus bar; the other margins are fixed at 4. A face from 0 to 17 with inset 3 gets a bar
    // from 3 to 13.
    const INT middleY = (face.top + face.bottom) / 2;
    const RECT bar{face.left + inset, middleY - 1, face.right - 4, middleY + 1};
    UiFillSolidRect(dc, &bar, colour);
    if (plus) {
        const INT middleX = (face.left + face.right) / 2;
        const RECT upright{middleX - 1, face.top + 4, middleX + 1, face.bottom - 4};
        UiFillSolidRect(dc, &upright, colour);
    }
}

} // namespace

// The range is settled in layers, each replacing the one before: the defaults, the item's numeric
// option, the free size range for a length, and last a feature module's answer. The refresh comes
// after the range is set, because a scroll bar holds its position within its range.
LRESULT UiFillSpin(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    NumericRecord option{};
    INT low = kDefaultSpinMin;
    INT high = kDefaultSpinMax;
    if (UiNumericOption(control, &option)) {
        low = option.minimum;
        high = option.maximum;
        LONG lo = 0;
        LONG hi = 0;
        // A length takes its limits in the units shown to the user. If the call fails, the
        // option's own limits stay.
        if (UiIsLengthControl(control) &&
            FmGetFreeSizeRangeInUnits(ctx, nullptr, control, &lo, &hi)) {
            low = lo;
            high = hi;
        }
    }
    UiSpinRangeEvent event{control, 0, 0, 0};
    FmRaiseModuleEvent(ctx, kEventSpinRange, &event);
    // Both ends are taken together, and only when a module has marked the event as answered.
    if (event.answered == 1) {
        high = event.maximum;
        low = event.minimum;
    }
    SendMessageW(control->hwnd, SBM_SETRANGE, static_cast<WPARAM>(low), high);
    UiRefreshControl(ctx, page, control);
    return 0;
}

// Brings the bar in line with the stored item. For a length, the limits and the value both depend
// on the display unit, so the range is checked again before the position is set.
LRESULT UiRefreshSpin(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    LONG_PTR v = StgReadOption(ctx, control->item);
    if (UiIsLengthControl(control)) {
        LONG lo = 0;
        LONG hi = 0;
        if (FmGetFreeSizeRangeInUnits(ctx, nullptr, control, &lo, &hi)) {
            INT low = 0;
            INT high = 0;
            Range(control->hwnd, &low, &high);
            // Sent only when an end differs, so an ordinary refresh leaves the range alone.
            if (low != lo || high != hi)
                SendMessageW(control->hwnd, SBM_SETRANGE, static_cast<WPARAM>(lo), hi);
        }
        v = UiToDisplay(ctx, v);
    }
    SendMessageW(control->hwnd, SBM_SETPOS, static_cast<WPARAM>(v), TRUE);
    DisableWhenGreyed(control);
    return 0;
}

// Turns a scroll notification into a new value, stores it, passes it to the edit the spin serves
// and tells the property sheet. Returns 1 once a value has been stored and 0 when the message was
// not for this control or moved nothing.
LRESULT UiSpinMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam) {
    if (message != WM_VSCROLL || reinterpret_cast<HWND>(lParam) != control->hwnd ||
        control->hwnd == nullptr || UiIsControlGreyed(control->state) || control->item == nullptr)
        return 0;
    INT pos = static_cast<INT>(SendMessageW(control->hwnd, SBM_GETPOS, 0, 0));
    SliderData data;
    // Without slider data the page step is 0, not the 10 that SliderData starts with.
    const INT pageStep = ReadSliderData(control, &data) ? data.page : 0;
    switch (LOWORD(wParam)) {
    // Up adds and down subtracts, the reverse of a scroll bar's usual sense, so the upper arrow
    // raises the number.
    case SB_LINEUP:
        pos += 1;
        break;
    case SB_LINEDOWN:
        pos -= 1;
        break;
    case SB_PAGEUP:
        pos += pageStep;
        break;
    case SB_PAGEDOWN:
        pos -= pageStep;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The position arrives in 16 bits and is widened with its sign: 0xFFFB means -5. Without
        // the cast, negative values would jump to the top of the range.
        pos = static_cast<SHORT>(HIWORD(wParam));
        break;
    default:
        // The end of a press (SB_ENDSCROLL) moves nothing: writing the bar's
        // position back would undo an arrow whose refresh has not yet run.
        return 0;
    }
    INT low = 0;
    INT high = 0;
    Range(control->hwnd, &low, &high);
    // std::clamp needs ordered bounds. Should the range be upside down, such as 10 to 5, the upper
    // bound becomes 10 and the result is 10.
    pos = std::clamp(pos, low, std::max(low, high));
    LONG_PTR value = pos;
    if (UiIsLengthControl(control)) {
        // The event carries the position in display units, while the item is stored in its own
        // unit, hence the conversion before the write.
        UiControlValueEvent event{control, pos};
        FmRaiseModuleEvent(ctx, kEventSpinLength, &event);
        value = UiToItem(ctx, pos);
    }
    StgWriteOption(ctx, control->item, value);
    if (control->buddyId != 0 && page != nullptr) {
        std::span<PageRecord> pages(ctx->pages.first, ctx->pages.count);
        ControlRecord* buddy = StgFindControl(pages, page, UiControlFromNumber(control->buddyId));
        // A step of the arrows is a number entered in the edit they serve:
        // the edit's rules judge it as they judge a typed one.
        if (buddy != nullptr && buddy->item == control->item &&
            buddy->kind == KindId(ControlKind::NumericEdit))
            UiApplyControlChange(ctx, page, buddy, value, 0);
        // Posted, not sent, so the edit handles it after this handler has returned to the message
        // loop.
        if (buddy != nullptr && buddy->hwnd != nullptr)
            PostMessageW(buddy->hwnd, WM_PAINT, 0, 0);
    }
    // The parent of a page window is the property sheet, which learns here that the page has
    // unsaved changes.
    if (page != nullptr && page->hwnd != nullptr)
        SendMessageW(GetParent(page->hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(page->hwnd), 0);
    return 1;
}

// Sets the range and look only. The position is left to UiRefreshScrollSlider or
// UiRefreshPaintedSlider.
LRESULT UiFillSlider(SettingContext*, PageRecord*, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    NumericRecord option{};
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = kDefaultSliderMax;
    if (UiNumericOption(control, &option)) {
        info.nMin = option.minimum;
        info.nMax = option.maximum;
    }
    SendMessageW(control->hwnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    SendMessageW(control->hwnd, SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0);
    if (control->kind == kPaintedSlider) {
        // The unthemed look: a blank theme for the scroll bar.
        HMODULE theme = LoadLibraryW(u"UxTheme.DLL");
        if (theme != nullptr) {
            using SetThemeProc = HRESULT (*)(HWND, LPCWSTR, LPCWSTR);
            auto set =
                zelp::platform::ProcAs<SetThemeProc>(GetProcAddress(theme, "SetWindowTheme"));
            if (set != nullptr)
                set(control->hwnd, u" ", u" ");
            // Balances the load above; the function's address is not used after this point.
            FreeLibrary(theme);
        }
    }
    return 1;
}

LRESULT UiRefreshScrollSlider(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    SendMessageW(control->hwnd, SBM_SETPOS, static_cast<WPARAM>(StgReadOption(ctx, control->item)),
                 TRUE);
    DisableWhenGreyed(control);
    return 0;
}

// Moves the bar to the stored value, then repaints. The order matters, because UiPaintSlider reads
// the position back from the window.
LRESULT UiRefreshPaintedSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    LONG_PTR v = StgReadOption(ctx, control->item);
    const bool reversed = IsReversed(ctx, control);
    if (reversed) {
        INT low = 0;
        INT high = 0;
        Range(control->hwnd, &low, &high);
        // On a reversed slider from 0 to 200, a stored 30 is shown at 170. UiSliderMessage undoes
        // this with the same subtraction. The clamp keeps the result inside the bar's range.
        v = std::clamp<LONG_PTR>(high - v, low, std::max(low, high));
    }
    SendMessageW(control->hwnd, SBM_SETPOS, static_cast<WPARAM>(v), TRUE);
    DisableWhenGreyed(control);
    UiPaintSlider(ctx, page, control, reversed ? TRUE : FALSE);
    return 0;
}

LRESULT UiSliderMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam) {
    if (control->hwnd == nullptr)
        return 0;
    if (message == WM_HSCROLL) {
        if (reinterpret_cast<HWND>(lParam) != control->hwnd || UiIsControlGreyed(control->state))
            return 0;
        SliderData data;
        ReadSliderData(control, &data);
        INT pos = static_cast<INT>(SendMessageW(control->hwnd, SBM_GETPOS, 0, 0));
        switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            pos -= data.line;
            break;
        case SB_LINERIGHT:
            pos += data.line;
            break;
        case SB_PAGELEFT:
            pos -= data.page;
            break;
        case SB_PAGERIGHT:
            pos += data.page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            pos = static_cast<SHORT>(HIWORD(wParam));
            break;
        case SB_LEFT:
            pos -= 1;
            break;
        case SB_RIGHT:
            pos += 1;
            break;
        default:
            break;
        }
        INT low = 0;
        INT high = 0;
        Range(control->hwnd, &low, &high);
        pos = std::clamp(pos, low, std::max(low, high));
        // Turns the bar's position back into the item's value: on a reversed bar from 0 to 200,
        // position 170 stores 30.
        const LONG_PTR value = IsReversed(ctx, control) ? high - pos : pos;
        UiApplyControlValue(ctx, page, control, value);
        UiRefreshPage(ctx, page, 0);
        return 1;
    }
    if (message == WM_CTLCOLORSCROLLBAR) {
        SliderData data;
        if (reinterpret_cast<HWND>(lParam) != control->hwnd || control->kind != kPaintedSlider ||
            !ReadSliderData(control, &data) || page == nullptr || page->hwnd == nullptr)
            return 0;
        SetWindowLongPtrW(page->hwnd, DWLP_MSGRESULT,
                          reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
        return 1;
    }
    if (message == WM_LBUTTONDOWN && control->kind == kPaintedSlider) {
        // For this message the page argument carries the address of a window handle, not a page
        // record. It must not be used as a page here, which is why the owner is looked up through
        // the context's current page.
        auto* popupSlot = reinterpret_cast<HWND*>(page);
        const INT a = ArrowWidth();
        const INT x = GET_X_LPARAM(lParam);
        RECT client{};
        GetClientRect(control->hwnd, &client);
        const INT width = client.right - client.left;
        // A press between the end buttons is not handled here. With a width of 200 and arrows of
        // 17, x up to 17 is the left button and x from 183 the right.
        if (x > a && x < width - a)
            return 0;
        bool left = x <= a;
        RECT frame{};
        // A popup is placed in screen coordinates, whereas the press came in client coordinates.
        GetWindowRect(control->hwnd, &frame);
        const INT height = frame.bottom - frame.top;
        const INT at = left ? frame.left : frame.right - a;
        HWND owner = nullptr;
        std::span<PageRecord> pages(ctx->pages.first, ctx->pages.count);
        if (const PageRecord* current = StgFindPage(pages, UiPageFromNumber(ctx->pageId));
            current != nullptr)
            owner = current->hwnd;
        HWND popup = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, at, frame.top, a, height, owner,
                                     nullptr, ctx->resourceDll, nullptr);
        // Stored even when creation failed, so the caller does not keep an old handle. Nothing
        // here destroys the popup; this slot is how its handle gets out.
        if (popupSlot != nullptr)
            *popupSlot = popup;
        if (popup == nullptr)
            return 0;
        // Shown without activation, so the property sheet stays the active window.
        ShowWindow(popup, SW_SHOWNOACTIVATE);
        // Swapped only after the popup has been placed: from here on the flag chooses the sign,
        // minus or plus, and no longer the side.
        if (IsReversed(ctx, control))
            left = !left;
        HDC dc = GetDC(popup);
        if (dc != nullptr) {
            const RECT face{0, 0, a, height};
            UiPaintOwnerButton(ctx, nullptr, control, nullptr, dc, &face, kButtonStyle3d, TRUE,
                               TRUE);
            const INT middleY = height / 2;
            const RECT bar{4, middleY - 1, a - 4, middleY + 1};
            UiFillSolidRect(dc, &bar, RGB(0, 0, 0));
            if (!left) {
                const INT middleX = a / 2;
                const RECT upright{middleX - 1, 4, middleX + 1, height - 4};
                UiFillSolidRect(dc, &upright, RGB(0, 0, 0));
            }
            ReleaseDC(popup, dc);
        }
        // The face was drawn directly, so the pending paint is cancelled; otherwise the static
        // control would draw itself over it.
        ValidateRect(popup, nullptr);
        return 0;
    }
    return 0;
}

// Paints from the back to the front: track, end buttons, handle. Position and range come from the
// scroll bar itself, so they must be up to date before the call.
void UiPaintSlider(SettingContext* ctx, PageRecord* page, ControlRecord* control, BOOL reversed) {
    if (control == nullptr || control->hwnd == nullptr)
        return;
    const bool focused = GetFocus() == control->hwnd;
    HDC dc = UiGetDrawDc(ctx, control->hwnd);
    if (dc == nullptr)
        return;
    INT pos = static_cast<INT>(SendMessageW(control->hwnd, SBM_GETPOS, 0, 0));
    INT low = 0;
    INT high = 0;
    Range(control->hwnd, &low, &high);
    const INT span = high - low;
    pos -= low;
    // An empty range would divide by zero below. The drawing context is already held, so it is
    // released before leaving.
    if (span == 0) {
        UiReleaseDrawDc(ctx, control->hwnd, dc);
        return;
    }
    RECT client{};
    GetClientRect(control->hwnd, &client);
    const INT a = ArrowWidth();
    const LONG l = client.left;
    const LONG t = client.top;
    const LONG r = client.right;
    const LONG b = client.bottom;
    // The handle's left edge can move over the width less three button widths. With a client from
    // 0 to 200 and buttons of 17, travel is 149. Position 50 of 200 puts the handle at 17 + 37 =
    // 54, and position 200 at 166, so its right edge meets the right button at 183. The product is
    // formed in 64 bits so that a large range cannot overflow it.
    const INT travel = (r - a) - (l + a) - a;
    const LONG thumb = l + a + static_cast<LONG>(static_cast<long long>(travel) * pos / span);

    SliderData data;
    // The read comes first because it also fills in the bitmap number used below. A palette
    // display gets the groove even when a picture is named.
    const bool picturedTrack = ReadSliderData(control, &data) && !UiIsPaletteDisplay();
    if (!picturedTrack) {
        // A track without a picture of its own is a sunken groove along its
        // middle, so that the handle is seen to slide along something.
        RECT groove{l + a, (t + b) / 2 - kGrooveHalf, r - a, (t + b) / 2 + kGrooveHalf};
        DrawEdge(dc, &groove, EDGE_SUNKEN, BF_RECT);
    }
    if (picturedTrack) {
        UiBeginPictureComposition(ctx);
        BITMAP info{};
        // Loaded only to learn its size, then deleted; the drawing below goes by the number. If
        // loading fails, the zeroed size gives an empty image rectangle.
        HBITMAP bitmap = UiLoadBitmap(ctx, data.bitmap);
        if (bitmap != nullptr) {
            GetObjectW(bitmap, sizeof info, &info);
            DeleteObject(bitmap);
        }
        const RECT image{l + a, t, l + a + info.bmWidth, t + info.bmHeight};
        UiDrawImage(ctx, page, control, dc, &image, 0, 0,
                    reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(data.bitmap)), 2, FALSE);
        const RECT track{l + a, t, r - a, b};
        UiEndPictureComposition(ctx, control->hwnd, &track);
    }

    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    const RECT leftFace{l, t, l + a, b};
    UiPaintOwnerButton(ctx, page, control, nullptr, dc, &leftFace, kButtonStyle3d, FALSE, FALSE);
    // The left button shows minus and the right plus; a reversed slider swaps them, matching the
    // swapped values.
    PaintSign(dc, leftFace, reversed != FALSE, ink, 3);
    const RECT rightFace{r - a, t, r, b};
    UiPaintOwnerButton(ctx, page, control, nullptr, dc, &rightFace, kButtonStyle3d, FALSE, FALSE);
    PaintSign(dc, rightFace, reversed == FALSE, ink, 3);
    // Drawn last so that it lies over the track. Focus is shown on the handle alone.
    const RECT thumbFace{thumb, t, thumb + a, b};
    UiPaintOwnerButton(ctx, page, control, nullptr, dc, &thumbFace, kButtonStyle3d,
                       focused ? TRUE : FALSE, focused ? TRUE : FALSE);
    UiReleaseDrawDc(ctx, control->hwnd, dc);
}

// Unlike UiFillSlider, this sets the position as well as the range. The range goes first, since a
// trackbar holds its position within its range.
LRESULT UiFillTrackBar(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    NumericRecord option{};
    INT low = 0;
    INT high = kDefaultSliderMax;
    if (UiNumericOption(control, &option)) {
        low = option.minimum;
        high = option.maximum;
    }
    // Each end keeps its low 16 bits.
    SendMessageW(control->hwnd, TBM_SETRANGE, FALSE,
                 static_cast<LPARAM>((static_cast<DWORD>(low) & 0xFFFF) |
                                     ((static_cast<DWORD>(high) & 0xFFFF) << 16)));
    SendMessageW(control->hwnd, TBM_SETPOS, TRUE, StgReadOption(ctx, control->item));
    return 1;
}

// Passes the stored number on as it is, with no unit conversion, reversal or greying.
LRESULT UiRefreshTrackBar(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    SendMessageW(control->hwnd, TBM_SETPOS, TRUE, StgReadOption(ctx, control->item));
    return 0;
}

// Unlike the scroll bars, a trackbar moves its own handle before it notifies, so the scroll code
// need not be examined: the new position is simply read back and stored.
LRESULT UiTrackBarMessage(SettingContext* ctx, PageRecord*, ControlRecord* control, UINT message,
                          WPARAM, LPARAM lParam) {
    if (message != WM_HSCROLL || control->hwnd == nullptr ||
        reinterpret_cast<HWND>(lParam) != control->hwnd || control->item == nullptr)
        return 0;
    StgWriteOption(ctx, control->item, SendMessageW(control->hwnd, TBM_GETPOS, 0, 0));
    return 1;
}
