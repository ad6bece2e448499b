// The command engine: "@PJL SET " lines applied to a session's settings,
// the constraint engine's resolution, and the lines it changed handed back;
// the session's option slots, the command base kept up to date, the
// FORCEFEED line and the coupled punch-hole and booklet kinds.
#pragma once

#include "description/command_table.h"

struct ExcSession;
struct TextBuffer;

// --- Exports ---------------------------------------------------------------------
// 1 change list made, 0 nothing changed, -1 error, -2 no text or a required
// command missing.  changeLength (may be null) := the change list's length.
INT ExcApplyCommandBase(ExcSession* session, const char* text, INT* changeLength);
// 1 (change lines: the value was corrected, kept out or changed others), 0
// (taken as asked and nothing else changed, or a null line), -1 (a line
// that does not parse, a key no command knows, a command the base does not
// name, a value the command does not know: nothing is written).
INT ExcApplyUpdateLine(ExcSession* session, const char* line, INT* changeLength);

// --- Option slots ----------------------------------------------------------------
// 0, or -1 for slot 0 or a slot beyond the session's count.
INT ExcSetOptionValue(ExcSession* session, DWORD slot, INT value);
// 1 when the slot is valid and not set or holds another value.
INT ExcIsOptionChange(ExcSession* session, DWORD slot, INT value);
// FALSE and 0 without session, for an invalid slot and for an unset one.
BOOL ExcIsOptionSet(const ExcSession* session, DWORD slot);
INT ExcGetOptionValue(const ExcSession* session, DWORD slot);
void ExcSetOption(ExcSession* session, DWORD slot, INT value, BOOL update);
INT ExcRefreshSessionValues(ExcSession* session, BOOL withHole);
void ExcRunItemTransacts(SettingContext* ctx, DWORD setting);
INT ExcCheckRequiredCommands(ExcSession* session);
INT ExcIsCommandEnabled(ExcSession* session, const CommandRecord* command);

// --- Steps ------------------------------------------------------------------------
// What an update line's value does: taken as given; corrected (a number
// beyond its setting's range, at the nearest limit, whose text is written
// into corrected, kExcTokenSize bytes); kept out (a value the setting
// refuses: the present value stays); or refused (a text that names no value
// and no number).
enum class ExcUpdateVerdict { kTake, kCorrect, kKeep, kIgnore };
ExcUpdateVerdict ExcJudgeUpdateValue(ExcSession* session, const CommandRecord* command,
                                     const char* key, const char* value, char* corrected);
// 0, 2 (a PUNCHHOLE value was applied) or 3 (a PUNCH value).
INT ExcApplyCommand(ExcSession* session, const CommandRecord* command, const char* key,
                    const char* value, BOOL update);
INT ExcBuildChangeList(ExcSession* session, const char* line, INT kind);
INT ExcFormatChangedCommands(TextBuffer* buffer, ExcSession* session);
INT ExcDiffCommandBlocks(TextBuffer* buffer, const char* base, const char* current,
                         const char* line);
void ExcMergeCommandBase(TextBuffer* buffer, ExcSession* session, const char* base,
                         const char* current, const char* line);
INT ExcApplyForceFeedLine(TextBuffer* buffer, ExcSession* session, const char* line, BOOL append);
INT ExcTestForceFeedValue(ExcSession* session, DWORD index);

// --- Values ------------------------------------------------------------------------
// The value record of the text (keyless commands: with the key as its
// dependent key) whose condition holds, else the first with the text.
const CommandValueRecord* ExcFindValueRecord(SettingContext* ctx, const CommandRecord* command,
                                             const char* key, const char* text);
// The record of the code (or the off record) whose linked settings agree
// with the session; null when none or a linked setting of the command is set
// otherwise in the session.  Without session: the first record of the code
// (or the off record).
const CommandValueRecord* ExcFindValueText(ExcSession* session, const CommandRecord* command,
                                           INT code);
// The option value of a text by the node and value type.
LONG_PTR ExcParseNodeValue(SettingContext* ctx, const ItemNode* node, DWORD setting,
                           DWORD valueType, const char* text);

// --- Punch hole and booklet kinds ---------------------------------------------------
INT ExcPunchCodeForHole(ExcSession* session, INT code);
INT ExcHoleKindFromPunch(ExcSession* session, INT code);
void ExcSyncHoleFromPunch(ExcSession* session);
void ExcSyncPunchFromHole(ExcSession* session);
INT ExcBindingCodeForBooklet(ExcSession* session, INT code);
void ExcSyncBookletFromBinding(ExcSession* session);
