// Least forms of the description, geometry and configuration calls (see the
// header), each overridable by a test hook.
#include "settings/pending_description_queries.h"

PendingHooks& StgPendingHooks() {
    static PendingHooks hooks{};
    return hooks;
}

const ItemNode* StgGetItemNode(SettingContext* ctx, DWORD symbol) {
    if (StgPendingHooks().itemNode != nullptr) {
        return StgPendingHooks().itemNode(ctx, symbol);
    }
    return nullptr;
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

const WCHAR* CfgGetModelIniPath(SettingContext* ctx) {
    if (StgPendingHooks().modelIniPath != nullptr) {
        return StgPendingHooks().modelIniPath(ctx);
    }
    return u"";
}

const WCHAR* CfgGetDriverName(SettingContext*) {
    return u"";
}

UINT CfgReadIniInt(const WCHAR* section, const WCHAR* key, INT defaultValue, const WCHAR* file) {
    if (StgPendingHooks().readIniInt != nullptr) {
        return StgPendingHooks().readIniInt(section, key, defaultValue, file);
    }
    return static_cast<UINT>(defaultValue);
}
