// The command text of the job stream: the job-start, page-start and
// page-end command lists of the compiled description, formatted for the
// current settings of a context.
//
// Every formatter works in two passes on one text cursor: without a buffer
// it only adds up the length it would write (measure pass), with one it
// writes (fill pass).  The fill pass never writes beyond the length the
// caller gives; text that would not fit fails the list, so a packet never
// carries more or other bytes than were measured.
//
// The lines this driver formats itself have the form
//   "@PJL SET " KEY " = " VALUE " \r\n"
// and every value that comes from the settings, the spooler, printer data
// or the job-control component is made safe first: control bytes (below
// 0x20, and 0x7F) are dropped and double quotes become single quotes, so no
// value can end its line or its quoted text.  Text of the description is
// copied exactly as the description wrote it.
#pragma once

#include "description/desc_image.h"
#include "platform/gdi/gdi_types.h"
#include "settings/item_record.h"
#include "settings/setting_context.h"

#include <cstddef>

// What the text of one packet reads from the clock and printer data, taken
// once and used by both passes (so that the two agree, also across
// midnight).  Zero-initialise it; the first pass that needs a piece fills it.
struct GrCommandTextSnapshot {
    BOOL timeTaken;
    ENG_TIME_FIELDS time;
    BOOL logNameTaken;
    WCHAR logFileName[MAX_PATH];
};

struct GrTextCursor {
    LONG position; // bytes measured or written so far
    char* buffer;  // null in the measure pass
    LONG capacity; // fill pass: bytes the text may take (a NUL follows them)
    BOOL overflow; // fill pass: something did not fit
    GrCommandTextSnapshot* snapshot;
};

// --- Builders (result -1 failure: no packet; 0 or 1 success) -------------------
// Measure with length 0 and no buffer; then fill a buffer of length + 1
// bytes with the measured length.  *outLength (optional) receives the text
// length without the NUL.  A context without the list gives 0 and length 0.
// The clock and printer data that a measure pass reads are kept for the fill
// pass of the same list and context that follows it on the thread, so that
// both passes of one packet see the same values.
LONG GrBuildJobHeaderText(SettingContext* ctx, DWORD length, char* buffer, DWORD* outLength);
LONG GrBuildPageHeaderText(SettingContext* ctx, DWORD length, char* buffer, DWORD* outLength);
LONG GrBuildPageTrailerText(SettingContext* ctx, DWORD length, char* buffer, DWORD* outLength);

// Fill pass when both length and buffer are given, else the measure pass
// (whose result 0 becomes 1 when it measured any text).
LONG GrFormatCommandList(SettingContext* ctx, DscCommandBlockView block, DWORD length, char* buffer,
                         DWORD* outLength, GrCommandTextSnapshot* snapshot);
LONG GrFormatCommandBlock(SettingContext* ctx, DscCommandBlockView block, GrTextCursor& cursor);
LONG GrFormatCommandNodes(SettingContext* ctx, DscCommandNodeView first, GrTextCursor& cursor);
LONG GrFormatItemCommand(SettingContext* ctx, DscCommandNodeView node, GrTextCursor& cursor);
LONG GrFormatDeviceFontIdLine(SettingContext* ctx, GrTextCursor& cursor);
LONG GrFormatSubFontTableLine(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                              GrTextCursor& cursor);

// The description node of an item command: the first node of the node list
// with the symbol and the variant, or an Identity node of the symbol.
DscNodeView GrFindCommandNode(SettingContext* ctx, WORD symbol, WORD variant);

// --- Value formatters ----------------------------------------------------------
LONG GrFormatSelectValue(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                         const ItemRecord* record, GrTextCursor& cursor);
LONG GrFormatOnOffValue(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                        const ItemRecord* record, GrTextCursor& cursor);
LONG GrFormatScaledNumber(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                          const ItemRecord* record, GrTextCursor& cursor);
LONG GrFormatStringValue(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                         const ItemRecord* record, GrTextCursor& cursor);
// The first option of the node whose value is the low 16 bits of option.
DscOptionView GrFindCommandOption(DscNodeView node, LONG_PTR option);

// --- Appending -------------------------------------------------------------------
// length bytes of text as they are.
void GrAppendBytes(GrTextCursor& cursor, const char* text, std::size_t length);
// A NUL-terminated text as it is (null: nothing).
void GrAppendText(GrTextCursor& cursor, const char* text);
// The node's prefix, the text and the node's suffix (each when present).
void GrAppendCommandText(DscNodeView node, const char* text, GrTextCursor& cursor);
// "@PJL SET " key " = " value " \r\n"; nothing when either is null.
void GrAppendSetLine(const char* key, const char* value, GrTextCursor& cursor);
// A signed decimal number.
void GrAppendDecimal(GrTextCursor& cursor, LONG value);

// --- Safe values -------------------------------------------------------------------
// UTF-16 text converted to the system code page into size bytes (zero-filled,
// at most size - 1 converted) and made safe (StgMakeSafeCommandText).
char* GrCopySafeWideText(char* out, std::size_t size, const WCHAR* text);

// The context's clock for the packet (taken once through the snapshot).
const ENG_TIME_FIELDS& GrSnapshotTime(GrTextCursor& cursor);
