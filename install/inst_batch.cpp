// The batch install from the system install ini: the section reader, the
// section tests, the done flags, the default settings file of the section
// and the fallback to the model's default file.
#include "install/inst_batch.h"
#include "config/cfg_setup_values.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_driver_ini_keys.h"
#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_user_ini.h"
#include "install/inst_batch_items.h"
#include "install/inst_default_lists.h"
#include "install/inst_printer_info.h"
#include "platform/kernel/file.h"
#include "platform/kernel/profile.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"
#include "settings/text_convert.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Reads an administrator's keys from the ini section named after the printer and applies them at
// set-up. InstReadBatchSection turns a section into present/value pairs, from which the section
// tests and the key checks work. InstRunBatchInstall imports presets and qualities and passes on
// the code, identity and spool folder keys. InstApplyBatchDefaultZst loads the settings file
// itself, imports its lists and on success deletes DefaultZst, so the run has to come before it.
// InstApplyBatchDefaults takes the file named by the model ini instead. Progress is kept as a done
// flag in the install ini, the driver ini and the printer's data.
constexpr DWORD kSectionProbeChars = 16;
constexpr DWORD kJobMaskUserSet = 0x389E;
// Length of each text buffer in KeptIdentity. GetText writes its closing zero at this length, so a
// buffer passed to it must not be shorter.
constexpr DWORD kTextChars = 600;

// A key as the section holds it; "*" counts as absent where it is the default.
void ReadKey(const WCHAR* ini, const WCHAR* section, const WCHAR* key, const WCHAR* fallback,
             DWORD chars, BatchKeyValue* out) {
    out->value[0] = 0;
    CfgReadIniString(section, key, fallback, out->value, chars, ini);
    out->value[kBatchPathChars - 1] = 0;
    // Read as its default counts as absent ("*" where that is the default).
    std::u16string_view value(out->value);
    // With the default "*", a line "SetUserCode=" reads as empty text, differs from "*" and is
    // present, which the check answers with kBatchKeyClears. With an empty default the same empty
    // value is absent. With the default "OFF", only a value other than exactly "OFF" is present.
    out->present = fallback[0] == 0 ? !value.empty() : value != fallback;
    if (!out->present) {
        out->value[0] = 0;
    }
}

// A null or empty path counts as no file, so callers can pass on a path getter's answer without
// testing it first.
bool IniExists(const WCHAR* ini) {
    return ini != nullptr && ini[0] != 0 && CfgFileExists(ini);
}

WCHAR* InstallIni(SettingContext* ctx) {
    return CfgGetInstallStateIniPath(ctx);
}

WCHAR* PrinterName(SettingContext* ctx) {
    return CfgGetPrinterName(ctx);
}

// The settings items kept around a default file's load.
struct KeptIdentity {
    WCHAR userId[kTextChars];
    WCHAR owner[kTextChars];
    WCHAR networkKey[kTextChars];
    WCHAR authUser[kTextChars];
    LONG_PTR authMode;
    LONG_PTR secureMode;
};

void GetText(SettingContext* ctx, SettingItem item, WCHAR* out) {
    // An item the context lacks leaves the text empty, which the caller takes as nothing to put
    // back for the user ID and the owner.
    out[0] = 0;
    if (ItemRecord* r = StgFindItem(ctx, item)) {
        StgGetItemText(ctx, r, out);
    }
    out[kTextChars - 1] = 0;
}

// True for an empty text as well, so the caller tests for that separately.
bool AllDigits(const WCHAR* text) {
    for (; *text != 0; ++text) {
        if (*text < u'0' || *text > u'9') {
            return false;
        }
    }
    return true;
}

