// The revision tests, value check, shared verifiers and caps questions of
// status items.
#include "api/api_status_records.h"

#include "api/api_caps.h"
#include "api/api_session.h"
#include "description/item_validate.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The size of an ANSI text item (its terminator included); 0 for a missing
// item or one of another type.
DWORD AnsiItemSize(SettingContext* ctx, SettingItem setting) {
    // Callers rely on 0 meaning that there is no text to handle: reading then gives an empty text
    // and writing does nothing.
    const ItemRecord* record = StgFindItem(ctx, setting);
    if (record == nullptr || !StgIsAnsiType(StgDescriptorType(StgItemDescriptor(record)))) {
        return 0;
    }
    return StgDescriptorSize(StgItemDescriptor(record));
}

// The bytes of text, up to its terminator and at most room, that end on a
// whole character of the system code page (a double-byte character that
// does not fit is left out whole); no byte past room is read.
DWORD AnsiCut(const char* text, DWORD room) {
    DWORD n = 0;
    while (n < room && text[n] != 0) {
        // With room 3 and a text of "ab" followed by a double-byte character, the lead byte sits
        // at index 2, its second half would need index 3, and the result is 2. A lead byte
        // directly before the terminator counts as a single byte, so the scan never steps over the
        // end.
        if (IsDBCSLeadByte(static_cast<BYTE>(text[n]))) {
            if (n + 1 >= room) {
                break;
            }
            if (text[n + 1] != 0) {
                ++n;
            }
        }
        ++n;
    }
    return n;
}

} // namespace

const StatusRevisionRow* ApiFindRevisionRow(const StatusRevisionRow* rows, DWORD count,
                                            DWORD revision) {
    // The revision is used directly as the row index, so this bound is what keeps a caller's
    // number inside the table.
    if (rows == nullptr || revision >= count) {
        return nullptr;
    }
    return &rows[revision];
}

DWORD ApiRecordRevision(const StatusRevisionRow* rows, DWORD count, DWORD revision) {
    // A table with no row beyond {0, 0} has no level to fall back on, so the revision passes
    // through and the row lookup decides.
    if (rows == nullptr || count < 2) {
        return revision;
    }
    // With three rows, revisions 0, 2 and 7 all give 2, and 1 stays 1.
    return revision == 0 || revision >= count ? count - 1 : revision;
}

BOOL ApiSetterRevisionKnown(const StatusRevisionRow* rows, DWORD count, DWORD revision) {
    // Answered before any table lookup, so revision 0 is accepted even for an item without a
    // table.
    if (revision == 0) {
        return TRUE;
    }
    const StatusRevisionRow* row =
        ApiFindRevisionRow(rows, count, ApiRecordRevision(rows, count, revision));
    if (row == nullptr) {
        return FALSE;
    }
    return ApiGetVersion() >= static_cast<INT>(row->lowestVersion) ? TRUE : FALSE;
}

INT ApiGetterRevisionSize(SettingContext* ctx, const StatusRevisionRow* rows, DWORD count,
                          DWORD revision) {
    const StatusRevisionRow* row =
        ApiFindRevisionRow(rows, count, ApiRecordRevision(rows, count, revision));
    // The original revision is tested here, not the resolved one, because 0 has already been
    // turned into the last row. For the preset table, revision 0 gives 824 at every version, while
    // revision 2 at version 10 gives -1.
    if (row == nullptr ||
        (revision != 0 && ApiGetVersion() < static_cast<INT>(row->lowestVersion))) {
        ApiSetSessionError(ctx, kStatusErrRevision);
        return -1;
    }
    return static_cast<INT>(row->size);
}

void ApiSetSessionError(SettingContext* ctx, DWORD code) {
    if (const ApiSession* session = ApiFindSessionOfContext(ctx)) {
        ApiSetLastError(session->handle, code);
    }
}

// --- Setting values ----------------------------------------------------------------------

LONG_PTR ApiSignedStatusValue(DWORD value) {
    // The step through INT makes the sign carry over: 0xFFFFFFFF becomes -1, where a direct
    // conversion to a 64-bit LONG_PTR would give 4294967295.
    return static_cast<LONG_PTR>(static_cast<INT>(value));
}

DWORD ApiReadStatusSetting(SettingContext* ctx, SettingItem setting) {
    // Keeps the low 32 bits, the reverse of the sign extension, so a stored -1 reads back as
    // 0xFFFFFFFF.
    return static_cast<DWORD>(StgGetItem(ctx, setting));
}

void ApiWriteStatusSetting(SettingContext* ctx, SettingItem setting, DWORD value) {
    StgSetItem(ctx, setting, ApiSignedStatusValue(value));
}

BOOL ApiStatusValueAllowed(SettingContext* ctx, SettingItem setting, DWORD value) {
    return StgIsItemValueAllowed(setting, ApiSignedStatusValue(value), ctx) == 1 ? TRUE : FALSE;
}

// --- Text fields ---------------------------------------------------------------------------

DWORD ApiStatusTextLength(const char* field, DWORD width) {
    if (field == nullptr) {
        return 0;
    }
    // The search stops at width bytes, so a field without a terminator is never read past its end.
    // The result is then width itself, which the callers take as the sign of an unterminated text.
    const void* end = std::memchr(field, 0, width);
    return end != nullptr ? static_cast<DWORD>(static_cast<const char*>(end) - field) : width;
}

BOOL ApiStatusTextEnds(const char* field, DWORD width) {
    return field != nullptr && ApiStatusTextLength(field, width) < width ? TRUE : FALSE;
}

