// The device configuration of a printer as a context holds it: the stored
// items of every area, the three font lists, and the device information a
// bidirectional query left in the device cache ini for a user who could
// not write the printer's data.
#pragma once

#include "settings/setting_context.h"

// The device cache ini of the printer work folder.
inline constexpr const WCHAR* kCfgDeviceCacheIniName = u"KVBIDIFL.ini";

// Loads the stored items of all areas and the font lists, then merges a
// valid device cache (not in server-client mode) and, when the printer's
// data may be written, moves it into printer data.  1.
BOOL CfgLoadDeviceConfig(SettingContext* ctx);
// which -1: every area and the font lists; 1: areas 3 then 1; 2: area 2 and
// the font lists; other values: nothing.  1.
BOOL CfgLoadStoredItemClasses(HANDLE printer, INT which, SettingContext* ctx);
// The stored device items (area 2) and the changed font lists; 0 when the
// store refused an item.
BOOL CfgSaveDeviceItemsAndFonts(HANDLE printer, SettingContext* ctx);
// The stored device items and the font lists of the description (set-up); 1.
BOOL CfgInitDeviceItemsAndFonts(HANDLE printer, SettingContext* ctx);

// 1 for the items the device cache may carry: stored device items that are
// neither administrator locks nor lock information.
BOOL CfgIsDeviceCacheItem(DWORD id);
// The path of the device cache ini into a buffer of capacity characters;
// false when the work folder is not known.
bool CfgMakeDeviceCachePath(SettingContext* ctx, WCHAR* buffer, DWORD capacity);
