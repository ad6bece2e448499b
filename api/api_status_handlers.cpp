// One row per status item with handlers, grouped by family; each family's
// handlers live in its own api_status_<family>.cpp.
#include "api/api_status_handlers.h"
#include "api/api_status_records.h"

#include <array>

namespace {

constexpr StatusHandlerRow kRows[] = {
    // --- Records, plain items --------------------------------------------------------

    // --- Paper size, output size and rotation ---------------------------------------

    // --- Layout and finishing with an on/off switch ---------------------------------

    // --- Custom watermark ----------------------------------------------------------

    // --- Job type, user id and job actions -----------------------------------------

    // --- Settings file ---------------------------------------------------------------

    // --- Resolution, colour planes, colour mode and brightness ---------------------

    // --- Single settings -------------------------------------------------------------

    // --- Colour adjustment and print quality ---------------------------------------

    // --- Finishing and covers --------------------------------------------------------
    {51, ApiStatusFoldSet, ApiVerifySwitchKept, ApiStatusFoldGet},
    {58, ApiStatusManualTraySet, ApiStatusManualTrayVerify, ApiStatusManualTrayGet},
    {62, ApiStatusIndexRotationSet, ApiStatusIndexRotationVerify, ApiStatusIndexRotationGet},
    {64, ApiStatusCoverSet, ApiStatusCoverVerify, ApiStatusCoverGet},
    {65, ApiStatusCoverSet, ApiStatusCoverVerify, ApiStatusCoverGet},
    {68, ApiStatusEdgeCornerSet, ApiStatusEdgeCornerVerify, ApiStatusEdgeCornerGet},
    {69, ApiStatusMarginOverlapSet, ApiStatusMarginOverlapVerify, ApiStatusMarginOverlapGet},
    {70, ApiStatusCropsSet, ApiStatusCropsVerify, ApiStatusCropsGet},
    {71, ApiStatusCreepMarginSet, ApiStatusCreepMarginVerify, ApiStatusCreepMarginGet},
    {79, ApiStatusFoldingSet, ApiStatusFoldingVerify, ApiStatusFoldingGet},

    // --- Header and footer print, chapters -------------------------------------------
    {47, ApiStatusHeaderFooterSet, ApiStatusHeaderFooterVerify, ApiStatusHeaderFooterGet},
    {67, ApiStatusChapterSet, ApiStatusChapterVerify, ApiStatusChapterGet},

    // --- Presets and driver functions ------------------------------------------------
    {50, ApiStatusDriverFunctionSet, ApiStatusDriverFunctionVerify, ApiStatusDriverFunctionGet},
    {56, ApiStatusPresetSet, ApiStatusPresetVerify, ApiStatusPresetGet},

    // --- Anti-copy pattern -----------------------------------------------------------
    {55, ApiStatusCopyProtectSet, ApiStatusCopyProtectVerify, ApiStatusCopyProtectGet},

    // --- User authentication ---------------------------------------------------------
    {54, nullptr, nullptr, ApiStatusAuthModeGet},
    {59, ApiStatusUserAuthSet, ApiVerifyAlways, ApiStatusUserAuthGet},
    {60, ApiStatusNetworkKeySet, ApiStatusNetworkKeyVerify, ApiStatusNetworkKeyGet},

    // --- Tray information ------------------------------------------------------------
    {63, nullptr, nullptr, ApiStatusTrayInfoGet},

    {0, nullptr, nullptr, nullptr}, // ends the list; id 0 is no item
};

} // namespace

std::span<const StatusHandlerRow> ApiGetStatusHandlerRows() {
    return {kRows, std::size(kRows) - 1};
}
