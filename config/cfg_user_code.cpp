// The logged user code from printer data or from the user's user ini.
#include "config/cfg_user_code.h"

#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/private_fields.h"

namespace {

constexpr DWORD kCodeBytes = 9;        // up to 8 characters and the terminator
constexpr DWORD kJobValueUserCode = 1; // the component's value of the user's code

void StoreCode(SettingContext* ctx, BYTE inUse, const WCHAR* code) {
    StgSetItem(ctx, kItemLogCodeUse, inUse);
    StgSetItemText(ctx, StgFindItem(ctx, kItemLogCode), code);
}

// What the user ini says of the printer's code, read only.
struct IniCode {
    BYTE inUse = 0;
    WCHAR code[kCodeBytes + 1] = {};
    UINT fixed = 0;
    bool unsent = false; // the job-control component has yet to take the code
};

// Marks, in the printer's section, a code the job-control component has not
// yet taken: written in the same replacement of the file as the code and
// removed once the component took it.  While it stands, the next opening
// hands the file's code to the component, so that the two agree after a
// save that ended between them.
constexpr const WCHAR* kUnsentKey = u"UserCodeUnsent";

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
    out->unsent = CfgReadIniInt(section, kUnsentKey, 0, path) != 0;
    return true;
}

// The keys a user-code save writes, as the file holds them (absent: null).
struct IniKeys {
    static constexpr DWORD kChars = 16;
    struct Key {
        const WCHAR* section;
        const WCHAR* name;
        bool present = false;
        WCHAR value[kChars] = {};
    };
    Key keys[5];
};

IniKeys ReadIniKeys(const WCHAR* section, const WCHAR* path) {
    IniKeys out{{{section, u"UserCode"},
                 {section, u"UserCodeString"},
                 {section, u"UserCodeFIX"},
                 {section, kUnsentKey},
                 {kCfgUserCodeMruSection, u"MRUUserCode"}}};
    for (IniKeys::Key& key : out.keys) {
        // A value none of these keys holds tells an absent key.
        CfgReadIniString(key.section, key.name, u"~", key.value, IniKeys::kChars, path);
        key.present = lstrcmpW(key.value, u"~") != 0;
    }
    return out;
}

// Puts the keys back as they were, in one replacement of the file.
bool WriteIniKeys(const WCHAR* path, const IniKeys& keys) {
    zelp::platform::ProfileBeginDeferredWrites();
    for (const IniKeys::Key& key : keys.keys) {
        CfgWriteIniString(key.section, key.name, key.present ? key.value : nullptr, path);
    }
    return zelp::platform::ProfileEndDeferredWrites() != FALSE;
}

// The code's keys, the code used last (when there is a code) and the mark
// of a code the component has yet to take, in one replacement of the file.
bool WriteIniCode(const WCHAR* section, const WCHAR* path, const IniCode& code, bool unsent) {
    zelp::platform::ProfileBeginDeferredWrites();
    CfgWriteIniString(section, u"UserCode", code.inUse != 0 ? u"1" : u"0", path);
    CfgWriteIniString(section, u"UserCodeString", code.code, path);
    CfgWriteIniString(section, u"UserCodeFIX", code.fixed != 0 ? u"1" : u"0", path);
    if (code.code[0] != 0) {
        CfgWriteIniString(kCfgUserCodeMruSection, u"MRUUserCode", code.code, path);
    }
    CfgWriteIniString(section, kUnsentKey, unsent ? u"1" : nullptr, path);
    return zelp::platform::ProfileEndDeferredWrites() != FALSE;
}

