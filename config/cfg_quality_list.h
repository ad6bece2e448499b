// The quality list of a printer: named sets of image-quality settings, each
// a settings file listed in the printer's section of the driver ini
// ("QualityCount", "QualityList<n>" with the file's path and the same key
// followed by "Name"), with the work copies ("zsq") that keep a quality's
// items in the language-code section.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

constexpr SettingItem kCfgQualityNameItem =
    SettingItem::wdmUserSetName; // wdmUserSetName, ANSI of 33 bytes

INT CfgGetQualityCount(SettingContext* ctx);
// "QualityList<n>" into a buffer of kCfgListNameChars characters.
WCHAR* CfgFormatQualityKey(WCHAR* buffer, INT n);

// The quality file into the quality items and its name into item 927: 1
// when the file was read (whole or in part) or rebuilt from the driver's
// copy, 0 when it could not be read.
BOOL CfgLoadQuality(SettingContext* ctx, INT slot);
BOOL CfgLoadQualityByKey(SettingContext* ctx, const WCHAR* key);
// The key with "Name" appended into item 927.
BOOL CfgReadQualityNameItem(SettingContext* ctx, const WCHAR* key);
// The places of the quality page's list (stored 32 to 39).
constexpr INT kCfgQualityPlaces = 8;

// The eight places are the printer's, shared by all its users: only an
// administrator changes one (its file and its name).  FALSE, with
// ERROR_ACCESS_DENIED, for a place and a user who is no administrator; TRUE
// for any other slot (the settings interface's own).
BOOL CfgMayChangeQuality(SettingContext* ctx, INT slot);

// A place without a file is given one, a name in the presets' folder that
// no list and no file of the printer holds, and the list's count covers
// it; a place with a file keeps it.  0 when the place is out of range or
// no name is free.
BOOL CfgAssignQualityFileName(SettingContext* ctx, INT slot);
// The quality items into the file and item 927 as the name.
BOOL CfgSaveQuality(SettingContext* ctx, INT slot);
BOOL CfgSaveQualityByKey(SettingContext* ctx, const WCHAR* key);
BOOL CfgWriteQualityFile(SettingContext* ctx, INT slot);
BOOL CfgWriteQualityFileByKey(SettingContext* ctx, const WCHAR* key);
// The quality items from the work copy, the name from the driver ini.
BOOL CfgLoadQualityWorkCopy(SettingContext* ctx, INT slot);
BOOL CfgLoadQualityWorkCopyByKey(SettingContext* ctx, const WCHAR* key);
// "qualityname" of the work copy's language-code section into item 927.
BOOL CfgReadQualityWorkCopyName(SettingContext* ctx, INT slot);
BOOL CfgReadQualityWorkCopyNameByKey(SettingContext* ctx, const WCHAR* key);
// Rewrites every quality file; the settings are as before.
BOOL CfgRebuildQualityFiles(SettingContext* ctx);
