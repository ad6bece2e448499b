// The settings-file dialogs: the eight file-dialog kinds a page's flags
// name, the dialog block the sub-dialog runner fills, the set-up of title,
// filter, initial file and folder, the run of the classic common dialog,
// the remembered folders and the chosen file.
#pragma once

#include "platform/user/filedialog.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <cstddef>
#include <optional>

// Page flags naming a file-dialog kind.
// The driver registry value that keeps the folder of the file dialogs.
inline constexpr const WCHAR* kSpoolValue = u"SpoolDirectory";

constexpr WORD kFileKindOpen = 0x0100;          // 4001: load settings, several files
constexpr WORD kFileKindCombined = 0x0200;      // 4002: save, load and delete
constexpr WORD kFileKindBitmap = 0x0400;        // 4003: bitmap of an image watermark
constexpr WORD kFileKindOverlaySave = 0x0800;   // 4007: overlay file to write
constexpr WORD kFileKindOverlayRefer = 0x1000;  // 4008: overlay file to use
constexpr WORD kFileKindSave = 0x2000;          // 4009: save settings
constexpr WORD kFileKindColorProfile = 0x4000;  // 4003 while the colour-profile module browses
constexpr WORD kFileKindSpoolFolder = 0x8000;   // 4015: folder of intermediate job files
constexpr WORD kFilePageKinds = kPageFileKinds; // the kinds that make a file page

// The hook of the common dialog while the colour-profile module browses
// (kFileKindColorProfile): the module's dialogs (moduledialogs/) install it
// when the interface library is loaded; until then that dialog runs with
// the hook of the other kinds.
void UiSetColorProfileBrowseHook(LPOFNHOOKPROC hook);

// Controls of the classic dialogs and of the pages' templates.
constexpr WORD kFileNameEdit = 1152;
constexpr WORD kFolderList = 1121;
constexpr WORD kFileTypeCombo = 1136;
constexpr WORD kDriveCombo = 1137;
constexpr WORD kSaveButton = 5001;
constexpr WORD kLoadButton = 5002;
constexpr WORD kDeleteButton = 5003;
constexpr WORD kDefaultFolderButton = 2887;
constexpr WORD kAllPrintersCheck = 2897;

// Items and controls that receive a chosen file.
constexpr UiControl kColorProfileControl = UiControl::ZPD_IDC_CMM_EDIT_FILE;
constexpr UiControl kBitmapControl = UiControl::ZPD_IDC_STAMP_IMAGE_EDIT_FILE;
constexpr UiControl kOverlayReferControl = UiControl::ZPD_IDC_OVERLAY_EDIT_FILE;
constexpr SettingItem kOverlayPathItem = SettingItem::wdmOvlPath;
constexpr SettingItem kSpoolFolderAllItem = SettingItem::wdmSpoolDirectoryAll;

// One row of the kind table.
struct FileDialogKind {
    WORD flag;
    UiPage page;
    BOOL save;                              // GetSaveFileNameW, else GetOpenFileNameW
    const WCHAR* pattern;                   // null for the folder chooser
    WORD titleId;                           // 0: none
    WORD filterId;                          // description of the pattern; 0: none
    const WCHAR* folderKey;                 // remembered folder in the driver ini; null: none
    std::optional<UiControl> targetControl; // control whose item takes the chosen file
    std::optional<SettingItem> targetItem;  // item that takes the chosen file
};

// The kind of a page (0x4000 decides when set), or null.
const FileDialogKind* UiGetFileDialogKind(const PageRecord* page);

// The block one run of a settings-file dialog uses: the structure and four
// buffers of 1025 characters.
constexpr DWORD kFileDialogChars = 1025;
struct FileDialogBlock {
    OPENFILENAMEW ofn;
    WCHAR fileName[kFileDialogChars];
    WCHAR initialFolder[kFileDialogChars];
    WCHAR title[kFileDialogChars];
    WCHAR filter[kFileDialogChars];
};
static_assert(sizeof(FileDialogBlock) == 8352);
static_assert(offsetof(FileDialogBlock, fileName) == 152);

// 1 when the page's flags name a file dialog (0x4000 alone does not).
BOOL UiIsFilePage(const PageRecord* page);
BOOL UiIsNotFilePage(const PageRecord* page);
// The kind's pattern ("*.zst"); for the colour-profile kind "*.*" when the
// page window's file-type combo has an entry other than the first chosen.
// Page 1037 (the overlay dialog) has "*.zpo".  Null for none.
const WCHAR* UiGetFileDialogFilter(const PageRecord* page);
// 1 when the name's last four characters are the pattern's "." and three
// letters (each as given or upper-case), or the pattern is "*.*"; a name
// shorter than four characters does not match.
BOOL UiMatchesFilePattern(const PageRecord* page, const WCHAR* name);
// The pattern's extension with its point (".zst"), or empty.
void UiGetFileDialogExtension(const PageRecord* page, WCHAR* out, DWORD capacity);

// Title, filter, file name, initial folder, flags and hook of the block.
void UiPrepareFileDialog(SettingContext* ctx, const PageRecord* page, FileDialogBlock* block);
// Runs the common dialog; 1 chosen, 0 cancelled or failed.  The chosen
// file goes to the kind's item, the chosen-file buffer and the folder
// memory.
BOOL UiRunFileDialog(SettingContext* ctx, const PageRecord* page, FileDialogBlock* block,
                     WCHAR* fileName);

const WCHAR* UiGetFileFolderKey(const PageRecord* page);
void UiRememberFileFolder(SettingContext* ctx, const PageRecord* page, const WCHAR* path);
// 1 when a folder was remembered for the kind (buffer of 260 characters).
BOOL UiGetRememberedFileFolder(SettingContext* ctx, const PageRecord* page, WCHAR* buffer);
// The folder part of a path into out: up to its last backslash, a drive
// root keeping its backslash, a path without one whole.
void UiCutToFolder(const WCHAR* path, WCHAR* out, DWORD capacity);
// The default folder of intermediate job files: the Windows folder's
// "temp", or the Windows folder when that does not exist.
void UiGetDefaultSpoolFolder(WCHAR* out, DWORD capacity);
// 1 when the file opens for reading.
BOOL UiFileExists(const WCHAR* path);

// The file the last file dialog chose (1025 characters) and the offset of
// its name.
WCHAR* FmGetChosenFilePath(SettingContext* ctx);
INT FmGetChosenFileNameOffset(SettingContext* ctx);
