// Stand-in until the layout and finishing items with an on/off switch land:
// whether a function can be switched on with a value, tried on the
// settings and undone.  The transacts run on the switch setting's node.
#include "api/api_devmode.h"
#include "api/api_status_fields.h"
#include "api/api_status_records.h"
#include "api/api_support.h"
#include "settings/devmode_merge.h"
#include "settings/item_access.h"
#include "settings/public_devmode.h"

BOOL ApiTrySwitchOn(SettingContext* ctx, DWORD item, WORD switchSetting, WORD setting,
                    DWORD value) {
    if (StgGetItem(ctx, switchSetting) != 0) {
        return TRUE;
    }
    void* saved = ApiSnapshotDevmode(ctx);
    if (saved == nullptr) {
        ApiSetStatusError(ctx, 100);
        return FALSE;
    }
    StgSetItem(ctx, switchSetting, 1);
    StgSetItem(ctx, setting, static_cast<LONG_PTR>(value));
    if (item == 15) {
        StgSyncPublicDuplex(StgGetSettingsBlock(ctx), ctx);
    }
    StgRunItemTransacts(ctx, switchSetting);
    StgSyncPublicDuplex(StgGetSettingsBlock(ctx), ctx);
    ApiMergeDevmode(ctx, nullptr, 0);
    const BOOL answer = StgGetItem(ctx, switchSetting) == 0
                            ? FALSE
                            : ApiStatusValueAllowed(ctx, setting, static_cast<LONG_PTR>(value));
    ApiRestoreDevmode(ctx, saved, TRUE);
    return answer;
}
