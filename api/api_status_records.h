// What every status item shares: the caller's record and its revision
// word, the revision rows of records that grew, the value check of the
// setters, the verifiers several items use and the caps questions their
// handlers ask.
#pragma once

#include "api/api_item_tables.h"

#include <cstddef>

// Every record a program hands ZELPDrvSetStatus or ZELPDrvGetStatus begins
// with the record revision it was built for (0: the item's newest).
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
static_assert(offsetof(StatusSwitchRecord, fields) == 4);
static_assert(offsetof(StatusSwitchRecord, enabled) == 28);

// A record revision's size and the lowest interface version that knows it;
// row 0 of every table is {0, 0} and the last row is the item's level.
struct StatusRevisionRow {
    DWORD size;
    DWORD lowestVersion;
};
static_assert(sizeof(StatusRevisionRow) == 8);

// The revision row of a record revision; null when the table has no such
// row.  rows[0] is the {0, 0} row; count includes it.
const StatusRevisionRow* ApiFindRevisionRow(const StatusRevisionRow* rows, DWORD count,
                                            DWORD revision);
// The revision whose fields a handler reads and writes: revision 0 (the
// newest) and any revision above the item's level (the table's last row)
// stand for the level.
DWORD ApiRecordRevision(const StatusRevisionRow* rows, DWORD count, DWORD revision);
// A setter's revision test: FALSE when the current interface version is
// older than the lowest version of the record's revision (revision 0 needs
// no version; a revision above the level is tested as the level).
BOOL ApiSetterRevisionKnown(const StatusRevisionRow* rows, DWORD count, DWORD revision);
// A getter's revision test: the record size of the revision (revision 0:
// the level's size, needing no version), or -1 with last error 6 when the
// current interface version is older than the row's lowest one.
INT ApiGetterRevisionSize(SettingContext* ctx, const StatusRevisionRow* rows, DWORD count,
                          DWORD revision);

// Stores a last-error code in the session of the context (as
// ApiSetLastError does for its handle); nothing without a session.
void ApiSetSessionError(SettingContext* ctx, DWORD code);

// The value check of the setters: TRUE when the setting allows the value
// (a hidden option counts as allowed).
BOOL ApiStatusValueAllowed(SettingContext* ctx, DWORD setting, LONG_PTR value);

// Verifiers shared by several items.
INT ApiVerifyAlways(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifySwitchKept(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);

// A caps item asked from inside a status call through the session's own
// ZELPDrvGetCaps (its own printer handle; the session's last error and
// printer handles stay as they were): the caps answer, -1 without a
// session.  -1 and 0 mean the caps item is not available.
INT ApiAskSessionCaps(SettingContext* ctx, DWORD caps, void* buffer);
// Whether that answer offers the caps item (neither -1 nor 0).
BOOL ApiIsSessionCapsOffered(SettingContext* ctx, DWORD caps);
// The list of a caps handler called directly (count, then count u32
// values): the count with *list (freed with DscFreeMemory) holding it; the
// handler's answer (-1 or 0) with *list null; -2 out of memory, with last
// error 100.
INT ApiReadCapsList(SettingContext* ctx, ApiCapsHandler handler, DWORD caps, DWORD** list);
