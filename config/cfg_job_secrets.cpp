// Sealed job-control secrets in printer data.
#include "config/cfg_job_secrets.h"

#include "config/cfg_job_control.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/crypt_protect.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <cstring>

namespace {

// Keeps job passwords sealed, and the sign-in name readable, between print jobs, moving each
// between a setting item and a store outside the settings. Secret job-control items go to the
// printer's data, sealed for the machine. The password of a held print and the sign-in name go to
// the current user's registry under a name joining item and printer. Sealing and unsealing must
// build the same value name, since it is also the entropy. Hold functions copy an item out, and
// take functions fill an item only when it is still empty. Failures come back as FALSE, without an
// error code.
constexpr DWORD kSealedNameChars = 96;
// Counts characters including the terminator, so an item's text can be at most 1023 characters
// long here.
constexpr DWORD kTextChars = 1024;
// Sealed values are small: anything larger is not ours.
constexpr DWORD kMaxSealedBytes = 8192;

DWORD Length(const WCHAR* text) {
    DWORD n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// The value name doubles as the entropy, so that a sealed value copied
// under another item's name does not unseal.
DATA_BLOB NameBlob(const WCHAR* name) {
    // The size is in bytes and leaves out the terminator: a 10-character name gives 20 bytes.
    // Changing that count would make values already stored fail to unseal. The blob points into
    // the caller's string, which must outlive the crypt call; the cast is needed because DATA_BLOB
    // has no const pointer, though entropy is only read.
    return {Length(name) * static_cast<DWORD>(sizeof(WCHAR)),
            reinterpret_cast<BYTE*>(const_cast<WCHAR*>(name))};
}

// Unseals SIZE sealed bytes stored under NAME into RECORD's text, wiping the
// clear copies; FALSE when they do not unseal or do not fit the item.
// resealNeeded (optional) tells a value sealed the way older versions did.
BOOL UnsealIntoItem(SettingContext* ctx, ItemRecord* record, const WCHAR* name, BYTE* bytes,
                    DWORD size, bool* resealNeeded = nullptr) {
    const DATA_BLOB in{size, bytes};
    const DATA_BLOB entropy = NameBlob(name);
    DATA_BLOB out{};
    // The verify flag is passed only when the caller wants to know about resealing. The call still
    // succeeds for an outdated protection and reports it through the last error.
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr,
                            resealNeeded != nullptr ? CRYPTPROTECT_VERIFY_PROTECTION : 0, &out)) {
        return FALSE;
    }
    // Read at once, before another API call can replace the last error that carries the answer.
    if (resealNeeded != nullptr) {
        *resealNeeded = GetLastError() == CRYPT_I_NEW_PROTECTION_REQUIRED;
    }
    BOOL result = FALSE;
    WCHAR text[kTextChars] = {};
    // Bytes become characters: 10 bytes are 5 characters. The sealed text has no terminator, so
    // the count must stay below 1024 to leave one of the zeroed elements after it.
    const DWORD chars = out.cbData / sizeof(WCHAR);
    if (chars < kTextChars) {
        std::memcpy(text, out.pbData, chars * sizeof(WCHAR));
        StgSetItemText(ctx, record, text);
        result = TRUE;
    }
    std::memset(text, 0, sizeof(text));
    std::memset(out.pbData, 0, out.cbData);
    // CryptUnprotectData allocates the output, and the caller has to release it with LocalFree,
    // also when the text was too long to use.
    LocalFree(out.pbData);
    return result;
}

} // namespace

