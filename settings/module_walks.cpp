// The feature modules' walks as the units beneath the modules reach them.
#include "settings/fm_events.h"

namespace {

StgModuleWalks installedWalks{};
constexpr INT kHighestFeatureLevel = 5;

} // namespace

void StgInstallModuleWalks(const StgModuleWalks& walks) {
    installedWalks = walks;
}

void StgRunModuleActions(SettingContext* ctx, WORD actionCode) {
    if (installedWalks.runActions != nullptr) {
        installedWalks.runActions(ctx, actionCode);
    }
}

void StgRaiseModuleEvent(SettingContext* ctx, DWORD event, void* argument) {
    if (installedWalks.raiseEvent != nullptr) {
        installedWalks.raiseEvent(ctx, event, argument);
    }
}

DWORD StgEvalModuleCondition(SettingContext* ctx, DWORD conditionId) {
    return installedWalks.evalCondition != nullptr ? installedWalks.evalCondition(ctx, conditionId)
                                                   : 0;
}

BOOL StgIsFeatureLevelOn(SettingContext*, INT level, void*) {
    return level >= 0 && level <= kHighestFeatureLevel ? TRUE : FALSE;
}
