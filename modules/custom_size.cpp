// The custom-size module's actions and events, and the conversion of the
// entered custom paper size when the display unit changes.  The same code
// runs in every driver library; the windows of the module are in
// custom_size_dlg.cpp.
#include "modules/custom_size.h"

#include "config/cfg_custom_size_list.h"
#include "description/desc_image.h"
#include "description/paper_geometry.h"
#include "description/rule_actions.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/paper_rules.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

namespace {

// Items.
constexpr SettingItem kSlotWidthItem = SettingItem::wdmFreeSizeWidth,
                      kSlotLengthItem = SettingItem::wdmFreeSizeLength;
constexpr SettingItem kPrintWidthItem = SettingItem::zdmPrintFreeSizeWidth,
                      kPrintLengthItem = SettingItem::zdmPrintFreeSizeLength;

// Action codes (BuiltInFuncCode of item 1018).
constexpr WORD BUILT_IN_FUNC_PAPER = 200;
constexpr WORD BUILT_IN_FUNC_PRINT = 201;
constexpr WORD BUILT_IN_FUNC_FREE_LENGTH = 202;
constexpr WORD BUILT_IN_FUNC_FREE_SET_PAPER = 203;
constexpr WORD BUILT_IN_FUNC_FREE_SET_PRINT = 204;
constexpr WORD BUILT_IN_FUNC_FREE_REGIST = 205;

// Module events the module answers.
constexpr DWORD kEventNumericEditFilled = kFmEventNumericShow;
constexpr DWORD kEventNumericEditCommitted = kFmEventNumericTyped;
constexpr DWORD kEventNumericEditLeft = kFmEventNumericLeaving;
constexpr DWORD kEventNumericEditChanged = kFmEventNumericForced;
constexpr DWORD kEventControlChangeApplied = kFmEventChangeApplied;
constexpr DWORD kEventScrollBarMoved = kFmEventSpinLength;
constexpr DWORD kEventCustomSizeFromDevmode = kFmEventCustomSizeTaken;
constexpr DWORD kEventCustomSizeSwap = kFmEventCustomSizeSwap;
constexpr DWORD kEventScrollBarRange = kFmEventSpinRange;
constexpr DWORD kEventNodeTransacts = kFmEventTransactsRun;
constexpr DWORD kEventNumericEditPrecision = kFmEventInchCompare;
constexpr DWORD kEventSpinStep = kFmEventNumericStep;

// Arguments of the events: the module table's records of 8-byte slots.
using ControlValueArg = FmControlValueArgs;
using ScrollRangeArg = FmSpinRangeArgs;
using CustomSizeArg = FmCustomSizeArgs;
using NodeTransactsArg = FmPageNodeArgs;

// Controls of actions 200 and 201 and the items they are bound to.
struct BindingRow {
    WORD control;
    SettingItem paperItem;
    SettingItem printItem;
};
using enum SettingItem;
constexpr BindingRow kBindings[] = {
    {2682, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2683, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2684, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2685, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2686, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2687, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2689, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2690, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2691, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2692, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2693, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2694, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2697, zdmPaperFreeSizeTray, zdmPrintFreeSizeTray},
    {2701, zdmPaperFreeSizeOrient, zdmPrintFreeSizeOrient},
    {2702, zdmPaperFreeSizeOrient, zdmPrintFreeSizeOrient},
    {3073, wdmPaperFreeSizeOrient2, wdmPrintFreeSizeOrient2},
    {3074, wdmPaperFreeSizeOrient2, wdmPrintFreeSizeOrient2},
};

// Length-before-width pairs of action 202: the slot being edited, the
// custom paper and the custom print size.
struct SizePair {
    SettingItem length;
    SettingItem width;
};
constexpr SizePair kSizePairs[] = {
    {kSlotLengthItem, kSlotWidthItem},
    {kFmPaperLengthItem, kFmPaperWidthItem},
    {kPrintLengthItem, kPrintWidthItem},
};

// Numeric edits whose text typed in inches stays while it equals the value.
constexpr WORD kPreciseEdits[] = {2220, 2224, 2392, 2394, 2398, 2400,
                                  2682, 2683, 2684, 2689, 2690, 2691};

constexpr WORD kPaperSizeCombo = 2017;
constexpr WORD kPrintSizeCombos[] = {2023, 2053};

void BindControls(SettingContext* ctx, bool paper) {
    for (PageRecord& page : FmPagesOf(ctx)) {
        for (SHORT i = 0; page.controls != nullptr && i < page.controlCount; ++i) {
            ControlRecord& control = page.controls[i];
            for (const BindingRow& row : kBindings) {
                if (row.control != control.controlId) {
                    continue;
                }
                ItemRecord* item = StgFindItem(ctx, paper ? row.paperItem : row.printItem);
                if (item == nullptr) {
                    break;
                }
                // The control keeps its own description node (its range and
                // default); only the item it edits changes.
                control.item = item;
                break;
            }
        }
    }
}

void ExchangeLongerFirst(SettingContext* ctx) {
    bool slotExchanged = false;
    for (const SizePair& pair : kSizePairs) {
        const LONG_PTR length = StgGetItemOption(ctx, pair.length);
        const LONG_PTR width = StgGetItemOption(ctx, pair.width);
        if (static_cast<DWORD>(length) < static_cast<DWORD>(width)) {
            StgSetItemOption(ctx, pair.length, width);
            StgSetItemOption(ctx, pair.width, length);
            slotExchanged = slotExchanged || pair.length == kSlotLengthItem;
        }
    }
    if (slotExchanged) {
        CfgStoreFreeSizeSlot(ctx, FmCurrentFreeSizeSlot(ctx));
    }
    if (FmIsInchCondition(ctx)) {
        const LONG_PTR length = StgGetItem(ctx, kFmInchLengthItem);
        const LONG_PTR width = StgGetItem(ctx, kFmInchWidthItem);
        if (static_cast<DWORD>(length) < static_cast<DWORD>(width)) {
            StgSetItem(ctx, kFmInchLengthItem, width);
            StgSetItem(ctx, kFmInchWidthItem, length);
        }
    }
}

// The public device mode's paper length and width (0.1 mm) in a block.
SHORT ReadPublicShort(const SettingsBlock* block, std::size_t offset) {
    SHORT v = 0;
    std::memcpy(&v, block->bytes + offset, sizeof v);
    return v;
}
void WritePublicShort(SettingsBlock* block, std::size_t offset, SHORT v) {
    std::memcpy(block->bytes + offset, &v, sizeof v);
}
constexpr std::size_t kPaperLengthOffset = offsetof(DEVMODEW, dmPaperLength);
constexpr std::size_t kPaperWidthOffset = offsetof(DEVMODEW, dmPaperWidth);

SHORT ClampShort(DWORD v) {
    return static_cast<SHORT>(v > 0x7FFF ? 0x7FFF : v);
}

// The inch item of a length or width control, 0 for other controls.
std::optional<SettingItem> InchItemOf(const ControlRecord* control, const WORD (&lengths)[3],
                                      const WORD (&widths)[3]) {
    if (control == nullptr) {
        return std::nullopt;
    }
    if (FmIsOneOf(lengths, control->controlId)) {
        return kFmInchLengthItem;
    }
    if (FmIsOneOf(widths, control->controlId)) {
        return kFmInchWidthItem;
    }
    return std::nullopt;
}

void TransactsRan(SettingContext* ctx, const NodeTransactsArg& arg) {
    if (arg.page != nullptr && PageOf(*arg.page) == kFmFreeSizeListPage && ctx->work != nullptr &&
        ctx->work->acceptFlag != 0) {
        for (DWORD n = 0; n < CfgGetFreeSizeSlotCount(ctx); ++n) {
            CfgSetFreeSizePaperItems(ctx, n);
        }
    }
    if (arg.node == nullptr) {
        return;
    }
    const std::optional<Symbol> symbol =
        SymbolFromNumber(DscNodeView{reinterpret_cast<const BYTE*>(arg.node)}.symbol());
    const ControlRecord* control = StgFindControlBySymbol(FmPagesOf(ctx), nullptr, symbol);
    if (control == nullptr) {
        return;
    }
    if (control->controlId == kPaperSizeCombo) {
        StgUpdatePaperDependents(ctx, kSourceCustomSizeChanged);
    } else if (FmIsOneOf(kPrintSizeCombos, control->controlId)) {
        StgUpdatePaperDependents(ctx, kOutputCustomSizeChanged);
    }
}

// The display range of the shown length or width edit of the input page;
// false without one.
bool EditRange(SettingContext* ctx, BOOL isLength, LONG* low, LONG* high) {
    const ControlRecord* edit = FmGetShownSizeEdit(ctx, nullptr, isLength);
    return edit != nullptr &&
           FmGetFreeSizeRangeInUnits(ctx, StgFindPage(FmPagesOf(ctx), kFmFreeSizeInputPage), edit,
                                     low, high) != FALSE;
}

// The new inch value of a length or width when the unit became inches.
void ToInch(SettingContext* ctx, BOOL isLength) {
    const SettingItem sizeItem = isLength ? kFmPaperLengthItem : kFmPaperWidthItem;
    const SettingItem inchItem = isLength ? kFmInchLengthItem : kFmInchWidthItem;
    const LONG_PTR size = StgGetItemOption(ctx, sizeItem);
    if (FmIsSizeEditDefault(ctx, static_cast<LONG>(size), isLength)) {
        StgSetItem(ctx, inchItem, StgItemToDisplay(ctx, static_cast<LONG>(size)));
        return;
    }
    // The value that was shown in millimetres, in hundredths of an inch.
    DWORD inch = CfgMmToInch(StgDotsToDisplay(kUnitTenthMm, static_cast<DWORD>(size), 1200));
    LONG low = 0;
    LONG high = 0;
    if (EditRange(ctx, isLength, &low, &high)) {
        inch = std::min(inch, static_cast<DWORD>(high));
        inch = std::max(inch, static_cast<DWORD>(low));
    }
    StgSetItem(ctx, inchItem, static_cast<LONG_PTR>(inch));
}

// The new size of a length or width when the unit became millimetres.
void ToMm(SettingContext* ctx, BOOL isLength) {
    const SettingItem sizeItem = isLength ? kFmPaperLengthItem : kFmPaperWidthItem;
    const SettingItem inchItem = isLength ? kFmInchLengthItem : kFmInchWidthItem;
    if (FmIsSizeEditDefault(ctx, static_cast<LONG>(StgGetItemOption(ctx, sizeItem)), isLength)) {
        return;
    }
    const DWORD mm = CfgInchToMm(static_cast<DWORD>(StgGetItem(ctx, inchItem)));
    auto size = static_cast<LONG>(StgDisplayToItem(ctx, static_cast<LONG>(mm)));
    LONG low = 0;
    LONG high = 0;
    if (EditRange(ctx, isLength, &low, &high)) {
        size = std::min(size, static_cast<LONG>(StgDisplayToItem(ctx, high)));
        size = std::max(size, static_cast<LONG>(StgDisplayToItem(ctx, low)));
    }
    StgSetItemOption(ctx, sizeItem, size);
}

} // namespace

