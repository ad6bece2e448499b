// The first-use check: the connection check, the per-user copy of the
// driver data on a terminal server and the client data folder.
#include "install/inst_first_use.h"

#include "config/cfg_driver_ini_keys.h"
#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_print_notify.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_work_folders.h"
#include "install/inst_context.h"
#include "install/inst_default_section.h"
#include "install/inst_driver_files.h"
#include "install/inst_global_mutex.h"
#include "install/inst_printer_info.h"
#include "install/inst_setup.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/private_devmode.h"
#include "settings/text_convert.h"

#include <string>

namespace {

constexpr DWORD kFilesKeepCopies = 0x1000;
constexpr INT kInfoZstVersion = 1;
constexpr WORD kUpgradeOpenMode = kLoadFull | kModeNoMutex | kModeNoAdminCheck;
constexpr WORD kConnectionOpenMode = kLoadFull | kModeNoAdminCheck;
// StgCompareVersionNumbers answers.
constexpr INT kNoUpgrade = 0;
constexpr INT kMinorUpgrade = 1;
constexpr INT kMajorUpgrade = 2;

// A context of the check, released at scope end.
struct CheckContext {
    SettingContext* ctx;
    CheckContext(HANDLE printer, WORD mode) : ctx(InstOpenContext(printer, mode)) {}
    ~CheckContext() {
        if (ctx != nullptr) {
            InstCloseContext(ctx, kCloseRelease);
        }
    }
    CheckContext(const CheckContext&) = delete;
    CheckContext& operator=(const CheckContext&) = delete;
    bool ok() const { return ctx != nullptr && ctx->work != nullptr; }
};

void ReadVersion(const WCHAR* ini, const WCHAR* section, WCHAR* out) {
    out[0] = 0;
    CfgReadIniString(section, kInstRecordVersion, u"", out, 32, ini);
    out[31] = 0;
}

// The installed files and printer information brought to the build, and
// the default settings made consistent when the defaults are locked.
void RefreshFiles(HANDLE printer, SettingContext* ctx, bool resetLists, bool syncDefaults) {
    InstInstallDriverFiles(ctx, kFilesKeepCopies);
    if (resetLists) {
        CfgResetStoredLists(printer, ctx);
    }
    InstUpdatePrinterInformation(printer, 0, kInfoZstVersion, ctx);
    if (syncDefaults && StgIsLockInfoOn(ctx) && StgIsDefaultLocked(ctx)) {
        InstSyncDefaultSettings(ctx);
    }
}

// Copies the listed files of one list into the user's folder and points
// the user's DriverIni at the copies.
bool CopyList(const WCHAR* machineIni, const WCHAR* userIni, const WCHAR* folder, const WCHAR* name,
              const WCHAR* countKey, const WCHAR* prefix) {
    bool ok = true;
    const INT count = CfgReadListCount(name, countKey, machineIni);
    for (INT i = 0; i < count; ++i) {
        WCHAR key[kCfgListNameChars];
        CfgFormatIndexedName(key, kCfgListNameChars, prefix, i, u"");
        WCHAR source[MAX_PATH + 1] = {};
        CfgReadIniString(name, key, u"", source, MAX_PATH + 1, machineIni);
        if (source[0] == 0) {
            continue;
        }
        const std::u16string target = std::u16string(folder) + u"\\" + CfgFindFileName(source);
        if (target.size() >= MAX_PATH) {
            ok = false;
            continue;
        }
        CfgWriteIniString(name, key, target.c_str(), userIni);
        if (CfgCopyFileIfChanged(target.c_str(), source, kCfgCopyWhenChanged)) {
            ++InstMutableFirstUseReport()->copiedFiles;
        }
    }
    return ok;
}

} // namespace

BOOL InstSyncInstallState(HANDLE printer) {
    return InstSyncInstallStateEx(printer, kInstSyncConnectionCheck, nullptr);
}

