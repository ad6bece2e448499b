// Numeric edits: a number, a fixed-point value or a length in the display
// unit with its suffix; every keystroke is checked and written, the text is
// put into normal form when the edit loses the focus.

#include "modules/custom_size.h"
#include "modules/fm_table.h"
#include "settings/decimal_comma.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "ui/ui_control_change.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_control_kind_handlers.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_numeric_option.h"
#include "uicommon/ui_strings.h"

#include <cstdint>

namespace {

constexpr INT kSuffixChars = 16;
constexpr INT kDefaultNumericLimit = 6;
// The largest lengths in 0.1 mm and 0.01 inch units whose 1/1200-inch value
// fits in 31 bits, as whole millimetres and inches.
constexpr LONG kMetricLengthLimit = 45455070;
constexpr LONG kInchLengthLimit = 1789569;
constexpr WORD kFreeSizePage = PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE);
constexpr WORD kFreeSizePage2 = PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT);

INT Length(const WCHAR* text) {
    INT n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

bool Same(const WCHAR* a, const WCHAR* b) {
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

void Suffix(SettingContext* ctx, const NumericRecord& option, WCHAR* out) {
    out[0] = 0;
    if (option.unitLabel != 0)
        UiLoadString(ctx, TextIdFromNumber(option.unitLabel), out, kSuffixChars, TRUE);
}

// The value text of d at the scale, followed by the suffix, within capacity.
void FormatWithSuffix(SettingContext* ctx, const NumericRecord& option, INT scale, LONG value,
                      WCHAR* out, INT capacity) {
    UiFormatFixedPoint(out, capacity, scale, value, ctx);
    WCHAR suffix[kSuffixChars] = {};
    Suffix(ctx, option, suffix);
    INT n = Length(out);
    for (INT i = 0; suffix[i] != 0 && n < capacity - 1; ++i)
        out[n++] = suffix[i];
    out[n] = 0;
}

LONG Raise(SettingContext* ctx, DWORD event, ControlRecord* control, INT value) {
    // Room for every slot of the largest of these records (event 51).
    FmInchCompareArgs record{control, value, {0, 0}};
    FmRaiseModuleEvent(ctx, event, &record);
    return static_cast<LONG>(record.value);
}

void PostBackspace(const ControlRecord* control) {
    PostMessageW(control->hwnd, WM_CHAR, 8, 0);
}

// Whether the item's integer type holds the value.
bool FitsType(DWORD type, LONG value) {
    switch (type) {
    case kValueInt8:
        return value >= -128 && value <= 127;
    case kValueInt16:
        return value >= -32768 && value <= 32767;
    case kValueUInt8:
        return value >= 0 && value <= 255;
    case kValueUInt16:
        return value >= 0 && value <= 65535;
    case kValueUInt32Alt:
    case kValueUInt32:
        return value >= 0;
    default:
        return true;
    }
}

bool HasFocus(const ControlRecord* control) {
    return control->hwnd != nullptr && GetFocus() == control->hwnd;
}

// Whether the control's item holds a value its description's range takes
// (an edit without a range takes any).
bool InStoredRange(SettingContext* ctx, ControlRecord* control) {
    NumericRecord option{};
    if (control->item == nullptr || !UiNumericOption(control, &option))
        return true;
    const LONG_PTR v = StgReadOption(ctx, control->item);
    return v >= option.minimum && v <= option.maximum;
}

} // namespace

LONG UiParseDecimalTextChecked(const WCHAR* text, INT scale, BOOL commaDecimal, BOOL* overflow) {
    if (overflow != nullptr)
        *overflow = FALSE;
    if (text == nullptr)
        return 0;
    INT places = 0;
    for (INT s = scale; s > 1; s /= 10)
        ++places;
    const WCHAR separator = commaDecimal ? u',' : u'.';
    constexpr std::int64_t kLimit = 0x7FFFFFFF;
    std::int64_t value = -1;
    std::int64_t sign = 1;
    bool over = false;
    for (const WCHAR* p = text; *p != 0; ++p) {
        if (*p == u'-') {
            sign = -1;
            continue;
        }
        if (*p < u'0' || *p > u'9')
            continue;
        value = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p) {
            value = value * 10 + (*p - u'0');
            if (value > kLimit) {
                over = true;
                break;
            }
        }
        INT missing = places;
        if (!over && *p == separator) {
            ++p;
            for (; missing > 0 && *p >= u'0' && *p <= u'9'; ++p, --missing)
                value = value * 10 + (*p - u'0');
        }
        for (; !over && missing > 0; --missing)
            value *= 10;
        if (value > kLimit)
            over = true;
        break;
    }
    if (over) {
        if (overflow != nullptr)
            *overflow = TRUE;
        return 0;
    }
    if (value < 0)
        return 0;
    return static_cast<LONG>(sign * value);
}

LONG UiParseDecimalText(const WCHAR* text, INT scale, SettingContext* ctx) {
    return UiParseDecimalTextChecked(text, scale, StgUsesCommaDecimal(ctx), nullptr);
}