// The default file's custom sizes: each slot below the file's count loaded
// from the file's custom-size section and saved as the printer's slot.
void ImportDefaultFreeSizes(const WCHAR* file, SettingContext* ctx) {
    const INT count = CfgReadListCount(CfgGetLanguageSection(ctx), u"FreeSizeCount", file);
    const INT slots = static_cast<INT>(CfgGetFreeSizeSlotCount(ctx));
    // The smaller of the two counts is the limit: a file with 5 sizes on a printer with 3 slots
    // loads sizes 0 to 2. With fewer sizes than slots, the remaining slots are left as they are.
    for (INT n = 0; n < count && n < slots; ++n) {
        constexpr SettingItemRun kSlotItems{SettingItem::wdmFreeSizeName,
                                            SettingItem::wdmFreeSizeOrient};
        // All items of the size are zeroed before each load. A key missing from this section would
        // otherwise leave the previous size's value in place, and it would be saved into this
        // slot.
        for (int step = 0; step < ItemRunLength(kSlotItems); ++step) {
            if (const std::optional<SettingItem> item = SettingItemAt(kSlotItems, step)) {
                StgWriteRaw(ctx, StgFindItem(ctx, *item), 0);
            }
        }
        WCHAR section[kCfgListNameChars];
        CfgFormatFreeSizeSection(section, n, 0, ctx);
        // The load fills the context's items and the save writes them to slot n, so a section that
        // fails to load leaves its slot unsaved.
        if (CfgLoadListEntry(ctx, file, section, kCfgSfFreeSizeEntry)) {
            CfgSaveFreeSize(ctx, n);
        }
    }
}

// The default file's stamps; item 118 keeps its value.
void ImportDefaultStamps(const WCHAR* file, SettingContext* ctx) {
    // Taken before the loop, since each stamp is loaded through the same context and may replace
    // the item.
    const LONG_PTR wmId = StgGetItem(ctx, SettingItem::zdmWmID);
    const INT count = CfgReadFileStampCount(file, CfgGetLanguageSection(ctx));
    // The count is raised, not lowered: a file with 2 stamps on a printer with 5 rewrites stamps 0
    // and 1 and keeps the count at 5.
    if (count > CfgGetStampCount(ctx)) {
        CfgSetStampCount(ctx, count);
    }
    for (INT n = 0; n < count; ++n) {
        if (CfgLoadStampFromFile(file, 0, n, ctx)) {
            CfgSaveStamp(ctx, n);
        }
    }
    StgSetItem(ctx, SettingItem::zdmWmID, wmId);
}

// Reads the file into the settings: the settings-file engine, the device
// settings text and the interface mode.
void LoadDefaultZstSettings(const WCHAR* file, SettingContext* ctx) {
    // The defaults file names only the items it changes: missing keys keep
    // the description's defaults, and an unreadable file changes nothing.
    static_cast<void>(CfgLoadSettingsFile(ctx->printer, file, kCfgSfDefaults, ctx));
    CfgImportDeviceSettingsText(file, kCfgSfDefaults, ctx);
    // Comes after the load because the mode is derived from the item as the file left it; any
    // nonzero value becomes 1.
    StgPutEnv(ctx, EnvField::PresentUIMode,
              StgGetItem(ctx, SettingItem::zdmUIModeChange) != 0 ? 1 : 0);
}

} // namespace

// --- Reading ------------------------------------------------------------------------

void InstReadBatchSection(const WCHAR* ini, const WCHAR* section, BatchInstallSection* out) {
    if (out == nullptr) {
        return;
    }
    *out = {};
    // The output is already cleared here, so a null path or section reads as a section with every
    // key absent.
    if (ini == nullptr || section == nullptr) {
        return;
    }
    // DefaultZst, SetUserID and SetOwnerID have an empty default, so giving them empty is the same
    // as leaving them out. The keys with "*" can be given empty on purpose.
    ReadKey(ini, section, kBatchDefaultZst, u"", kBatchPathChars, &out->defaultZst);
    ReadKey(ini, section, kBatchUserCode, u"*", kBatchUserCodeChars, &out->userCode);
    ReadKey(ini, section, kBatchUserId, u"", kBatchUserIdChars, &out->userId);
    ReadKey(ini, section, kBatchOwnerId, u"", kBatchOwnerIdChars, &out->ownerId);
    ReadKey(ini, section, kBatchNetworkKey, u"*", kBatchNetworkKeyChars, &out->networkKey);
    ReadKey(ini, section, kBatchSecureMode, u"*", kBatchModeChars, &out->secureMode);
    ReadKey(ini, section, kBatchAuthUserName, u"*", kBatchAuthUserNameChars, &out->authUserName);
    ReadKey(ini, section, kBatchAuthMode, u"*", kBatchModeChars, &out->authMode);
    ReadKey(ini, section, kBatchDataDirectory, u"*", kBatchPathChars, &out->dataDirectory);
    ReadKey(ini, section, kBatchClientDirectory, u"*", kBatchPathChars, &out->clientDirectory);
    ReadKey(ini, section, kBatchSpoolDirectory, u"*", kBatchPathChars, &out->spoolDirectory);
    ReadKey(ini, section, kBatchSpoolDirectoryAll, u"OFF", kBatchSpoolAllChars,
            &out->spoolDirectoryAll);
}

