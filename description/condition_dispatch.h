// Built-in conditions: the setting items 723 to 914 whose value is never
// read from storage but computed from the current settings whenever a rule
// word names one.  The rule evaluator hands every such item id to
// DscGetConditionValue, which answers through one predicate per condition.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

constexpr SettingItem kConditionFirstItem = SettingItem::Item723;
constexpr SettingItem kConditionLastItem = SettingItem::Item914;

constexpr bool DscIsConditionItem(DWORD id) {
    return id >= ItemId(kConditionFirstItem) && id <= ItemId(kConditionLastItem);
}

// Conditions with more to them than a predicate.
constexpr SettingItem kCondPrintPaperOrient = SettingItem::ZPD_PrintPaperOrient;
constexpr SettingItem kCondResolutionOverCheck = SettingItem::ZPD_ResolutionOverCheck;
// The value (0 or 1) of a built-in condition for the current settings of
// ctx; 0 for an id outside 723 to 914 and for the ids without a predicate.
//
// Most predicates only read.  Condition 835 re-derives resolution, quality
// and paper geometry items and, under a resolution lock, moves the
// resolution to the locked one.  Those changes stay only on a road that
// changes settings (validation, merges, Transacts); on every other road
// (constraint and hidden tests for display, option-list fills, capability
// answers) the evaluation puts back the values it changed, with their
// change marks, the dirty flag and the change word.  The road is the one
// the calling thread declared for ctx with DscSettingsRoad (read-only when
// none is declared).
DWORD DscGetConditionValue(SettingContext* ctx, DWORD itemId);

// The same with the road given: changesSettings TRUE keeps what condition
// 835 changed.
DWORD DscGetConditionValueOnRoad(SettingContext* ctx, DWORD itemId, BOOL changesSettings);

// Declares, for its lifetime, whether the evaluations that this thread makes
// on ctx run on a road that changes settings.  Roads nest: the declaration
// in force before is back when the object goes.
class DscSettingsRoad {
  public:
    DscSettingsRoad(SettingContext* ctx, BOOL changesSettings);
    ~DscSettingsRoad();
    DscSettingsRoad(const DscSettingsRoad&) = delete;
    DscSettingsRoad& operator=(const DscSettingsRoad&) = delete;

  private:
    SettingContext* previousContext_;
    BOOL previousChanges_;
};

// TRUE when the thread's declared road for ctx changes settings.
BOOL DscIsSettingsChangeRoad(SettingContext* ctx);
