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

WORD DscGetNodeTypeWord(const ItemNode* node) {
    if (StgPendingHooks().nodeTypeWord != nullptr) {
        return StgPendingHooks().nodeTypeWord(node);
    }
    return 0;
}

BOOL DscGetNodeNumericRecord(const ItemNode* node, WORD* unitLabel, INT* minimum, INT* maximum) {
    if (StgPendingHooks().nodeNumericRecord != nullptr) {
        return StgPendingHooks().nodeNumericRecord(node, unitLabel, minimum, maximum);
    }
    return FALSE;
}

const ExclusiveRecord* DscGetNodeExclusive(const ItemNode*) {
    return nullptr;
}

const OptionRuleRecord* DscFindOptionRule(const ExclusiveRecord*, WORD) {
    return nullptr;
}

BOOL DscExclusiveHasThirdCode(const ExclusiveRecord*) {
    return FALSE;
}

BOOL DscOptionRuleHasThirdCode(const OptionRuleRecord*) {
    return FALSE;
}

DWORD DscEvalThirdCondition(const ExclusiveRecord*, WORD, SettingContext*) {
    return 0;
}

DWORD DscIsOptionThirdCondition(const ItemNode*, WORD, SettingContext*) {
    return 0;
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
