#include "config/cfg_preset_list.h"
#include "config/cfg_settings_file_check.h"

#include "config/cfg_devmode_merge.h"
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_work_folders.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const WCHAR* kPresetCountKey = u"Count";
constexpr const WCHAR* kReadonlyKey = u"Readonly";
constexpr INT kPresetFileNames = 10000;

constexpr DWORD kVersionTextChars = 32;

// The entry's key with "Name" or "Comment" appended.
std::u16string KeyWith(const WCHAR* key, const WCHAR* suffix) {
    return std::u16string(key) + suffix;
}

void ReadEntry(SettingContext* ctx, const WCHAR* key, WCHAR* buffer, DWORD capacity) {
    CfgReadIniString(CfgGetPrinterName(ctx), key, u"", buffer, capacity, CfgGetDriverIniPath(ctx));
}

void ReadSlotPath(SettingContext* ctx, INT n, WCHAR* buffer) {
    WCHAR key[kCfgListNameChars];
    ReadEntry(ctx, CfgFormatPresetKey(key, n, kCfgPresetKeyPath), buffer, kCfgPathCapacity);
}

// Name and comment of the entry into items 925 and 926.
void ReadNameAndComment(SettingContext* ctx, const WCHAR* key) {
    WCHAR text[kTextBufferChars] = {};
    ReadEntry(ctx, KeyWith(key, u"Name").c_str(), text, kTextBufferChars);
    StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetNameItem), text);
    text[0] = 0;
    ReadEntry(ctx, KeyWith(key, u"Comment").c_str(), text, kTextBufferChars);
    StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetCommentItem), text);
}

// Loads a listed file when its path may be read and the file holds a
// preset; a path outside the lists' folders, or a file without the header
// the list's writer puts first, is "unreadable".
CfgLoadResult LoadListed(SettingContext* ctx, const WCHAR* path, DWORD mode) {
    if (!CfgIsPresetFileLoadable(ctx, path)) {
        StgSetFileLoadStatus(ctx, kCfgSfUnreadable);
        return CfgLoadResult::kUnreadable;
    }
    return CfgLoadSettingsFile(ctx->printer, path, mode, ctx);
}

void Warn(SettingContext* ctx) {
    StgShowWarningWithText(ctx, GetActiveWindow(), TextId::SettingsFileNotLoaded, nullptr);
}

// The folder of new preset files.
DWORD PresetFolder(SettingContext* ctx, WCHAR* folder) {
    if (CfgIsTerminalServerCached(ctx->printer) && !(ctx->work->contextKind & kKindSetup)) {
        return CfgGetUserIniFolder(folder, kCfgPathCapacity, ctx);
    }
    return CfgGetWorkFolder(ctx, folder, kCfgPathCapacity);
}

std::vector<std::u16string> ListedPaths(SettingContext* ctx) {
    std::vector<std::u16string> paths;
    const INT count = CfgGetPresetCount(ctx);
    for (INT i = 0; i < count && i < kCfgPresetSlots; ++i) {
        WCHAR path[kCfgPathCapacity] = {};
        ReadSlotPath(ctx, i, path);
        if (path[0]) {
            paths.emplace_back(path);
        }
    }
    return paths;
}

bool IsListed(const std::vector<std::u16string>& paths, const WCHAR* path) {
    for (const std::u16string& p : paths) {
        if (lstrcmpiW(p.c_str(), path) == 0) {
            return true;
        }
    }
    return false;
}

// 1 when the leaf is "user" followed by four digits and ".zst".
bool IsSystemPresetName(const WCHAR* path) {
    const std::u16string_view leaf = CfgFindFileName(path);
    if (leaf.size() != 12) {
        return false;
    }
    for (size_t i = 4; i < 8; ++i) {
        if (leaf[i] < u'0' || leaf[i] > u'9') {
            return false;
        }
    }
    WCHAR head[5] = {leaf[0], leaf[1], leaf[2], leaf[3], 0};
    WCHAR tail[5] = {leaf[8], leaf[9], leaf[10], leaf[11], 0};
    return lstrcmpiW(head, u"user") == 0 && lstrcmpiW(tail, u".zst") == 0;
}

} // namespace

