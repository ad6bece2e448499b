// Least forms of the description, geometry and configuration calls (see the
// header), each overridable by a test hook.
#include "settings/pending_description_queries.h"

PendingHooks& StgPendingHooks() {
    static PendingHooks hooks{};
    return hooks;
}

void StgComputeSourceGeometry(DWORD paper, DWORD item, SettingContext* ctx, SettingsBlock* block) {
    if (StgPendingHooks().sourceGeometry != nullptr) {
        StgPendingHooks().sourceGeometry(paper, item, ctx, block);
    }
}

void StgComputeOutputGeometry(DWORD paper, DWORD item, SettingContext* ctx, SettingsBlock* block) {
    if (StgPendingHooks().outputGeometry != nullptr) {
        StgPendingHooks().outputGeometry(paper, item, ctx, block);
    }
}

BOOL CfgLoadFreeSize(SettingContext* ctx, DWORD slot) {
    if (StgPendingHooks().loadFreeSize != nullptr) {
        return StgPendingHooks().loadFreeSize(ctx, slot);
    }
    return FALSE;
}