// The two spool folder keys are not counted: a section holding only SpoolDirectory has no install
// keys. InstRunBatchInstall therefore applies the spool folder outside its section test.
BOOL InstHasInstallKeys(const BatchInstallSection* s) {
    if (s == nullptr) {
        return FALSE;
    }
    return s->defaultZst.present || s->userCode.present || s->userId.present ||
                   s->ownerId.present || s->networkKey.present || s->secureMode.present ||
                   s->authUserName.present || s->authMode.present || s->dataDirectory.present ||
                   s->clientDirectory.present
               ? TRUE
               : FALSE;
}

BOOL InstIsBatchSectionEmpty(const WCHAR* ini, const WCHAR* section) {
    // Twelve keys of 260 characters each come to more than 6 KB, hence the heap rather than the
    // stack.
    auto s = std::make_unique<BatchInstallSection>();
    InstReadBatchSection(ini, section, s.get());
    return InstHasInstallKeys(s.get()) ? FALSE : TRUE;
}

// --- Checks -------------------------------------------------------------------------

INT InstCheckBatchUserCode(const BatchKeyValue& key) {
    if (!key.present) {
        return kBatchKeyAbsent;
    }
    if (key.value[0] == 0) {
        return kBatchKeyClears;
    }
    char ansi[kBatchUserCodeChars] = {};
    StgWideToAnsi(ansi, key.value, sizeof ansi);
    ansi[sizeof ansi - 1] = 0;
    // The test runs on the converted bytes, so a character that converts to anything but a plain
    // digit refuses the whole code.
    for (const char* p = ansi; *p != 0; ++p) {
        if (*p < '0' || *p > '9') {
            return kBatchKeyRefused;
        }
    }
    return kBatchKeyAccepted;
}

