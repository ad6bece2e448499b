// The public device-mode fields (setting items 1 to 34, the first 220
// bytes of the settings block): their built-in defaults, the validate step
// that keeps what the description governs, the merge of a caller's fields
// by dmFields, the print-quality merge, and the small syncs between the
// public fields and the items that follow them (resolution, duplex, media).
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

// Every public field takes its built-in default, in field order; dmFields
// is replaced by the default word and then follows the fields.
void StgApplyPublicFieldDefaults(SettingsBlock* block, SettingContext* ctx);
// The validate step of every public field, in field order: a value the
// description governs and accepts is kept, anything else takes its
// default.  The mode has no effect.
void StgValidatePublicFields(DWORD mode, SettingContext* ctx);
// The validate step of one public field (item 1 to 34).
void StgValidatePublicField(SettingItem item, SettingContext* ctx);
// The caller's public fields (in the working copy, a device mode of this
// driver's size) into the block by the working copy's dmFields.  Every
// field taken from the caller passes its rule; the form name is copied
// bounded and terminated.  Fields beyond the working copy's dmSize are not
// read.
void StgMergePublicFields(SettingsBlock* block, const void* workingCopy, SettingContext* ctx);
// The value a caller's device mode of `size` bytes gives a public field
// item (one the merge copies): false when its dmFields bit is clear or the
// field lies beyond the device mode or its dmSize.
bool StgCallerPublicValue(const BYTE* devmode, std::size_t size, DWORD item, LONG_PTR* value);
// The print-quality part of the merge.
void StgMergePrintQuality(SettingsBlock* block, const void* workingCopy, SettingContext* ctx);

// dmDuplex from the duplex items; dmMediaType := zdmMediaType.
void StgSyncPublicDuplex(SettingsBlock* block, SettingContext* ctx);
// What every device mode the driver hands out says of itself, as a merge
// of it would find it: the printer's name (cut to 31 characters),
// dmDuplex as the duplex items give it, and the paper's length and width
// (in 0.1 mm) with the name of its form; a custom paper's size comes from
// its free-size items.
void StgCompleteHandedOutFields(SettingContext* ctx);
// dmFormName and its DM_FORMNAME bit from the paper: the name of the
// print server's form of the paper, or no name (and the bit cleared) for a
// custom size or a paper without a form.
void StgSyncFormName(SettingContext* ctx);
void StgSyncPublicMediaType(SettingsBlock* block, SettingContext* ctx);
// dmYResolution, zdmDstResolutionW and H := dmPrintQuality, then the
// balance macro; or zdmDstResolutionH, dmPrintQuality and dmYResolution :=
// zdmDstResolutionW.
void StgSyncResolutionFromQuality(SettingsBlock* block, SettingContext* ctx);
void StgSyncQualityFromResolution(SettingsBlock* block, SettingContext* ctx);
// zdmBalanceMacro := 17 for 200, 300, 400 and 600, else 18, unless the
// resolution is locked or a user macro is in use.
void StgSetBalanceMacroFromQuality(DWORD quality, SettingContext* ctx);
// 1 when the sort type allows a non-zero value.
BOOL StgHasSortChoices(SettingContext* ctx);
// The step that does nothing.
void StgDefaultNothing();