BOOL ApiReadStatusText(const char* field, DWORD width, char* out) {
    if (field == nullptr || out == nullptr || width == 0) {
        return FALSE;
    }
    const DWORD length = ApiStatusTextLength(field, width);
    if (length >= width) {
        out[0] = 0;
        return FALSE;
    }
    // The length is below width at this point, so the fill writes at least one zero byte and out
    // is terminated.
    std::memcpy(out, field, length);
    std::memset(out + length, 0, width - length);
    return TRUE;
}

void ApiWriteStatusText(char* field, DWORD width, const char* text) {
    if (width == 0) {
        return;
    }
    std::memset(field, 0, width);
    if (text != nullptr) {
        // The cut at width - 1 keeps the last byte of the cleared field as terminator. It counts
        // bytes and, unlike AnsiCut, does not look at double-byte characters.
        std::memcpy(field, text, ApiStatusTextLength(text, width - 1));
    }
}

// --- ANSI text settings ----------------------------------------------------------------------

INT ApiGetSettingAnsi(SettingContext* ctx, SettingItem setting, char* out, DWORD size) {
    if (out == nullptr || size == 0) {
        return 0;
    }
    std::memset(out, 0, size);
    const DWORD room = AnsiItemSize(ctx, setting);
    // The stored value is taken as an address only after the item has proved to be an ANSI text;
    // for a number setting the same value would not be a pointer.
    const auto* stored =
        room != 0 ? reinterpret_cast<const char*>(StgGetItem(ctx, setting)) : nullptr;
    if (stored == nullptr) {
        return 0;
    }
    // Limited both by the item, whose text need not be terminated within its size, and by out,
    // which keeps one byte for its terminator.
    const DWORD length = AnsiCut(stored, room < size - 1 ? room : size - 1);
    std::memcpy(out, stored, length);
    return static_cast<INT>(length);
}

void ApiSetSettingAnsi(SettingContext* ctx, SettingItem setting, const char* text) {
    const DWORD size = AnsiItemSize(ctx, setting);
    if (size == 0) {
        return;
    }
    // The buffer has the item's full size, not the text's length, so the bytes after a short text
    // are zeros. Cutting at size - 1 keeps the final zero.
    std::vector<char> value(size, 0);
    if (text != nullptr) {
        std::memcpy(value.data(), text, AnsiCut(text, size - 1));
    }
    StgSetItem(ctx, setting, reinterpret_cast<LONG_PTR>(value.data()));
}

BOOL ApiAnsiSettingEquals(SettingContext* ctx, SettingItem setting, const char* text) {
    const DWORD size = AnsiItemSize(ctx, setting);
    // One byte more than the item, so a text that fills it completely is compared whole. A missing
    // or non-ANSI item compares as an empty text and so equals an empty or null one.
    std::vector<char> stored(size + 1, 0);
    ApiGetSettingAnsi(ctx, setting, stored.data(), size + 1);
    return std::strcmp(stored.data(), text != nullptr ? text : "") == 0 ? TRUE : FALSE;
}

// --- Verifiers -------------------------------------------------------------------------------

INT ApiVerifyAlways(SettingContext*, DWORD, void*, BYTE*, DWORD) {
    return 1;
}

INT ApiVerifySwitchKept(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    // The setting to check comes from the item number, so one verifier serves every item that has
    // a switch setting. An item without one fails.
    const std::optional<SettingItem> setting =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    if (!setting || record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const StatusSwitchRecord*>(record);
    // Only switching on is checked. A request to switch off passes without a look at the setting.
    if (r->enabled == 0) {
        return 1;
    }
    return StgGetItem(ctx, *setting) != 0 ? 1 : -1;
}

// --- Caps questions ---------------------------------------------------------------------------

INT ApiAskSessionCaps(SettingContext* ctx, DWORD caps, void* buffer) {
    ApiSession* session = ApiFindSessionOfContext(ctx);
    if (session == nullptr) {
        return -1;
    }
    // The question may leave its own last error in the session, so the old one is put back
    // afterwards. A session without a state has nothing to keep.
    const DWORD saved = session->state != nullptr ? session->state->lastError : 0;
    const INT answer = ApiGetCaps(session->handle, caps, buffer);
    if (session->state != nullptr) {
        session->state->lastError = saved;
    }
    return answer;
}

BOOL ApiIsSessionCapsOffered(SettingContext* ctx, DWORD caps) {
    const INT answer = ApiAskSessionCaps(ctx, caps, nullptr);
    return answer != -1 && answer != 0 ? TRUE : FALSE;
}

INT ApiCallCapsHandler(SettingContext* ctx, DWORD caps, void* buffer) {
    const ApiCapsHandler handler = ApiCapsHandlerFor(caps);
    return handler != nullptr ? handler(ctx, caps, buffer) : -1;
}

INT ApiCapsListHolds(SettingContext* ctx, DWORD caps, DWORD value, BOOL direct) {
    // Both the count and the list go through the same route, so the array is sized by the handler
    // that fills it.
    const auto ask = [&](void* buffer) {
        return direct ? ApiCallCapsHandler(ctx, caps, buffer)
                      : ApiAskSessionCaps(ctx, caps, buffer);
    };
    const INT count = ask(nullptr);
    // An unavailable item (-1) and an empty list (0) both mean that the value is not held; -1 as a
    // result is kept for lack of memory.
    if (count <= 0) {
        return 0;
    }
    std::unique_ptr<DWORD[]> list(new (std::nothrow) DWORD[static_cast<std::size_t>(count)]());
    if (list == nullptr) {
        ApiSetSessionError(ctx, kStatusErrInternal);
        return -1;
    }
    const INT written = ask(list.get());
    // The second answer may differ from the first, so the scan stays within both the entries
    // written and the entries allocated.
    for (INT i = 0; i < written && i < count; ++i) {
        if (list[i] == value) {
            return 1;
        }
    }
    return 0;
}
