// Field helpers of the status records: revisions, bounded text fields,
// text settings as ANSI, last errors and the caps queries of the handlers.
#include "api/api_status_layouts.h"

#include "api/api_caps.h"
#include "api/api_session.h"
#include "settings/item_access.h"
#include "settings/text_convert.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Gives the record handlers bounded text access, settings as ANSI text and caps lookups that go
// either through the session or straight to a handler. Setting texts pass through a temporary wide
// buffer in both directions. Caps lists are read in two calls, first for the count and then for
// the values, and ApiCapsListHolds searches the result.
DWORD ApiStatusFieldRevision(DWORD revision, DWORD level) {
    return revision == 0 || revision > level ? level : revision;
}

BOOL ApiStatusTextEnds(const char* field, std::size_t width) {
    // The search stops at width, so a field without a terminator is not read past its end.
    return std::memchr(field, 0, width) != nullptr ? TRUE : FALSE;
}

void ApiWriteStatusText(char* field, std::size_t width, const char* text) {
    // The field is cleared before the copy, so text must not point into it. With width 9, a text
    // of twelve characters keeps its first eight and the last byte stays 0.
    std::memset(field, 0, width);
    if (text != nullptr && width > 0) {
        std::memcpy(field, text, strnlen(text, width - 1));
    }
}

INT ApiGetSettingAnsi(SettingContext* ctx, DWORD setting, char* out, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The result is already an empty string if the item is missing or its text cannot be read.
    out[0] = 0;
    const ItemRecord* record = StgFindItem(ctx, setting);
    if (record == nullptr) {
        return 0;
    }
    // The item's value is at most its descriptor size in characters.
    std::vector<WCHAR> wide(StgDescriptorSize(StgItemDescriptor(record)) + 1, 0);
    if (StgGetItemText(ctx, record, wide.data()) == nullptr) {
        return 0;
    }
    StgWideToAnsi(out, wide.data(), static_cast<INT>(size));
    return static_cast<INT>(std::strlen(out));
}

void ApiSetSettingAnsi(SettingContext* ctx, DWORD setting, const char* text) {
    ItemRecord* record = StgFindItem(ctx, setting);
    if (record == nullptr) {
        return;
    }
    // A null text is stored as an empty one. The extra element holds the terminator.
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    std::vector<WCHAR> wide(length + 1, 0);
    StgAnsiToWide(wide.data(), text != nullptr ? text : "", static_cast<INT>(length + 1));
    StgSetItemText(ctx, record, wide.data());
}

void ApiSetStatusError(SettingContext* ctx, DWORD code) {
    if (const ApiSession* session = ApiFindSessionOfContext(ctx)) {
        ApiSetLastError(session->handle, code);
    }
}

INT ApiAskCapsCount(SettingContext* ctx, DWORD caps) {
    const ApiSession* session = ApiFindSessionOfContext(ctx);
    return session != nullptr ? ApiGetCaps(session->handle, caps, nullptr) : -1;
}

INT ApiCallCapsHandler(SettingContext* ctx, DWORD caps) {
    const ApiCapsHandler handler = ApiCapsHandlerFor(caps);
    return handler != nullptr ? handler(ctx, caps, nullptr) : -1;
}

INT ApiReadCapsList(SettingContext* ctx, DWORD caps, BOOL direct, std::unique_ptr<DWORD[]>* list) {
    const INT count = direct ? ApiCallCapsHandler(ctx, caps) : ApiAskCapsCount(ctx, caps);
    if (count <= 0) {
        return 0;
    }
    list->reset(new (std::nothrow) DWORD[static_cast<std::size_t>(count)]());
    if (*list == nullptr) {
        return -1;
    }
    // A positive count proves that the handler or session exists, since both count helpers return
    // -1 without it.
    const INT written = direct
                            ? ApiCapsHandlerFor(caps)(ctx, caps, list->get())
                            : ApiGetCaps(ApiFindSessionOfContext(ctx)->handle, caps, list->get());
    // The result is capped at the allocated count, so callers stay inside the array if the second
    // call reports more.
    return written <= 0 ? 0 : (written < count ? written : count);
}

INT ApiCapsListHolds(SettingContext* ctx, DWORD caps, DWORD value, BOOL direct) {
    std::unique_ptr<DWORD[]> list;
    const INT count = ApiReadCapsList(ctx, caps, direct, &list);
    // A count of -1 skips the loop and is returned as failure, distinct from 0 for a value not
    // found.
    for (INT i = 0; i < count; ++i) {
        if (list[i] == value) {
            return 1;
        }
    }
    return count < 0 ? -1 : 0;
}
