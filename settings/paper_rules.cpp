// Region rules: the regional default paper and the effective output paper.
#include "settings/paper_rules.h"
#include "settings/fm_events.h"

#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"
#include "settings/predicates_paper.h"
#include "settings/units.h"

namespace {

constexpr LONG_PTR kScaleFitToPaper = 2;

DWORD Item(SettingContext* ctx, SettingItem item) {
    return static_cast<DWORD>(StgGetItem(ctx, item));
}

bool IsRegionalChoice(DWORD paper) {
    return paper >= kOutPaperRegionalFirst && paper <= kOutPaperRegionalLast;
}

} // namespace

BOOL StgIsInchRegion(SettingContext* ctx) {
    const bool inch =
        Item(ctx, SettingItem::zdmDriverType) != 0 && Item(ctx, SettingItem::zdmLocaleID) != 0;
    return (Item(ctx, SettingItem::zdmHiddenFunc16) == 1 ? !inch : inch) ? TRUE : FALSE;
}

DWORD StgGetRegionalDefaultPaper(SettingContext* ctx) {
    // The print-type module answers class 1; without modules the same class
    // applies.
    FmAnswerArgs sizeClass{1};
    StgRaiseModuleEvent(ctx, kEventRegionalSizeClass, &sizeClass);
    const bool inch = StgIsInchRegion(ctx) != 0;
    if (sizeClass.result == 1) {
        return inch ? kPaperLetter : kPaperA4;
    }
    return inch ? kPaperTabloid : kPaperA3;
}

BOOL StgNeedsRegionalPaperSwap(SettingContext* ctx) {
    const DWORD out = Item(ctx, SettingItem::zdmOutPaperSize);
    if ((Item(ctx, SettingItem::zdmFrontFunc) & 0x8u) == 0 ||
        Item(ctx, SettingItem::zdmExtOutput2A4Fit) == 0 || out < kOutPaperSameAsSource ||
        out > kOutPaperRegionalLast) {
        return FALSE;
    }
    const DWORD method = Item(ctx, SettingItem::zdmPrnMethod);
    if (method == 5 || method == 7) {
        return FALSE;
    }
    if (Item(ctx, SettingItem::zdmFuncSelectScale) != 0 &&
        Item(ctx, SettingItem::zdmScaleType) != kScaleFitToPaper) {
        return FALSE;
    }
    const DWORD source = Item(ctx, SettingItem::dmPaperSize);
    if (StgGetRegionalDefaultPaper(ctx) == source) {
        return FALSE;
    }
    return StgIsRegionalPaper(ctx, source);
}

DWORD StgGetEffectivePaper(SettingContext* ctx) {
    const DWORD out = Item(ctx, SettingItem::zdmOutPaperSize);
    if (out == kOutPaperSameAsSource) {
        return StgNeedsRegionalPaperSwap(ctx) ? StgGetRegionalDefaultPaper(ctx)
                                              : Item(ctx, SettingItem::dmPaperSize);
    }
    if (IsRegionalChoice(out)) {
        return StgGetRegionalDefaultPaper(ctx);
    }
    return out;
}
