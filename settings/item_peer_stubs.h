// Functions of other modules that the item accessors and the built-in
// conditions call (see item_peer_stubs.cpp for the stand-ins used until
// those modules exist).
#pragma once

#include "description/cond_orientation.h"
#include "settings/setting_context.h"

// Resolution and quality follow each other: zdmDstResolutionH, dmPrintQuality
// and dmYResolution := zdmDstResolutionW; or dmYResolution, zdmDstResolutionW
// and zdmDstResolutionH := dmPrintQuality, then the balance macro.
void StgSyncQualityFromResolution(SettingsBlock* block, SettingContext* ctx);
void StgSyncResolutionFromQuality(SettingsBlock* block, SettingContext* ctx);
// Items 40 to 45 from the block's public user size.
void StgSetSourceGeometryFromPublic(SettingsBlock* block, SettingContext* ctx);
