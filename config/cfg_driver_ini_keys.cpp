#include "config/cfg_driver_ini_keys.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "platform/kernel/text.h"

#include <string>

namespace {

constexpr CfgPrinterIniKeyRow kKeys[] = {
    {u"MergeKey", kCfgIniKeyFromModel},
    {u"MergeSubKey", kCfgIniKeyFromModel},
    {u"MergeFilePath", kCfgIniKeyFromModel},
    {u"MergeFileName", kCfgIniKeyFromModel},
    {u"DrvDefJobMergeFileName", kCfgIniKeyFromModel},
    {u"DrvDefJobMergeFileExt", kCfgIniKeyFromModel},
    {u"DrvDefJobMergePath", kCfgIniKeyFromModel},
    {u"APIJobMergeFileName", kCfgIniKeyFromModel},
    {u"APIJobMergePath", kCfgIniKeyFromModel},
    {u"APIUseFlag", kCfgIniKeyFromModel},
    {u"DriverJobMergeFileName", kCfgIniKeyFromModel},
    {u"DriverJobMergePath", kCfgIniKeyFromModel},
    {u"SAVEPrnMethod", kCfgIniKeyFromModel},
    {u"SAVEACT_FILEMERGEPRINT", kCfgIniKeyFromModel},
    {u"APIAPLName", kCfgIniKeyFromModel},
    {u"APIAPLInfo", kCfgIniKeyFromModel},
    {u"DefaultZst", kCfgIniKeyGiven},
    {u"PresetRefresh", kCfgIniKeyFlag},
    {u"DrvDefPreviewPath", kCfgIniKeyFromModel},
    {nullptr, 0},
};

constexpr const WCHAR* kJobMergePathKey = u"DrvDefJobMergePath";
constexpr const WCHAR* kPreviewPathKey = u"DrvDefPreviewPath";

bool IsPathKey(const WCHAR* key) {
    return lstrcmpW(key, kJobMergePathKey) == 0 || lstrcmpW(key, kPreviewPathKey) == 0;
}

bool Present(const WCHAR* text) {
    return text != nullptr && text[0] != 0;
}

} // namespace

const CfgPrinterIniKeyRow* CfgGetPrinterIniKeyTable() {
    return kKeys;
}

BOOL CfgSyncPrinterIniKeys(SettingContext* ctx, INT mode, const WCHAR* value) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* printer = CfgGetPrinterName(ctx);
    if (!Present(ini) || !Present(printer)) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    if (mode == kCfgSyncSetDefaultZst) {
        if (value == nullptr) {
            return FALSE;
        }
        for (const CfgPrinterIniKeyRow* row = kKeys; row->key != nullptr; ++row) {
            if (row->kind == kCfgIniKeyGiven) {
                CfgWriteIniString(printer, row->key, value, ini);
            }
        }
        return TRUE;
    }
    WCHAR model[kCfgPathCapacity] = {};
    CfgGetModelIniPathByHandle(ctx->printer, model, kCfgPathCapacity);
    const WCHAR* language = CfgGetLanguageSection(ctx);
    for (const CfgPrinterIniKeyRow* row = kKeys; row->key != nullptr; ++row) {
        if (row->kind == kCfgIniKeyFromModel) {
            std::u16string modelKey = row->key;
            if (IsPathKey(row->key)) {
                modelKey += CfgIsNt5OrLater() ? u"2k" : u"nt";
            }
            WCHAR text[kCfgPathCapacity] = {};
            CfgReadIniString(language, modelKey.c_str(), u"", text, MAX_PATH, model);
            if (mode != kCfgSyncRefresh || text[0] == 0) {
                CfgWriteIniString(printer, row->key, text, ini);
            }
        } else if (row->kind == kCfgIniKeyFlag) {
            DWORD refresh = 0;
            const bool on = mode == kCfgSyncRefresh ||
                            (CfgGetPrinterData(ctx->printer, &refresh, sizeof refresh, row->key) &&
                             refresh != 0);
            CfgWriteIniString(printer, row->key, on ? u"1" : u"0", ini);
        }
    }
    CfgSaveWorkAndDevmodeItems(ctx->printer, ctx);
    return TRUE;
}

BOOL CfgSetUserWorkPaths(HANDLE printer) {
    WCHAR ini[kCfgPathCapacity] = {};
    WCHAR name[kPrinterNameChars] = {};
    if (!CfgGetDriverIniPathByHandle(ini, kCfgPathCapacity, 1, printer) || ini[0] == 0) {
        return FALSE;
    }
    CfgGetPrinterNameByHandle(printer, name, kPrinterNameChars);
    if (name[0] == 0) {
        return FALSE;
    }
    WCHAR jobMerge[kCfgPathCapacity] = {};
    WCHAR preview[kCfgPathCapacity] = {};
    CfgMakeUserWorkFolderPath(jobMerge, kCfgPathCapacity - 1, u"ZMP");
    CfgMakeUserWorkFolderPath(preview, kCfgPathCapacity - 1, u"PREVIEW");
    StgGlobalMutexScope lock(nullptr);
    const BOOL merged = CfgWriteIniString(name, kJobMergePathKey, jobMerge, ini);
    const BOOL previewed = CfgWriteIniString(name, kPreviewPathKey, preview, ini);
    return merged && previewed;
}
