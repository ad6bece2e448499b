// The rules' built-in actions and the paper's dependents.
#include "description/rule_actions.h"

#include "description/paper_geometry.h"
#include "settings/fm_events.h"
#include "settings/free_size_slots.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/paper_rules.h"
#include "settings/units.h"

namespace {

constexpr LONG_PTR kScaleFitToPaper = 2;

DWORD Item(SettingContext* ctx, SettingItem item) {
    return static_cast<DWORD>(StgGetItem(ctx, item));
}

bool IsRegionalChoice(DWORD paper) {
    return paper >= kOutPaperRegionalFirst && paper <= kOutPaperRegionalLast;
}

void LoadCustomSize(SettingContext* ctx, DWORD paper) {
    if (paper >= kStgFirstCustomPaper && paper <= kStgLastCustomPaper) {
        StgLoadFreeSize(ctx, static_cast<INT>(paper - kStgFirstCustomPaper));
    }
}

void SetZoom(SettingContext* ctx, LONG zoom) {
    StgSetItemOption(ctx, SettingItem::zdmScaleH, zoom);
    StgSetItemOption(ctx, SettingItem::zdmScaleV, zoom);
}

} // namespace

void UiRaiseAction(SettingContext* ctx, WORD code) {
    if (ctx == nullptr) {
        return;
    }
    switch (code) {
    case 1:
    case 3:
    case 4:
        StgUpdatePaperDependents(ctx, code);
        return;
    case 2:
        StgRaiseChangeFlags(ctx, 0x10000000);
        return;
    default:
        StgRunModuleActions(ctx, code);
        return;
    }
}

void StgUpdatePaperDependents(SettingContext* ctx, DWORD kind) {
    if (ctx == nullptr) {
        return;
    }
    switch (kind) {
    case kPaperChanged: {
        SettingsBlock* block = StgGetSettingsBlock(ctx);
        StgComputeSourceGeometry(Item(ctx, SettingItem::dmPaperSize), SettingItem::dmPaperSize, ctx,
                                 block);
        const DWORD out = Item(ctx, SettingItem::zdmOutPaperSize);
        StgComputeOutputGeometry(IsRegionalChoice(out) ? StgGetRegionalDefaultPaper(ctx) : out,
                                 SettingItem::zdmOutPaperSize, ctx, block);
        const bool fit = Item(ctx, SettingItem::zdmFuncSelectScale) == 1 &&
                         StgGetItem(ctx, SettingItem::zdmScaleType) == kScaleFitToPaper;
        if (IsRegionalChoice(out) || fit) {
            const auto srcLength =
                static_cast<LONG>(StgGetItemOption(ctx, SettingItem::zdmSrcPaperLengthDot));
            const auto srcWidth =
                static_cast<LONG>(StgGetItemOption(ctx, SettingItem::zdmSrcPaperWidthDot));
            // Without a source size there is no ratio: the zoom stays.
            if (srcLength == 0 || srcWidth == 0) {
                return;
            }
            const LONG byWidth = StgMulDiv(
                static_cast<LONG>(StgGetItemOption(ctx, SettingItem::zdmDstPaperWidthDot)), 100,
                srcWidth);
            const LONG byLength = StgMulDiv(
                static_cast<LONG>(StgGetItemOption(ctx, SettingItem::zdmDstPaperLengthDot)), 100,
                srcLength);
            SetZoom(ctx, byWidth < byLength ? byWidth : byLength);
        } else if (out == kOutPaperSameAsSource &&
                   (Item(ctx, SettingItem::zdmFuncSelectScale) == 0 ||
                    StgGetItem(ctx, SettingItem::zdmScaleType) == kScaleFitToPaper)) {
            SetZoom(ctx, 100);
        }
        return;
    }
    case kSourceCustomSizeChanged:
        LoadCustomSize(ctx, Item(ctx, SettingItem::dmPaperSize));
        return;
    case kOutputCustomSizeChanged:
        LoadCustomSize(ctx, Item(ctx, SettingItem::zdmOutPaperSize));
        return;
    default:
        return;
    }
}
