// Set-up, first-use check, batch-install tests, server pull and device
// query as the interface's entry points call them, until their own code
// lands: the first-use check lets every call through, the set-up succeeds
// doing nothing (a driver default's output is left as it was) and the
// server and device roads have nothing to do.
#pragma once

#include "platform/spooler.h"
#include "settings/setting_context.h"

#include <vector>

// First use of a printer by this user, connection or driver version:
// 1 to go on.
INT InstSyncInstallState(HANDLE printer);
INT InstSyncInstallStateEx(HANDLE printer, DWORD flags, const PRINTER_INFO_2W* info);
// The set-up procedure of a printer for a set-up type (0 driver default,
// 1 initialised, 2 connection added, 5 conversion with batch settings); the
// output, when given, holds StgDevmodeSize bytes.
INT InstSetupPrinter(HANDLE printer, void* output, INT setupType);
// Stamps the install record (DrvInstType) of the printer.
INT InstWriteInstallRecord(HANDLE printer, INT installType, INT recordSelector);
// A renamed local printer's name-dependent data.
INT InstHandlePrinterRename(SettingContext* ctx);

// Batch-install tests and writers of the install ini.
BOOL InstIsBatchInstallDone(HANDLE printer);
BOOL InstHasBatchSettings(const WCHAR* printerName);
BOOL InstHasModelIniBatchSettings(const WCHAR* printerName, HANDLE printer);
BOOL InstPrinterHasBatchSettings(HANDLE printer);
BOOL InstWriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, INT number);

namespace zelp::install {
// What the stand-ins were asked to do, for the tests: one entry per call,
// the set-up type or the install type recorded; and the answer of the
// first-use check (1 unless a test sets another).
std::vector<int> PendingSetupCalls();
std::vector<int> PendingInstallRecords();
void ResetPendingSetupCalls();
void SetPendingFirstUseAnswer(int answer);
} // namespace zelp::install
