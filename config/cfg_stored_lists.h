// What the stored lists of the driver ini share: list key and section
// names, the swap of the printer-name slot for an entry's section, count
// keys written under the global mutex, the check of a listed file's path,
// and the reset of every list after the device mode changed.
#pragma once

#include "settings/setting_context.h"

// 1 when the context has the work area that holds the lists' slots.
inline bool CfgHasListWork(const SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr;
}

// Capacity of a list key or section name, in characters.
constexpr DWORD kCfgListNameChars = 64;

// prefix, the decimal number, suffix (null for none), cut to capacity.
WCHAR* CfgFormatIndexedName(WCHAR* buffer, DWORD capacity, const WCHAR* prefix, INT number,
                            const WCHAR* suffix);

// The most entries a stored list is read with.  The driver ini can be
// written by every user, and a count beyond what any list the sheets show
// holds is damage: read as this bound, it cannot make a list walk take
// hours or a rebuild fill the file with empty entries.
constexpr INT kCfgListCountMost = 1024;

// Reads an integer count key (default 0, below 0 read as 0, above
// kCfgListCountMost read as that), and writes one as decimal text while
// holding the global mutex so that no other process's rewrite of the file
// drops it.
INT CfgReadListCount(const WCHAR* section, const WCHAR* key, const WCHAR* ini);
BOOL CfgWriteListCount(SettingContext* ctx, const WCHAR* section, const WCHAR* key, INT value,
                       const WCHAR* ini);
// A text key written under the global mutex.
BOOL CfgWriteListString(SettingContext* ctx, const WCHAR* section, const WCHAR* key,
                        const WCHAR* value, const WCHAR* ini);

// Puts a section name into the context's printer-name slot for a scope and
// the printer name back afterwards.
class CfgSectionSlotScope {
  public:
    CfgSectionSlotScope(SettingContext* ctx, const WCHAR* section);
    ~CfgSectionSlotScope();
    CfgSectionSlotScope(const CfgSectionSlotScope&) = delete;
    CfgSectionSlotScope& operator=(const CfgSectionSlotScope&) = delete;

  private:
    SettingContext* ctx_;
    WCHAR saved_[kPrinterNameChars];
};

// Loads one list entry: the section of the file into the items of the
// mode, with the section in the printer-name slot for the load.  1 when
// the file was read and its header accepted.  Keys the entry lacks or
// leaves empty (a text stamp has no picture name, an unnamed custom size
// no name) keep their items' values, as missing list keys do, and are no
// failure of the entry.
BOOL CfgLoadListEntry(SettingContext* ctx, const WCHAR* file, const WCHAR* section, DWORD mode);

// 1 when a file path read from the driver ini may be used: an absolute path
// whose folder is the printer work folder, the folder of the driver ini or
// the per-user work folder (for reading also the driver directory), with a
// leaf of a base name and an extension of 1 to 3 characters.  Other paths
// (another folder, a "..", a device or stream name) are treated as naming
// no file.
constexpr BOOL kCfgListPathRead = FALSE;
constexpr BOOL kCfgListPathWrite = TRUE;
BOOL CfgIsListFilePathAllowed(SettingContext* ctx, const WCHAR* path, BOOL forWrite);

// After a device-mode change: the device items and fonts written (not for a
// print-server connection), the printer ini keys refreshed, and every
// preset, quality, stamp and custom-size entry read and written back.  1.
BOOL CfgResetStoredLists(HANDLE printer, SettingContext* ctx);
// The printer ini keys in refresh mode.
BOOL CfgRefreshPrinterIniKeys(SettingContext* ctx);
