// Region rules and paper dependents.
#include "settings/paper_rules.h"

#include "config/cfg_custom_size_list.h"
#include "modules/fm_table.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"
#include "settings/predicates_paper.h"
#include "settings/units.h"

namespace {

constexpr DWORD kSourcePaperItem = ItemId(SettingItem::dmPaperSize);
constexpr DWORD kSrcLengthItem = ItemId(SettingItem::zdmSrcPaperLengthDot);
constexpr DWORD kSrcWidthItem = ItemId(SettingItem::zdmSrcPaperWidthDot);
constexpr DWORD kOutPaperItem = ItemId(SettingItem::zdmOutPaperSize);
constexpr DWORD kDstLengthItem = ItemId(SettingItem::zdmDstPaperLengthDot);
constexpr DWORD kDstWidthItem = ItemId(SettingItem::zdmDstPaperWidthDot);
constexpr DWORD kScaleSelectItem = ItemId(SettingItem::zdmFuncSelectScale);
constexpr DWORD kScaleTypeItem = ItemId(SettingItem::zdmScaleType);
constexpr DWORD kScaleHItem = ItemId(SettingItem::zdmScaleH);
constexpr DWORD kScaleVItem = ItemId(SettingItem::zdmScaleV);
constexpr DWORD kPrnMethodItem = ItemId(SettingItem::zdmPrnMethod);
constexpr DWORD kDriverTypeItem = ItemId(SettingItem::zdmDriverType);
constexpr DWORD kLocaleItem = ItemId(SettingItem::zdmLocaleID);
constexpr DWORD kHiddenFunc16Item = ItemId(SettingItem::zdmHiddenFunc16);
constexpr DWORD kFrontFuncItem = ItemId(SettingItem::zdmFrontFunc);
constexpr DWORD kA4FitItem = ItemId(SettingItem::zdmExtOutput2A4Fit);

constexpr LONG_PTR kScaleFitToPaper = 2;
constexpr DWORD kFirstCustomSlotPaper = 384;
constexpr DWORD kLastCustomSlotPaper = 393;

DWORD Item(SettingContext* ctx, DWORD id) {
    return static_cast<DWORD>(StgGetItem(ctx, id));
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
    StgSetItemOption(ctx, kScaleHItem, zoom);
    StgSetItemOption(ctx, kScaleVItem, zoom);
}

} // namespace

BOOL StgIsInchRegion(SettingContext* ctx) {
    const bool inch = Item(ctx, kDriverTypeItem) != 0 && Item(ctx, kLocaleItem) != 0;
    return (Item(ctx, kHiddenFunc16Item) == 1 ? !inch : inch) ? TRUE : FALSE;
}

DWORD StgGetRegionalDefaultPaper(SettingContext* ctx) {
    // The print-type module answers class 1; without modules the same class
    // applies.
    FmAnswerArgs sizeClass{1};
    FmRaiseModuleEvent(ctx, kEventRegionalSizeClass, &sizeClass);
    const bool inch = StgIsInchRegion(ctx) != 0;
    if (sizeClass.result == 1) {
        return inch ? kPaperLetter : kPaperA4;
    }
    return inch ? kPaperTabloid : kPaperA3;
}

BOOL StgNeedsRegionalPaperSwap(SettingContext* ctx) {
    const DWORD out = Item(ctx, kOutPaperItem);
    if ((Item(ctx, kFrontFuncItem) & 0x8u) == 0 || Item(ctx, kA4FitItem) == 0 ||
        out < kOutPaperSameAsSource || out > kOutPaperRegionalLast) {
        return FALSE;
    }
    const DWORD method = Item(ctx, kPrnMethodItem);
    if (method == 5 || method == 7) {
        return FALSE;
    }
    if (Item(ctx, kScaleSelectItem) != 0 && Item(ctx, kScaleTypeItem) != kScaleFitToPaper) {
        return FALSE;
    }
    const DWORD source = Item(ctx, kSourcePaperItem);
    if (StgGetRegionalDefaultPaper(ctx) == source) {
        return FALSE;
    }
    return StgIsRegionalPaper(ctx, source);
}

DWORD StgGetEffectivePaper(SettingContext* ctx) {
    const DWORD out = Item(ctx, kOutPaperItem);
    if (out == kOutPaperSameAsSource) {
        return StgNeedsRegionalPaperSwap(ctx) ? StgGetRegionalDefaultPaper(ctx)
                                              : Item(ctx, kSourcePaperItem);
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
        StgComputeSourceGeometry(Item(ctx, kSourcePaperItem), kSourcePaperItem, ctx, block);
        const DWORD out = Item(ctx, kOutPaperItem);
        StgComputeOutputGeometry(IsRegionalChoice(out) ? StgGetRegionalDefaultPaper(ctx) : out,
                                 kOutPaperItem, ctx, block);
        const bool fit =
            Item(ctx, kScaleSelectItem) == 1 && StgGetItem(ctx, kScaleTypeItem) == kScaleFitToPaper;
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
                   (Item(ctx, kScaleSelectItem) == 0 ||
                    StgGetItem(ctx, kScaleTypeItem) == kScaleFitToPaper)) {
            SetZoom(ctx, 100);
        }
        return;
    }
    case kSourceCustomSizeChanged:
        LoadCustomSize(ctx, Item(ctx, kSourcePaperItem));
        return;
    case kOutputCustomSizeChanged:
        LoadCustomSize(ctx, Item(ctx, kOutPaperItem));
        return;
    default:
        return;
    }
}
