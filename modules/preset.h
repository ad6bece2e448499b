// The presets module: named, commented sets of document settings the user
// saves and picks from a list.  The list lives in the printer's section of
// the driver ini ("Count", "PresetList<n>" with the settings file's path,
// and the same key followed by "Name" and "Comment"); row 0 is the fixed
// default preset that is never overwritten, moved or deleted.  Window-free
// here: the list edits, the name searches, the checks of the save dialog
// and the greyed states of the maintenance buttons; the pages and dialogs
// (preset combos, icon list, maintenance and save dialogs) are in the
// window part.
#pragma once

#include "platform/user/window.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"
#include "settings/settings_history.h"
#include "settings/text_ids.h"

// Pages and the preset-list controls of the module.
constexpr UiPage kFmPresetPage = UiPage::ZPD_IDD_PRESET;
constexpr UiPage kFmMaintenancePage = UiPage::ZPD_IDD_MAINTENANCE;
constexpr UiPage kFmSavePresetPage = UiPage::ZPD_IDD_DIALOG_SAVE_PRESET;
constexpr UiControl kFmPresetIconList = UiControl::ZPD_IDC_PRESET_ICONLIST;
constexpr UiControl kFmMaintenanceList = UiControl::ZPD_IDC_MAINTENANCE_ICONLIST;
constexpr UiControl kFmMaintenanceName = UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME;
constexpr UiControl kFmMaintenanceComment = UiControl::ZPD_IDC_MAINTENANCE_EDIT_HELP;
constexpr UiControl kFmSavePresetName = UiControl::ZPD_IDC_SAVE_PRESET_EDIT_PRESETNAME;

// Items: the current preset (option 118 unsaved, 119 + n preset n), the
// maintenance list's selection, the name and the comment.
constexpr SettingItem kFmPresetNoItem = SettingItem::zdmPresetNo;
constexpr SettingItem kFmMaintenanceRowItem = SettingItem::ZPD_IDC_MAINTENANCE_ICONLIST;
constexpr SettingItem kFmPresetNameItem = SettingItem::wdmPresetName;
constexpr SettingItem kFmPresetCommentItem = SettingItem::wdmPresetComment;
constexpr LONG_PTR kFmUnsavedPresetOption = 118;
constexpr LONG_PTR kFmFirstPresetOption = 119;
constexpr INT kFmPresetLimit = 16;

// Posted to the maintenance dialog with the row of a duplicate name.
constexpr UINT kFmDuplicatePresetName = WM_APP + 4;

// Texts of the preset list: a value read or written is at most 1024
// characters (buffers of 1025).
constexpr INT kFmPresetTextChars = 1025;

// The first j > i whose name equals the name of preset i (i ascending), -1
// when all names differ.  The window and start are not used.
INT FmFindDuplicatePresetName(SettingContext* ctx, HWND dialog, INT start);
// The row's name (kind 1) or comment (kind 2) into a buffer of
// kFmPresetTextChars characters (empty when absent); 1 when non-empty.
BOOL FmReadPresetRowValue(SettingContext* ctx, const ControlRecord* list, INT row, INT kind,
                          WCHAR* buffer);
// Rows a and b of the list trade their path, name and comment; the preset
// cache is flushed.
BOOL FmSwapPresetRows(SettingContext* ctx, INT a, INT b);
// Empties the entries of the last row and shortens the list by one.  The
// row's settings file stays on disk.
BOOL FmDeletePresetRow(SettingContext* ctx, INT row);
// Row r moved to the end and deleted (not row 0 and not past the list): the
// later rows move up by one.
BOOL FmRemovePresetRow(SettingContext* ctx, INT row);
// Adds the settings file with the name and comment stored in it (keys
// "wdmPresetName" and "wdmPresetComment" of the printer's section); an
// empty name becomes the file name without folder and last extension.
// The new row, or -1 when the list is full or nothing could be written.
INT FmAddPresetFile(SettingContext* ctx, const WCHAR* path);
// The name a settings file without a stored name is listed under.
void FmPresetNameFromPath(const WCHAR* path, WCHAR* out, INT capacity);

// The files a file dialog chose: text is the chosen path, offset the
// file-name offset.  One file when no blank follows the offset, else the
// folder before the offset (without its separator) and the blank-separated
// names after it.  Calls take(path) for each file in order; a path that
// does not fit 1025 characters is skipped.  The count of paths handed on.
using FmChosenFileSink = bool (*)(void* state, const WCHAR* path);
INT FmForEachChosenFile(const WCHAR* text, INT offset, FmChosenFileSink take, void* state);

// The save dialog's OK: 0 when the name may be stored (zdmPresetNo then
// names the preset to write, 118 for a new one), else the message that
// refuses it.  ask answers the overwrite question (1 = yes); null asks
// nothing and answers no.
using FmPresetQuestion = BOOL (*)(void* state, TextId message);
std::optional<TextId> FmCheckPresetSave(SettingContext* ctx, FmPresetQuestion ask, void* state);
// The save dialog's proposed name: string 564 followed by the current name
// when that name belongs to a preset, else the name as it is.
void FmInitSavePresetDialog(SettingContext* ctx);

// Module callbacks.
INT FmPresetOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Index of the stored preset with that name (the current index when it
// matches too), -1 when none.
INT FmFindPresetByName(SettingContext* ctx, const WCHAR* name, INT currentIndex);
// The list's appending and emptying: CfgAppendPreset and CfgClearPresetList
// (config/cfg_preset_list.h).
