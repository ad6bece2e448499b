// One row per status item with handlers, grouped by family; each family's
// handlers live in its own api_status_<family>.cpp.
#include "api/api_status_handlers.h"
#include "api/api_status_items.h"

#include <array>

namespace {

constexpr StatusHandlerRow kRows[] = {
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

    // --- Job type, user id and job actions -----------------------------------------

    // --- Settings file ---------------------------------------------------------------

    // --- Resolution, colour planes, colour mode and brightness ---------------------

    // --- Single settings -------------------------------------------------------------

    // --- Colour adjustment and print quality ---------------------------------------

    // --- Finishing and covers --------------------------------------------------------

    // --- Header and footer print, chapters -------------------------------------------

    // --- Presets and driver functions ------------------------------------------------

    // --- Anti-copy pattern -----------------------------------------------------------

    // --- User authentication ---------------------------------------------------------

    // --- Tray information ------------------------------------------------------------

    {0, nullptr, nullptr, nullptr}, // ends the list; id 0 is no item
};

} // namespace

std::span<const StatusHandlerRow> ApiGetStatusHandlerRows() {
    return {kRows, std::size(kRows) - 1};
}
