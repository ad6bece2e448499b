// The built-in validators of the private items that have no description
// link.  The table that names each item's validator and default is
// generated from settings/data/validators.tsv.
#include "description/item_validate.h"
#include "settings/item_ids.h"

#include "settings/item_access.h"
#include "settings/language.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"

namespace {

constexpr DWORD kMarginTenthMm = 500; // 50 mm

LONG_PTR SlotValue(SettingContext* ctx, INT slot) {
    const ModelSlot* model = StgModelSlots(ctx);
    if (model == nullptr || slot < 0 || slot >= kModelSlotCount) {
        return 0;
    }
    return static_cast<LONG_PTR>(model[slot].number);
}

} // namespace

INT StgFallbackKeepOrWrite(BOOL accepted, LONG_PTR defaultValue, ItemRecord* record, INT passMode,
                           SettingContext* ctx) {
    if (passMode == kPassKeep && accepted) {
        return 1;
    }
    StgWriteRaw(ctx, record, defaultValue);
    return 0;
}

INT StgFallbackExtraList(DWORD item, LONG_PTR value, ItemRecord* record, INT defaultValue,
                         INT passMode, SettingContext* ctx) {
    return StgFallbackKeepOrWrite(StgIsExtraValue(item, value), defaultValue, record, passMode,
                                  ctx);
}

INT StgFallbackExtraListModelDefault(DWORD item, LONG_PTR value, ItemRecord* record, INT slot,
                                     INT passMode, SettingContext* ctx) {
    return StgFallbackKeepOrWrite(StgIsExtraValue(item, value), SlotValue(ctx, slot), record,
                                  passMode, ctx);
}

INT StgFallbackAlways(DWORD, LONG_PTR, ItemRecord* record, INT defaultValue, INT,
                      SettingContext* ctx) {
    return StgFallbackKeepOrWrite(FALSE, defaultValue, record, kPassReset, ctx);
}

INT StgFallbackAlwaysModelDefault(DWORD, LONG_PTR, ItemRecord* record, INT slot, INT,
                                  SettingContext* ctx) {
    return StgFallbackKeepOrWrite(FALSE, SlotValue(ctx, slot), record, kPassReset, ctx);
}

INT StgFallbackModelCode(DWORD, LONG_PTR value, ItemRecord* record, INT slot, INT passMode,
                         SettingContext* ctx) {
    return StgFallbackKeepOrWrite(StgIsOwnModelCode(value), SlotValue(ctx, slot), record, passMode,
                                  ctx);
}

INT StgFallbackPresetNumber(DWORD, LONG_PTR value, ItemRecord* record, INT defaultValue,
                            INT passMode, SettingContext* ctx) {
    const bool accepted = (value >= 0 && value <= 127) || (value & 0xFF) == 0xFF;
    return StgFallbackKeepOrWrite(accepted, defaultValue, record, passMode, ctx);
}

INT StgFallbackResolution(DWORD item, LONG_PTR value, ItemRecord* record, INT slot, INT passMode,
                          SettingContext* ctx) {
    const LONG_PTR quality = StgGetItem(ctx, SettingItem::dmPrintQuality);
    const LONG_PTR fallback = StgIsPrintQualityValue(quality, ctx) ? quality : SlotValue(ctx, slot);
    return StgFallbackKeepOrWrite(StgIsExtraValue(item, value), fallback, record, passMode, ctx);
}

INT StgFallbackOutputPaper(DWORD, LONG_PTR value, ItemRecord* record, INT defaultValue,
                           INT passMode, SettingContext* ctx) {
    const bool accepted = StgIsPaperCodeValue(value, ctx) || StgIsSameAsSourcePaper(value, ctx);
    return StgFallbackKeepOrWrite(accepted, defaultValue, record, passMode, ctx);
}

INT StgFallbackMargin(DWORD, LONG_PTR value, ItemRecord* record, INT defaultValue, INT passMode,
                      SettingContext* ctx) {
    const DWORD resolution = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmDstResolutionW));
    const DWORD limit = StgDisplayToDots(kUnitTenthMm, kMarginTenthMm, resolution);
    const bool accepted = static_cast<DWORD>(value) <= limit;
    return StgFallbackKeepOrWrite(accepted, defaultValue, record, passMode, ctx);
}

INT StgFallbackTray(DWORD, LONG_PTR value, ItemRecord* record, INT defaultValue, INT passMode,
                    SettingContext* ctx) {
    const bool accepted =
        (value >= 1 && value <= 15) || StgIsExtraValue(ItemId(SettingItem::dmDefaultSource), value);
    return StgFallbackKeepOrWrite(accepted, defaultValue, record, passMode, ctx);
}

INT StgFallbackLanguage(DWORD, LONG_PTR value, ItemRecord* record, INT slot, INT passMode,
                        SettingContext* ctx) {
    const bool accepted = value >= 0 && StgIsKnownLanguage(static_cast<std::uint32_t>(value));
    return StgFallbackKeepOrWrite(accepted, SlotValue(ctx, slot), record, passMode, ctx);
}

INT StgFallbackKeep(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*) {
    return 1;
}

INT StgFallbackNoAction(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*) {
    return 0;
}
