// A saved settings file carries the list entries the settings point to (a
// custom size and a watermark stamp), and loading it on a printer whose
// lists lack them puts them back into the lists.
#include "config/cfg_custom_size_list.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "settings/item_access.h"
#include "settings/predicates_input.h"
#include "tests/config/lists_fixture.h"

namespace zelp::test {
namespace {

using SettingsFileListsTest = ListsTest;

constexpr SettingItem kOutPaperItem = SettingItem::zdmOutPaperSize;
constexpr SettingItem kWatermarkOnItem = SettingItem::zdmFuncSelectWaterMark;
constexpr SettingItem kWmFontItem = SettingItem::wdmWmFont;
constexpr const char16_t* kFile = u"C:\\_zelp\\trip.zst";

TEST_F(SettingsFileListsTest, CustomSizeAndStampTravelWithThePlainFile) {
    // The lists hold custom size 3 and stamp 0; the settings select both
    // while the context's own entry items differ from the lists.
    SetFreeSize(u"Poster", 12000, 6000, 3, 2);
    ASSERT_TRUE(CfgSaveFreeSize(ctx, 3));
    Set(kWmFontItem, 44);
    ASSERT_TRUE(CfgSaveStamp(ctx, 0));
    Set(kOutPaperItem, 387); // custom size 3
    Set(kWatermarkOnItem, 1);
    Set(kCfgStampIdItem, 0);
    SetText(SettingItem::wdmFreeSizeName, u"");
    Set(SettingItem::wdmFreeSizeWidth, 1);
    Set(kWmFontItem, 5);

    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, 0, ctx));
    // The file carries the entries; the save leaves the settings as they were.
    const std::u16string driver = CfgGetDriverName(ctx);
    EXPECT_EQ(Ini(driver.c_str(), u"wdmFreeSizeWidth", kFile), u"12000");
    EXPECT_EQ(Ini(driver.c_str(), u"wdmFreeSizeName", kFile), u"Poster");
    EXPECT_EQ(Ini(driver.c_str(), u"wdmWmFont", kFile), u"44");
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth), 1);
    EXPECT_EQ(Get(kWmFontItem), 5);

    // Another printer state: no list entries at all.
    Plant(kDriverIni, "");
    StgClearChangeFlags(ctx, kCfgFreeSizesCurrent);
    // Keys left empty (the empty texts here) are the file's own: it applies
    // whole.
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, ctx), CfgLoadResult::kApplied);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth), 12000);
    EXPECT_EQ(Get(kWmFontItem), 44);
    // The loaded entries are back in the lists and the slot table.
    EXPECT_EQ(Ini(u"FreeSize3us", u"wdmFreeSizeWidth"), u"12000");
    EXPECT_EQ(Ini(u"FreeSize3us", u"wdmFreeSizeName"), u"Poster");
    EXPECT_STREQ(StgGetFreeSizeSlotRecord(ctx, 3)->userName, "Poster");
    EXPECT_EQ(StgGetFreeSizeSlotRecord(ctx, 3)->length, 6000);
    EXPECT_EQ(CfgGetStampCount(ctx), 1);
    EXPECT_EQ(Ini(u"Stamp0us", u"wdmWmFont"), u"44");
    Set(kWmFontItem, 0);
    EXPECT_TRUE(CfgLoadStamp(ctx, 0));
    EXPECT_EQ(Get(kWmFontItem), 44);
}

} // namespace
} // namespace zelp::test

namespace zelp::test {
namespace {

TEST_F(SettingsFileListsTest, UserQualityIsReadOnlyFromTheListsFolders) {
    // An item of the user quality: quality-marked, in storage area 3.
    const ItemRecord* item = nullptr;
    for (WORD i = 0; i < ctx->items.count && item == nullptr; ++i) {
        const ItemRecord* r = &ctx->items.first[i];
        if ((r->flags & kItemGroupQuality) != 0 && StgDescriptorArea(StgItemDescriptor(r)) == 3) {
            item = r;
        }
    }
    ASSERT_NE(item, nullptr);
    const SettingItem id = *SettingItemFromNumber(static_cast<DWORD>(item->id));
    const std::u16string wide = item->side->name;
    const std::string name(wide.begin(), wide.end());
    Set(SettingItem::zdmUseUserMacro, 1);
    Set(SettingItem::zdmUserPrintMacro, 32); // zdmUserPrintMacro: quality 0
    const std::string header = "ZstVersion=322\r\nZstMachine=186\r\nZstLanguage=" +
                               std::to_string(Get(SettingItem::zdmLanguageID) & 0xFFFF) +
                               "\r\nZstOSKind=2\r\n";
    struct Case {
        const char16_t* path;
        bool read;
    };
    for (const Case& c : {Case{u"C:\\_zelp\\q.zsq", true}, Case{u"C:\\Windows\\q.zsq", false}}) {
        Plant(c.path, "[Office]\r\n" + header + name + "=1\r\n");
        PutIni(u"Office", u"QualityList0", c.path);
        Set(id, 0);
        StgApplyUserQuality(ctx);
        EXPECT_EQ(Get(id), c.read ? 1 : 0) << std::string(c.path, c.path + 10);
    }
}

} // namespace
} // namespace zelp::test