LRESULT UiFillNumericEdit(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (control->item == nullptr)
        return 0;
    NumericRecord option{};
    INT limit = kDefaultNumericLimit;
    if (UiNumericOption(control, &option)) {
        WCHAR suffix[kSuffixChars] = {};
        Suffix(ctx, option, suffix);
        limit = option.maxChars + Length(suffix);
    }
    SendMessageW(control->hwnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    return 0;
}

LRESULT UiRefreshNumericEdit(SettingContext* ctx, PageRecord*, ControlRecord* control) {
    if (control->item == nullptr || control->hwnd == nullptr)
        return 0;
    WCHAR text[kUiTextChars] = {};
    GetWindowTextW(control->hwnd, text, kUiTextChars);
    NumericRecord option{};
    const bool hasOption = UiNumericOption(control, &option);
    const bool length = UiIsLengthControl(control);
    const INT displayScale = UiLengthScale(ctx);

    LONG parsed = 0;
    if (length) {
        parsed = UiToItem(ctx, UiParseDecimalText(text, displayScale, ctx));
        if (UiItemJustChanged(StgFindItem(ctx, kDspUnitItem)))
            text[0] = 0;
    } else {
        parsed = UiParseDecimalText(text, hasOption ? option.scale : 0, ctx);
    }

    LONG_PTR current = StgReadOption(ctx, control->item);
    const LONG shown = Raise(ctx, kEventNumericShow, control, 0);
    if (shown != 0)
        current = length ? UiToItem(ctx, shown) : shown;

    bool same = false;
    if (length && !StgIsMetricDisplay(ctx) && Raise(ctx, kEventInchCompare, control, 0) != 0)
        same = UiParseDecimalText(text, 100, ctx) == UiToDisplay(ctx, current);

    const bool focused = HasFocus(control);
    if ((text[0] != 0 || focused) && (!UiItemJustChanged(control->item) || focused) &&
        (parsed == current || same))
        return 0;

    LONG_PTR v = current;
    LONG d = 0;
    if (length && hasOption) {
        if (text[0] == 0 && !UiIsControlHidden(control->state)) {
            LONG_PTR forced = v;
            if (forced > option.maximum)
                forced = option.maximum;
            if (forced < option.minimum)
                forced = option.minimum;
            if (forced != v) {
                v = forced;
                StgWriteOption(ctx, control->item, v);
            }
        }
        d = UiToDisplay(ctx, v);
        LONG lo = 0;
        LONG hi = 0;
        if (FmGetFreeSizeRangeInUnits(ctx, nullptr, control, &lo, &hi)) {
            if (v <= option.maximum && d > hi)
                d = hi;
            if (v >= option.minimum && d < lo)
                d = lo;
        }
    }

    WCHAR next[kUiTextChars] = {};
    if (hasOption) {
        if (length)
            FormatWithSuffix(ctx, option, displayScale, d, next, kUiTextChars);
        else
            FormatWithSuffix(ctx, option, option.scale, static_cast<LONG>(v), next, kUiTextChars);
    } else if (length) {
        UiFormatFixedPoint(next, kUiTextChars, displayScale, UiToDisplay(ctx, v), ctx);
    } else {
        UiFormatFixedPoint(next, kUiTextChars, 1, static_cast<LONG>(v), ctx);
    }
    WCHAR now[kUiTextChars] = {};
    GetWindowTextW(control->hwnd, now, kUiTextChars);
    if (!Same(now, next))
        SetWindowTextW(control->hwnd, next);
    return 0;
}

LRESULT UiNumericEditCommand(SettingContext* ctx, PageRecord*, ControlRecord* control,
                             WPARAM wParam, LPARAM lParam) {
    if (UiIsControlHidden(control->state))
        return 0;
    const WORD code = UiGetNotifyCode(wParam, lParam);
    NumericRecord option{};
    const bool hasOption = UiNumericOption(control, &option);
    if (code == EN_CHANGE && control->item != nullptr) {
        const DWORD type = UiItemType(control->item);
        if (!StgIsIntegerType(type))
            return 1;
        WCHAR text[kUiTextChars] = {};
        GetWindowTextW(control->hwnd, text, kUiTextChars);
        const BOOL comma = StgUsesCommaDecimal(ctx);
        const bool length = UiIsLengthControl(control);
        BOOL overflow = FALSE;
        LONG typed = 0;
        LONG v = 0;
        if (length) {
            const INT scale = UiLengthScale(ctx);
            typed = UiParseDecimalTextChecked(text, scale, comma, &overflow);
            v = typed < 0 ? typed : UiToItem(ctx, typed);
        } else {
            typed = UiParseDecimalTextChecked(text, hasOption ? option.scale : 0, comma, &overflow);
            v = typed;
        }
        // A value the item's type cannot hold is undone, never wrapped.
        if (!FitsType(type, v) || (length && v < 0)) {
            PostBackspace(control);
            return 0;
        }
        if (length) {
            BOOL wholeOverflow = FALSE;
            const LONG whole = UiParseDecimalTextChecked(text, 0, comma, &wholeOverflow);
            const LONG limit = StgIsMetricDisplay(ctx) ? kMetricLengthLimit : kInchLengthLimit;
            if (overflow || wholeOverflow || whole > limit) {
                PostBackspace(control);
                return 0;
            }
            if (typed == UiToDisplay(ctx, StgReadOption(ctx, control->item)))
                return 0;
        }
        if (v == StgReadOption(ctx, control->item))
            return 0;
        Raise(ctx, kEventNumericTyped, control, typed);
        StgWriteOption(ctx, control->item, v);
        return 1;
    }
    if (code == EN_UPDATE && hasOption) {
        INT limit = option.maxChars;
        if (option.unitLabel != 0) {
            WCHAR suffix[kSuffixChars] = {};
            Suffix(ctx, option, suffix);
            WCHAR text[kUiTextChars] = {};
            const INT n = GetWindowTextW(control->hwnd, text, kUiTextChars);
            const INT s = Length(suffix);
            if (s > 0 && n >= s && Same(text + n - s, suffix))
                limit += s;
        }
        SendMessageW(control->hwnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    }
    return 0;
}

LRESULT UiNumericEditMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM, LPARAM) {
    if (message != WM_KILLFOCUS)
        return 0;
    // Leaving an edit nobody typed into changes nothing: the value it shows
    // may be a rounded form of the stored one (a length in another unit),
    // and reading it back would store the rounding.
    if (control->hwnd != nullptr && SendMessageW(control->hwnd, EM_GETMODIFY, 0, 0) == FALSE &&
        InStoredRange(ctx, control))
        return 0;
    NumericRecord option{};
    const bool hasOption = UiNumericOption(control, &option);
    const bool length = UiIsLengthControl(control);
    const INT displayScale = UiLengthScale(ctx);
    if (hasOption && control->item != nullptr) {
        WCHAR text[kUiTextChars] = {};
        GetWindowTextW(control->hwnd, text, kUiTextChars);
        const LONG_PTR option0 = StgReadOption(ctx, control->item);
        LONG_PTR v = 0;
        if (length) {
            WCHAR shown[32] = {};
            FormatWithSuffix(ctx, option, displayScale, UiToDisplay(ctx, option0), shown, 32);
            v = Same(text, shown) ? option0
                                  : UiToItem(ctx, UiParseDecimalText(text, displayScale, ctx));
        } else {
            v = UiParseDecimalText(text, option.scale, ctx);
        }
        LONG_PTR current = option0;
        const LONG answered = Raise(ctx, kEventNumericLeaving, control, 0);
        if (answered != 0)
            current = length ? UiToItem(ctx, answered) : answered;
        if (current != v) {
            if (answered != 0)
                Raise(ctx, kEventNumericForced, control, static_cast<INT>(v));
            StgWriteOption(ctx, control->item, v);
        }
    }
    if (control->item != nullptr)
        UiApplyControlChange(ctx, page, control, StgReadOption(ctx, control->item), 0);
    const bool freeSize =
        page != nullptr && (page->pageId == kFreeSizePage || page->pageId == kFreeSizePage2);
    bool clamped = false;
    if (freeSize && length && hasOption && control->item != nullptr) {
        LONG lo = 0;
        LONG hi = 0;
        if (FmGetFreeSizeRangeInUnits(ctx, nullptr, control, &lo, &hi)) {
            const LONG d = UiToDisplay(ctx, StgReadOption(ctx, control->item));
            if (d < lo || d > hi) {
                const LONG v = UiToItem(ctx, d < lo ? lo : hi);
                Raise(ctx, kEventNumericForced, control, v);
                StgWriteOption(ctx, control->item, v);
            }
        }
    } else if (hasOption && control->item != nullptr) {
        // A number the rules left outside its setting's range would be
        // stored out of range, or thrown back to the default by the next
        // merge: it takes the limit it passed, in stored units, as an
        // emptied length edit does; the page shows it at its next refresh,
        // and the person is told once the focus has moved.
        const LONG_PTR v = StgReadOption(ctx, control->item);
        if (v < option.minimum || v > option.maximum) {
            const LONG_PTR limit = v < option.minimum ? option.minimum : option.maximum;
            Raise(ctx, kEventNumericForced, control, static_cast<INT>(limit));
            StgWriteOption(ctx, control->item, limit);
            clamped = true;
        }
    }
    if (control->item != nullptr) {
        control->item->flags = (control->item->flags & ~kItemChangeMark) | 1;
        InvalidateRect(control->hwnd, nullptr, FALSE);
    }
    if (clamped && page != nullptr && page->hwnd != nullptr) {
        UiPostPagePaint(page);
        PostMessageW(page->hwnd, kUiShowPostedNotice, control->controlId,
                     TextNumber(TextId::NoticeOutOfRange));
    }
    // What was typed is taken: the next visit starts untouched.
    if (control->hwnd != nullptr)
        SendMessageW(control->hwnd, EM_SETMODIFY, FALSE, 0);
    return 0;
}