BOOL CfgIsPresetFileLoadable(SettingContext* ctx, const WCHAR* path) {
    if (!CfgHasListWork(ctx) || path == nullptr || path[0] == 0 ||
        !CfgIsListFilePathAllowed(ctx, path, kCfgListPathRead) || !CfgFileExists(path)) {
        return FALSE;
    }
    // Every preset file is written with its header first in the printer's
    // section: a file without it (empty, overwritten, its start damaged)
    // holds no preset, and loading it would take nothing but defaults.
    WCHAR version[kVersionTextChars] = {};
    CfgReadIniString(CfgGetPrinterName(ctx), kCfgZstVersionKey, u"", version, kVersionTextChars,
                     path);
    return version[0] != 0 &&
                   !CfgSectionDamaged(CfgCheckSettingsFileSection(path, CfgGetPrinterName(ctx)))
               ? TRUE
               : FALSE;
}

BOOL CfgIsPresetShown(SettingContext* ctx, INT n) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    WCHAR path[kCfgPathCapacity] = {};
    ReadSlotPath(ctx, n, path);
    return CfgUserMayReadFile(path);
}

BOOL CfgIsUserPresetFile(const WCHAR* path) {
    return path != nullptr && IsSystemPresetName(path) ? TRUE : FALSE;
}

void CfgCheckPresetWatermark(SettingContext* ctx) {
    const LONG_PTR w = StgGetItemOption(ctx, kCfgStampIdItem);
    if (StgGetItem(ctx, kCfgWatermarkOnItem) != 0 && w >= 0 && w < CfgGetStampCount(ctx)) {
        const LONG_PTR kind = StgGetItem(ctx, kCfgStampKindItem);
        if (kind >= 1 && kind <= 3) {
            CfgLoadStamp(ctx, static_cast<INT>(w));
        }
        return;
    }
    StgSetItem(ctx, kCfgWatermarkOnItem, 0);
    StgSetItem(ctx, kCfgStampIdItem, 0);
}

INT CfgGetPresetCount(SettingContext* ctx) {
    if (!CfgHasListWork(ctx)) {
        return 0;
    }
    return CfgReadListCount(CfgGetPrinterName(ctx), kPresetCountKey, CfgGetDriverIniPath(ctx));
}

WCHAR* CfgFormatPresetKey(WCHAR* buffer, INT n, INT kind) {
    const WCHAR* suffix = kind == kCfgPresetKeyName      ? u"Name"
                          : kind == kCfgPresetKeyComment ? u"Comment"
                                                         : nullptr;
    return CfgFormatIndexedName(buffer, kCfgListNameChars, u"PresetList", n, suffix);
}

BOOL CfgLoadPreset(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    if (n < 0 || n >= kCfgPresetSlots) {
        StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetNameItem), u"");
        StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetCommentItem), u"");
        return FALSE;
    }
    WCHAR key[kCfgListNameChars];
    return CfgLoadPresetByKey(ctx, CfgFormatPresetKey(key, n, kCfgPresetKeyPath));
}

