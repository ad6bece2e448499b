// Custom media: the 268-byte records in printer data, saved and loaded back,
// with counts and arrays that do not fit the capacity.
#include "config/cfg_custom_media.h"
#include "tests/config/stored_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace custom_media_test {

namespace {

using zelp::test::StoredItemsTest;
using Bytes = std::vector<BYTE>;

std::string Name(SettingContext* ctx, DWORD n) {
    return reinterpret_cast<const char*>(StgGetItem(ctx, CfgCustomMediaRow(n)->nameItem));
}

TEST_F(StoredItemsTest, CustomMediaRecordsRoundTrip) {
    // The table: custom medium 1 is option 13708 with items 1495, 1511, 1527.
    const CustomMediaRow first = *CfgCustomMediaRow(0), last = *CfgCustomMediaRow(15);
    EXPECT_EQ(first.option, 13708);
    EXPECT_EQ(ItemId(first.quotientItem), 1495u);
    EXPECT_EQ(ItemId(first.nameItem), 1511u);
    EXPECT_EQ(ItemId(first.charsetItem), 1527u);
    EXPECT_EQ(ItemId(last.charsetItem), 1542u);
    EXPECT_FALSE(CfgCustomMediaRow(16)); // no seventeenth medium

    Set(SettingItem::wdmCustomMediaMaxNum, 3);
    Set(SettingItem::wdmCustomMediaDataNum, 2);
    Set(SettingItem::wdmCustomMedia1Quot, 40);
    Set(SettingItem::wdmMedia1NameCharSet, 128);
    StgSetItemText(ctx, Item(SettingItem::wdmCustomMedia1Name), u"Heavy 1");
    Set(SettingItem::wdmCustomMedia2Quot, 7);
    StgSetItemText(ctx, Item(SettingItem::wdmCustomMedia2Name), u"Glossy");
    ASSERT_TRUE(CfgSaveCustomMedia(local, ctx));
    Bytes count, records;
    ASSERT_TRUE(Data(u"CustomMediaDataNum", &count));
    EXPECT_EQ(count, (Bytes{2, 0}));
    ASSERT_TRUE(Data(u"CustomMediaData", &records));
    ASSERT_EQ(records.size(), 3u * 268u);
    EXPECT_EQ(records[0], 40);
    EXPECT_EQ(records[4], 128);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[8])), "Heavy 1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[268 + 8])), "Glossy");

    CfgResetCustomMediaItems(ctx);
    EXPECT_EQ(Get(SettingItem::wdmCustomMediaDataNum), 3);
    EXPECT_EQ(Get(SettingItem::wdmCustomMedia1Quot), 1);
    EXPECT_EQ(Name(ctx, 0), "");
    EXPECT_TRUE(CfgLoadCustomMedia(local, ctx));
    EXPECT_EQ(Get(SettingItem::wdmCustomMediaDataNum), 2);
    EXPECT_EQ(Get(SettingItem::wdmCustomMedia1Quot), 40);
    EXPECT_EQ(Get(SettingItem::wdmMedia1NameCharSet), 128);
    EXPECT_EQ(Name(ctx, 0), "Heavy 1");
    EXPECT_EQ(Name(ctx, 1), "Glossy");
    EXPECT_EQ(Get(SettingItem::wdmCustomMedia3Quot), 1); // the third stays reset

    struct Case {
        const char* what;
        Bytes count;
        DWORD recordBytes;
        LONG_PTR countAfter;
        std::string firstName;
    } cases[] = {
        {"a count beyond the capacity is cut to it", {9, 0}, 3 * 268, 3, "Name"},
        {"records beyond the capacity are refused", {2, 0}, 4 * 268, 3, ""},
        {"a count of 0 reads no records", {0, 0}, 3 * 268, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutData(u"CustomMediaDataNum", c.count);
        Bytes array(c.recordBytes, 0);
        std::memset(&array[8], 'N', 300); // a name without terminator in its field
        std::memcpy(&array[8], "Name", 5);
        PutData(u"CustomMediaData", array);
        EXPECT_TRUE(CfgLoadCustomMedia(local, ctx));
        EXPECT_EQ(Get(SettingItem::wdmCustomMediaDataNum), c.countAfter);
        EXPECT_EQ(Name(ctx, 0), c.firstName);
        EXPECT_LE(Name(ctx, 1).size(), 256u);
    }
}

} // namespace

} // namespace custom_media_test
