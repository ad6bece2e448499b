// Option values through the value maps, the second lists and entries
// without an option.
#include "item_fixture.h"
#include "settings/item_access_by_id.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "uicommon/ui_control_binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace item_option_test {

namespace {

TEST(ItemOption, RawToOptionAndBack) {
    auto f = MakeItemFixture();
    struct Case {
        SettingItem id;
        LONG_PTR raw, option;
        bool mapped;
    } cases[] = {
        {SettingItem::dmOrientation, 1, 2026, true},
        {SettingItem::dmOrientation, 2, 2027, true},
        {SettingItem::dmOrientation, 3, 3, false},
        {SettingItem::dmDefaultSource, 7, 1, true},
        {SettingItem::dmDefaultSource, 256, 6, true},
        {SettingItem::dmPaperSize, 66, 50080, true},
        {SettingItem::zdmNUPType, 32771, 6265, true},
        {SettingItem::zdmMediaType, 300, 50077, true},
        {SettingItem::dmCopies, 5, 5, false}, // no map
        {SettingItem::zdmLockDstResolutionBoth, 4, 87, true},
        {SettingItem::wdmWmPosi, 96, 252, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ItemRecord* r = f->Item(c.id);
        EXPECT_EQ(StgRawToOption(&f->ctx, r, c.raw), c.option);
        EXPECT_EQ(StgHasOptionForRaw(&f->ctx, r, c.raw), c.mapped ? TRUE : FALSE);
        if (c.mapped) {
            EXPECT_EQ(StgOptionToRaw(&f->ctx, r, c.option), c.raw);
        }
        StgWriteOption(&f->ctx, r, c.option);
        EXPECT_EQ(StgReadRaw(&f->ctx, r), c.raw);
        EXPECT_EQ(StgReadOption(&f->ctx, r), c.option);
    }
    // Only the low 16 bits of an option are compared.
    EXPECT_EQ(StgOptionToRaw(&f->ctx, f->Item(SettingItem::dmOrientation), 0x10000 + 2027), 2);
    // The stored value is compared as 32 bits.
    EXPECT_EQ(StgRawToOption(&f->ctx, f->Item(SettingItem::dmOrientation), 0x100000002), 2027);
    // An item without a list has no option for any value.
    EXPECT_EQ(StgHasOptionForRaw(&f->ctx, f->Item(SettingItem::dmCopies), 1), FALSE);
    // Items listed without options keep their values both ways.
    EXPECT_EQ(StgRawToOption(&f->ctx, f->Item(SettingItem::wdmColorModeText), 3), 3);
    EXPECT_EQ(StgOptionToRaw(&f->ctx, f->Item(SettingItem::wdmColorModeText), 3), 3);
}

// Items 92 and 94 take their second list in landscape (item 7 = 2).
TEST(ItemOption, SecondListsFollowOrientation) {
    auto f = MakeItemFixture();
    struct Case {
        SettingItem id;
        LONG_PTR orientation, raw, option;
    } cases[] = {
        {SettingItem::zdmDuplexType, 1, 1, 6329},
        {SettingItem::zdmDuplexType, 2, 1, 6343},
        {SettingItem::zdmDuplexType, 2, 17, 6345},
        {SettingItem::zdmNUPType, 1, 33, 6249},
        {SettingItem::zdmNUPType, 2, 33, 6292},
        {SettingItem::zdmNUPType, 2, 129, 129},
        {SettingItem::zdmNUPType, 1, 129, 7799},
        {SettingItem::zdmNUPType, 2, 130, 7801},
        // Items 120 and 121 follow the printed sheet: turned for a landscape
        // page without N-up or booklet.
        {SettingItem::zdmPunchType, 1, 1, 6396},
        {SettingItem::zdmPunchType, 2, 1, 6403},
        {SettingItem::zdmStapleType, 1, 68, 6382},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " orientation " << c.orientation);
        StgSetItem(&f->ctx, SettingItem::dmOrientation, c.orientation);
        ItemRecord* r = f->Item(c.id);
        EXPECT_EQ(StgRawToOption(&f->ctx, r, c.raw), c.option);
        StgWriteOption(&f->ctx, r, c.option);
        EXPECT_EQ(StgReadRaw(&f->ctx, r), c.raw);
    }
}

// Entries with option 0xFFFF are passed over; a later entry with the same
// stored value may still give the option.
TEST(ItemOption, EntriesWithoutOption) {
    auto f = MakeItemFixture();
    const ValueMapEntry map[] = {{5, kNoOption}, {6, kNoOption}, {6, 40}, {7, 41},
                                 {0, 0},         {5, 50},        {0, 0}};
    ItemSideBlock side = {map, u"test"};
    ItemRecord r = *f->Item(SettingItem::dmCopies);
    r.side = &side;
    struct Case {
        LONG_PTR raw, option;
        BOOL has;
    } cases[] = {{5, 5, FALSE}, {6, 40, TRUE}, {7, 41, TRUE}, {8, 8, FALSE}};
    for (const Case& c : cases) {
        EXPECT_EQ(StgRawToOption(&f->ctx, &r, c.raw), c.option) << c.raw;
        EXPECT_EQ(StgHasOptionForRaw(&f->ctx, &r, c.raw), c.has) << c.raw;
    }
    // Converting the option 0xFFFF itself finds the first stored value marked so.
    EXPECT_EQ(StgOptionToRaw(&f->ctx, &r, 0xFFFF), 5);
    EXPECT_EQ(StgOptionToRaw(&f->ctx, &r, 41), 7);
    EXPECT_EQ(StgOptionToRaw(&f->ctx, &r, 50), 50); // the second list is not used for item 12
    // A context may give an item another map through its side block.
    ItemRecord* orientation = f->Item(SettingItem::dmOrientation);
    orientation->side->valueMap = map;
    EXPECT_EQ(StgRawToOption(&f->ctx, orientation, 7), 41);
}

TEST(ItemOption, ByIdAndControl) {
    auto f = MakeItemFixture();
    StgSetItemOption(&f->ctx, SettingItem::dmColor, 38);
    ItemRecord* r = nullptr;
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::dmColor), 2);
    EXPECT_EQ(StgGetItemOption(&f->ctx, SettingItem::dmColor, &r), 38);
    EXPECT_EQ(r, f->Item(SettingItem::dmColor));
    EXPECT_EQ(StgGetItemOptionOfId(&f->ctx, 1600, &r), 0);
    EXPECT_EQ(r, nullptr);
    StgSetItemOptionOfId(&f->ctx, 1600, 38);

    ControlRecord controls[2] = {};
    controls[0].controlId = 2001;
    controls[0].symbol = 56; // ZPD_PrintQuality: item 14
    controls[1].controlId = 2002;
    controls[1].symbol = 29; // names no item
    PageRecord page = {};
    page.pageId = 1001;
    page.controls = controls;
    page.controlCount = 2;
    f->ctx.pages = {1, &page};
    UiBindControls(&f->ctx, &page);
    ASSERT_EQ(controls[0].item, f->Item(SettingItem::dmPrintQuality));
    EXPECT_EQ(controls[1].item, nullptr);
    StgSetControlOption(&f->ctx, &controls[0], 600);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::dmPrintQuality), 600);
    EXPECT_EQ(StgGetControlOption(&f->ctx, &controls[0]), 600);
    EXPECT_EQ(StgGetControlOption(&f->ctx, &controls[1]), 0);
    StgSetControlOption(&f->ctx, &controls[1], 5);
    EXPECT_EQ(StgGetControlOption(&f->ctx, nullptr), 0);
    DscFreeMemory(f->work.chapterList);
}

