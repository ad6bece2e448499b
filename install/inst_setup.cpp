// The printer set-up procedure and the rename handling.
#include "install/inst_setup.h"

#include "config/cfg_build_options.h"
#include "config/cfg_device_config.h"
#include "config/cfg_driver_ini_keys.h"
#include "config/cfg_files.h"
#include "config/cfg_font_lists.h"
#include "config/cfg_job_control.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_locks.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "config/cfg_print_notify.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_user_ini.h"
#include "config/cfg_work_folders.h"
#include "context/context_open.h"
#include "description/node_queries.h"
#include "install/inst_batch.h"
#include "install/inst_default_lists.h"
#include "install/inst_default_section.h"
#include "install/inst_driver_files.h"
#include "install/inst_first_use.h"
#include "install/inst_model_lists.h"
#include "install/inst_printer_info.h"
#include "install/inst_pull.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/private_fields.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Brings a printer's stored configuration into the state the rest of the driver reads, at the
// spooler's request or after a rename. InstRunSpoolerSetup takes the global mutex, runs
// InstSetupPrinter and writes the install record once the mutex is released. InstSetupPrinter
// opens one settings context, takes it through folders, defaults, driver files, lists, printer
// data and locks in a fixed order, and closes it before returning. InstHandlePrinterRename repeats
// the name-dependent steps on a context its caller owns. Set-ups are also noted in a per-thread
// report.
constexpr INT kStoredClass = 2;
constexpr DWORD kStoredCustomFuncOnly = 4;
constexpr DWORD kJobMaskConnectionReset = 0x9E;
constexpr DWORD kJobItemsMask = 0x389F;
constexpr DWORD kDeviceCacheSectionChars = 30720;
constexpr DWORD kPullSwitch = 7;
constexpr DWORD kInstallTypeSetup = 1;
constexpr WORD kSetupModeBase = kModeNoMutex | kModeNoAdminCheck;

constexpr INT kInstInfoMigrate = 0; // the printer information with the stored lists

// The server configuration pull of an initialised printer, when the build
// enables it.
void PullIfEnabled(SettingContext* ctx) {
    InstPullServerConfigIfEnabled(kPullSwitch, ctx);
}

// The match is case-sensitive and may lie anywhere in the text: "\Client" is found in
// "Office\Client1" but not in "Office\client1". The text must not be null, since the view reads up
// to its terminator; an empty text gives false.
bool Contains(const WCHAR* text, const char16_t* part) {
    const std::u16string_view t(text);
    return t.find(part) != std::u16string_view::npos;
}

// Each thread has its own report, so set-ups running on different threads do not mix. A caller has
// to reset, run and read on the same thread.
thread_local InstSetupReport setupReport{};

} // namespace

void InstResetSetupReport() {
    setupReport = InstSetupReport{};
}

// The pointer leads to the calling thread's live report, not to a copy: a later set-up or reset on
// that thread changes what it shows.
const InstSetupReport* InstGetSetupReport() {
    return &setupReport;
}

// The count goes on past the eight kept types. After ten calls recordCount is 10 while recordTypes
// holds the first eight, so a reader must stop at the smaller of the two.
void InstNoteInstallRecord(INT type) {
    if (setupReport.recordCount < 8) {
        setupReport.recordTypes[setupReport.recordCount] = type;
    }
    ++setupReport.recordCount;
}

// The driver default saves the device items of its context at the end
// (the installed options: memory, hard disk, trays, output options).  A
// context built from the stored device mode alone has them all at 0, so the
// printer would lose what is installed: they take the description's
// defaults, then what the printer data holds.
static void KeepInstalledOptions(SettingContext* ctx) {
    for (int step = 0; step < ItemRunLength(kInstDeviceItems); ++step) {
        const std::optional<SettingItem> item = SettingItemAt(kInstDeviceItems, step);
        // An item is reset only when both the context and the model's description have it; other
        // steps of the run are passed over.
        if (item && StgFindItem(ctx, *item) != nullptr &&
            DscFindItemNode(ctx, ItemId(*item)) != nullptr) {
            StgSetItemFromResource(ctx, *item, DscGetItemDefault(ctx, ItemId(*item)));
        }
    }
    // This must follow the loop: stored values replace the defaults just set. In the other order
    // the defaults would wipe out what the printer data says is installed.
    CfgLoadDeviceConfig(ctx);
}