// Builds the item's name followed by the sealed suffix. False means a null context or buffer, a
// missing or empty item name, or too little room, and the buffer is then left untouched.
bool CfgMakeSealedValueName(SettingContext* ctx, SettingItem item, WCHAR* buffer, DWORD capacity) {
    const WCHAR* name = ctx != nullptr ? StgGetItemName(ctx, item) : nullptr;
    if (name == nullptr || name[0] == 0 || buffer == nullptr) {
        return false;
    }
    const DWORD n = Length(name);
    const DWORD s = Length(kCfgSealedSuffix);
    // The 1 is the terminator. Were the suffix 7 characters long, a capacity of 96 would take an
    // 88-character name (88 + 7 + 1 = 96) and refuse one of 89.
    if (n + s + 1 > capacity) {
        return false;
    }
    std::memcpy(buffer, name, n * sizeof(WCHAR));
    std::memcpy(buffer + n, kCfgSealedSuffix, (s + 1) * sizeof(WCHAR));
    return true;
}

// Copies the item's text into printer data as a sealed binary value. An empty text is not skipped
// but sealed like any other, so it replaces an earlier value instead of leaving it.
BOOL CfgSealJobItem(SettingContext* ctx, SettingItem item) {
    WCHAR name[kSealedNameChars];
    ItemRecord* record = ctx != nullptr ? StgFindItem(ctx, item) : nullptr;
    if (record == nullptr || ctx->settings == nullptr ||
        !CfgMakeSealedValueName(ctx, item, name, kSealedNameChars)) {
        return FALSE;
    }
    WCHAR text[kTextChars] = {};
    StgGetItemText(ctx, record, text);
    // Guarantees that Length stops inside the buffer, whatever the item delivered.
    text[kTextChars - 1] = 0;
    DATA_BLOB in{Length(text) * static_cast<DWORD>(sizeof(WCHAR)), reinterpret_cast<BYTE*>(text)};
    const DATA_BLOB entropy = NameBlob(name);
    DATA_BLOB out{};
    // Machine scope ties the value to this computer, not to one account, so a process running
    // under another account here can unseal it with the same entropy. With UI forbidden the call
    // fails instead of showing a prompt.
    const BOOL sealed =
        CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr,
                         CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE, &out);
    std::memset(text, 0, sizeof(text));
    if (!sealed) {
        return FALSE;
    }
    // The spooler call returns its error code directly, so the later LocalFree cannot disturb it.
    const DWORD rc = SetPrinterDataW(ctx->printer, name, REG_BINARY, out.pbData, out.cbData);
    LocalFree(out.pbData);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

// The counterpart of CfgSealJobItem. The item is written only after a successful unseal, so a
// missing value, another type or a failed unseal leaves its current text in place.
BOOL CfgUnsealJobItem(SettingContext* ctx, SettingItem item) {
    WCHAR name[kSealedNameChars];
    ItemRecord* record = ctx != nullptr ? StgFindItem(ctx, item) : nullptr;
    if (record == nullptr || ctx->settings == nullptr ||
        !CfgMakeSealedValueName(ctx, item, name, kSealedNameChars)) {
        return FALSE;
    }
    static_assert(kMaxSealedBytes % 8 == 0);
    BYTE* bytes = static_cast<BYTE*>(LocalAlloc(LPTR, kMaxSealedBytes));
    if (bytes == nullptr) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD size = 0;
    const DWORD rc = GetPrinterDataW(ctx->printer, name, &type, bytes, kMaxSealedBytes, &size);
    BOOL result = FALSE;
    // A value above 8192 bytes does not fit the buffer and makes the query itself fail; the type
    // test keeps out a value that was not stored as binary.
    if (rc == ERROR_SUCCESS && type == REG_BINARY && size <= kMaxSealedBytes) {
        result = UnsealIntoItem(ctx, record, name, bytes, size);
    }
    LocalFree(bytes);
    return result;
}

void CfgDropSealedJobItems(SettingContext* ctx, DWORD mask) {
    if (ctx == nullptr) {
        return;
    }
    for (const JobControlRequest& row : kJobControlRequests) {
        WCHAR name[kSealedNameChars];
        // The order matters: row.item is tested before it is dereferenced. A mask of 0x1800
        // reaches rows with bit 0x800 or 0x1000, and of those only the ones marked secret are
        // deleted.
        if ((mask & row.maskBit) != 0 && row.secret && row.item &&
            CfgMakeSealedValueName(ctx, *row.item, name, kSealedNameChars)) {
            // The result is ignored, so a value that does not exist is no problem.
            DeletePrinterDataW(ctx->printer, name);
        }
    }
}

