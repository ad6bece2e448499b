// The default custom-size limits: only the manual tray has its own; other
// trays take the range of their control's description node.
#include "settings/custom_size_limits.h"

namespace {

// 28346 is 600 mm, 14408 305 mm, 14400 12 inch, 6600 5.5 inch (139.7 mm),
// 4724 100 mm.
constexpr FreeSizeRangeRow kDefaultLimits[] = {
    {3, 4, 1, 28346, 6600, 14408, 4724, 28346, 6600, 14400, 4724},
    {3, 4, 2, 14408, 6600, 14408, 6600, 14400, 6600, 14400, 6600},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

} // namespace

const FreeSizeRangeRow* StgGetCustomSizeLimitTable() {
    return kDefaultLimits;
}
