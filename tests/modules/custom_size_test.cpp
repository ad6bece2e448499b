// The custom paper size module: the limits by tray and feed direction, the
// exact-inch pair, the unit change, its actions and events, and the list of
// the ten named sizes driven through its page.
#include "config/cfg_custom_size_list.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "modules/fm_table.h"
#include "platform/kernel/text.h"
#include "settings/fm_events.h"
#include "settings/units.h"
#include "tests/ui/ui_page_fixture.h"
#include "uicommon/ui_strings.h"

#include <cstddef>
#include <cstring>

namespace zelp::ui_test {
namespace custom_size_test {
namespace {

constexpr SettingItem kPaperItem = SettingItem::dmPaperSize,
                      kSourceItem = SettingItem::dmDefaultSource;
constexpr SettingItem kWidth = SettingItem::zdmPaperFreeSizeWidth,
                      kLength = SettingItem::zdmPaperFreeSizeLength,
                      kTray = SettingItem::zdmPaperFreeSizeTray,
                      kDirection = SettingItem::zdmPaperFreeSizeOrient;
constexpr SettingItem kPrintWidth = SettingItem::zdmPrintFreeSizeWidth,
                      kPrintLength = SettingItem::zdmPrintFreeSizeLength,
                      kPrintTray = SettingItem::zdmPrintFreeSizeTray,
                      kPrintDirection = SettingItem::zdmPrintFreeSizeOrient;
constexpr SettingItem kInchLength = SettingItem::zdmPaperINCHLength,
                      kInchWidth = SettingItem::zdmPaperINCHWidth;
constexpr SettingItem kSlotWidth = SettingItem::wdmFreeSizeWidth,
                      kSlotLength = SettingItem::wdmFreeSizeLength,
                      kSlotTray = SettingItem::wdmFreeSizeTray,
                      kSlotDirection = SettingItem::wdmFreeSizeOrient;
constexpr SettingItem kInputType = SettingItem::wdmInputFreeSizeType,
                      kUnitBefore = SettingItem::wdmDspUnit;

std::pair<LONG, LONG> Range(LONG low, LONG high) {
    return {low, high};
}

using ValueArg = FmControlValueArgs;
using RangeArg = FmSpinRangeArgs;
using SizeArg = FmCustomSizeArgs;

// Length and width edits of the input page with their own ranges and
// defaults (1/1200 inch): 2000-30000 and 1500-20000, defaults A4 portrait.
const char* kRules = "*FileVersion: 1.0\n"
                     "*OpenUI *ZPD_IDC_FREE_EDIT_LENGTH1: Numeric\n"
                     "*NumericValue: 0 \"8 14031 2000 30000 0\"\n*CloseUI\n"
                     "*OpenUI *ZPD_IDC_FREE_EDIT_WIDTH1: Numeric\n"
                     "*NumericValue: 0 \"8 9921 1500 20000 0\"\n*CloseUI\n"
                     "*OpenUI *ZPD_IDC_FREESIZE_EDIT_LENGTH_MM: Numeric\n"
                     "*NumericValue: 0 \"8 14031 2000 30000 0\"\n*CloseUI\n"
                     "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: Boolean\n*CloseUI\n"
                     "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Boolean\n*CloseUI\n";

class CustomSizeTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        UseRules(kRules);
        FmSetModuleEventHook(nullptr);
        FmCustomSizeOnAction(ctx, 200, nullptr); // the input page edits the paper size
        Unit(0);
    }
    void Unit(LONG_PTR unit) { StgSetItemOption(ctx, kDspUnitItem, unit); }
    LONG_PTR Get(SettingItem item) { return StgGetItem(ctx, item); }
    void Set(SettingItem item, LONG_PTR v) { StgSetItem(ctx, item, v); }
    // Custom paper edited on the input page in the given unit.
    void CustomPaper(LONG_PTR unit) {
        Set(kPaperItem, 256);
        Set(kInputType, 1);
        Unit(unit);
    }
    // Range of a size in display units through the control range the
    // numeric controls ask.
    std::pair<LONG, LONG> Shown(WORD page, WORD control) {
        ctx->pageId = page;
        LONG low = -1;
        LONG high = -1;
        EXPECT_TRUE(FmGetFreeSizeRangeInUnits(ctx, nullptr, Control(page, control), &low, &high));
        return {low, high};
    }
    INT Event(DWORD event, void* argument) {
        return FmCustomSizeOnEvent(ctx, event, argument, nullptr);
    }
};

TEST_F(CustomSizeTest, ManualTrayLimitsByDirectionAndUnit) {
    struct Case {
        INT direction;
        LONG_PTR unit;
        INT isLength;
        INT maximum, minimum;
    };
    const Case cases[] = {
        {1, 0, 1, 28346, 6600}, {1, 0, 0, 14408, 4724}, // landscape, metric columns
        {1, 1, 1, 28344, 6600}, {1, 1, 0, 14400, 4724}, // inch: 28346 is not a whole 0.01 inch
        {2, 0, 1, 14408, 6600}, {2, 0, 0, 14408, 6600}, // portrait
        {2, 1, 1, 14400, 6600}, {2, 1, 0, 14400, 6600},
    };
    for (const Case& c : cases) {
        Unit(c.unit);
        INT maximum = 0;
        INT minimum = 0;
        ASSERT_TRUE(
            FmGetFreeSizeRange(ctx, kFmTrayManual, c.direction, &maximum, &minimum, c.isLength))
            << c.direction << " " << c.unit << " " << c.isLength;
        EXPECT_EQ(maximum, c.maximum) << c.direction << " " << c.unit << " " << c.isLength;
        EXPECT_EQ(minimum, c.minimum) << c.direction << " " << c.unit << " " << c.isLength;
        // The limits are whole display units.
        const DWORD shown = StgItemToDisplay(ctx, maximum);
        EXPECT_LE(static_cast<INT>(StgDisplayToItem(ctx, static_cast<LONG>(shown))), maximum);
    }
    INT maximum = 0;
    INT minimum = 0;
    EXPECT_FALSE(FmGetFreeSizeRange(ctx, 2, 1, &maximum, &minimum, 1)); // tray 3: no row
    EXPECT_FALSE(FmGetFreeSizeRange(ctx, kFmTrayManual, 3, &maximum, &minimum, 1));
    EXPECT_FALSE(FmGetFreeSizeRange(nullptr, kFmTrayManual, 1, &maximum, &minimum, 1));
}

TEST_F(CustomSizeTest, ControlRangesFollowThePageTrayAndDirection) {
    // The list page: the slot being edited.
    Set(kSlotTray, 4);
    Set(kSlotDirection, 1);
    EXPECT_EQ(Shown(1017, 2220), Range(1397, 6000));
    EXPECT_EQ(Shown(1017, 2224), Range(1000, 3050));
    Unit(1);
    EXPECT_EQ(Shown(1017, 2392), Range(550, 2362));
    EXPECT_EQ(Shown(1017, 2395), Range(394, 1200));
    // The input page: the paper's tray when it edits the paper size, else the print size's.
    Unit(0);
    Set(kInputType, 1);
    Set(kTray, 4);
    Set(kDirection, 2);
    Set(kPrintTray, 2);
    EXPECT_EQ(Shown(1041, 2682), Range(1397, 3050));
    Set(kInputType, 0);
    Set(kPrintTray, 4);
    Set(kPrintDirection, 1);
    EXPECT_EQ(Shown(1041, 2692), Range(1000, 3050));
    // A tray without a row: the edit's own node (2000-30000), inward to whole 0.1 mm.
    Set(kPrintTray, 2);
    EXPECT_EQ(Shown(1041, 2682), Range(424, 6350));
    LONG low = 0;
    LONG high = 0;
    EXPECT_TRUE(
        FmGetFreeSizeRangeInUnits(ctx, StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT),
                                  Control(1041, 2682), &low, &high));
    EXPECT_EQ(Range(low, high), Range(424, 6350));
    // Controls that are no size, and other pages, have no module range.
    INT maximum = 0;
    INT minimum = 0;
    ctx->pageId = 1017;
    EXPECT_FALSE(FmGetFreeSizeControlRange(ctx, Control(1017, 2227), &maximum, &minimum));
    ctx->pageId = 1003;
    EXPECT_FALSE(FmGetFreeSizeControlRange(ctx, Control(1041, 2682), &maximum, &minimum));
    EXPECT_FALSE(FmGetFreeSizePageRange(ctx, nullptr, Control(1041, 2682), &maximum, &minimum));
}

