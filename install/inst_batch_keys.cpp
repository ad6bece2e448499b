// The keys of a batch section beside its default file: the user code, the
// user ID and owner name, the authentication keys, the data folders and
// the spool folder, and the per-user user-code ini.
#include "config/cfg_setup_values.h"
#include "install/inst_batch.h"

#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_user_code.h"
#include "config/cfg_user_ini.h"
#include "install/inst_batch_items.h"
#include "platform/kernel/file.h"
#include "platform/registry/registry.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/private_fields.h"

#include <cstring>
#include <memory>

namespace {

constexpr DWORD kJobMaskOwner = 0x2;
constexpr DWORD kJobMaskUserId = 0x8;
constexpr DWORD kJobRemoveAuthUser = 9;
// Room kept after a data folder for what the store appends beneath it.
constexpr DWORD kDataFolderRoom = 46;
constexpr DWORD kSpoolFolderRoom = 21;

void DeleteKeepTime(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
    CfgWriteIniStringKeepTime(section, key, nullptr, ini);
}

DWORD Length(const WCHAR* text) {
    DWORD n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

bool StartsNoCase(const WCHAR* text, const char16_t* prefix) {
    for (; *prefix != 0; ++prefix, ++text) {
        WCHAR c = *text;
        if (c >= u'a' && c <= u'z') {
            c = static_cast<WCHAR>(c - 32);
        }
        if (c != *prefix) {
            return false;
        }
    }
    return true;
}

bool FolderExists(const WCHAR* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The job-control values of the mask to the component and to printer data.
void WriteJobValues(SettingContext* ctx, DWORD mask) {
    CfgWriteJobControlValues(ctx, mask);
    CfgSaveJobItemsToPrinterData(ctx, mask);
}

// An authentication text key: its limit, item, the flags it sets when given
// (and when given empty) and its job-control mask bit.
struct AuthTextKey {
    DWORD maxBytes;
    SettingItem item;
    BYTE givenFlags;
    BYTE emptyFlags;
    DWORD maskBit;
};

void ApplyAuthText(SettingContext* ctx, const BatchKeyValue& key, const AuthTextKey& what,
                   BYTE* flags, DWORD* mask) {
    const INT check = InstCheckBatchAuthText(key, what.maxBytes);
    if (check != kBatchKeyClears && check != kBatchKeyAccepted) {
        return;
    }
    InstBatchSetText(ctx, what.item, check == kBatchKeyClears ? u"" : key.value);
    *flags |= check == kBatchKeyClears ? what.emptyFlags : what.givenFlags;
    *mask |= what.maskBit;
}

} // namespace

bool InstExpandBatchFolder(WCHAR* path, DWORD capacity, bool root) {
    if (path == nullptr || capacity == 0) {
        return false;
    }
    WCHAR windows[MAX_PATH + 1] = {};
    const char16_t* prefix = nullptr;
    DWORD keep = 0;
    if (StartsNoCase(path, u"%SYSTEMDRIVE%")) {
        prefix = u"%SYSTEMDRIVE%";
        keep = 2;
    } else if (root && StartsNoCase(path, u"%SYSTEMROOT%")) {
        prefix = u"%SYSTEMROOT%";
    } else {
        return true;
    }
    CfgGetWindowsDirectory(windows, MAX_PATH + 1);
    if (windows[0] == 0) {
        return false;
    }
    if (keep != 0) {
        windows[keep] = 0;
    }
    const DWORD head = Length(windows);
    const DWORD skip = Length(reinterpret_cast<const WCHAR*>(prefix));
    const DWORD rest = Length(path + skip);
    if (head + rest + 1 > capacity) {
        return false;
    }
    std::memmove(path + head, path + skip, (rest + 1) * sizeof(WCHAR));
    std::memcpy(path, windows, head * sizeof(WCHAR));
    return true;
}

BOOL InstApplyBatchUserCode(const WCHAR* ini, const WCHAR* section, BOOL* changed,
                            SettingContext* ctx) {
    if (changed != nullptr) {
        *changed = FALSE;
    }
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr || ini == nullptr ||
        section == nullptr) {
        return TRUE;
    }
    ctx->work->batchUserCodeSet = 0;
    BatchKeyValue key{};
    CfgReadIniString(section, kBatchUserCode, u"*", key.value, kBatchUserCodeChars, ini);
    key.present = !(key.value[0] == u'*' && key.value[1] == 0);
    if (!key.present) {
        StgPutEnv(ctx, EnvField::PrintLog, 0);
        return TRUE;
    }
    ItemRecord* useRecord = StgFindItem(ctx, kItemLogCodeUse);
    switch (InstCheckBatchUserCode(key)) {
    case kBatchKeyAccepted:
        StgSetItem(ctx, kItemLogCodeUse, 1);
        InstBatchSetText(ctx, kItemLogCode, key.value);
        InstBatchSetText(ctx, kBatchItemUserCode, key.value);
        WriteJobValues(ctx, kJobMaskUserCode);
        // Only the switch is stored; the code itself has no key of its own.
        CfgWriteItemToPrinterData(ctx->printer, ctx, useRecord);
        ctx->work->batchUserCodeSet = 1;
        StgPutEnv(ctx, EnvField::PrintLog, 1);
        break;
    case kBatchKeyClears:
        InstSaveUserCodeIni(CfgGetPrinterName(ctx), 2, ctx);
        StgSetItem(ctx, kItemLogCodeUse, 0);
        StgPutEnv(ctx, EnvField::UserCodeFIX, 0);
        InstBatchSetText(ctx, kItemLogCode, u"");
        InstBatchSetText(ctx, kBatchItemUserCode, u"");
        WriteJobValues(ctx, kJobMaskUserCode);
        CfgWriteItemToPrinterData(ctx->printer, ctx, useRecord);
        ctx->work->batchUserCodeSet = 1;
        StgPutEnv(ctx, EnvField::PrintLog, 0);
        break;
    default:
        StgPutEnv(ctx, EnvField::PrintLog, 0);
        break;
    }
    if (changed != nullptr) {
        *changed = TRUE;
    }
    InstBatchDeleteKey(ini, section, kBatchUserCode);
    return TRUE;
}

BOOL InstApplyBatchIdentity(const WCHAR* ini, const WCHAR* section, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr || ini == nullptr ||
        section == nullptr) {
        return FALSE;
    }
    auto s = std::make_unique<BatchInstallSection>();
    InstReadBatchSection(ini, section, s.get());
    BYTE& flags = ctx->work->batchAuthFlags;
    flags = 0;
    DWORD mask = 0;
    bool modeChanged = false;
    bool any = false;