// --- Passwords held for the user who typed them -------------------------

namespace {

constexpr SettingItem kItemJobPassword =
    SettingItem::zdmJOBPassword; // zdmJOBPassword: locked print
constexpr SettingItem kItemStoredPassword =
    SettingItem::zdmStoredPassword; // zdmStoredPassword: the other held types
constexpr LONG_PTR kPrintTypeNormal = 0;
constexpr LONG_PTR kPrintTypeLocked = 1;
constexpr LONG_PTR kPrintTypeStored = 3;
constexpr std::size_t kUserIdChars = 8; // zdmUserID's width without its terminator
constexpr SettingItem kItemUserId =
    SettingItem::zdmUserID; // zdmUserID: the user a held job is kept under
constexpr const WCHAR* kHeldKey = u"SOFTWARE\\ZELP\\DRIVER\\HELDPASSWORDS";
constexpr DWORD kHeldNameChars = 512;

// The password item the print type uses, or none for a normal print.
std::optional<SettingItem> PrintTypePasswordItem(SettingContext* ctx) {
    // Anything other than 0 and 1 falls to the stored password, so type 2 shares its item, and
    // thus its held value, with type 3.
    const LONG_PTR type = StgGetItem(ctx, SettingItem::zdmPrnMethod);
    if (type == kPrintTypeNormal) {
        return std::nullopt;
    }
    return type == kPrintTypeLocked ? kItemJobPassword : kItemStoredPassword;
}

// "<item name>:<printer name>", the held value's name and its entropy.
bool HeldValueName(SettingContext* ctx, SettingItem held, WCHAR* buffer) {
    const WCHAR* item = StgGetItemName(ctx, held);
    const WCHAR* printer = CfgGetPrinterName(ctx);
    if (item == nullptr || item[0] == 0 || printer == nullptr || printer[0] == 0) {
        return false;
    }
    const DWORD n = Length(item);
    const DWORD p = Length(printer);
    // Counts the colon and the terminator: a 14-character item name and a 20-character printer
    // name need 36 characters, with the colon at index 14 and the printer name from 15. No
    // capacity is passed, so the buffer must have room for kHeldNameChars.
    if (n + 1 + p + 1 > kHeldNameChars) {
        return false;
    }
    std::memcpy(buffer, item, n * sizeof(WCHAR));
    buffer[n] = u':';
    std::memcpy(buffer + n + 1, printer, (p + 1) * sizeof(WCHAR));
    return true;
}

// The record of the password the print type uses, with its held value's
// name in name; null for a normal print or when either cannot be had.
ItemRecord* HeldPasswordRecord(SettingContext* ctx, WCHAR name[kHeldNameChars]) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return nullptr;
    }
    // The print type is read at each call. A password held for a locked print is therefore not
    // found once the type is 3, because the item name in the value name differs.
    const std::optional<SettingItem> item = PrintTypePasswordItem(ctx);
    ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
    return record != nullptr && HeldValueName(ctx, *item, name) ? record : nullptr;
}

} // namespace

// Seals the current print type's password for the signed-in user. An empty password returns FALSE
// before the registry is touched, so an earlier held value stays.
BOOL CfgHoldJobPassword(SettingContext* ctx) {
    WCHAR name[kHeldNameChars];
    ItemRecord* record = HeldPasswordRecord(ctx, name);
    if (record == nullptr) {
        return FALSE;
    }
    WCHAR text[kTextChars] = {};
    StgGetItemText(ctx, record, text);
    text[kTextChars - 1] = 0;
    if (text[0] == 0) {
        return FALSE;
    }
    DATA_BLOB in{Length(text) * static_cast<DWORD>(sizeof(WCHAR)), reinterpret_cast<BYTE*>(text)};
    const DATA_BLOB entropy = NameBlob(name);
    DATA_BLOB out{};
    // Without the machine flag the seal belongs to the user's account, which matches the store
    // under HKEY_CURRENT_USER.
    const BOOL sealed =
        CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    std::memset(text, 0, sizeof(text));
    if (!sealed) {
        return FALSE;
    }
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, kHeldKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_WRITE, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExW(key, name, 0, REG_BINARY, out.pbData, out.cbData);
        RegCloseKey(key);
    }
    LocalFree(out.pbData);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