TEST_F(CustomSizeTest, RangeTextsComeFromTheModule) {
    const auto text = [&](DWORD id) {
        WCHAR buffer[64] = {};
        UiLoadString(ctx, TextIdFromNumber(id), buffer, 64, TRUE);
        return std::u16string(buffer);
    };
    ctx->pageId = 1017;
    Set(kSlotTray, 4);
    Set(kSlotDirection, 1);
    EXPECT_EQ(text(13273), u"Length (139.7 - 600)");
    Unit(1);
    EXPECT_EQ(text(13275), u"Width (3.94 - 12.00)");
}

TEST_F(CustomSizeTest, UnitChangeConvertsTheEnteredSize) {
    CustomPaper(0);
    Set(kUnitBefore, 0);
    StgDisplayToItem(ctx, kLength, 2100); // 210.0 mm
    StgDisplayToItem(ctx, kWidth, 1480);  // 148.0 mm
    Set(kTray, 4);
    Set(kDirection, 1);
    Unit(1);
    EXPECT_EQ(FmCustomSizeOnMessage(ctx, StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_UNIT), nullptr,
                                    WM_COMMAND, IDOK, 0, nullptr),
              0);
    EXPECT_EQ(Get(kUnitBefore), 1);
    EXPECT_EQ(Get(kInchLength), 826); // 8.26 inch, truncated
    EXPECT_EQ(Get(kInchWidth), 582);
    // Back to millimetres: the inch value rounded up to whole 0.1 mm.
    Unit(0);
    FmApplyUnitChange(ctx);
    EXPECT_EQ(StgItemToDisplay(ctx, kLength, 0), 2099u);
    EXPECT_EQ(StgItemToDisplay(ctx, kWidth, 0), 1479u);
    // OK without a change of unit changes nothing.
    const LONG_PTR length = Get(kLength);
    Set(kInchLength, 1);
    FmApplyUnitChange(ctx);
    EXPECT_EQ(Get(kLength), length);
    EXPECT_EQ(Get(kInchLength), 1);
}

