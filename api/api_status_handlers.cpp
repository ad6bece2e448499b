// One row per status item with handlers, grouped by family; each family's
// handlers live in its own api_status_<family>.cpp.
#include "api/api_status_handlers.h"
#include "api/api_status_items.h"
#include "api/api_status_records.h"

#include <array>

namespace {

// Maps each status item id to the routines that set, verify and read it, in that order. Items that
// behave alike share routines, which receive the id and can branch on it, as the cover handlers do
// for 64 and 65. Items 54, 63 and 75 can only be read, so their first two pointers are null and
// must be tested before a call. Rows follow families, not ids (28 stands before 11, and 76 to 78
// among the single settings), so a search must not rely on sorted ids. An id appears once; a
// second row would make the result depend on the search direction.
constexpr StatusHandlerRow kHandlerRows[] = {
    // --- Records, plain items --------------------------------------------------------
    {2, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {3, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {4, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {5, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {6, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {9, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {22, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {23, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {24, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {25, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {27, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},
    {38, ApiSetPlainStatus, ApiVerifyPlainStatus, ApiGetPlainStatus},

    // --- Paper size, output size and rotation ---------------------------------------
    {7, ApiSetPaperSizeStatus, ApiVerifyPaperSizeStatus, ApiGetPaperSizeStatus},
    {8, ApiSetOutputSizeStatus, ApiVerifyOutputSizeStatus, ApiGetOutputSizeStatus},
    {28, ApiSetRotationStatus, ApiVerifyRotationStatus, ApiGetRotationStatus},

    // --- Layout and finishing with an on/off switch ---------------------------------
    {11, ApiSetSwitchStatus, ApiVerifySwitchStatus, ApiGetSwitchStatus},
    {12, ApiSetSwitchStatus, ApiVerifySwitchStatus, ApiGetSwitchStatus},
    {13, ApiSetSwitchStatus, ApiVerifySwitchStatus, ApiGetSwitchStatus},
    {14, ApiSetSwitchStatus, ApiVerifySwitchStatus, ApiGetSwitchStatus},
    {15, ApiSetSwitchStatus, ApiVerifySwitchKept, ApiGetSwitchStatus},
    {17, ApiSetSwitchStatus, ApiVerifyAlways, ApiGetSwitchStatus},
    {18, ApiSetSwitchStatus, ApiVerifySwitchKept, ApiGetSwitchStatus},
    {19, ApiSetSwitchStatus, ApiVerifySwitchStatus, ApiGetSwitchStatus},
    {20, ApiSetSwitchStatus, ApiVerifySwitchKept, ApiGetSwitchStatus},
    {21, ApiSetSwitchStatus, ApiVerifySwitchKept, ApiGetSwitchStatus},

    // --- Custom watermark ----------------------------------------------------------
    {16, ApiSetCustomWatermark, ApiVerifyAlways, ApiGetCustomWatermark},

    // --- Job type, user id and job actions -----------------------------------------
    {10, ApiSetJobType, ApiVerifyJobType, ApiGetJobType},
    {26, ApiSetUserId, ApiVerifyAlways, ApiGetUserId},
    {29, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},
    {30, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},
    {31, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},
    {32, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},
    {33, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},

    // --- Settings file ---------------------------------------------------------------
    {1, ApiSetSettingsFile, ApiVerifyAlways, ApiGetSettingsFile},

    // --- Resolution, colour planes, colour mode and brightness ---------------------
    {34, ApiSetResolution, ApiVerifyAlways, ApiGetResolution},
    {35, ApiSetColorPlanes, ApiVerifyColorPlanes, ApiGetColorPlanes},
    {39, ApiSetObjectAdjust, ApiVerifyObjectAdjust, ApiGetObjectAdjust},
    {40, ApiSetObjectAdjust, ApiVerifyObjectAdjust, ApiGetObjectAdjust},

    // --- Single settings -------------------------------------------------------------
    {45, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {48, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {49, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {52, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {53, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {57, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {61, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {66, ApiSetSingleSetting, ApiVerifyAlways, ApiGetSingleSetting},
    {72, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {73, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {74, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {75, nullptr, nullptr, ApiGetSingleSetting},
    {76, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},
    {77, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},
    {78, ApiSetJobAction, ApiVerifyJobAction, ApiGetJobAction},
    {257, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {263, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {265, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {266, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},
    {268, ApiSetSingleSetting, ApiVerifySingleSetting, ApiGetSingleSetting},

    // --- Colour adjustment and print quality ---------------------------------------
    {41, ApiSetObjectAdjust, ApiVerifyObjectAdjust, ApiGetObjectAdjust},
    {42, ApiSetObjectAdjust, ApiVerifyObjectAdjust, ApiGetObjectAdjust},
    {43, ApiSetColorBalance, ApiVerifyColorBalance, ApiGetColorBalance},
    {46, ApiSetObjectAdjust, ApiVerifyObjectAdjust, ApiGetObjectAdjust},
    {262, ApiSetQualityMacro, ApiVerifyQualityMacro, ApiGetQualityMacro},
    {264, ApiSetTonerSave, ApiVerifyTonerSave, ApiGetTonerSave},
    {267, ApiSetObjectAdjust, ApiVerifyObjectAdjust, ApiGetObjectAdjust},
    {269, ApiSetObjectAdjust, ApiVerifyObjectAdjust, ApiGetObjectAdjust},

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

// Hands out a view of the table without its closing row, so callers loop over real items and need
// no test for id 0. The subtraction relies on that row being there and being last: the table has
// 86 rows and the span covers 85, ending with item 63. If the closing row were removed, item 63
// would silently drop out; a row added after it would be cut off, and the empty row would show up
// in the span instead. New rows therefore go above it. The table has static storage, so the span
// stays valid while the program runs.
std::span<const StatusHandlerRow> ApiGetStatusHandlerRows() {
    return {kHandlerRows, std::size(kHandlerRows) - 1};
}
