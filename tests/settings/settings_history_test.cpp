// The settings history: its levels, rollback and commit.
#include "description/rule_actions.h"
#include "item_fixture.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace settings_history_test {

namespace {

TEST(SettingsHistory, PushFullThenOneMoreDropsTheOldest) {
    auto f = MakeItemFixture();
    SettingContext* ctx = &f->ctx;
    // Push copies 1 to levels + 1; the last push drops the first.
    const LONG_PTR pushes = static_cast<LONG_PTR>(kHistoryLevels) + 1;
    DWORD changes[kHistoryLevels + 2] = {};
    DWORD word = 0;
    for (LONG_PTR copies = 1; copies <= pushes; ++copies) {
        StgSetItem(ctx, SettingItem::dmCopies, copies);
        StgRaiseChangeFlags(ctx, 0x10000 * static_cast<DWORD>(copies));
        word |= 0x10000 * static_cast<DWORD>(copies);
        changes[copies] = word;
        FmPushSettingsHistory(ctx);
    }
    EXPECT_EQ(f->work.historyDepth, kHistoryLevels);
    StgSetItem(ctx, SettingItem::dmCopies, 9);
    for (LONG_PTR copies = pushes; copies >= 2; --copies) {
        f->Item(SettingItem::dmCopies)->flags |= 1;
        f->work.settingsDirty = 1;
        FmPopSettingsHistory(ctx, 1);
        EXPECT_EQ(StgGetItem(ctx, SettingItem::dmCopies), copies);
        EXPECT_EQ(StgGetChangeFlags(ctx), changes[copies]);
        EXPECT_EQ(f->work.settingsDirty, 0);
        EXPECT_EQ(f->Item(SettingItem::dmCopies)->flags & kItemChangeMark, 0u);
    }
    // The first level was dropped: nothing is left to pop, and a pop
    // changes nothing (the area offsets of the block stay in place).
    EXPECT_EQ(f->work.historyDepth, 0u);
    StgSetItem(ctx, SettingItem::dmCopies, 5);
    FmPopSettingsHistory(ctx, 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmCopies), 5);
    EXPECT_EQ(f->work.settingsDirty, 1);
    EXPECT_EQ(StgAreaStart(&f->block, 3), kArea3Start);
}

TEST(SettingsHistory, PopWithoutRollbackKeepsSettings) {
    auto f = MakeItemFixture();
    SettingContext* ctx = &f->ctx;
    StgSetItem(ctx, SettingItem::dmCopies, 1);
    FmPushSettingsHistory(ctx);
    StgSetItem(ctx, SettingItem::dmCopies, 2);
    FmPushSettingsHistory(ctx);
    StgSetItem(ctx, SettingItem::dmCopies, 3);
    FmPopSettingsHistory(ctx, 0); // keep 3, drop level 0 (2)
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmCopies), 3);
    EXPECT_EQ(f->work.settingsDirty, 1);
    EXPECT_EQ(f->work.historyDepth, 1u);
    FmPopSettingsHistory(ctx, 1); // back to 1
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmCopies), 1);
    FmPopSettingsHistory(ctx, 0);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmCopies), 1);
    // Without a context, block or work area nothing happens.
    FmPushSettingsHistory(nullptr);
    FmPopSettingsHistory(nullptr, 1);
}

TEST(SettingsHistory, ClearChangeFlagsReachesSavedWords) {
    auto f = MakeItemFixture();
    SettingContext* ctx = &f->ctx;
    StgRaiseChangeFlags(ctx, 0x10010000);
    FmPushSettingsHistory(ctx);
    StgClearChangeFlags(ctx, 0x00010000); // below 0x10000000: the live word only
    EXPECT_EQ(StgGetChangeFlags(ctx), 0x10000000u);
    EXPECT_EQ(f->work.historyChanges[0], 0x10010000u);
    StgClearChangeFlags(ctx, 0x10000000);
    EXPECT_EQ(StgGetChangeFlags(ctx), 0u);
    EXPECT_EQ(f->work.historyChanges[0], 0x00010000u);
}

TEST(SettingsHistory, ChangeWord) {
    auto f = MakeItemFixture();
    SettingContext* ctx = &f->ctx;
    struct Case {
        DWORD raise, before, after;
    } cases[] = {
        {0x10000, 0x5, 0x10005},     {0x10003, 0x5, 0x10003},   {0, 0x7FFFF, 0},
        {0x2, 0x1000005, 0x1000002}, {0x1000000, 0, 0x1000000},
    };
    for (const Case& c : cases) {
        f->work.pendingChanges = c.before;
        EXPECT_EQ(StgRaiseChangeFlags(ctx, c.raise), c.after) << c.raise;
        EXPECT_EQ(StgGetChangeFlags(ctx), c.after);
    }
    EXPECT_EQ(StgRaiseChangeFlags(nullptr, 1), 0u);
    EXPECT_EQ(StgGetChangeFlags(nullptr), 0u);
    // Built-in function 2 raises the pending change flag.
    f->work.pendingChanges = 0;
    UiRaiseAction(ctx, 2);
    EXPECT_EQ(StgGetChangeFlags(ctx), 0x10000000u);
}

// A font table that replaced the saved one is freed by a rollback; a commit
// frees the kept table unless a deeper level still refers to it.  (Under
// the sanitizers a table freed twice or never fails the run.)
TEST(SettingsHistory, FontTableOnRollbackAndCommit) {
    auto f = MakeItemFixture();
    SettingContext* ctx = &f->ctx;
    void* original = StgAllocZeroed(1 * 128);
    StgSetItem(ctx, kFontTableItem, reinterpret_cast<LONG_PTR>(original));
    FmPushSettingsHistory(ctx);
    void* replacement = StgAllocZeroed(1 * 128);
    f->work.keptFontSubstTable = original;
    StgSetItem(ctx, kFontTableItem, reinterpret_cast<LONG_PTR>(replacement));
    FmPopSettingsHistory(ctx, 1);
    EXPECT_EQ(StgGetItem(ctx, kFontTableItem), reinterpret_cast<LONG_PTR>(original));
    EXPECT_EQ(f->work.keptFontSubstTable, nullptr);

    // Two levels refer to the original; a commit of the upper one keeps it.
    FmPushSettingsHistory(ctx);
    FmPushSettingsHistory(ctx);
    void* second = StgAllocZeroed(1 * 128);
    f->work.keptFontSubstTable = original;
    StgSetItem(ctx, kFontTableItem, reinterpret_cast<LONG_PTR>(second));
    FmPopSettingsHistory(ctx, 0);
    EXPECT_EQ(f->work.keptFontSubstTable, nullptr);
    EXPECT_EQ(StgGetItem(ctx, kFontTableItem), reinterpret_cast<LONG_PTR>(second));
    // The level below still has the original; the replacement no level
    // refers to is freed by the rollback.
    FmPopSettingsHistory(ctx, 1);
    EXPECT_EQ(StgGetItem(ctx, kFontTableItem), reinterpret_cast<LONG_PTR>(original));
    StgFreeItemBlock(ctx, original);
}

} // namespace

} // namespace settings_history_test
