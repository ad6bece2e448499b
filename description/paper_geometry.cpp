#include "description/paper_geometry.h"
#include "settings/fm_events.h"

#include "description/host_library.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "settings/custom_size_limits.h"
#include "settings/free_size_slots.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"
#include "settings/public_devmode.h"
#include "settings/settings_block_scope.h"
#include "settings/units.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr SettingItem kOrientationItem = kPublicOrientationItem;
constexpr SettingItem kPaperItem = kPublicPaperItem;
constexpr SettingItem kPaperLengthItem = kPublicPaperLengthItem;
constexpr SettingItem kPaperWidthItem = kPublicPaperWidthItem;
constexpr DWORD kSameAsSource = 1024;

struct PrintArea {
    RECT rect{};    // left, top, right, bottom in dots
    SIZE extents{}; // width (cx) and length (cy) in dots
    bool found = false;
};

// The printable area of the paper whose option value the record's map
// gives for the code, at the current resolution and orientation.
PrintArea AreaOf(SettingContext* ctx, const ItemRecord* record, DWORD paper) {
    PrintArea a;
    const LONG_PTR option = StgRawToOption(ctx, record, static_cast<LONG_PTR>(paper));
    a.found = DscGetPaperPrintArea(ctx, &a.rect, &a.extents, static_cast<WORD>(option)) != 0;
    return a;
}

// An extent less the two margins, never below 0.
DWORD Printable(DWORD extent, LONG margin) {
    const std::int64_t v =
        static_cast<std::int64_t>(extent) - 2 * static_cast<std::int64_t>(margin);
    return v > 0 ? static_cast<DWORD>(std::min<std::int64_t>(v, 0xFFFFFFFF)) : 0;
}

DWORD Nonnegative(LONG v) {
    return v > 0 ? static_cast<DWORD>(v) : 0;
}

// The source paper's extents in dots, its printable extents and the
// printable area's offsets.
void StoreSourceGeometry(SettingContext* ctx, DWORD lengthDots, DWORD widthDots,
                         const PrintArea& area) {
    StgSetItem(ctx, kGeomSrcLengthItem, lengthDots);
    StgSetItem(ctx, kGeomSrcWidthItem, widthDots);
    StgSetItem(ctx, kGeomSrcPrnLengthItem, Printable(lengthDots, area.rect.top));
    StgSetItem(ctx, kGeomSrcPrnWidthItem, Printable(widthDots, area.rect.left));
    StgSetItem(ctx, kGeomSrcXOffsetItem, area.rect.left);
    StgSetItem(ctx, kGeomSrcYOffsetItem, area.rect.top);
}

bool Landscape(SettingContext* ctx) {
    return StgGetItem(ctx, kPublicOrientationItem) == kStgLandscape;
}

// A custom length clamped into the model's limits.  The comparison is made
// in the display unit with the limits rounded inwards; a clamped value is
// the limit converted back from the display unit.
LONG ClampCustom(SettingContext* ctx, LONG value, DWORD minSlot, DWORD maxSlot) {
    const ModelSlot* model = StgModelSlots(ctx);
    const LONG minDots = model != nullptr ? static_cast<LONG>(model[minSlot].number) : 0;
    const LONG maxDots = model != nullptr ? static_cast<LONG>(model[maxSlot].number) : 0;
    LONG low = 0;
    LONG high = 0;
    StgDotsRangeToDisplay(ctx, minDots, maxDots, &low, &high);
    const auto shown = static_cast<LONG>(StgItemToDisplay(ctx, value));
    if (shown < low) {
        return static_cast<LONG>(StgDisplayToItem(ctx, low));
    }
    if (shown > high) {
        return static_cast<LONG>(StgDisplayToItem(ctx, high));
    }
    return value;
}

// The slot of a listed custom paper after a reload, with the user size of
// the code captured into it.
const FreeSizeSlot* CapturedSlot(SettingContext* ctx, DWORD paper, DWORD* slotOut) {
    StgReloadFreeSizes(ctx);
    const DWORD slot = StgGetFreeSizeSlot(paper);
    StgCaptureUserPaperSize(ctx, paper, slot);
    if (slotOut != nullptr) {
        *slotOut = slot;
    }
    return StgGetFreeSizeSlotRecord(ctx, slot);
}

