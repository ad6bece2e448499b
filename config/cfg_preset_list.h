// The preset list of a printer: up to sixteen named sets of document
// settings, each a settings file listed in the printer's section of the
// driver ini ("Count", "PresetList<n>" with the file's path, and the same
// key followed by "Name" and "Comment"), with a per-context cache of the
// loaded values, the naming of new preset files, their read-only mark, the
// edits of the list (add, rename, delete) and the rebuild after the device
// mode changed.  Slot 0 is the default preset the others fall back to.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

// The zdmPresetNo option of stored preset 0 (preset n is option 119 + n).
inline constexpr LONG_PTR kCfgFirstPresetOption = 119;

constexpr INT kCfgPresetSlots = static_cast<INT>(kPresetSlotCount);
constexpr SettingItem kCfgPresetNameItem =
    SettingItem::wdmPresetName; // wdmPresetName, ANSI of 37 bytes
constexpr SettingItem kCfgPresetCommentItem =
    SettingItem::wdmPresetComment; // wdmPresetComment, ANSI of 513 bytes
// Kinds of CfgFormatPresetKey.
constexpr INT kCfgPresetKeyPath = 0;
constexpr INT kCfgPresetKeyName = 1;
constexpr INT kCfgPresetKeyComment = 2;

// Types of CfgManagePresetCache.
constexpr INT kCfgPresetCacheForget = 0;
constexpr INT kCfgPresetCacheRestore = 1;
constexpr INT kCfgPresetCacheStore = 2;
constexpr INT kCfgPresetCacheFree = 3;

INT CfgGetPresetCount(SettingContext* ctx);
// "PresetList<n>" followed by "Name" (kind 1) or "Comment" (kind 2) into a
// buffer of kCfgListNameChars characters.
WCHAR* CfgFormatPresetKey(WCHAR* buffer, INT n, INT kind);
// 1 when a preset's file is one a user saved ("user" + four digits +
// ".zst"), not one the set-up installed.
BOOL CfgIsUserPresetFile(const WCHAR* path);
// 1 when this user may see slot n of the list: a slot without a file (the
// default preset's) or one whose file the user may read.  A preset another
// user saved is that user's alone: every list of presets this user sees
// (the sheets' and the commands') leaves it out.
BOOL CfgIsPresetShown(SettingContext* ctx, INT n);
// 1 when a listed file may be read, exists and holds a preset: the header
// key "ZstVersion" stands in the printer's section.  A load of any other
// file takes the default preset instead, with warning 10023.
BOOL CfgIsPresetFileLoadable(SettingContext* ctx, const WCHAR* path);

// Loads slot n (outside 0 to 15: only empties the name and comment items).
BOOL CfgLoadPreset(SettingContext* ctx, INT n);
// 1 when the values came from the cache, else the answer of the
// settings-loaded event.  A file that cannot be loaded (or whose path lies
// outside the lists' folders) gives the default preset's settings for this
// load, with a warning; the entry keeps its file.
BOOL CfgLoadPresetByKey(SettingContext* ctx, const WCHAR* key);
BOOL CfgLoadPresetCompanionFile(SettingContext* ctx, INT n);
// After a preset load: a stored watermark the settings select is loaded;
// one that the stamp list no longer holds switches the watermark off.
void CfgCheckPresetWatermark(SettingContext* ctx);
// The context into the entry's file with the entry's name and comment.
BOOL CfgSavePreset(SettingContext* ctx, INT n);
BOOL CfgSavePresetByKey(SettingContext* ctx, const WCHAR* key);
// The context into the entry's file only.
BOOL CfgWritePresetFile(SettingContext* ctx, INT n);
BOOL CfgWritePresetFileByKey(SettingContext* ctx, const WCHAR* key);
// Gives slot n a file of its own when it has none or names a work copy.
BOOL CfgAssignPresetFileName(SettingContext* ctx, INT n);
// The first free "user<nnnn>.zst" path into a buffer of 1025 characters;
// 0 (buffer emptied) when all 10000 names are taken.
BOOL CfgMakeNewPresetFileName(SettingContext* ctx, WCHAR* buffer);
BOOL CfgIsPresetEditable(SettingContext* ctx, INT n);
// 0 when "Readonly" of the printer's section of the file is 1.
BOOL CfgIsSettingsFileEditable(SettingContext* ctx, const WCHAR* path);
char* CfgGetPresetNameBuffer(SettingContext* ctx);
char* CfgGetPresetCommentBuffer(SettingContext* ctx);
// Type 0 forgets every block, 3 frees them (both 0); 1 restores the slot of
// the key (1 when it had a block), 2 stores it (0).
BOOL CfgManagePresetCache(SettingContext* ctx, const WCHAR* key, INT type);
// Rewrites every preset file for the current device configuration; the
// settings are as before.
BOOL CfgRebuildPresetFiles(SettingContext* ctx);

// 1 for '"', '*', '/', '<', '>', '?', '\' and '|'.
BOOL CfgIsInvalidFileNameChar(WCHAR c);

// 1 when a preset's name or comment holds a control character (U+0000 to
// U+001F, U+007F): a line of the list file cannot keep it.
BOOL CfgHasControlChar(const WCHAR* text);
// 1 when a line of the list file keeps a preset's name or comment as given:
// no control character, no blank at its start or end and no pair of double
// quotes around it (the list's reader drops those).
BOOL CfgIsListTextKept(const WCHAR* text);

// The most bytes a preset name takes in the system code page: the name
// item holds 37 with the terminator.
constexpr INT kCfgPresetNameBytes = 36;
// The most bytes a preset comment takes (the comment item holds 513).
constexpr INT kCfgPresetCommentBytes = 512;
// 1 when the name item keeps the name whole: 1 to 36 bytes in the system
// code page, every character one the code page holds (a conversion would
// store the others as question marks, and two names as one).
BOOL CfgIsPresetNameWhole(const WCHAR* name);

// List edits.  The new preset's slot (its file newly named, the context's
// settings saved into it), or -1 when the list is full or nothing could be
// written; the entry appears whole or not at all for other processes.  A
// name or comment the list file would not keep as given, or a name the
// name item would not keep whole, is refused (-1, ERROR_INVALID_NAME), as
// is such a new name.
INT CfgAddPreset(SettingContext* ctx, const WCHAR* name, const WCHAR* comment);
// 0 for a slot outside the list or a read-only preset.
BOOL CfgRenamePreset(SettingContext* ctx, INT n, const WCHAR* name);
// Removes slot n (not the default preset 0): the later entries move down
// and the file the list named is deleted when the system made it.
BOOL CfgDeletePreset(SettingContext* ctx, INT n);
// The slot this user sees (CfgIsPresetShown) whose name is the given one, or -1.
INT CfgFindPreset(SettingContext* ctx, const WCHAR* name);
// Appends an entry of that file, name and comment at "Count" (the file is
// neither named nor written; the cache is freed).  What the stored lists
// and the set-up need beside the edits above.
BOOL CfgAppendPreset(SettingContext* ctx, const WCHAR* path, const WCHAR* name,
                     const WCHAR* comment);
// "Count" := 0 in the printer's section of the driver ini.
BOOL CfgClearPresetList(SettingContext* ctx);