TEST_F(CustomSizeTest, UnitChangeKeepsDefaultsAndClampsIntoTheRange) {
    CustomPaper(0);
    Set(kUnitBefore, 0);
    Set(kTray, 4);
    Set(kDirection, 2);                    // portrait: at most 305.0 mm, 12.00 inch
    StgSetItemOption(ctx, kLength, 14031); // the edit's default
    StgDisplayToItem(ctx, kWidth, 3050);   // 305.0 mm = 12.007 inch
    Unit(1);
    FmApplyUnitChange(ctx);
    EXPECT_EQ(Get(kInchLength), StgItemToDisplay(ctx, 14031)); // the default as shown
    EXPECT_EQ(Get(kInchWidth), 1200);                          // clamped to 12.00 inch
    // Back to millimetres the default stays as it was.
    Set(kInchLength, 500);
    Unit(0);
    FmApplyUnitChange(ctx);
    EXPECT_EQ(Get(kLength), 14031);
    // A size below the range is raised to its minimum.
    StgDisplayToItem(ctx, kLength, 1000); // 100.0 mm, not the default
    Unit(1);
    FmApplyUnitChange(ctx);
    EXPECT_EQ(Get(kInchLength), 550); // 5.50 inch
}

TEST_F(CustomSizeTest, LongerSideFirst) {
    CustomPaper(1);
    ctx->work->freeSizeCurrentSlot = 3;
    StgSetItemOption(ctx, kSlotWidth, 14031); // 297.0 mm
    StgSetItemOption(ctx, kSlotLength, 9921); // 210.0 mm
    StgSetItemOption(ctx, kWidth, 9921);
    StgSetItemOption(ctx, kLength, 14031);
    StgSetItemOption(ctx, kPrintWidth, 200);
    StgSetItemOption(ctx, kPrintLength, 100);
    Set(kInchLength, 826);
    Set(kInchWidth, 1169);
    EXPECT_EQ(FmCustomSizeOnAction(ctx, 202, nullptr), 1);
    EXPECT_EQ(Get(kSlotLength), 14031);
    EXPECT_EQ(Get(kSlotWidth), 9921);
    EXPECT_EQ(ctx->work->freeSizeSlots[3].length, 14031); // the slot was stored
    EXPECT_EQ(ctx->work->freeSizeSlots[3].width, 9921);
    EXPECT_EQ(Get(kLength), 14031); // already longer first
    EXPECT_EQ(Get(kPrintLength), 200);
    EXPECT_EQ(Get(kInchLength), 1169);
    EXPECT_EQ(Get(kInchWidth), 826);
    // Without the inch condition the exact-inch pair stays.
    Set(kInputType, 0);
    Set(kInchLength, 1);
    Set(kInchWidth, 2);
    FmCustomSizeOnAction(ctx, 202, nullptr);
    EXPECT_EQ(Get(kInchLength), 1);
}

