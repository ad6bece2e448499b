// The device configuration of a printer as a context holds it: the stored
// items of every area, the three font lists, and the device information a
// bidirectional query left in the device cache ini for a user who could
// not write the printer's data.
#pragma once

#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/setting_context.h"

#include <functional>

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
// Visits each device-cache item with its key and section set to its name and
// the printer's name (put back afterwards); 0 when a visit answered false.
BOOL CfgForEachDeviceCacheItem(SettingContext* ctx,
                               const std::function<bool(ItemRecord* record)>& visit);
// The path of the device cache ini into a buffer of capacity characters;
// false when the work folder is not known.
bool CfgMakeDeviceCachePath(SettingContext* ctx, WCHAR* buffer, DWORD capacity);

// --- Device-query flags and the device cache ------------------------------------
// Printer data holds "BidiFlag" (4 bytes, bit 0: a device query succeeded),
// "BidiFunc" (1 byte, the special trays found) and "BidiExFlag" (4 bytes,
// bit 0: the device's default trays were taken over); the device cache
// holds the same three as keys of the printer's section ("1"/"0", and
// "BidiFunc" 0-255) beside the device items.  The cache lies in a folder
// every user may write: a key that is not a plain decimal of its range
// counts as missing.

// Printer-data readers and writers: 1 on success, 0 otherwise (also for a
// null buffer).  A value of another size is not read.
BOOL InstReadBidiFlag(HANDLE printer, DWORD* out, SettingContext* ctx);
BOOL InstWriteBidiFlag(HANDLE printer, DWORD value, SettingContext* ctx);
BOOL InstIsBidiFlagSet(HANDLE printer, SettingContext* ctx);
BOOL InstReadBidiFunc(HANDLE printer, BYTE* out, SettingContext* ctx);
BOOL InstWriteBidiFunc(HANDLE printer, BYTE value, SettingContext* ctx);
BOOL InstReadBidiExFlag(HANDLE printer, DWORD* out, SettingContext* ctx);
BOOL InstWriteBidiExFlag(HANDLE printer, DWORD value, SettingContext* ctx);
BOOL InstIsBidiExFlagSetInPrinterData(HANDLE printer, SettingContext* ctx);

// The cache of the context's printer.
BOOL InstHasDeviceCacheEntry(SettingContext* ctx);
BOOL InstHasCacheBidiExFlag(SettingContext* ctx);
BOOL InstIsCacheBidiExFlagSet(SettingContext* ctx);
BOOL InstWriteCacheBidiFlag(SettingContext* ctx, BOOL flag);
BOOL InstWriteCacheBidiExFlag(SettingContext* ctx, BOOL flag);
BOOL InstWriteCacheBidiFunc(SettingContext* ctx, DWORD value);
// zdmBidiFunc := the cache's BidiFunc (0 when missing or not valid).
void InstLoadCacheBidiFunc(SettingContext* ctx);
// The same for a cache file given by path (a downloaded copy).
BOOL InstLoadDeviceCacheFrom(const WCHAR* path, SettingContext* ctx);
void InstReadCacheBidiFunc(const WCHAR* path, SettingContext* ctx);
// The device items into the printer's section, then BidiFlag "1",
// BidiFunc := zdmBidiFunc and BidiExFlag "1".  1 when every write succeeded.
BOOL InstSaveDeviceCache(SettingContext* ctx);
// A BidiFunc read from a cache: the value when it is 0 to 255, else 0.
DWORD InstValidCacheBidiFunc(INT value);

// Whether the device's default trays count as taken over (1 also when the
// caller could not store the flag), setting the flag, and the takeover.
BOOL InstIsBidiExFlagSet(SettingContext* ctx);
BOOL InstSetBidiExFlag(SettingContext* ctx);
void InstApplyBidiDefaultTrays(SettingContext* ctx);
void InstSetItemUnlessDefaultsTaken(SettingItem item, LONG_PTR value, SettingContext* ctx);
// Systems before NT 5: the device cache ini of the work folder, made when
// missing (one empty line) and given the work folder's shared access list
// (config/cfg_device_config_cache.cpp).
void InstCreateDeviceCacheIni(SettingContext* ctx);
BOOL InstCanStoreBidiInPrinterData(SettingContext* ctx);
BOOL InstLoadDeviceCache(SettingContext* ctx);
BOOL InstClearDeviceCache(SettingContext* ctx);
BOOL InstIsDeviceCacheValid(SettingContext* ctx);
