// The job identity from the job-control component.
//
// The component is outside this system: every size it answers is held
// against the buffers given to it, every text is cut and terminated within
// its setting, and a failed call never leaves unread memory behind.
#include "graphics/gr_job_identity.h"

#include "config/cfg_job_control.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"
#include "platform/kernel/system_info.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/text_convert.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Value ids passed to the component; the loop in GrApplyJobIdentity also compares them with a
// row's valueId to pick out the user name and the password.
constexpr DWORD kAuthUserValue = 9;
constexpr DWORD kAuthPasswordValue = 10;
constexpr DWORD kNetworkKeyValue = 11;
// Counted without the terminator, as the check in GrApplyJobIdentity subtracts it first.
constexpr DWORD kAuthMaxChars = 128;
constexpr DWORD kCipherBufferBytes = 512;
constexpr DWORD kPasswordBufferBytes = 257;
// Room in bytes for 128 wide characters and their terminator: 129 * 2 = 258.
constexpr DWORD kIdentityTextBytes = 258;
// A component asking for more than this for one value is not believed.
constexpr DWORD kLargestAnswer = 64 * 1024;

// A zeroed block that is wiped before it is freed.
struct SecretBlock {
    // The trailing parentheses zero the block, and a failed allocation leaves bytes null instead
    // of throwing, so test bytes before using text() or wide().
    explicit SecretBlock(std::size_t n) : size(n), bytes(new (std::nothrow) BYTE[n]()) {}
    // The destructor body runs before the members are destroyed, so the wipe still reaches memory
    // that the unique_ptr frees afterwards.
    ~SecretBlock() {
        if (bytes) {
            GrWipe(bytes.get(), size);
        }
    }
    SecretBlock(const SecretBlock&) = delete;
    SecretBlock& operator=(const SecretBlock&) = delete;
    std::size_t size;
    std::unique_ptr<BYTE[]> bytes;
    char* text() { return reinterpret_cast<char*>(bytes.get()); }
    WCHAR* wide() { return reinterpret_cast<WCHAR*>(bytes.get()); }
};

// The row's buffer in bytes: twice the setting's width (0 without item).
DWORD RowBytes(SettingContext* ctx, const JobControlRequest& row) {
    const ItemRecord* record = row.item ? StgFindItem(ctx, *row.item) : nullptr;
    return record != nullptr ? 2 * StgDescriptorSize(StgItemDescriptor(record)) : 0;
}

// The table entry is optional. Callers pair (2, 0) before a group of queries with (0, 2) after it,
// and both halves must be reached on every path.
void BeginEnd(JobControlInterface* iface, void* session, DWORD begin, DWORD end) {
    if (iface->beginEnd != nullptr) {
        iface->beginEnd(session, begin, end);
    }
}

// The name of the user who prints the job: the spooler's, else the
// process's; empty when neither is known.
std::u16string JobUserName(HANDLE printer, DWORD jobId) {
    WCHAR name[257] = {};
    // The spooler's answer "UNKNOWN" counts as no name, so it falls through to the process's user
    // just as a failed query does.
    if (GrQueryJobUserName(printer, jobId, name, 257) && name[0] != 0 &&
        std::u16string_view(name) != u"UNKNOWN") {
        return name;
    }
    // In characters, terminator included. The name is emptied again because the spooler query may
    // have left text in it.
    DWORD size = 257;
    name[0] = 0;
    return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string();
}

bool HasJobUser(HANDLE printer, DWORD jobId) {
    return !JobUserName(printer, jobId).empty();
}

} // namespace

// Acts only while CfgHeldJobRefusal reports a reason. A name that CfgIsUsableUserId turns down
// leaves the setting as it was.
void GrSettleHeldJobUser(SettingContext* ctx, HANDLE printer, DWORD jobId) {
    if (CfgHeldJobRefusal(ctx) == 0) {
        return;
    }
    const std::u16string user = JobUserName(printer, jobId);
    ItemRecord* record = StgFindItem(ctx, SettingItem::zdmUserID);
    if (record != nullptr && CfgIsUsableUserId(user.c_str())) {
        StgSetItemText(ctx, record, user.c_str());
    }
}