TEST(ItemOption, FromResource) {
    auto f = MakeItemFixture();
    // No resource DLL: a text item gets the empty string.
    StgSetItemText(&f->ctx, f->Item(SettingItem::zdmOwnerName), u"owner");
    EXPECT_EQ(StgSetItemFromResource(&f->ctx, SettingItem::zdmOwnerName, 153), TRUE);
    EXPECT_EQ(f->block.bytes[615], 0);
    // Other items take the value as an option.
    EXPECT_EQ(StgSetItemFromResource(&f->ctx, SettingItem::dmOrientation, 2027), TRUE);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::dmOrientation), 2);
    EXPECT_EQ(StgSetItemFromResourceOfId(&f->ctx, 1600, 1), FALSE);
}

// A text or block item takes no option value: every such item of the
// table keeps its bytes and its change mark, by record and by id; the empty
// value still clears it.
TEST(ItemOption, TextAndBlockItemsRefuseOptionValues) {
    auto f = MakeItemFixture();
    int checked = 0;
    for (ItemRecord& r : f->records) {
        const ValueDescriptor d = StgItemDescriptor(&r);
        const DWORD type = StgDescriptorType(d);
        BYTE* p = StgItemStorage(&f->ctx, &r);
        if (StgIsIntegerType(type) || StgIsBitType(type) || p == nullptr ||
            StgIsReferenceItem(static_cast<DWORD>(r.id))) {
            continue;
        }
        SCOPED_TRACE(r.id);
        const DWORD size = StgDescriptorSize(d);
        std::memset(p, 'A', size);
        const std::vector<BYTE> before(p, p + size);
        r.flags &= ~kItemChangeMark;
        f->work.settingsDirty = 0;
        for (LONG_PTR option : {LONG_PTR{5}, LONG_PTR{0x10000}, LONG_PTR{-1}}) {
            StgWriteOption(&f->ctx, &r, option);
            StgSetItemOption(&f->ctx, *SettingItemFromNumber(static_cast<DWORD>(r.id)), option);
        }
        EXPECT_EQ(std::vector<BYTE>(p, p + size), before);
        EXPECT_EQ(r.flags & kItemChangeMark, 0u);
        EXPECT_EQ(f->work.settingsDirty, 0);
        StgWriteOption(&f->ctx, &r, 0);
        EXPECT_EQ(std::vector<BYTE>(p, p + size), std::vector<BYTE>(size, 0));
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

} // namespace

} // namespace item_option_test
