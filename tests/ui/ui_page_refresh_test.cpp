// The page refresh on pages of the sample printer: preset consistency,
// the guards, hidden and disabled states and their windows, control 2164,
// values of hidden controls and the focus.
#include "config/cfg_preset_list.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/private_fields.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_page_refresh.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zelp::ui_test;

namespace ui_page_refresh_test {

namespace {

constexpr WORD kPagePreset = 1001;
constexpr WORD kPageOptions = 1011;
constexpr WORD kCopiesEdit = 2029;
constexpr SettingItem kItemOrientation = SettingItem::dmOrientation;
constexpr SettingItem kItemCopies = SettingItem::dmCopies;
constexpr SettingItem kItemPresetNo = SettingItem::zdmPresetNo;

int gRefreshes = 0;
LRESULT CountRefresh(SettingContext*, PageRecord*, ControlRecord*) {
    ++gRefreshes;
    return 0;
}
const ControlKindRecord kCountingEdit{63,      nullptr, nullptr, CountRefresh,
                                      nullptr, nullptr, nullptr};

// Copies above 10 hide (constraint) or grey (hidden rule) the named control.
std::string StateRules(const std::string& symbol, bool hide) {
    return std::string(R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
)") +
           (symbol == "ZPD_IDC_PRESET_EDIT_COPIES"
                ? std::string()
                : "*OpenUI *" + symbol + ": Boolean\n*" + symbol + " True: \"\"\n*" + symbol +
                      " False: \"\"\n*Default" + symbol + ": False\n*CloseUI\n") +
           R"(*Judge 1=Many: (ZPD_IDC_PRESET_EDIT_COPIES > 10)
*Exclusive: {
    {)" + symbol +
           (hide ? " Many NULL" : " NULL Many") + R"( NULL NULL NULL NULL NULL}
}
)";
}

class UiRefreshTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        gRefreshes = 0;
    }
    std::string SymbolOf(const ControlRecord* control) {
        const SymbolRecord* s = StgFindSymbolById(::SymbolOf(*control));
        return s != nullptr ? s->name : "";
    }
    // A stored preset chosen in the interface mode that lets it go when a
    // saved setting changes.
    void ChoosePreset() {
        StgPutEnv(ctx, EnvField::PresentUIMode, 0);
        StgSetItemOption(ctx, kItemPresetNo, 121);
        std::strcpy(CfgGetPresetNameBuffer(ctx), "Mine");
        std::strcpy(CfgGetPresetCommentBuffer(ctx), "Kept");
        UiClearItemChanges(ctx);
    }
};

TEST_F(UiRefreshTest, SavedSettingChangeLetsTheChosenPresetGo) {
    PageRecord* page = Open(kPagePreset);
    ASSERT_NE(page, nullptr);
    ChoosePreset();
    StgSetItem(ctx, kItemOrientation, 2);
    UiRefreshPage(ctx, page, 0);
    EXPECT_EQ(StgGetItemOption(ctx, kItemPresetNo), 118);
    EXPECT_STREQ(CfgGetPresetNameBuffer(ctx), "");
    EXPECT_STREQ(CfgGetPresetCommentBuffer(ctx), "");
    EXPECT_EQ(UiAnyItemChanged(ctx), 0); // every mark is cleared at the end
}

TEST_F(UiRefreshTest, ExemptItemsAndPagesKeepThePreset) {
    PageRecord* page = Open(kPagePreset);
    ASSERT_NE(page, nullptr);
    // Name, mode change, log code and chapter number are not saved settings.
    for (SettingItem id : {SettingItem::wdmPresetName, SettingItem::zdmUIModeChange,
                           SettingItem::zdmLogCode, SettingItem::wdmChapterNum}) {
        SCOPED_TRACE(id);
        ChoosePreset();
        ItemRecord* record = StgFindItem(ctx, id);
        ASSERT_NE(record, nullptr);
        record->flags |= 1;
        UiRefreshPage(ctx, page, 0);
        EXPECT_EQ(StgGetItemOption(ctx, kItemPresetNo), 121);
        EXPECT_STREQ(CfgGetPresetNameBuffer(ctx), "Mine");
    }
    // Nor any change while the preset pages themselves are shown.
    for (WORD id : {WORD{1007}, WORD{1032}}) {
        SCOPED_TRACE(id);
        PageRecord* other = Open(id);
        ASSERT_NE(other, nullptr);
        ChoosePreset();
        StgSetItem(ctx, kItemOrientation, 1);
        UiRefreshPage(ctx, other, 0);
        EXPECT_EQ(StgGetItemOption(ctx, kItemPresetNo), 121);
    }
}

TEST_F(UiRefreshTest, NestedRefreshAndRefreshDuringInitDoNothing) {
    PageRecord* page = Open(kPagePreset);
    ASSERT_NE(page, nullptr);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    UseRules(StateRules(SymbolOf(copies), true));
    StgSetItem(ctx, kItemCopies, 20);
    for (INT* guard : {&ctx->work->refreshGuard, &ctx->work->pageInitialising}) {
        *guard = 1;
        UiRefreshPage(ctx, page, 1);
        EXPECT_FALSE(UiIsControlHidden(copies->state));
        EXPECT_TRUE(IsWindowVisible(copies->hwnd));
        *guard = 0;
    }
    UiRefreshPage(ctx, page, 1);
    EXPECT_TRUE(UiIsControlHidden(copies->state));
    EXPECT_FALSE(IsWindowVisible(copies->hwnd));
}

