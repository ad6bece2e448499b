// The first-use check every printer entry point runs, and the install
// records it compares: the machine's and the user's DriverIni each keep
// in the printer's section when the driver was last set up, how, and which
// driver version did it.
#pragma once

#include "platform/spooler/spooler.h"
#include "settings/setting_context.h"

inline constexpr const WCHAR* kInstRecordTime = u"DrvInstTime";
inline constexpr const WCHAR* kInstRecordFirstTime = u"DrvFirstInstTime";
inline constexpr const WCHAR* kInstRecordType = u"DrvInstType";
inline constexpr const WCHAR* kInstRecordVersion = u"DrvInstVersion";
inline constexpr const WCHAR* kInstZstVersion = u"ZstVersion";

// Record selectors of InstWriteInstallRecord.
constexpr INT kInstRecordMachine = 0;
constexpr INT kInstRecordUser = 1;
constexpr INT kInstRecordMachineFirst = 2; // with DrvFirstInstTime

// DrvInstType values.
constexpr WORD kInstTypeSetup = 1;
constexpr WORD kInstTypeUpgrade = 2;
constexpr WORD kInstTypeBatch = 3;

constexpr DWORD kInstTimeChars = 14;

// One record as read (texts cut to their fields).
struct InstallRecord {
    WCHAR time[kInstTimeChars + 1];
    WCHAR firstTime[kInstTimeChars + 1];
    WORD type;
    WCHAR version[32];
};

// InstallRecordState.
enum InstallRecordState : WORD {
    kInstStateCurrent = 0,      // nothing to do
    kInstStateNoUserIni = 1,    // the user DriverIni does not exist
    kInstStateUpgrade = 2,      // an upgrade the user's version has not seen
    kInstStateSetupAgain = 3,   // the machine was set up again after the user
    kInstStateNoUserRecord = 4, // the user record has no time, the machine's has
};

// Reads the record of the section (missing keys give empty texts and 0).
void InstReadInstallRecord(const WCHAR* iniPath, const WCHAR* section, InstallRecord* out);
// "%04d%02d%02d%02d%02d%02d" of the time into 15 characters.
void InstFormatInstallTime(const SYSTEMTIME* time, WCHAR* out);
// Splits a version text at its last point into two decimal 16-bit numbers
// (digits up to the first other character; more than 16 bits saturate).
void InstSplitVersion(const WCHAR* text, WORD* major, WORD* minor);
// 1 when version is older than reference (smaller major, or equal majors
// and a smaller minor).
BOOL InstIsVersionOlder(const WCHAR* version, const WCHAR* reference);
// The driver version text of the build ("8.62") and its version number (322).
const WCHAR* InstBuildVersionText();
DWORD InstBuildVersionNumber();

BOOL InstWriteInstallRecord(HANDLE printer, WORD type, INT selector);
BOOL InstCompareInstallRecords(HANDLE printer, WORD* state, const PRINTER_INFO_2W* info);
BOOL InstCompareInstallRecordsByHandle(HANDLE printer, WORD* state);
BOOL InstCompareInstallRecordsWithInfo(HANDLE printer, WORD* state, const PRINTER_INFO_2W* info);
BOOL InstGetInstallRecordState(HANDLE printer, WORD* state);

// The first-use check: 1 to go on, 0 on failure.
BOOL InstSyncInstallState(HANDLE printer);
constexpr DWORD kInstSyncConnectionCheck = 1;
BOOL InstSyncInstallStateEx(HANDLE printer, DWORD flags, const PRINTER_INFO_2W* info);
BOOL InstCopyMachineDataToUser(HANDLE printer);
BOOL InstUpgradeUserData(HANDLE printer, WORD state);
BOOL InstRefreshClientDataFolder(HANDLE printer, const PRINTER_INFO_2W* info);
BOOL InstSyncClientDataFolder(HANDLE printer, const WCHAR* driverIni, const WCHAR* printerName);

// What the last check of this thread did, for a caller that reports it.
struct InstFirstUseReport {
    BOOL connectionSetup;    // a type-7 set-up ran
    BOOL connectionFiles;    // only the driver files were installed again
    WORD recordState;        // the state compared (terminal server)
    BOOL compared;           // the records were compared
    INT copiedFiles;         // files copied to the user's folder
    INT upgrade;             // InstUpgradeUserData's kind: -1 none, 0, 1 or 2
    BOOL clientFolderSynced; // the client data folder was refreshed
};
void InstResetFirstUseReport();
const InstFirstUseReport* InstGetFirstUseReport();
InstFirstUseReport* InstMutableFirstUseReport();
