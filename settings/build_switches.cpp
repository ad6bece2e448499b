// The build's feature switches.
#include "settings/build_switches.h"

namespace {

constexpr DWORD kFeatureSwitchWords[2] = {0x8C4, 0};

} // namespace

BOOL StgIsBuildFeatureOn(DWORD switchNumber) {
    if (switchNumber / 32 >= 2) {
        return FALSE;
    }
    return (kFeatureSwitchWords[switchNumber / 32] >> (switchNumber % 32)) & 1 ? TRUE : FALSE;
}

BOOL StgTestDriverVariantFlag(SettingContext* ctx, DWORD mask) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    return (ctx->work->driverVariantFlags & mask) != 0 ? TRUE : FALSE;
}
