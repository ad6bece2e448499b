// Item readers of the built-in conditions and the finisher-unit tests.
#include "description/cond_readers.h"

#include "settings/item_access.h"

DWORD DscReadConditionItem(SettingContext* ctx, SettingItem item) {
    return static_cast<DWORD>(StgGetItem(ctx, item));
}

#define DSC_DEFINE_CONDITION_ITEM(name, item)                                                      \
    DWORD DscGet##name(SettingContext* ctx) {                                                      \
        return DscReadConditionItem(ctx, kDscItem##name);                                          \
    }
DSC_CONDITION_ITEMS(DSC_DEFINE_CONDITION_ITEM)
#undef DSC_DEFINE_CONDITION_ITEM

BOOL DscIsAnyItemSet(SettingContext* ctx, std::span<const SettingItem> items) {
    for (const SettingItem item : items) {
        if (DscReadConditionItem(ctx, item) != 0) {
            return TRUE;
        }
    }
    return FALSE;
}

namespace {

constexpr SettingItem kFin2000Items[] = {
    kDscItemOutputOptionTypeFin2000, kDscItemOutputOptionTypeFin2000NA,
    kDscItemOutputOptionTypeFin2000EU, kDscItemOutputOptionTypeFin2000NE,
    kDscItemOutputOptionTypeFin2000NoPunch};
constexpr SettingItem kFin3000Items[] = {
    kDscItemOutputOptionTypeFin3000, kDscItemOutputOption2TypeFin3000NA2,
    kDscItemOutputOption2TypeFin3000EU2, kDscItemOutputOption2TypeFin3000NA3,
    kDscItemOutputOption2TypeFin3000NoPunch};
constexpr SettingItem kFin1000Items[] = {kDscItemOutputOptionTypeFin1000};
constexpr SettingItem kFinBFItems[] = {kDscItemOutputOptionTypeFinBF};
constexpr SettingItem kType14Items[] = {kDscItemOutputOptionType14};
constexpr SettingItem kType15Items[] = {kDscItemOutputOptionType15};
constexpr SettingItem kFin1Items[] = {
    kDscItemOutputOption2TypeFinMF, kDscItemOutputOption2TypeFIN1NA,
    kDscItemOutputOption2TypeFIN1EU, kDscItemOutputOption2TypeFIN1NE,
    kDscItemOutputOption2TypeFIN1NoPunch};
constexpr SettingItem kFin100ExItems[] = {
    kDscItemOutputOption2TypeFin3000NA2, kDscItemOutputOption2TypeFin3000EU2,
    kDscItemOutputOption2TypeFIN2NE, kDscItemOutputOption2TypeFin3000NA3};
constexpr SettingItem kFin50Items[] = {
    kDscItemOutputOption2TypeFin50, kDscItemOutputOption2TypeFIN2NA,
    kDscItemOutputOption2TypeFIN2EU, kDscItemOutputOption2TypeFIN2NE,
    kDscItemOutputOption2TypeFIN2NoPunch};
constexpr SettingItem kFin100Items[] = {
    kDscItemOutputOption2TypeFin100, kDscItemOutputOption2TypeFIN3NA,
    kDscItemOutputOption2TypeFIN3EU, kDscItemOutputOption2TypeFIN3NE,
    kDscItemOutputOption2TypeFIN3NoPunch};
constexpr SettingItem kFinDomItems[] = {
    kDscItemOutputOption2TypeFin1Dom,     kDscItemOutputOption2TypeFIN4NA2,
    kDscItemOutputOption2TypeFIN4EU,      kDscItemOutputOption2TypeFIN4NE,
    kDscItemOutputOption2TypeFIN4NoPunch, kDscItemOutputOption2TypeFin2Dom};
constexpr SettingItem kFinMFItems[] = {
    kDscItemOutputOption2TypeFin1Dom, kDscItemOutputOption2TypeFIN4NA2,
    kDscItemOutputOption2TypeFIN4EU, kDscItemOutputOption2TypeFIN4NE,
    kDscItemOutputOption2TypeFIN4NoPunch};
constexpr SettingItem kFin3DomItems[] = {kDscItemOutputOption2TypeFin3Dom};
constexpr SettingItem kFin4DomItems[] = {
    kDscItemOutputOption2TypeFin4Dom, kDscItemOutputOption2TypeFIN4NA2,
    kDscItemOutputOption2TypeFIN4EU, kDscItemOutputOption2TypeFIN4NE,
    kDscItemOutputOption2TypeFIN4NoPunch};

} // namespace

BOOL DscHasFin2000Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin2000Items);
}
BOOL DscHasFin3000Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin3000Items);
}
BOOL DscHasFin2000Or3000Unit(SettingContext* ctx) {
    return DscHasFin2000Unit(ctx) || DscHasFin3000Unit(ctx) ? TRUE : FALSE;
}
BOOL DscHasFin1000Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin1000Items);
}
BOOL DscHasFinBFUnit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFinBFItems);
}
BOOL DscHasType14Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kType14Items);
}
BOOL DscHasType15Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kType15Items);
}
BOOL DscHasFin1Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin1Items);
}
BOOL DscHasFin100ExUnit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin100ExItems);
}
BOOL DscHasFin50Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin50Items);
}
BOOL DscHasFin100Unit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin100Items);
}
BOOL DscHasFinDomUnit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFinDomItems);
}
BOOL DscHasFinMFUnit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFinMFItems);
}
BOOL DscHasFin3DomUnit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin3DomItems);
}
BOOL DscHasFin4DomUnit(SettingContext* ctx) {
    return DscIsAnyItemSet(ctx, kFin4DomItems);
}
