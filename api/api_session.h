// Sessions of the settings interface: the process-wide interface versions
// and availability bitmaps, the table of open sessions that resolves a
// program's handle, each session's state and its last-error code.
#pragma once

#include "settings/setting_context.h"

#include <cstddef>

// --- Process-wide versions ---------------------------------------------------------
constexpr INT kApiInitialVersion = 3;
constexpr INT kApiNewestVersion = 16;
constexpr INT kApiLastErrorVersion = 9; // last-error codes are kept from here

struct ApiVersionBlock {
    BYTE capsAvailable[64];   // ItemBitmap of the caps items available in the process
    BYTE statusAvailable[64]; // ItemBitmap of the status items available in the process
    INT currentVersion;       // the interface version in force (3 at load)
    INT offeredVersion;       // the version the installed driver offers (16 at load)
};
static_assert(sizeof(ApiVersionBlock) == 136);
static_assert(offsetof(ApiVersionBlock, statusAvailable) == 64);
static_assert(offsetof(ApiVersionBlock, currentVersion) == 128);
static_assert(offsetof(ApiVersionBlock, offeredVersion) == 132);

ApiVersionBlock* ApiGetVersionBlock();
INT ApiGetVersion();
INT ApiGetOfferedVersion();

// --- Session state -----------------------------------------------------------------
// What the rules decided about one related setting of a status item before
// its setter ran.
struct ItemStateFlags {
    DWORD excluded;
    DWORD hidden;
};
static_assert(sizeof(ItemStateFlags) == 8);

struct ApiState {
    ItemStateFlags* itemStates;   // (highest extended status id) x 8 entries
    SettingsBlock* savedSettings; // a whole copy, taken at opening and by quality saves
    DWORD lastError;
    DWORD chapterIndex;
    DWORD itemStateCount;  // entries itemStates holds; every walk stays below it
    DWORD loadShareUsable; // bit n: row n of the load-share table is usable
};

// The record a program hands ZELPDrvInit.
struct ApiInitRecord {
    DWORD reserved;
    INT clientVersion;
};
static_assert(sizeof(ApiInitRecord) == 8 && offsetof(ApiInitRecord, clientVersion) == 4);

// One chapter of a session's chapter array.
constexpr DWORD kApiChapterEntrySize = 38;

// An open session: its handle, context and state, the printer's device
// name by which every call reopens the printer, and its chapter array.
struct ApiSession {
    ApiSession* next;
    DWORD handle;
    SettingContext* ctx;
    ApiState* state;
    WCHAR deviceName[kPrinterNameChars];
    BYTE* chapters;
    DWORD chapterCapacity; // entries of kApiChapterEntrySize bytes
};

// The open session of a handle or of a context; null for 0 or an unknown
// value, so a stale or foreign handle is never used.
ApiSession* ApiFindSession(DWORD handle);
ApiSession* ApiFindSessionOfContext(const SettingContext* ctx);
SettingContext* ApiGetSessionContext(DWORD handle);
ApiState* ApiGetSessionState(const SettingContext* ctx);

// --- Last error --------------------------------------------------------------------
// Stores the code when the handle names a session with a state and the
// current version is 9 or more; 1 when stored.
BOOL ApiSetLastError(DWORD handle, DWORD code);
// The session code of a system error (ErrorCodeMap; 200 when not listed).
DWORD ApiMapSystemError(DWORD systemError);
// The thread's last system error, mapped, into the context's session, at
// any version; nothing without a session state.
void ApiStoreMappedLastError(SettingContext* ctx);

// --- Sessions ------------------------------------------------------------------------
// Opens a session on the named printer (ANSI): the new handle, or 0.
DWORD ApiOpenSession(const char* printerName);
// Releases the session's state and context; unknown handles are ignored.
void ApiCloseSession(DWORD handle);

// --- The exported calls ------------------------------------------------------------
INT ApiCheckApiVersion(const char* printerName);
DWORD ApiEnable(const char* printerName);
BOOL ApiDisable(DWORD handle);
BOOL ApiInit(DWORD flag, const ApiInitRecord* record);
INT ApiGetLastError(DWORD handle);
