// The one-time fix-up of the sample printer's model: refill classes,
// control flags, shared settings, kind data and item aliases.
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/ui_control_state.h"
#include "tests/ui/ui_binding_fixture.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_model_fixup.h"

#include <gtest/gtest.h>

namespace ui_model_fixup_test {

namespace {

class UiFixUpTest : public UiContextTest {
  protected:
    DWORD ChangesAfterWriting(SettingItem item, LONG_PTR value) {
        StgRaiseChangeFlags(ctx, 0);
        StgSetItem(ctx, item, value);
        return StgGetChangeFlags(ctx) & kNotifyChangeClasses;
    }
};

TEST_F(UiFixUpTest, TrayPaperItemsRefillStaplePunchAndFoldLists) {
    UiFixUpLoadedModel(ctx);
    EXPECT_EQ(ChangesAfterWriting(SettingItem::zdmTray3Paper, 9), 0x1030000u);
    EXPECT_EQ(ChangesAfterWriting(SettingItem::zdmOutputOptionTypeHDD, 1), 0x1130000u);
    EXPECT_EQ(ChangesAfterWriting(SettingItem::dmColor, 2), 0u);
    EXPECT_EQ(Control(1004, 2100)->flags & kControlRefillClasses, 0x10000u);
    EXPECT_EQ(Control(1004, 2102)->flags & kControlRefillClasses, 0x20000u);
    EXPECT_EQ(Control(1002, 2041)->flags, 0x100000u);
    EXPECT_NE(StgFindItem(ctx, SettingItem::zdmMarginOdd)->notifyMask & kNotifyDisplayLength, 0u);
}

TEST_F(UiFixUpTest, ControlFlags) {
    UiFixUpLoadedModel(ctx);
    EXPECT_NE(Control(1002, 2038)->flags & kControlSavesNewPreset, 0u);
    EXPECT_NE(Control(1002, 2036)->flags & kControlKeepListOnState, 0u);
    // 2667 only on page 1039.
    EXPECT_NE(Control(1039, 2667)->flags & 0x800000u, 0u);
    // The show-while-hidden bit of the table stays beside the added bits.
    const ControlRecord* edit = Control(1002, 2419);
    EXPECT_EQ(edit->flags & 0x200000u, 0x200000u);
}

TEST_F(UiFixUpTest, AliasesReadAndWriteOneValue) {
    UiFixUpLoadedModel(ctx);
    for (auto [first, second] :
         {std::pair{SettingItem::zdmNUPType, SettingItem::wdmNUPType},
          {SettingItem::zdmPaperFreeSizeOrient, SettingItem::wdmPaperFreeSizeOrient3},
          {SettingItem::wdmFreeSizeOrient, SettingItem::wdmFreeSizeOrient2}}) {
        SCOPED_TRACE(second);
        StgSetItem(ctx, first, 1);
        EXPECT_EQ(StgGetItem(ctx, second), 1);
        StgSetItem(ctx, second, 0);
        EXPECT_EQ(StgGetItem(ctx, first), 0);
    }
}

TEST_F(UiFixUpTest, PresetCombosShareItem37AndItsValueMap) {
    UiBindControls(ctx, nullptr);
    const ItemRecord* preset = StgFindItem(ctx, SettingItem::zdmPresetNo);
    for (auto [page, control] :
         {std::pair{1002, 2036}, {1003, 2078}, {1004, 2095}, {4016, 2921}, {1005, 2109}}) {
        SCOPED_TRACE(control);
        EXPECT_EQ(Control(page, control)->item, preset);
    }
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, 121);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmPresetNo), 2);
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, 118);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmPresetNo), -1);
    // The preset name edits of pages 1001 and 1032 edit the name of 1007.
    EXPECT_EQ(Control(1001, 2408)->symbol, Control(1007, 2145)->symbol);
    EXPECT_EQ(Control(1032, 2453)->symbol, Control(1007, 2146)->symbol);
}

TEST_F(UiFixUpTest, KindDataRecordsNameItems) {
    UiFixUpLoadedModel(ctx);
    const std::uint16_t* watermark = UiWatermarkRecord();
    EXPECT_EQ(watermark[0], kKindDataWatermark);
    EXPECT_EQ(watermark[1], 929);
    EXPECT_EQ(watermark[2], 945);
    EXPECT_EQ(watermark[14], 941);
    EXPECT_EQ(Control(1002, 2039)->kindData, watermark);
    EXPECT_EQ(Control(1001, 2001)->kindData, watermark);
    const std::uint16_t* balance = UiColourBalanceRecord();
    EXPECT_EQ(balance[0], kKindDataColourBalance);
    for (int w = 5; w <= 8; ++w) {
        EXPECT_EQ(balance[w], 138 + w - 3);
    }
    EXPECT_EQ(Control(1038, 2249)->kindData, balance);
}

TEST_F(UiFixUpTest, SecondCallConvertsNothing) {
    UiFixUpLoadedModel(ctx);
    ControlRecord* list = Control(1004, 2100);
    list->flags = 0;
    const std::uint16_t word1 = UiWatermarkRecord()[1];
    UiFixUpLoadedModel(ctx);
    EXPECT_EQ(list->flags, 0u);
    EXPECT_EQ(UiWatermarkRecord()[1], word1);
}

} // namespace

} // namespace ui_model_fixup_test