    if (s->userId.present) {
        any = true;
        if (InstCheckBatchUserId(s->userId) == kBatchKeyAccepted) {
            InstBatchSetText(ctx, kBatchItemUserId, s->userId.value);
            mask |= kJobMaskUserId;
        }
        InstBatchDeleteKey(ini, section, kBatchUserId);
    }
    if (s->ownerId.present) {
        any = true;
        if (InstCheckBatchOwnerId(s->ownerId) == kBatchKeyAccepted) {
            InstBatchSetText(ctx, kBatchItemOwnerName, s->ownerId.value);
            mask |= kJobMaskOwner;
        }
        InstBatchDeleteKey(ini, section, kBatchOwnerId);
    }
    if (s->networkKey.present) {
        any = true;
        ApplyAuthText(ctx, s->networkKey,
                      {32, kBatchItemNetworkKey, 0x07, 0x0F, kJobMaskNetworkKey}, &flags, &mask);
        StgSetItemOption(ctx, kBatchItemSecureMode, 1);
        StgSetItemOption(ctx, kBatchItemAuthMode, 1);
        InstBatchDeleteKey(ini, section, kBatchSecureMode);
        InstBatchDeleteKey(ini, section, kBatchAuthMode);
        s->secureMode.present = false;
        s->authMode.present = false;
        // The key never stays in the file: overwritten, then deleted.
        CfgWriteIniString(section, kBatchNetworkKey, u" ", ini);
        InstBatchDeleteKey(ini, section, kBatchNetworkKey);
        std::memset(s->networkKey.value, 0, sizeof s->networkKey.value);
    }
    if (s->secureMode.present) {
        any = true;
        switch (InstCheckBatchMode(s->secureMode)) {
        case kBatchKeyClears:
            StgSetItemOption(ctx, kBatchItemSecureMode, 0);
            flags |= 0x03;
            break;
        case kBatchKeyAccepted:
            StgSetItemOption(ctx, kBatchItemSecureMode, s->secureMode.value[0] - u'0');
            flags |= 0x03;
            modeChanged = true;
            break;
        default:
            break;
        }
        StgSetItemOption(ctx, kBatchItemAuthMode, 1);
        InstBatchDeleteKey(ini, section, kBatchAuthMode);
        s->authMode.present = false;
        InstBatchDeleteKey(ini, section, kBatchSecureMode);
    }
    if (s->authUserName.present) {
        any = true;
        ApplyAuthText(ctx, s->authUserName,
                      {128, kBatchItemAuthUserName, 0x11, 0x31, kJobMaskAuthUser}, &flags, &mask);
        StgSetItemOption(ctx, kBatchItemAuthMode, 1);
        InstBatchDeleteKey(ini, section, kBatchAuthMode);
        s->authMode.present = false;
        InstBatchDeleteKey(ini, section, kBatchAuthUserName);
    }
    if (s->authMode.present) {
        any = true;
        switch (InstCheckBatchMode(s->authMode)) {
        case kBatchKeyClears:
            StgSetItemOption(ctx, kBatchItemAuthMode, 0);
            flags |= 0x01;
            break;
        case kBatchKeyAccepted:
            StgSetItemOption(ctx, kBatchItemAuthMode, s->authMode.value[0] - u'0');
            flags |= 0x01;
            modeChanged = true;
            break;
        default:
            break;
        }
        InstBatchDeleteKey(ini, section, kBatchAuthMode);
    }
    if (mask != 0 || modeChanged) {
        if (mask != 0) {
            if (flags & kBatchNetworkKeyEmpty) {
                InstBatchSetText(ctx, kBatchItemNetworkKey, u"");
            }
            if (mask & kJobMaskNetworkKey) {
                CfgWriteJobControlValues(ctx, kJobMaskNetworkKey);
                mask &= ~kJobMaskNetworkKey;
            }
            if (flags & kBatchUserNameEmpty) {
                CfgSendJobControlCode(ctx, kJobRemoveAuthUser);
                mask &= ~kJobMaskAuthUser;
            }
            WriteJobValues(ctx, mask);
        }
        CfgClearReadOnly(ini);
        CfgWriteDrvInstSet(ini, section, 1);
    }
    std::memset(s.get(), 0, sizeof(BatchInstallSection));
    return any ? TRUE : FALSE;
}

