#include "config/cfg_quality_list.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stored_lists.h"
#include "description/item_validate.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/settings_history.h"

#include <string>

namespace {

constexpr const WCHAR* kQualityListCountKey = u"QualityCount";

std::u16string NameKey(const WCHAR* key) {
    return std::u16string(key) + u"Name";
}

void ReadPath(SettingContext* ctx, const WCHAR* key, WCHAR* path) {
    CfgReadIniString(CfgGetPrinterName(ctx), key, u"", path, kCfgPathCapacity,
                     CfgGetDriverIniPath(ctx));
}

// The work copy of the file the key names: its leaf in the work-copy
// folder with the extension "zsq".
bool WorkCopyPath(SettingContext* ctx, const WCHAR* key, WCHAR* copy) {
    WCHAR path[kCfgPathCapacity] = {};
    ReadPath(ctx, key, path);
    WCHAR zsr[kCfgPathCapacity] = {};
    return path[0] != 0 && CfgMakeWorkCopyPath(zsr, path, kCfgPathCapacity - 1, ctx) &&
           CfgMakeZsqPath(copy, zsr, kCfgPathCapacity - 1);
}

// A quality file read (whole or in part), or rebuilt from the driver's
// copy when its header no longer fitted.
BOOL QualityLoaded(CfgLoadResult r) {
    return CfgLoadApplied(r) || r == CfgLoadResult::kHeaderRefused ? TRUE : FALSE;
}

template <typename Fn> BOOL BySlot(SettingContext* ctx, INT slot, Fn fn) {
    WCHAR key[kCfgListNameChars];
    return fn(ctx, CfgFormatQualityKey(key, slot));
}

// Whether this user may change the entry of the key (see
// CfgMayChangeQuality).
BOOL MayChangeKey(SettingContext* ctx, const WCHAR* key) {
    for (INT place = 0; place < kCfgQualityPlaces; ++place) {
        WCHAR placeKey[kCfgListNameChars];
        if (lstrcmpiW(CfgFormatQualityKey(placeKey, place), key) == 0) {
            return CfgMayChangeQuality(ctx, place);
        }
    }
    return TRUE;
}

} // namespace

INT CfgGetQualityCount(SettingContext* ctx) {
    if (!CfgHasListWork(ctx)) {
        return 0;
    }
    return CfgReadListCount(CfgGetPrinterName(ctx), kQualityListCountKey, CfgGetDriverIniPath(ctx));
}

WCHAR* CfgFormatQualityKey(WCHAR* buffer, INT n) {
    return CfgFormatIndexedName(buffer, kCfgListNameChars, u"QualityList", n, nullptr);
}

BOOL CfgLoadQuality(SettingContext* ctx, INT slot) {
    const BOOL loaded = BySlot(ctx, slot, CfgLoadQualityByKey);
    // A file keeps the place that was in use when it was written (a shipped
    // one the first, whatever place lists it): the quality loaded is the
    // one of this place.
    if (CfgHasListWork(ctx)) {
        StgSetItem(ctx, SettingItem::zdmUserPrintMacro, kStgFirstUserPlace + slot);
    }
    return loaded;
}

BOOL CfgLoadQualityByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr) {
        return FALSE;
    }
    WCHAR path[kCfgPathCapacity] = {};
    ReadPath(ctx, key, path);
    BOOL ok = FALSE;
    if (CfgIsListFilePathAllowed(ctx, path, kCfgListPathRead)) {
        ok = QualityLoaded(CfgLoadSettingsFile(ctx->printer, path, kCfgSfQualityFile, ctx));
    }
    CfgReadQualityNameItem(ctx, key);
    return ok;
}

BOOL CfgReadQualityNameItem(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr) {
        return FALSE;
    }
    WCHAR name[kCfgPathCapacity] = {};
    CfgReadIniString(CfgGetPrinterName(ctx), NameKey(key).c_str(), u"", name, kCfgPathCapacity,
                     CfgGetDriverIniPath(ctx));
    StgSetItemText(ctx, StgFindItem(ctx, kCfgQualityNameItem), name);
    return TRUE;
}

