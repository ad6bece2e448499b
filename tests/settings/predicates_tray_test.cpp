#include "description/cond_tray_predicates.h"
#include "settings/item_access.h"
#include "settings/predicates_paper.h"
#include "tests/settings/predicates_fixture.h"

#include <map>
#include <utility>
#include <vector>

namespace predicates_tray_test {

namespace {

// What each bin holds: {paper, tray orientation}.
std::map<DWORD, std::pair<INT, INT>> gTrays;
std::vector<DWORD> gAsked;

INT FakeTray(SettingContext*, DWORD bin, INT* paper, INT* orientation) {
    gAsked.push_back(bin);
    const auto found = gTrays.find(bin);
    if (found == gTrays.end()) {
        return static_cast<INT>(bin); // a bin outside the table: nothing written
    }
    *paper = found->second.first;
    *orientation = found->second.second;
    return found->second.second;
}

class TrayPredicates : public PredicateTest {
  protected:
    TrayPredicates() {
        gTrays.clear();
        gAsked.clear();
        StgPredicateQueryHooks().trayLoadedPaper = FakeTray;
        Set(kMachineIdItem, 186);
    }
};

TEST_F(TrayPredicates, PapersAndGroupsInTheModelTrays) {
    gTrays[3] = {9, 0};  // A4
    gTrays[11] = {1, 1}; // Letter, turned
    gTrays[5] = {8, 0};  // A3 in a bin the model does not list
    EXPECT_TRUE(DscIsPaperInAnyTray(ctx, 9, 0));
    EXPECT_EQ(gAsked, (std::vector<DWORD>{1, 3})); // stops at the first hit
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, 9, 1));
    EXPECT_TRUE(DscIsPaperInAnyTray(ctx, 1, 1));
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, 8, 0));
    EXPECT_TRUE(DscIsGroupInAnyTray(ctx, 2, 0));
    EXPECT_TRUE(DscIsGroupInAnyTray(ctx, 2, 1));
    EXPECT_FALSE(DscIsGroupInAnyTray(ctx, 1, 0));

    gAsked.clear();
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, 12, 0));
    EXPECT_EQ(gAsked, (std::vector<DWORD>{1, 3, 2, 256, 11}));

    // Model 144 has its own bins; a model without a list has none.
    Set(kMachineIdItem, 144);
    gAsked.clear();
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, 12, 0));
    EXPECT_EQ(gAsked, (std::vector<DWORD>{1, 3, 2, 256, 261, 262, 263}));
    Set(kMachineIdItem, 150);
    gAsked.clear();
    EXPECT_FALSE(DscIsPaperInAnyTray(ctx, 9, 0));
    EXPECT_TRUE(gAsked.empty());
}

TEST_F(TrayPredicates, ManualTrayInUse) {
    struct Case {
        SettingItem tray;
        std::optional<SettingItem> use; // none: always in use
    } places[] = {{SettingItem::dmDefaultSource, std::nullopt},
                  {SettingItem::zdmCoverInputTray, SettingItem::zdmFuncSelectCover},
                  {SettingItem::zdmMPInputTray, SettingItem::zdmFuncSelectMark},
                  {SettingItem::zdmBackCoverInputTray, SettingItem::zdmFuncSelectBack},
                  {SettingItem::zdmReverseCoverInputTray, SettingItem::zdmFuncSelectReverseCover},
                  {SettingItem::wdmChapterTray, SettingItem::zdmFuncSelectChapter},
                  {SettingItem::wdmChapterUseTray1, SettingItem::zdmFuncSelectChapter},
                  {SettingItem::wdmChapterUseTray3, SettingItem::zdmFuncSelectChapter},
                  {SettingItem::wdmChapterUseTray4, SettingItem::zdmFuncSelectChapter},
                  {SettingItem::wdmChapterUseTray7, SettingItem::zdmFuncSelectChapter}};
    EXPECT_TRUE(DscNoManualTraySelected(ctx));
    for (const Case& p : places) {
        Set(p.tray, 4);
        if (p.use) {
            EXPECT_TRUE(DscNoManualTraySelected(ctx)) << p.tray << " not in use";
            Set(*p.use, 1);
        }
        EXPECT_FALSE(DscNoManualTraySelected(ctx)) << p.tray;
        Set(p.tray, 1);
        EXPECT_TRUE(DscNoManualTraySelected(ctx)) << p.tray << " another bin";
        if (p.use) {
            Set(*p.use, 0);
        }
    }
}

// Conditions 845 and 846 on a portrait print sheet (orientation 0).
TEST_F(TrayPredicates, PaperGroupTrayConditions) {
    Set(SettingItem::dmOrientation, 1); // a portrait page prints on an upright sheet
    struct Case {
        DWORD paper;
        std::vector<std::pair<DWORD, std::pair<INT, INT>>> trays;
        BOOL same; // argument = the sheet orientation
        BOOL other;
    } cases[] = {
        // Group 1 (A3): only for the sheet's own orientation.
        {8, {{1, {8, 0}}}, 1, 0},
        {8, {{1, {8, 1}}}, 0, 0},
        // Group 2 (A4): the paper itself, else any group-1 paper for the
        // other orientation.
        {9, {{1, {9, 0}}}, 1, 0},
        {9, {{2, {8, 0}}}, 0, 1},
        {9, {{2, {12, 0}}, {3, {9, 0}}}, 1, 1},
        // Group 3: any tray of group 1 or 2.
        {6, {{256, {1, 0}}}, 1, 1},
        {6, {{256, {6, 0}}}, 0, 0},
        // An unlisted paper.
        {512, {{1, {512, 0}}}, 0, 0},
    };
    for (const Case& c : cases) {
        gTrays.clear();
        for (const auto& tray : c.trays) {
            gTrays[tray.first] = tray.second;
        }
        Set(SettingItem::zdmOutPaperSize, c.paper);
        EXPECT_EQ(DscEvalPaperGroupTrayCondition(ctx, 0), c.same) << c.paper;
        EXPECT_EQ(DscEvalPaperGroupTrayCondition(ctx, 1), c.other) << c.paper;
    }
    // Manual feed: false whatever the trays hold.
    gTrays[1] = {8, 0};
    gTrays[2] = {9, 0};
    Set(SettingItem::zdmOutPaperSize, 8);
    Set(SettingItem::dmDefaultSource, 4);
    EXPECT_FALSE(DscEvalPaperGroupTrayCondition(ctx, 0));
    EXPECT_FALSE(DscEvalPaperGroupTrayCondition(ctx, 1));
}

} // namespace

} // namespace predicates_tray_test
