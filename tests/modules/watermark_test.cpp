// The watermarks module: the action that writes the current stamp back to
// the list, and the greyed delete and new-stamp buttons.
#include "config/cfg_stamp_list.h"
#include "modules/watermark.h"
#include "settings/option_lists.h"
#include "tests/ui/ui_page_fixture.h"

#include <string>

namespace zelp::ui_test {
namespace {

constexpr DWORD kTextName = 931; // wdmWmCharName

class WatermarkTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        FmSetModuleEventHook(nullptr);
        // No rules: the stamps load as they were stored.
        UseRules("*FileVersion: 1.0\n");
    }
    // n text stamps named "S0", "S1", ...
    void Stamps(INT n) {
        CfgSetStampCount(ctx, 0);
        StgSetItem(ctx, kCfgStampKindItem, 1);
        for (INT i = 0; i < n; ++i) {
            Name(u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
            ASSERT_TRUE(CfgSaveStamp(ctx, i));
        }
        ASSERT_EQ(CfgGetStampCount(ctx), n);
    }
    void Name(const std::u16string& name) {
        StgSetItemText(ctx, StgFindItem(ctx, kTextName), name.c_str());
    }
    std::u16string StoredName(INT n) {
        CfgLoadStamp(ctx, n);
        WCHAR text[64]{};
        StgGetItemText(ctx, StgFindItem(ctx, kTextName), text);
        return text;
    }
};

TEST_F(WatermarkTest, WriteActionStoresTheSelectedStampOnlyWhenOnAndListed) {
    struct Case {
        LONG_PTR on;
        LONG_PTR id;
        bool stored;
    };
    const Case cases[] = {{1, 2, true}, {0, 2, false}, {1, 3, false}, {1, -1, false}};
    for (const Case& c : cases) {
        Stamps(3);
        StgSetItem(ctx, kCfgStampKindItem, 1);
        Name(u"changed");
        StgSetItem(ctx, kCfgWatermarkOnItem, c.on);
        StgSetItem(ctx, kCfgStampIdItem, c.id);
        EXPECT_EQ(FmWatermarkOnAction(ctx, kFmActionStampWriteFile, nullptr), 1);
        EXPECT_EQ(CfgGetStampCount(ctx), 3) << c.on << " " << c.id;
        EXPECT_EQ(StoredName(2), c.stored ? u"changed" : u"S2") << c.on << " " << c.id;
    }
    EXPECT_EQ(FmWatermarkOnAction(ctx, 326, nullptr), 0);
}

TEST_F(WatermarkTest, DeleteAndNewButtonsGreyByListAndSelection) {
    PageRecord* page = StgFindPage(Pages(), kFmEditPage);
    ASSERT_NE(page, nullptr);
    struct Case {
        INT stamps;
        LONG_PTR selected;
        WORD control;
        bool greyed;
    };
    const Case cases[] = {
        {8, 3, kFmStampDelete, true},   // a fixed stamp
        {8, 5, kFmStampDelete, false},  // the rules decide
        {32, 6, kFmStampNewText, true}, // the list is full
        {32, 6, kFmStampNewOverlay, true}, {31, 6, kFmStampNewImage, false},
    };
    for (const Case& c : cases) {
        Stamps(c.stamps);
        StgSetItem(ctx, kCfgStampIdItem, c.selected);
        ControlRecord* control = Control(kFmEditPage, c.control);
        ASSERT_NE(control, nullptr);
        control->state = 0;
        ControlStateEvent event{control, page, 0, 0, c.control};
        EXPECT_EQ(FmWatermarkOnEvent(ctx, kModuleEventControlState, &event, nullptr), 1);
        EXPECT_EQ(event.answered, c.greyed ? 1u : 0u) << c.control << " " << c.stamps;
        EXPECT_EQ(control->state, c.greyed ? 0x4 : 0) << c.control << " " << c.stamps;
    }
    ControlRecord* edit = Control(kFmEditPage, kFmStampEdit);
    ControlStateEvent other{edit, page, 0, 0, kFmStampEdit};
    EXPECT_EQ(FmWatermarkOnEvent(ctx, kModuleEventControlState, &other, nullptr), 0);
}

LRESULT OfferToWatermarks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam) {
    return FmWatermarkOnMessage(ctx, page, control, message, wParam, lParam, nullptr);
}

TEST_F(WatermarkTest, EditPageListsTheStampsAndDeletesOneAfterAsking) {
    Stamps(7);
    StgSetItem(ctx, kCfgWatermarkOnItem, 1);
    StgSetItem(ctx, kCfgStampIdItem, 6);
    UiSetModuleMessageHook(OfferToWatermarks);
    PageRecord* page = Open(kFmEditPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = Control(kFmEditPage, kFmStampList);
    ASSERT_NE(list->hwnd, nullptr);
    ASSERT_EQ(SendMessageW(list->hwnd, CB_GETCOUNT, 0, 0), 7);
    WCHAR text[64]{};
    SendMessageW(list->hwnd, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"S4");
    // Listing loaded every stamp but left the settings as they were.
    EXPECT_EQ(StgGetItem(ctx, kCfgStampIdItem), 6);
    EXPECT_EQ(SendMessageW(list->hwnd, CB_GETCURSEL, 0, 0), 6);

    ControlRecord* remove = Control(kFmEditPage, kFmStampDelete);
    auto press = [&] {
        return FmWatermarkOnMessage(ctx, page, remove, WM_COMMAND,
                                    MAKEWPARAM(kFmStampDelete, BN_CLICKED), 0, nullptr);
    };
    Script("answer \"\" OK\n");
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(CfgGetStampCount(ctx), 6);
    EXPECT_EQ(SendMessageW(list->hwnd, CB_GETCOUNT, 0, 0), 6);
    // The last stamp went: stamp 0 is selected and the watermark is off.
    EXPECT_EQ(StgGetItem(ctx, kCfgStampIdItem), 0);
    EXPECT_EQ(StgGetItem(ctx, kCfgWatermarkOnItem), 0);
    // A fixed stamp is never deleted.
    SendMessageW(list->hwnd, CB_SETCURSEL, 3, 0);
    Script("answer \"\" OK\n");
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(CfgGetStampCount(ctx), 6);
}

} // namespace
} // namespace zelp::ui_test
