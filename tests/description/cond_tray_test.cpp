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
        DWORD paper;
        DWORD orientation;
    } rows[] = {
        {1, kDscItemTray1Paper, kDscItemTrayOrient0},
        {3, kDscItemTray2Paper, kDscItemTrayOrient1},
        {2, kDscItemTray3Paper, kDscItemTrayOrient2},
        {256, kDscItemTray4Paper, kDscItemTrayOrient3},
        {261, kDscItemTray26PaperLCT1, kDscItemTrayOrient25},
        {262, kDscItemTray6Paper, kDscItemTrayOrient5},
        {263, kDscItemTray7Paper, kDscItemTrayOrient6},
        {11, kDscItemTray26PaperLCT1, kDscItemTrayOrient25},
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
    Set(kDscItemTray1Paper, kA4);
    for (DWORD bin : {0u, 5u, 264u, 285u, 0xFFFFu}) {
        EXPECT_FALSE(DscTrayHoldsPaper(ctx, bin, kA4)) << bin;
        EXPECT_FALSE(DscTrayHoldsPaper(ctx, bin, 0)) << bin;
    }
    EXPECT_TRUE(DscTrayHoldsPaper(ctx, kDscBinAuto, kA4));
}

// Bin 4 is the manual tray when that option is installed, else the multi
// bypass when that one is, else no tray.
TEST_F(TrayConditions, ManualBinChoice) {
    SetAll({{kDscItemTray28PaperManual, kA4}, {kDscItemTray29PaperMulti, kA3}});
    SetAll({{kDscItemTrayOrient27, 0}, {kDscItemTrayOrient28, 1}});
    INT paper = 0;
    INT orientation = 0;
    EXPECT_FALSE(DscTrayHoldsPaper(ctx, kDscBinManual, kA4));
    EXPECT_FALSE(DscTrayHoldsPaper(ctx, kDscBinManual, kA3));
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, kDscBinManual, &paper, &orientation), kDscNoTray);

    Set(kDscItemSourceOptionTypeMulti, 1);
    EXPECT_TRUE(DscTrayHoldsPaperInOrient(ctx, kDscBinManual, kA3, 1));
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, kDscBinManual, &paper, &orientation), 1);
    EXPECT_EQ(paper, static_cast<INT>(kA3));

    Set(kDscItemSourceOptionTypeManual, 1);
    EXPECT_TRUE(DscTrayHoldsPaperInOrient(ctx, kDscBinManual, kA4, 0));
    EXPECT_FALSE(DscTrayHoldsPaper(ctx, kDscBinManual, kA3));
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, kDscBinManual, &paper, &orientation), 0);
    EXPECT_EQ(paper, static_cast<INT>(kA4));
}

// Automatic selection: unlocked trays whose condition holds, in either
// orientation; the feed flags gather them all.
TEST_F(TrayConditions, AutomaticSelectionAndFeedFlags) {
    Set(kDscItemDefaultSource, kDscBinAuto);
    struct Step {
        DWORD item;
        LONG_PTR value;
        DWORD flagsA4; // feed flags of A4 after the step
    } steps[] = {
        {kDscItemTray1Paper, kA4, 1},
        {kDscItemTray2Paper, kA4, 1},
        {kDscItemTrayOrient1, 1, 3},        // A4 in tray 1 upright and tray 2 turned
        {kDscItemTrayLock1, 1, 1},          // tray 2 locked
        {kDscItemTrayLock0, 1, 0},          // tray 1 locked too
        {kDscItemTray29PaperMulti, kA4, 0}, // multi bypass not installed
        {kDscItemSourceOptionTypeMulti, 1, 1},
        {kDscItemTrayLock28, 1, 0},
        {kDscItemTray28PaperManual, kA4, 0}, // manual not installed
        {kDscItemTrayOrient27, 1, 0},
        {kDscItemSourceOptionTypeManual, 1, 2},
        {kDscItemTrayLock27, 1, 0},
        // Tray 5 reads the large-capacity items and counts when unlocked;
        // the large-capacity row only with its option.
        {kDscItemTray26PaperLCT1, kA4, 1},
        {kDscItemTrayLock25, 1, 0},
        {kDscItemSourceOptionTypeLCT1, 1, 0},
        {kDscItemTrayLock25, 0, 1},
        // The external tray never feeds.
        {kDscItemTray26PaperLCT1, 0, 0},
        {kDscItemTray30PaperExt1, kA4, 0},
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
        SetAll({{kDscItemTray1Paper, 0}, {kDscItemTray2Paper, 0}});
        SetAll({{kDscItemTrayOrient0, 0}, {kDscItemTrayOrient1, 0}});
        Set(kDscItemDefaultSource, c.bin);
        Set(c.bin == 3 ? kDscItemTray2Paper : kDscItemTray1Paper, c.paperLoaded);
        Set(c.bin == 3 ? kDscItemTrayOrient1 : kDscItemTrayOrient0, c.orientation);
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
    Set(kDscItemTray1Paper, kA4);
    Set(kDscItemTrayOrient0, 1);
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, 1, nullptr, nullptr), 1);
    EXPECT_EQ(DscGetTrayLoadedPaper(ctx, 7, nullptr, nullptr), kDscNoTray);
}

