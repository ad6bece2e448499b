// Set-up values: the names a printer's own data keeps for the spooler and
// the rest of the system (output module, settings ini, graphics library,
// help and log files, the printer's and driver's names at set-up), the
// machine-wide registry values (companion installs, print-log defaults, the
// custom-setup switch), and the adoption of the spooler's stored default
// device mode.
//
// Printer-data writers answer 1 on success and 0 when the platform call
// failed; nothing else changes then.
#pragma once

#include "settings/setting_context.h"

// ModelRecord text slot of the output module ("ZLOUTPUT.DLL").
constexpr int kModelSlotOutputModule = 3;

// Companion kinds of CfgIsCompanionInstalled: 2 the job-binding
// application, 8 the job-merging one.
constexpr DWORD kCfgCompanionJobBinding = 2;
constexpr DWORD kCfgCompanionJobMerging = 8;

// Machine keys (under HKEY_LOCAL_MACHINE).
inline constexpr const WCHAR* kCfgPrintLogKey = u"Software\\KAVOL\\PrintLog";
inline constexpr const WCHAR* kCfgCustomSetupKey = u"Software\\KAVOL\\ZelpDrvCustomSetup";
inline constexpr const WCHAR* kCfgJobBindingKey = u"Software\\KAVOL\\ToolBundle\\WorkStack";
inline constexpr const WCHAR* kCfgJobMergingKey = u"Software\\KAVOL\\ToolBundle\\Preview";
// Default size of the print log (in the unit the log's reader uses).
constexpr DWORD kCfgDefaultMaxLogFileSize = 64;

// --- Printer data ------------------------------------------------------------
// "SPLUserModePrinterDriver" and "DriverIniFileName" (the model's output
// module and settings ini, written without terminator when the model names
// them), then "DriverGRFileName" and "DriverEDFileName".  The answer is that
// of the first two writes.
BOOL CfgWriteDriverFileNames(HANDLE printer, SettingContext* ctx);
// "Permission" as REG_DWORD with the caller's data: a write-access probe.
BOOL CfgWritePermission(HANDLE printer, const void* data, DWORD size);
// "ZELPPrinterName" and "DriverName" from the printer's current record.
BOOL CfgWritePrinterNameValue(HANDLE printer);
BOOL CfgWriteDriverNameValue(HANDLE printer);
// "ZELPPrinterName" into buffer (261 characters), or without one into the
// printer-name field of the context's work area; the target changes only
// when the value was read.
BOOL CfgReadPrinterNameValue(HANDLE printer, WCHAR* buffer, SettingContext* ctx);
// "DriverGRFileName" and "HelpFileName": the leaf of the driver's path and
// of its help file, through the context's text buffer.
BOOL CfgWriteDriverGRFileName(SettingContext* ctx);
BOOL CfgWriteHelpFileName(SettingContext* ctx);
// The text after the last '\' of the driver's pDriverPath or pHelpFile into
// a buffer of 260 characters; 0 when the information, the path, a '\' or a
// leaf is missing, or the leaf does not fit.
BOOL CfgGetDriverFileLeaf(WCHAR* buffer, SettingContext* ctx);
BOOL CfgGetHelpFileLeaf(WCHAR* buffer, SettingContext* ctx);
// "HelpFileName" into buffer (size in bytes), always terminated; 0 for a
// null buffer, a size below one character, or a value that is missing,
// empty or does not fit.
BOOL CfgReadHelpFileName(WCHAR* buffer, DWORD size, SettingContext* ctx);
BOOL CfgReadHelpFileNameByHandle(WCHAR* buffer, DWORD size, HANDLE printer);
// Makes sure the print-log defaults exist; with a nonzero flag also writes
// "LogFileName" (the driver leaf with the extension "log").  1 on success,
// always 1 with flag 0.
BOOL CfgWriteLogFileName(BOOL writeName, SettingContext* ctx);
// "LogFileName" of printer data into buffer (size in bytes), as
// CfgReadHelpFileName reads its value.
BOOL CfgReadLogFileName(HANDLE printer, WCHAR* buffer, DWORD size);

// --- Machine registry ----------------------------------------------------------
// A value of a key under HKEY_LOCAL_MACHINE (any type) into the buffer of
// size bytes; the key is opened for reading only.
BOOL CfgReadMachineRegistry(const WCHAR* key, const WCHAR* valueName, void* buffer, DWORD size);
// Creates or opens the key and sets the value.
BOOL CfgWriteMachineRegistry(const WCHAR* key, const WCHAR* valueName, const void* data, DWORD size,
                             DWORD type);
// 1 when the companion's DWORD reads and is nonzero; kinds other than 2 and
// 8 answer 0 without reading anything.
BOOL CfgIsCompanionInstalled(DWORD kind, SettingContext* ctx);
// "LogFileDirectory" (<Windows directory>\temp\PrintLog) and "MaxLogFileSize"
// (64) when they are missing; a value that exists is never changed.
BOOL CfgEnsurePrintLogDefaults(SettingContext* ctx);
// 1 when "SaveDeviceSetup" reads with 1 in its first 16 bits (a REG_DWORD 1).
BOOL CfgIsSaveDeviceSetupEnabled(SettingContext* ctx);

// --- Stored default device mode --------------------------------------------------
// 1 when the printer's record carries a default device mode.
BOOL CfgHasStoredDefaultDevmode(HANDLE printer);
// Copies the stored default over area 1 of the context's settings block
// when it is a whole device mode of this driver's sizes (dmSize 220,
// dmDriverExtra 1016, area offsets 0, 1236 and 6500); 0 when nothing was
// copied.
BOOL CfgCopyStoredDefaultDevmode(SettingContext* ctx);
// The copy, then whether the block has this driver's layout.
BOOL CfgAdoptStoredDefaultDevmode(SettingContext* ctx);

// The install-state ini's "DrvInstSet" of a printer's section: set by the
// batch set-up when a printer's job-control values are to be pushed once,
// cleared by the first full load of its settings after that.
BOOL CfgWriteDrvInstSet(const WCHAR* iniPath, const WCHAR* section, INT value);
// 0 when the ini or the section is missing or the value is 0.
BOOL CfgIsDrvInstSet(const WCHAR* iniPath, const WCHAR* section);
