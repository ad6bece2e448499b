// The installable options page: clicks on the option list, its rows'
// drawing, and the tray list with the controls of the selected tray.
#include "description/option_lists.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/option_list.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/library_memory.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/support/setting_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace option_page_test {

namespace {

constexpr WORD kIds[] = {2164, 2166, 2168, 2170, 2173, 2175, 2551, 2176};
constexpr std::optional<SettingItem> kItems[] = {SettingItem::ZPD_IDC_OPTION_CHOICE_OPTION,
                                                 SettingItem::ZPD_IDC_OPTION_CHOICE_SOURCE,
                                                 SettingItem::ZPD_IDC_OPTION_CHOICE_PAPERSIZE,
                                                 SettingItem::ZPD_IDC_OPTION_CHOICE_PAPERMEDIA,
                                                 SettingItem::ZPD_RADIOLIST_5,
                                                 SettingItem::ZPD_RADIOLIST_5,
                                                 SettingItem::ZPD_IDC_OPTION_CHOICE_TRAYLOCK,
                                                 std::nullopt};

class OptionPageTest : public PredicateTest {
  protected:
    void SetUp() override {
        frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
        const char16_t* classes[] = {u"ListBox", WC_LISTVIEWW, u"ComboBox", u"ComboBox",
                                     u"Button",  u"Button",    u"Button",   u"Button"};
        const DWORD styles[] = {LBS_OWNERDRAWFIXED | LBS_NOTIFY,
                                LVS_REPORT | LVS_OWNERDRAWFIXED,
                                CBS_DROPDOWNLIST,
                                CBS_DROPDOWNLIST,
                                BS_AUTORADIOBUTTON,
                                BS_AUTORADIOBUTTON,
                                BS_AUTOCHECKBOX,
                                BS_PUSHBUTTON};
        for (size_t i = 0; i < std::size(kIds); ++i) {
            ControlRecord c{};
            c.controlId = kIds[i];
            c.item = kItems[i] ? StgFindItem(ctx, *kItems[i]) : nullptr;
            c.hwnd = CreateWindowExW(0, classes[i], u"", WS_CHILD | WS_VISIBLE | styles[i], 0,
                                     static_cast<INT>(i) * 20, 200, 80, frame,
                                     reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kIds[i])),
                                     nullptr, nullptr);
            controls.push_back(c);
        }
        page.pageId = 1011;
        page.controls = controls.data();
        page.controlCount = static_cast<SHORT>(controls.size());
    }
    void TearDown() override {
        DestroyWindow(frame);
        DscFreeMemory(image);
    }

    ControlRecord* Control(WORD id) {
        for (ControlRecord& c : controls)
            if (c.controlId == id)
                return &c;
        return nullptr;
    }
    INT Send(WORD id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return FmOptionListOnMessage(ctx, &page, Control(id), message, wParam, lParam, nullptr);
    }
    // Option rows with these keys, the one at sel selected.
    void Options(std::initializer_list<LPARAM> keys, INT sel) {
        HWND list = Control(2164)->hwnd;
        for (LPARAM key : keys) {
            const auto at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
            SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), key);
        }
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    }
    // The colour of a drawn option row's right end.
    COLORREF RowBack(LPARAM key) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 20);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = 2164;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = Control(2164)->hwnd;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 200, 20};
        item.itemData = static_cast<ULONG_PTR>(key);
        EXPECT_EQ(Send(2164, WM_DRAWITEM, 2164, reinterpret_cast<LPARAM>(&item)), 1);
        const COLORREF colour = GetPixel(dc, 199, 10);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return colour;
    }
    // A tray list of three trays: values 2 (index 0), 5 (index 2), 3 (index 1);
    // with `rules`, the third is excluded while item 1552 is 0.
    void TrayRules(bool rules = false) {
        std::string text = R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_OPTION_CHOICE_SOURCE: PickOne
*ZPD_IDC_OPTION_CHOICE_SOURCE IDC_DEFAULTSOURCE_1 ONE: ""
*ZPD_IDC_OPTION_CHOICE_SOURCE IDS_DEFAULTSOURCE_2 TWO: ""
*ZPD_IDC_OPTION_CHOICE_SOURCE IDS_DEFAULTSOURCE_3 THREE: ""
*DefaultZPD_IDC_OPTION_CHOICE_SOURCE: IDC_DEFAULTSOURCE_1
*CloseUI
)";
        if (rules) {
            text += R"(*Judge 1=TrayGone: (ZPD_IDC_OPTION_CHOICE_TRAYLOCK == 0)
*Item 1=TrayRules: { {IDS_DEFAULTSOURCE_3 TrayGone NULL NULL} }
*Exclusive: {
    {ZPD_IDC_OPTION_CHOICE_SOURCE NULL NULL TrayRules NULL NULL NULL NULL}
}
)";
        }
        image = zelp::test::LoadDescriptionImage(text);
        ASSERT_NE(image, nullptr);
        ctx->description = static_cast<const DescImage*>(image);
        Control(2166)->ruleNode = StgGetItemNode(
            ctx, SymbolOf(*StgFindItem(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_SOURCE)));
        ASSERT_NE(Control(2166)->ruleNode, nullptr);
    }

    HWND frame = nullptr;
    std::vector<ControlRecord> controls;
    PageRecord page{};
    void* image = nullptr;
};

TEST_F(OptionPageTest, OtherPagesAreNotTouched) {
    page.pageId = 1010;
    Options({810}, 0);
    EXPECT_EQ(Send(2164, WM_LBUTTONUP), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 0);
}

