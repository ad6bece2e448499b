// Fuzz target: custom paper sizes as the user types, steps and scrolls them
// and as device modes bring them.  The input is a run of operations of five
// bytes each (an operation byte, then a little-endian 32-bit value; a
// shorter tail is one more operation with the value's missing bytes 0): the
// custom-size module gets every value exactly as its callers hand it in (the
// events of the numeric edits, spins and scroll bars, the public paper
// fields of a device mode, the display-unit dialog's OK, the exchange of
// length and width) on a context whose items, trays, feed directions and
// unit the operations also set.  A range found must be a range (minimum not
// above maximum, both positive), and the paper fields the module writes
// into a device mode must never be negative.
#include "description/option_lists.h"
#include "fuzz/support/fuzz_item_context.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "settings/fm_events.h"
#include "settings/item_access_by_id.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char kRules[] = "*FileVersion: 1.0\n"
                                "*OpenUI *ZPD_IDC_FREE_EDIT_LENGTH1: Numeric\n"
                                "*NumericValue: 0 \"8 14031 2000 30000 0\"\n*CloseUI\n"
                                "*OpenUI *ZPD_IDC_FREE_EDIT_WIDTH1: Numeric\n"
                                "*NumericValue: 0 \"8 9921 1500 20000 0\"\n*CloseUI\n";

// The size controls of both pages.
constexpr WORD kControls[] = {2220, 2221, 2224, 2225, 2392, 2393, 2394, 2395, 2398,
                              2399, 2400, 2401, 2682, 2683, 2684, 2685, 2686, 2687,
                              2689, 2690, 2691, 2692, 2693, 2694, 2227, 2697};
constexpr SettingItem kTrayItems[] = {
    SettingItem::zdmPaperFreeSizeTray, SettingItem::zdmPaperFreeSizeOrient,
    SettingItem::zdmPrintFreeSizeTray, SettingItem::zdmPrintFreeSizeOrient,
    SettingItem::wdmFreeSizeTray,      SettingItem::wdmFreeSizeOrient,
    SettingItem::wdmInputFreeSizeType, SettingItem::dmPaperSize};
constexpr SettingItem kSizeItems[] = {
    SettingItem::zdmPaperFreeSizeWidth, SettingItem::zdmPaperFreeSizeLength,
    SettingItem::zdmPrintFreeSizeWidth, SettingItem::zdmPrintFreeSizeLength,
    SettingItem::wdmFreeSizeWidth,      SettingItem::wdmFreeSizeLength,
    SettingItem::zdmPaperINCHLength,    SettingItem::zdmPaperINCHWidth};

// The module table's event records (8-byte slots), as the raisers pass them.
using ValueArg = FmControlValueArgs;
using RangeArg = FmSpinRangeArgs;
using SizeArg = FmCustomSizeArgs;

zelp::fuzz::ItemContext* gItems = nullptr;
SettingsBlock gPristine{};
PageRecord* gUnitPage = nullptr;
std::vector<PageRecord> gPages;
std::vector<std::vector<ControlRecord>> gControls;

ControlRecord* Find(WORD id) {
    std::span<const PageRecord> pages(gPages.data(), gPages.size());
    return StgFindControl(pages, nullptr, UiControlFromNumber(id));
}

