// The watermark stamps of a printer: entries "Stamp<n><language>" of the
// driver ini with the count "StampCount" in the language-code section, the
// model ini's default list in the same layout, and the same reads on any
// ini file.  Entries are numbered densely from 0.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

// The entry number that saves without touching the count.
constexpr INT kCfgStampUncounted = 256;
// Items of the watermark selection.
constexpr SettingItem kCfgWatermarkOnItem = SettingItem::zdmFuncSelectWaterMark;
constexpr SettingItem kCfgStampKindItem = SettingItem::zdmWmKind;
constexpr SettingItem kCfgStampIdItem = SettingItem::zdmWmID;
// The items copied and checked for each entry when lists are migrated or
// repaired, in this order.
constexpr DWORD kCfgStampListItemCount = 27;
extern const WORD kCfgStampListItems[kCfgStampListItemCount];

INT CfgGetStampCount(SettingContext* ctx);
BOOL CfgSetStampCount(SettingContext* ctx, INT count);
// "Stamp<n><language>" into a buffer of kCfgListNameChars characters.
WCHAR* CfgFormatStampSection(WCHAR* buffer, INT n, INT ignored, SettingContext* ctx);

// Entry n of the driver ini into the stamp items; item 118 := n.
BOOL CfgLoadStamp(SettingContext* ctx, INT n);
BOOL CfgLoadStampSection(SettingContext* ctx, const WCHAR* section);
// The stamp items as entry n (the count grows to n + 1 unless n is 256);
// the preset cache is freed.
BOOL CfgSaveStamp(SettingContext* ctx, INT n);
BOOL CfgSaveStampSection(SettingContext* ctx, const WCHAR* section);
// Removes entry n: later entries move down one and the count drops by
// one.  0, and nothing changed, for an index outside the list.  The
// context's settings are as before.
BOOL CfgDeleteStamp(SettingContext* ctx, INT n);
// Reads and writes back every entry (the settings are as before).
BOOL CfgRebuildStamps(SettingContext* ctx);
// Loads the selected entry (item 118) when the watermark is on and its kind
// is one that names a stored entry.
BOOL CfgApplySelectedStamp(SettingContext* ctx);

// The model ini's default list.
INT CfgGetModelStampCount(SettingContext* ctx);
BOOL CfgLoadModelStamp(SettingContext* ctx, INT n);
BOOL CfgLoadModelStampSection(SettingContext* ctx, const WCHAR* section);

// The same reads on a given ini file.
INT CfgReadFileStampCount(const WCHAR* file, const WCHAR* section);
BOOL CfgLoadStampFromFile(const WCHAR* file, INT ignored, INT n, SettingContext* ctx);
BOOL CfgLoadStampSectionFromFile(const WCHAR* file, INT ignored, const WCHAR* section,
                                 SettingContext* ctx);
