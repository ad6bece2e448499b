// The administrator lock of a control (see the header).
#include "description/control_lock.h"

#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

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
    const std::optional<SettingItem> lock = SettingItemFromNumber(control->lockItem);
    return lock && StgGetItem(ctx, *lock) != 0 ? TRUE : FALSE;
}
