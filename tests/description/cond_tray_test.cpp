// Tray rows, automatic selection, feed flags, the loaded-paper lookup and the
// tray conditions.
#include "description/cond_tray.h"
#include "description/cond_tray_predicates.h"
#include "description/condition_dispatch.h"
#include "settings/predicates_paper.h"
#include "tests/description/cond_test_fixture.h"

#include <gtest/gtest.h>

namespace cond_tray_test {

namespace {

constexpr DWORD kA3 = 8;
constexpr DWORD kA4 = 9;
constexpr DWORD kB5 = 13;
constexpr DWORD kLetter = 1;

class TrayConditions : public ConditionTest {};

// Which items make up the tray of each bin.
TEST_F(TrayConditions, BinRows) {
    struct Row {
        DWORD bin;
        SettingItem paper;
        SettingItem orientation;
    } rows[] = {
        {1, SettingItem::zdmTray1Paper, SettingItem::zdmTrayOrient0},
        {3, SettingItem::zdmTray2Paper, SettingItem::zdmTrayOrient1},
        {2, SettingItem::zdmTray3Paper, SettingItem::zdmTrayOrient2},
        {256, SettingItem::zdmTray4Paper, SettingItem::zdmTrayOrient3},
        {261, SettingItem::zdmTray26PaperLCT1, SettingItem::zdmTrayOrient25},
        {262, SettingItem::zdmTray6Paper, SettingItem::zdmTrayOrient5},
        {263, SettingItem::zdmTray7Paper, SettingItem::zdmTrayOrient6},
        {11, SettingItem::zdmTray26PaperLCT1, SettingItem::zdmTrayOrient25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bin);
        EXPECT_FALSE(DscTrayHoldsPaper(ctx, r.bin, kA4));
        Set(r.paper, kA4);
        EXPECT_TRUE(DscTrayHoldsPaper(ctx, r.bin, kA4));
        EXPECT_TRUE(DscTrayHoldsPaperInOrient(ctx, r.bin, kA4, 0));
        EXPECT_FALSE(DscTrayHoldsPaperInOrient(ctx, r.bin, kA4, 1));
        EXPECT_FALSE(DscTrayHoldsPaper(ctx, r.bin, kA3));
        Set(r.orientation, 1);
        EXPECT_TRUE(DscTrayHoldsPaperInOrient(ctx, r.bin, kA4, 1));
        EXPECT_FALSE(DscTrayHoldsPaperInOrient(ctx, r.bin, kA4, 0));
        // The lock does not matter to a single tray.
        INT paper = -5;
        INT orientation = -5;
        EXPECT_EQ(DscGetTrayLoadedPaper(ctx, r.bin, &paper, &orientation), 1);
        EXPECT_EQ(paper, static_cast<INT>(kA4));
        EXPECT_EQ(orientation, 1);
        Set(r.paper, 0);
        Set(r.orientation, 0);
    }
    // Bins without a tray hold nothing, not even the empty paper code.
    Set(SettingItem::zdmTray1Paper, kA4);
    for (DWORD bin : {0u, 5u, 264u, 285u, 0xFFFFu}) {
        EXPECT_FALSE(DscTrayHoldsPaper(ctx, bin, kA4)) << bin;
        EXPECT_FALSE(DscTrayHoldsPaper(ctx, bin, 0)) << bin;
    }
    EXPECT_TRUE(DscTrayHoldsPaper(ctx, kDscBinAuto, kA4));
}

// Bin 4 is the manual tray when that option is installed, else the multi
// bypass when that one is, else no tray.
TEST_F(TrayConditions, ManualBinChoice) {
    SetAll({{SettingItem::zdmTray28PaperManual, kA4}, {SettingItem::zdmTray29PaperMulti, kA3}});
    SetAll({{SettingItem::zdmTrayOrient27, 0}, {SettingItem::zdmTrayOrient28, 1}});
    INT paper = 0;
    INT orientation = 0;
    EXPECT_FALSE(DscTrayHoldsPaper(ctx, kDscBinManual, kA4));
    EXPECT_FALSE(DscTrayHoldsPaper(ctx, kDscBinManual, kA3));
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, kDscBinManual, &paper, &orientation), kDscNoTray);

    Set(SettingItem::zdmSourceOptionTypeMulti, 1);
    EXPECT_TRUE(DscTrayHoldsPaperInOrient(ctx, kDscBinManual, kA3, 1));
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, kDscBinManual, &paper, &orientation), 1);
    EXPECT_EQ(paper, static_cast<INT>(kA3));

    Set(SettingItem::zdmSourceOptionTypeManual, 1);
    EXPECT_TRUE(DscTrayHoldsPaperInOrient(ctx, kDscBinManual, kA4, 0));
    EXPECT_FALSE(DscTrayHoldsPaper(ctx, kDscBinManual, kA3));
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, kDscBinManual, &paper, &orientation), 0);
    EXPECT_EQ(paper, static_cast<INT>(kA4));
}