void CustomSourceGeometry(SettingContext* ctx, DWORD paper, const PrintArea& area, bool oriented) {
    DWORD slot = 0;
    const FreeSizeSlot* record = CapturedSlot(ctx, paper, &slot);
    StgApplyFreeSizeSlotToSource(ctx, slot);
    const auto r = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmDstResolutionW));
    LONG length = record != nullptr ? record->length : 0;
    LONG width = record != nullptr ? record->width : 0;
    width = ClampCustom(ctx, width, kModelSlotCustomWidthMin, kModelSlotCustomWidthMax);
    length = ClampCustom(ctx, length, kModelSlotCustomLengthMin, kModelSlotCustomLengthMax);
    if (oriented && Landscape(ctx)) {
        std::swap(length, width);
    }
    const bool oversize = length > kGeomOversizeLimit || width > kGeomOversizeLimit;
    StgSetItem(ctx, kGeomOversizeItem, oversize ? 1 : 0);
    const DWORD lengthDots = StgRescale(Nonnegative(length), r);
    const DWORD widthDots = StgRescale(Nonnegative(width), r);
    StoreSourceGeometry(ctx, lengthDots, widthDots, area);
    if (oversize) {
        StgSetItem(ctx, kPublicPaperLengthItem, 0);
        StgSetItem(ctx, kPublicPaperWidthItem, 0);
        StgChangePublicFields(ctx, 0, kPublicSizeFields);
    } else {
        StgCustomSizeEvent event{ctx->settings, 0};
        StgRaiseModuleEvent(ctx, kEventCustomSizeUpdate, &event);
        if (event.handled == 0) {
            StgSetItem(ctx, kPublicPaperLengthItem,
                       StgDotsToDisplay(kUnitTenthMm, Nonnegative(length), 1200));
            StgSetItem(ctx, kPublicPaperWidthItem,
                       StgDotsToDisplay(kUnitTenthMm, Nonnegative(width), 1200));
        }
        StgChangePublicFields(ctx, kPublicSizeFields, 0);
    }
    StgChangePublicFields(ctx, DM_PAPERSIZE, 0);
}

void SourceGeometry(DWORD paper, SettingItem item, SettingContext* ctx, SettingsBlock* block,
                    bool oriented) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const PrintArea area = AreaOf(ctx, StgFindItem(ctx, item), paper);
    StgSetItem(ctx, kGeomOversizeItem, 0);
    if (StgIsListedCustomPaper(paper, ctx)) {
        // The graphics library always turns a custom size with the page.
        CustomSourceGeometry(ctx, paper, area, oriented || DscGetHostLibrary() == kDscHostGraphics);
        return;
    }
    if (!StgIsPaperSizeValue(paper, ctx) || !area.found) {
        return;
    }
    StgSetItem(ctx, kGeomSrcLengthItem, area.extents.cy);
    StgSetItem(ctx, kGeomSrcWidthItem, area.extents.cx);
    StgSetItem(ctx, kGeomSrcPrnLengthItem, area.rect.bottom - area.rect.top);
    StgSetItem(ctx, kGeomSrcPrnWidthItem, area.rect.right - area.rect.left);
    StgSetItem(ctx, kGeomSrcXOffsetItem, area.rect.left);
    StgSetItem(ctx, kGeomSrcYOffsetItem, area.rect.top);
    LONG width = 0;
    LONG length = 0;
    if (DscGetPaperOptionDimensions(ctx, &width, &length, item)) {
        StgSetItem(ctx, kPublicPaperLengthItem, length);
        StgSetItem(ctx, kPublicPaperWidthItem, width);
    }
    StgChangePublicFields(ctx, DM_PAPERSIZE, kPublicSizeFields);
}

void CopySourceToOutput(SettingContext* ctx) {
    constexpr SettingItemRun kSource{kGeomSrcLengthItem, kGeomSrcYOffsetItem};
    constexpr SettingItemRun kOutput{kGeomDstLengthItem, kGeomDstYOffsetItem};
    static_assert(ItemRunLength(kSource) == ItemRunLength(kOutput));
    for (int i = 0; i < ItemRunLength(kSource); ++i) {
        StgSetItem(ctx, *SettingItemAt(kOutput, i), StgGetItem(ctx, *SettingItemAt(kSource, i)));
    }
}

