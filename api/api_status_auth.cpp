// User authentication status items: the authentication mode, the job's
// user name and password, and the mode with the network key.  Names,
// passwords and keys go to the job-control component only; no getter
// hands them back.
#include "api/api_status_fields.h"
#include "api/api_status_handlers.h"
#include "api/api_status_item_records.h"

#include "api/api_session.h"
#include "api/api_support.h"
#include "config/cfg_locks.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/predicates_input.h"

#include <cstring>

namespace {

// Serves the authentication mode, the job's name and password, and the network key. Incoming text
// is checked and copied out of the record, stored in the context's settings and then pushed to job
// control by a mask that tells which values changed. The mode is kept as two switches,
// authentication and secure mode, and the getters share one function that turns them into 0, 1 or
// 2. Changing the mode also writes both switches to the printer data, with a way back if a write
// fails. Local copies of passwords and keys are cleared after use.
constexpr DWORD kUserNameMask = 2048, kPasswordMask = 4096, kNetworkKeyMask = 8192;

constexpr DWORD kAuthCaps = 82;     // CapsAuthentication: 0, 1, or 2 with secure mode
constexpr DWORD kAuthModeCaps = 89; // CapsAuthenticationMode
constexpr DWORD kUserNameCaps = 90; // CapsAuthUserNameLength
constexpr DWORD kPasswordCaps = 91; // CapsAuthPasswordLength

constexpr INT kModeBytes = 32;
constexpr INT kUserAuthBytes = 524;
constexpr INT kNetworkKeyBytes = 44;
constexpr INT kEmptyPasswordVersion = 12; // refuses an empty password in secure mode
// The value of the mode field for secure mode. It is also the highest valid mode, so tests for a
// value above it catch unknown modes.
constexpr DWORD kSecure = 2;
constexpr DWORD kNetworkKeyLength = 32;

// Clears a copy of a secret before its storage is given back.
void Forget(char* text, std::size_t size) {
    // Writing through a volatile pointer keeps the compiler from dropping the stores, which it
    // could otherwise do for a buffer that is not read again.
    volatile char* p = text;
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

DWORD AuthenticationMode(SettingContext* ctx) {
    // The secure switch counts only while authentication is on. With authentication off the mode
    // is 0 even if the secure switch is still set.
    if (StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) == 0) {
        return 0;
    }
    return StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode) != 0 ? 2 : 1;
}

// Changes the settings in the context only. Storing them in the printer data is a separate step,
// which is why this also serves to undo a change.
void WriteModeSettings(SettingContext* ctx, DWORD auth, DWORD secure) {
    StgSetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode, auth);
    StgSetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode, secure);
}

} // namespace

// Copies a checked text to out, which needs room for the text and its terminating zero. Out is
// written only on success.
INT ApiCheckAuthText(SettingContext* ctx, const char* field, DWORD longest, DWORD kind,
                     BOOL mayBeEmpty, char* out) {
    const DWORD length = ApiStatusTextLength(field, kAuthTextChars);
    // Characters are examined up to the permitted length only. With a limit of 8 and a text of 10,
    // a bad character among the first 8 sets the text error, while otherwise the text is refused
    // for its length without that error.
    const DWORD scanned = length < longest ? length : longest;
    for (DWORD i = 0; i < scanned; ++i) {
        const auto byte = static_cast<BYTE>(field[i]);
        // Sign-extends the byte, so 0xE9 is passed on as 0xFFFFFFE9. StgIsTextCharAllowed receives
        // characters in this widened form.
        const auto widened = static_cast<DWORD>(static_cast<INT>(static_cast<signed char>(byte)));
        if (IsDBCSLeadByte(byte) || !StgIsTextCharAllowed(widened, kind)) {
            ApiSetSessionError(ctx, kStatusErrBadText);
            return -1;
        }
    }
    // A length of kAuthTextChars would leave no room for the terminating zero in a buffer of that
    // size, so it is refused even if the limit is larger.
    if (length > longest || length >= kAuthTextChars || (length == 0 && !mayBeEmpty)) {
        return -1;
    }
    std::memcpy(out, field, length);
    out[length] = 0;
    return 1;
}

// Accepts printable ASCII from 0x20 to 0x7E, at most 32 characters. An empty key passes and gives
// an empty out. As with names, a bad character sets the session error but excess length does not.
INT ApiCheckNetworkKey(SettingContext* ctx, const char* field, char* out) {
    const DWORD length = ApiStatusTextLength(field, kNetworkKeyChars);
    for (DWORD i = 0; i < length && i < kNetworkKeyLength; ++i) {
        const auto byte = static_cast<BYTE>(field[i]);
        if (IsDBCSLeadByte(byte) || byte < 0x20 || byte > 0x7E) {
            ApiSetSessionError(ctx, kStatusErrBadText);
            return -1;
        }
    }
    if (length > kNetworkKeyLength) {
        return -1;
    }
    std::memcpy(out, field, length);
    out[length] = 0;
    return 1;
}

// --- Authentication mode (54) -------------------------------------------------------------
INT ApiStatusAuthModeGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (!ApiIsSessionCapsOffered(ctx, kAuthCaps)) {
        return -1;
    }
    // A null record skips the fill and still gets the size.
    if (auto* r = static_cast<StatusValueRecord*>(record)) {
        r->value = AuthenticationMode(ctx);
    }
    return kModeBytes;
}

