// Stored items: settings that belong to the printer rather than to a
// document, kept item by item outside the device mode.  Items of storage
// area 2 live in the printer's data (one value per item, or a packed group
// of bit items under one name), other items as entries of the driver ini in
// the section named after the printer.  Each item is encoded by the type
// code of its value descriptor.
#pragma once

#include "settings/fm_events.h"
#include "settings/setting_context.h"

// Characters of an ini number: at most 15 and the end.
inline constexpr DWORD kCfgNumberChars = 16;

// Read modes of the storage-area read.
constexpr DWORD kStoredReadNormal = 0;
constexpr DWORD kStoredReadOwnName = 2;
constexpr DWORD kStoredReadFromServer = 0x10;

// Write flags of the storage-area write.
constexpr DWORD kStoredWriteForce = 0x80000000;    // also items equal to the baseline
constexpr DWORD kStoredWriteDeviceItems = 0x1;     // only the stored device items
constexpr DWORD kStoredWriteOwnName = 2;           // the value 2 alone
constexpr DWORD kStoredWriteCustomFunctions = 0x4; // only items 1461 to 1492

// Areas: 1, 2, 3, or -1 for all (reads only).
constexpr INT kStoredAllAreas = -1;

// Module events raised around the transfers; every field is 64 bits wide.
using FmItemTransferEvent = FmItemTransferArgs;
using FmAreaTransferEvent = FmAreaTransferArgs;
using FmResultEvent = FmResultArgs;
// The module action offered when the walk reaches the limitation items.
constexpr WORD kFmActionSaveLockables = kFmActionInitLockInfo;

// Values of up to this size are read through a buffer on the stack.
constexpr DWORD kStoredItemReadBufferSize = 1044;

// --- One item -------------------------------------------------------------
// 1 read and stored, or nothing to do (no key); 0 when the value could not
// be read (missing, longer than the item, a failed server fetch).  A value
// shorter than the item leaves the rest of the item zero; a text always
// ends with a terminator.
BOOL CfgReadItemFromPrinterData(HANDLE printer, SettingContext* ctx, ItemRecord* record,
                                DWORD readMode, void* connection);
// 1 written or nothing to do; 0 when the spooler refused the value.
BOOL CfgWriteItemToPrinterData(HANDLE printer, SettingContext* ctx, ItemRecord* record);
// From the ini file, or from a section body of an ini image (with the
// running position).  1 read and stored, or nothing to do (no key, or a path
// without a drive letter); 0 when no usable text was found.
BOOL CfgReadItemFromIni(SettingContext* ctx, ItemRecord* record, const WCHAR* iniPath,
                        const char* imageSection, DWORD* imagePosition);
// Into the ini file (flushed), or as a key line appended to a write buffer
// with its running length.
BOOL CfgWriteItemToIni(HANDLE printer, SettingContext* ctx, ItemRecord* record,
                       const WCHAR* iniPath, char* writeBuffer, DWORD* bufferLength);
// The storage dispatch by area and persistence; a null path means the
// driver ini.
BOOL CfgWriteItem(HANDLE printer, SettingContext* ctx, ItemRecord* record, const WCHAR* iniPath);
// The printer-data transfer under the item's own name in place of its key.
BOOL CfgReadItemByOwnName(HANDLE printer, SettingContext* ctx, ItemRecord* record);
BOOL CfgWriteItemByOwnName(HANDLE printer, SettingContext* ctx, ItemRecord* record);

// A printer-data value of exactly size bytes into buffer; 0 when it is
// missing or of another size (buffer then undefined).
BOOL CfgReadPrinterDataExact(HANDLE printer, const WCHAR* name, BYTE* buffer, DWORD size);

// Text of an integer or bit item as the ini holds it, and the raw value of
// such a text (false when the text is empty).
void CfgFormatItemNumber(DWORD type, LONG_PTR raw, WCHAR* text, DWORD capacity);
bool CfgParseItemNumber(DWORD type, DWORD size, const WCHAR* text, LONG_PTR* raw);

// --- Packed groups ----------------------------------------------------------
// store 1 or 3: the driver ini; anything else: printer data.  A missing
// group value is rebuilt once from the single keys of its items and written
// back.  1, or 0 for a null record.
BOOL CfgReadPackedItemGroup(HANDLE printer, SettingContext* ctx, ItemRecord* first, INT store,
                            DWORD groupType, const WCHAR* groupName, SettingItemRun items);
BOOL CfgWritePackedItemGroup(HANDLE printer, SettingContext* ctx, ItemRecord* first, INT unused,
                             DWORD groupType, const WCHAR* groupName);

// --- Storage areas ------------------------------------------------------------
// Under the global mutex; always 1.
BOOL CfgReadStoredItems(HANDLE printer, SettingContext* ctx, INT area, DWORD readMode,
                        void* connection);
BOOL CfgLoadStoredItemClass(HANDLE printer, SettingContext* ctx, INT area, DWORD readMode);
// 1, or 0 when the store refused a write (the other items are written all
// the same).
BOOL CfgWriteStoredItems(HANDLE printer, SettingContext* ctx, INT area, DWORD flags);
// Area 3, then area 1, flags 0; 0 when either refused a write.
BOOL CfgSaveWorkAndDevmodeItems(HANDLE printer, SettingContext* ctx);

// 1 for the items a device write (flag 0x1) admits: 10001 to 10434 except
// 10001 to 10011, 10354 and 10355.
BOOL CfgIsStoredDeviceItem(DWORD id);
// Custom-media items of a device write: none in this build.
BOOL CfgIsCustomMediaItemSaved(DWORD id);
// The administrator lock items of area 2: 10386 to 10434.
BOOL CfgIsAdminLockItem(DWORD id);

// --- Chapter settings ---------------------------------------------------------
// Raises event 12 and returns the answer (1 unless a module changes it).
BOOL CfgEnsureDeferredSettingsLoaded(SettingContext* ctx);
// Items 994 and 995 from the driver ini.
BOOL CfgLoadChapterLimits(SettingContext* ctx);
