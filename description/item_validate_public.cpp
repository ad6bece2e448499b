// The public-value tests of the public device-mode fields, the small value
// tests and the small getters of validation.
#include "description/item_validate.h"
#include "settings/custom_size_limits.h"
#include "settings/item_ids.h"
#include "settings/public_devmode.h"

#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/predicates_model.h"
#include "settings/vocab_lookup.h"

namespace {

constexpr LONG_PTR kSameAsSourcePaper = 1024;

LONG_PTR Short(LONG_PTR value) {
    return static_cast<SHORT>(value);
}

LONG_PTR Long(LONG_PTR value) {
    return static_cast<INT>(value);
}

// The description's answer where it governs the field, else the built-in
// rule.
template <typename Rule>
BOOL PublicTest(SettingItem item, LONG_PTR value, SettingContext* ctx, Rule rule) {
    const INT r = StgIsItemValueAllowedPlain(item, value, ctx);
    if (r == 0 || r == 1) {
        return r;
    }
    return rule() ? TRUE : FALSE;
}

bool InRange(LONG_PTR value, LONG_PTR low, LONG_PTR high) {
    return value >= low && value <= high;
}

LONG_PTR CustomSlotOf(SettingContext* ctx, SettingItem item) {
    const LONG_PTR paper = StgGetItem(ctx, item);
    if (paper < 384 || paper > 393) {
        return -1;
    }
    return StgGetFreeSizeSlot(static_cast<DWORD>(paper));
}

} // namespace

BOOL StgIsDefaultSourceValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Short(value);
    return PublicTest(kPublicDefaultSourceItem, value, ctx, [&] {
        return InRange(v, 1, 15) || StgIsExtraValue(ItemId(kPublicDefaultSourceItem), v);
    });
}

BOOL StgIsOrientationValue(LONG_PTR value, SettingContext* ctx) {
    // Here the description's check repairs a refused stored value.
    const INT r = StgValidateItemPlain(kPublicOrientationItem, value, ctx);
    if (r == 0 || r == 1) {
        return r;
    }
    const LONG_PTR v = Short(value);
    return v == 1 || v == 2 ? TRUE : FALSE;
}

BOOL StgIsPaperSizeValue(LONG_PTR value, SettingContext* ctx) {
    return PublicTest(SettingItem::dmPaperSize, value, ctx, [] { return false; });
}

BOOL StgIsPrintQualityValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Short(value);
    return PublicTest(kPublicPrintQualityItem, value, ctx,
                      [&] { return StgIsExtraValue(ItemId(kPublicPrintQualityItem), v); });
}

BOOL StgIsDuplexValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Short(value);
    return PublicTest(SettingItem::dmDuplex, value, ctx, [&] { return InRange(v, 1, 3); });
}

BOOL StgIsColorValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Short(value);
    return PublicTest(SettingItem::dmColor, value, ctx, [&] { return InRange(v, 1, 2); });
}

BOOL StgIsTTOptionValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Short(value);
    return PublicTest(SettingItem::dmTTOption, value, ctx, [&] { return InRange(v, 1, 4); });
}

BOOL StgIsICMMethodValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Long(value);
    return PublicTest(SettingItem::dmICMMethod, value, ctx, [&] {
        return InRange(v, 1, 4) || StgIsExtraValue(ItemId(SettingItem::dmICMMethod), v);
    });
}

BOOL StgIsICMIntentValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Long(value);
    return PublicTest(SettingItem::dmICMIntent, value, ctx, [&] {
        return InRange(v, 1, 2) || StgIsExtraValue(ItemId(SettingItem::dmICMIntent), v);
    });
}

BOOL StgIsMediaTypeValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Long(value);
    return PublicTest(SettingItem::dmMediaType, value, ctx, [&] {
        return InRange(v, 1, 3) || StgIsExtraValue(ItemId(SettingItem::dmMediaType), v);
    });
}

BOOL StgIsDitherTypeValue(LONG_PTR value, SettingContext* ctx) {
    const LONG_PTR v = Long(value);
    return PublicTest(SettingItem::dmDitherType, value, ctx, [&] {
        return InRange(v, 1, 4) || v == 10 || StgIsExtraValue(ItemId(SettingItem::dmDitherType), v);
    });
}

BOOL StgIsPaperCodeValue(LONG_PTR value, SettingContext*) {
    const LONG_PTR v = Short(value);
    return InRange(v, 1, 118) || StgIsExtraValue(ItemId(SettingItem::dmPaperSize), v) ? TRUE
                                                                                      : FALSE;
}

BOOL StgIsNegativeQuality(LONG_PTR value, SettingContext*) {
    return InRange(Short(value), -4, -1) ? TRUE : FALSE;
}

BOOL StgAcceptAnything(LONG_PTR, SettingContext*) {
    return TRUE;
}

BOOL StgIsSameAsSourcePaper(LONG_PTR value, SettingContext*) {
    return Short(value) == kSameAsSourcePaper ? TRUE : FALSE;
}

BOOL StgIsCustomPaperId(LONG_PTR value, SettingContext*) {
    const LONG_PTR v = Short(value);
    return InRange(v, 384, 393) || v == 448 || v == 256 ? TRUE : FALSE;
}

BOOL StgIsListedCustomPaper(LONG_PTR value, SettingContext* ctx) {
    // The custom-size slot table lists the ten slot codes and the two
    // user-defined papers; every slot counts as listed.
    const LONG_PTR v = Short(value);
    return v != 0 && StgIsCustomPaperId(v, ctx) ? TRUE : FALSE;
}

BOOL StgIsOwnModelCode(LONG_PTR value) {
    return static_cast<DWORD>(value) == StgGetModelCode(StgGetContextTemplate()) ? TRUE : FALSE;
}

LONG_PTR StgGetWatermarkIdIfOn(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::zdmFuncSelectWaterMark) != 0
               ? StgGetItem(ctx, SettingItem::zdmWmID)
               : -1;
}

LONG_PTR StgGetUserMacroSlot(SettingContext* ctx) {
    constexpr LONG_PTR kFirstPlaceOption = 135; // the options of places 0 to 7
    if (StgGetItem(ctx, SettingItem::zdmUseUserMacro) != 1) {
        return -1;
    }
    if (StgGetItem(ctx, SettingItem::zdmUserPrintMacro) == kStgOwnQuality) {
        return kStgOwnQualitySlot;
    }
    const LONG_PTR place =
        StgGetItemOption(ctx, SettingItem::zdmUserPrintMacro) - kFirstPlaceOption;
    return place >= 0 && place < kStgUserPlaces ? place : -1;
}

LONG_PTR StgGetSourceCustomSlot(SettingContext* ctx) {
    return CustomSlotOf(ctx, SettingItem::dmPaperSize);
}

LONG_PTR StgGetOutputCustomSlot(SettingContext* ctx) {
    return CustomSlotOf(ctx, SettingItem::zdmOutPaperSize);
}
