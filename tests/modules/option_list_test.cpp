// The installable options' rules and the tray index table.
#include "modules/option_list.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "tests/settings/predicates_fixture.h"

#include <gtest/gtest.h>

namespace option_list_test {

namespace {

class OptionListTest : public PredicateTest {
  protected:
    const OptionCheckRow* Row(DWORD key) { return FmFindOptionRow(key, 0); }
    DWORD Toggle(DWORD key) { return FmToggleOptionRow(ctx, Row(key)); }
};

TEST_F(OptionListTest, TrayValuesMapToIndexAndName) {
    struct Case {
        DWORD value;
        LONG index;
        WORD name;
    };
    for (const Case& c :
         {Case{2, 0, 13445}, Case{169, 25, 169}, Case{618, 27, 618}, Case{13551, 286, 13551},
          Case{13627, 4, 13627}, Case{9, 0, 0}, Case{0, 0, 0}}) {
        EXPECT_EQ(FmGetTrayIndex(c.value), c.index) << c.value;
        EXPECT_EQ(FmGetTrayIndexRow(c.value)->nameStringId, c.name) << c.value;
    }
    EXPECT_EQ(FmGetTrayIndexRow(9)->optionValue, 0) << "the end row";
}

TEST_F(OptionListTest, PerTrayItemsExistOnlyBelowThirtyTwo) {
    EXPECT_EQ(FmPerTrayItem(kTrayPaperItems, 0), SettingItem::zdmTray1Paper);
    EXPECT_EQ(FmPerTrayItem(kTrayPaperItems, 31), SettingItem::zdmTray32PaperExt3);
    EXPECT_EQ(FmPerTrayItem(kTrayPaperItems, 32), std::nullopt);
    EXPECT_EQ(FmPerTrayItem(kTrayPaperItems, 286), std::nullopt);
    EXPECT_EQ(FmPerTrayItem(kTrayLockItems, -1), std::nullopt);
}

TEST_F(OptionListTest, EveryRowAndEveryListedRequirementIsKnown) {
    int rows = 0;
    for (const OptionCheckRow& row : StgGetOptionCheckTable(0)) {
        ++rows;
        EXPECT_EQ(Row(row.key), &row);
        EXPECT_NE(StgFindItem(ctx, row.itemA), nullptr) << row.key;
        for (const OptionItemValue& s : row.onSettings) {
            EXPECT_NE(StgFindItem(ctx, s.item), nullptr) << row.key << " sets " << ItemId(s.item);
        }
    }
    EXPECT_EQ(rows, 22) << "the option table and the three units the samples install";
    EXPECT_EQ(Row(13605), nullptr) << "listed as a requirement, but has no row";
}

TEST_F(OptionListTest, ABookletFinisherTurnsTheOutsideTrayOffAndBack) {
    Set(SettingItem::zdmOutputOptionTypeOutside, 1);
    Set(SettingItem::zdmOutputOptionTypeFinBF, 1);
    EXPECT_EQ(Toggle(13597), kOptionRepaintList);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4NoPunch), 1);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeOutside), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFinBF), 0);
    Set(SettingItem::zdmOutputOptionTypeFin1000, 1);
    Set(SettingItem::zdmOutputOption3TypeFoldingUnit, 1);
    Toggle(13597);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4NoPunch), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeOutside), 1);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeCvrFeeder), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption3TypeFoldingUnit), 0);
}

TEST_F(OptionListTest, AMountNeedsAFinisherAndGetsTheFirstListed) {
    const DWORD flags = Toggle(810);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 1);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4NoPunch), 1)
        << "13597 installed by the requirement rule";
    EXPECT_EQ(flags, kOptionRepaintList);
    EXPECT_TRUE(FmIsOptionInstalled(ctx, Row(13597)));
}

TEST_F(OptionListTest, ARequirementAlreadyMetChangesNothing) {
    Set(SettingItem::zdmOutputOption2TypeFIN3NA, 1); // 13602
    Toggle(842);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFinBF), 1);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN3NoPunch), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN3NA), 1);
}

TEST_F(OptionListTest, TheChangedRowIsNotForcedBackOn) {
    // The row just changed is passed over for the second listed one.
    Set(SettingItem::zdmOutputOptionTypeFin1000, 1); // 810, which needs 13597, 13598, ...
    EXPECT_EQ(FmEnforceOptionRequirements(ctx, Row(13597)), kOptionRepaintList);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4NoPunch), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4NA2), 1) << "13598, the second listed";
    Set(SettingItem::zdmOutputOption2TypeFIN4NA2, 0);
    FmEnforceOptionRequirements(ctx, Row(274));
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4NoPunch), 1)
        << "any other change gets the first";
}

TEST_F(OptionListTest, TheOutsideTrayAndTheMemoryStayInstalled) {
    Set(SettingItem::zdmOutputOptionTypeOutside, 1);
    Toggle(275);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeOutside), 1);
    EXPECT_EQ(Toggle(275) & kOptionRefillTrays, kOptionRefillTrays);
    StgSetItemOption(ctx, SettingItem::zdmPrinterMemory, 617);
    Toggle(617);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPrinterMemory), 617);
}

TEST_F(OptionListTest, TheLargeCapacityTrayAsksForTheTrayListAgain) {
    EXPECT_EQ(Toggle(274), kOptionRefillTrays | kOptionRepaintList);
    EXPECT_EQ(Get(SettingItem::zdmSourceOptionTypeLCT1), 1);
    EXPECT_FALSE(FmIsOptionRowLocked(ctx, Row(274)));
    EXPECT_EQ(FmToggleOptionRow(ctx, nullptr), 0u);
}

} // namespace

} // namespace option_list_test