BOOL CfgLoadPresetByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr) {
        return FALSE;
    }
    if (CfgManagePresetCache(ctx, key, kCfgPresetCacheRestore)) {
        return TRUE;
    }
    WCHAR path[kCfgPathCapacity] = {};
    ReadEntry(ctx, key, path, kCfgPathCapacity);
    StgSetFileLoadStatus(ctx, 0);
    if (path[0] == 0) {
        ReadSlotPath(ctx, 0, path);
    }
    // A file that cannot be loaded leaves the entry as it is (another user
    // of the printer may read it well): this load takes the default preset.
    // A file missing some keys is applied as far as it goes.
    const bool warn = path[0] != 0 && CfgLoadRefused(LoadListed(ctx, path, kCfgSfPresetFileQuiet));
    if (warn) {
        StgSetFileLoadStatus(ctx, 0);
        WCHAR fallback[kCfgPathCapacity] = {};
        ReadSlotPath(ctx, 0, fallback);
        if (fallback[0] != 0) {
            // The default preset is what there is: whatever it brings stays.
            static_cast<void>(LoadListed(ctx, fallback, kCfgSfPresetFile));
            StgSetFileLoadStatus(ctx, 0);
        }
    }
    ReadNameAndComment(ctx, key);
    CfgCheckPresetWatermark(ctx);
    CfgManagePresetCache(ctx, key, kCfgPresetCacheStore);
    if (warn) {
        Warn(ctx);
    }
    StgNotifySettingsLoaded(ctx);
    return TRUE;
}

BOOL CfgLoadPresetCompanionFile(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx) || n < 0 || n >= kCfgPresetSlots) {
        return FALSE;
    }
    WCHAR key[kCfgListNameChars];
    CfgFormatPresetKey(key, n, kCfgPresetKeyPath);
    WCHAR path[kCfgPathCapacity] = {};
    ReadEntry(ctx, key, path, kCfgPathCapacity);
    StgSetFileLoadStatus(ctx, 0);
    if (path[0] == 0) {
        return FALSE;
    }
    // The leaf with the extension "zsd" (appended to a leaf without one),
    // in the printer work folder.
    std::u16string leaf = CfgFindFileName(path);
    const size_t dot = leaf.rfind(u'.');
    leaf = (dot == std::u16string::npos ? leaf + u"." : leaf.substr(0, dot + 1)) + u"zsd";
    WCHAR companion[kCfgPathCapacity] = {};
    CfgMakeWorkFolderPath(companion, kCfgPathCapacity - 1, leaf.c_str(), ctx);
    if (companion[0] == 0 || !CfgFileExists(companion)) {
        return FALSE;
    }
    if (CfgManagePresetCache(ctx, key, kCfgPresetCacheRestore)) {
        return TRUE;
    }
    {
        CfgSectionSlotScope slot(ctx, CfgGetLanguageSection(ctx));
        // The companion file adds to the preset: a refused one adds nothing
        // and leaves its status for the caller.
        static_cast<void>(CfgLoadSettingsFile(ctx->printer, companion, kCfgSfPresetFileQuiet, ctx));
    }
    ReadNameAndComment(ctx, key);
    CfgCheckPresetWatermark(ctx);
    CfgManagePresetCache(ctx, key, kCfgPresetCacheStore);
    StgNotifySettingsLoaded(ctx);
    return TRUE;
}

namespace {

// A preset a user who is no administrator saves is that user's alone: its
// file is made (empty) and given to the user before any setting is written
// into it, and the rights stay with it through every rewrite.  made: the
// file was made here.  False when the file could not be made the user's.
bool KeepToItsUser(const WCHAR* path, bool* made) {
    *made = false;
    if (CfgIsUserAdministrator()) {
        return true; // an administrator's presets are for every user
    }
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        CloseHandle(file);
        *made = true;
    } else if (!CfgUserMayChangeFile(path)) {
        return true; // another's file: its own rights refuse the write
    }
    if (CfgKeepFileToOwner(path)) {
        return true;
    }
    const DWORD error = GetLastError();
    if (*made) {
        DeleteFileW(path);
        *made = false;
    }
    SetLastError(error);
    return false;
}

} // namespace

BOOL CfgSavePreset(SettingContext* ctx, INT n) {
    WCHAR key[kCfgListNameChars];
    return CfgSavePresetByKey(ctx, CfgFormatPresetKey(key, n, kCfgPresetKeyPath));
}

BOOL CfgWritePresetFile(SettingContext* ctx, INT n) {
    WCHAR key[kCfgListNameChars];
    return CfgWritePresetFileByKey(ctx, CfgFormatPresetKey(key, n, kCfgPresetKeyPath));
}