BOOL InstApplyDataDirectoryKeys(HANDLE printer, const WCHAR* section, const WCHAR* ini) {
    if (section == nullptr || ini == nullptr || !CfgFileExists(ini)) {
        return TRUE;
    }
    BatchKeyValue key{};
    CfgReadIniString(section, kBatchDataDirectory, u"*", key.value, kBatchPathChars, ini);
    key.value[kBatchPathChars - 1] = 0;
    if (!(key.value[0] == u'*' && key.value[1] == 0)) {
        if (key.value[0] != 0) {
            WCHAR folder[kBatchPathChars + 8] = {};
            std::memcpy(folder, key.value, sizeof key.value);
            if (InstExpandBatchFolder(folder, kBatchPathChars, true) && FolderExists(folder)) {
                DWORD n = Length(folder);
                if (n > 0 && folder[n - 1] != u'\\' && n + 1 < kBatchPathChars) {
                    folder[n++] = u'\\';
                    folder[n] = 0;
                }
                if (n + kDataFolderRoom < kBatchPathChars) {
                    std::memcpy(folder + n, kCfgWorkFolderLeaf,
                                (Length(kCfgWorkFolderLeaf) + 1) * sizeof(WCHAR));
                    CfgWriteDriverRegistry(kCfgFolderRegistryValue, folder,
                                           (Length(folder) + 1) * sizeof(WCHAR));
                }
            }
        } else {
            CfgWriteDriverRegistry(kCfgFolderRegistryValue, u"", sizeof(WCHAR));
        }
        DeleteKeepTime(ini, section, kBatchDataDirectory);
    }
    if (!CfgIsClientConnectionByHandle(printer)) {
        WCHAR client[kBatchPathChars] = {};
        CfgReadIniString(section, kBatchClientDirectory, u"*", client, kBatchPathChars, ini);
        client[kBatchPathChars - 1] = 0;
        if (!(client[0] == u'*' && client[1] == 0)) {
            if (client[0] != 0) {
                CfgSetPrinterDataTyped(printer, client, Length(client) * sizeof(WCHAR), REG_SZ,
                                       kCfgClientFolderValue);
            }
            DeleteKeepTime(ini, section, kBatchClientDirectory);
        }
    }
    return TRUE;
}