TEST_F(CustomSizeTest, ActionsBindStoreAndSetTheTray) {
    EXPECT_EQ(Control(1041, 2682)->item, StgFindItem(ctx, kLength));
    EXPECT_EQ(FmCustomSizeOnAction(ctx, 201, nullptr), 1);
    EXPECT_EQ(Control(1041, 2682)->item, StgFindItem(ctx, kPrintLength));
    EXPECT_EQ(Control(1041, 2694)->item, StgFindItem(ctx, kPrintWidth));
    EXPECT_EQ(Control(1041, 2697)->item, StgFindItem(ctx, kPrintTray));
    EXPECT_NE(Control(1041, 2682)->ruleNode, nullptr); // keeps its own range
    FmCustomSizeOnAction(ctx, 200, nullptr);
    EXPECT_EQ(Control(1041, 2702)->item, StgFindItem(ctx, kDirection));
    // Store the edited slot.
    ctx->work->freeSizeCurrentSlot = 2;
    StgSetItemOption(ctx, kSlotLength, 12345);
    EXPECT_EQ(FmCustomSizeOnAction(ctx, 205, nullptr), 1);
    EXPECT_EQ(ctx->work->freeSizeSlots[2].length, 12345);
    // The custom paper's tray becomes the paper source.
    Set(kPaperItem, 256);
    Set(kTray, 4);
    EXPECT_EQ(FmCustomSizeOnAction(ctx, 203, nullptr), 1);
    EXPECT_EQ(Get(kSourceItem), 4);
    // Codes of other modules are not handled.
    EXPECT_EQ(FmCustomSizeOnAction(ctx, 250, nullptr), 0);
    EXPECT_EQ(FmCustomSizeOnAction(ctx, 100, nullptr), 0);
}

TEST_F(CustomSizeTest, NumericEditEventsKeepTheInchPair) {
    CustomPaper(1);
    ControlRecord* length = Control(1041, 2682);
    ControlRecord* width = Control(1041, 2689);
    Set(kInchLength, 826);
    Set(kInchWidth, 583);
    ValueArg shown{length, 0};
    EXPECT_EQ(Event(38, &shown), 1);
    EXPECT_EQ(shown.value, 826);
    ValueArg left{width, 0};
    EXPECT_EQ(Event(40, &left), 1);
    EXPECT_EQ(left.value, 583);
    ValueArg typed{length, 1100};
    Event(39, &typed);
    EXPECT_EQ(Get(kInchLength), 1100);
    ValueArg stored{width, 12000}; // 1/1200 inch
    Event(41, &stored);
    EXPECT_EQ(Get(kInchWidth), 1000);
    ValueArg step{width, 6000};
    Event(55, &step);
    EXPECT_EQ(Get(kInchWidth), 500);
    ValueArg spin{Control(1041, 2686), 900};
    Event(43, &spin);
    EXPECT_EQ(Get(kInchLength), 900);
    // Without the inch condition nothing is answered, yet the event is taken.
    Unit(0);
    ValueArg none{length, 0};
    EXPECT_EQ(Event(38, &none), 1);
    EXPECT_EQ(none.value, 0);
    // Precision: the size edits keep their typed text.
    ValueArg precise{Control(1017, 2392), 0};
    EXPECT_EQ(Event(51, &precise), 1);
    EXPECT_EQ(precise.value, 1);
    ValueArg other{Control(1041, 2685), 0};
    Event(51, &other);
    EXPECT_EQ(other.value, 0);
    // Events of nobody's are left to the later modules.
    for (DWORD code : {1u, 37u, 48u, 49u, 50u, 52u, 53u, 54u, 56u}) {
        EXPECT_EQ(Event(code, nullptr), 0) << code;
    }
    for (DWORD code : {38u, 39u, 40u, 41u, 42u, 43u, 44u, 45u, 46u, 47u, 51u, 55u}) {
        EXPECT_EQ(Event(code, nullptr), 1) << code;
    }
}

