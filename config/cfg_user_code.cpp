// The logged user code from printer data or from the user's user ini.
#include "config/cfg_user_code.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/private_fields.h"

namespace {

constexpr DWORD kCodeBytes = 9; // up to 8 characters and the terminator

void StoreCode(SettingContext* ctx, BYTE inUse, const WCHAR* code) {
    StgSetItem(ctx, kItemLogCodeUse, inUse);
    StgSetItemText(ctx, StgFindItem(ctx, kItemLogCode), code);
}

// What the user ini says of the printer's code, read only.
struct IniCode {
    BYTE inUse = 0;
    WCHAR code[kCodeBytes + 1] = {};
    UINT fixed = 0;
};

bool ReadIniCode(const WCHAR* section, const WCHAR* path, IniCode* out) {
    if (!CfgFileExists(path)) {
        return false;
    }
    WCHAR own[16] = {};
    CfgReadIniString(section, u"UserCode", u"", own, 16, path);
    if (own[0] != 0) {
        out->inUse = CfgReadIniInt(section, u"UserCode", 0, path) != 0 ? 1 : 0;
        CfgReadIniString(section, u"UserCodeString", u"", out->code, kCodeBytes, path);
    } else {
        CfgReadIniString(kCfgUserCodeMruSection, u"MRUUserCode", u"", out->code, kCodeBytes, path);
    }
    out->code[kCodeBytes - 1] = 0;
    out->fixed = CfgReadIniInt(section, u"UserCodeFIX", 0, path);
    return true;
}

// A print-server connection whose code comes from the server.
bool TakesServerCode(SettingContext* ctx) {
    return CfgIsClientConnection(ctx) && StgGetItem(ctx, kItemServerLogCode) != 0;
}

} // namespace

bool CfgMakeUserCodeIniPath(WCHAR* buffer, DWORD capacity) {
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    buffer[0] = 0;
    WCHAR folder[kCfgPathCapacity] = {};
    if (CfgGetUserWorkFolder(folder, kCfgPathCapacity) == 0) {
        return false;
    }
    if (!CfgFileExists(folder)) {
        CfgCreateDirectory(folder);
    }
    CfgMakeUserWorkFolderPath(buffer, capacity, kCfgUserIniName);
    return buffer[0] != 0;
}

BOOL CfgLoadUserCodeSource(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || CfgIsClientConnection(ctx)) {
        return FALSE;
    }
    BYTE serverUse = 0;
    if (!CfgGetPrinterData(ctx->printer, &serverUse, 1, u"ServerUse") || serverUse == 0) {
        return CfgLoadUserCodeFromIni(ctx);
    }
    BYTE inUse = 0;
    CfgGetPrinterData(ctx->printer, &inUse, 1, u"UserCodeUse");
    char ansi[kCodeBytes + 1] = {};
    if (!CfgGetPrinterData(ctx->printer, ansi, kCodeBytes, u"UserCode")) {
        ansi[0] = 0;
    }
    ansi[kCodeBytes - 1] = 0;
    WCHAR code[kCodeBytes + 1] = {};
    if (ansi[0] != 0 && MultiByteToWideChar(CP_ACP, 0, ansi, -1, code, kCodeBytes) == 0) {
        code[0] = 0;
    }
    code[kCodeBytes - 1] = 0;
    StoreCode(ctx, inUse, code);
    return TRUE;
}