namespace {

// The preset file at path from the context's settings; the last error says
// why it was not written.
BOOL WritePresetFileAt(SettingContext* ctx, const WCHAR* path) {
    BOOL ok = FALSE;
    bool made = false;
    if (CfgIsListFilePathAllowed(ctx, path, kCfgListPathWrite) && KeepToItsUser(path, &made)) {
        ok = CfgSaveSettingsFile(ctx->printer, path, kCfgSfPresetFile, ctx);
    }
    const DWORD error = GetLastError();
    if (!ok && made) {
        DeleteFileW(path); // the empty file made for the save
    }
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    SetLastError(error);
    return ok;
}

// The list entry of the path key from the name and comment items, in one
// replacement of the driver ini: with the path itself and the new count
// when a preset is added (addedPath not null).
BOOL WriteListEntry(SettingContext* ctx, const WCHAR* key, const WCHAR* addedPath, INT count) {
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    zelp::platform::ProfileBeginDeferredWrites();
    if (addedPath != nullptr) {
        CfgWriteListString(ctx, section, key, addedPath, ini);
    }
    WCHAR text[kTextBufferChars] = {};
    StgGetItemText(ctx, StgFindItem(ctx, kCfgPresetNameItem), text);
    CfgWriteListString(ctx, section, KeyWith(key, u"Name").c_str(), text, ini);
    text[0] = 0;
    StgGetItemText(ctx, StgFindItem(ctx, kCfgPresetCommentItem), text);
    CfgWriteListString(ctx, section, KeyWith(key, u"Comment").c_str(), text, ini);
    if (addedPath != nullptr) {
        CfgWriteListCount(ctx, section, kPresetCountKey, count, ini);
    }
    return zelp::platform::ProfileEndDeferredWrites();
}

} // namespace

BOOL CfgWritePresetFileByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    WCHAR path[kCfgPathCapacity] = {};
    ReadEntry(ctx, key, path, kCfgPathCapacity);
    return WritePresetFileAt(ctx, path);
}

BOOL CfgSavePresetByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    // The preset's file and its list entry are replaced together: a file
    // that could not be written leaves its entry as it was, and an entry
    // that could not be written leaves the file.
    WCHAR path[kCfgPathCapacity] = {};
    ReadEntry(ctx, key, path, kCfgPathCapacity);
    const bool fileWas = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    zelp::platform::ProfileBeginDeferredWrites();
    const bool held = CfgWritePresetFileByKey(ctx, key) && WriteListEntry(ctx, key, nullptr, 0);
    const BOOL written = zelp::platform::ProfileEndDeferredWrites();
    if (held && written) {
        return TRUE;
    }
    const DWORD error = GetLastError();
    if (!fileWas) {
        DeleteFileW(path); // the empty file made for the save
    }
    SetLastError(error);
    return FALSE;
}

BOOL CfgMakeNewPresetFileName(SettingContext* ctx, WCHAR* buffer) {
    if (!CfgHasListWork(ctx) || buffer == nullptr) {
        return FALSE;
    }
    buffer[0] = 0;
    WCHAR folder[kCfgPathCapacity] = {};
    if (PresetFolder(ctx, folder) == 0) {
        return FALSE;
    }
    const std::vector<std::u16string> listed = ListedPaths(ctx);
    const std::u16string prefix = std::u16string(folder) + u"\\user";
    for (INT i = 0; i < kPresetFileNames; ++i) {
        std::u16string path = prefix;
        path += static_cast<WCHAR>(u'0' + i / 1000);
        path += static_cast<WCHAR>(u'0' + i / 100 % 10);
        path += static_cast<WCHAR>(u'0' + i / 10 % 10);
        path += static_cast<WCHAR>(u'0' + i % 10);
        path += u".zst";
        if (path.size() >= kCfgPathCapacity) {
            return FALSE;
        }
        // Taken: a file that holds this printer's settings, or one the list
        // names already.
        if (CfgReadIniInt(CfgGetPrinterName(ctx), u"ZstMachine", 0, path.c_str()) != 0 ||
            IsListed(listed, path.c_str())) {
            continue;
        }
        path.copy(buffer, path.size());
        buffer[path.size()] = 0;
        return TRUE;
    }
    return FALSE; // every name is taken: never hand out one in use
}

