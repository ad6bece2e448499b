/*
 * Reads and writes the keys of the numbered lists in the driver ini, loads single entries and
 * decides which file paths a list may name. Both writers end in CfgWriteListString, which holds
 * the global mutex around the write. Loading an entry borrows the context's printer-name slot for
 * the section, so code running during the load finds the section there instead of the printer. The
 * reset runs device data first, then the printer ini keys, then each kind of list in turn.
 */
#include "config/cfg_stored_lists.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_device_config.h"
#include "config/cfg_driver_ini_keys.h"
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/text.h"
#include "settings/item_record.h"
#include "settings/predicates_input.h"

#include <string>
#include <string_view>

namespace {

// The text up to the last backslash of a path (its folder), or 0 when it
// has none.
DWORD FolderLength(const WCHAR* path) {
    DWORD cut = 0;
    for (DWORD i = 0; path[i]; ++i) {
        if (path[i] == u'\\') {
            // The last match wins: "C:\a\b.ini" gives 4, the index of the second backslash.
            cut = i;
        }
    }
    return cut;
}

// Compares the first length characters of path with folder, ignoring case and folder's trailing
// backslashes. "C:\Work\" shrinks to 7 characters and so matches "C:\Work\a.ini", whose folder
// length is 7. An empty folder matches nothing.
bool SameFolder(const WCHAR* path, DWORD length, const WCHAR* folder) {
    DWORD n = 0;
    while (folder[n]) {
        ++n;
    }
    while (n > 0 && folder[n - 1] == u'\\') {
        --n;
    }
    if (n == 0 || n != length) {
        return false;
    }
    WCHAR a[MAX_PATH + 1] = {};
    WCHAR b[MAX_PATH + 1] = {};
    // The count includes the terminator, so length + 1 copies exactly the folder. The caller has
    // already refused paths reaching index MAX_PATH, which keeps length within both buffers.
    lstrcpynW(a, path, static_cast<int>(length + 1));
    lstrcpynW(b, folder, static_cast<int>(length + 1));
    return lstrcmpiW(a, b) == 0;
}

} // namespace

WCHAR* CfgFormatIndexedName(WCHAR* buffer, DWORD capacity, const WCHAR* prefix, INT number,
                            const WCHAR* suffix) {
    if (buffer == nullptr || capacity == 0) {
        return buffer;
    }
    WCHAR digits[16] = {};
    CfgFormatItemNumber(kValueUInt32Alt, number, digits, 16);
    std::u16string text = prefix != nullptr ? prefix : u"";
    text += digits;
    if (suffix != nullptr) {
        text += suffix;
    }
    // One place stays free for the terminator: with capacity 8, a text of 8 characters is cut to
    // 7.
    const size_t n = text.size() < capacity ? text.size() : capacity - 1;
    text.copy(buffer, n);
    buffer[n] = 0;
    return buffer;
}

INT CfgReadListCount(const WCHAR* section, const WCHAR* key, const WCHAR* ini) {
    const INT count = static_cast<INT>(CfgReadIniInt(section, key, 0, ini));
    return count < 0 ? 0 : (count > kCfgListCountMost ? kCfgListCountMost : count);
}

BOOL CfgWriteListCount(SettingContext* ctx, const WCHAR* section, const WCHAR* key, INT value,
                       const WCHAR* ini) {
    WCHAR text[16] = {};
    CfgFormatItemNumber(kValueUInt32Alt, value, text, 16);
    return CfgWriteListString(ctx, section, key, text, ini);
}

BOOL CfgWriteListString(SettingContext* ctx, const WCHAR* section, const WCHAR* key,
                        const WCHAR* value, const WCHAR* ini) {
    if (section == nullptr || key == nullptr || ini == nullptr || ini[0] == 0) {
        return FALSE;
    }
    // Held until the return expression has been evaluated, so the write completes under the mutex.
    StgGlobalMutexScope lock(ctx);
    return CfgWriteIniString(section, key, value, ini);
}

