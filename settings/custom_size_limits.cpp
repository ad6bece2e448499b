// The custom paper codes' slots, and the default custom-size limits: only
// the manual tray has its own; other trays take the range of their
// control's description node.
#include "settings/custom_size_limits.h"

#include "settings/setting_context.h" // kFreeSizeSlotCount

namespace {

struct PaperCodePair {
    WORD slot;
    WORD code;
};
constexpr PaperCodePair kPaperCodes[kFreeSizeSlotCount + 1] = {
    {0, 384}, {1, 385}, {2, 386}, {3, 387},  {4, 388},  {5, 389}, {6, 390},
    {7, 391}, {8, 392}, {9, 393}, {10, 256}, {11, 448}, {0, 0},
};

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

DWORD StgGetFreeSizeSlot(DWORD paperCode) {
    for (DWORD i = 0; i < kFreeSizeSlotCount; ++i) {
        if (kPaperCodes[i].code == paperCode) {
            return kPaperCodes[i].slot;
        }
    }
    return 0;
}

DWORD StgGetFreeSizePaperCode(DWORD slot, DWORD count) {
    for (DWORD i = 0; i < count && kPaperCodes[i].code != 0; ++i) {
        if (kPaperCodes[i].slot == slot) {
            return kPaperCodes[i].code;
        }
    }
    return 0;
}