INT FmApplyUnitChange(SettingContext* ctx) {
    if (ctx == nullptr) {
        return 0;
    }
    const LONG_PTR unit = StgGetItem(ctx, SettingItem::zdmDspUnit);
    if (StgGetItem(ctx, SettingItem::wdmDspUnit) == unit) {
        return 0;
    }
    StgSetItem(ctx, SettingItem::wdmDspUnit, unit);
    if (FmIsInchCondition(ctx)) {
        ToInch(ctx, TRUE);
        ToInch(ctx, FALSE);
    } else if (CfgIsCustomPaperMm(ctx) && StgGetItem(ctx, kFmInputTypeItem) == 1) {
        ToMm(ctx, TRUE);
        ToMm(ctx, FALSE);
    }
    return 0;
}

INT FmCustomSizeOnAction(SettingContext* ctx, WORD code, void*) {
    if (ctx == nullptr) {
        return 0;
    }
    switch (code) {
    case BUILT_IN_FUNC_PAPER:
    case BUILT_IN_FUNC_PRINT:
        BindControls(ctx, code == BUILT_IN_FUNC_PAPER);
        return 1;
    case BUILT_IN_FUNC_FREE_LENGTH:
        ExchangeLongerFirst(ctx);
        return 1;
    case BUILT_IN_FUNC_FREE_SET_PAPER:
        StgGetCustomPaperTray(ctx, static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmPaperSize)),
                              1);
        return 1;
    case BUILT_IN_FUNC_FREE_SET_PRINT:
        StgGetCustomPaperTray(ctx,
                              static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmOutPaperSize)), 1);
        return 1;
    case BUILT_IN_FUNC_FREE_REGIST:
        CfgStoreFreeSizeSlot(ctx, FmCurrentFreeSizeSlot(ctx));
        return 1;
    default:
        return 0;
    }
}