namespace {

constexpr const WCHAR* kSignInKey = u"SOFTWARE\\ZELP\\DRIVER\\SIGNINNAMES";
constexpr SettingItem kItemSignInName = SettingItem::wdmAuthenticationUserName;

// The sign-in name's record, with its kept value's name in name, while the
// printer authenticates; null otherwise.
ItemRecord* SignInRecord(SettingContext* ctx, WCHAR name[kHeldNameChars]) {
    // An authentication mode of 0 turns off both holding and taking the name.
    if (ctx == nullptr || ctx->settings == nullptr ||
        StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) == 0) {
        return nullptr;
    }
    ItemRecord* record = StgFindItem(ctx, kItemSignInName);
    return record != nullptr && HeldValueName(ctx, kItemSignInName, name) ? record : nullptr;
}

} // namespace

// Keeps the sign-in name as plain text. Unlike the password, a name that was emptied can remove
// the kept one, depending on who calls.
BOOL CfgHoldSignInName(SettingContext* ctx) {
    WCHAR name[kHeldNameChars];
    ItemRecord* record = SignInRecord(ctx, name);
    if (record == nullptr) {
        return FALSE;
    }
    WCHAR text[kTextChars] = {};
    StgGetItemText(ctx, record, text);
    text[kTextChars - 1] = 0;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, kSignInKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        return FALSE;
    }
    // Without a host callback an empty name leaves the kept one alone. When ctx->work is null this
    // test fails, and an empty name goes on to the deletion below.
    if (text[0] == 0 && ctx->work != nullptr && ctx->work->sheet.hostCallback == nullptr) {
        rc = ERROR_SUCCESS; // a caller without a sheet typed no name
    } else if (text[0] == 0) {
        rc = RegDeleteValueW(key, name);
        // Having nothing to delete already is the wanted state, so it counts as success.
        rc = rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    } else {
        // REG_SZ data includes its terminator: a 4-character name is written as 10 bytes.
        rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            (Length(text) + 1) * static_cast<DWORD>(sizeof(WCHAR)));
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CfgTakeHeldSignInName(SettingContext* ctx) {
    WCHAR name[kHeldNameChars];
    ItemRecord* record = SignInRecord(ctx, name);
    if (record == nullptr) {
        return FALSE;
    }
    WCHAR current[kTextChars] = {};
    StgGetItemText(ctx, record, current);
    if (current[0] != 0) {
        return FALSE; // the job's own (the job-control component's)
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSignInKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    WCHAR text[kTextChars] = {};
    DWORD type = 0;
    // Registry strings may be stored without a terminator. Offering 2046 of the 2048 bytes keeps
    // the last zeroed character as one.
    DWORD size = sizeof(text) - sizeof(WCHAR);
    const LSTATUS rc =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ || text[0] == 0) {
        return FALSE;
    }
    // Only a name the sign-in box takes reaches the job's line.
    const DWORD width = StgDescriptorSize(StgItemDescriptor(record));
    // The name must be printable ASCII without a double quote, and shorter than the width, which
    // leaves room for the terminator. With a width of 9, index 7 passes (8 < 9) and a ninth
    // character at index 8 is refused. One bad character rejects the whole name; nothing is cut.
    for (DWORD i = 0; text[i] != 0; ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E || text[i] == u'"' || i + 1 >= width) {
            return FALSE;
        }
    }
    StgSetItemText(ctx, record, text);
    return TRUE;
}