BOOL InstSetupPrinter(HANDLE printer, BYTE* devmodeOut, INT type) {
    if (setupReport.setupCount < 8) {
        setupReport.setupTypes[setupReport.setupCount] = type;
    }
    ++setupReport.setupCount;
    bool firstRun = false;
    bool noPull = false;
    // Types 6 and 7 become 1 and 2 plus a flag, so the tests below deal with the basic types only.
    // This comes before the load mode is chosen, so type 6 opens its context as type 1 does.
    if (type == kSetupUserFirstRun) {
        type = kSetupInitialize;
        firstRun = true;
    } else if (type == kSetupConnectionNoPull) {
        type = kSetupConnection;
        noPull = true;
    }
    WORD mode = type == kSetupInitialize ? kLoadSettingsAlt : kLoadSettings;
    if (type == kSetupBatch) {
        mode |= kModeDeviceConfig;
    }
    SettingContext* ctx =
        StgOpenContextLoadMode(printer, printer, nullptr, mode | kSetupModeBase, kKindGeneral);
    // A context can come back without its work or settings block; it is still closed here, so that
    // the failed open leaves nothing behind. Nothing has been written to the printer up to this
    // point.
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        if (ctx != nullptr) {
            StgCloseContextKind(ctx, kCloseFreeNow);
        }
        return FALSE;
    }
    // Type 5 turns into 0 only now, because the open above needed to tell them apart. Its context
    // was opened with the device configuration, so it skips KeepInstalledOptions, which a plain
    // type 0 needs.
    if (type == kSetupBatch) {
        type = kSetupDriverDefault;
    } else if (type == kSetupDriverDefault) {
        KeepInstalledOptions(ctx);
    }
    const WCHAR* name = CfgGetPrinterName(ctx);

    // Data folders of the model ini, then of the install ini.
    InstApplyModelIniDataDirectory(printer, name, ctx);
    InstApplyInstallIniDataDirectory(printer, name);
    if (CfgIsNt5OrLater()) {
        CfgCreatePrinterWorkFolder(printer);
    }
    // The item is put back to its default and stored before the test below asks for it, so the
    // decision about the work folder does not rest on an older setting.
    StgSetItem(ctx, SettingItem::wdmCustomFunc1,
               DscGetItemDefault(ctx, ItemId(SettingItem::wdmCustomFunc1)));
    CfgWriteStoredItems(printer, ctx, kStoredClass, kStoredCustomFuncOnly);

    if (CfgIsNt5OrLater() && (CfgGetCustomFuncItem(ctx, SettingItem::wdmCustomFunc1) != 0 ||
                              StgGetItem(ctx, SettingItem::zdmHidden2Func7) != 0)) {
        WCHAR folder[MAX_PATH + 1] = {};
        bool remove = false;
        // The client folder lookup counts only when it answers exactly 1, the registry read when
        // it answers anything but 0. For an initialised printer neither branch runs, so remove
        // stays false and the default folder is kept.
        if (type == kSetupConnection) {
            remove = CfgResolveClientWorkFolder(printer, kCfgClientFolderValue, folder,
                                                MAX_PATH + 1) == 1;
        } else if (type == kSetupDriverDefault) {
            remove = CfgReadDriverRegistry(kCfgFolderRegistryValue, folder, sizeof folder) != 0;
        }
        // The default folder is shared: it goes only when no printer of
        // the machine still keeps its data there.
        if (remove && !InstIsDefaultWorkFolderInUse(printer)) {
            CfgRemoveDefaultWorkFolder(printer);
        }
    }
    // Taken here but used only after the batch run, which clears it on failure. PackInstallDone is
    // therefore written only if batch settings were found and also applied.
    bool batchPresent = InstHasBatchSettings(name) != 0;
    CfgRunExpandFilePrograms(ctx);
    if (CfgIsNt5OrLater()) {
        StgPutEnv(ctx, EnvField::OSKind, kEnvOSKindNT5);
    } else {
        StgPutEnv(ctx, EnvField::OSKind, kEnvOSKindLegacy);
    }
    if (type != kSetupConnection) {
        CfgWriteHelpFileName(ctx);
    }
    CfgLoadUserDefaults(name, ctx);
    InstUpdatePrinterInformation(printer, 0, kInstInfoMigrate, ctx);
    if (type != kSetupConnection) {
        CfgWritePrinterNameValue(printer);
        CfgWriteDriverNameValue(printer);
        CfgInitDefaultFontTable(printer, ctx);
    }
    InstClearDeviceCache(ctx);

    if (InstInstallDriverFiles(ctx, 0)) {
        CfgClearUserCodeSourceFlags(ctx);
        CfgPushJobControlValues(ctx, kJobMaskDriverIdentity);
        // The connection's reset opens and closes job control by itself, before the batch step may
        // open it again and hold it until the end of this block.
        if (type == kSetupConnection) {
            CfgOpenJobControl(ctx);
            CfgResetJobControlValues(ctx, kJobMaskConnectionReset);
            CfgCloseJobControl(ctx);
        }
        bool jobControlOpen = false;
        if (InstHasBatchSettingsForContext(ctx)) {
            CfgOpenJobControl(ctx);
            jobControlOpen = true;
        }
        ctx->work->batchUserCodeSet = 0;
        ctx->work->batchAuthFlags = 0;
        const BOOL ran = InstRunBatchInstall(ctx);
        // The default settings file is tried only if the batch run succeeded. If either fails, the
        // batch defaults are applied instead, with the type already reduced: a set-up asked for as
        // 5 passes 0 here.
        if (!ran || !InstApplyBatchDefaultZst(0, ctx, firstRun ? TRUE : FALSE)) {
            InstApplyBatchDefaults(0, type, ctx);
            batchPresent = false;
        }
        // The model's chapter limits, before the keys' sync writes the
        // context's stored items back.
        InstApplyChapterLimits(ctx);
        CfgSyncPrinterIniKeys(ctx, kCfgSyncCopyAll, nullptr);
        const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
        if (batchPresent) {
            CfgWriteIniString(name, u"PackInstallDone", u"1", driverIni);
        }
        if (type == kSetupConnection) {
            CfgWriteIniString(name, kInstRecordVersion, InstBuildVersionText(), driverIni);
        }
        if (type == kSetupDriverDefault || type == kSetupInitialize) {
            CfgRegisterModelDlls(ctx);
        } else if (type == kSetupConnection) {
            // The answer starts at 0, so when no module responds the libraries are not registered
            // for a connection. The other types register them without asking.
            FmSetupModelDllsEvent event{type, 0};
            StgRaiseModuleEvent(ctx, kFmEventSetupModelDlls, &event);
            if (event.answer == 1) {
                CfgRegisterModelDlls(ctx);
            }
        }
        if (jobControlOpen) {
            CfgCloseJobControl(ctx);
        }
    }
    CfgRepairStoredLists(ctx);
    // The stamps of the model's other languages, so that a change of the
    // interface language finds its default stamps.
    InstRepairListsOfOtherLanguages(ctx);
    StgRaiseModuleEvent(ctx, kFmEventSetupDone, nullptr);

    if (type == kSetupDriverDefault || type == kSetupInitialize) {
        CfgLoadPrintNotificationCaps(ctx, 0);
        CfgClearJobItems(ctx, kJobItemsMask);
        // A user's first run, or a printer whose pull state is 1, gets only the description's
        // fonts written. Another initialise or driver default goes through the combined device
        // item and font step.
        if ((type == kSetupInitialize && firstRun) || InstGetServerPullState(ctx) == 1) {
            CfgWriteDescriptionFonts(printer, ctx);
        } else {
            CfgInitDeviceItemsAndFonts(printer, ctx);
        }
        if (StgIsLockInfoOn(ctx) && StgIsDefaultLocked(ctx) &&
            ctx->work->lockDefaultBlock != nullptr) {
            std::memcpy(ctx->work->lockDefaultBlock, ctx->settings, sizeof(SettingsBlock));
            CfgWriteLockDefaultData(printer, ctx);
        }
        CfgWriteDriverFileNames(printer, ctx);
        const DWORD zero = 0;
        CfgSetPrinterDataBinary(printer, &zero, sizeof zero, u"BidiFlag");
        CfgSetPrinterDataBinary(printer, &zero, sizeof zero, u"BidiExFlag");
        CfgSetPrinterDataBinary(printer, &zero, sizeof zero, u"BidiFunc");
    }
    CfgWriteLogFileName(type != kSetupConnection ? TRUE : FALSE, ctx);
    // Only types 0 and 5 fill the caller's buffer; for the others it is left as it was. The
    // environment is stamped first so that the copy carries it.
    if (type == kSetupDriverDefault && devmodeOut != nullptr) {
        StgStampEnvironment(ctx);
        std::memcpy(devmodeOut, ctx->settings, StgDevmodeSize);
    }
    CfgSetWorkFolderAccess(ctx);
    // An initialised printer pulls unless this is a first run. A connection pulls nothing here: it
    // clears the server information, and only for type 2 with pull state 1, since type 7 set
    // noPull.
    if (type == kSetupInitialize && !firstRun) {
        PullIfEnabled(ctx);
    } else if (type == kSetupConnection && !noPull && InstGetServerPullState(ctx) == 1) {
        InstClearServerInformation(ctx);
    }
    // The lock items are read from the printer data before the administrator's locks are applied,
    // and the modules hear of the locks last, when the context holds the final values.
    if (type == kSetupConnection && CfgIsClientConnection(ctx)) {
        CfgReadPackedItemGroup(
            printer, ctx, StgFindItem(ctx, SettingItem::zdmLock000InfoBitDefault), kStoredClass,
            kStoredCustomFuncOnly, kCfgLockBits0Value,
            {SettingItem::zdmLock000InfoBitDefault, SettingItem::zdmLock000InfoBitResolution});
        CfgReadPackedItemGroup(
            printer, ctx, StgFindItem(ctx, SettingItem::zdmLock001InfoBitColor), kStoredClass,
            kStoredCustomFuncOnly, kCfgLockBits1Value,
            {SettingItem::zdmLock001InfoBitColor, SettingItem::zdmLock001InfoBit7});
        CfgReadItemFromPrinterData(
            printer, ctx, StgFindItem(ctx, SettingItem::zdmLockDstResolutionBoth), 0, nullptr);
        CfgApplyAdminLocks(printer, ctx);
        StgRaiseModuleEvent(ctx, kFmEventConnectionLocks, nullptr);
        StgRaiseModuleEvent(ctx, kFmEventConnectionLocksDone, nullptr);
    }
    // Released at once with its font lists: nothing holds them after the
    // set-up (leaving them would lose the blocks a type-5 open loaded).
    StgCloseContextKind(ctx, kCloseFreeNow);
    return TRUE;
}

