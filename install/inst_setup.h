// The printer set-up: one procedure that brings a printer's stored
// configuration into the state the rest of the system expects, run when a
// printer is initialised, connected, converted or used first.
#pragma once

#include "settings/fm_events.h"
#include "settings/setting_context.h"

// Set-up types (3 and 4 are not used).
enum SetupType : INT {
    kSetupDriverDefault = 0,    // a local printer whose set-up has not run yet
    kSetupInitialize = 1,       // stored settings rebuilt from the built-in defaults
    kSetupConnection = 2,       // a connection was added
    kSetupBatch = 5,            // as 0, the device configuration loaded at open
    kSetupUserFirstRun = 6,     // as 1 for a user's first run: no pull, description fonts
    kSetupConnectionNoPull = 7, // as 2 without the server pull
};

// Module events of the set-up.
constexpr DWORD kFmEventConnectionLocks = kFmEventLocksToQualities;
constexpr DWORD kFmEventConnectionLocksDone = kFmEventLocksToPresets;
// The argument of event 49: a module sets answer to 1 to have the model's
// libraries registered for a connection.
using FmSetupModelDllsEvent = FmSetupTypeArgs;

// 1 on success, 0 when the settings context cannot be opened (nothing is
// written then).  devmodeOut: StgDevmodeSize bytes, or null.
BOOL InstSetupPrinter(HANDLE printer, BYTE* devmodeOut, INT type);
// Re-runs the name-dependent part of the set-up after a local printer was
// renamed; 1 when a rename was handled.
BOOL InstHandlePrinterRename(SettingContext* ctx);
// 1 when any printer of the machine (or one whose folder cannot be told)
// keeps its data in the default data folder "_zelp" of the system drive.
BOOL InstIsDefaultWorkFolderInUse(HANDLE printer);
// 1 when printer data "ClientName" reads and is not empty.
BOOL InstHasClientName(HANDLE printer);

// The set-up as the spooler's callers run it (device-mode conversion, the
// printer events for an initialised printer and an added connection): under
// the global mutex with the set-up flag raised, then the machine install
// record (with the first-install time for the driver default of a printer
// that is not a client copy).
BOOL InstRunSpoolerSetup(HANDLE printer, BYTE* devmodeOut, INT type);

// The set-ups and install records this thread asked for since the last
// reset, in order (at most 8 of each kept), for a caller that reports them.
struct InstSetupReport {
    INT setupCount;
    INT setupTypes[8];
    INT recordCount;
    INT recordTypes[8];
};
void InstResetSetupReport();
const InstSetupReport* InstGetSetupReport();
// Notes an install record asked for (InstWriteInstallRecord).
void InstNoteInstallRecord(INT type);

// Installs the set-up's device query, preset refresh and server pull for
// the configuration store beneath it (config/cfg_setup_calls.h); done when
// this unit is linked, and again by the library's set-up and the opening of
// a context.
void InstInstallStoreCalls();