INT FmCustomSizeOnEvent(SettingContext* ctx, DWORD event, void* argument, void*) {
    switch (event) {
    case kEventNumericEditFilled:
    case kEventNumericEditCommitted:
    case kEventNumericEditLeft:
    case kEventNumericEditChanged:
    case kEventControlChangeApplied:
    case kEventScrollBarMoved:
    case kEventCustomSizeFromDevmode:
    case kEventCustomSizeSwap:
    case kEventScrollBarRange:
    case kEventNodeTransacts:
    case kEventNumericEditPrecision:
    case kEventSpinStep:
        break;
    default:
        return 0;
    }
    if (ctx == nullptr) {
        return 1;
    }
    switch (event) {
    case kEventScrollBarRange:
        if (auto* arg = static_cast<ScrollRangeArg*>(argument); arg != nullptr) {
            INT high = 0;
            INT low = 0;
            if (FmGetFreeSizeControlRange(ctx, arg->control, &high, &low)) {
                arg->maximum = high;
                arg->minimum = low;
                arg->answered = 1;
            }
        }
        return 1;
    case kEventNodeTransacts:
        if (argument != nullptr) {
            TransactsRan(ctx, *static_cast<const NodeTransactsArg*>(argument));
        }
        return 1;
    case kEventNumericEditPrecision:
        if (auto* arg = static_cast<ControlValueArg*>(argument);
            arg != nullptr && arg->control != nullptr &&
            FmIsOneOf(kPreciseEdits, arg->control->controlId)) {
            arg->value = 1;
        }
        return 1;
    default:
        break;
    }
    if (!FmIsInchCondition(ctx)) {
        return 1;
    }
    switch (event) {
    case kEventNumericEditFilled:
    case kEventNumericEditLeft:
        if (auto* arg = static_cast<ControlValueArg*>(argument); arg != nullptr) {
            if (const std::optional<SettingItem> item =
                    InchItemOf(arg->control, kFmInputLengthEdits, kFmInputWidthEdits)) {
                arg->value = StgGetItem(ctx, *item);
            }
        }
        break;
    case kEventNumericEditCommitted:
    case kEventScrollBarMoved:
        if (const auto* arg = static_cast<const ControlValueArg*>(argument); arg != nullptr) {
            const std::optional<SettingItem> item =
                event == kEventScrollBarMoved
                    ? InchItemOf(arg->control, kFmInputLengthSpins, kFmInputWidthSpins)
                    : InchItemOf(arg->control, kFmInputLengthEdits, kFmInputWidthEdits);
            if (item) {
                StgSetItem(ctx, *item, static_cast<INT>(arg->value));
            }
        }
        break;
    case kEventNumericEditChanged:
    case kEventSpinStep:
        if (const auto* arg = static_cast<const ControlValueArg*>(argument); arg != nullptr) {
            std::optional<SettingItem> item =
                InchItemOf(arg->control, kFmInputLengthEdits, kFmInputWidthEdits);
            if (!item) {
                item = InchItemOf(arg->control, kFmInputLengthSpins, kFmInputWidthSpins);
            }
            if (item) {
                StgSetItem(ctx, *item, StgItemToDisplay(ctx, static_cast<INT>(arg->value)));
            }
        }
        break;
    case kEventControlChangeApplied:
        FmSyncInchSize(ctx);
        break;
    case kEventCustomSizeFromDevmode:
        if (const auto* arg = static_cast<const CustomSizeArg*>(argument);
            arg != nullptr && arg->block != nullptr) {
            const SHORT length = ReadPublicShort(arg->block, kPaperLengthOffset);
            const SHORT width = ReadPublicShort(arg->block, kPaperWidthOffset);
            StgSetItem(ctx, kFmInchLengthItem,
                       CfgMmToInch(length > 0 ? static_cast<DWORD>(length) : 0));
            StgSetItem(ctx, kFmInchWidthItem,
                       CfgMmToInch(width > 0 ? static_cast<DWORD>(width) : 0));
        }
        break;
    case kEventCustomSizeSwap:
        if (auto* arg = static_cast<CustomSizeArg*>(argument);
            arg != nullptr && arg->block != nullptr) {
            const auto length = static_cast<DWORD>(StgGetItem(ctx, kFmInchLengthItem));
            const auto width = static_cast<DWORD>(StgGetItem(ctx, kFmInchWidthItem));
            WritePublicShort(arg->block, kPaperLengthOffset, ClampShort(CfgInchToMm(length)));
            WritePublicShort(arg->block, kPaperWidthOffset, ClampShort(CfgInchToMm(width)));
            arg->handled = 1;
        }
        break;
    default:
        break;
    }
    return 1;
}
