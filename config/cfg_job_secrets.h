// The secrets of the job-control component (job password, stored password,
// authentication password and network key) on their way from the set-up
// to the component: kept in printer data only sealed with the machine's data
// protection, under "<item name>Sealed", bound to that name, and dropped
// once the component has them.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

inline constexpr const WCHAR* kCfgSealedSuffix = u"Sealed";

// The sealed value name of an item ("zdmJOBPasswordSealed") into a buffer of
// capacity characters; false when the item has no name or it does not fit.
bool CfgMakeSealedValueName(SettingContext* ctx, SettingItem item, WCHAR* buffer, DWORD capacity);
// Seals the item's text into printer data; 1 when written.
BOOL CfgSealJobItem(SettingContext* ctx, SettingItem item);
// Unseals the printer-data value into the item; 1 when there was one and it
// was intact (a value that was tampered with or comes from another machine
// is ignored and the item keeps its text).
BOOL CfgUnsealJobItem(SettingContext* ctx, SettingItem item);
// Deletes the sealed values of the secret rows of the mask.
void CfgDropSealedJobItems(SettingContext* ctx, DWORD mask);

// The password of a locked or stored job typed in a document sheet, held
// for the user who typed it until that user prints: a device mode never
// carries it, so without a job-control component the sheet's OK seals it
// with the user's own data-protection secret (user scope: a file of the
// user's profile only that user may read) into the user's own registry
// (HKEY_CURRENT_USER, one value per printer and password item, bound to
// both), and the job's settings take it back when the job's password is
// empty.  A value an older version sealed with the machine's secret is
// taken once and sealed again for the user.  Only the password the print
// type uses is held or taken.
//
// At the sheet's OK, before the passwords leave the settings: holds the
// print type's password when one was typed; 1 when one was held.
BOOL CfgHoldJobPassword(SettingContext* ctx);
// At the start of a job: an empty password of the print type takes the
// one held for the user; 1 when it did.
BOOL CfgTakeHeldJobPassword(SettingContext* ctx);
// After CfgTakeHeldJobPassword: 1 when the print type is a locked or
// stored job whose password is still empty, as for another user printing
// a device mode whose password stays with the user who typed it.
BOOL CfgHeldJobLacksPassword(SettingContext* ctx);

// The name a person signs in to an authenticating printer with (the Setup
// page's Authentication...), which no device mode carries: without a
// job-control component to keep it, the sheet's OK keeps it for the user
// who typed it (that user's own registry, one value per printer; an empty
// name forgets it), and a job of that user whose sign-in name is empty
// takes it back while the printer authenticates.  The sign-in password is
// never kept: it goes to a job-control component only.
BOOL CfgHoldSignInName(SettingContext* ctx);
BOOL CfgTakeHeldSignInName(SettingContext* ctx);

// Whether the job can be released at the printer: 0 when it is not held
// or names the user ID a held job (locked, sample set or stored) is kept
// under; ERROR_NO_SUCH_USER when a held job names no user ID, so that
// nobody could release it and the printer would keep it for ever.
DWORD CfgHeldJobRefusal(SettingContext* ctx);

// Whether the print type holds the job at the printer under a user ID
// (locked, sample set or stored).
BOOL CfgIsHeldPrintType(LONG_PTR type);
// Whether a name can stand as a held job's user ID: 1 to 8 letters A-Z,
// a-z and digits 0-9.  A held job that names none is kept under the
// printing user's login name when that name is one.
BOOL CfgIsUsableUserId(const WCHAR* name);
