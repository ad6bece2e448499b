// The print type and authentication module answers no action or event
// until it is built; its rule condition 1403 is whole.
#include "modules/fm_callbacks.h"

#include "settings/item_access.h"

namespace {
constexpr DWORD kCopiesBelowCycle = 1403;
constexpr DWORD kCopiesItem = 12;
constexpr DWORD kSeparationCycleItem = 411;
} // namespace

INT FmPrintTypeOnAction(SettingContext*, WORD, void*) {
    return 0;
}

INT FmPrintTypeOnEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}

DWORD FmEvalPrintTypeCondition(SettingContext* ctx, DWORD conditionId) {
    if (conditionId != kCopiesBelowCycle) {
        return 0;
    }
    const auto copies = static_cast<SHORT>(StgGetItem(ctx, kCopiesItem));
    const auto cycle = static_cast<SHORT>(StgGetItem(ctx, kSeparationCycleItem));
    return copies < cycle ? 1 : 0;
}