void GrWipe(void* memory, std::size_t size) {
    // Writes through a volatile pointer have to be carried out; a plain memset just before a free
    // could be dropped as having no visible effect.
    volatile auto* p = static_cast<volatile BYTE*>(memory);
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

void GrWipeJobSecrets(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    for (const JobControlRequest& row : kJobControlRequests) {
        // Rows that are not secret or have no item yield a null record, which goes on to
        // StgItemStorage; that call has to answer null for it so the row is skipped.
        ItemRecord* record = row.secret && row.item ? StgFindItem(ctx, *row.item) : nullptr;
        BYTE* storage = StgItemStorage(ctx, record);
        if (storage != nullptr) {
            GrWipe(storage, StgDescriptorSize(StgItemDescriptor(record)));
        }
    }
}

// An unknown value id, a row without an item or an item missing from the context makes this a
// no-op.
void GrClearJobControlItem(SettingContext* ctx, DWORD valueId) {
    const JobControlRequest* row = CfgFindJobControlRequest(valueId);
    ItemRecord* record = row != nullptr && row->item ? StgFindItem(ctx, *row->item) : nullptr;
    if (record != nullptr) {
        StgWriteRaw(ctx, record, 0); // texts are zero-filled
    }
}

// Accepts 0x20 to 0x7F inclusive and also 0x08. The double quote is refused in the user name but
// allowed in the password. An empty text passes, so callers must rule that out themselves.
BOOL GrIsValidAuthenticationText(const char* text, DWORD valueId) {
    if (text == nullptr) {
        return FALSE;
    }
    for (const char* p = text; *p != 0; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == 0x08) {
            continue;
        }
        if (byte < 0x20 || byte > 0x7F || (valueId == kAuthUserValue && byte == '"')) {
            return FALSE;
        }
    }
    return TRUE;
}

// Asks the component twice, first for the size and then for the text, and narrows the result into
// output. bufferSize counts bytes of wide text, so output must hold bufferSize / 2 bytes: 258
// means 129 characters with the terminator. neededSize is written only on success.
BOOL GrFetchJobControlValue(JobControlInterface* iface, void* session, DWORD valueId, DWORD kind,
                            DWORD bufferSize, char* output, DWORD* neededSize) {
    // Done ahead of the argument checks so that the refusals below also leave an empty text.
    if (output != nullptr && bufferSize >= 2) {
        std::memset(output, 0, bufferSize / 2);
    }
    if (iface == nullptr || iface->getValue == nullptr || output == nullptr || bufferSize < 4) {
        return FALSE;
    }
    DWORD needed = 0;
    const DWORD asked = iface->getValue(session, valueId, kind, nullptr, 0, &needed);
    if ((asked != 0 && asked != ERROR_INSUFFICIENT_BUFFER) || needed == 0 ||
        needed > kLargestAnswer) {
        return FALSE;
    }
    // The larger of the two sizes, rounded up to even: needed 259 against a buffer of 258 gives
    // 260, and two spare bytes follow. Taking at least bufferSize keeps the forced terminator
    // below inside the block when the answer is short.
    const DWORD bytes = ((needed > bufferSize ? needed : bufferSize) + 1) & ~1u;
    SecretBlock text(bytes + 2);
    if (!text.bytes) {
        return FALSE;
    }
    DWORD again = 0;
    if (iface->getValue(session, valueId, kind, text.bytes.get(), needed, &again) != 0) {
        return FALSE; // a failed fetch stores nothing
    }
    // Only the row's bytes count; their last character ends the text.  An
    // empty text is no value (the component has none to report).
    text.wide()[bufferSize / 2 - 1] = 0;
    if (text.wide()[0] == 0) {
        return FALSE;
    }
    StgWideToAnsi(output, text.wide(), static_cast<INT>(bufferSize / 2));
    // The size before any cut, which lets the caller notice a text longer than its row.
    if (neededSize != nullptr) {
        *neededSize = needed;
    }
    return TRUE;
}

