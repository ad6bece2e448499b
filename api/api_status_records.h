// What every status item shares: the caller's record and its revision
// word, the revision rows of records that grew, the last-error codes, the
// setting values, text fields and ANSI text settings the handlers read and
// write, the value check of the setters, the verifiers several items use
// and the caps questions their handlers ask.
#pragma once

#include "api/api_item_tables.h"
#include "settings/item_ids.h"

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
// older than the lowest version of the record's revision (revision 0, as
// row 0, needs no version; a revision above the level is tested as the
// level).  Handlers pass the record's own revision word.
BOOL ApiSetterRevisionKnown(const StatusRevisionRow* rows, DWORD count, DWORD revision);
// A getter's revision test: the record size of the revision (revision 0:
// the level's size, needing no version; above the level: the level's), or
// -1 with last error 6 when the current interface version is older than the
// row's lowest one.  Handlers pass the caller's revision as it came.
INT ApiGetterRevisionSize(SettingContext* ctx, const StatusRevisionRow* rows, DWORD count,
                          DWORD revision);

// --- Last-error codes the status frame and handlers leave ------------------------------
constexpr DWORD kStatusErrUnavailable = 2; // unavailable, disabled, feature absent
constexpr DWORD kStatusErrNullRecord = 5;
// The record revision needs a newer interface version, or cannot carry the value.
constexpr DWORD kStatusErrRevision = 6;
constexpr DWORD kStatusErrRefused = 7; // guard, setter or verifier refused; no such entry
constexpr DWORD kStatusErrFontMissing = 8;
constexpr DWORD kStatusErrNoWatermark = 9;  // no stored custom watermark
constexpr DWORD kStatusErrBadFile = 10;     // file name not absolute, file missing or unusable
constexpr DWORD kStatusErrBadText = 11;     // a character the field does not take
constexpr DWORD kStatusErrExcluded = 15;    // the settings exclude the choice
constexpr DWORD kStatusErrInternal = 100;   // no record or setter, no printer, no memory
constexpr DWORD kStatusErrUserMacro = 1000; // offered only with the user quality macro
constexpr DWORD kStatusErrFileKind = 1001;  // the settings file is of another kind
constexpr DWORD kStatusErrTerminalServer = 1002;

// Stores a last-error code in the session of the context (as
// ApiSetLastError does for its handle); nothing without a session.
void ApiSetSessionError(SettingContext* ctx, DWORD code);

// --- Setting values as a record's u32 ------------------------------------------------
// A record's u32 stands for a signed value (a program's -1 means -1): it is
// sign-extended when it is written to a setting or checked against it.
LONG_PTR ApiSignedStatusValue(DWORD value);
DWORD ApiReadStatusSetting(SettingContext* ctx, SettingItem setting);
void ApiWriteStatusSetting(SettingContext* ctx, SettingItem setting, DWORD value);
// The value check of the setters: TRUE when the setting allows the value
// (StgIsItemValueAllowed answers 1; a hidden option counts as allowed).
BOOL ApiStatusValueAllowed(SettingContext* ctx, SettingItem setting, DWORD value);

// --- The caller's text fields ----------------------------------------------------------
// A program's record is outside input: its text fields are read only within
// their width, never past it.
// The length of a field's text, or width when it holds no NUL within it.
DWORD ApiStatusTextLength(const char* field, DWORD width);
// Whether the field's text ends within its width.
BOOL ApiStatusTextEnds(const char* field, DWORD width);
// The text of a field into out (width bytes, zero-filled after the text):
// FALSE, with out empty, when the field does not end within its width.
BOOL ApiReadStatusText(const char* field, DWORD width, char* out);
// Fills a field with the text, cut to width - 1 bytes, zero-filled after it.
void ApiWriteStatusText(char* field, DWORD width, const char* text);

// --- ANSI text settings ---------------------------------------------------------------
// A text setting stored as ANSI: read into out (size bytes, always
// terminated, zero-filled; empty for a missing or non-ANSI item), answering
// the length of the text; written from text (cut to the item's size with
// its terminator kept, the rest zero-filled); compared with text.  Cuts
// keep double-byte characters whole, and text is read no further than the
// item's size.
INT ApiGetSettingAnsi(SettingContext* ctx, SettingItem setting, char* out, DWORD size);
void ApiSetSettingAnsi(SettingContext* ctx, SettingItem setting, const char* text);
BOOL ApiAnsiSettingEquals(SettingContext* ctx, SettingItem setting, const char* text);

// --- Verifiers shared by several items ----------------------------------------------------
INT ApiVerifyAlways(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifySwitchKept(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);

// --- Caps questions of the handlers ------------------------------------------------------
// A caps item asked from inside a status call through the session's own
// ZELPDrvGetCaps (its own printer handle; the session's last error and
// printer handles stay as they were, so a refusal that follows leaves the
// status frame's code): the caps answer, -1 without a session.  -1 and 0
// mean the caps item is not available.
INT ApiAskSessionCaps(SettingContext* ctx, DWORD caps, void* buffer);
// Whether that answer offers the caps item (neither -1 nor 0).
BOOL ApiIsSessionCapsOffered(SettingContext* ctx, DWORD caps);
// A caps item's handler called directly (no availability test): its
// answer, -1 when the build has no handler for the item.
INT ApiCallCapsHandler(SettingContext* ctx, DWORD caps, void* buffer);
// Whether a caps list (count, then count u32 values), asked through
// ZELPDrvGetCaps or of the handler directly, holds the value: 1 yes, 0 no
// (also when the item offers no list), -1 when no memory is left for the
// list (last error 100).
INT ApiCapsListHolds(SettingContext* ctx, DWORD caps, DWORD value, BOOL direct);