// --- User name and password (59) --------------------------------------------------------------
INT ApiStatusUserAuthSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const UserAuthStatusRecord*>(record);
    if (!ApiIsSessionCapsOffered(ctx, kAuthModeCaps)) {
        return -1;
    }
    const INT longestName = ApiAskSessionCaps(ctx, kUserNameCaps, nullptr);
    const INT longestPassword = ApiAskSessionCaps(ctx, kPasswordCaps, nullptr);
    // Both lengths must be known and above 0. This also makes the casts to DWORD below sound, as
    // -1 would turn into a huge limit.
    if (longestName == -1 || longestName == 0 || longestPassword == -1 || longestPassword == 0) {
        return -1;
    }
    char name[kAuthTextChars] = {};
    // The name must not be empty, whereas the password check below allows it.
    if (ApiCheckAuthText(ctx, r->userName, static_cast<DWORD>(longestName), kTextKindName, FALSE,
                         name) != 1) {
        return -1;
    }
    UserAuthStatusRecord current{};
    current.revision = 1;
    ApiStatusUserAuthGet(ctx, item, &current, 1);
    // An empty password is refused here only when this version and secure mode come together. The
    // current mode comes from the item's own getter.
    if (ApiGetVersion() == kEmptyPasswordVersion && current.mode == kSecure &&
        ApiStatusTextLength(r->password, kAuthTextChars) == 0) {
        return -1;
    }
    char password[kAuthTextChars] = {};
    if (ApiCheckAuthText(ctx, r->password, static_cast<DWORD>(longestPassword), kTextKindFree, TRUE,
                         password) != 1) {
        // The buffer is cleared on the failing path as well as after the password has been stored.
        Forget(password, sizeof password);
        return -1;
    }
    ApiSetSettingAnsi(ctx, SettingItem::wdmAuthenticationUserName, name);
    ApiSetSettingAnsi(ctx, SettingItem::wdmAuthenticationPassword, password);
    Forget(password, sizeof password);
    // The push gets only a mask and no values, so name and password must be in the settings before
    // it. The mask here is 2048 + 4096 = 6144.
    ApiPushJobControlValues(ctx, kUserNameMask | kPasswordMask);
    return 1;
}

INT ApiStatusUserAuthGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<UserAuthStatusRecord*>(record)) {
        // Fills in the mode alone. The name and password fields keep what the caller had in them.
        r->mode = AuthenticationMode(ctx);
    }
    return kUserAuthBytes;
}

// --- Mode and network key (60) -------------------------------------------------------------
INT ApiStatusNetworkKeySet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const NetworkKeyStatusRecord*>(record);
    const INT offered = ApiAskSessionCaps(ctx, kAuthCaps, nullptr);
    if (offered == -1 || offered == 0) {
        return -1;
    }
    // The mode goes into the printer's own data and not just this job's settings, so an
    // administrator is required before anything is changed.
    if (!CfgIsUserAdministrator()) {
        ApiSetSessionError(ctx, kApiErrorNotAdministrator);
        return -1;
    }
    // Secure mode needs a caps answer of 2. With an answer of 1, modes 0 and 1 are accepted and
    // mode 2 is refused.
    if (r->mode > kSecure || (r->mode == kSecure && offered != 2)) {
        return -1;
    }
    char key[kNetworkKeyChars] = {};
    // The key is looked at for secure mode only, and before the first write, so a bad key leaves
    // the mode unchanged.
    if (r->mode == kSecure && ApiCheckNetworkKey(ctx, r->networkKey, key) != 1) {
        return -1;
    }
    // The old switches are remembered as 0 or 1 so that a failed write can be undone.
    const DWORD oldAuth = StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) != 0 ? 1 : 0;
    const DWORD oldSecure =
        StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode) != 0 ? 1 : 0;
    // Mode 0 gives switches 0 and 0, mode 1 gives 1 and 0, mode 2 gives 1 and 1. The settings come
    // first because the printer data writer is handed the context and item, not a value.
    WriteModeSettings(ctx, r->mode != 0 ? 1 : 0, r->mode == kSecure ? 1 : 0);
    if (!CfgWriteItemToPrinterData(ctx->printer, ctx,
                                   StgFindItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode))) {
        WriteModeSettings(ctx, oldAuth, oldSecure);
        Forget(key, sizeof key);
        return -1;
    }
    if (!CfgWriteItemToPrinterData(
            ctx->printer, ctx, StgFindItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode))) {
        WriteModeSettings(ctx, oldAuth, oldSecure);
        // The first switch has already reached the printer data. Once the old settings are back it
        // is written again, so that the stored pair does not mix the old and new modes.
        CfgWriteItemToPrinterData(ctx->printer, ctx,
                                  StgFindItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode));
        Forget(key, sizeof key);
        return -1;
    }
    // The key is stored and pushed only after both switches are in the printer data, so a failed
    // mode change does not send a key.
    if (r->mode == kSecure) {
        ApiSetSettingAnsi(ctx, SettingItem::wdmAuthenticationNetworkKey, key);
        ApiPushJobControlValues(ctx, kNetworkKeyMask);
    }
    Forget(key, sizeof key);
    return 1;
}

INT ApiStatusNetworkKeyVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const NetworkKeyStatusRecord*>(record);
    if (r->mode > kSecure) {
        return 1;
    }
    const bool auth = StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) != 0;
    const bool secure = StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode) != 0;
    // Both switches must fit the mode: mode 1 needs secure mode off, and mode 2 needs both on. The
    // key itself is not compared.
    return auth == (r->mode != 0) && secure == (r->mode == kSecure) ? 1 : -1;
}

INT ApiStatusNetworkKeyGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<NetworkKeyStatusRecord*>(record)) {
        // Only the mode is written, and the key field of the record is left untouched.
        r->mode = AuthenticationMode(ctx);
    }
    return kNetworkKeyBytes;
}
