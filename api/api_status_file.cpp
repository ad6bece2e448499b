// The settings-file status item: a program loads a saved settings file
// into its session, or reads the preset name and comment the file carries.
#include "api/api_status_handlers.h"
#include "api/api_status_layouts.h"

#include "api/api_library_routines.h"
#include "api/api_support.h"
#include "config/cfg_files.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/predicates_input.h"
#include "settings/predicates_lock.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"

#include <cstring>

namespace {

constexpr DWORD kPathChars = 260;

// Job-control masks: the user code is fetched, the identity texts pushed.
constexpr DWORD kFetchUserCode = 0x1;
constexpr DWORD kPushMasks[] = {0x2, 0x4, 0x8, 0x10, 0x80, 0x800};

// The record's file name as an absolute UTF-16 path of an existing file;
// FALSE (last error 10) otherwise.
BOOL FilePath(SettingContext* ctx, const SettingsFileStatusRecord* r, WCHAR* path) {
    if (ApiStatusTextEnds(r->fileName, sizeof(r->fileName))) {
        StgAnsiToWide(path, r->fileName, static_cast<INT>(MAX_PATH));
        if (ApiIsAbsolutePath(path) && CfgFileExists(path)) {
            return TRUE;
        }
    }
    ApiSetSessionError(ctx, kStatusErrBadFile);
    return FALSE;
}

// A key of the file's section of the printer, as ANSI into the field.
void ReadKey(SettingContext* ctx, const WCHAR* path, const WCHAR* key, DWORD chars, char* field,
             std::size_t width) {
    WCHAR value[520] = {};
    CfgReadIniString(CfgGetPrinterName(ctx), key, u"", value, chars + 1, path);
    StgWideToAnsi(field, value, static_cast<INT>(width));
}

} // namespace

INT ApiSetSettingsFile(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr || ctx == nullptr || ctx->work == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const SettingsFileStatusRecord*>(record);
    const LONG_PTR method = StgGetItem(ctx, SettingItem::zdmPrnMethod);
    if (method == 3 || method == 5 || method == 7) {
        return -1; // stored, merge and overlay jobs keep their settings
    }
    WCHAR path[MAX_PATH] = {};
    if (!FilePath(ctx, r, path)) {
        return -1;
    }
    if (StgHasAnyLock(ctx)) {
        WCHAR printer[MAX_PATH] = {};
        const WCHAR* name = CfgGetPrinterName(ctx);
        if (name == nullptr) {
            ApiSetSessionError(ctx, kStatusErrInternal);
            return -1;
        }
        lstrcpynW(printer, name, static_cast<INT>(MAX_PATH));
        if (!CfgCheckLockedItems(ctx, path, printer, kCfgSfRead)) {
            return -1;
        }
    }
    ctx->work->chapterPrepared = 1; // the file brings its own chapters
    // A key the file lacks leaves its setting as it was; a file that could
    // not be read, or that a lock refused, is not applied.
    switch (CfgLoadSettingsFile(ctx->printer, path, kCfgSfRead, ctx)) {
    case CfgLoadResult::kApplied:
    case CfgLoadResult::kPartlyApplied:
        break;
    case CfgLoadResult::kHeaderRefused:
        ApiSetSessionError(ctx, kStatusErrFileKind);
        return -1;
    case CfgLoadResult::kUnreadable:
        ApiSetSessionError(ctx, kStatusErrBadFile);
        return -1;
    case CfgLoadResult::kLockRefused:
        return -1;
    case CfgLoadResult::kNotRun:
        ApiSetSessionError(ctx, kStatusErrInternal);
        return -1;
    }
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectMargin) == 0) {
        ApiClearMarginShift(ctx);
    }
    ApiFetchJobControlValues(ctx, kFetchUserCode);
    for (DWORD mask : kPushMasks) {
        ApiPushJobControlValues(ctx, mask);
    }
    CfgSaveWorkAndDevmodeItems(ctx->printer, ctx);
    return 1;
}

INT ApiGetSettingsFile(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (record == nullptr) {
        return sizeof(SettingsFileStatusRecord);
    }
    auto* r = static_cast<SettingsFileStatusRecord*>(record);
    WCHAR path[MAX_PATH] = {};
    if (!FilePath(ctx, r, path)) {
        return -1;
    }
    // A trial load tells whether the file is of this kind; it is undone.
    FmPushSettingsHistory(ctx);
    const CfgLoadResult loaded =
        CfgLoadSettingsFile(ctx->printer, path, kCfgSfRead | kCfgSfNoWarning, ctx);
    FmPopSettingsHistory(ctx, 1);
    if (loaded == CfgLoadResult::kHeaderRefused) {
        ApiSetSessionError(ctx, kStatusErrFileKind);
        return -1;
    }
    ReadKey(ctx, path, u"wdmPresetName", 36, r->presetName, sizeof(r->presetName));
    ReadKey(ctx, path, u"wdmPresetComment", 512, r->presetComment, sizeof(r->presetComment));
    for (char* p = r->presetComment; *p != 0; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            p[0] = '\r';
            p[1] = '\n';
            ++p;
        } else if (IsDBCSLeadByte(static_cast<BYTE>(p[0])) && p[1] != 0) {
            ++p; // a trail byte is never a backslash
        }
    }
    return sizeof(SettingsFileStatusRecord);
}