BOOL InstApplyModelIniDataDirectory(HANDLE printer, const WCHAR* printerName, SettingContext* ctx) {
    const WCHAR* model = ctx != nullptr ? CfgGetModelIniPath(ctx) : nullptr;
    if (model == nullptr || printerName == nullptr) {
        return TRUE;
    }
    return InstApplyDataDirectoryKeys(printer, printerName, model);
}

BOOL InstApplyInstallIniDataDirectory(HANDLE printer, const WCHAR* printerName) {
    WCHAR ini[MAX_PATH + 1] = {};
    CfgMakeInstallStateIniPath(ini, MAX_PATH + 1);
    if (printerName == nullptr || ini[0] == 0) {
        return TRUE;
    }
    return InstApplyDataDirectoryKeys(printer, printerName, ini);
}

BOOL InstApplyBatchSpoolDirectory(const WCHAR* ini, const WCHAR* section, SettingContext* ctx) {
    if (ctx == nullptr || ini == nullptr || section == nullptr || !CfgFileExists(ini)) {
        return TRUE;
    }
    WCHAR folder[kBatchPathChars + 8] = {};
    WCHAR all[kBatchSpoolAllChars] = {};
    CfgReadIniString(section, kBatchSpoolDirectory, u"*", folder, kBatchPathChars, ini);
    CfgReadIniString(section, kBatchSpoolDirectoryAll, u"OFF", all, kBatchSpoolAllChars, ini);
    folder[kBatchPathChars - 1] = 0;
    const bool present = !(folder[0] == u'*' && folder[1] == 0);
    const bool machineWide = StartsNoCase(all, u"ON") && all[2] == 0;
    if (present && folder[0] != 0) {
        if (InstExpandBatchFolder(folder, kBatchPathChars, false) && FolderExists(folder) &&
            Length(folder) + kSpoolFolderRoom < kBatchPathChars) {
            const DWORD bytes = (Length(folder) + 1) * sizeof(WCHAR);
            if (machineWide) {
                CfgWriteDriverRegistry(kBatchSpoolDirectory, folder, bytes);
            } else {
                CfgSetPrinterDataTyped(ctx->printer, folder, bytes, REG_SZ, kBatchSpoolDirectory);
            }
        }
    } else if (present && machineWide) {
        CfgWriteDriverRegistry(kBatchSpoolDirectory, u"", sizeof(WCHAR));
    }
    DeleteKeepTime(ini, section, kBatchSpoolDirectory);
    DeleteKeepTime(ini, section, kBatchSpoolDirectoryAll);
    return TRUE;
}

BOOL InstSaveUserCodeIni(const WCHAR* printerName, INT mode, SettingContext* ctx) {
    WCHAR path[MAX_PATH + 1] = {};
    if (printerName == nullptr || !CfgMakeUserCodeIniPath(path, MAX_PATH + 1)) {
        return FALSE;
    }
    if (mode == 2) {
        CfgWriteIniString(printerName, u"UserCode", u"0", path);
        CfgWriteIniString(printerName, u"UserCodeFIX", u"0", path);
        return FALSE;
    }
    if (mode == 0) {
        CfgWriteIniString(printerName, u"UserCode", u"0", path);
        CfgWriteIniString(printerName, u"UserCodeFIX", u"0", path);
        CfgWriteIniString(printerName, u"UserCodeString", u"", path);
    }
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    WCHAR code[32] = {};
    if (ItemRecord* r = StgFindItem(ctx, kItemLogCode)) {
        StgGetItemText(ctx, r, code);
    }
    code[31] = 0;
    if (StgGetItem(ctx, kItemLogCodeUse) == 0 || code[0] == 0) {
        return FALSE;
    }
    CfgWriteIniString(printerName, u"UserCode", u"1", path);
    CfgWriteIniString(printerName, u"UserCodeFIX", u"1", path);
    CfgWriteIniString(printerName, u"UserCodeString", code, path);
    if (mode == 1) {
        CfgWriteIniString(kCfgUserCodeMruSection, u"MRUUserCode", code, path);
    }
    return TRUE;
}
