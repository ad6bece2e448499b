// The limits of a custom size by tray and feed direction, the shown size
// edits of the input page and the exact-inch pair that follows them.
#include "modules/custom_size.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_printer_info.h"
#include "description/desc_image.h"
#include "description/node_queries.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"

#include <cstdint>
#include <optional>
#include <span>

namespace {

constexpr SettingItem kPaperTrayItem = SettingItem::zdmPaperFreeSizeTray,
                      kPaperDirectionItem = SettingItem::zdmPaperFreeSizeOrient;
constexpr SettingItem kPrintTrayItem = SettingItem::zdmPrintFreeSizeTray,
                      kPrintDirectionItem = SettingItem::zdmPrintFreeSizeOrient;
constexpr SettingItem kSlotTrayItem = SettingItem::wdmFreeSizeTray,
                      kSlotDirectionItem = SettingItem::wdmFreeSizeOrient;

// Length and width controls of the two size pages.
constexpr WORD kLengthControls[] = {2220, 2221, 2392, 2393, 2400, 2401,
                                    2682, 2683, 2684, 2685, 2686, 2687};
constexpr WORD kWidthControls[] = {2224, 2225, 2394, 2395, 2398, 2399,
                                   2689, 2690, 2691, 2692, 2693, 2694};

// No model has its own range table in this build.
constexpr FmModelFreeSizeTable kModelFreeSizeTables[] = {{0, nullptr}};

// 1 length, 0 width, -1 neither.
int Dimension(const ControlRecord* control) {
    if (FmIsOneOf(kLengthControls, control->controlId)) {
        return 1;
    }
    if (FmIsOneOf(kWidthControls, control->controlId)) {
        return 0;
    }
    return -1;
}

BOOL RangeOnPage(SettingContext* ctx, std::optional<UiPage> page, const ControlRecord* control,
                 INT* maximum, INT* minimum) {
    if (ctx == nullptr || control == nullptr) {
        return FALSE;
    }
    // The tray and direction the page's size is for.
    struct SizeItems {
        SettingItem tray;
        SettingItem direction;
    };
    SizeItems items{kSlotTrayItem, kSlotDirectionItem};
    if (page == kFmFreeSizeInputPage) {
        const bool paper = StgGetItem(ctx, kFmInputTypeItem) == 1;
        items = paper ? SizeItems{kPaperTrayItem, kPaperDirectionItem}
                      : SizeItems{kPrintTrayItem, kPrintDirectionItem};
    } else if (page != kFmFreeSizeListPage) {
        return FALSE;
    }
    const int dimension = Dimension(control);
    if (dimension < 0) {
        return FALSE;
    }
    return FmGetFreeSizeRange(ctx, static_cast<INT>(StgGetItem(ctx, items.tray)),
                              static_cast<INT>(StgGetItem(ctx, items.direction)), maximum, minimum,
                              dimension);
}

LONG Dots(SettingContext* ctx, DWORD display) {
    const DWORD dots = StgDisplayToItem(ctx, static_cast<LONG>(display));
    return dots > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<LONG>(dots);
}

bool NumericOf(const ControlRecord* control, NumericRecord* out) {
    return control != nullptr && control->ruleNode != nullptr &&
           DscNodeView{reinterpret_cast<const BYTE*>(control->ruleNode)}.numericRecord(out);
}

} // namespace

const FreeSizeRangeRow* FmFindModelFreeSizeTable(SettingContext* ctx,
                                                 const FmModelFreeSizeTable* list) {
    if (ctx == nullptr || list == nullptr || list[0].table == nullptr) {
        return nullptr;
    }
    const ModelSlot* slots = StgModelSlots(ctx);
    const auto* drivers = slots != nullptr
                              ? static_cast<const TableHeader<const SupportedDriverRow>*>(
                                    slots[kModelSlotSupportedDrivers].table)
                              : nullptr;
    const WCHAR* name = CfgGetDriverName(ctx);
    if (drivers == nullptr || drivers->first == nullptr || name == nullptr) {
        return nullptr;
    }
    for (WORD i = 1; i < drivers->count && i <= 16; ++i) {
        const WCHAR* listed = drivers->first[i].name;
        if (listed == nullptr || lstrcmpiW(listed, name) != 0) {
            continue;
        }
        const auto bit = static_cast<WORD>(1u << (i - 1));
        for (const FmModelFreeSizeTable* entry = list; entry->table != nullptr; ++entry) {
            if ((entry->modelMask & bit) != 0) {
                return entry->table;
            }
        }
        return nullptr;
    }
    return nullptr;
}