namespace {
// ANSI letters and digits only, at most maxBytes bytes.
bool AnsiAlnum(const WCHAR* text, DWORD maxBytes) {
    // Two bytes for each character leave room for double-byte code pages. The limit below is in
    // bytes, not characters.
    char ansi[kBatchPathChars * 2] = {};
    StgWideToAnsi(ansi, text, sizeof ansi);
    ansi[sizeof ansi - 1] = 0;
    const std::size_t n = std::strlen(ansi);
    if (n > maxBytes) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c = ansi[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}
} // namespace

// No answer for clearing, since an empty user ID is read as absent. The key is read with room for
// 9 characters against a limit of 8, so "ABCDEFGHI" is seen at its full 9 and refused rather than
// cut to a valid ID.
INT InstCheckBatchUserId(const BatchKeyValue& key) {
    if (!key.present) {
        return kBatchKeyAbsent;
    }
    return AnsiAlnum(key.value, 8) ? kBatchKeyAccepted : kBatchKeyRefused;
}

INT InstCheckBatchOwnerId(const BatchKeyValue& key) {
    if (!key.present) {
        return kBatchKeyAbsent;
    }
    char ansi[kBatchPathChars * 2] = {};
    StgWideToAnsi(ansi, key.value, sizeof ansi);
    ansi[sizeof ansi - 1] = 0;
    // Only the length matters here; any character is accepted. The limit counts ANSI bytes: 9
    // double-byte characters make 18 bytes and are refused.
    return std::strlen(ansi) <= 16 ? kBatchKeyAccepted : kBatchKeyRefused;
}

INT InstCheckBatchAuthText(const BatchKeyValue& key, DWORD maxBytes) {
    if (!key.present) {
        return kBatchKeyAbsent;
    }
    if (key.value[0] == 0) {
        return kBatchKeyClears;
    }
    return AnsiAlnum(key.value, maxBytes) ? kBatchKeyAccepted : kBatchKeyRefused;
}

INT InstCheckBatchMode(const BatchKeyValue& key) {
    if (!key.present) {
        return kBatchKeyAbsent;
    }
    if (key.value[0] == 0) {
        return kBatchKeyClears;
    }
    // Exactly "0" or "1". The key is read with room for two characters, so "10" arrives whole and
    // fails the test on the second one; with room for one it would pass as "1".
    return (key.value[0] == u'0' || key.value[0] == u'1') && key.value[1] == 0 ? kBatchKeyAccepted
                                                                               : kBatchKeyRefused;
}

// --- Tests --------------------------------------------------------------------------

BOOL InstHasBatchSettings(const WCHAR* printerName) {
    WCHAR ini[MAX_PATH + 1] = {};
    CfgMakeInstallStateIniPath(ini, MAX_PATH + 1);
    if (printerName == nullptr || !IniExists(ini)) {
        return FALSE;
    }
    return InstIsBatchSectionEmpty(ini, printerName) ? FALSE : TRUE;
}

BOOL InstHasBatchSettingsForContext(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = InstallIni(ctx);
    const WCHAR* name = PrinterName(ctx);
    if (name == nullptr || !IniExists(ini)) {
        return FALSE;
    }
    return InstIsBatchSectionEmpty(ini, name) ? FALSE : TRUE;
}

BOOL InstHasModelIniBatchSettings(const WCHAR* printerName, HANDLE printer) {
    WCHAR ini[MAX_PATH + 1] = {};
    // The order matters: the path getter fills the buffer that the file test then reads.
    if (printerName == nullptr ||
        CfgGetModelIniPathByHandle(printer, ini, MAX_PATH + 1) == nullptr || !IniExists(ini)) {
        return FALSE;
    }
    return InstIsBatchSectionEmpty(ini, printerName) ? FALSE : TRUE;
}

BOOL InstPrinterHasBatchSettings(HANDLE printer) {
    WCHAR name[MAX_PATH + 1] = {};
    WCHAR ini[MAX_PATH + 1] = {};
    CfgMakeInstallStateIniPath(ini, MAX_PATH + 1);
    if (CfgGetPrinterNameByHandle(printer, name, MAX_PATH + 1) == nullptr || name[0] == 0 ||
        !IniExists(ini)) {
        return FALSE;
    }
    WCHAR probe[kSectionProbeChars] = {};
    // Only whether the section holds anything is asked. A section too long for the probe still
    // returns a nonzero length (14 for 16 characters), so the small buffer is enough.
    if (GetPrivateProfileSectionW(name, probe, kSectionProbeChars, ini) == 0) {
        return FALSE;
    }
    return InstIsBatchSectionEmpty(ini, name) ? FALSE : TRUE;
}

BOOL InstIsBatchInstallDone(HANDLE printer) {
    // Reads the flag that InstRecordBatchInstallDone stores when asked for printer data. A failed
    // read counts as not done.
    DWORD value = 0;
    return CfgGetPrinterData(printer, &value, sizeof value, kBatchDone) && value != 0 ? TRUE
                                                                                      : FALSE;
}

// --- Done flags ---------------------------------------------------------------------

namespace {
BOOL WriteNumber(const WCHAR* ini, const WCHAR* section, const WCHAR* key, INT value) {
    if (ini == nullptr || section == nullptr) {
        return FALSE;
    }
    const std::string digits = std::to_string(value);
    // Digits and a minus sign are plain ASCII, so widening them one by one gives the right text.
    const std::u16string text(digits.begin(), digits.end());
    return CfgWriteIniString(section, key, text.c_str(), ini);
}
} // namespace

BOOL InstWriteBatchInstallDone(const WCHAR* ini, const WCHAR* section, INT value) {
    return WriteNumber(ini, section, kBatchDone, value);
}

BOOL InstRecordBatchInstallDone(const WCHAR* ini, const WCHAR* section, INT value, BOOL printerData,
                                SettingContext* ctx) {
    BOOL ok = InstWriteBatchInstallDone(ini, section, value);
    if (printerData && ctx != nullptr) {
        const DWORD flag = static_cast<DWORD>(value);
        // The call stands before "&& ok" so that the printer's data is written even when the ini
        // write failed; TRUE needs both to succeed.
        ok = CfgSetPrinterDataBinary(ctx->printer, &flag, sizeof flag, kBatchDone) && ok;
    }
    return ok;
}

// --- The batch install --------------------------------------------------------------

BOOL InstGetBatchDefaultZst(WCHAR* output, SettingContext* ctx) {
    if (output == nullptr) {
        return FALSE;
    }
    output[0] = 0;
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = InstallIni(ctx);
    const WCHAR* name = PrinterName(ctx);
    // Only a path with a drive letter, such as "C:\...", is taken; a network path starting with
    // two backslashes gives FALSE. The empty test comes first so that the second character can be
    // read.
    if (ini == nullptr || ini[0] == 0 || ini[1] != u':' || name == nullptr) {
        return FALSE;
    }
    // The output must hold kBatchPathChars characters.
    CfgReadIniString(name, kBatchDefaultZst, u"", output, kBatchPathChars, ini);
    return output[0] != 0 ? TRUE : FALSE;
}

BOOL InstRunBatchInstall(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = InstallIni(ctx);
    const WCHAR* name = PrinterName(ctx);
    if (name == nullptr || !IniExists(ini)) {
        return FALSE;
    }
    BOOL result = TRUE;
    if (!InstIsBatchSectionEmpty(ini, name)) {
        // One character longer than the read limit and zero-filled, so the text stays terminated
        // when the path fills all the room.
        WCHAR file[kBatchPathChars + 1] = {};
        if (InstGetBatchDefaultZst(file, ctx)) {
            CfgMakeAbsoluteInDriverDir(file, kBatchPathChars, ctx);
            const WCHAR* language = CfgGetLanguageSection(ctx);
            InstImportDefaultPresets(file, language, kInstImportInstall | kInstImportDoneMark, ctx,
                                     0, nullptr);
            // The done flag is not written here. That is left to InstApplyBatchDefaultZst, once
            // the file's lists have been imported.
            InstImportDefaultQualities(file, language, kInstImportInstall | kInstImportDoneMark,
                                       ctx);
        } else {
            // Install keys without a settings file leave InstApplyBatchDefaultZst nothing to load,
            // so the install is marked done here, in both ini files and the printer's data. This
            // is the only case past the first checks that answers FALSE; a section without install
            // keys answers TRUE.
            CfgClearReadOnly(ini);
            InstWriteBatchInstallDone(ini, name, 1);
            InstRecordBatchInstallDone(CfgGetDriverIniPath(ctx), name, 1, TRUE, ctx);
            result = FALSE;
        }
    }
    BOOL changed = FALSE;
    // Applied whatever the section test said; the calls from here on do not change the result.
    InstApplyBatchUserCode(ini, name, &changed, ctx);
    InstApplyBatchIdentity(ini, name, ctx);
    const WCHAR* model = CfgGetModelIniPath(ctx);
    if (IniExists(model)) {
        InstApplyBatchSpoolDirectory(model, name, ctx);
    }
    InstApplyBatchSpoolDirectory(ini, name, ctx);
    return result;
}

BOOL InstApplyBatchDefaultZst(INT, SettingContext* ctx, BOOL firstRun) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = InstallIni(ctx);
    const WCHAR* name = PrinterName(ctx);
    if (ini == nullptr || name == nullptr) {
        return FALSE;
    }
    const BOOL hasKeys = IniExists(ini) && !InstIsBatchSectionEmpty(ini, name);
    // After a successful install DefaultZst is gone and the done flag is 1, so a later call would
    // normally stop below. On a terminal server a first run still goes on in that state, with the
    // file name taken from the driver ini.
    const bool terminalRerun = !hasKeys && firstRun && CfgIsTerminalServerCached(ctx->printer) &&
                               IniExists(ini) && CfgReadIniInt(name, kBatchDone, 0, ini) != 0;
    if (!hasKeys && !terminalRerun) {
        return FALSE;
    }
    WCHAR file[kBatchPathChars + 1] = {};
    if (terminalRerun) {
        InstReadDriverIniDefaultZst(file, ctx);
    } else {
        InstGetBatchDefaultZst(file, ctx);
    }
    // Also reached when the section has other keys, say only SetUserCode, but names no settings
    // file.
    if (file[0] == 0) {
        return FALSE;
    }
    CfgMakeAbsoluteInDriverDir(file, kBatchPathChars, ctx);
    const WCHAR* language = CfgGetLanguageSection(ctx);
    if (language == nullptr || language[0] == 0 || !CfgHasShortExtension(file) ||
        !CfgFileExists(file)) {
        // Nothing was applied: the key stays for the next set-up to retry.
        return FALSE;
    }
    // Copy of the whole settings block, put back if the import of the lists fails. It is taken
    // before the load, which overwrites the block.
    std::unique_ptr<SettingsBlock> kept(new (std::nothrow) SettingsBlock);
    auto identity = std::make_unique<KeptIdentity>();
    if (!kept) {
        return FALSE;
    }
    std::memcpy(kept.get(), ctx->settings, sizeof(SettingsBlock));
    // The load may replace these items with the file's values, so those already in place are read
    // out first.
    GetText(ctx, kBatchItemUserId, identity->userId);
    GetText(ctx, kBatchItemOwnerName, identity->owner);
    GetText(ctx, kBatchItemNetworkKey, identity->networkKey);
    GetText(ctx, kBatchItemAuthUserName, identity->authUser);
    identity->authMode = StgGetItemOption(ctx, kBatchItemAuthMode);
    identity->secureMode = StgGetItemOption(ctx, kBatchItemSecureMode);

