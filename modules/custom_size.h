// The custom paper size module: the limits of a custom size by tray and
// feed direction, the exact-inch pair (items 594 and 595) that keeps a size
// typed in inches, the conversion of the entered size when the display unit
// changes, the list of the ten named custom sizes (page 1017) and the
// custom size input (page 1041).
#pragma once

#include "platform/user/window.h"
#include "settings/custom_size_limits.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <cstddef>
#include <span>
#include <type_traits>

// Pages of the module.
constexpr UiPage kFmUnitPage = UiPage::ZPD_IDD_DIALOG_UNIT; // display-unit dialog
constexpr UiPage kFmFreeSizeListPage =
    UiPage::ZPD_IDD_DIALOG_FREESIZE; // the ten named custom sizes
constexpr UiPage kFmFreeSizeInputPage =
    UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT; // custom paper or print size input

// The custom paper's length and width, the exact-inch pair that follows
// them while the size is typed in inches, and which size page 1041 edits
// (1: the paper).
constexpr SettingItem kFmPaperLengthItem = SettingItem::zdmPaperFreeSizeLength;
constexpr SettingItem kFmPaperWidthItem = SettingItem::zdmPaperFreeSizeWidth;
constexpr SettingItem kFmInchLengthItem = SettingItem::zdmPaperINCHLength;
constexpr SettingItem kFmInchWidthItem = SettingItem::zdmPaperINCHWidth;
constexpr SettingItem kFmInputTypeItem = SettingItem::wdmInputFreeSizeType;

// The length and width edits of page 1041 (the unit and the precision
// choose the one that shows) and their spins.
constexpr WORD kFmInputLengthEdits[] = {2682, 2683, 2684};
constexpr WORD kFmInputWidthEdits[] = {2689, 2690, 2691};
constexpr WORD kFmInputLengthSpins[] = {2685, 2686, 2687};
constexpr WORD kFmInputWidthSpins[] = {2692, 2693, 2694};

// Stored tray and feed-direction values of the custom sizes.
constexpr SHORT kFmTrayManual = 4;
constexpr SHORT kFmDirectionLandscape = 1;
constexpr SHORT kFmDirectionPortrait = 2;

// One entry of the list of model range tables: the models whose
// supported-driver row (counted from 1) has its bit in the mask use the
// table.  A list ends with an entry without table.
struct FmModelFreeSizeTable {
    WORD modelMask;
    const FreeSizeRangeRow* table;
};

// The range of a custom size in the given tray and feed direction (length
// when isLength, else width) in 1/1200 inch, brought inward to whole
// display units; 0 when no range row applies.
BOOL FmGetFreeSizeRange(SettingContext* ctx, INT tray, INT direction, INT* maximum, INT* minimum,
                        INT isLength);
// The same for a length or width control of the current page (ctx->pageId);
// 0 for other controls and pages.
BOOL FmGetFreeSizeControlRange(SettingContext* ctx, const ControlRecord* control, INT* maximum,
                               INT* minimum);
// The same with the page given.
BOOL FmGetFreeSizePageRange(SettingContext* ctx, const PageRecord* page,
                            const ControlRecord* control, INT* maximum, INT* minimum);
// The range in display units on the page (the context's current page when
// page is null); without a range row, the range of the control's
// description node brought inward to whole display units.  0 when neither
// gives one.
BOOL FmGetFreeSizeRangeInUnits(SettingContext* ctx, const PageRecord* page,
                               const ControlRecord* control, LONG* minimum, LONG* maximum);
// The model's range table, or null for the default table.
const FreeSizeRangeRow* FmGetModelFreeSizeTable(SettingContext* ctx);
// The lookup behind it over a given list (ended by an entry without table).
const FreeSizeRangeRow* FmFindModelFreeSizeTable(SettingContext* ctx,
                                                 const FmModelFreeSizeTable* list);

// 1 when the page has no such control or it is hidden.
BOOL FmIsControlHidden(SettingContext* ctx, const PageRecord* page, WORD controlId);
// The first shown length (or width) edit of the input page (the context's
// page 1041 when page is null), null when none is shown.
ControlRecord* FmGetShownSizeEdit(SettingContext* ctx, const PageRecord* page, BOOL isLength);
// 1 when the value (1/1200 inch) is the default of the shown edit's node.
BOOL FmIsSizeEditDefault(SettingContext* ctx, LONG value, BOOL isLength);

// 1 when the custom paper is shown in inches and page 1041 edits the paper
// size: the condition under which items 594 and 595 are kept.
BOOL FmIsInchCondition(SettingContext* ctx);
// Re-derives items 594 and 595 from the paper size (under the condition).
void FmSyncInchSize(SettingContext* ctx);
// OK of the display-unit dialog: converts the entered custom paper size to
// the new unit.  Answers 0 so that the dialog's own handling goes on.
INT FmApplyUnitChange(SettingContext* ctx);
// The slot of page 1017 being edited.
DWORD FmCurrentFreeSizeSlot(SettingContext* ctx);

// 1 when the id is one of the ids.
template <typename Id, std::size_t N>
constexpr bool FmIsOneOf(const Id (&ids)[N], std::type_identity_t<Id> id) {
    for (const Id v : ids) {
        if (v == id) {
            return true;
        }
    }
    return false;
}
// The context's pages (none without a page table).
inline std::span<PageRecord> FmPagesOf(SettingContext* ctx) {
    if (ctx == nullptr || ctx->pages.first == nullptr) {
        return {};
    }
    return {ctx->pages.first, ctx->pages.count};
}

// The module's callbacks.
INT FmCustomSizeOnAction(SettingContext* ctx, WORD code, void* data);
INT FmCustomSizeOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
