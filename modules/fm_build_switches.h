// The build's feature switches and the tests built on them.
#pragma once

#include "settings/setting_context.h"

// Switches 2, 6, 7 and 11 are on in this build, all others off.
BOOL FmIsBuildFeatureOn(DWORD switchNumber);
// The full configuration pull from a print server for switch 7 (on);
// 0 for any other switch or when the pull did not run.
BOOL FmPullServerConfigIfEnabled(DWORD switchNumber, SettingContext* ctx);
// Any bit of the mask set in the context's driver variant flags.
BOOL FmTestDriverVariantFlag(SettingContext* ctx, DWORD mask);