const FreeSizeRangeRow* FmGetModelFreeSizeTable(SettingContext* ctx) {
    return FmFindModelFreeSizeTable(ctx, kModelFreeSizeTables);
}

BOOL FmGetFreeSizeRange(SettingContext* ctx, INT tray, INT direction, INT* maximum, INT* minimum,
                        INT isLength) {
    if (ctx == nullptr) {
        return FALSE;
    }
    const FreeSizeRangeRow* row = FmGetModelFreeSizeTable(ctx);
    if (row == nullptr) {
        row = StgGetCustomSizeLimitTable();
    }
    for (; row->tray != 0; ++row) {
        if (row->tray == tray && row->direction == direction &&
            (row->platform == 2 || row->platform == 3)) {
            break;
        }
    }
    if (row->tray == 0) {
        return FALSE;
    }
    const bool metric = StgIsMetricDisplay(ctx) != FALSE;
    LONG high = 0;
    LONG low = 0;
    if (isLength != 0) {
        high = metric ? row->maxLengthMetric : row->maxLengthInch;
        low = metric ? row->minLengthMetric : row->minLengthInch;
    } else {
        high = metric ? row->maxWidthMetric : row->maxWidthInch;
        low = metric ? row->minWidthMetric : row->minWidthInch;
    }
    // Inward to whole display units.
    const DWORD highShown = StgItemToDisplay(ctx, high);
    if (high < Dots(ctx, highShown) && highShown > 0) {
        high = Dots(ctx, highShown - 1);
    }
    const DWORD lowShown = StgItemToDisplay(ctx, low);
    if (Dots(ctx, lowShown) < low) {
        low = Dots(ctx, lowShown + 1);
    }
    if (maximum != nullptr) {
        *maximum = high;
    }
    if (minimum != nullptr) {
        *minimum = low;
    }
    return TRUE;
}

BOOL FmGetFreeSizeControlRange(SettingContext* ctx, const ControlRecord* control, INT* maximum,
                               INT* minimum) {
    return ctx != nullptr
               ? RangeOnPage(ctx, UiPageFromNumber(ctx->pageId), control, maximum, minimum)
               : FALSE;
}

BOOL FmGetFreeSizePageRange(SettingContext* ctx, const PageRecord* page,
                            const ControlRecord* control, INT* maximum, INT* minimum) {
    return page != nullptr ? RangeOnPage(ctx, PageOf(*page), control, maximum, minimum) : FALSE;
}

BOOL FmGetFreeSizeRangeInUnits(SettingContext* ctx, const PageRecord* page,
                               const ControlRecord* control, LONG* minimum, LONG* maximum) {
    if (ctx == nullptr || control == nullptr) {
        return FALSE;
    }
    INT high = 0;
    INT low = 0;
    if (page != nullptr ? FmGetFreeSizePageRange(ctx, page, control, &high, &low)
                        : FmGetFreeSizeControlRange(ctx, control, &high, &low)) {
        if (minimum != nullptr) {
            *minimum = static_cast<LONG>(StgItemToDisplay(ctx, low));
        }
        if (maximum != nullptr) {
            *maximum = static_cast<LONG>(StgItemToDisplay(ctx, high));
        }
        return TRUE;
    }
    WORD label = 0;
    if (control->ruleNode == nullptr ||
        !DscGetNodeNumericRecord(control->ruleNode, &label, &low, &high)) {
        return FALSE;
    }
    StgDotsRangeToDisplay(ctx, low, high, minimum, maximum);
    return TRUE;
}