// TRUE only for types 1 and 3 with an empty password item. Type 2 gives FALSE, although
// CfgIsHeldPrintType counts it as held, and so does an item that has no record.
BOOL CfgHeldJobLacksPassword(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    const LONG_PTR type = StgGetItem(ctx, SettingItem::zdmPrnMethod);
    if (type != kPrintTypeLocked && type != kPrintTypeStored) {
        return FALSE;
    }
    ItemRecord* record =
        StgFindItem(ctx, type == kPrintTypeLocked ? kItemJobPassword : kItemStoredPassword);
    if (record == nullptr) {
        return FALSE;
    }
    WCHAR text[kTextChars] = {};
    StgGetItemText(ctx, record, text);
    const bool empty = text[0] == 0;
    std::memset(text, 0, sizeof(text));
    return empty ? TRUE : FALSE;
}

// The range takes in 1, 2 and 3, including the 2 that has no constant here.
BOOL CfgIsHeldPrintType(LONG_PTR type) {
    return type >= kPrintTypeLocked && type <= kPrintTypeStored ? TRUE : FALSE;
}

// Accepts 1 to 8 ASCII letters or digits, so "user1" passes while "user 1" and a 9-character name
// do not. Null leaves the count at 0 and is refused like an empty name.
BOOL CfgIsUsableUserId(const WCHAR* name) {
    std::size_t n = 0;
    for (; name != nullptr && name[n] != 0; ++n) {
        const WCHAR c = name[n];
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!letter && !(c >= u'0' && c <= u'9')) {
            return FALSE;
        }
    }
    return n >= 1 && n <= kUserIdChars ? TRUE : FALSE;
}

// Returns 0 when the job may go on, or ERROR_NO_SUCH_USER for a held type without a user id. It
// tests only for emptiness and does not apply CfgIsUsableUserId.
DWORD CfgHeldJobRefusal(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    if (!CfgIsHeldPrintType(StgGetItem(ctx, SettingItem::zdmPrnMethod))) {
        return 0;
    }
    ItemRecord* record = StgFindItem(ctx, kItemUserId);
    WCHAR user[kTextChars] = {};
    // A missing record leaves the text empty and so leads to the refusal.
    if (record != nullptr) {
        StgGetItemText(ctx, record, user);
    }
    return user[0] == 0 ? ERROR_NO_SUCH_USER : 0;
}

// Fills an empty password item from the user's held value. The value is not deleted afterwards, so
// later jobs can take it again.
BOOL CfgTakeHeldJobPassword(SettingContext* ctx) {
    WCHAR name[kHeldNameChars];
    ItemRecord* record = HeldPasswordRecord(ctx, name);
    if (record == nullptr) {
        return FALSE;
    }
    WCHAR current[kTextChars] = {};
    StgGetItemText(ctx, record, current);
    // A password already in the item wins over the held one.
    if (current[0] != 0) {
        std::memset(current, 0, sizeof(current));
        return FALSE;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kHeldKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    BYTE* bytes = static_cast<BYTE*>(LocalAlloc(LPTR, kMaxSealedBytes));
    if (bytes == nullptr) {
        RegCloseKey(key);
        return FALSE;
    }
    DWORD type = 0;
    DWORD size = kMaxSealedBytes;
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, bytes, &size);
    RegCloseKey(key);
    BOOL result = FALSE;
    bool reseal = false;
    if (rc == ERROR_SUCCESS && type == REG_BINARY && size <= kMaxSealedBytes) {
        result = UnsealIntoItem(ctx, record, name, bytes, size, &reseal);
    }
    LocalFree(bytes);
    // A password an older version sealed with the machine's secret is
    // sealed again with the user's own, in place of the older value.
    if (result && reseal) {
        // This works because the unseal has just put the clear text into the item, which
        // CfgHoldJobPassword reads back and stores under the same name. Its result is ignored: if
        // it fails, the password is still in the item for this job.
        CfgHoldJobPassword(ctx);
    }
    return result;
}