BOOL CfgAssignPresetFileName(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx) || n < 0 || n >= kCfgPresetSlots) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    WCHAR key[kCfgListNameChars];
    CfgFormatPresetKey(key, n, kCfgPresetKeyPath);
    WCHAR* path = ctx->work->presetPathBuffer;
    ReadEntry(ctx, key, path, MAX_PATH);
    const INT length = lstrlenW(path);
    const bool workCopy = length >= 3 && (path[length - 1] == u'r' || path[length - 1] == u'R');
    // A path outside the lists' folders is given a file of its own too, so
    // that saving never writes where the list should not reach.
    const bool foreign = length >= 3 && !CfgIsListFilePathAllowed(ctx, path, kCfgListPathWrite);
    if (length != 0 && !workCopy && !foreign) {
        return TRUE;
    }
    if (length != 0 && length < 3) {
        return TRUE;
    }
    WCHAR fresh[kTextBufferChars] = {};
    if (!CfgMakeNewPresetFileName(ctx, fresh)) {
        return FALSE;
    }
    lstrcpynW(path, fresh, MAX_PATH);
    return CfgWriteListString(ctx, CfgGetPrinterName(ctx), key, path, CfgGetDriverIniPath(ctx));
}

BOOL CfgIsPresetEditable(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx) || n < 0 || n >= kCfgPresetSlots) {
        return FALSE;
    }
    WCHAR path[kCfgPathCapacity] = {};
    ReadSlotPath(ctx, n, path);
    // Another user's preset is theirs to change, not this user's.
    return CfgIsSettingsFileEditable(ctx, path) && CfgUserMayChangeFile(path) ? TRUE : FALSE;
}

BOOL CfgIsSettingsFileEditable(SettingContext* ctx, const WCHAR* path) {
    if (!CfgHasListWork(ctx) || path == nullptr) {
        return TRUE;
    }
    return CfgReadIniInt(CfgGetPrinterName(ctx), kReadonlyKey, 0, path) == 1 ? FALSE : TRUE;
}

char* CfgGetPresetNameBuffer(SettingContext* ctx) {
    return reinterpret_cast<char*>(StgItemStorage(ctx, StgFindItem(ctx, kCfgPresetNameItem)));
}

char* CfgGetPresetCommentBuffer(SettingContext* ctx) {
    return reinterpret_cast<char*>(StgItemStorage(ctx, StgFindItem(ctx, kCfgPresetCommentItem)));
}

BOOL CfgRebuildPresetFiles(SettingContext* ctx) {
    if (!CfgHasListWork(ctx) || ctx->settings == nullptr) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    const INT count = CfgGetPresetCount(ctx);
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < count && i < kCfgPresetSlots; ++i) {
        WCHAR path[kCfgPathCapacity] = {};
        ReadSlotPath(ctx, i, path);
        WCHAR readonly[16] = {};
        if (path[0] != 0) {
            CfgReadIniString(CfgGetPrinterName(ctx), kReadonlyKey, u"", readonly, 16, path);
        }
        CfgLoadPresetCompanionFile(ctx, i);
        CfgLoadPreset(ctx, i);
        CfgSavePreset(ctx, i);
        if (readonly[0] != 0 && CfgIsListFilePathAllowed(ctx, path, kCfgListPathWrite)) {
            CfgWriteIniString(CfgGetPrinterName(ctx), kReadonlyKey, readonly, path);
        }
    }
    FmPopSettingsHistory(ctx, 1);
    return TRUE;
}

