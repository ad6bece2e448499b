// The walks of the module list: actions, events and the rule conditions.
#include "modules/fm_callbacks.h"
#include "modules/fm_table.h"

#include "settings/fm_events.h"

namespace {

// One hook serves every context. FmRaiseModuleEvent asks it before looking up the module list, so
// it also sees events of a context that has no list.
FmModuleEventHook moduleEventHook = nullptr;

constexpr DWORD kColourConditionFirst = 1291;
constexpr DWORD kColourConditionLast = 1306;
constexpr DWORD kPrintTypeConditionFirst = 1403;
constexpr DWORD kPrintTypeConditionLast = 1418;

} // namespace

// Installing the walks here lets the units beneath the modules reach the hook even before a first
// module list is created.
void FmSetModuleEventHook(FmModuleEventHook hook) {
    moduleEventHook = hook;
    FmInstallModuleWalks();
}

void FmInstallModuleWalks() {
    StgInstallModuleWalks({FmRunModuleActions, FmRaiseModuleEvent, FmEvalModuleCondition});
}

void FmRunModuleActions(SettingContext* ctx, WORD actionCode) {
    FeatureModuleList* list = FmGetModuleList(ctx);
    if (list == nullptr || list->records == nullptr) {
        return;
    }
    // Row order is priority: the first non-zero answer keeps the action from all later rows. The
    // list is read again after each callback, so a callback must not free it.
    for (INT i = 0; i < list->count; ++i) {
        const FeatureModuleRecord& record = list->records[i];
        if (record.onAction != nullptr && record.onAction(ctx, actionCode, record.data) != 0) {
            return;
        }
    }
}

void FmRaiseModuleEvent(SettingContext* ctx, DWORD event, void* argument) {
    if (moduleEventHook != nullptr && moduleEventHook(ctx, event, argument) != 0) {
        return;
    }
    FeatureModuleList* list = FmGetModuleList(ctx);
    if (list == nullptr || list->records == nullptr) {
        return;
    }
    for (INT i = 0; i < list->count; ++i) {
        const FeatureModuleRecord& record = list->records[i];
        if (record.onEvent != nullptr && record.onEvent(ctx, event, argument, record.data) != 0) {
            return;
        }
    }
}

DWORD FmEvalModuleCondition(SettingContext* ctx, DWORD conditionId) {
    // Both ends of a range belong to it: 1306 still goes to the colour profiles, while 1307 falls
    // through to 0. No module list is needed, since conditions take no data block.
    if (conditionId >= kColourConditionFirst && conditionId <= kColourConditionLast) {
        return FmEvalColorProfileCondition(ctx, conditionId);
    }
    if (conditionId >= kPrintTypeConditionFirst && conditionId <= kPrintTypeConditionLast) {
        return FmEvalPrintTypeCondition(ctx, conditionId);
    }
    return 0;
}
