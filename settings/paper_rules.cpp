// Region rules and paper dependents.
#include "settings/paper_rules.h"
#include "settings/fm_events.h"

#include "config/cfg_custom_size_list.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"
#include "settings/predicates_paper.h"
#include "settings/units.h"

namespace {

constexpr SettingItem kSourcePaperItem = SettingItem::dmPaperSize;
constexpr SettingItem kSrcLengthItem = SettingItem::zdmSrcPaperLengthDot;
constexpr SettingItem kSrcWidthItem = SettingItem::zdmSrcPaperWidthDot;
constexpr SettingItem kDstLengthItem = SettingItem::zdmDstPaperLengthDot;
constexpr SettingItem kDstWidthItem = SettingItem::zdmDstPaperWidthDot;
constexpr SettingItem kScaleSelectItem = SettingItem::zdmFuncSelectScale;
constexpr SettingItem kPrnMethodItem = SettingItem::zdmPrnMethod;
constexpr SettingItem kLocaleItem = SettingItem::zdmLocaleID;
constexpr SettingItem kHiddenFunc16Item = SettingItem::zdmHiddenFunc16;
constexpr SettingItem kFrontFuncItem = SettingItem::zdmFrontFunc;
constexpr SettingItem kA4FitItem = SettingItem::zdmExtOutput2A4Fit;

constexpr LONG_PTR kScaleFitToPaper = 2;
constexpr DWORD kFirstCustomSlotPaper = 384;
constexpr DWORD kLastCustomSlotPaper = 393;

DWORD Item(SettingContext* ctx, DWORD id) {
    return static_cast<DWORD>(StgGetItemOfId(ctx, id));
}

bool IsRegionalChoice(DWORD paper) {
    return paper >= kOutPaperRegionalFirst && paper <= kOutPaperRegionalLast;
}

void LoadCustomSize(SettingContext* ctx, DWORD paper) {
    if (paper >= kFirstCustomSlotPaper && paper <= kLastCustomSlotPaper) {
        CfgLoadFreeSize(ctx, static_cast<INT>(paper - kFirstCustomSlotPaper));
    }
}

void SetZoom(SettingContext* ctx, LONG zoom) {
    StgSetItemOption(ctx, SettingItem::zdmScaleH, zoom);
    StgSetItemOption(ctx, SettingItem::zdmScaleV, zoom);
}

} // namespace

BOOL StgIsInchRegion(SettingContext* ctx) {
    const bool inch =
        Item(ctx, ItemId(SettingItem::zdmDriverType)) != 0 && Item(ctx, ItemId(kLocaleItem)) != 0;
    return (Item(ctx, ItemId(kHiddenFunc16Item)) == 1 ? !inch : inch) ? TRUE : FALSE;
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
    const DWORD out = Item(ctx, ItemId(SettingItem::zdmOutPaperSize));
    if ((Item(ctx, ItemId(kFrontFuncItem)) & 0x8u) == 0 || Item(ctx, ItemId(kA4FitItem)) == 0 ||
        out < kOutPaperSameAsSource || out > kOutPaperRegionalLast) {
        return FALSE;
    }
    const DWORD method = Item(ctx, ItemId(kPrnMethodItem));
    if (method == 5 || method == 7) {
        return FALSE;
    }
    if (Item(ctx, ItemId(kScaleSelectItem)) != 0 &&
        Item(ctx, ItemId(SettingItem::zdmScaleType)) != kScaleFitToPaper) {
        return FALSE;
    }
    const DWORD source = Item(ctx, ItemId(kSourcePaperItem));
    if (StgGetRegionalDefaultPaper(ctx) == source) {
        return FALSE;
    }
    return StgIsRegionalPaper(ctx, source);
}

DWORD StgGetEffectivePaper(SettingContext* ctx) {
    const DWORD out = Item(ctx, ItemId(SettingItem::zdmOutPaperSize));
    if (out == kOutPaperSameAsSource) {
        return StgNeedsRegionalPaperSwap(ctx) ? StgGetRegionalDefaultPaper(ctx)
                                              : Item(ctx, ItemId(kSourcePaperItem));
    }
    if (IsRegionalChoice(out)) {
        return StgGetRegionalDefaultPaper(ctx);
    }
    return out;
}

void StgUpdatePaperDependents(SettingContext* ctx, DWORD kind) {
    if (ctx == nullptr) {
        return;
    }
    switch (kind) {
    case kPaperChanged: {
        SettingsBlock* block = StgGetSettingsBlock(ctx);
        StgComputeSourceGeometry(Item(ctx, ItemId(kSourcePaperItem)), ItemId(kSourcePaperItem), ctx,
                                 block);
        const DWORD out = Item(ctx, ItemId(SettingItem::zdmOutPaperSize));
        StgComputeOutputGeometry(IsRegionalChoice(out) ? StgGetRegionalDefaultPaper(ctx) : out,
                                 ItemId(SettingItem::zdmOutPaperSize), ctx, block);
        const bool fit = Item(ctx, ItemId(kScaleSelectItem)) == 1 &&
                         StgGetItem(ctx, SettingItem::zdmScaleType) == kScaleFitToPaper;
        if (IsRegionalChoice(out) || fit) {
            const auto srcLength = static_cast<LONG>(StgGetItemOption(ctx, kSrcLengthItem));
            const auto srcWidth = static_cast<LONG>(StgGetItemOption(ctx, kSrcWidthItem));
            // Without a source size there is no ratio: the zoom stays.
            if (srcLength == 0 || srcWidth == 0) {
                return;
            }
            const LONG byWidth =
                StgMulDiv(static_cast<LONG>(StgGetItemOption(ctx, kDstWidthItem)), 100, srcWidth);
            const LONG byLength =
                StgMulDiv(static_cast<LONG>(StgGetItemOption(ctx, kDstLengthItem)), 100, srcLength);
            SetZoom(ctx, byWidth < byLength ? byWidth : byLength);
        } else if (out == kOutPaperSameAsSource &&
                   (Item(ctx, ItemId(kScaleSelectItem)) == 0 ||
                    StgGetItem(ctx, SettingItem::zdmScaleType) == kScaleFitToPaper)) {
            SetZoom(ctx, 100);
        }
        return;
    }
    case kSourceCustomSizeChanged:
        LoadCustomSize(ctx, Item(ctx, ItemId(kSourcePaperItem)));
        return;
    case kOutputCustomSizeChanged:
        LoadCustomSize(ctx, Item(ctx, ItemId(SettingItem::zdmOutPaperSize)));
        return;
    default:
        return;
    }
}