BOOL CfgIsInvalidFileNameChar(WCHAR c) {
    switch (c) {
    case u'"':
    case u'*':
    case u'/':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return TRUE;
    default:
        return FALSE;
    }
}

INT CfgFindPreset(SettingContext* ctx, const WCHAR* name) {
    if (!CfgHasListWork(ctx) || name == nullptr) {
        return -1;
    }
    const INT count = CfgGetPresetCount(ctx);
    for (INT i = 0; i < count && i < kCfgPresetSlots; ++i) {
        WCHAR key[kCfgListNameChars];
        WCHAR text[kTextBufferChars] = {};
        ReadEntry(ctx, CfgFormatPresetKey(key, i, kCfgPresetKeyName), text, kTextBufferChars);
        if (lstrcmpW(text, name) == 0 && CfgIsPresetShown(ctx, i)) {
            return i;
        }
    }
    return -1;
}

BOOL CfgHasControlChar(const WCHAR* text) {
    constexpr WCHAR kFirstPrintable = 0x20;
    constexpr WCHAR kDelete = 0x7F;
    for (; text != nullptr && *text != 0; ++text) {
        if (*text < kFirstPrintable || *text == kDelete) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CfgIsListTextKept(const WCHAR* text) {
    if (text == nullptr || text[0] == 0) {
        return TRUE;
    }
    if (CfgHasControlChar(text)) {
        return FALSE;
    }
    const std::u16string_view t(text);
    const auto blank = [](WCHAR c) { return c == u' '; };
    if (blank(t.front()) || blank(t.back())) {
        return FALSE;
    }
    return t.size() >= 2 && t.front() == u'"' && t.back() == u'"' ? FALSE : TRUE;
}

BOOL CfgIsPresetNameWhole(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) {
        return FALSE;
    }
    const StgAnsiFit fit = StgMeasureAnsi(name);
    return fit.lost == 0 && fit.bytes <= kCfgPresetNameBytes ? TRUE : FALSE;
}

INT CfgAddPreset(SettingContext* ctx, const WCHAR* name, const WCHAR* comment) {
    if (!CfgHasListWork(ctx) || name == nullptr) {
        return -1;
    }
    if (!CfgIsPresetNameWhole(name) || !CfgIsListTextKept(name) || !CfgIsListTextKept(comment)) {
        SetLastError(ERROR_INVALID_NAME);
        return -1;
    }
    // One hold of the mutex from the count to the new count: two processes
    // adding at once take different slots and different files.
    StgGlobalMutexScope lock(ctx);
    const INT n = CfgGetPresetCount(ctx);
    if (n < 0 || n >= kCfgPresetSlots) {
        return -1;
    }
    WCHAR path[kTextBufferChars] = {};
    WCHAR key[kCfgListNameChars];
    CfgFormatPresetKey(key, n, kCfgPresetKeyPath);
    if (!CfgMakeNewPresetFileName(ctx, path)) {
        return -1;
    }
    StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetNameItem), name);
    StgSetItemText(ctx, StgFindItem(ctx, kCfgPresetCommentItem),
                   comment != nullptr ? comment : u"");
    // The file first, then its entry and the count in one replacement of
    // the driver ini: a list never names a file that is not whole, and a
    // save that fails leaves the list as it was.
    if (!WritePresetFileAt(ctx, path)) {
        return -1;
    }
    if (!WriteListEntry(ctx, key, path, n + 1)) {
        // The caller is told why the list was not written.
        const DWORD error = GetLastError();
        DeleteFileW(path);
        SetLastError(error);
        return -1;
    }
    return n;
}