// Returns 0 on success, -1 for a refusal made here, or the component's own code. Unlike
// GrFetchJobControlValue it checks the value's attributes first, keeps the text wide and accepts
// an empty one. A usable buffer is emptied at the start, so it holds a terminated text on failure
// too.
LONG GrReadJobControlText(JobControlInterface* iface, DWORD valueId, DWORD bufferSize,
                          WCHAR* buffer, void* session) {
    if (buffer == nullptr || bufferSize < sizeof(WCHAR)) {
        return -1;
    }
    buffer[0] = 0;
    if (iface == nullptr || iface->getAttributes == nullptr || iface->getValue == nullptr) {
        return -1;
    }
    DWORD attributes = 0;
    const DWORD queried = iface->getAttributes(session, valueId, &attributes);
    if (queried != 0) {
        return static_cast<LONG>(queried);
    }
    if ((attributes & kJobAttrAvailable) == 0) {
        return -1;
    }
    DWORD needed = 0;
    const DWORD asked = iface->getValue(session, valueId, kJobValueText, nullptr, 0, &needed);
    if ((asked != 0 && asked != kJobValueUnknown) || needed == 0 || needed > kLargestAnswer) {
        return -1;
    }
    // At least bufferSize, because the copy below reads the caller's whole buffer length: an
    // answer of 20 bytes for a 512-byte buffer is followed by zeros from the block.
    const DWORD bytes = ((needed > bufferSize ? needed : bufferSize) + 1) & ~1u;
    SecretBlock text(bytes + 2);
    if (!text.bytes) {
        return -1;
    }
    DWORD again = 0;
    const DWORD result =
        iface->getValue(session, valueId, kJobValueText, text.bytes.get(), needed, &again);
    if (result == 0) {
        const DWORD chars = bufferSize / sizeof(WCHAR);
        std::memcpy(buffer, text.bytes.get(), chars * sizeof(WCHAR));
        // Cuts a longer text: a 258-byte buffer keeps at most 128 characters.
        buffer[chars - 1] = 0;
    }
    return static_cast<LONG>(result);
}

// Only bit 0 of the stored value counts; a value that cannot be read means not secure.
BOOL GrIsSecureAuthenticationMode(HANDLE printer) {
    DWORD mode = 0;
    return CfgGetPrinterData(printer, &mode, sizeof mode, u"AuthenticationSecureMode") &&
                   (mode & 1) != 0
               ? TRUE
               : FALSE;
}

// Hands the user name and network key to a cipher opened in keyed mode; any other mode needs no
// parameters and succeeds at once.
LONG GrSetCipherParameters(DWORD mode, JobControlCipherInterface* cipher,
                           JobControlInterface* iface, void* handle, void* session) {
    if (mode != kJobCipherKeyed) {
        return 0;
    }
    if (cipher->setParameter == nullptr) {
        return -1;
    }
    SecretBlock user(kIdentityTextBytes);
    SecretBlock key(kIdentityTextBytes);
    if (!user.bytes || !key.bytes) {
        return -1;
    }
    GrReadJobControlText(iface, kAuthUserValue, kIdentityTextBytes, user.wide(), session);
    GrReadJobControlText(iface, kNetworkKeyValue, kIdentityTextBytes, key.wide(), session);
    // The pair points into the two blocks, which are wiped and freed on return, so the pointers
    // are good only for the duration of the call.
    JobControlCipherIdentity pair{user.wide(), key.wide()};
    const DWORD result =
        cipher->setParameter(handle, kJobCipherIdentityParameter, &pair, sizeof pair);
    return result == 0 ? 0 : -1;
}

