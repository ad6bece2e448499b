// Calls of the merge into the settings-file engine and the stored quality
// and stamp lists, which land with those parts of the configuration store.
// The stand-ins in merge_services_pending.cpp give the least answers (no
// file is loaded, no stamp is applied; the quality key and its name are
// read as the lists keep them) and go when the real ones land.
#pragma once

#include "settings/setting_context.h"

// Reads a settings file into the context: 1 success, 0 failure.
BOOL CfgLoadSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx);
// "QualityList%d" of n into a buffer of at least 32 characters.
void CfgFormatQualityKey(WCHAR* buffer, INT n);
// The driver-ini value of the key with "Name" appended (the printer's
// section) into wdmUserSetName.
void CfgReadQualityNameItem(SettingContext* ctx, const WCHAR* key);
// Loads the selected watermark stamp when the watermark is on.
void CfgApplySelectedStamp(SettingContext* ctx);