BOOL CfgMayChangeQuality(SettingContext*, INT slot) {
    if (slot >= 0 && slot < kCfgQualityPlaces && !CfgIsUserAdministrator()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL CfgAssignQualityFileName(SettingContext* ctx, INT slot) {
    if (!CfgHasListWork(ctx) || slot < 0 || slot >= kCfgQualityPlaces ||
        !CfgMayChangeQuality(ctx, slot)) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    WCHAR key[kCfgListNameChars];
    CfgFormatQualityKey(key, slot);
    WCHAR path[kCfgPathCapacity] = {};
    ReadPath(ctx, key, path);
    if (path[0] != 0) {
        return TRUE;
    }
    WCHAR fresh[kTextBufferChars] = {};
    if (!CfgMakeNewPresetFileName(ctx, fresh)) {
        return FALSE;
    }
    const WCHAR* section = CfgGetPrinterName(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    BOOL ok = CfgWriteListString(ctx, section, key, fresh, ini);
    if (ok && CfgReadListCount(section, kQualityListCountKey, ini) <= slot) {
        ok = CfgWriteListCount(ctx, section, kQualityListCountKey, slot + 1, ini);
    }
    return ok;
}

BOOL CfgSaveQuality(SettingContext* ctx, INT slot) {
    return BySlot(ctx, slot, CfgSaveQualityByKey);
}

BOOL CfgSaveQualityByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr || !MayChangeKey(ctx, key)) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    BOOL ok = CfgWriteQualityFileByKey(ctx, key);
    WCHAR name[kTextBufferChars] = {};
    StgGetItemText(ctx, StgFindItem(ctx, kCfgQualityNameItem), name);
    ok = CfgWriteListString(ctx, CfgGetPrinterName(ctx), NameKey(key).c_str(), name,
                            CfgGetDriverIniPath(ctx)) &&
         ok;
    return ok;
}

BOOL CfgWriteQualityFile(SettingContext* ctx, INT slot) {
    return BySlot(ctx, slot, CfgWriteQualityFileByKey);
}

BOOL CfgWriteQualityFileByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr || !MayChangeKey(ctx, key)) {
        return FALSE;
    }
    WCHAR path[kCfgPathCapacity] = {};
    ReadPath(ctx, key, path);
    if (!CfgIsListFilePathAllowed(ctx, path, kCfgListPathWrite)) {
        return FALSE;
    }
    return CfgSaveSettingsFile(ctx->printer, path, kCfgSfQualityFile, ctx);
}

BOOL CfgLoadQualityWorkCopy(SettingContext* ctx, INT slot) {
    return BySlot(ctx, slot, CfgLoadQualityWorkCopyByKey);
}

BOOL CfgLoadQualityWorkCopyByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr) {
        return FALSE;
    }
    WCHAR copy[kCfgPathCapacity] = {};
    BOOL ok = FALSE;
    if (WorkCopyPath(ctx, key, copy)) {
        ok = QualityLoaded(CfgLoadSettingsFile(ctx->printer, copy, kCfgSfQualityWorkCopy, ctx));
    }
    CfgReadQualityNameItem(ctx, key);
    return ok;
}

BOOL CfgReadQualityWorkCopyName(SettingContext* ctx, INT slot) {
    return BySlot(ctx, slot, CfgReadQualityWorkCopyNameByKey);
}

BOOL CfgReadQualityWorkCopyNameByKey(SettingContext* ctx, const WCHAR* key) {
    if (!CfgHasListWork(ctx) || key == nullptr) {
        return FALSE;
    }
    WCHAR copy[kCfgPathCapacity] = {};
    if (!WorkCopyPath(ctx, key, copy)) {
        return FALSE;
    }
    WCHAR name[kCfgPathCapacity] = {};
    CfgReadIniString(CfgGetLanguageSection(ctx), u"qualityname", u"", name, kCfgPathCapacity, copy);
    StgSetItemText(ctx, StgFindItem(ctx, kCfgQualityNameItem), name);
    return TRUE;
}

BOOL CfgRebuildQualityFiles(SettingContext* ctx) {
    if (!CfgHasListWork(ctx) || ctx->settings == nullptr) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    const INT count = CfgGetQualityCount(ctx);
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < count; ++i) {
        // A slot without a file has nothing to rebuild; saving it would
        // only add an empty name to the driver ini.
        WCHAR key[kCfgListNameChars];
        WCHAR path[kCfgPathCapacity] = {};
        ReadPath(ctx, CfgFormatQualityKey(key, i), path);
        if (!CfgIsListFilePathAllowed(ctx, path, kCfgListPathWrite)) {
            continue;
        }
        CfgLoadQualityWorkCopyByKey(ctx, key);
        CfgLoadQualityByKey(ctx, key);
        CfgSaveQualityByKey(ctx, key);
    }
    FmPopSettingsHistory(ctx, 1);
    return TRUE;
}
