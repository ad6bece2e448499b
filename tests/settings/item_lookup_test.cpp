// Finding items by id and by symbol.
#include "item_fixture.h"
#include "settings/item_access_by_id.h"

#include <gtest/gtest.h>

namespace item_lookup_test {

namespace {

TEST(ItemLookup, ById) {
    auto f = MakeItemFixture();
    struct Case {
        DWORD id;
        DWORD expected; // 0: no item
    } cases[] = {
        {0, 0},
        {1, 1},
        {kItemFirstRunCount, kItemFirstRunCount},
        {kItemFirstRunCount + 1u, 0},
        {kItemFirstRunCount + 46u, 0},
        {kItemCount, 0},
        {9999, 0},
        {10000, 0},
        {10001, 10001},
        {10046, 10046},
        {kItemLastId, kItemLastId},
        {kItemLastId + 1u, 0},
        {20000, 0},
        {0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        const ItemRecord* r = StgFindItemOfId(&f->ctx, c.id);
        if (c.expected == 0) {
            EXPECT_EQ(r, nullptr) << c.id;
        } else {
            ASSERT_NE(r, nullptr) << c.id;
            EXPECT_EQ(r->id, c.expected);
        }
    }
    // Positions: the first item of the second run directly follows the first run.
    EXPECT_EQ(StgFindItem(&f->ctx, SettingItem::zdmServerLogCode) - f->records.data(),
              kItemFirstRunCount);
    EXPECT_EQ(StgFindItemOfId(&f->ctx, kItemLastId) - f->records.data(), kItemCount - 1);
    EXPECT_EQ(StgFindItem(nullptr, SettingItem::dmDeviceName), nullptr);
}

// An id in the gap reads 0 and writes nothing: it never reaches the item of
// the second run at the same position.
TEST(ItemLookup, GapIdsDoNotAlias) {
    auto f = MakeItemFixture();
    // The gap id whose place in the array item 10046 holds.
    const DWORD gap = kItemFirstRunCount + 46u;
    StgSetItem(&f->ctx, SettingItem::zdmOutputOptionTypeSimple, 1); // a bit of area 2
    StgSetItemOfId(&f->ctx, gap, 0);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::zdmOutputOptionTypeSimple), 1);
    EXPECT_EQ(StgGetItemOfId(&f->ctx, gap), 0);
    EXPECT_EQ(f->work.settingsDirty, 1); // from the first write only
    f->work.settingsDirty = 0;
    StgSetItemOfId(&f->ctx, kItemCount, 7);
    EXPECT_EQ(f->work.settingsDirty, 0);
    ItemRecord* record = f->Item(SettingItem::dmDeviceName);
    EXPECT_EQ(StgGetItemOfId(&f->ctx, 5000, &record), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(StgGetItemNameOfId(&f->ctx, gap), nullptr);
}

// A context whose array is not the built-in one still finds its items.
TEST(ItemLookup, SparseArrayFallsBackToSearch) {
    auto f = MakeItemFixture();
    std::vector<ItemRecord> few = {f->records[6], f->records[kItemFirstRunCount + 6],
                                   f->records[kItemCount - 1]};
    SettingContext ctx = f->ctx;
    ctx.items = {static_cast<WORD>(few.size()), few.data()};
    EXPECT_EQ(StgFindItem(&ctx, SettingItem::dmOrientation), &few[0]);
    EXPECT_EQ(StgFindItem(&ctx, SettingItem::zdmDeviceFont), &few[1]);
    EXPECT_EQ(StgFindItemOfId(&ctx, kItemLastId), &few[2]);
    EXPECT_EQ(StgFindItem(&ctx, SettingItem::dmDeviceName), nullptr);
    EXPECT_EQ(StgFindItem(&ctx, SettingItem::dmDriverVersion), nullptr);
}

TEST(ItemLookup, BySymbolAndName) {
    auto f = MakeItemFixture();
    struct Case {
        DWORD symbol, item;
    } cases[] = {{12, 706}, {56, 14}, {47, 10207}, {68, 10207}, {92, 39},
                 {29, 0},   {0, 0},   {483, 0},    {5000, 0}};
    for (const Case& c : cases) {
        const ItemRecord* r = StgFindItemBySymbol(&f->ctx, SymbolFromNumber(c.symbol));
        EXPECT_EQ(r != nullptr ? r->id : 0, c.item) << c.symbol;
    }
    EXPECT_EQ(std::u16string(StgGetItemName(&f->ctx, SettingItem::dmOrientation)),
              u"dmOrientation");
    EXPECT_EQ(std::u16string(StgGetItemName(&f->ctx, SettingItem::zdmSourceOptionTypeDuplex)),
              u"zdmSourceOptionTypeDuplex");
    EXPECT_EQ(StgGetItemName(&f->ctx, SettingItem::ZPD_zdmMGInstalled),
              nullptr); // known by its symbol only
    // The option by symbol goes through the item's map.
    StgSetItem(&f->ctx, SettingItem::zdmTray1Paper, 1);
    ItemRecord* r = nullptr;
    EXPECT_EQ(StgReadOptionBySymbol(&f->ctx, Symbol::ZPD_Tray1PaperSize, &r), 48);
    EXPECT_EQ(r, f->Item(SettingItem::zdmTray1Paper));
    EXPECT_EQ(StgReadOptionBySymbol(&f->ctx, Symbol::ZPD_ConvertDevmode, &r), 0);
    EXPECT_EQ(r, nullptr);
}

} // namespace

} // namespace item_lookup_test
