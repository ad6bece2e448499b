// One row per status item with handlers, grouped by family; each family's
// handlers live in its own api_status_<family>.cpp.
#include "api/api_status_handlers.h"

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
