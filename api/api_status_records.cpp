// The revision tests, value check and shared verifiers of status items.
#include "api/api_status_records.h"

#include "api/api_session.h"
#include "settings/item_access.h"
#include "settings/item_validate.h"

const StatusRevisionRow* ApiFindRevisionRow(const StatusRevisionRow* rows, DWORD count,
                                            DWORD revision) {
    if (rows == nullptr || revision >= count) {
        return nullptr;
    }
    return &rows[revision];
}

BOOL ApiSetterRevisionKnown(const StatusRevisionRow* rows, DWORD count, DWORD revision) {
    const StatusRevisionRow* row = ApiFindRevisionRow(rows, count, revision);
    if (row == nullptr) {
        return FALSE;
    }
    return ApiGetVersion() >= static_cast<INT>(row->lowestVersion) ? TRUE : FALSE;
}

INT ApiGetterRevisionSize(SettingContext* ctx, const StatusRevisionRow* rows, DWORD count,
                          DWORD revision) {
    const StatusRevisionRow* row = ApiFindRevisionRow(rows, count, revision);
    if (row == nullptr || ApiGetVersion() < static_cast<INT>(row->lowestVersion)) {
        if (const ApiSession* session = ApiFindSessionOfContext(ctx)) {
            ApiSetLastError(session->handle, 6);
        }
        return -1;
    }
    return static_cast<INT>(row->size);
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
