// The baseline snapshot: a deep copy of the settings block whose font-list
// blocks belong to the baseline alone.
#include "context/context_open.h"
#include "tests/context/context_fixture.h"

#include "settings/context_snapshot.h"
#include "settings/item_access.h"

#include <cstring>

namespace context_snapshot_test {

namespace {

struct FontList {
    SettingItem countItem;
    SettingItem referenceItem;
    DWORD entrySize;
};
constexpr FontList kLists[] = {{SettingItem::zdmFontTableNum, SettingItem::zdmFontTable, 128},
                               {SettingItem::zdmDeviceFontNum, SettingItem::zdmDeviceFont, 68},
                               {SettingItem::zdmOptionFontNum, SettingItem::zdmOptionFont, 68}};

class ContextSnapshotTest : public ContextTest {
  protected:
    void SetUp() override {
        ContextTest::SetUp();
        ctx = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override {
        StgFreeContext(ctx, kCloseFreeNow);
        ContextTest::TearDown();
    }
    // Gives the live settings a font list of n entries filled with the byte.
    void GiveList(const FontList& list, DWORD n, BYTE fill) {
        void* block = StgAllocZeroed(n * list.entrySize);
        std::memset(block, fill, n * list.entrySize);
        StgSetItem(ctx, list.countItem, n);
        StgSetItem(ctx, list.referenceItem, reinterpret_cast<LONG_PTR>(block));
    }
    void* Live(const FontList& list) {
        return reinterpret_cast<void*>(StgGetItem(ctx, list.referenceItem));
    }
    void* Copy(const FontList& list) {
        return reinterpret_cast<void*>(StgGetBaselineItem(ctx, list.referenceItem));
    }
    SettingContext* ctx = nullptr;
};

TEST_F(ContextSnapshotTest, CopiesShareNoFontBlock) {
    GiveList(kLists[0], 3, 0x11);
    GiveList(kLists[1], 2, 0x22);
    GiveList(kLists[2], 1, 0x33);
    StgSetItem(ctx, SettingItem::dmCopies, 5);
    ASSERT_TRUE(StgSnapshotSettings(ctx));
    EXPECT_EQ(StgGetBaselineItem(ctx, SettingItem::dmCopies), 5);
    for (const FontList& list : kLists) {
        SCOPED_TRACE(ItemId(list.referenceItem));
        void* live = Live(list);
        void* copy = Copy(list);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, live);
        const DWORD n = static_cast<DWORD>(StgGetItem(ctx, list.countItem));
        EXPECT_EQ(StgGetBaselineItem(ctx, list.countItem), static_cast<LONG_PTR>(n));
        EXPECT_EQ(std::memcmp(copy, live, n * list.entrySize), 0);
        // A change of the live list leaves the baseline as it was.
        std::memset(live, 0x7F, n * list.entrySize);
        EXPECT_NE(std::memcmp(copy, live, n * list.entrySize), 0);
    }
}

TEST_F(ContextSnapshotTest, SecondSnapshotFreesTheFirstCopies) {
    GiveList(kLists[1], 4, 0x44);
    ASSERT_TRUE(StgSnapshotSettings(ctx));
    void* first = Copy(kLists[1]);
    const DWORD firstHandle = StgItemBlockHandle(ctx, first);
    ASSERT_NE(firstHandle, 0u);
    ASSERT_TRUE(StgSnapshotSettings(ctx));
    void* second = Copy(kLists[1]);
    ASSERT_NE(second, nullptr);
    // The first copy is gone (its handle resolves to nothing); the sanitizer
    // build would report it as leaked otherwise.
    EXPECT_EQ(StgResolveItemBlock(ctx, firstHandle), nullptr);
    EXPECT_EQ(reinterpret_cast<BYTE*>(second)[0], 0x44);
}

TEST_F(ContextSnapshotTest, EmptyOrUnbelievableListsGiveNoCopy) {
    // A count without a block, a block with count 0, a negative count.
    StgSetItem(ctx, SettingItem::zdmFontTableNum, 3);
    GiveList(kLists[1], 2, 0x55);
    StgSetItem(ctx, SettingItem::zdmDeviceFontNum, 0);
    GiveList(kLists[2], 1, 0x66);
    StgSetItem(ctx, SettingItem::zdmOptionFontNum, -1);
    ASSERT_TRUE(StgSnapshotSettings(ctx));
    for (const FontList& list : kLists) {
        EXPECT_EQ(StgGetBaselineItem(ctx, list.countItem), 0);
        EXPECT_EQ(Copy(list), nullptr);
    }
}

TEST_F(ContextSnapshotTest, FreeSnapshotBlocks) {
    GiveList(kLists[0], 2, 0x77);
    ASSERT_TRUE(StgSnapshotSettings(ctx));
    EXPECT_TRUE(StgFreeSnapshotBlocks(ctx));
    EXPECT_EQ(Copy(kLists[0]), nullptr);
    EXPECT_NE(Live(kLists[0]), nullptr);
    // A baseline copied byte for byte from the live block never frees the
    // live list.
    std::memcpy(ctx->work->baselineBlock, ctx->settings, sizeof(SettingsBlock));
    EXPECT_TRUE(StgFreeSnapshotBlocks(ctx));
    EXPECT_EQ(reinterpret_cast<BYTE*>(Live(kLists[0]))[0], 0x77);

    SettingContext bare{};
    EXPECT_FALSE(StgFreeSnapshotBlocks(&bare));
    EXPECT_FALSE(StgSnapshotSettings(&bare));
    EXPECT_FALSE(StgSnapshotSettings(nullptr));
}

TEST_F(ContextSnapshotTest, ReleaseFreesLiveListsAndCopies) {
    // Whatever the context holds goes with it (the sanitizer build checks).
    GiveList(kLists[0], 2, 0x01);
    GiveList(kLists[1], 2, 0x02);
    ASSERT_TRUE(StgSnapshotSettings(ctx));
    StgFreeContext(ctx, kCloseRelease); // parked
    EXPECT_EQ(StgCachedContextCount(), 1u);
    EXPECT_EQ(StgFlushContextCaches(TRUE), 1u);
    ctx = nullptr;
}

} // namespace

} // namespace context_snapshot_test
