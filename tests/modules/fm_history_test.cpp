// The settings history around the modules, the item-table snapshot and the
// build switches.
#include "install/inst_pull.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_item_snapshot.h"
#include "modules/font_subst.h"
#include "settings/build_switches.h"
#include "settings/fm_events.h"
#include "settings/library_memory.h"
#include "settings/settings_history.h"
#include "tests/modules/module_fixture.h"

namespace zelp::modules_test {
namespace fm_history_test {
namespace {

using FmHistoryTest = ModuleTest;

TEST_F(FmHistoryTest, PushAndRollbackRaiseTheirEventsCommitDoesNot) {
    Raised().clear();
    FmPushSettingsHistory(ctx);
    FmPopSettingsHistory(ctx, 0);
    FmPushSettingsHistory(ctx);
    FmPopSettingsHistory(ctx, 1);
    std::vector<DWORD> codes;
    for (const RaisedEvent& e : Raised()) {
        codes.push_back(e.code);
    }
    EXPECT_EQ(codes, (std::vector<DWORD>{kFmEventHistoryPushed, kFmEventHistoryPushed,
                                         kFmEventHistoryRolledBack}));
}

FontSubstitutionRecord* Table(std::initializer_list<const char16_t*> faces) {
    auto* records = static_cast<FontSubstitutionRecord*>(
        StgAllocZeroed(sizeof(FontSubstitutionRecord) * std::max<size_t>(faces.size(), 1)));
    INT i = 0;
    for (const char16_t* face : faces) {
        std::u16string_view name(face);
        std::copy(name.begin(), name.end(), records[i].trueTypeFace);
        std::copy(name.begin(), name.end(), records[i].deviceFont);
        ++i;
    }
    return records;
}

void* CurrentTable(SettingContext* ctx) {
    return reinterpret_cast<void*>(StgGetItem(ctx, SettingItem::zdmFontTable));
}

TEST_F(FmHistoryTest, FontTableReplacedInASubDialogGoesOnCancelAndStaysOnOk) {
    FontSubstitutionRecord* original = Table({u"Arial"});
    FmSetFontSubstTable(ctx, 1, original);
    EXPECT_EQ(ctx->work->keptFontSubstTable, nullptr); // no table before

    // Cancel: the table it replaced is referenced again, the replacement freed.
    FmPushSettingsHistory(ctx);
    FmSetFontSubstTable(ctx, 1, Table({u"Times"}));
    EXPECT_EQ(ctx->work->keptFontSubstTable, original);
    FmPopSettingsHistory(ctx, 1);
    EXPECT_EQ(CurrentTable(ctx), original);
    EXPECT_EQ(ctx->work->keptFontSubstTable, nullptr);

    // OK: the replacement stays, the replaced table is freed.
    FmPushSettingsHistory(ctx);
    FontSubstitutionRecord* replacement = Table({u"Courier"});
    FmSetFontSubstTable(ctx, 1, replacement);
    FmPopSettingsHistory(ctx, 0);
    EXPECT_EQ(CurrentTable(ctx), replacement);
    EXPECT_EQ(ctx->work->keptFontSubstTable, nullptr);
    StgFreeItemBlock(ctx, replacement);
}

// A sub-dialog inside the sheet commits a new table; the sheet is then
// cancelled.  The table the sheet's level holds must still be there (the
// sanitizers catch a use after free or a double free).
TEST_F(FmHistoryTest, CommitInsideANestedLevelKeepsTheTableOfTheLevelBelow) {
    FontSubstitutionRecord* original = Table({u"Arial"});
    FmSetFontSubstTable(ctx, 1, original);
    FmPushSettingsHistory(ctx); // the sheet
    FmPushSettingsHistory(ctx); // the font dialog
    FmSetFontSubstTable(ctx, 1, Table({u"Times"}));
    FmPopSettingsHistory(ctx, 0); // OK
    FmSetFontSubstTable(ctx, 1, Table({u"Courier"}));
    FmPopSettingsHistory(ctx, 1); // the sheet cancelled
    ASSERT_EQ(CurrentTable(ctx), original);
    EXPECT_TRUE(std::u16string_view(FmFindFontSubstitute(ctx, u"Arial")) == u"Arial");
    // The table displaced at the sheet's level waits in the kept slot (a
    // context's release frees it).
    StgFreeItemBlock(ctx, ctx->work->keptFontSubstTable);
    StgFreeItemBlock(ctx, original);
}

TEST_F(FmHistoryTest, SnapshotPutsTheRecordsBack) {
    ItemRecord* copies = fixture->Item(SettingItem::dmCopies);
    const ItemRecord before = *copies;
    ItemTableSnapshot* snapshot = FmSnapshotItemTable(ctx);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_NE(snapshot->records, nullptr);
    EXPECT_EQ(snapshot->count, ctx->items.count);
    copies->flags |= kItemChangeMark;
    copies->offset = 99;
    FmRestoreItemTable(ctx, snapshot);
    EXPECT_EQ(copies->flags, before.flags);
    EXPECT_EQ(copies->offset, before.offset);
    FmRestoreItemTable(ctx, nullptr); // nothing to restore
}

TEST(FmBuildSwitches, OnlyTwoSixSevenElevenAreOn) {
    for (DWORD n = 0; n < 70; ++n) {
        const bool on = n == 2 || n == 6 || n == 7 || n == 11;
        EXPECT_EQ(StgIsBuildFeatureOn(n) != 0, on) << n;
    }
    // Only switch 7 runs a pull from here; switch 0 (the basic pull) is off.
    EXPECT_EQ(InstPullServerConfigIfEnabled(0, nullptr), FALSE);
    EXPECT_EQ(InstPullServerConfigIfEnabled(2, nullptr), FALSE);
}

using FmLabelTest = ModuleTest;

TEST_F(FmLabelTest, DriverVariantFlags) {
    ctx->work->driverVariantFlags = 0;
    EXPECT_FALSE(StgTestDriverVariantFlag(ctx, 1));
    ctx->work->driverVariantFlags = 5;
    EXPECT_TRUE(StgTestDriverVariantFlag(ctx, 4));
    EXPECT_FALSE(StgTestDriverVariantFlag(ctx, 2));
    EXPECT_FALSE(StgTestDriverVariantFlag(nullptr, 1));
}

} // namespace
} // namespace fm_history_test
} // namespace zelp::modules_test