// Runs the transform once for the size and once for the data, and returns the length or -1. Output
// is written only on success and gets a terminator, so needed must be below capacity: with 512
// bytes, 511 fits and 512 is refused.
LONG GrTransformWithCipher(const void* input, DWORD inputLength, char* output, DWORD capacity,
                           JobControlCipherInterface* cipher, void* handle) {
    if (output == nullptr || capacity == 0 || cipher->transform == nullptr) {
        return -1;
    }
    DWORD needed = 0;
    if (cipher->transform(handle, input, inputLength, nullptr, 0, &needed) != 0 || needed == 0 ||
        needed >= capacity) {
        return -1;
    }
    SecretBlock result(needed + 1);
    if (!result.bytes) {
        return -1;
    }
    DWORD length = 0;
    // The length of the second answer is held against the first, as that is what the block and the
    // output were checked for.
    if (cipher->transform(handle, input, inputLength, result.bytes.get(), needed + 1, &length) !=
            0 ||
        length > needed) {
        return -1;
    }
    std::memcpy(output, result.bytes.get(), length);
    output[length] = 0;
    return static_cast<LONG>(length);
}

// Reads the password, narrows it into a, transforms it into b with the cipher for the printer's
// mode, then transforms b back into a with the final cipher. Returns 0 on success and nonzero
// otherwise, with output left zeroed on failure.
LONG GrDeriveAuthenticationPassword(HANDLE printer, char* output, DWORD outputSize,
                                    JobControlCipherInterface* cipher, JobControlInterface* iface,
                                    void* session) {
    if (output == nullptr || outputSize == 0) {
        return -1;
    }
    std::memset(output, 0, outputSize);
    if (cipher == nullptr || cipher->open == nullptr || cipher->close == nullptr) {
        return -1;
    }
    SecretBlock a(kCipherBufferBytes);
    SecretBlock b(kCipherBufferBytes);
    if (!a.bytes || !b.bytes) {
        return -1;
    }
    const DWORD mode = GrIsSecureAuthenticationMode(printer) ? kJobCipherKeyed : kJobCipherPlain;
    void* handle = nullptr;
    DWORD opened = cipher->open(mode, &handle);
    if (opened != 0) {
        return static_cast<LONG>(opened);
    }
    // From here until the handle is closed, each early return has to close it first.
    if (GrSetCipherParameters(mode, cipher, iface, handle, session) != 0) {
        cipher->close(handle);
        return -1;
    }
    const LONG read =
        GrReadJobControlText(iface, kAuthPasswordValue, kCipherBufferBytes, b.wide(), session);
    if (read != 0) {
        cipher->close(handle);
        return read;
    }
    StgWideToAnsi(a.text(), b.wide(), kCipherBufferBytes);
    // b becomes the output of the next step, which may be shorter than the wide password and would
    // leave its tail behind.
    GrWipe(b.bytes.get(), b.size);
    const LONG first =
        GrTransformWithCipher(a.bytes.get(), static_cast<DWORD>(std::strlen(a.text())), b.text(),
                              kCipherBufferBytes, cipher, handle);
    cipher->close(handle);
    if (first <= 0) {
        return -1;
    }
    handle = nullptr;
    opened = cipher->open(kJobCipherFinal, &handle);
    if (opened != 0) {
        return static_cast<LONG>(opened);
    }
    // a still holds the narrow password. It is wiped before reuse, and the input length comes from
    // first rather than strlen because the transformed bytes need not be text.
    GrWipe(a.bytes.get(), a.size);
    const LONG second = GrTransformWithCipher(b.bytes.get(), static_cast<DWORD>(first), a.text(),
                                              kCipherBufferBytes, cipher, handle);
    cipher->close(handle);
    // The encoded text must fit the output with its terminator.
    if (second <= 0 || static_cast<DWORD>(second) >= outputSize) {
        return -1;
    }
    std::memcpy(output, a.bytes.get(), static_cast<std::size_t>(second));
    output[second] = 0;
    return 0;
}

