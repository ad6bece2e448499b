// The settings-file dialogs: kinds, set-up, run and remembered folders.
#include "ui/ui_file_dialog.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "modules/color_profile.h"
#include "platform/kernel/file.h"
#include "platform/kernel/known_folders.h"
#include "platform/registry/registry.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstring>

namespace {

// The colour-profile module's hook of its browse, installed by its dialogs.
LPOFNHOOKPROC colorProfileBrowseHook = nullptr;

constexpr WORD kOpenPage = PageId(UiPage::ZPD_FILEOPEN);
constexpr WORD kOverlayPage = PageId(UiPage::ZPD_IDD_DIALOG_OVERLAY);
constexpr DWORD kOpenFlags =
    OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ALLOWMULTISELECT | OFN_NOLONGNAMES;
constexpr DWORD kFileFlags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
constexpr DWORD kFolderChars = MAX_PATH;
constexpr DWORD kSpoolValueBytes = 2050;
constexpr const WCHAR* kColorProfilePattern = u"*.zcm";
constexpr const WCHAR* kAnyPattern = u"*.*";
constexpr WORD kColorProfileTitle = 917;
constexpr WORD kColorProfileFilter = 918;
constexpr WORD kAnyFilter = 920;

// The kinds in the order their flags are tested; 0x4000 comes first.
constexpr FileDialogKind kFileDialogKinds[] = {
    {kFileKindColorProfile, UiPage::ZPD_FILEREFER, FALSE, kColorProfilePattern, kColorProfileTitle,
     kColorProfileFilter, u"RefFile2Path", kColorProfileControl, std::nullopt},
    {kFileKindOpen, UiPage::ZPD_FILEOPEN, FALSE, u"*.zst", 5002, 376, u"OpenFilePath", std::nullopt,
     std::nullopt},
    {kFileKindCombined, UiPage::ZPD_ZSTOPENSAVE, TRUE, u"*.zst", 5003, 376, u"SaveFilePath",
     std::nullopt, std::nullopt},
    {kFileKindBitmap, UiPage::ZPD_FILEREFER, FALSE, u"*.bmp", 5004, 377, u"RefFilePath",
     kBitmapControl, std::nullopt},
    {kFileKindOverlaySave, UiPage::ZPD_ZPOSAVE, FALSE, u"*.zpo", 5008, 433, nullptr, std::nullopt,
     kOverlayPathItem},
    {kFileKindOverlayRefer, UiPage::ZPD_ZPOREFER, FALSE, u"*.zpo", 5009, 433, u"ZporefPath",
     kOverlayReferControl, std::nullopt},
    {kFileKindSave, UiPage::ZPD_FILESAVE, TRUE, u"*.zst", 5010, 376, u"ZstSavePath", std::nullopt,
     std::nullopt},
    {kFileKindSpoolFolder, UiPage::ZPD_IDD_DIALOG_CREATE_MIDFILES, FALSE, nullptr, 0, 0, nullptr,
     std::nullopt, std::nullopt},
};

void Copy(WCHAR* out, DWORD capacity, const WCHAR* text) {
    if (capacity == 0) {
        return;
    }
    DWORD n = 0;
    for (; text != nullptr && text[n] != 0 && n + 1 < capacity; ++n) {
        out[n] = text[n];
    }
    out[n] = 0;
}

DWORD CharCount(const WCHAR* text) {
    DWORD n = 0;
    while (text != nullptr && text[n] != 0) {
        ++n;
    }
    return n;
}

// Appends a description (string id formatted with the pattern) and the
// pattern to the filter text at *at, each ended by a terminator.
void AppendFilter(SettingContext* ctx, FileDialogBlock* block, DWORD* at, WORD stringId,
                  const WCHAR* pattern) {
    WCHAR format[kFileDialogChars] = {};
    UiLoadString(ctx, TextIdFromNumber(stringId), format, kFileDialogChars, TRUE);
    WCHAR description[kFileDialogChars] = {};
    const UiFormatArg arg{pattern, 0};
    UiFormatText(description, kFileDialogChars, format, &arg, 1);
    for (const WCHAR* part : {static_cast<const WCHAR*>(description), pattern}) {
        const DWORD length = CharCount(part);
        // Room for the part, its terminator and the closing terminator.
        if (*at + length + 2 > kFileDialogChars) {
            return;
        }
        std::memcpy(block->filter + *at, part, length * sizeof(WCHAR));
        *at += length;
        block->filter[(*at)++] = 0;
    }
}

// The documents folder (Vista or later) or the system directory.
void DefaultFolder(SettingContext* ctx, WCHAR* out) {
    out[0] = 0;
    if (CfgIsVistaOrLater() && SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, out) == 0 &&
        out[0] != 0) {
        return;
    }
    CfgGetSystemDirectory(out, kFolderChars, ctx);
}

