// The installed-option items of gate chains and the device-mode support bits
// they stand for, one for one: a write of an installed option copies its bit
// (settings/item_access.h), the description's gate chains test the bits.
#pragma once

#include "settings/item_ids.h"

#include <optional>

struct GateRange {
    SettingItemRun installed;
    SettingItemRun mapped;
};
inline constexpr GateRange kGateRanges[] = {
    {{SettingItem::zdmSourceOptionTypeDuplex, SettingItem::zdmSourceOptionType31},
     {SettingItem::zdmInOptionSupportDuplex, SettingItem::zdmInOptionSupport31}},
    {{SettingItem::zdmOutputOptionTypeSimple, SettingItem::zdmOutputOptionTypeFin2000NoPunch},
     {SettingItem::zdmOutOptionSupportSimple, SettingItem::zdmOutOptionSupportFin2000NoPunch}},
    {{SettingItem::zdmOutputOption2TypeFin3000NA2, SettingItem::zdmOutputOption2TypeLCOT},
     {SettingItem::zdmOutOption2SupportFin3000NA2, SettingItem::zdmOutOption2SupportLCOT}},
    {{SettingItem::zdmOutputOption3TypeFoldingUnit, SettingItem::zdmOutputOption3Type31},
     {SettingItem::zdmOutOption3SupportFoldingUnit, SettingItem::zdmOutOption3Support31}},
    {{SettingItem::zdmOutputOption4Type0, SettingItem::zdmOutputOption4Type31},
     {SettingItem::zdmOutOption4Support0, SettingItem::zdmOutOption4Support31}},
};

// The device-mode support bit of an installed-option item of a gate chain;
// empty outside the mapped ranges.
std::optional<SettingItem> DscMapGateItem(SettingItem item);