TEST_F(CustomSizeTest, DeviceModeSizeInHundredthsOfAnInch) {
    CustomPaper(1);
    SettingsBlock block{};
    const auto put = [&](std::size_t offset, SHORT v) {
        std::memcpy(block.bytes + offset, &v, sizeof v);
    };
    const auto take = [&](std::size_t offset) {
        SHORT v = 0;
        std::memcpy(&v, block.bytes + offset, sizeof v);
        return v;
    };
    put(offsetof(DEVMODEW, dmPaperLength), 2970);
    put(offsetof(DEVMODEW, dmPaperWidth), 2100);
    SizeArg taken{&block, 0};
    Event(44, &taken);
    EXPECT_EQ(Get(kInchLength), 1169); // 297.0 mm = 11.69 inch, truncated
    EXPECT_EQ(Get(kInchWidth), 826);
    Set(kInchLength, 1100);
    Set(kInchWidth, 850);
    SizeArg swap{&block, 0};
    Event(45, &swap);
    EXPECT_EQ(swap.handled, 1);
    EXPECT_EQ(take(offsetof(DEVMODEW, dmPaperLength)), 2794); // 11.00 inch
    EXPECT_EQ(take(offsetof(DEVMODEW, dmPaperWidth)), 2159);  // 8.50 inch
    // A stored value beyond the field saturates instead of wrapping.
    Set(kInchLength, 0x7FFFFFFF);
    Event(45, &swap);
    EXPECT_EQ(take(offsetof(DEVMODEW, dmPaperLength)), 0x7FFF);
    // In millimetres the device mode keeps the converter's own values.
    Unit(0);
    SizeArg untouched{&block, 0};
    Event(45, &untouched);
    EXPECT_EQ(untouched.handled, 0);
}

TEST_F(CustomSizeTest, ScrollRangeEventAnswersOnlyModuleRanges) {
    ctx->pageId = 1017;
    Set(kSlotTray, 4);
    Set(kSlotDirection, 2);
    RangeArg range{Control(1017, 2221), 0, 0, 0};
    Event(46, &range);
    EXPECT_EQ(range.answered, 1);
    EXPECT_EQ(range.maximum, 14408);
    EXPECT_EQ(range.minimum, 6600);
    Set(kSlotTray, 2);
    RangeArg none{Control(1017, 2221), 0, 0, 0};
    Event(46, &none);
    EXPECT_EQ(none.answered, 0);
}

TEST_F(CustomSizeTest, InchPairFollowsTheSizeWithinTheEditRange) {
    CustomPaper(1);
    ctx->pageId = 1041;
    Set(kTray, 4);
    Set(kDirection, 2);
    StgSetItemOption(ctx, kLength, 9921);
    StgSetItemOption(ctx, kWidth, 14406); // within the node, above 12.00 inch shown
    FmSyncInchSize(ctx);
    EXPECT_EQ(Get(kInchLength), 827);
    EXPECT_EQ(Get(kInchWidth), 1200);
    // Event 42 does the same.
    Set(kInchLength, 0);
    Event(42, nullptr);
    EXPECT_EQ(Get(kInchLength), 827);
    // Without a shown width edit nothing changes.
    Control(1041, 2689)->state = 1;
    Control(1041, 2690)->state = 1;
    Control(1041, 2691)->state = 1;
    Set(kInchLength, 0);
    FmSyncInchSize(ctx);
    EXPECT_EQ(Get(kInchLength), 0);
    EXPECT_TRUE(
        FmIsControlHidden(ctx, StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT), 2690));
    EXPECT_TRUE(
        FmIsControlHidden(ctx, StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT), 9999));
    EXPECT_EQ(FmGetShownSizeEdit(ctx, nullptr, FALSE), nullptr);
    Control(1041, 2682)->state = 2;
    EXPECT_EQ(FmGetShownSizeEdit(ctx, nullptr, TRUE), Control(1041, 2683));
}

TEST_F(CustomSizeTest, SizeEditDefaultComesFromTheShownEdit) {
    EXPECT_TRUE(FmIsSizeEditDefault(ctx, 14031, TRUE));
    EXPECT_FALSE(FmIsSizeEditDefault(ctx, 14030, TRUE));
    EXPECT_TRUE(FmIsSizeEditDefault(ctx, 9921, FALSE));
    // The second edit has no node of its own here.
    Control(1041, 2682)->state = 1;
    EXPECT_FALSE(FmIsSizeEditDefault(ctx, 14031, TRUE));
}

