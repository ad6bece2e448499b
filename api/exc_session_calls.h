// The command interface's session calls: opening and freeing a session,
// resets, the change list, the user code of the job-control component,
// and the exports that need no command engine (driver ini path, driver
// default device mode, printer options, stored watermarks, the base and
// change texts).
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

struct ExcSession;
struct SettingContext;

// Printer names are converted into this many UTF-16 characters.
inline constexpr INT kExcPrinterNameChars = 260;

// --- Sessions ---------------------------------------------------------------------
// A new session on the printer (ANSI name), or null.
ExcSession* ExcOpenExclusive(const char* printerName);
// Frees a session ExcGetExclusive handed out; anything else is ignored.
void ExcCloseExclusive(ExcSession* session);
// 1 when the pointer is a session handed out and not yet freed.
BOOL ExcIsLiveSession(const ExcSession* session);
// Frees everything of a session record, live or half-made.
void ExcReleaseSession(ExcSession* session);
// A new context (kind 0x100000) for the session's printer in place of the
// one it holds, its device information, and the user code of the
// job-control component into zdmUserCode: 0, or -1 when it cannot be opened.
INT ExcOpenSessionContext(ExcSession* session, BOOL firstOpen);
// Clears the option slots, drops the change list and the base; with reopen
// the context is reopened (its result), else 0.
INT ExcResetSession(ExcSession* session, BOOL reopen);
void ExcFreeChangeList(ExcSession* session);
// One value slot of the job-control component for the printer into out,
// which holds the slot's size (18 bytes for slots 1, 3, 4, 7 and 8, 34 for 2
// and 5, 130 for 6); always terminated within it.  1 when the component
// answered, 0 otherwise.
BOOL ApiReadJobControlValue(HANDLE printer, DWORD slot, DWORD selector, WCHAR* out);

// --- Exports without the engine ----------------------------------------------------
// Buffer answers: 0 done (or nothing, needed 0), 1 the buffer is too small
// (needed set, nothing copied), -1 error.  needed may be null.
// The answer for a text of length bytes with its NUL (0: nothing): needed
// := length; 1 when buffer is null or smaller, else the text copied and 0.
INT ExcHandOutText(const char* text, DWORD length, INT size, char* buffer, INT* needed);
INT ExcReadIniFileName(const char* printerName, INT size, char* buffer, INT* needed);
// The driver's default device mode in the ANSI layout (1172 bytes).
constexpr INT kExcAnsiDevmodeSize = 1172;
INT ExcReadDriverDevmode(const char* printerName, INT flags, INT size, void* out, INT* needed);
// The values the printer option of the key offers now, each with its NUL,
// then one more NUL; nothing (0, needed 0) for another key.
INT ExcReadPrinterOption(ExcSession* session, const char* key, INT size, char* buffer, INT* needed);
// The stored watermarks of the kind (0 text, else image) as blocks of
// command lines, each ended by a NUL, the list by one more.
INT ExcReadWaterMarkList(ExcSession* session, INT kind, INT size, char* buffer, INT* needed);
// The lines of the stamp loaded into the context for the kind: the lines of
// the records of that kind and of both kinds; one NUL ends the block when
// any line was written.
struct TextBuffer;
void ExcListWatermarks(TextBuffer* buffer, SettingContext* context, DWORD kind);
INT ExcReadCommandBase(ExcSession* session, INT size, char* buffer, INT* needed);
// Hands the change list out and drops it (kept when the buffer is too small).
INT ExcTakeCommandChange(ExcSession* session, INT size, char* buffer, INT* needed);