// The user's code for jobs (empty: none) to the job-control component: 0
// when it took the code or there is no component to take it, else the
// component's error.
DWORD HandCodeToJobControl(SettingContext* ctx, const WCHAR* code) {
    StgSetItemText(ctx, StgFindItem(ctx, SettingItem::zdmUserCode), code);
    if (CfgOpenJobControl(ctx) != 0) {
        CfgCloseJobControl(ctx);
        return 0;
    }
    const DWORD written = CfgWriteJobControlValue(ctx, kJobValueUserCode, kJobOpWrite);
    CfgCloseJobControl(ctx);
    return written;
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
    StgPutEnv(ctx, EnvField::UserCodeFIX, fixed);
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
    const WCHAR* section = CfgGetPrinterName(ctx);
    IniCode held;
    if (ReadIniCode(section, path, &held)) {
        // What a save ended mid-way (a process killed) left: its temporary
        // files, and a code the job-control component was not yet given.
        zelp::platform::ProfileClearLeftovers(path);
        if (held.unsent) {
            const CfgGlobalMutexScope lock(ctx);
            if (ReadIniCode(section, path, &held) && held.unsent &&
                HandCodeToJobControl(ctx, held.inUse != 0 ? held.code : u"") == 0) {
                CfgWriteIniString(section, kUnsentKey, nullptr, path);
            }
        }
    }
    StoreCode(ctx, held.inUse, held.code);
    StgPutEnv(ctx, EnvField::UserCodeFIX, held.fixed);
    return TRUE;
}

BOOL CfgTakeOwnUserCodeForJob(SettingContext* ctx) {
    ItemRecord* job = StgFindItem(ctx, SettingItem::zdmUserCode);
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

INT CfgSaveUserCodeIni(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->work == nullptr ||
        TakesServerCode(ctx)) {
        return kCfgUserCodeKept;
    }
    // The user's folder, made for the save, goes again when the save fails.
    WCHAR folder[kCfgPathCapacity] = {};
    const bool hadFolder =
        CfgGetUserWorkFolder(folder, kCfgPathCapacity) != 0 && CfgFileExists(folder);
    WCHAR path[kCfgPathCapacity];
    if (!CfgMakeUserCodeIniPath(path, kCfgPathCapacity)) {
        return kCfgUserCodeKept;
    }
    const auto fail = [&]() {
        if (!hadFolder) {
            const DWORD error = GetLastError();
            RemoveDirectoryW(folder); // only when nothing else is in it
            SetLastError(error);
        }
        return kCfgUserCodeFailed;
    };
    const WCHAR* section = CfgGetPrinterName(ctx);
    IniCode fresh;
    StgGetItemText(ctx, StgFindItem(ctx, kItemLogCode), fresh.code);
    fresh.code[kCodeBytes - 1] = 0;
    fresh.inUse = StgGetItem(ctx, kItemLogCodeUse) != 0 ? 1 : 0;
    fresh.fixed = fresh.code[0] != 0 ? 1 : 0;

    const CfgGlobalMutexScope lock(ctx);
    IniCode held;
    const bool had = ReadIniCode(section, path, &held);
    const bool changed = held.inUse != fresh.inUse || lstrcmpW(held.code, fresh.code) != 0;
    if (!changed && (had || fresh.inUse == 0)) {
        if (!hadFolder) {
            RemoveDirectoryW(folder); // made for a save that keeps nothing
        }
        return kCfgUserCodeKept; // nothing to keep: the ini is left as it is
    }
    const IniKeys before = ReadIniKeys(section, path);
    // The code, the code used last and the mark that the component has
    // yet to take it, in one replacement of the file.
    if (!WriteIniCode(section, path, fresh, changed)) {
        return fail();
    }
    StgPutEnv(ctx, EnvField::UserCodeFIX, fresh.fixed);
    if (!changed) {
        return kCfgUserCodeKept;
    }
    const DWORD handed = HandCodeToJobControl(ctx, fresh.inUse != 0 ? fresh.code : u"");
    if (handed != 0) {
        // The component keeps the code it had: so does the file.  Should
        // that write fail too, the mark stays and the next opening hands
        // the file's code to the component.
        if (had) {
            WriteIniKeys(path, before);
        } else {
            DeleteFileW(path);
        }
        SetLastError(handed);
        return fail();
    }
    // Left standing when this write fails: the next opening hands the same
    // code again.
    CfgWriteIniString(section, kUnsentKey, nullptr, path);
    return kCfgUserCodeSaved;
}