BOOL CfgLoadUserCodeFromIni(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    WCHAR path[kCfgPathCapacity];
    if (!CfgMakeUserCodeIniPath(path, kCfgPathCapacity)) {
        return FALSE;
    }
    const WCHAR* section = CfgGetPrinterName(ctx);
    BYTE inUse = 0;
    WCHAR code[kCodeBytes + 1] = {};
    if (CfgFileExists(path)) {
        WCHAR own[16] = {};
        CfgReadIniString(section, u"UserCode", u"", own, 16, path);
        if (own[0] != 0) {
            inUse = CfgReadIniInt(section, u"UserCode", 0, path) != 0 ? 1 : 0;
            CfgReadIniString(section, u"UserCodeString", u"", code, kCodeBytes, path);
        } else {
            CfgReadIniString(kCfgUserCodeMruSection, u"MRUUserCode", u"", code, kCodeBytes, path);
            CfgWriteIniString(section, u"UserCode", u"0", path);
            CfgWriteIniString(section, u"UserCodeString", code, path);
        }
    } else {
        CfgWriteIniString(section, u"UserCode", u"0", path);
        CfgWriteIniString(section, u"UserCodeString", u"", path);
        CfgWriteIniString(kCfgUserCodeMruSection, u"MRUUserCode", u"", path);
    }
    code[kCodeBytes - 1] = 0;
    const UINT fixed = CfgReadIniInt(section, u"UserCodeFIX", 0, path);
    StoreCode(ctx, inUse, code);
    StgSetItemText(ctx, StgFindItem(ctx, kItemDllLogCode), code);
    StgPutUserCodeFIX(ctx, fixed);
    return TRUE;
}

BOOL CfgLoadUserCodeForContext(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->work == nullptr ||
        TakesServerCode(ctx)) {
        return FALSE;
    }
    // Read only: the user's folder is not made here.
    WCHAR path[kCfgPathCapacity] = {};
    if (CfgMakeUserWorkFolderPath(path, kCfgPathCapacity, kCfgUserIniName) == nullptr ||
        path[0] == 0) {
        return FALSE;
    }
    IniCode held;
    ReadIniCode(CfgGetPrinterName(ctx), path, &held);
    StoreCode(ctx, held.inUse, held.code);
    StgPutUserCodeFIX(ctx, held.fixed);
    return TRUE;
}

BOOL CfgTakeOwnUserCodeForJob(SettingContext* ctx) {
    ItemRecord* job = StgFindItem(ctx, ItemId(SettingItem::zdmUserCode));
    WCHAR held[kCodeBytes + 1] = {};
    if (job == nullptr) {
        return FALSE;
    }
    StgGetItemText(ctx, job, held);
    if (held[0] != 0) {
        return FALSE; // the component's code for the user
    }
    if (!CfgLoadUserCodeForContext(ctx) && !TakesServerCode(ctx)) {
        return FALSE;
    }
    WCHAR code[kCodeBytes + 1] = {};
    if (StgGetItem(ctx, kItemLogCodeUse) != 0) {
        StgGetItemText(ctx, StgFindItem(ctx, kItemLogCode), code);
    }
    code[kCodeBytes - 1] = 0;
    if (code[0] == 0) {
        return FALSE;
    }
    StgSetItemText(ctx, job, code);
    return TRUE;
}

BOOL CfgSaveUserCodeIni(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->work == nullptr ||
        TakesServerCode(ctx)) {
        return FALSE;
    }
    WCHAR path[kCfgPathCapacity];
    if (!CfgMakeUserCodeIniPath(path, kCfgPathCapacity)) {
        return FALSE;
    }
    const WCHAR* section = CfgGetPrinterName(ctx);
    WCHAR code[kCodeBytes + 1] = {};
    StgGetItemText(ctx, StgFindItem(ctx, kItemLogCode), code);
    code[kCodeBytes - 1] = 0;
    const BYTE inUse = StgGetItem(ctx, kItemLogCodeUse) != 0 ? 1 : 0;
    const UINT fixed = code[0] != 0 ? 1 : 0;

    const CfgGlobalMutexScope lock(ctx);
    IniCode held;
    const bool had = ReadIniCode(section, path, &held);
    const bool changed = held.inUse != inUse || lstrcmpW(held.code, code) != 0;
    if (!changed && (had || inUse == 0)) {
        return FALSE; // nothing to keep: the ini is left as it is
    }
    CfgWriteIniString(section, u"UserCode", inUse != 0 ? u"1" : u"0", path);
    CfgWriteIniString(section, u"UserCodeString", code, path);
    CfgWriteIniString(section, u"UserCodeFIX", fixed != 0 ? u"1" : u"0", path);
    if (code[0] != 0) {
        CfgWriteIniString(kCfgUserCodeMruSection, u"MRUUserCode", code, path);
    }
    StgPutUserCodeFIX(ctx, fixed);
    return changed ? TRUE : FALSE;
}