    // What decides is the import of the file's lists below: a file the
    // engine cannot read has none either.
    LoadDefaultZstSettings(file, ctx);
    BOOL result = TRUE;

    if (identity->userId[0] != 0) {
        InstBatchSetText(ctx, kBatchItemUserId, identity->userId);
    }
    if (identity->owner[0] != 0) {
        InstBatchSetText(ctx, kBatchItemOwnerName, identity->owner);
    }
    // A network key or user name may have been given empty, so an empty text cannot tell whether
    // to put it back; the flags can. The user ID and owner have no such case and go by their text.
    const BYTE flags = ctx->work->batchAuthFlags;
    if (flags & kBatchNetworkKeyGiven) {
        InstBatchSetText(ctx, kBatchItemNetworkKey, identity->networkKey);
    }
    if (flags & kBatchUserNameGiven) {
        InstBatchSetText(ctx, kBatchItemAuthUserName, identity->authUser);
    }
    std::memset(identity->networkKey, 0, sizeof identity->networkKey);
    if (result && !InstImportDefaultLists(file, language, kInstImportDoneMark, ctx)) {
        result = FALSE;
    }
    if (!result) {
        // Undoes everything the load changed in the block. The identity texts written above are
        // overwritten too, but the copy was taken while the block still had their earlier state.
        std::memcpy(ctx->settings, kept.get(), sizeof(SettingsBlock));
    }
    // The modes are set after the possible restore, so a given mode holds whether the import
    // succeeded or failed.
    if (flags & kBatchAuthModeGiven) {
        StgSetItemOption(ctx, kBatchItemAuthMode, identity->authMode);
    }
    if (flags & kBatchSecureModeGiven) {
        StgSetItemOption(ctx, kBatchItemSecureMode, identity->secureMode);
    }
    CfgSyncPrinterIniKeys(ctx, kCfgSyncSetDefaultZst, file);
    if (result) {
        ImportDefaultFreeSizes(file, ctx);
        ImportDefaultStamps(file, ctx);
        DWORD mask = kJobMaskUserSet;
        WCHAR code[kBatchUserCodeChars] = {};
        // The file's own user code counts only when none was set from the batch section and this
        // is not the terminal server's repeat.
        if (ctx->work->batchUserCodeSet == 0 && !terminalRerun) {
            const WCHAR* codeKey = StgGetItemName(ctx, kBatchItemUserCode);
            if (codeKey != nullptr) {
                CfgReadIniString(language, codeKey, u"", code, kBatchUserCodeChars, file);
            }
            // The empty test is needed because AllDigits accepts an empty text. A code such as
            // "12a4" is ignored, and the mask stays without the user code bit.
            if (code[0] != 0 && AllDigits(code)) {
                StgPutEnv(ctx, EnvField::PrintLog, 0);
                mask |= kJobMaskUserCode;
            }
        }
        // Both calls take the same mask, so the user code bit added above reaches the job control
        // values and the printer's data alike.
        CfgWriteJobControlValues(ctx, mask);
        CfgSaveJobItemsToPrinterData(ctx, mask);
        if (IniExists(ini)) {
            CfgClearReadOnly(ini);
            CfgWriteDrvInstSet(ini, name, 1);
        }
        if (mask & kJobMaskUserCode) {
            // Only the switch is stored; the code itself has no key.
            CfgWriteItemToPrinterData(ctx->printer, ctx, StgFindItem(ctx, kItemLogCodeUse));
        }
        // The administrator's key is consumed and the install marked done
        // only once the file was applied, so that a bad file is retried.
        if (IniExists(ini)) {
            CfgClearReadOnly(ini);
            InstWriteBatchInstallDone(ini, name, 1);
            InstRecordBatchInstallDone(CfgGetDriverIniPath(ctx), name, 1, TRUE, ctx);
            // Keeps the full path of the applied file. This key is not among those
            // InstHasInstallKeys counts, so it does not make the section look unused again.
            CfgWriteIniString(name, kBatchDefaultZstName, file, ini);
            // Deleted last: while DefaultZst stands, the section counts as having install keys
            // whatever the done flag says, and the file would be applied again.
            InstBatchDeleteKey(ini, name, kBatchDefaultZst);
        }
    }
    return result;
}