void FolderRule1(SettingContext* ctx, const PageRecord* page, WCHAR* out) {
    WCHAR remembered[kFolderChars] = {};
    if (UiGetRememberedFileFolder(ctx, page, remembered)) {
        Copy(out, kFileDialogChars, remembered);
        return;
    }
    WCHAR folder[kFolderChars + 1] = {};
    DefaultFolder(ctx, folder);
    Copy(out, kFileDialogChars, folder);
}

void FolderRule3(const WCHAR* name, WCHAR* out) {
    UiCutToFolder(name, out, kFileDialogChars);
}

void FolderRule2(SettingContext* ctx, const WCHAR* name, WCHAR* out) {
    if (UiFileExists(name)) {
        FolderRule3(name, out);
        return;
    }
    WCHAR folder[kFolderChars + 1] = {};
    DefaultFolder(ctx, folder);
    Copy(out, kFileDialogChars, folder);
}

// The text of the item bound to a control (empty without one).
void ControlText(SettingContext* ctx, std::optional<UiControl> control, WCHAR* out) {
    out[0] = 0;
    if (control) {
        StgGetControlText(ctx, *control, out);
    }
    out[kFileDialogChars - 1] = 0;
}

// The folder of intermediate job files: the machine-wide value, else the
// printer's, else the Windows temp folder (or the Windows folder).
void PrepareSpoolFolder(SettingContext* ctx, FileDialogBlock* block) {
    StgSetItem(ctx, kSpoolFolderAllItem, 0);
    WCHAR* folder = block->initialFolder;
    folder[0] = 0;
    if (!CfgReadDriverRegistry(kSpoolValue, folder, kSpoolValueBytes)) {
        folder[0] = 0;
        CfgWriteDriverRegistry(kSpoolValue, u"", sizeof(WCHAR));
    }
    if (folder[0] != 0) {
        StgSetItem(ctx, kSpoolFolderAllItem, 1);
    } else if (!CfgGetPrinterDataString(ctx->printer, folder, kSpoolValueBytes / sizeof(WCHAR),
                                        kSpoolValue)) {
        folder[0] = 0;
        CfgSetPrinterDataTyped(ctx->printer, u"", sizeof(WCHAR), REG_SZ, kSpoolValue);
    }
    if (folder[0] == 0) {
        UiGetDefaultSpoolFolder(folder, kFileDialogChars);
    }
    block->ofn.lpstrInitialDir = folder;
    block->fileName[0] = 0;
    block->ofn.lpstrDefExt = nullptr;
    block->ofn.lpstrCustomFilter = nullptr;
    block->ofn.nFilterIndex = 0;
}

// Writes the folder (at most 259 characters) under the kind's key.
void WriteRemembered(SettingContext* ctx, const PageRecord* page, WCHAR* folder) {
    const WCHAR* key = UiGetFileFolderKey(page);
    if (ctx == nullptr || key == nullptr) {
        return;
    }
    folder[kFolderChars - 1] = 0;
    CfgWriteIniString(CfgGetPrinterName(ctx), key, folder, CfgGetDriverIniPath(ctx));
}

// Stores the chosen file where the kind keeps it.
void StoreChosen(SettingContext* ctx, const FileDialogKind* kind, const WCHAR* path) {
    if (kind->flag == kFileKindColorProfile) {
        // The file edit shows the colour-profile module's entry copy.
        FmSetCmmEditText(ctx, kFmCmmFileEdit, path);
    } else if (kind->targetItem) {
        StgSetItemText(ctx, StgFindItem(ctx, *kind->targetItem), path);
    } else if (kind->targetControl) {
        StgSetControlText(ctx, *kind->targetControl, path);
    }
}

} // namespace

void UiSetColorProfileBrowseHook(LPOFNHOOKPROC hook) {
    colorProfileBrowseHook = hook;
}

const FileDialogKind* UiGetFileDialogKind(const PageRecord* page) {
    if (page == nullptr) {
        return nullptr;
    }
    for (const FileDialogKind& kind : kFileDialogKinds) {
        if ((page->flags & kind.flag) != 0) {
            return &kind;
        }
    }
    return nullptr;
}

BOOL UiIsFilePage(const PageRecord* page) {
    return page != nullptr && (page->flags & kFilePageKinds) != 0 ? TRUE : FALSE;
}