TEST_F(UiRefreshTest, HiddenControlIsDisabledAndItsValueLeftAlone) {
    UiRegisterControlKind(&kCountingEdit);
    PageRecord* page = Open(kPagePreset);
    ASSERT_NE(page, nullptr);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    UseRules(StateRules(SymbolOf(copies), true));
    StgSetItem(ctx, kItemCopies, 20);
    gRefreshes = 0;
    copies->flags &= ~kControlShowWhileHidden;
    UiRefreshPage(ctx, page, 1);
    EXPECT_TRUE(UiIsControlHidden(copies->state));
    EXPECT_TRUE(UiIsControlGreyed(copies->state));
    EXPECT_FALSE(IsWindowEnabled(copies->hwnd));
    const int withoutFlag = gRefreshes;
    gRefreshes = 0;
    copies->flags |= kControlShowWhileHidden;
    UiRefreshPage(ctx, page, 1);
    EXPECT_EQ(gRefreshes, withoutFlag + 1); // this edit alone shows its value while hidden
    // Shown again: visible, enabled, refreshed.
    StgSetItem(ctx, kItemCopies, 2);
    UiRefreshPage(ctx, page, 0);
    EXPECT_FALSE(UiIsControlHidden(copies->state));
    EXPECT_TRUE(IsWindowVisible(copies->hwnd));
    EXPECT_TRUE(IsWindowEnabled(copies->hwnd));
}

TEST_F(UiRefreshTest, PartialRefreshSkipsControlsThatDependOnNothingChanged) {
    UiRegisterControlKind(&kCountingEdit);
    PageRecord* page = Open(kPagePreset);
    ASSERT_NE(page, nullptr);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    Pump();
    ValidateRect(copies->hwnd, nullptr);
    gRefreshes = 0;
    StgSetItem(ctx, kItemOrientation, 2);
    UiRefreshPage(ctx, page, 0);
    const int unrelated = gRefreshes;
    StgSetItem(ctx, kItemCopies, 5);
    UiRefreshPage(ctx, page, 0);
    EXPECT_GT(gRefreshes, unrelated);
    EXPECT_EQ(StgGetItem(ctx, kItemCopies), 5);
}

TEST_F(UiRefreshTest, Control2164IsNeverDisabled) {
    PageRecord* page = Open(kPageOptions);
    ASSERT_NE(page, nullptr);
    ControlRecord* choice = Control(kPageOptions, 2164);
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(choice->hwnd, nullptr);
    UseRules(StateRules(SymbolOf(choice), false));
    StgSetItem(ctx, kItemCopies, 20);
    UiRefreshPage(ctx, page, 1);
    EXPECT_TRUE(UiIsControlGreyed(choice->state));
    EXPECT_TRUE(IsWindowEnabled(choice->hwnd));
    // It can be enabled.
    EnableWindow(choice->hwnd, FALSE);
    StgSetItem(ctx, kItemCopies, 2);
    UiRefreshPage(ctx, page, 1);
    EXPECT_FALSE(UiIsControlGreyed(choice->state));
    EXPECT_TRUE(IsWindowEnabled(choice->hwnd));
}

TEST_F(UiRefreshTest, FocusMovesToTheNextEnabledSibling) {
    PageRecord* page = Open(kPagePreset);
    ASSERT_NE(page, nullptr);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    UseRules(StateRules(SymbolOf(copies), false));
    SetFocus(copies->hwnd);
    ASSERT_EQ(GetFocus(), copies->hwnd);
    HWND expected = GetWindow(copies->hwnd, GW_HWNDNEXT);
    while (expected != nullptr && !IsWindowEnabled(expected))
        expected = GetWindow(expected, GW_HWNDNEXT);
    ASSERT_NE(expected, nullptr);
    StgSetItem(ctx, kItemCopies, 20);
    UiRefreshPage(ctx, page, 0);
    EXPECT_FALSE(IsWindowEnabled(copies->hwnd));
    EXPECT_EQ(GetFocus(), expected);
}

TEST_F(UiRefreshTest, GreyedControlWithAReasonGetsItsIcon) {
    PageRecord* page = Open(kPagePreset);
    ASSERT_NE(page, nullptr);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    UseRules(StateRules(SymbolOf(copies), false));
    copies->reasonId = 10008;
    StgSetItem(ctx, kItemCopies, 20);
    UiRefreshPage(ctx, page, 1);
    HWND icon = UiFindControlIcon(page, copies);
    ASSERT_NE(icon, nullptr);
    RECT control{}, box{};
    GetWindowRect(copies->hwnd, &control);
    GetWindowRect(icon, &box);
    EXPECT_EQ(box.right - box.left, 20);
    EXPECT_EQ(box.bottom - box.top, 20);
    EXPECT_EQ(GetWindow(copies->hwnd, GW_HWNDNEXT), icon); // right after its control
    // Enabled again: the icon goes.
    StgSetItem(ctx, kItemCopies, 2);
    UiRefreshPage(ctx, page, 1);
    EXPECT_EQ(UiFindControlIcon(page, copies), nullptr);
}

} // namespace

} // namespace ui_page_refresh_test
