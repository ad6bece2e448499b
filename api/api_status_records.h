// What every status item shares: the caller's record and its revision
// word, the revision rows of records that grew, the value check of the
// setters and the verifiers several items use.
#pragma once

#include "api/api_item_tables.h"

#include <cstddef>

// Every record a program hands ZELPDrvSetStatus or ZELPDrvGetStatus begins
// with the record revision it was built for.
struct StatusRecordHead {
    DWORD revision;
};
static_assert(sizeof(StatusRecordHead) == 4);

// One value of one setting.
struct StatusValueRecord {
    DWORD revision;
    DWORD value;
    BYTE unused[24];
};
static_assert(sizeof(StatusValueRecord) == 32);
static_assert(offsetof(StatusValueRecord, value) == 4);

// Items with an on/off switch setting: their own fields, then the switch.
struct StatusSwitchRecord {
    DWORD revision;
    BYTE fields[24];
    DWORD enabled;
};
static_assert(sizeof(StatusSwitchRecord) == 32);
static_assert(offsetof(StatusSwitchRecord, enabled) == 28);

// A record revision's size and the lowest interface version that knows it;
// row 0 of every table is {0, 0}.
struct StatusRevisionRow {
    DWORD size;
    DWORD lowestVersion;
};
static_assert(sizeof(StatusRevisionRow) == 8);

// The revision row of a record revision; null when the table has no such
// row.  rows[0] is the {0, 0} row; count includes it.
const StatusRevisionRow* ApiFindRevisionRow(const StatusRevisionRow* rows, DWORD count,
                                            DWORD revision);
// A setter's revision test: FALSE when the current interface version is
// older than the lowest version of the record's revision (or the revision
// is unknown).
BOOL ApiSetterRevisionKnown(const StatusRevisionRow* rows, DWORD count, DWORD revision);
// A getter's revision test: the row's record size, or -1 with last error 6
// when the current interface version is older than the row's lowest one
// (or the revision is unknown).
INT ApiGetterRevisionSize(SettingContext* ctx, const StatusRevisionRow* rows, DWORD count,
                          DWORD revision);

// The value check of the setters: TRUE when the setting allows the value
// (a hidden option counts as allowed).
BOOL ApiStatusValueAllowed(SettingContext* ctx, DWORD setting, LONG_PTR value);

// Verifiers shared by several items.
INT ApiVerifyAlways(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifySwitchKept(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