void CheckRange(BOOL found, INT maximum, INT minimum) {
    if (found && (minimum > maximum || minimum <= 0)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gItems = new zelp::fuzz::ItemContext(nullptr);
    SettingContext* ctx = &gItems->ctx;
    zelp::fuzz::LoadDescription(ctx, kRules, sizeof kRules - 1);
    for (const PageRecord& page : StgStaticPages()) {
        if (PageOf(page) != kFmFreeSizeListPage && PageOf(page) != kFmFreeSizeInputPage &&
            PageOf(page) != kFmUnitPage) {
            continue;
        }
        gControls.emplace_back(page.controls, page.controls + page.controlCount);
        gPages.push_back(page);
    }
    for (std::size_t i = 0; i < gPages.size(); ++i) {
        gPages[i].controls = gControls[i].data();
        for (ControlRecord& control : gControls[i]) {
            control.ruleNode = StgGetItemNode(ctx, SymbolOf(control));
        }
    }
    ctx->pages = {static_cast<WORD>(gPages.size()), gPages.data()};
    for (PageRecord& page : gPages) {
        if (PageOf(page) == kFmUnitPage) {
            gUnitPage = &page;
        }
    }
    FmCustomSizeOnAction(ctx, 200, nullptr);
    gPristine = gItems->block;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SettingContext* ctx = &gItems->ctx;
    gItems->block = gPristine;
    std::memset(gItems->work.freeSizeSlots, 0, sizeof gItems->work.freeSizeSlots);
    ctx->pageId = PageId(kFmFreeSizeInputPage);
    for (std::size_t at = 0; at < size; at += 5) {
        const std::uint8_t op = data[at];
        std::uint8_t raw[4] = {};
        std::memcpy(raw, data + at + 1, size - at - 1 < 4 ? size - at - 1 : 4);
        INT value = 0;
        std::memcpy(&value, raw, sizeof value);
        ControlRecord* control = Find(kControls[(op >> 4) % std::size(kControls)]);
        switch (op & 0x0F) {
        case 0:
            StgSetItemOption(ctx, kDspUnitItem, value & 1);
            FmCustomSizeOnMessage(ctx, gUnitPage, nullptr, WM_COMMAND, IDOK, 0, nullptr);
            FmApplyUnitChange(ctx);
            break;
        case 1:
        case 2:
        case 3:
        case 4: {
            static constexpr DWORD kEvents[] = {39, 41, 43, 55};
            ValueArg arg{control, value};
            FmCustomSizeOnEvent(ctx, kEvents[(op & 0x0F) - 1], &arg, nullptr);
            break;
        }
        case 5: {
            SizeArg arg{ctx->settings, 0};
            const auto length = static_cast<SHORT>(value & 0xFFFF);
            const auto width = static_cast<SHORT>((value >> 16) & 0xFFFF);
            std::memcpy(ctx->settings->bytes + offsetof(DEVMODEW, dmPaperLength), &length, 2);
            std::memcpy(ctx->settings->bytes + offsetof(DEVMODEW, dmPaperWidth), &width, 2);
            FmCustomSizeOnEvent(ctx, 44, &arg, nullptr);
            break;
        }
        case 6: {
            SizeArg arg{ctx->settings, 0};
            FmCustomSizeOnEvent(ctx, 45, &arg, nullptr);
            SHORT length = 0;
            SHORT width = 0;
            std::memcpy(&length, ctx->settings->bytes + offsetof(DEVMODEW, dmPaperLength), 2);
            std::memcpy(&width, ctx->settings->bytes + offsetof(DEVMODEW, dmPaperWidth), 2);
            if (arg.handled != 0 && (length < 0 || width < 0)) {
                std::abort();
            }
            break;
        }
        case 7:
            FmCustomSizeOnAction(ctx, 202, nullptr);
            break;
        case 8:
            StgSetItem(ctx, kTrayItems[(op >> 4) % std::size(kTrayItems)], value);
            break;
        case 9:
            StgSetItemOption(ctx, kSizeItems[(op >> 4) % std::size(kSizeItems)], value);
            break;
        case 10: {
            INT maximum = 0;
            INT minimum = 0;
            const BOOL found = FmGetFreeSizeRange(ctx, static_cast<SHORT>(value & 0xFFFF),
                                                  static_cast<SHORT>(value >> 16), &maximum,
                                                  &minimum, op >> 4 & 1);
            CheckRange(found, maximum, minimum);
            break;
        }
        case 11: {
            ValueArg arg{control, 0};
            FmCustomSizeOnEvent(ctx, (op & 0x10) != 0 ? 40 : 38, &arg, nullptr);
            break;
        }
        case 12: {
            RangeArg arg{control, 0, 0, 0};
            ctx->pageId = PageId((value & 1) != 0 ? kFmFreeSizeListPage : kFmFreeSizeInputPage);
            FmCustomSizeOnEvent(ctx, 46, &arg, nullptr);
            CheckRange(static_cast<BOOL>(arg.answered), static_cast<INT>(arg.maximum),
                       static_cast<INT>(arg.minimum));
            LONG low = 0;
            LONG high = 0;
            FmGetFreeSizeRangeInUnits(ctx, nullptr, control, &low, &high);
            break;
        }
        case 13:
            FmCustomSizeOnEvent(ctx, 42, nullptr, nullptr);
            break;
        case 14:
            FmCustomSizeOnAction(ctx, static_cast<WORD>(200 + (value & 7)), nullptr);
            break;
        default: {
            LONG low = 0;
            LONG high = 0;
            FmGetFreeSizeRangeInUnits(ctx, &gPages[(op >> 4) % gPages.size()], control, &low,
                                      &high);
            break;
        }
        }
    }
    return 0;
}
