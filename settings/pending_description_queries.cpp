// Least forms of the description, geometry and configuration calls (see the
// header), each overridable by a test hook.
#include "settings/pending_description_queries.h"

PendingHooks& StgPendingHooks() {
    static PendingHooks hooks{};
    return hooks;
}

BOOL CfgLoadFreeSize(SettingContext* ctx, DWORD slot) {
    if (StgPendingHooks().loadFreeSize != nullptr) {
        return StgPendingHooks().loadFreeSize(ctx, slot);
    }
    return FALSE;
}