BOOL UiIsNotFilePage(const PageRecord* page) {
    return UiIsFilePage(page) ? FALSE : TRUE;
}

const WCHAR* UiGetFileDialogFilter(const PageRecord* page) {
    if (page == nullptr) {
        return nullptr;
    }
    if (page->pageId == kOverlayPage) {
        return u"*.zpo";
    }
    const FileDialogKind* kind = UiGetFileDialogKind(page);
    if (kind == nullptr) {
        return nullptr;
    }
    if (kind->flag == kFileKindColorProfile && page->hwnd != nullptr) {
        const LRESULT chosen = SendDlgItemMessageW(page->hwnd, kFileTypeCombo, CB_GETCURSEL, 0, 0);
        return chosen > 0 ? kAnyPattern : kColorProfilePattern;
    }
    return kind->pattern;
}

void UiGetFileDialogExtension(const PageRecord* page, WCHAR* out, DWORD capacity) {
    const WCHAR* pattern = UiGetFileDialogFilter(page);
    Copy(out, capacity, pattern != nullptr && pattern[0] == u'*' ? pattern + 1 : u"");
}

BOOL UiMatchesFilePattern(const PageRecord* page, const WCHAR* name) {
    const WCHAR* pattern = UiGetFileDialogFilter(page);
    if (pattern == nullptr || CharCount(pattern) != 5 || pattern[0] != u'*' || pattern[1] != u'.') {
        return pattern != nullptr && std::u16string_view(pattern) == kAnyPattern ? TRUE : FALSE;
    }
    if (pattern[2] == u'*') {
        return TRUE;
    }
    const DWORD length = CharCount(name);
    if (length < 4) {
        return FALSE;
    }
    const WCHAR* last = name + length - 4;
    if (last[0] != u'.') {
        return FALSE;
    }
    for (int i = 1; i < 4; ++i) {
        const WCHAR letter = pattern[i + 1];
        const WCHAR upper = letter >= u'a' && letter <= u'z' ? letter - 32 : letter;
        if (last[i] != letter && last[i] != upper) {
            return FALSE;
        }
    }
    return TRUE;
}

void UiPrepareFileDialog(SettingContext* ctx, const PageRecord* page, FileDialogBlock* block) {
    const FileDialogKind* kind = UiGetFileDialogKind(page);
    if (ctx == nullptr || kind == nullptr || block == nullptr) {
        return;
    }
    OPENFILENAMEW& ofn = block->ofn;
    ofn.Flags = page->pageId == kOpenPage ? kOpenFlags : kFileFlags;
    block->title[0] = 0;
    std::memset(block->filter, 0, sizeof block->filter);
    DWORD at = 0;
    WCHAR* name = block->fileName;
    switch (kind->flag) {
    case kFileKindOpen:
    case kFileKindCombined:
    case kFileKindSave:
        Copy(name, kFileDialogChars, kind->pattern);
        AppendFilter(ctx, block, &at, kind->filterId, kind->pattern);
        FolderRule1(ctx, page, block->initialFolder);
        break;
    case kFileKindColorProfile:
    case kFileKindBitmap:
        if (kind->flag == kFileKindColorProfile) {
            Copy(name, kFileDialogChars, FmGetCmmEditText(ctx, kFmCmmFileEdit));
        } else {
            ControlText(ctx, kind->targetControl, name);
        }
        if (name[0] == 0) {
            Copy(name, kFileDialogChars, kind->pattern);
            FolderRule1(ctx, page, block->initialFolder);
        } else {
            FolderRule2(ctx, name, block->initialFolder);
        }
        AppendFilter(ctx, block, &at, kind->filterId, kind->pattern);
        if (kind->flag == kFileKindColorProfile) {
            AppendFilter(ctx, block, &at, kAnyFilter, kAnyPattern);
            if (colorProfileBrowseHook != nullptr) {
                ofn.lpfnHook = colorProfileBrowseHook;
            }
        }
        break;
    case kFileKindOverlaySave:
    case kFileKindOverlayRefer:
        if (kind->flag == kFileKindOverlaySave) {
            name[0] = 0;
            StgGetItemText(ctx, StgFindItem(ctx, kOverlayPathItem), name);
            name[kFileDialogChars - 1] = 0;
        } else {
            ControlText(ctx, kind->targetControl, name);
        }
        if (name[0] == 0) {
            Copy(name, kFileDialogChars, kind->pattern);
            FolderRule1(ctx, page, block->initialFolder);
        } else if (kind->flag == kFileKindOverlaySave) {
            FolderRule3(name, block->initialFolder);
        } else {
            FolderRule2(ctx, name, block->initialFolder);
        }
        AppendFilter(ctx, block, &at, kind->filterId, kind->pattern);
        break;
    case kFileKindSpoolFolder:
        PrepareSpoolFolder(ctx, block);
        return;
    default:
        return;
    }
    if (kind->titleId != 0) {
        UiLoadString(ctx, TextIdFromNumber(kind->titleId), block->title, kFileDialogChars, TRUE);
    }
    ofn.lpstrTitle = block->title;
    ofn.lpstrFilter = block->filter;
    ofn.lpstrInitialDir = block->initialFolder;
}

