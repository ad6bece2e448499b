// The values of the command interface's commands: whether a value record may
// be offered now, the trial that decides whether a value would be taken as
// it is, the lists of values by value type, the number a setting would
// really take, and the printer values; with the exports that hand the lists
// and the printer values out.
#pragma once

#include "description/command_table.h"
#include "settings/setting_context.h"

struct ExcSession;
struct TextBuffer;

// 1 when the value record may be offered: it is selectable, it is not a
// hidden record without a condition, and its condition holds on the context
// (an empty condition holds).  0 otherwise and without record.
INT ExcIsValueAllowed(SettingContext* context, const CommandRecord* command,
                      const CommandValueRecord* record);
// The value the command's setting would really take for value.  Commands
// with table or description values try it: the value is written (as option
// value for description commands, as stored value otherwise), the settings
// are brought in line and the setting read back the same way; the settings
// block is then restored whole.  Other commands clamp to their number
// range, or keep the value when they have none.
LONG_PTR ExcClampNumber(SettingContext* context, const CommandRecord* command, LONG_PTR value);

// 1 when the value record, applied to the session with code (the record's
// own code is not written for a switch-off record) and resolved by the
// rules, would be taken as it is and change no other line of the command
// base; 0 otherwise, without session, command, base or context, for a value
// the record test refuses, and when the trial's copies cannot be taken.  The
// session's option slots and the whole settings block are restored.
INT ExcTestValueChange(ExcSession* session, const CommandRecord* command,
                       const CommandValueRecord* record, INT code, const char* text);

// Value lists appended to buffer: each text followed by its NUL, and one
// more NUL when anything was listed.  A keyless command lists only the
// records whose dependent key is key.  onlyAllowed keeps the values the
// trial takes as they are.
void ExcListEnumValues(ExcSession* session, const CommandRecord* command, const char* key,
                       BOOL onlyAllowed, TextBuffer* buffer);
void ExcListOnOffValues(ExcSession* session, const CommandRecord* command, const char* key,
                        BOOL onlyAllowed, TextBuffer* buffer);
// The minimum, the maximum and the scroll step of the setting's number node
// as texts by the node; with onlyAllowed nothing when the command's number
// range has a condition that does not hold, and the limits as the setting
// would really take them.
void ExcListNumberRange(ExcSession* session, const CommandRecord* command, BOOL onlyAllowed,
                        TextBuffer* buffer);

// The printer value of the command as text with its NUL into buffer (size
// bytes): *needed := its size (0 when there is no text, or when the
// command's linked settings do not hold); 1 when it does not fit (nothing
// copied), else 0.
INT ExcFormatPrinterValue(SettingContext* context, const CommandRecord* command, INT size,
                          char* buffer, INT* needed);

// --- Exports ----------------------------------------------------------------------
// Buffer answers: 0 done (or nothing, needed 0), 1 the buffer is too small
// (needed set, nothing copied), -1 for a handle that is no live session.
// The values of the command of key, NUL-separated and ended by one more NUL;
// nothing for an unknown key, a key of another access, a text command, or
// with onlyAllowed a command the base has not enabled.
INT ExcReadCommandValue(ExcSession* session, const char* key, INT onlyAllowed, INT size,
                        char* buffer, INT* needed);
// The printer value of key with its NUL; nothing for a key that names no
// printer value.
INT ExcReadPrinterValue(ExcSession* session, const char* key, INT size, char* buffer, INT* needed);
