// The public device-mode fields (setting items 1 to 34, the first 220
// bytes of the settings block): their items and model slots, dmFields, and
// the small syncs between the public fields and the items that follow them
// (resolution, media).  Their defaults, validate step and merge are the
// store's (config/cfg_public_devmode.h).
#pragma once

#include <cstddef>

#include "settings/fm_events.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/setting_context.h"

// The fields of a public device mode that give a size of its own.
inline constexpr DWORD kPublicSizeFields = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Items of the public fields that other steps of the settings core write.
constexpr SettingItem kPublicFieldsItem = SettingItem::dmFields;
constexpr SettingItem kPublicOrientationItem = SettingItem::dmOrientation;
constexpr SettingItem kPublicPaperItem = SettingItem::dmPaperSize;
constexpr SettingItem kPublicPaperLengthItem = SettingItem::dmPaperLength; // 0.1 mm
constexpr SettingItem kPublicPaperWidthItem = SettingItem::dmPaperWidth;   // 0.1 mm
constexpr SettingItem kPublicDefaultSourceItem = SettingItem::dmDefaultSource;
constexpr SettingItem kPublicPrintQualityItem = SettingItem::dmPrintQuality;
// dmOrientation of a landscape page (DMORIENT_LANDSCAPE).
constexpr LONG_PTR kStgLandscape = 2;

// Sets and clears bits of the context's dmFields.
void StgChangePublicFields(SettingContext* ctx, DWORD set, DWORD clear);

// Model record slots of the public defaults and ranges.
constexpr DWORD kModelSlotSpecVersion = 0;
constexpr DWORD kModelSlotDriverVersion = 1;
constexpr DWORD kModelSlotFields = 4;
constexpr DWORD kModelSlotScaleMin = 29;
constexpr DWORD kModelSlotScaleMax = 30;
constexpr DWORD kModelSlotCopiesMin = 31;
constexpr DWORD kModelSlotCopiesMax = 32;

// Module event 32: the public print quality is no resolution the item
// accepts; a module may replace value.
constexpr DWORD kEventPrintQualityUnknown = kFmEventPrintQualityUnknown;
using StgPrintQualityEvent = FmPrintQualityArgs;

// dmMediaType := zdmMediaType.
void StgSyncPublicMediaType(SettingsBlock* block, SettingContext* ctx);
// dmYResolution, zdmDstResolutionW and H := dmPrintQuality, then the
// balance macro; or zdmDstResolutionH, dmPrintQuality and dmYResolution :=
// zdmDstResolutionW.
void StgSyncResolutionFromQuality(SettingsBlock* block, SettingContext* ctx);
void StgSyncQualityFromResolution(SettingsBlock* block, SettingContext* ctx);
// zdmBalanceMacro := 17 for 200, 300, 400 and 600, else 18, unless the
// resolution is locked or a user macro is in use.
void StgSetBalanceMacroFromQuality(DWORD quality, SettingContext* ctx);
// The step that does nothing.
void StgDefaultNothing();