BOOL FmIsControlHidden(SettingContext*, const PageRecord* page, WORD controlId) {
    if (page == nullptr || page->controls == nullptr) {
        return TRUE;
    }
    for (SHORT i = 0; i < page->controlCount; ++i) {
        const ControlRecord& control = page->controls[i];
        if (control.controlId == controlId) {
            return (control.state & 0x0003) != 0 ? TRUE : FALSE;
        }
    }
    return TRUE;
}

ControlRecord* FmGetShownSizeEdit(SettingContext* ctx, const PageRecord* page, BOOL isLength) {
    if (page == nullptr || PageOf(*page) != kFmFreeSizeInputPage) {
        page = StgFindPage(FmPagesOf(ctx), kFmFreeSizeInputPage);
    }
    if (page == nullptr) {
        return nullptr;
    }
    for (WORD id : isLength ? kFmInputLengthEdits : kFmInputWidthEdits) {
        if (!FmIsControlHidden(ctx, page, id)) {
            std::span<const PageRecord> pages(FmPagesOf(ctx));
            return StgFindControl(pages, page, UiControlFromNumber(id));
        }
    }
    return nullptr;
}

BOOL FmIsSizeEditDefault(SettingContext* ctx, LONG value, BOOL isLength) {
    NumericRecord option{};
    if (!NumericOf(FmGetShownSizeEdit(ctx, nullptr, isLength), &option)) {
        return FALSE;
    }
    return option.defaultValue == value ? TRUE : FALSE;
}

BOOL FmIsInchCondition(SettingContext* ctx) {
    return ctx != nullptr && CfgIsCustomPaperInch(ctx) && StgGetItem(ctx, kFmInputTypeItem) == 1
               ? TRUE
               : FALSE;
}

namespace {

// The display value of a size kept within the edit's display range when
// the size itself lies within the node's range.
LONG ClampShown(SettingContext* ctx, const ControlRecord* edit, LONG_PTR size, LONG shown) {
    NumericRecord option{};
    LONG low = 0;
    LONG high = 0;
    if (!NumericOf(edit, &option) || !FmGetFreeSizeRangeInUnits(ctx, nullptr, edit, &low, &high)) {
        return shown;
    }
    if (size <= option.maximum && shown > high) {
        shown = high;
    }
    if (size >= option.minimum && shown < low) {
        shown = low;
    }
    return shown;
}

} // namespace

void FmSyncInchSize(SettingContext* ctx) {
    if (!FmIsInchCondition(ctx)) {
        return;
    }
    const LONG_PTR inchLength = StgGetItem(ctx, kFmInchLengthItem);
    const LONG_PTR inchWidth = StgGetItem(ctx, kFmInchWidthItem);
    const LONG_PTR length = StgGetItemOption(ctx, kFmPaperLengthItem);
    const LONG_PTR width = StgGetItemOption(ctx, kFmPaperWidthItem);
    const ControlRecord* lengthEdit = FmGetShownSizeEdit(ctx, nullptr, TRUE);
    const ControlRecord* widthEdit = FmGetShownSizeEdit(ctx, nullptr, FALSE);
    if (lengthEdit == nullptr || widthEdit == nullptr) {
        return;
    }
    const LONG shownLength =
        ClampShown(ctx, lengthEdit, length,
                   static_cast<LONG>(StgItemToDisplay(ctx, static_cast<LONG>(length))));
    const LONG shownWidth = ClampShown(
        ctx, widthEdit, width, static_cast<LONG>(StgItemToDisplay(ctx, static_cast<LONG>(width))));
    if (shownLength != inchLength) {
        StgSetItem(ctx, kFmInchLengthItem, shownLength);
    }
    if (shownWidth != inchWidth) {
        StgSetItem(ctx, kFmInchWidthItem, shownWidth);
    }
}

DWORD FmCurrentFreeSizeSlot(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    const INT slot = ctx->work->freeSizeCurrentSlot;
    return slot >= 0 && static_cast<DWORD>(slot) < kCfgFreeSizeSlots ? static_cast<DWORD>(slot) : 0;
}