TEST_F(OptionPageTest, AClickInstallsTheOptionAndWhatItNeeds) {
    Options({274, 810}, 1);
    Set(SettingItem::ZPD_IDC_OPTION_CHOICE_OPTION, 810);
    EXPECT_EQ(Send(2164, WM_LBUTTONUP), 0) << "the list box goes on with the click";
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 1);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4NoPunch), 1);
    EXPECT_EQ(Get(SettingItem::ZPD_IDC_OPTION_CHOICE_OPTION), 0);
    EXPECT_EQ(Send(2164, WM_CHAR, u' '), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 0) << "a blank toggles it back";
    Send(2164, WM_CHAR, u'a');
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 0) << "other keys do nothing";
}

TEST_F(OptionPageTest, AGreyedListOrARowWithoutTableChangesNothing) {
    Options({810, 286}, 0);
    Control(2164)->state = 0x4;
    Send(2164, WM_LBUTTONUP);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 0);
    Control(2164)->state = 0;
    SendMessageW(Control(2164)->hwnd, LB_SETCURSEL, 1, 0);
    Send(2164, WM_LBUTTONUP);
    EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeFin1000), 0);
}

TEST_F(OptionPageTest, RemoteOutputRowsAreGreyedWithoutTheRemoteOutput) {
    EXPECT_EQ(RowBack(286), GetSysColor(COLOR_BTNFACE));
    Set(SettingItem::zdmOutputOptionTypeRemote, 1);
    EXPECT_EQ(RowBack(286), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(RowBack(274), GetSysColor(COLOR_WINDOW));
}

TEST_F(OptionPageTest, TheTrayListShowsThePresentTraysAndMarksThemPresent) {
    TrayRules();
    Set(SettingItem::zdmTrayField0, 0);  // tray index 0: becomes present
    Set(SettingItem::zdmTrayField2, 1);  // tray index 2: stays present
    Set(SettingItem::zdmTrayField1, 0);  // tray index 1
    Set(SettingItem::zdmTray1Paper, 9);  // paper of tray index 0
    Set(SettingItem::zdmTrayOrient0, 1); // turned
    EXPECT_EQ(Send(2166, WM_INITDIALOG), 1);
    HWND list = Control(2166)->hwnd;
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    EXPECT_EQ(Get(SettingItem::zdmTrayField0), 1);
    EXPECT_EQ(Get(SettingItem::zdmTrayField2), 1);
    EXPECT_EQ(Get(SettingItem::zdmTrayField1), 1);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_SOURCE), 2)
        << "the first present tray";
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_PAPERSIZE),
              StgGetItemOption(ctx, SettingItem::zdmTray1Paper));
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::ZPD_RADIOLIST_5), 2175);
    EXPECT_EQ(Send(2166, WM_INITDIALOG), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3) << "filled once";
}

TEST_F(OptionPageTest, AnExcludedTrayIsLeftOutAndMarkedAbsent) {
    TrayRules(true);
    Set(SettingItem::zdmTrayField1, 1); // tray index 1, excluded by the rules
    EXPECT_EQ(Send(2166, WM_INITDIALOG), 1);
    EXPECT_EQ(SendMessageW(Control(2166)->hwnd, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Get(SettingItem::zdmTrayField1), 0);
    EXPECT_EQ(Get(SettingItem::zdmTrayField0), 1);
}

TEST_F(OptionPageTest, ChoosingAnotherTrayShowsItsSettingsAndEditsThem) {
    TrayRules();
    Send(2166, WM_INITDIALOG);
    Set(SettingItem::zdmTrayOrient2, 1); // tray index 2 turned
    NMLISTVIEW change{};
    change.hdr.idFrom = 2166;
    change.hdr.code = static_cast<UINT>(LVN_ITEMCHANGED);
    change.iItem = 1;
    change.uNewState = LVIS_SELECTED;
    change.lParam = 5;
    EXPECT_EQ(Send(2166, WM_NOTIFY, 2166, reinterpret_cast<LPARAM>(&change)), 1);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_SOURCE), 5);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::ZPD_RADIOLIST_5), 2175);

    // The lock box and the orientation radios write the tray's items.
    StgSetItemOption(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_TRAYLOCK, 1);
    EXPECT_EQ(Send(2551, WM_COMMAND, MAKEWPARAM(2551, BN_CLICKED)), 1);
    EXPECT_EQ(Get(SettingItem::zdmTrayLock2), 1);
    StgSetItemOption(ctx, SettingItem::ZPD_RADIOLIST_5, 2173);
    EXPECT_EQ(Send(2173, WM_COMMAND, MAKEWPARAM(2173, BN_CLICKED)), 1);
    EXPECT_EQ(Get(SettingItem::zdmTrayOrient2), 0);
    EXPECT_EQ(Send(2170, WM_COMMAND, MAKEWPARAM(2170, CBN_DROPDOWN)), 0);
    change.hdr.idFrom = 2164;
    EXPECT_EQ(Send(2166, WM_NOTIFY, 2164, reinterpret_cast<LPARAM>(&change)), 0)
        << "another control's notification";
}

TEST_F(OptionPageTest, TraysWithoutPerTrayItemsAreLeftAlone) {
    // Tray index 286 has no per-tray items: nothing is read or written.
    StgSetItemOption(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_SOURCE, 13551);
    StgSetItemOption(ctx, SettingItem::ZPD_IDC_OPTION_CHOICE_TRAYLOCK, 1);
    EXPECT_EQ(Send(2551, WM_COMMAND, MAKEWPARAM(2551, BN_CLICKED)), 1);
    for (SettingItem id :
         zelp::test::ItemsOfRun({SettingItem::zdmTrayLock0, SettingItem::zdmTrayLock31})) {
        EXPECT_EQ(Get(id), 0) << id;
    }
}

} // namespace

} // namespace option_page_test
