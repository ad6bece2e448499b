// The stored lists carried between ini files when a printer is set up,
// renamed or upgraded: the custom-size and watermark lists of the model ini
// copied into a new or older driver ini, the default custom sizes of the
// default settings file, and the repair of incomplete list entries.
#pragma once

#include "settings/fm_events.h"
#include "settings/setting_context.h"

// Module event raised when lists are copied: {source, target, flag}, the
// flag 1 when the target was kept as it was.
using FmListsCopiedEvent = FmListsCopiedArgs;

// Copies the lists of the language-code section and their entry sections
// from source to target when the target is missing or of another version
// series; 0 when the printer name or the language code is missing.
BOOL CfgMigrateStoredLists(const WCHAR* target, const WCHAR* source, SettingContext* ctx);
// "ZstVersion" of the language-code section from source to target.
BOOL CfgCopyZstVersion(const WCHAR* target, const WCHAR* source, SettingContext* ctx);
// The custom sizes of the model's default settings file into the target,
// and the batch marker into the model ini (its write time kept); 0 when the
// model ini names no default settings file.
BOOL CfgCopyDefaultFreeSizes(const WCHAR* target, const WCHAR* modelIni, SettingContext* ctx);
// Rewrites the custom-size list from the model's defaults when an entry
// lacks a key, and completes the watermark list from the model's entries;
// the settings are as before.
BOOL CfgRepairStoredLists(SettingContext* ctx);
// The colour-matching list of the batch default file: behind a build flag
// that is off, so nothing is merged; 1.
BOOL CfgMergeColorMatchingList(const WCHAR* target, const WCHAR* unused, SettingContext* ctx);
