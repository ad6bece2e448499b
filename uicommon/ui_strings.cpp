// Strings of the language resource module, their live decorations and the
// number-to-text routine of the interface.
#include "uicommon/ui_strings.h"

#include "modules/custom_size.h"
#include "modules/fm_table.h"
#include "settings/fm_events.h"

#include "platform/resources/module_resource.h"
#include "settings/decimal_comma.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/text_convert.h"
#include "settings/units.h"

#include <cstdio>
#include <optional>

namespace {

// Decoration kinds of the table.
enum DecorationKind : DWORD {
    kAppendItemText = 1,
    kSizes = 2,
    kUnitName = 3,
    kModuleText = 4,
    kRangeFormat = 5,
    kCustomMediaName = 6, // behind build switch 12, which this build leaves off
};

// A run of the decoration table: `count` string ids from `firstString`,
// paired with the run of `items` (empty: none), the n-th string with the
// n-th item.
struct DecorationRun {
    DWORD firstString;
    DWORD count;
    std::optional<SettingItemRun> items;
    DecorationKind kind;
};

constexpr SettingItemRun kPostTrayNames{SettingItem::wdmPrintPostTray1Name,
                                        SettingItem::wdmPrintPostTray9Name};
constexpr SettingItemRun kCustomMediaNames{SettingItem::wdmCustomMedia1Name,
                                           SettingItem::wdmCustomMedia16Name};

// The decoration table (79 records), in search order.  The custom sizes
// read their slot by the string's place in the run, not by an item.
constexpr DecorationRun kDecorations[] = {
    {29, 9, kPostTrayNames, kAppendItemText},
    {813, 9, kPostTrayNames, kAppendItemText},
    {50017, 9, kPostTrayNames, kAppendItemText},
    {109, 10, std::nullopt, kSizes},      // custom-size slots 1 to 10
    {752, 1, std::nullopt, kSizes},       // zdmPaperFreeSizeWidth/Length
    {13379, 1, std::nullopt, kSizes},     //
    {753, 1, std::nullopt, kSizes},       // zdmPrintFreeSizeWidth/Length
    {13383, 1, std::nullopt, kSizes},     //
    {153, 2, std::nullopt, kUnitName},    //
    {565, 16, std::nullopt, kModuleText}, // colour-profile names
    {13273, 4, std::nullopt, kRangeFormat},
    {13708, 16, kCustomMediaNames, kCustomMediaName}};
static_assert([] {
    DWORD n = 0;
    for (const DecorationRun& run : kDecorations) {
        n += run.count;
    }
    return n;
}() == 79);
// A run that pairs items pairs each of its strings with one.
static_assert([] {
    for (const DecorationRun& run : kDecorations) {
        if (run.items && ItemRunLength(*run.items) != static_cast<int>(run.count)) {
            return false;
        }
    }
    return true;
}());

constexpr INT kUnitChars = 16;
constexpr DWORD kItemTextChars = 4096;
constexpr DWORD kFreeSizePage = PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE);
constexpr DWORD kPaperFreeSizePage = PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT);

// Item ids the decorations read.
constexpr SettingItem kPaperFreeSizeWidth = SettingItem::zdmPaperFreeSizeWidth,
                      kPaperFreeSizeLength = SettingItem::zdmPaperFreeSizeLength;
constexpr SettingItem kPaperFreeSizeTray = SettingItem::zdmPaperFreeSizeTray,
                      kPaperFreeSizeOrient = SettingItem::zdmPaperFreeSizeOrient;
constexpr SettingItem kPrintFreeSizeWidth = SettingItem::zdmPrintFreeSizeWidth,
                      kPrintFreeSizeLength = SettingItem::zdmPrintFreeSizeLength;
constexpr SettingItem kPrintFreeSizeTray = SettingItem::zdmPrintFreeSizeTray,
                      kPrintFreeSizeOrient = SettingItem::zdmPrintFreeSizeOrient;
constexpr SettingItem kFreeSizeTray = SettingItem::wdmFreeSizeTray,
                      kFreeSizeOrient = SettingItem::wdmFreeSizeOrient;

UiFreeSizeRangeHook gFreeSizeRange = nullptr;

BOOL FreeSizeRange(SettingContext* ctx, INT tray, INT orientation, INT* maximum, INT* minimum,
                   INT dimension) {
    return gFreeSizeRange != nullptr
               ? gFreeSizeRange(ctx, tray, orientation, maximum, minimum, dimension)
               : FmGetFreeSizeRange(ctx, tray, orientation, maximum, minimum, dimension);
}

// Appends text to the terminated buffer, cut to its capacity.
void Append(WCHAR* buffer, INT capacity, const WCHAR* text) {
    INT n = 0;
    while (n < capacity && buffer[n] != 0) {
        ++n;
    }
    for (; text != nullptr && *text != 0 && n < capacity - 1; ++text) {
        buffer[n++] = *text;
    }
    if (n < capacity) {
        buffer[n] = 0;
    }
}

