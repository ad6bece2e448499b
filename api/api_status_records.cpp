// The revision tests, value check, shared verifiers and caps questions of
// status items.
#include "api/api_status_records.h"

#include "api/api_session.h"
#include "description/desc_memory.h"
#include "settings/item_access.h"
#include "settings/item_validate.h"

namespace {

constexpr DWORD kNoMemory = 100;
constexpr DWORD kRevisionTooNew = 6;

} // namespace

const StatusRevisionRow* ApiFindRevisionRow(const StatusRevisionRow* rows, DWORD count,
                                            DWORD revision) {
    if (rows == nullptr || revision >= count) {
        return nullptr;
    }
    return &rows[revision];
}

DWORD ApiRecordRevision(const StatusRevisionRow* rows, DWORD count, DWORD revision) {
    if (rows == nullptr || count < 2) {
        return revision;
    }
    return revision == 0 || revision >= count ? count - 1 : revision;
}

BOOL ApiSetterRevisionKnown(const StatusRevisionRow* rows, DWORD count, DWORD revision) {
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
    if (row == nullptr ||
        (revision != 0 && ApiGetVersion() < static_cast<INT>(row->lowestVersion))) {
        ApiSetSessionError(ctx, kRevisionTooNew);
        return -1;
    }
    return static_cast<INT>(row->size);
}

void ApiSetSessionError(SettingContext* ctx, DWORD code) {
    if (const ApiSession* session = ApiFindSessionOfContext(ctx)) {
        ApiSetLastError(session->handle, code);
    }
}

BOOL ApiStatusValueAllowed(SettingContext* ctx, DWORD setting, LONG_PTR value) {
    return StgIsItemValueAllowed(setting, value, ctx) == 1 ? TRUE : FALSE;
}

INT ApiVerifyAlways(SettingContext*, DWORD, void*, BYTE*, DWORD) {
    return 1;
}

INT ApiVerifySwitchKept(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const WORD setting = ApiFindItemSwitchSetting(item, nullptr);
    if (setting == 0 || record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const StatusSwitchRecord*>(record);
    if (r->enabled == 0) {
        return 1;
    }
    return StgGetItem(ctx, setting) != 0 ? 1 : -1;
}

INT ApiAskSessionCaps(SettingContext* ctx, DWORD caps, void* buffer) {
    ApiSession* session = ApiFindSessionOfContext(ctx);
    if (session == nullptr) {
        return -1;
    }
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

INT ApiReadCapsList(SettingContext* ctx, ApiCapsHandler handler, DWORD caps, DWORD** list) {
    *list = nullptr;
    const INT count = handler != nullptr ? handler(ctx, caps, nullptr) : -1;
    if (count <= 0) {
        return count;
    }
    auto* values = static_cast<DWORD*>(DscAllocZeroed(static_cast<SIZE_T>(count) * sizeof(DWORD)));
    if (values == nullptr) {
        ApiSetSessionError(ctx, kNoMemory);
        return -2;
    }
    const INT written = handler(ctx, caps, values);
    if (written < 0) {
        DscFreeMemory(values);
        return written;
    }
    *list = values;
    return written < count ? written : count;
}
