// The public device-mode fields in the store's steps: their built-in
// defaults, the validate step that keeps what the description governs, the
// merge of a caller's fields by dmFields, the print-quality merge, and what
// every device mode the driver hands out says of itself.
#pragma once

#include "settings/public_devmode.h"

#include <cstddef>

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

// dmDuplex from the duplex items.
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
// 1 when the sort type allows a non-zero value.
BOOL StgHasSortChoices(SettingContext* ctx);
