// The batch install of an administrator: the section named after a printer
// in the system install ini "%SystemDir%\ZELP.ini" (and the folder keys of
// the printer's section of the model ini), applied once at the printer's
// set-up.  Each key read is deleted afterwards; done flags record what ran.
#pragma once

#include "settings/setting_context.h"

// The keys of a batch section.
inline constexpr const WCHAR* kBatchDefaultZst = u"DefaultZst";
inline constexpr const WCHAR* kBatchDefaultZstName = u"DefaultZstName";
inline constexpr const WCHAR* kBatchUserCode = u"SetUserCode";
inline constexpr const WCHAR* kBatchUserId = u"SetUserID";
inline constexpr const WCHAR* kBatchOwnerId = u"SetOwnerID";
inline constexpr const WCHAR* kBatchNetworkKey = u"SetAuthenticationNetworkKey";
inline constexpr const WCHAR* kBatchSecureMode = u"SetAuthenticationSecureMode";
inline constexpr const WCHAR* kBatchAuthUserName = u"SetAuthenticationUserName";
inline constexpr const WCHAR* kBatchAuthMode = u"SetAuthenticationMode";
inline constexpr const WCHAR* kBatchDataDirectory = u"ZELPDirectory";
inline constexpr const WCHAR* kBatchClientDirectory = u"ZELPDirectoryClient";
inline constexpr const WCHAR* kBatchSpoolDirectory = u"SpoolDirectory";
inline constexpr const WCHAR* kBatchSpoolDirectoryAll = u"SpoolDirectoryAll";
inline constexpr const WCHAR* kBatchDone = u"BatchInstallDone";

// Characters read of each key, terminator included.
constexpr DWORD kBatchPathChars = 260;
constexpr DWORD kBatchUserCodeChars = 9;
constexpr DWORD kBatchUserIdChars = 10;
constexpr DWORD kBatchOwnerIdChars = 18;
constexpr DWORD kBatchNetworkKeyChars = 34;
constexpr DWORD kBatchModeChars = 3;
constexpr DWORD kBatchAuthUserNameChars = 130;
constexpr DWORD kBatchSpoolAllChars = 32;

// batchAuthFlags of the work area.
constexpr BYTE kBatchAuthModeGiven = 0x01;
constexpr BYTE kBatchSecureModeGiven = 0x02;
constexpr BYTE kBatchNetworkKeyGiven = 0x04;
constexpr BYTE kBatchNetworkKeyEmpty = 0x08;
constexpr BYTE kBatchUserNameGiven = 0x10;
constexpr BYTE kBatchUserNameEmpty = 0x20;

// One key as a batch section holds it: present (not missing and not "*"
// where "*" is the default) and its value as read within its length.
struct BatchKeyValue {
    bool present;
    WCHAR value[kBatchPathChars];
};

// A batch section as read (nothing is deleted by reading).
struct BatchInstallSection {
    BatchKeyValue defaultZst;
    BatchKeyValue userCode;
    BatchKeyValue userId;
    BatchKeyValue ownerId;
    BatchKeyValue networkKey;
    BatchKeyValue secureMode;
    BatchKeyValue authUserName;
    BatchKeyValue authMode;
    BatchKeyValue dataDirectory;
    BatchKeyValue clientDirectory;
    BatchKeyValue spoolDirectory;
    BatchKeyValue spoolDirectoryAll;
};

// Reads every key of the section with its length and default.
void InstReadBatchSection(const WCHAR* iniPath, const WCHAR* section, BatchInstallSection* out);
// 1 when the section has no install keys.
BOOL InstIsBatchSectionEmpty(const WCHAR* iniPath, const WCHAR* section);
BOOL InstHasInstallKeys(const BatchInstallSection* section);

// What each key's check says of a value (for the host's listing).
enum BatchKeyCheck : INT {
    kBatchKeyAbsent = 0,
    kBatchKeyAccepted = 1,
    kBatchKeyRefused = 2,
    kBatchKeyClears = 3, // given empty: the value is cleared
};
INT InstCheckBatchUserCode(const BatchKeyValue& key);
INT InstCheckBatchUserId(const BatchKeyValue& key);
INT InstCheckBatchOwnerId(const BatchKeyValue& key);
INT InstCheckBatchAuthText(const BatchKeyValue& key, DWORD maxBytes);
INT InstCheckBatchMode(const BatchKeyValue& key);

// --- Tests of the sections --------------------------------------------------------
BOOL InstHasBatchSettings(const WCHAR* printerName);
BOOL InstHasBatchSettingsForContext(SettingContext* ctx);
BOOL InstHasModelIniBatchSettings(const WCHAR* printerName, HANDLE printer);
BOOL InstPrinterHasBatchSettings(HANDLE printer);
BOOL InstIsBatchInstallDone(HANDLE printer);

// --- Done flags -----------------------------------------------------------------
BOOL InstWriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, INT value);
// The install-state flag "DrvInstSet": CfgWriteDrvInstSet, CfgIsDrvInstSet
// (config/cfg_setup_values.h).
BOOL InstRecordBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, INT value,
                                BOOL printerData, SettingContext* ctx);

// --- The batch install (a set-up step) ----------------------------------------------
BOOL InstRunBatchInstall(SettingContext* ctx);
BOOL InstApplyBatchDefaultZst(INT mode, SettingContext* ctx, BOOL firstRun);
BOOL InstApplyBatchDefaults(DWORD importFlags, INT setupType, SettingContext* ctx);
BOOL InstGetBatchDefaultZst(WCHAR* output, SettingContext* ctx);
// Extension "zsb" (any case) and the file exists.
BOOL InstIsScenarioMainFile(const WCHAR* path);

// --- User code, identity and folder keys --------------------------------------------
BOOL InstApplyBatchUserCode(const WCHAR* iniPath, const WCHAR* section, BOOL* changed,
                            SettingContext* ctx);
BOOL InstApplyBatchIdentity(const WCHAR* iniPath, const WCHAR* section, SettingContext* ctx);
BOOL InstApplyBatchSpoolDirectory(const WCHAR* iniPath, const WCHAR* section, SettingContext* ctx);
BOOL InstApplyDataDirectoryKeys(HANDLE printer, const WCHAR* section, const WCHAR* iniPath);
BOOL InstApplyModelIniDataDirectory(HANDLE printer, const WCHAR* printerName, SettingContext* ctx);
BOOL InstApplyInstallIniDataDirectory(HANDLE printer, const WCHAR* printerName);
// Expands a leading "%SYSTEMDRIVE%" (the drive of the Windows directory)
// and, with root, "%SYSTEMROOT%" (the Windows directory), any case; false
// when the result does not fit.
bool InstExpandBatchFolder(WCHAR* path, DWORD capacity, bool root);
// The per-user user-code ini "KVUSERCD.ini" of the printer work folder.
BOOL InstSaveUserCodeIni(const WCHAR* printerName, INT mode, SettingContext* ctx);