// Conditions 820 to 826 through the dispatcher.
TEST_F(TrayConditions, SameSizeConditions) {
    Paper(kA4);
    Set(kDscItemTray2Paper, kA4);
    Set(kDscItemTrayLock1, 1);
    struct Case {
        DWORD id;
        DWORD answer;
    } locked[] = {{820, 0}, {821, 0}, {822, 1}, {823, 0}, {824, 0}, {825, 0}, {826, 0}};
    for (const Case& c : locked) {
        EXPECT_EQ(DscGetConditionValue(ctx, c.id), c.answer) << c.id;
    }
    Set(kDscItemTrayLock1, 0);
    EXPECT_EQ(DscGetConditionValue(ctx, 820), 1u);
    // The output paper decides, not the source.
    Set(kDscItemOutPaperSize, kA3);
    EXPECT_EQ(DscGetConditionValue(ctx, 822), 0u);
    Set(kDscItemOutPaperSize, kOutPaperSameAsSource);

    // Manual: neither option answers 0 even with the paper in both rows.
    SetAll({{kDscItemTray28PaperManual, kA4}, {kDscItemTray29PaperMulti, kA4}});
    EXPECT_EQ(DscGetConditionValue(ctx, 826), 0u);
    Set(kDscItemSourceOptionTypeMulti, 1);
    EXPECT_EQ(DscGetConditionValue(ctx, 826), 1u);

    // Large capacity, tray 4 and the unnamed trays 5 to 7.
    SetAll({{kDscItemTray26PaperLCT1, kA4}, {kDscItemTray4Paper, kA4}, {kDscItemTray7Paper, kA4}});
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
        DWORD item;
    } inserts[] = {{836, kDscItemCoverInputTray},
                   {837, kDscItemMPInputTray},
                   {838, kDscItemBackCoverInputTray},
                   {839, kDscItemChapterTray},
                   {840, kDscItemReverseCoverInputTray}};
    SetAll({{kDscItemTray1Paper, kA4}, {kDscItemTray2Paper, kA4}, {kDscItemTrayOrient1, 1}});
    SetAll({{kDscItemTray3Paper, kLetter}, {kDscItemTray30PaperExt1, kA4}});
    for (const InsertTray& s : inserts) {
        SCOPED_TRACE(s.id);
        Set(kDscItemDefaultSource, 1); // tray 1: A4 upright
        Set(s.item, 1);
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 1u);
        Set(s.item, 3); // A4, but turned
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(s.item, 2); // Letter
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(s.item, kDscBinExternal1); // A4 upright on the external tray
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 1u);
        Set(kDscItemDefaultSource, kDscBinAuto);
        Set(s.item, 3);
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 1u);
        // A bin without a tray answers 0, even while an empty tray would
        // match its initialised outputs.
        Set(kDscItemTray1Paper, 0);
        Set(s.item, 5);
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(s.item, kDscBinManual); // neither manual option installed
        EXPECT_EQ(DscGetConditionValue(ctx, s.id), 0u);
        Set(kDscItemTray1Paper, kA4);
        Set(s.item, 0);
    }
}

// Without automatic selection the main tray of bin 7 is tray 1.
TEST_F(TrayConditions, MainTrayOfAModelWithoutAutomaticSelection) {
    SetAll({{kDscItemDefaultSource, kDscBinAuto}, {kDscItemTray2Paper, kA4}});
    EXPECT_TRUE(DscMainTrayHoldsPaper(ctx, kA4, 0));
    fixture->model[kModelSlotCode].number = 153;
    EXPECT_FALSE(DscMainTrayHoldsPaper(ctx, kA4, 0));
    Set(kDscItemTray1Paper, kA4);
    EXPECT_TRUE(DscMainTrayHoldsPaper(ctx, kA4, 0));
    EXPECT_TRUE(DscSelectedTrayHoldsPaper(ctx, kA4, 0));
}

// The settings' tray predicates read the real trays now.
TEST_F(TrayConditions, ModelTrayListSeesTheTrays) {
    Set(ItemId(kMachineIdItem), 186);
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, kA4, 1));
    Set(kDscItemTray26PaperLCT1, kA4); // bin 11 of the model's list
    Set(kDscItemTrayOrient25, 1);
    EXPECT_TRUE(DscIsPaperInAnyTray(ctx, kA4, 1));
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, kA4, 0));
}

} // namespace

} // namespace cond_tray_test