// Walks the request table and stores each value selected by mask. When the component manages
// authentication, the user name and password are taken together or not at all, which relies on the
// user row coming before the password row.
void GrApplyJobIdentity(SettingContext* ctx, HANDLE printer, JobControlInterface* iface,
                        JobControlCipherInterface* cipher, void* session, DWORD mask,
                        GrJobIdentityOutcome* outcome) {
    GrJobIdentityOutcome local{};
    // authRefused is only ever set here, not reset, so a caller must pass a cleared outcome; a
    // stale TRUE would clear both items at the end.
    GrJobIdentityOutcome& out = outcome != nullptr ? *outcome : local;
    bool managed = false;
    if (StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) != 0) {
        BeginEnd(iface, session, 2, 0);
        managed = (CfgQueryAuthManagedFlag(iface, session) & kJobAttrAuthManaged) != 0;
        BeginEnd(iface, session, 0, 2);
    }
    out.authManaged = managed ? TRUE : FALSE;
    if (managed) {
        // Opens the bracket around the whole loop. The loop leaves rows with continue, never with
        // return, so the closing call after it is reached.
        BeginEnd(iface, session, 2, 0);
    }
    bool userNameTaken = false;
    for (const JobControlRequest& row : kJobControlRequests) {
        if ((mask & row.maskBit) == 0 || !row.readable || !row.item) {
            continue;
        }
        const DWORD v = row.valueId;
        // Cleared before the fetch, so a failed fetch cannot leave an earlier user name in the
        // settings.
        if (managed && v == kAuthUserValue) {
            GrClearJobControlItem(ctx, kAuthUserValue);
        }
        if (managed && v == kAuthPasswordValue) {
            GrClearJobControlItem(ctx, kAuthPasswordValue);
            // A managed password is not even fetched unless this run stored a user name.
            if (!userNameTaken) {
                continue;
            }
        }
        const DWORD rowBytes = RowBytes(ctx, row);
        if (rowBytes < 4) {
            continue;
        }
        SecretBlock value(rowBytes / 2 + 1);
        if (!value.bytes) {
            continue;
        }
        DWORD needed = 0;
        const bool got = GrFetchJobControlValue(iface, session, v, kJobValueText, rowBytes,
                                                value.text(), &needed) != 0;
        if (!got) {
            continue;
        }
        if (managed && (v == kAuthUserValue || v == kAuthPasswordValue)) {
            // needed counts bytes with the terminator: 258 gives 128 and fits, 260 gives 129 and
            // does not. A needed of 1 wraps to a huge unsigned number and is refused as well.
            const bool fits = needed / 2 - 1 <= kAuthMaxChars;
            if (!fits || !GrIsValidAuthenticationText(value.text(), v)) {
                if (v == kAuthPasswordValue) {
                    GrClearJobControlItem(ctx, kAuthUserValue);
                }
                out.authRefused = TRUE;
                continue;
            }
        }
        // The fetched text only shows that a password exists and passes the checks; what is stored
        // comes from GrDeriveAuthenticationPassword, which reads the password again itself.
        if (v == kAuthPasswordValue) {
            SecretBlock encoded(kPasswordBufferBytes);
            ItemRecord* record = StgFindItem(ctx, SettingItem::wdmAuthenticationPassword);
            const DWORD width =
                record != nullptr ? StgDescriptorSize(StgItemDescriptor(record)) : 0;
            if (!encoded.bytes || width == 0) {
                continue;
            }
            // The item keeps its terminator: a longer encoding stores nothing.
            const DWORD room = width < kPasswordBufferBytes ? width : kPasswordBufferBytes;
            if (GrDeriveAuthenticationPassword(printer, encoded.text(), room, cipher, iface,
                                               session) != 0) {
                // A failed derivation still goes on to the write below, so the item ends up empty
                // instead of keeping an older password.
                std::memset(encoded.bytes.get(), 0, encoded.size);
            }
            // Sized to the item and zeroed, so the bytes past room are defined; room exceeds
            // neither this block nor encoded.
            SecretBlock stored(width);
            if (stored.bytes) {
                std::memcpy(stored.bytes.get(), encoded.bytes.get(), room);
                StgWriteRaw(ctx, record, reinterpret_cast<LONG_PTR>(stored.bytes.get()));
            }
            continue;
        }
        StgSetItem(ctx, *row.item, reinterpret_cast<LONG_PTR>(value.bytes.get()));
        if (v == kAuthUserValue && managed) {
            userNameTaken = true;
        }
    }
    if (managed) {
        BeginEnd(iface, session, 0, 2);
    }
    if (out.authRefused) {
        // Half-filled authentication is worse than none.
        GrClearJobControlItem(ctx, kAuthUserValue);
        GrClearJobControlItem(ctx, kAuthPasswordValue);
    }
}