BOOL InstSyncInstallStateEx(HANDLE printer, DWORD flags, const PRINTER_INFO_2W* given) {
    InstResetFirstUseReport();
    InstFirstUseReport* report = InstMutableFirstUseReport();
    PRINTER_INFO_2W* fetched = nullptr;
    const PRINTER_INFO_2W* info = given;
    if (info == nullptr) {
        fetched = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
        if (fetched == nullptr) {
            return FALSE;
        }
        info = fetched;
    }
    BOOL result = TRUE;
    if ((flags & kInstSyncConnectionCheck) != 0 && CfgIsClientConnectionInfo(info) &&
        info->pPrinterName != nullptr) {
        const WCHAR* name = info->pPrinterName;
        WCHAR ini[MAX_PATH + 1] = {};
        if (CfgGetDriverIniPathByInfo(ini, MAX_PATH + 1, 0, printer, info)) {
            if (CfgReadIniInt(name, u"BatchInstallDone", 0, ini) == 0) {
                setupInProgress = 1;
                InstSetupPrinter(printer, nullptr, kSetupConnectionNoPull);
                setupInProgress = 0;
                report->connectionSetup = TRUE;
                InstWriteInstallRecord(printer, kInstTypeSetup, kInstRecordMachine);
                CfgWriteIniString(name, kInstRecordVersion, InstBuildVersionText(), ini);
            } else {
                WCHAR version[32];
                ReadVersion(ini, name, version);
                if (lstrcmpiW(version, InstBuildVersionText()) != 0) {
                    {
                        CheckContext check(printer, kConnectionOpenMode);
                        if (check.ok()) {
                            InstInstallDriverFiles(check.ctx, kFilesKeepCopies);
                            CfgResetStoredLists(printer, check.ctx);
                            CfgSetWorkFolderAccess(check.ctx);
                        }
                    }
                    report->connectionFiles = TRUE;
                    CfgWriteIniString(name, kInstRecordVersion, InstBuildVersionText(), ini);
                }
            }
        }
    }
    if (CfgIsTerminalServerCached(printer)) {
        WORD state = kInstStateCurrent;
        if (!InstCompareInstallRecordsWithInfo(printer, &state, info)) {
            result = FALSE;
        } else {
            report->compared = TRUE;
            report->recordState = state;
            if (state == kInstStateNoUserIni) {
                result = InstCopyMachineDataToUser(printer) ? TRUE : FALSE;
            } else if (state != kInstStateCurrent) {
                result = InstUpgradeUserData(printer, state);
            }
        }
    } else {
        result = InstRefreshClientDataFolder(printer, info);
    }
    if (fetched != nullptr) {
        GlobalFree(fetched);
    }
    return result;
}

BOOL InstCopyMachineDataToUser(HANDLE printer) {
    WCHAR userIni[MAX_PATH + 1] = {};
    WCHAR machineIni[MAX_PATH + 1] = {};
    WCHAR name[kPrinterNameChars] = {};
    if (!CfgGetDriverIniPathByHandle(userIni, MAX_PATH + 1, 1, printer) ||
        !CfgGetDriverIniPathByHandle(machineIni, MAX_PATH + 1, 0, printer) ||
        CfgGetPrinterNameByHandle(printer, name, kPrinterNameChars) == nullptr || name[0] == 0) {
        return FALSE;
    }
    std::u16string folder(userIni);
    const std::size_t cut = folder.rfind(u'\\');
    if (cut == std::u16string::npos) {
        return FALSE;
    }
    folder.resize(cut);
    CfgCreateDirectory(folder.c_str());
    if (CfgCopyFileIfChanged(userIni, machineIni, kCfgCopyWhenChanged)) {
        ++InstMutableFirstUseReport()->copiedFiles;
    }
    InstGlobalMutexScope lock;
    bool ok = CopyList(machineIni, userIni, folder.c_str(), name, u"Count", u"PresetList");
    ok = CopyList(machineIni, userIni, folder.c_str(), name, u"QualityCount", u"QualityList") && ok;
    CfgSetUserWorkPaths(printer);
    return ok ? TRUE : FALSE;
}

