// Small routines the status handlers of the finishing, header and footer,
// chapter, preset, driver-function, anti-copy, authentication and tray
// families share: bounded reads of the caller's text fields, ANSI text
// settings, the session's last error and nested caps questions.
#pragma once

#include "api/api_status_items.h"
#include "api/api_status_layouts.h"
#include "settings/setting_context.h"

// The text of a caller's field of width bytes into out (width bytes):
// FALSE when the field holds no NUL within its width (a program's record
// is outside input; an unterminated field is refused, never read past).
BOOL ApiReadStatusText(const char* field, DWORD width, char* out);
// The length of a terminated field's text, or width when unterminated.
DWORD ApiStatusTextLength(const char* field, DWORD width);

// An ANSI text setting: written from text (cut to the item's size with its
// terminator kept, the rest zero-filled); read into out (width bytes, always
// terminated; empty for a missing item); compared with text.
void ApiSetAnsiSetting(SettingContext* ctx, DWORD item, const char* text);
void ApiGetAnsiSetting(SettingContext* ctx, DWORD item, char* out, DWORD width);
BOOL ApiAnsiSettingEquals(SettingContext* ctx, DWORD item, const char* text);

// A setting's value as the u32 of a record; a record's u32 written into a
// setting (sign-extended, as a program's -1 means -1); the value check of
// the setters (StgIsItemValueAllowed answers 1) on a record's u32.
DWORD ApiReadStatusSetting(SettingContext* ctx, DWORD setting);
void ApiWriteStatusSetting(SettingContext* ctx, DWORD setting, DWORD value);
BOOL ApiStatusSettingAllowed(SettingContext* ctx, DWORD setting, DWORD value);

// The margin switch (the switch setting of status item 18) that the margin
// family and the header and footer items answer to.
enum class ApiMarginSwitch { kNone, kShown, kHidden, kNoNode };
ApiMarginSwitch ApiGetMarginSwitch(SettingContext* ctx);
// Switches it on, when there is one.
void ApiSetMarginSwitchOn(SettingContext* ctx);

// A nested ZELPDrvGetCaps of the item with a null buffer on the context's
// own session: its answer, -1 without a session.  The session's printer
// handles are as before afterwards.
INT ApiAskSessionCaps(SettingContext* ctx, DWORD capsItem);
// The caps item answered neither -1 nor 0.
BOOL ApiSessionCapsOffered(SettingContext* ctx, DWORD capsItem);

// The byte rules of the authentication texts (a field of 257 bytes): each
// byte a single-byte character that StgIsTextCharAllowed of the kind takes
// (widened with its sign), else last error 11 and -1; longer than longest,
// unterminated, or empty unless allowed: -1.  1 with the text in out.
INT ApiCheckAuthText(SettingContext* ctx, const char* field, DWORD longest, DWORD kind,
                     BOOL mayBeEmpty, char* out);
// A network key (a field of 33 bytes): at most 32 bytes of 0x20 to 0x7E,
// else last error 11 and -1 (-1 for a longer key).  1 with the key in out.
INT ApiCheckNetworkKey(SettingContext* ctx, const char* field, char* out);