// Loads the component, opens a session for the printer and lets GrApplyJobIdentity fill the
// settings. TRUE means that a session was opened and worked through, not that any value was
// stored; refusals are reported in outcome.
BOOL GrFetchJobIdentity(SettingContext* ctx, HANDLE printer, DWORD jobId, DWORD mask,
                        GrJobIdentityOutcome* outcome) {
    GrJobIdentityOutcome local{};
    GrJobIdentityOutcome& out = outcome != nullptr ? *outcome : local;
    out = {};
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgQueryPrinterInfo(printer, 2));
    if (info == nullptr) {
        return FALSE;
    }
    JobControlLibrary library{};
    CfgLoadJobControlLibrary(printer, &library);
    JCGetInterfaceProc get = library.get;
    JCDisposeInterfaceProc dispose = library.dispose;
    JobControlInterface* iface = nullptr;
    JobControlCipherInterface* cipher = nullptr;
    WORD version = 0;
    BOOL result = FALSE;
    // Both entry points are required before anything is acquired, so each table obtained can also
    // be given back.
    if (get != nullptr && dispose != nullptr &&
        CfgNegotiateJobControl(get, &iface, &version) == 0) {
        JobControlInterface* table = nullptr;
        if (get(kJobControlCipherVersion, &table) == 0 && table != nullptr) {
            // The cipher table comes through the same entry point and pointer type as the main
            // one, told apart by the version asked for; it is cast back for dispose.
            cipher = reinterpret_cast<JobControlCipherInterface*>(table);
        }
    }
    void* session = nullptr;
    // The order matters: open comes last, so no session starts without a cipher, a known user and
    // a close entry to end it.
    if (iface != nullptr && cipher != nullptr && HasJobUser(printer, jobId) &&
        iface->open != nullptr && iface->close != nullptr &&
        iface->open(info->pPrinterName != nullptr ? info->pPrinterName : u"", &session) == 0) {
        out.sessionOpened = TRUE;
        GrApplyJobIdentity(ctx, printer, iface, cipher, session, mask, &out);
        iface->close(session);
        result = TRUE;
    }
    // The session is already closed here. The tables go back before the library is released, since
    // dispose is the library's own function.
    if (dispose != nullptr) {
        if (iface != nullptr) {
            dispose(iface);
        }
        if (cipher != nullptr) {
            dispose(reinterpret_cast<JobControlInterface*>(cipher));
        }
    }
    CfgFreeJobControlLibrary(&library);
    DscFreeMemory(info);
    return result;
}

// FALSE only when authentication was refused. A printer without the component, or a session that
// did not open, still gives TRUE because the fetch result is not consulted.
BOOL GrLoadJobIdentity(SettingContext* ctx, HANDLE printer, DWORD jobId) {
    GrJobIdentityOutcome outcome{};
    GrFetchJobIdentity(ctx, printer, jobId, kGrJobIdentityMask, &outcome);
    return outcome.authRefused ? FALSE : TRUE;
}