CfgSectionSlotScope::CfgSectionSlotScope(SettingContext* ctx, const WCHAR* section)
    : ctx_(ctx), saved_{} {
    if (ctx_ != nullptr && ctx_->work != nullptr) {
        lstrcpynW(saved_, ctx_->work->printerName, kPrinterNameChars);
        lstrcpynW(ctx_->work->printerName, section, kPrinterNameChars);
    }
}

// Tests the same condition as the constructor, so the work area must stay in place for the scope's
// lifetime. Nested scopes unwind in reverse order, each putting back the name it found.
CfgSectionSlotScope::~CfgSectionSlotScope() {
    if (ctx_ != nullptr && ctx_->work != nullptr) {
        lstrcpynW(ctx_->work->printerName, saved_, kPrinterNameChars);
    }
}

BOOL CfgLoadListEntry(SettingContext* ctx, const WCHAR* file, const WCHAR* section, DWORD mode) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr || file == nullptr ||
        section == nullptr || file[0] == 0 || file[1] != u':') {
        return FALSE;
    }
    CfgSectionSlotScope slot(ctx, section);
    // An entry missing some keys is still the entry: what it holds applies.
    return CfgLoadApplied(CfgLoadSettingsFile(ctx->printer, file, mode, ctx)) ? TRUE : FALSE;
}

BOOL CfgIsListFilePathAllowed(SettingContext* ctx, const WCHAR* path, BOOL forWrite) {
    if (ctx == nullptr || ctx->work == nullptr || path == nullptr || path[0] == 0 ||
        path[1] != u':' || path[2] != u'\\') {
        return FALSE;
    }
    // Starts past the drive's colon, so a further colon, as in a stream name, is refused.
    for (DWORD i = 2; path[i]; ++i) {
        if (path[i] == u':' || path[i] == u'/' || i >= MAX_PATH) {
            return FALSE;
        }
    }
    const DWORD folder = FolderLength(path);
    // path[2] is a backslash, so folder is at least 2 and leaf points at worst to the terminator.
    const WCHAR* leaf = path + folder + 1;
    for (const WCHAR* p = leaf; *p; ++p) {
        if (CfgIsInvalidFileNameChar(*p) || *p < 0x20) {
            return FALSE;
        }
    }
    if (!CfgHasShortExtension(path) || leaf[0] == u'.') {
        return FALSE;
    }
    WCHAR candidate[MAX_PATH + 1] = {};
    // The comparison is textual: "C:\Work\..\a.ini" has the folder "C:\Work\..", which does not
    // equal "C:\Work".
    if (CfgGetWorkFolder(ctx, candidate, MAX_PATH) != 0 && SameFolder(path, folder, candidate)) {
        return TRUE;
    }
    if (CfgGetUserIniFolder(candidate, MAX_PATH, ctx) != 0 && SameFolder(path, folder, candidate)) {
        return TRUE;
    }
    if (CfgGetUserWorkFolder(candidate, MAX_PATH) != 0 && SameFolder(path, folder, candidate)) {
        return TRUE;
    }
    const WCHAR* driverDirectory = forWrite ? nullptr : CfgGetDriverDirectory(ctx);
    return driverDirectory != nullptr && SameFolder(path, folder, driverDirectory) ? TRUE : FALSE;
}

BOOL CfgRefreshPrinterIniKeys(SettingContext* ctx) {
    return CfgSyncPrinterIniKeys(ctx, kCfgSyncRefresh, nullptr);
}

BOOL CfgResetStoredLists(HANDLE printer, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if (!CfgIsClientConnection(ctx)) {
        CfgSaveDeviceItemsAndFonts(printer, ctx);
    }
    CfgRefreshPrinterIniKeys(ctx);
    CfgRebuildPresetFiles(ctx);
    CfgRebuildQualityFiles(ctx);
    CfgRebuildStamps(ctx);
    CfgRebuildFreeSizes(ctx);
    // Tells that the steps were run; their own results are not collected.
    return TRUE;
}
