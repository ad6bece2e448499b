#include "settings/item_access.h"
#include "settings/predicates_input.h"
#include "tests/settings/predicates_fixture.h"

namespace predicates_input_test {

namespace {

TEST(InputPredicates, TextCharacters) {
    struct Case {
        DWORD character;
        BOOL name; // kind 1
        BOOL free; // kind 2
    } cases[] = {
        {0x08, 1, 1},  {0x1F, 0, 0},   {0x20, 1, 1}, {'"', 0, 1},  {':', 1, 1},
        {'A', 1, 1},   {0x7E, 1, 1},   {0x7F, 1, 1}, {0xE9, 1, 1}, {0xFF, 1, 1},
        {0x100, 0, 0}, {0x3042, 0, 0}, {0, 0, 0},    {0x0D, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StgIsTextCharAllowed(c.character, kTextKindName), c.name) << c.character;
        EXPECT_EQ(StgIsTextCharAllowed(c.character, kTextKindFree), c.free) << c.character;
        EXPECT_FALSE(StgIsTextCharAllowed(c.character, 0));
        EXPECT_FALSE(StgIsTextCharAllowed(c.character, 3));
    }
}

TEST(InputPredicates, ItemsPagesAndControls) {
    for (DWORD item : {524u, 1112u}) {
        EXPECT_TRUE(StgIsBlankableTextItem(item));
    }
    for (DWORD item : {0u, 523u, 1113u, 10274u}) {
        EXPECT_FALSE(StgIsBlankableTextItem(item));
    }
    EXPECT_FALSE(StgPageNotifiesParent(UiPage::ZPD_IDD_DIALOG_STATUS));
    EXPECT_FALSE(StgPageNotifiesParent(UiPage::ZPD_IDD_DIALOG_VERSION));
    EXPECT_TRUE(StgPageNotifiesParent(UiPage::ZPD_IDD_MAINTENANCE));
    EXPECT_TRUE(StgPageNotifiesParent(UiPage::ZPD_IDD_PRESET));

    // Every item of the map finds its first record; unknown items none.
    const ItemControlMapRecord* map = StgGetItemControlMap();
    ASSERT_GT(StgItemControlMapCount(), 0u);
    for (std::uint32_t i = 0; i < StgItemControlMapCount(); ++i) {
        const ItemControlMapRecord* found = StgFindItemControl(map[i].item);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->item, map[i].item);
        EXPECT_LE(found, &map[i]);
    }
    EXPECT_EQ(StgFindItemControl(0), nullptr);
    EXPECT_EQ(StgFindItemControl(65535), nullptr);
}

class InputContext : public PredicateTest {};

TEST_F(InputContext, FileLoadStatusAndSavedItemMask) {
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kFileLoadApplied);
    StgSetFileLoadStatus(ctx, kFileLoadLocked);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kFileLoadLocked);
    EXPECT_EQ(StgGetFileLoadStatus(nullptr), 0);
    StgSetFileLoadStatus(nullptr, 2);

    PageRecord page{};
    fixture->work.savedItemMask = 0x0F;
    StgClearSavedItemMask(ctx, &page);
    EXPECT_EQ(fixture->work.savedItemMask, 0x0F);
    page.flags = kPageSubSheet;
    StgClearSavedItemMask(ctx, &page);
    EXPECT_EQ(fixture->work.savedItemMask, 0);
    StgClearSavedItemMask(ctx, nullptr);
}

TEST_F(InputContext, AuthenticationFields) {
    const auto text = [&](SettingItem item, const char16_t* value) {
        StgSetItemText(ctx, fixture->Item(item), value);
    };
    text(SettingItem::wdmAuthenticationUserName, u"user");
    EXPECT_EQ(StgGetAuthFieldsPresent(ctx, 7), 0u); // authentication off
    Set(SettingItem::zdmPrnFuncAuthenticationMode, 1);
    EXPECT_EQ(StgGetAuthFieldsPresent(ctx, 7), 1u);
    EXPECT_EQ(StgGetAuthFieldsPresent(ctx, 6), 0u);
    text(SettingItem::wdmAuthenticationPassword, u"secret");
    text(SettingItem::wdmAuthenticationNetworkKey, u"key");
    EXPECT_EQ(StgGetAuthFieldsPresent(ctx, 7), 3u); // the key needs the secure mode
    Set(SettingItem::zdmPrnFuncAuthenticationSecureMode, 1);
    EXPECT_EQ(StgGetAuthFieldsPresent(ctx, 7), 7u);
    EXPECT_EQ(StgGetAuthFieldsPresent(ctx, 4), 4u);
    text(SettingItem::wdmAuthenticationUserName, u"");
    EXPECT_EQ(StgGetAuthFieldsPresent(ctx, 7), 6u);
}

} // namespace

} // namespace predicates_input_test