BOOL CfgRenamePreset(SettingContext* ctx, INT n, const WCHAR* name) {
    if (!CfgHasListWork(ctx) || name == nullptr) {
        return FALSE;
    }
    if (!CfgIsPresetNameWhole(name) || !CfgIsListTextKept(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    if (n < 0 || n >= CfgGetPresetCount(ctx) || n >= kCfgPresetSlots ||
        !CfgIsPresetEditable(ctx, n)) {
        return FALSE;
    }
    WCHAR key[kCfgListNameChars];
    const BOOL ok = CfgWriteListString(ctx, CfgGetPrinterName(ctx),
                                       CfgFormatPresetKey(key, n, kCfgPresetKeyName), name,
                                       CfgGetDriverIniPath(ctx));
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return ok;
}

BOOL CfgDeletePreset(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const INT count = CfgGetPresetCount(ctx);
    if (n <= 0 || n >= count || n >= kCfgPresetSlots || !CfgIsPresetEditable(ctx, n)) {
        return FALSE;
    }
    WCHAR path[kCfgPathCapacity] = {};
    ReadSlotPath(ctx, n, path);
    // The entries move down and the count shrinks in one replacement of the
    // driver ini: a list cut short by a kill would name one preset twice.
    zelp::platform::ProfileBeginDeferredWrites();
    for (INT m = n; m + 1 < count && m + 1 < kCfgPresetSlots; ++m) {
        for (INT kind : {kCfgPresetKeyPath, kCfgPresetKeyName, kCfgPresetKeyComment}) {
            WCHAR from[kCfgListNameChars];
            WCHAR to[kCfgListNameChars];
            WCHAR text[kTextBufferChars] = {};
            ReadEntry(ctx, CfgFormatPresetKey(from, m + 1, kind), text, kTextBufferChars);
            CfgWriteListString(ctx, CfgGetPrinterName(ctx), CfgFormatPresetKey(to, m, kind), text,
                               ini);
        }
    }
    for (INT kind : {kCfgPresetKeyPath, kCfgPresetKeyName, kCfgPresetKeyComment}) {
        WCHAR last[kCfgListNameChars];
        CfgWriteListString(ctx, CfgGetPrinterName(ctx), CfgFormatPresetKey(last, count - 1, kind),
                           nullptr, ini);
    }
    CfgWriteListCount(ctx, CfgGetPrinterName(ctx), kPresetCountKey, count - 1, ini);
    if (!zelp::platform::ProfileEndDeferredWrites()) {
        return FALSE;
    }
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    if (path[0] != 0 && IsSystemPresetName(path) && !IsListed(ListedPaths(ctx), path) &&
        CfgIsListFilePathAllowed(ctx, path, kCfgListPathWrite)) {
        CfgDeleteFile(path);
    }
    return TRUE;
}

BOOL CfgAppendPreset(SettingContext* ctx, const WCHAR* path, const WCHAR* name,
                     const WCHAR* comment) {
    if (!CfgHasListWork(ctx) || path == nullptr) {
        return FALSE;
    }
    // The count read and the row and count written under the list's lock,
    // in one replacement of the ini: another writer's row is never taken.
    StgGlobalMutexScope lock(ctx);
    const INT n = std::max(CfgGetPresetCount(ctx), 0);
    const WCHAR* section = CfgGetPrinterName(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    WCHAR key[kCfgListNameChars] = {};
    const std::string digits = std::to_string(n + 1);
    const std::u16string count(digits.begin(), digits.end());
    zelp::platform::ProfileBeginDeferredWrites();
    CfgWriteIniString(section, CfgFormatPresetKey(key, n, kCfgPresetKeyPath), path, ini);
    CfgWriteIniString(section, CfgFormatPresetKey(key, n, kCfgPresetKeyName),
                      name != nullptr ? name : u"", ini);
    CfgWriteIniString(section, CfgFormatPresetKey(key, n, kCfgPresetKeyComment),
                      comment != nullptr ? comment : u"", ini);
    CfgWriteIniString(section, kPresetCountKey, count.c_str(), ini);
    const BOOL written = zelp::platform::ProfileEndDeferredWrites();
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return written;
}

BOOL CfgClearPresetList(SettingContext* ctx) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    const BOOL written =
        CfgWriteIniString(CfgGetPrinterName(ctx), kPresetCountKey, u"0", CfgGetDriverIniPath(ctx));
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return written;
}
