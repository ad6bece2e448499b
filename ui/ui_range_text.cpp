// Range texts of the length edits: their minimum and maximum follow the
// display unit as the edits do.
#include "ui/ui_range_text.h"

#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_numeric_option.h"
#include "uicommon/ui_strings.h"

#include <span>

namespace {

constexpr INT kNumberChars = 32;
constexpr INT kUnitChars = 16;
constexpr INT kRangeTextChars = 128;

// Range text -> its edit: the margins, the duplex margins, the creep, and
// the length and width of the custom paper sizes (the millimetre edit of
// the custom-size dialog, the first size of the custom-size input).
struct RangeRow {
    WORD text;
    WORD edit;
};
constexpr RangeRow kRanges[] = {{2506, 2396}, {2607, 2605}, {2508, 2352}, {2509, 2355},
                                {3189, 3187}, {3193, 3191}, {2222, 2220}, {2226, 2224},
                                {2710, 2682}, {2711, 2689}};

// A length in the display unit: whole millimetres without their ".0".
void FormatLength(SettingContext* ctx, INT value, WCHAR* out) {
    UiFormatFixedPoint(out, kNumberChars, UiLengthScale(ctx), UiToDisplay(ctx, value), ctx);
    if (StgIsMetricDisplay(ctx)) {
        INT n = lstrlenW(out);
        if (n >= 2 && out[n - 1] == u'0' && (out[n - 2] == u'.' || out[n - 2] == u',')) {
            out[n - 2] = 0;
        }
    }
}

} // namespace

WORD UiRangeTextEdit(UiControl text) {
    for (const RangeRow& row : kRanges) {
        if (row.text == ControlId(text)) {
            return row.edit;
        }
    }
    return 0;
}

BOOL UiFormatRangeText(SettingContext* ctx, const ControlRecord* edit, WCHAR* buffer,
                       INT capacity) {
    NumericRecord range{};
    if (ctx == nullptr || buffer == nullptr || capacity <= 0 || edit == nullptr ||
        !UiIsLengthControl(edit) || !UiNumericOption(edit, &range)) {
        return FALSE;
    }
    WCHAR low[kNumberChars]{};
    WCHAR high[kNumberChars]{};
    FormatLength(ctx, range.minimum, low);
    FormatLength(ctx, range.maximum, high);
    WCHAR unit[kUnitChars]{};
    // Decorated: the display unit's name.
    UiLoadString(ctx, TextId::MetricUnit, unit, kUnitChars, TRUE);
    WCHAR format[kRangeTextChars]{};
    UiLoadString(ctx, TextId::RangeTextFormat, format, kRangeTextChars, FALSE);
    if (format[0] == 0) {
        return FALSE;
    }
    const UiFormatArg args[3] = {{low, 0}, {high, 0}, {unit, 0}};
    UiFormatText(buffer, static_cast<std::size_t>(capacity), format, args, 3);
    return TRUE;
}

void UiRefreshRangeTexts(SettingContext* ctx, PageRecord* page) {
    if (ctx == nullptr || page == nullptr || page->hwnd == nullptr || ctx->pages.first == nullptr) {
        return;
    }
    const std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    for (const RangeRow& row : kRanges) {
        const ControlRecord* text = StgFindControl(pages, page, UiControlFromNumber(row.text));
        const ControlRecord* edit = StgFindControl(pages, page, UiControlFromNumber(row.edit));
        if (text == nullptr || text->hwnd == nullptr) {
            continue;
        }
        // An edit without a range of its own tells none: no text rather
        // than the template's in another unit.
        WCHAR wanted[kRangeTextChars]{};
        UiFormatRangeText(ctx, edit, wanted, kRangeTextChars);
        WCHAR shown[kRangeTextChars]{};
        GetWindowTextW(text->hwnd, shown, kRangeTextChars);
        if (lstrcmpW(shown, wanted) != 0) {
            SetWindowTextW(text->hwnd, wanted);
        }
    }
}