BOOL InstIsScenarioMainFile(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) {
        return FALSE;
    }
    INT length = 0;
    const WCHAR* ext = CfgFindExtension(path, &length);
    // The length is tested before the letters, so all three are there to read. Setting bit 0x20
    // turns capitals into small letters: "Z" is 0x5A and becomes 0x7A, "z".
    if (ext == nullptr || length != 3 ||
        !((ext[0] | 0x20) == u'z' && (ext[1] | 0x20) == u's' && (ext[2] | 0x20) == u'b')) {
        return FALSE;
    }
    return CfgFileExists(path);
}

// Answers TRUE on every path, so a caller learns of a failed import from the done flag or
// EnvField::BatchInst, not from the result.
BOOL InstApplyBatchDefaults(DWORD importFlags, INT setupType, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return TRUE;
    }
    WCHAR file[kBatchPathChars + 1] = {};
    const WCHAR* name = PrinterName(ctx);
    if (InstGetModelIniDefaultZst(file, ctx) && file[0] != 0) {
        CfgMakeAbsoluteInDriverDir(file, kBatchPathChars, ctx);
        const WCHAR* language = CfgGetLanguageSection(ctx);
        if (language != nullptr && language[0] != 0 && InstIsScenarioMainFile(file)) {
            const BOOL imported = InstImportDefaultLists(file, language, importFlags, ctx);
            // A failed import is recorded as 0, replacing any earlier 1. With set-up type 2 only
            // the driver ini gets the flag, and the printer's data is left alone.
            InstRecordBatchInstallDone(CfgGetDriverIniPath(ctx), name, imported ? 1 : 0,
                                       setupType != 2, ctx);
            StgPutEnv(ctx, EnvField::BatchInst, imported ? 1 : 0);
            CfgSyncPrinterIniKeys(ctx, kCfgSyncSetDefaultZst, file);
        }
    }
    const WCHAR* ini = InstallIni(ctx);
    if (name != nullptr && IniExists(ini)) {
        // Runs even when the model ini names no usable file. Without the done flag in the install
        // ini, InstApplyBatchDefaultZst no longer takes the terminal server's repeat for this
        // printer.
        InstBatchDeleteKey(ini, name, kBatchDefaultZstName);
        InstBatchDeleteKey(ini, name, kBatchDone);
    }
    return TRUE;
}