BOOL InstUpgradeUserData(HANDLE printer, WORD state) {
    CheckContext check(printer, kUpgradeOpenMode);
    if (!check.ok()) {
        return FALSE;
    }
    SettingContext* ctx = check.ctx;
    INT kind = kMajorUpgrade;
    if (state == kInstStateUpgrade) {
        InstGlobalMutexScope lock;
        WCHAR userIni[MAX_PATH + 1] = {};
        WCHAR machineIni[MAX_PATH + 1] = {};
        if (!CfgGetDriverIniPathByHandle(userIni, MAX_PATH + 1, 1, printer) ||
            !CfgGetDriverIniPathByHandle(machineIni, MAX_PATH + 1, 0, printer)) {
            return FALSE;
        }
        const WCHAR* language = CfgGetLanguageSection(ctx);
        const UINT user = CfgReadIniInt(language, kInstZstVersion, kInstMissingVersion, userIni);
        const UINT machine =
            CfgReadIniInt(language, kInstZstVersion, kInstMissingVersion, machineIni);
        if (user == kInstMissingVersion || machine == kInstMissingVersion) {
            return TRUE;
        }
        kind = StgCompareVersionNumbers(user, machine);
    }
    InstMutableFirstUseReport()->upgrade = kind;
    CfgSyncJobControlOnSetup(ctx);
    CfgLoadPrintNotificationCaps(ctx, kCfgNotifyCapsOnly);
    if (kind == kMinorUpgrade) {
        RefreshFiles(printer, ctx, true, true);
    } else if (kind == kNoUpgrade) {
        RefreshFiles(printer, ctx, false, false);
    } else if (!InstSetupPrinter(printer, nullptr, kSetupUserFirstRun)) {
        return FALSE;
    }
    CfgSetUserWorkPaths(printer);
    if (!InstWriteInstallRecord(printer, kInstTypeSetup, kInstRecordUser)) {
        return FALSE;
    }
    CfgSetWorkFolderAccess(ctx);
    return TRUE;
}

BOOL InstRefreshClientDataFolder(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!CfgIsNt5OrLater() || !CfgIsClientConnectionInfo(info)) {
        return TRUE;
    }
    WCHAR folder[MAX_PATH + 1] = {};
    switch (CfgResolveClientWorkFolder(printer, kCfgClientFolderValue, folder, MAX_PATH + 1)) {
    case -1:
        return FALSE;
    case 1: {
        WCHAR ini[MAX_PATH + 1] = {};
        if (!CfgGetDriverIniPathByInfo(ini, MAX_PATH + 1, 0, printer, info)) {
            return FALSE;
        }
        return InstSyncClientDataFolder(printer, ini, info->pPrinterName);
    }
    default:
        return TRUE;
    }
}

BOOL InstSyncClientDataFolder(HANDLE printer, const WCHAR* driverIni, const WCHAR* printerName) {
    WCHAR ini[MAX_PATH + 1] = {};
    WCHAR name[kPrinterNameChars] = {};
    if (driverIni != nullptr) {
        lstrcpynW(ini, driverIni, MAX_PATH + 1);
    } else if (!CfgGetDriverIniPathByHandle(ini, MAX_PATH + 1, 0, printer)) {
        return FALSE;
    }
    if (printerName != nullptr) {
        lstrcpynW(name, printerName, kPrinterNameChars);
    } else {
        CfgGetPrinterNameByHandle(printer, name, kPrinterNameChars);
    }
    const UINT stored = CfgReadIniInt(name, kInstZstVersion, kInstMissingVersion, ini);
    const INT kind = stored == kInstMissingVersion
                         ? kMajorUpgrade
                         : StgCompareVersionNumbers(stored, InstBuildVersionNumber());
    bool ran = false;
    if (kind == kMinorUpgrade) {
        CheckContext check(printer, kUpgradeOpenMode);
        if (!check.ok()) {
            return FALSE;
        }
        CfgSyncJobControlOnSetup(check.ctx);
        RefreshFiles(printer, check.ctx, true, true);
        CfgSetWorkFolderAccess(check.ctx);
        ran = true;
    } else if (kind == kMajorUpgrade) {
        if (!InstSetupPrinter(printer, nullptr, kSetupConnection)) {
            return FALSE;
        }
        CheckContext check(printer, kUpgradeOpenMode);
        if (!check.ok()) {
            return FALSE;
        }
        CfgSyncJobControlOnSetup(check.ctx);
        CfgSetWorkFolderAccess(check.ctx);
        ran = true;
    } else {
        WCHAR version[32];
        ReadVersion(ini, name, version);
        if (lstrcmpiW(version, InstBuildVersionText()) != 0) {
            CheckContext check(printer, kUpgradeOpenMode);
            if (!check.ok()) {
                return FALSE;
            }
            CfgSyncJobControlOnSetup(check.ctx);
            RefreshFiles(printer, check.ctx, false, false);
            CfgSetWorkFolderAccess(check.ctx);
            ran = true;
        }
    }
    if (ran) {
        InstMutableFirstUseReport()->clientFolderSynced = TRUE;
        CfgWriteIniString(name, kInstZstVersion, StgDecimalText(InstBuildVersionNumber()).c_str(),
                          ini);
        CfgWriteIniString(name, kInstRecordVersion, InstBuildVersionText(), ini);
    }
    return TRUE;
}