BOOL UiRunFileDialog(SettingContext* ctx, const PageRecord* page, FileDialogBlock* block,
                     WCHAR* fileName) {
    const FileDialogKind* kind = UiGetFileDialogKind(page);
    if (ctx == nullptr || ctx->work == nullptr || kind == nullptr || block == nullptr) {
        return FALSE;
    }
    const BOOL chosen = kind->save ? GetSaveFileNameW(&block->ofn) : GetOpenFileNameW(&block->ofn);
    const DWORD error = CommDlgExtendedError();
    if (!chosen) {
        if (error != 0) {
            UiClearPendingResolution(ctx, 0, 0, 0, 1);
        }
        return FALSE;
    }
    if (kind->flag == kFileKindSpoolFolder) {
        return chosen;
    }
    const WCHAR* path = fileName != nullptr ? fileName : block->fileName;
    StoreChosen(ctx, kind, path);
    // Several files: the folder comes first, before the blank and the names.
    const WORD offset = block->ofn.nFileOffset;
    if (offset > 0 && offset < kFileDialogChars && path[offset - 1] == u' ') {
        WCHAR folder[kFileDialogChars] = {};
        Copy(folder, offset, path);
        WriteRemembered(ctx, page, folder);
    } else {
        UiRememberFileFolder(ctx, page, path);
    }
    Copy(ctx->work->chosenFilePath, kTextBufferChars, path);
    ctx->work->chosenFileNameOffset = offset;
    return chosen;
}

const WCHAR* UiGetFileFolderKey(const PageRecord* page) {
    const FileDialogKind* kind = UiGetFileDialogKind(page);
    return kind != nullptr ? kind->folderKey : nullptr;
}

void UiCutToFolder(const WCHAR* path, WCHAR* out, DWORD capacity) {
    Copy(out, capacity, path);
    const DWORD length = CharCount(out);
    DWORD cut = length;
    for (DWORD i = 0; i < length; ++i) {
        if (out[i] == u'\\') {
            cut = i;
        }
    }
    if (cut == length) {
        return;
    }
    out[cut == 2 ? 3 : cut] = 0;
}

void UiRememberFileFolder(SettingContext* ctx, const PageRecord* page, const WCHAR* path) {
    if (path == nullptr) {
        return;
    }
    WCHAR folder[kFileDialogChars] = {};
    UiCutToFolder(path, folder, kFileDialogChars);
    WriteRemembered(ctx, page, folder);
}

BOOL UiGetRememberedFileFolder(SettingContext* ctx, const PageRecord* page, WCHAR* buffer) {
    const WCHAR* key = UiGetFileFolderKey(page);
    buffer[0] = 0;
    if (ctx == nullptr || key == nullptr) {
        return FALSE;
    }
    return CfgReadIniString(CfgGetPrinterName(ctx), key, u"", buffer, kFolderChars,
                            CfgGetDriverIniPath(ctx)) > 0 &&
                   buffer[0] != 0
               ? TRUE
               : FALSE;
}

BOOL UiFileExists(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) {
        return FALSE;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    CloseHandle(file);
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
               ? TRUE
               : FALSE;
}

void UiGetDefaultSpoolFolder(WCHAR* out, DWORD capacity) {
    WCHAR windows[kFolderChars + 1] = {};
    GetWindowsDirectoryW(windows, kFolderChars);
    WCHAR temp[kFolderChars + 8] = {};
    Copy(temp, kFolderChars + 8, windows);
    const DWORD length = CharCount(temp);
    Copy(temp + length, kFolderChars + 8 - length, u"\\temp");
    const DWORD attributes = GetFileAttributesW(temp);
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    Copy(out, capacity, folder ? temp : windows);
}

WCHAR* FmGetChosenFilePath(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? ctx->work->chosenFilePath : nullptr;
}

INT FmGetChosenFileNameOffset(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? ctx->work->chosenFileNameOffset : 0;
}