void AppendAscii(WCHAR* buffer, INT capacity, const char* text) {
    WCHAR wide[64];
    INT i = 0;
    for (; text[i] != 0 && i < 63; ++i) {
        wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    }
    wide[i] = 0;
    Append(buffer, capacity, wide);
}

const DecorationRun* FindDecoration(DWORD stringId, DWORD& index) {
    for (const DecorationRun& run : kDecorations) {
        if (stringId >= run.firstString && stringId < run.firstString + run.count) {
            index = stringId - run.firstString;
            return &run;
        }
    }
    return nullptr;
}

void LoadUnitName(SettingContext* ctx, WCHAR* unit) {
    UiLoadString(ctx, StgIsMetricDisplay(ctx) ? TextId::MetricUnit : TextId::InchUnit, unit,
                 kUnitChars, FALSE);
}

// A width or length clamped into the slot's range when one is known.
LONG Clamped(SettingContext* ctx, const FreeSizeSlot& slot, LONG value, INT dimension) {
    INT maximum = 0;
    INT minimum = 0;
    if (FreeSizeRange(ctx, slot.tray, slot.orientation, &maximum, &minimum, dimension)) {
        if (value > maximum) {
            return maximum;
        }
        if (value < minimum) {
            return minimum;
        }
    }
    return value;
}

void DecorateSizes(SettingContext* ctx, DWORD stringId, DWORD slotIndex, WCHAR* buffer,
                   INT capacity) {
    DWORD width = 0;
    DWORD length = 0;
    if (stringId >= 109 && stringId <= 118) {
        const FreeSizeSlot& slot = ctx->work->freeSizeSlots[slotIndex];
        StgAnsiToWideN(buffer, capacity < 65 ? capacity : 65, slot.userName,
                       static_cast<INT>(sizeof slot.userName));
        width = StgItemToDisplay(ctx, Clamped(ctx, slot, slot.width, 0));
        length = StgItemToDisplay(ctx, Clamped(ctx, slot, slot.length, 1));
    } else {
        const bool paper = stringId == 752 || stringId == 13379;
        width = StgItemToDisplay(ctx, static_cast<LONG>(StgGetItemOption(
                                          ctx, paper ? kPaperFreeSizeWidth : kPrintFreeSizeWidth)));
        length =
            StgItemToDisplay(ctx, static_cast<LONG>(StgGetItemOption(
                                      ctx, paper ? kPaperFreeSizeLength : kPrintFreeSizeLength)));
    }
    // the name and its size read as two words
    INT end = 0;
    while (end < capacity && buffer[end] != 0) {
        ++end;
    }
    if (end > 0 && buffer[end - 1] != u' ') {
        Append(buffer, capacity, u" ");
    }
    char sizes[96];
    if (StgIsMetricDisplay(ctx)) {
        std::snprintf(sizes, sizeof sizes, "(%lu.%01lu x %lu.%01lu", width / 10ul, width % 10ul,
                      length / 10ul, length % 10ul);
    } else {
        std::snprintf(sizes, sizeof sizes, "(%lu.%02lu x %lu.%02lu", width / 100ul, width % 100ul,
                      length / 100ul, length % 100ul);
    }
    AppendAscii(buffer, capacity, sizes);
    WCHAR unit[kUnitChars];
    LoadUnitName(ctx, unit);
    Append(buffer, capacity, unit);
    Append(buffer, capacity, u")");
    // StgCommaDecimals stops at the last '(': a point in the size's name stays.
    if (StgUsesCommaDecimal(ctx)) {
        StgCommaDecimals(buffer);
    }
}

