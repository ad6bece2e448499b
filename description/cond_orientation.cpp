// The print-sheet orientation condition.
#include "description/cond_orientation.h"

#include "description/cond_readers.h"

namespace {

// N-up types that turn the sheet: 2-up and the other odd layouts (1 to 18),
// and the two families of 129 to 130 and 161 to 164.
bool IsTurningNupType(DWORD type) {
    return (type >= 1 && type <= 18) || (type >= 129 && type <= 130) ||
           (type >= 161 && type <= 164);
}

constexpr DWORD kLastPlainDuplexType = 16; // above: the booklet types

} // namespace

BOOL DscCondPrintPaperOrient(SettingContext* ctx) {
    const bool portrait = (DscGetOrientation(ctx) & 0xFFFFu) == kDscPortrait;
    if (DscGetFuncSelectNup(ctx) == 1 && IsTurningNupType(DscGetNUPType(ctx))) {
        return portrait ? TRUE : FALSE;
    }
    if (DscGetFuncSelectDuplex(ctx) == 1 && DscGetDuplexType(ctx) > kLastPlainDuplexType) {
        return portrait ? TRUE : FALSE;
    }
    return portrait ? FALSE : TRUE;
}