TEST_F(CustomSizeTest, ModelTableComesFromTheDriverRow) {
    static const FreeSizeRangeRow kOwn[] = {{2, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}};
    static const FreeSizeRangeRow kOther[] = {{3, 4, 1, 2, 2, 2, 2, 2, 2, 2, 2}, {}};
    const FmModelFreeSizeTable list[] = {{0x1, kOther}, {0x2, kOwn}, {0, nullptr}};
    const SupportedDriverRow rows[] = {
        {u"ZELP Base", {}, 0}, {u"ZELP Office 2000", {}, 0}, {u"ZELP Office 2070", {}, 0}};
    const TableHeader<const SupportedDriverRow> drivers{3, rows};
    auto* slots = static_cast<ModelSlot*>(ctx->model);
    const void* kept = slots[kModelSlotSupportedDrivers].table;
    slots[kModelSlotSupportedDrivers].table = &drivers;
    lstrcpyW(ctx->work->driverName, u"ZELP Office 2070");
    EXPECT_EQ(FmFindModelFreeSizeTable(ctx, list), kOwn); // position 2: bit 1
    lstrcpyW(ctx->work->driverName, u"ZELP Office 2000");
    EXPECT_EQ(FmFindModelFreeSizeTable(ctx, list), kOther);
    lstrcpyW(ctx->work->driverName, u"ZELP Base"); // position 0 has no table
    EXPECT_EQ(FmFindModelFreeSizeTable(ctx, list), nullptr);
    lstrcpyW(ctx->work->driverName, u"Another");
    EXPECT_EQ(FmFindModelFreeSizeTable(ctx, list), nullptr);
    // The build's own list is empty: the default table applies.
    EXPECT_EQ(FmGetModelFreeSizeTable(ctx), nullptr);
    slots[kModelSlotSupportedDrivers].table = kept;
}

TEST_F(CustomSizeTest, TransactsOfTheListPageFillThePaperItems) {
    ctx->work->freeSizeSlots[4].width = 5000;
    ctx->work->freeSizeSlots[4].length = 7000;
    const CfgFreeSizeSlotItemRow& row = CfgGetFreeSizeSlotItems()[4];
    struct {
        PageRecord* page;
        const void* node;
    } arg{StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_FREESIZE), nullptr};
    ctx->work->acceptFlag = 0;
    Event(47, &arg);
    EXPECT_NE(StgGetItemOption(ctx, row.length), 7000);
    ctx->work->acceptFlag = 1;
    Event(47, &arg);
    EXPECT_EQ(StgGetItemOption(ctx, row.length), 7000);
    EXPECT_EQ(StgGetItemOption(ctx, row.width), 5000);
}

TEST_F(CustomSizeTest, TransactsOfThePaperComboLoadItsCustomSize) {
    // Custom size 1 of the source paper: the driver ini has no entry, so the
    // slot items take the model's default size.
    Set(kPaperItem, 384);
    StgSetItemOption(ctx, kSlotLength, 12345);
    struct {
        PageRecord* page;
        const ItemNode* node;
    } other{StgFindPage(Pages(), UiPage::ZPD_IDD_PRESET),
            StgGetItemNode(ctx, SymbolOf(*Control(1001, 2029)))};
    ASSERT_NE(other.node, nullptr);
    Event(47, &other);
    EXPECT_EQ(Get(kSlotLength), 12345);
    auto paper = other;
    paper.node = StgGetItemNode(ctx, SymbolOf(*Control(1001, 2017)));
    ASSERT_NE(paper.node, nullptr);
    Event(47, &paper);
    EXPECT_EQ(Get(kSlotLength), 14031);
}

TEST_F(CustomSizeTest, InputPageCommandsKeepTheInchPair) {
    CustomPaper(1);
    ctx->pageId = 1041;
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT);
    StgSetItemOption(ctx, kLength, 9921);
    StgSetItemOption(ctx, kWidth, 7200);
    Set(kInchLength, 0);
    Set(kInchWidth, 0);
    const auto command = [&](WORD id, WORD code) {
        return FmCustomSizeOnMessage(ctx, page, Control(1041, id), WM_COMMAND, MAKEWPARAM(id, code),
                                     0, nullptr);
    };
    EXPECT_EQ(command(2697, CBN_SELCHANGE), 1); // the tray combo
    EXPECT_EQ(Get(kInchLength), 827);
    EXPECT_EQ(Get(kInchWidth), 600);
    EXPECT_EQ(command(2682, EN_CHANGE), 1);
    EXPECT_EQ(command(2682, EN_SETFOCUS), 0);
    // A command of another control is not this one's.
    EXPECT_EQ(FmCustomSizeOnMessage(ctx, page, Control(1041, 2697), WM_COMMAND,
                                    MAKEWPARAM(2704, BN_CLICKED), 0, nullptr),
              0);
    // Without the inch condition the engine handles the buttons.
    Unit(0);
    EXPECT_EQ(command(2704, BN_CLICKED), 0);
}

