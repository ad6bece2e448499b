#include "config/cfg_build_options.h"

#include "settings/build_switches.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"

namespace {
constexpr BYTE kBuildOptions[kCfgBuildOptionCount] = {1, 0, 0, 0, 0, 0, 0, 0};
constexpr DWORD kFunctionSwitch15 = 15;
} // namespace

void CfgSetDeviceItemValue(DWORD, SettingItem item, LONG_PTR value, SettingContext* ctx) {
    StgSetItem(ctx, item, value);
}

BOOL CfgIsOverrideFlagSet() {
    return FALSE;
}

LONG_PTR CfgGetCustomFuncItem(SettingContext* ctx, SettingItem item) {
    if (!ItemRunIndex(kCfgCustomFuncItems, item)) {
        return 0;
    }
    return StgGetItem(ctx, item);
}

BOOL CfgIsBuildOptionEnabled(DWORD option) {
    if (option < 1 || option > kCfgBuildOptionCount) {
        return FALSE;
    }
    return kBuildOptions[option - 1];
}

BOOL CfgIsFunctionBit15Set() {
    return StgIsBuildFeatureOn(kFunctionSwitch15);
}
