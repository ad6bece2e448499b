// Administrator lock predicates.
#include "settings/predicates_lock.h"
#include "settings/fm_events.h"

#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"

namespace {

BOOL IsOn(SettingContext* ctx, DWORD item) {
    return StgGetItemOfId(ctx, item) != 0 ? TRUE : FALSE;
}

} // namespace

BOOL StgHasAnyLock(SettingContext* ctx) {
    for (DWORD item = ItemId(kLockBitFirst); item <= ItemId(kLockBitLast); ++item) {
        if (IsOn(ctx, item)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL StgIsLockInfoOn(SettingContext* ctx) {
    return static_cast<BOOL>(StgGetItem(ctx, kLockInfoItem));
}

BOOL StgIsDefaultLocked(SettingContext* ctx) {
    return IsOn(ctx, 10418);
}
BOOL StgIsTrayLocked(SettingContext* ctx) {
    return IsOn(ctx, 10419);
}
BOOL StgIsMediaLocked(SettingContext* ctx) {
    return IsOn(ctx, 10420);
}
BOOL StgIsNupKindLocked(SettingContext* ctx) {
    return IsOn(ctx, 10421);
}
BOOL StgIsNupKindAllLocked(SettingContext* ctx) {
    return IsOn(ctx, 10422);
}
BOOL StgIsDuplexLocked(SettingContext* ctx) {
    return IsOn(ctx, 10423);
}
BOOL StgIsPrintTypeLocked(SettingContext* ctx) {
    return IsOn(ctx, 10424);
}
BOOL StgIsResolutionLocked(SettingContext* ctx) {
    return IsOn(ctx, 10425);
}
BOOL StgIsColorLocked(SettingContext* ctx) {
    return IsOn(ctx, 10426);
}

BOOL StgIsControlLocked(SettingContext* ctx, const ControlRecord* control) {
    if (control == nullptr || !StgIsFeatureLevelOn(ctx, 2, nullptr) ||
        control->lockMessageId == 0) {
        return FALSE;
    }
    if (const ExclusiveRecord* record = DscGetNodeExclusive(control->ruleNode)) {
        const OptionRuleRecord* rule = DscFindOptionRule(record, control->controlId);
        if (rule != nullptr && DscOptionRuleHasThirdCode(rule)) {
            return DscIsOptionThirdCondition(control->ruleNode, control->controlId, ctx) != 0
                       ? TRUE
                       : FALSE;
        }
        if (DscExclusiveHasThirdCode(record)) {
            return DscEvalThirdCondition(record, 0, ctx) != 0 ? TRUE : FALSE;
        }
    }
    return control->lockItem != 0 && IsOn(ctx, control->lockItem) ? TRUE : FALSE;
}