// The list page: ten rows, the first slot current, and a change of row
// storing the slot that was edited.
TEST_F(CustomSizeTest, ListPageKeepsTheSlotsAsTheUserMoves) {
    for (DWORD n = 0; n < 10; ++n) {
        ctx->work->freeSizeSlots[n].width = static_cast<INT>(4000 + n);
        ctx->work->freeSizeSlots[n].length = static_cast<INT>(8000 + n);
        ctx->work->freeSizeSlots[n].tray = 4;
        ctx->work->freeSizeSlots[n].orientation = 2;
    }
    ctx->work->freeSizeCurrentSlot = 7;
    ctx->pageId = 1017;
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_FREESIZE);
    page->hwnd = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    windows.push_back(page->hwnd);
    ControlRecord* list = Control(1017, 2364);
    list->hwnd = CreateWindowExW(0, u"ListBox", u"", WS_CHILD, 0, 0, 200, 160, page->hwnd, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(list->hwnd, nullptr);
    EXPECT_EQ(FmCustomSizeOnMessage(ctx, page, list, WM_INITDIALOG, 0, 0, nullptr), 1);
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETCOUNT, 0, 0), 10);
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETITEMDATA, 9, 0), 118);
    EXPECT_EQ(FmCurrentFreeSizeSlot(ctx), 0u);
    EXPECT_EQ(StgGetItemOption(ctx, kSlotLength), 8000);
    // The user edits slot 0, then picks row 5.
    StgSetItemOption(ctx, kSlotLength, 9999);
    SendMessageW(list->hwnd, LB_SETCURSEL, 5, 0);
    FmCustomSizeOnMessage(ctx, page, list, WM_COMMAND, MAKEWPARAM(2364, LBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(list->hwnd), nullptr);
    EXPECT_EQ(ctx->work->freeSizeSlots[0].length, 9999);
    EXPECT_EQ(FmCurrentFreeSizeSlot(ctx), 5u);
    EXPECT_EQ(StgGetItemOption(ctx, kSlotLength), 8005);
    EXPECT_EQ(StgGetItemOption(ctx, kSlotWidth), 4005);
    // An edited name or size is stored into the current slot at once.
    StgSetItemOption(ctx, kSlotWidth, 4321);
    EXPECT_EQ(FmCustomSizeOnMessage(ctx, page, Control(1017, 2224), WM_COMMAND,
                                    MAKEWPARAM(2224, EN_KILLFOCUS), 0, nullptr),
              1);
    EXPECT_EQ(ctx->work->freeSizeSlots[5].width, 4321);
    // The tray combo stores the selected row's slot before its own handling.
    StgSetItemOption(ctx, kSlotWidth, 4444);
    EXPECT_EQ(FmCustomSizeOnMessage(ctx, page, Control(1017, 2217), WM_COMMAND,
                                    MAKEWPARAM(2217, CBN_SELCHANGE), 0, nullptr),
              0);
    EXPECT_EQ(ctx->work->freeSizeSlots[5].width, 4444);
    // A command of another control id is not the list's.
    EXPECT_EQ(FmCustomSizeOnMessage(ctx, page, list, WM_COMMAND, MAKEWPARAM(2365, LBN_SELCHANGE), 0,
                                    nullptr),
              0);
    // Owner drawing answers for the list's rows.
    HDC dc = GetDC(list->hwnd);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.itemID = 5;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = ODS_SELECTED | ODS_FOCUS;
    draw.hwndItem = list->hwnd;
    draw.hDC = dc;
    draw.rcItem = {0, 0, 120, 16};
    draw.itemData = 114;
    EXPECT_EQ(FmCustomSizeOnMessage(ctx, page, list, WM_DRAWITEM, 0,
                                    reinterpret_cast<LPARAM>(&draw), nullptr),
              1);
    ReleaseDC(list->hwnd, dc);
}

} // namespace
} // namespace custom_size_test
} // namespace zelp::ui_test
