// Small routines the status handlers of the finishing, header and footer,
// chapter, preset, driver-function, anti-copy, authentication and tray
// families share: the margin switch and the byte rules of the
// authentication texts.
#pragma once

#include "api/api_status_items.h"
#include "api/api_status_records.h"
#include "settings/setting_context.h"

// The margin switch (the switch setting of status item 18) that the margin
// family and the header and footer items answer to.
enum class ApiMarginSwitch { kNone, kShown, kHidden, kNoNode };
ApiMarginSwitch ApiGetMarginSwitch(SettingContext* ctx);
// Switches it on, when there is one.
void ApiSetMarginSwitchOn(SettingContext* ctx);

// The byte rules of the authentication texts (a field of 257 bytes): each
// byte a single-byte character that StgIsTextCharAllowed of the kind takes
// (widened with its sign), else last error 11 and -1; longer than longest,
// unterminated, or empty unless allowed: -1.  1 with the text in out.
INT ApiCheckAuthText(SettingContext* ctx, const char* field, DWORD longest, DWORD kind,
                     BOOL mayBeEmpty, char* out);
// A network key (a field of 33 bytes): at most 32 bytes of 0x20 to 0x7E,
// else last error 11 and -1 (-1 for a longer key).  1 with the key in out.
INT ApiCheckNetworkKey(SettingContext* ctx, const char* field, char* out);