void OutputGeometry(DWORD paper, SettingItem item, SettingContext* ctx, SettingsBlock* block,
                    bool oriented) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const bool graphics = DscGetHostLibrary() == kDscHostGraphics;
    LONG width = 0;
    LONG length = 0;
    if (DscGetOutputPaperDimensions(ctx, &width, &length)) {
        StgSetItem(ctx, kGeomDstLengthMmItem, length);
        StgSetItem(ctx, kGeomDstWidthMmItem, width);
    }
    if (paper == kSameAsSource) {
        paper = static_cast<WORD>(StgGetItem(ctx, kPublicPaperItem));
        const bool custom = StgIsListedCustomPaper(paper, ctx) != 0;
        if (graphics) {
            // The graphics library prints the source page as it is.
            CopySourceToOutput(ctx);
            if (custom) {
                StgReloadFreeSizes(ctx);
                StgApplyFreeSizeSlotToSource(ctx, StgGetFreeSizeSlot(paper));
            }
            return;
        }
        if (custom) {
            CopySourceToOutput(ctx);
            return;
        }
    }
    // The item's own map when it knows the code, else the source paper's.
    ItemRecord* record = StgFindItem(ctx, item);
    if (!StgHasOptionForRaw(ctx, record, static_cast<LONG_PTR>(paper))) {
        record = StgFindItem(ctx, kPublicPaperItem);
    }
    const PrintArea area = AreaOf(ctx, record, paper);
    if (StgIsListedCustomPaper(paper, ctx)) {
        DWORD slot = 0;
        const FreeSizeSlot* s = CapturedSlot(ctx, paper, &slot);
        StgApplyFreeSizeSlot(ctx, slot);
        const auto rW = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmDstResolutionW));
        const auto rH = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmDstResolutionH));
        LONG l = s != nullptr ? s->length : 0;
        LONG w = s != nullptr ? s->width : 0;
        const bool turn =
            graphics ? s != nullptr && s->orientation == kStgLandscape : oriented && Landscape(ctx);
        if (turn) {
            std::swap(l, w);
        }
        const DWORD lengthDots = StgRescale(Nonnegative(l), rH);
        const DWORD widthDots = StgRescale(Nonnegative(w), rW);
        StgSetItem(ctx, kGeomDstLengthItem, lengthDots);
        StgSetItem(ctx, kGeomDstWidthItem, widthDots);
        StgSetItem(ctx, kGeomDstPrnLengthItem, Printable(lengthDots, area.rect.top));
        StgSetItem(ctx, kGeomDstPrnWidthItem, Printable(widthDots, area.rect.left));
    } else {
        if (!StgIsPaperSizeValue(paper, ctx) || !area.found) {
            return;
        }
        StgSetItem(ctx, kGeomDstLengthItem, area.extents.cy);
        StgSetItem(ctx, kGeomDstWidthItem, area.extents.cx);
        StgSetItem(ctx, kGeomDstPrnLengthItem, area.rect.bottom - area.rect.top);
        StgSetItem(ctx, kGeomDstPrnWidthItem, area.rect.right - area.rect.left);
    }
    StgSetItem(ctx, kGeomDstXOffsetItem, area.rect.left);
    StgSetItem(ctx, kGeomDstYOffsetItem, area.rect.top);
}

} // namespace

DWORD StgRescale(DWORD length, DWORD resolution) {
    const std::uint64_t r = resolution;
    const std::uint64_t v = r * (length / 1200) + r * (length % 1200) / 1200;
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(v);
}

void StgComputeSourceGeometry(DWORD paper, SettingItem item, SettingContext* ctx,
                              SettingsBlock* block) {
    if (StgPredicateQueryHooks().sourceGeometry != nullptr) {
        StgPredicateQueryHooks().sourceGeometry(paper, item, ctx, block);
        return;
    }
    SourceGeometry(paper, item, ctx, block, false);
}

void StgComputeSourceGeometryOriented(DWORD paper, SettingItem item, SettingContext* ctx,
                                      SettingsBlock* block) {
    SourceGeometry(paper, item, ctx, block, true);
}

void StgComputeOutputGeometry(DWORD paper, SettingItem item, SettingContext* ctx,
                              SettingsBlock* block) {
    if (StgPredicateQueryHooks().outputGeometry != nullptr) {
        StgPredicateQueryHooks().outputGeometry(paper, item, ctx, block);
        return;
    }
    OutputGeometry(paper, item, ctx, block, false);
}

void StgComputeOutputGeometryOriented(DWORD paper, SettingItem item, SettingContext* ctx,
                                      SettingsBlock* block) {
    OutputGeometry(paper, item, ctx, block, true);
}

void StgSetSourceGeometryFromPublic(SettingsBlock* block, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const auto quality = static_cast<LONG>(StgGetItem(ctx, kPublicPrintQualityItem));
    const DWORD r = Nonnegative(quality);
    const PrintArea area = AreaOf(ctx, StgFindItem(ctx, kPublicPaperItem), kStgUserPaper);
    const auto lengthTenths = static_cast<LONG>(StgGetItem(ctx, kPublicPaperLengthItem));
    const auto widthTenths = static_cast<LONG>(StgGetItem(ctx, kPublicPaperWidthItem));
    const DWORD lengthDots = StgDisplayToDots(kUnitTenthMm, Nonnegative(lengthTenths), r);
    const DWORD widthDots = StgDisplayToDots(kUnitTenthMm, Nonnegative(widthTenths), r);
    StoreSourceGeometry(ctx, lengthDots, widthDots, area);
}

INT StgGetCustomPaperTray(SettingContext* ctx, DWORD paper, DWORD mode) {
    if (ctx == nullptr || !StgIsCustomPaperId(static_cast<LONG_PTR>(paper), ctx)) {
        return 0;
    }
    const DWORD slot = StgGetFreeSizeSlot(paper);
    StgCaptureUserPaperSize(ctx, paper, slot);
    const FreeSizeSlot* record = StgGetFreeSizeSlotRecord(ctx, slot);
    const SHORT tray = record != nullptr ? record->tray : 0;
    if (mode == 0) {
        return tray;
    }
    if (mode == 1) {
        StgSetItem(ctx, kPublicDefaultSourceItem, tray);
        return 1;
    }
    return 0;
}