// Automatic selection: unlocked trays whose condition holds, in either
// orientation; the feed flags gather them all.
TEST_F(TrayConditions, AutomaticSelectionAndFeedFlags) {
    Set(SettingItem::dmDefaultSource, kDscBinAuto);
    struct Step {
        SettingItem item;
        LONG_PTR value;
        DWORD flagsA4; // feed flags of A4 after the step
    } steps[] = {
        {SettingItem::zdmTray1Paper, kA4, 1},
        {SettingItem::zdmTray2Paper, kA4, 1},
        {SettingItem::zdmTrayOrient1, 1, 3},        // A4 in tray 1 upright and tray 2 turned
        {SettingItem::zdmTrayLock1, 1, 1},          // tray 2 locked
        {SettingItem::zdmTrayLock0, 1, 0},          // tray 1 locked too
        {SettingItem::zdmTray29PaperMulti, kA4, 0}, // multi bypass not installed
        {SettingItem::zdmSourceOptionTypeMulti, 1, 1},
        {SettingItem::zdmTrayLock28, 1, 0},
        {SettingItem::zdmTray28PaperManual, kA4, 0}, // manual not installed
        {SettingItem::zdmTrayOrient27, 1, 0},
        {SettingItem::zdmSourceOptionTypeManual, 1, 2},
        {SettingItem::zdmTrayLock27, 1, 0},
        // Tray 5 reads the large-capacity items and counts when unlocked;
        // the large-capacity row only with its option.
        {SettingItem::zdmTray26PaperLCT1, kA4, 1},
        {SettingItem::zdmTrayLock25, 1, 0},
        {SettingItem::zdmSourceOptionTypeLCT1, 1, 0},
        {SettingItem::zdmTrayLock25, 0, 1},
        // The external tray never feeds.
        {SettingItem::zdmTray26PaperLCT1, 0, 0},
        {SettingItem::zdmTray30PaperExt1, kA4, 0},
    };
    for (const Step& s : steps) {
        Set(s.item, s.value);
        SCOPED_TRACE(testing::Message() << "item " << s.item << " := " << s.value);
        EXPECT_EQ(DscGetPaperFeedFlags(ctx, kA4), s.flagsA4);
        EXPECT_EQ(DscTrayHoldsPaper(ctx, kDscBinAuto, kA4) != 0, s.flagsA4 != 0);
        EXPECT_EQ(DscSelectedTrayHoldsPaper(ctx, kA4, 0) != 0, (s.flagsA4 & 1) != 0);
        EXPECT_EQ(DscSelectedTrayHoldsPaper(ctx, kA4, 1) != 0, (s.flagsA4 & 2) != 0);
    }
    // The external tray still answers the loaded-paper lookup.
    INT paper = 0;
    INT orientation = 0;
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, kDscBinExternal1, &paper, &orientation), 0);
    EXPECT_EQ(paper, static_cast<INT>(kA4));
}

TEST_F(TrayConditions, FeedFlagsOfOneTray) {
    struct Case {
        DWORD bin;
        DWORD paperLoaded;
        LONG_PTR orientation;
        DWORD asked;
        DWORD flags;
    } cases[] = {
        {1, kA4, 0, kA4, 1},
        {1, kA4, 1, kA4, 2},
        {1, kA4, 0, kA3, 0},
        {3, kB5, 1, kB5, 2},
        {5, kA4, 0, kA4, 0}, // a bin without a tray
        // Paper codes compare as 16-bit values.
        {1, kA4, 0, 0x10000u + kA4, 1},
    };
    for (const Case& c : cases) {
        SetAll({{SettingItem::zdmTray1Paper, 0}, {SettingItem::zdmTray2Paper, 0}});
        SetAll({{SettingItem::zdmTrayOrient0, 0}, {SettingItem::zdmTrayOrient1, 0}});
        Set(SettingItem::dmDefaultSource, c.bin);
        Set(c.bin == 3 ? SettingItem::zdmTray2Paper : SettingItem::zdmTray1Paper, c.paperLoaded);
        Set(c.bin == 3 ? SettingItem::zdmTrayOrient1 : SettingItem::zdmTrayOrient0, c.orientation);
        EXPECT_EQ(DscGetPaperFeedFlags(ctx, c.asked), c.flags) << c.bin << " " << c.asked;
    }
}

// A bin outside the tray table answers "no tray" with paper 0 and
// orientation 0 written, whatever the caller's buffers held.
TEST_F(TrayConditions, LoadedPaperOfABinWithoutTray) {
    for (DWORD bin : {0u, 5u, 7u, 99u, 285u, 65535u}) {
        INT paper = 1234;
        INT orientation = 77;
        EXPECT_EQ(DscGetTrayLoadedPaper(ctx, bin, &paper, &orientation), kDscNoTray) << bin;
        EXPECT_EQ(paper, 0);
        EXPECT_EQ(orientation, 0);
    }
    // Null outputs are skipped.
    Set(SettingItem::zdmTray1Paper, kA4);
    Set(SettingItem::zdmTrayOrient0, 1);
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, 1, nullptr, nullptr), 1);
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, 7, nullptr, nullptr), kDscNoTray);
}

