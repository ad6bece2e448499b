// The menus the build puts into the language modules: the preset icon
// list's pop-up menu, its two commands in the order the list greys them.
#include "platform/user/menu.h"
#include "tests/ui/ui_fixture.h"

#include <gtest/gtest.h>

using namespace zelp::ui_test;

namespace ui_menus_test {

namespace {

TEST_F(UiTest, LanguageModulesCarryTheIconListMenu) {
    struct Case {
        const char16_t* module;
        const char16_t* maintenance;
        const char16_t* change;
    } cases[] = {
        {u"ZL186RUS.DLL", u"Preset &Maintenance...", u"&Change Settings..."},
        {u"ZL186RJP.DLL", u"プリセットの管理(&M)...", u"設定の変更(&C)..."},
    };
    for (const Case& c : cases) {
        HMODULE dll = UseBuiltModule(c.module);
        ASSERT_NE(dll, nullptr);
        HMENU menu = LoadMenuW(dll, MAKEINTRESOURCEW(20001));
        ASSERT_NE(menu, nullptr) << GetLastError();
        EXPECT_EQ(GetMenuItemCount(menu), 1);
        HMENU popup = GetSubMenu(menu, 0);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(GetMenuItemCount(popup), 2);
        EXPECT_EQ(GetMenuItemID(popup, 0), 20003u);
        EXPECT_EQ(GetMenuItemID(popup, 1), 20002u);
        WCHAR text[64]{};
        GetMenuStringW(popup, 0, text, 64, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), c.maintenance);
        GetMenuStringW(popup, 1, text, 64, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), c.change);
        EXPECT_EQ(GetMenuState(popup, 0, MF_BYPOSITION), MF_ENABLED);
        EXPECT_TRUE(DestroyMenu(menu));
    }
}

} // namespace

} // namespace ui_menus_test