void DecorateRange(SettingContext* ctx, DWORD stringId, WCHAR* buffer, INT capacity) {
    WCHAR format[kTextBufferChars];
    INT n = 0;
    for (; n < capacity && n < static_cast<INT>(kTextBufferChars) - 1 && buffer[n] != 0; ++n) {
        format[n] = buffer[n];
    }
    format[n] = 0;
    const bool metric = StgIsMetricDisplay(ctx) != FALSE;
    std::optional<SettingItem> trayItem;
    std::optional<SettingItem> orientItem;
    if (ctx->pageId == kFreeSizePage) {
        trayItem = kFreeSizeTray;
        orientItem = kFreeSizeOrient;
    } else if (ctx->pageId == kPaperFreeSizePage) {
        const bool paper = StgGetItem(ctx, SettingItem::wdmInputFreeSizeType) == 1;
        trayItem = paper ? kPaperFreeSizeTray : kPrintFreeSizeTray;
        orientItem = paper ? kPaperFreeSizeOrient : kPrintFreeSizeOrient;
    }
    WCHAR low[32] = u"0";
    WCHAR high[32] = u"0";
    if (!trayItem || !orientItem) {
        if (!metric) {
            Append(low, 32, u".00");
            Append(high, 32, u".00");
        }
    } else {
        const INT dimension = stringId == 13273 || stringId == 13274 ? 1 : 0;
        INT maximum = 0;
        INT minimum = 0;
        FreeSizeRange(ctx, static_cast<INT>(StgGetItem(ctx, *trayItem)),
                      static_cast<INT>(StgGetItem(ctx, *orientItem)), &maximum, &minimum,
                      dimension);
        const INT divisor = metric ? 10 : 100;
        UiFormatFixedPoint(low, 32, divisor, static_cast<LONG>(StgItemToDisplay(ctx, minimum)),
                           ctx);
        UiFormatFixedPoint(high, 32, divisor, static_cast<LONG>(StgItemToDisplay(ctx, maximum)),
                           ctx);
        if (metric) {
            // 210.0 shows as 210.
            for (WCHAR* text : {low, high}) {
                INT len = 0;
                while (text[len] != 0) {
                    ++len;
                }
                if (len >= 2 && text[len - 1] == u'0') {
                    text[len - 2] = 0;
                }
            }
        }
    }
    const UiFormatArg args[2] = {{low, 0}, {high, 0}};
    UiFormatText(buffer, static_cast<std::size_t>(capacity), format, args, 2);
}

} // namespace

void UiSetFreeSizeRangeHook(UiFreeSizeRangeHook hook) {
    gFreeSizeRange = hook;
}

void UiLoadString(SettingContext* ctx, std::optional<TextId> stringId, WCHAR* buffer, INT capacity,
                  BOOL decorate) {
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    buffer[0] = 0;
    HMODULE module = UiGetLanguageResources(ctx);
    if (module == nullptr || !stringId) {
        return;
    }
    LoadStringW(module, TextNumber(*stringId), buffer, capacity);
    if (decorate) {
        UiDecorateString(ctx, *stringId, buffer, capacity);
    }
}

void UiDecorateString(SettingContext* ctx, TextId id, WCHAR* buffer, INT capacity) {
    // The decoration table and the module event go by the id's number.
    const DWORD stringId = TextNumber(id);
    DWORD index = 0;
    const DecorationRun* run = FindDecoration(stringId, index);
    if (run == nullptr || ctx == nullptr || ctx->work == nullptr || buffer == nullptr ||
        capacity <= 0) {
        return;
    }
    switch (run->kind) {
    case kAppendItemText: {
        // The item's text is at most its storage size in characters.
        static thread_local WCHAR text[kItemTextChars];
        text[0] = 0;
        const std::optional<SettingItem> item =
            run->items ? SettingItemAt(*run->items, static_cast<int>(index)) : std::nullopt;
        const ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        if (record != nullptr && StgDescriptorSize(StgItemDescriptor(record)) <= kItemTextChars) {
            StgGetItemText(ctx, record, text);
        }
        Append(buffer, capacity, u":");
        Append(buffer, capacity, text);
        return;
    }
    case kSizes:
        DecorateSizes(ctx, stringId, index, buffer, capacity);
        return;
    case kUnitName: {
        WCHAR unit[kUnitChars];
        LoadUnitName(ctx, unit);
        buffer[0] = 0;
        Append(buffer, capacity, unit);
        return;
    }
    case kModuleText: {
        FmDecorateStringArgs event{stringId, buffer};
        FmRaiseModuleEvent(ctx, kFmEventDecorateString, &event);
        return;
    }
    case kRangeFormat:
        DecorateRange(ctx, stringId, buffer, capacity);
        return;
    case kCustomMediaName:
        return;
    }
}

void UiFormatFixedPoint(WCHAR* buffer, INT capacity, INT divisor, LONG value, SettingContext* ctx) {
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    INT decimals = 0;
    long long scale = 1;
    while (divisor > 1) {
        ++decimals;
        divisor /= 10;
        scale *= 10;
    }
    char text[48];
    // The sign is written apart, so that -5 tenths reads "-0.5".
    const long long v = value;
    const unsigned long long magnitude =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    if (decimals >= 1 && decimals <= 4) {
        static constexpr const char* kFormats[4] = {"%s%llu.%01llu", "%s%llu.%02llu",
                                                    "%s%llu.%03llu", "%s%llu.%04llu"};
        std::snprintf(text, sizeof text, kFormats[decimals - 1], v < 0 ? "-" : "",
                      magnitude / static_cast<unsigned long long>(scale),
                      magnitude % static_cast<unsigned long long>(scale));
    } else {
        std::snprintf(text, sizeof text, "%lld", v);
    }
    buffer[0] = 0;
    AppendAscii(buffer, capacity, text);
    if (StgUsesCommaDecimal(ctx)) {
        StgCommaDecimals(buffer);
    }
}