// Leans towards TRUE, because the caller deletes the folder on FALSE: a default folder that cannot
// be told, a failed listing or a printer that cannot be opened all count as in use.
BOOL InstIsDefaultWorkFolderInUse(HANDLE printer) {
    WCHAR fallback[MAX_PATH + 1] = {};
    if (CfgGetDefaultWorkFolder(fallback, MAX_PATH + 1) == 0) {
        return TRUE;
    }
    DWORD needed = 0;
    DWORD count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    // This call has no buffer and only asks for the size. If the list grows before the second
    // call, that one fails and the answer is TRUE.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) {
        // No printer at all, or none that can be listed: only this one.
        WCHAR own[MAX_PATH + 1] = {};
        return CfgGetPrinterWorkFolderByHandle(own, MAX_PATH + 1, printer) != 0 &&
                       lstrcmpiW(own, fallback) == 0
                   ? TRUE
                   : FALSE;
    }
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
    if (!buffer || !EnumPrintersW(flags, nullptr, 4, buffer.get(), needed, &needed, &count)) {
        return TRUE; // when in doubt the folder stays
    }
    const auto* infos = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.get());
    // The printer being set up is not skipped, so its own use of the default folder also keeps the
    // folder. One match ends the search.
    for (DWORD i = 0; i < count; ++i) {
        HANDLE other = nullptr;
        if (infos[i].pPrinterName == nullptr ||
            !OpenPrinterW(infos[i].pPrinterName, &other, nullptr)) {
            return TRUE;
        }
        WCHAR folder[MAX_PATH + 1] = {};
        const DWORD n = CfgGetPrinterWorkFolderByHandle(folder, MAX_PATH + 1, other);
        ClosePrinter(other);
        if (n == 0 || lstrcmpiW(folder, fallback) == 0) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL InstHasClientName(HANDLE printer) {
    WCHAR name[MAX_PATH + 1] = {};
    return CfgGetPrinterDataString(printer, name, MAX_PATH + 1, u"ClientName") && name[0] != 0
               ? TRUE
               : FALSE;
}

BOOL InstHandlePrinterRename(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    HANDLE printer = ctx->printer;
    // Connections and client copies are left out before any name is compared, so only a local
    // printer can count as renamed.
    if (CfgIsClientConnection(ctx) || InstHasClientName(printer)) {
        return FALSE;
    }
    WCHAR old[kPrinterNameChars] = {};
    const WCHAR* name = CfgGetPrinterName(ctx);
    // The comparison ignores case, so "Office" becoming "OFFICE" is no rename. If no stored name
    // can be read, the steps below still run.
    if (name == nullptr ||
        (CfgReadPrinterNameValue(printer, old, ctx) && lstrcmpiW(old, name) == 0)) {
        return FALSE;
    }
    // The set-up bit is added for the steps below and the saved value put back before the record
    // is written, so the caller's context keeps its kind even when that write fails.
    const DWORD kind = ctx->work->contextKind;
    ctx->work->contextKind |= kKindSetup;
    InstApplyChapterLimits(ctx);
    CfgSyncPrinterIniKeys(ctx, kCfgSyncCopyAll, nullptr);
    WCHAR cache[MAX_PATH + 1] = {};
    // The cache keeps one section per printer name, so the old name's entries are copied under the
    // new one. The old section is left in place, and without an old name there is nothing to copy.
    if (old[0] != 0 && CfgMakeDeviceCachePath(ctx, cache, MAX_PATH + 1) && CfgFileExists(cache)) {
        std::unique_ptr<WCHAR[]> section(new (std::nothrow) WCHAR[kDeviceCacheSectionChars]());
        if (section &&
            GetPrivateProfileSectionW(old, section.get(), kDeviceCacheSectionChars, cache) != 0) {
            WritePrivateProfileSectionW(name, section.get(), cache);
        }
    }
    InstApplyBatchDefaults(kInstImportConvert, kSetupInitialize, ctx);
    CfgRepairStoredLists(ctx);
    CfgSaveUserDefaults(name, ctx);
    ctx->work->contextKind = kind;
    // The new name is stored only after the record is written. If that fails, the old name stays,
    // and the next call sees the rename again and repeats the work.
    if (!InstWriteInstallRecord(printer, kInstallTypeSetup, kInstRecordMachine)) {
        return FALSE;
    }
    CfgWritePrinterNameValue(printer);
    CfgWriteDriverNameValue(printer);
    return TRUE;
}

// The caller must not rely on the record: its result is ignored, and the return value is that of
// the set-up alone.
BOOL InstRunSpoolerSetup(HANDLE printer, BYTE* devmodeOut, INT type) {
    CfgLockGlobalMutex(nullptr);
    setupInProgress = 1;
    const BOOL ok = InstSetupPrinter(printer, devmodeOut, type);
    // The record is written after the mutex is let go: its writer takes the
    // mutex itself.
    CfgUnlockGlobalMutex(nullptr);
    setupInProgress = 0;
    if (ok) {
        INT selector = kInstRecordMachine;
        WCHAR name[kPrinterNameChars] = {};
        CfgGetPrinterNameByHandle(printer, name, kPrinterNameChars);
        // Only type 0 itself can select the first-install record. Type 5 arrives here unchanged,
        // since InstSetupPrinter reduces its own copy, and so keeps the plain machine record.
        if (type == kSetupDriverDefault && !Contains(name, u"\\Client")) {
            selector = kInstRecordMachineFirst;
        }
        InstWriteInstallRecord(printer, kInstallTypeSetup, selector);
    }
    return ok;
}
