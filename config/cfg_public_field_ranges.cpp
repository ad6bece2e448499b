// The ranges of the public device-mode fields a caller may set: what the
// validate and merge steps keep, written down once so that a value set by
// name is refused where the merge would drop it.
#include "config/cfg_public_field_ranges.h"

#include "description/node_queries.h"
#include "settings/context_template.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"

namespace {

constexpr LONG kShortMax = 32767;
constexpr LONG kUserPaper = 256;     // dmPaperSize and dmDefaultSource: the driver's own
constexpr LONG kLastPaperCode = 118; // the highest predefined paper code
constexpr LONG kLastSourceCode = 15; // the highest predefined source code

// One field's range; a model slot pair in place of low and high for the
// fields a Numeric node may govern.
struct RangeRow {
    DWORD item;
    LONG low, high;
    LONG secondLow, secondHigh;
    bool extraValues;
    INT lowSlot = -1, highSlot = -1;
};

constexpr RangeRow kRanges[] = {
    {ItemId(SettingItem::dmSpecVersion), 0, 0, 1, 0, false, 0, 0},
    {ItemId(SettingItem::dmDriverVersion), 0, 0, 1, 0, false, 1, 1},
    {ItemId(SettingItem::dmSize), 220, 220, 1, 0, false},
    {ItemId(SettingItem::dmDriverExtra), 1016, 1016, 1, 0, false},
    {ItemId(SettingItem::dmOrientation), 1, 2, 1, 0, false},
    {ItemId(SettingItem::dmPaperSize), 1, kLastPaperCode, kUserPaper, kShortMax, false},
    {ItemId(SettingItem::dmPaperLength), 0, kShortMax, 1, 0, false},
    {ItemId(SettingItem::dmPaperWidth), 0, kShortMax, 1, 0, false},
    {ItemId(SettingItem::dmScale), 0, 0, 1, 0, false, static_cast<INT>(kModelSlotScaleMin),
     static_cast<INT>(kModelSlotScaleMax)},
    {ItemId(SettingItem::dmCopies), 0, 0, 1, 0, false, static_cast<INT>(kModelSlotCopiesMin),
     static_cast<INT>(kModelSlotCopiesMax)},
    {ItemId(SettingItem::dmDefaultSource), 1, kLastSourceCode, kUserPaper, kShortMax, true},
    {ItemId(SettingItem::dmPrintQuality), -4, -1, 1, kShortMax, false},
    {ItemId(SettingItem::dmColor), 1, 2, 1, 0, false},
    {ItemId(SettingItem::dmDuplex), 1, 3, 1, 0, false},
    {ItemId(SettingItem::dmYResolution), 1, kShortMax, 1, 0, false},
    {ItemId(SettingItem::dmTTOption), 1, 4, 1, 0, false},
    {ItemId(SettingItem::dmCollate), 0, 1, 1, 0, false},
    {ItemId(SettingItem::dmICMMethod), 1, 4, 1, 0, true},
    {ItemId(SettingItem::dmICMIntent), 1, 2, 1, 0, true},
    {ItemId(SettingItem::dmMediaType), 1, 3, 1, 0, true},
    {ItemId(SettingItem::dmDitherType), 1, 4, 10, 10, true},
};

LONG ModelSlotValue(SettingContext* ctx, INT slot) {
    const ModelSlot* model = ctx != nullptr ? StgModelSlots(ctx) : nullptr;
    if (model == nullptr) {
        model = StgGetModelTemplate();
    }
    return slot >= 0 && slot < kModelSlotCount ? static_cast<LONG>(model[slot].number) : 0;
}

} // namespace

BOOL StgGetPublicFieldRange(SettingContext* ctx, DWORD item, StgPublicFieldRange* range) {
    for (const RangeRow& row : kRanges) {
        if (row.item != item) {
            continue;
        }
        StgPublicFieldRange r;
        r.item = item;
        r.low = row.low;
        r.high = row.high;
        r.secondLow = row.secondLow;
        r.secondHigh = row.secondHigh;
        r.extraValues = row.extraValues;
        if (row.lowSlot >= 0) {
            r.low = ModelSlotValue(ctx, row.lowSlot);
            r.high = ModelSlotValue(ctx, row.highSlot);
            const ItemNode* node = ctx != nullptr ? DscFindEffectiveItemNode(ctx, item) : nullptr;
            INT minimum = 0;
            INT maximum = 0;
            if ((item == ItemId(SettingItem::dmScale) || item == ItemId(SettingItem::dmCopies)) &&
                (DscGetNodeTypeWord(node) & ~kDscTypeFlagBits) == kDscTypeNumeric &&
                DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum)) {
                r.low = minimum;
                r.high = maximum;
            }
        }
        if (range != nullptr) {
            *range = r;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL StgIsInPublicFieldRange(SettingContext* ctx, DWORD item, LONG_PTR value) {
    StgPublicFieldRange r;
    if (!StgGetPublicFieldRange(ctx, item, &r)) {
        return TRUE;
    }
    const bool in =
        (value >= r.low && value <= r.high) ||
        (r.secondLow <= r.secondHigh && value >= r.secondLow && value <= r.secondHigh) ||
        (r.extraValues && StgIsExtraAllowedValue(item, static_cast<std::int32_t>(value)));
    return in ? TRUE : FALSE;
}
