// The build's feature switches.
#include "modules/fm_build_switches.h"

#include "install/inst_pull.h"

namespace {

constexpr DWORD kFeatureSwitchWords[2] = {0x8C4, 0};
constexpr DWORD kFullPullSwitch = 7;

} // namespace

BOOL FmIsBuildFeatureOn(DWORD switchNumber) {
    if (switchNumber / 32 >= 2) {
        return FALSE;
    }
    return (kFeatureSwitchWords[switchNumber / 32] >> (switchNumber % 32)) & 1 ? TRUE : FALSE;
}

BOOL FmPullServerConfigIfEnabled(DWORD switchNumber, SettingContext* ctx) {
    // Switch 0 (the basic pull) is off in this build, so only the full
    // pull can run from here.
    if (switchNumber != kFullPullSwitch || !FmIsBuildFeatureOn(switchNumber)) {
        return FALSE;
    }
    return InstPullServerConfigFull(ctx);
}

BOOL FmTestDriverVariantFlag(SettingContext* ctx, DWORD mask) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    return (ctx->work->driverVariantFlags & mask) != 0 ? TRUE : FALSE;
}