// Conditions 820 to 826 through the dispatcher.
TEST_F(TrayConditions, SameSizeConditions) {
    Paper(kA4);
    Set(SettingItem::zdmTray2Paper, kA4);
    Set(SettingItem::zdmTrayLock1, 1);
    struct Case {
        DWORD id;
        DWORD answer;
    } locked[] = {{820, 0}, {821, 0}, {822, 1}, {823, 0}, {824, 0}, {825, 0}, {826, 0}};
    for (const Case& c : locked) {
        EXPECT_EQ(DscGetConditionValue(ctx, c.id), c.answer) << c.id;
    }
    Set(SettingItem::zdmTrayLock1, 0);
    EXPECT_EQ(DscGetConditionValue(ctx, 820), 1u);
    // The output paper decides, not the source.
    Set(SettingItem::zdmOutPaperSize, kA3);
    EXPECT_EQ(DscGetConditionValue(ctx, 822), 0u);
    Set(SettingItem::zdmOutPaperSize, kOutPaperSameAsSource);

    // Manual: neither option answers 0 even with the paper in both rows.
    SetAll({{SettingItem::zdmTray28PaperManual, kA4}, {SettingItem::zdmTray29PaperMulti, kA4}});
    EXPECT_EQ(DscGetConditionValue(ctx, 826), 0u);
    Set(SettingItem::zdmSourceOptionTypeMulti, 1);
    EXPECT_EQ(DscGetConditionValue(ctx, 826), 1u);

    // Large capacity, tray 4 and the unnamed trays 5 to 7.
    SetAll({{SettingItem::zdmTray26PaperLCT1, kA4},
            {SettingItem::zdmTray4Paper, kA4},
            {SettingItem::zdmTray7Paper, kA4}});
    for (DWORD id : {825u, 824u, 829u, 830u, 833u}) {
        EXPECT_EQ(DscGetConditionValue(ctx, id), 1u) << id;
    }
    EXPECT_EQ(DscGetConditionValue(ctx, 832), 0u);
}

// Conditions 836 to 840: the paper and orientation of an insert-sheet tray's bin
// must be in the selected tray.
TEST_F(TrayConditions, SamePaperAsInsertSheetTrays) {
    struct InsertTray {
        DWORD id;
        SettingItem item;
    } inserts[] = {{836, SettingItem::zdmCoverInputTray},
                   {837, SettingItem::zdmMPInputTray},
                   {838, SettingItem::zdmBackCoverInputTray},
                   {839, SettingItem::wdmChapterTray},
                   {840, SettingItem::zdmReverseCoverInputTray}};
    SetAll({{SettingItem::zdmTray1Paper, kA4},
            {SettingItem::zdmTray2Paper, kA4},
            {SettingItem::zdmTrayOrient1, 1}});
    SetAll({{SettingItem::zdmTray3Paper, kLetter}, {SettingItem::zdmTray30PaperExt1, kA4}});
    for (const InsertTray& s : inserts) {
        SCOPED_TRACE(s.id);
        Set(SettingItem::dmDefaultSource, 1); // tray 1: A4 upright
        Set(s.item, 1);
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 1u);
        Set(s.item, 3); // A4, but turned
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(s.item, 2); // Letter
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(s.item, kDscBinExternal1); // A4 upright on the external tray
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 1u);
        Set(SettingItem::dmDefaultSource, kDscBinAuto);
        Set(s.item, 3);
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 1u);
        // A bin without a tray answers 0, even while an empty tray would
        // match its initialised outputs.
        Set(SettingItem::zdmTray1Paper, 0);
        Set(s.item, 5);
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(s.item, kDscBinManual); // neither manual option installed
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(SettingItem::zdmTray1Paper, kA4);
        Set(s.item, 0);
    }
}

// Without automatic selection the main tray of bin 7 is tray 1.
TEST_F(TrayConditions, MainTrayOfAModelWithoutAutomaticSelection) {
    SetAll({{SettingItem::dmDefaultSource, kDscBinAuto}, {SettingItem::zdmTray2Paper, kA4}});
    EXPECT_TRUE(DscMainTrayHoldsPaper(ctx, kA4, 0));
    fixture->model[kModelSlotCode].number = 153;
    EXPECT_FALSE(DscMainTrayHoldsPaper(ctx, kA4, 0));
    Set(SettingItem::zdmTray1Paper, kA4);
    EXPECT_TRUE(DscMainTrayHoldsPaper(ctx, kA4, 0));
    EXPECT_TRUE(DscSelectedTrayHoldsPaper(ctx, kA4, 0));
}

// The settings' tray predicates read the real trays now.
TEST_F(TrayConditions, ModelTrayListSeesTheTrays) {
    Set(kMachineIdItem, 186);
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, kA4, 1));
    Set(SettingItem::zdmTray26PaperLCT1, kA4); // bin 11 of the model's list
    Set(SettingItem::zdmTrayOrient25, 1);
    EXPECT_TRUE(DscIsPaperInAnyTray(ctx, kA4, 1));
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, kA4, 0));
}

} // namespace

} // namespace cond_tray_test
