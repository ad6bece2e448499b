// The build's feature switches and the driver variant flags of a context.
#pragma once

#include "settings/setting_context.h"

// Switches 2, 6, 7 and 11 are on in this build, all others off.
BOOL StgIsBuildFeatureOn(DWORD switchNumber);
// Any bit of the mask set in the context's driver variant flags.
BOOL StgTestDriverVariantFlag(SettingContext* ctx, DWORD mask);
