// The installable options page opened from the language module under the
// page engine, with the option-list module answering its messages through
// the module table.
#include "config/cfg_language.h"
#include "modules/option_list.h"
#include "tests/support/setting_items.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_tray_labels.h"
#include "uicommon/ui_strings.h"

namespace zelp::ui_test {
namespace option_page_engine_test {
namespace {

using OptionPageEngineTest = UiPageTest;

TEST_F(OptionPageEngineTest, AClickOnTheCheckListInstallsTheOption) {
    PageRecord* page = Open(1011);
    ASSERT_NE(page, nullptr);
    ControlRecord* options = Control(1011, 2164);
    ControlRecord* trays = Control(1011, 2166);
    ASSERT_NE(options->hwnd, nullptr);
    ASSERT_NE(trays->hwnd, nullptr);
    EXPECT_EQ(SendMessageW(trays->hwnd, LVM_GETCOLUMNWIDTH, 0, 0) > 0, true)
        << "the tray list has its columns";
    SendMessageW(options->hwnd, LB_RESETCONTENT, 0, 0);
    const auto row = SendMessageW(options->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
    ASSERT_GE(row, 0);
    SendMessageW(options->hwnd, LB_SETITEMDATA, static_cast<WPARAM>(row), 274);
    SendMessageW(options->hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    options->state = 0;
    EnableWindow(options->hwnd, TRUE);
    const LONG_PTR before = StgGetItem(ctx, SettingItem::zdmSourceOptionTypeLCT1);
    SendMessageW(options->hwnd, WM_LBUTTONUP, 0, 0);
    Pump();
    EXPECT_NE(StgGetItem(ctx, SettingItem::zdmSourceOptionTypeLCT1), before)
        << "the large-capacity tray changed";
}

// The tray list's columns as its rows need them: each column holds its
// widest text (the paper column the whole paper names, or, when those would
// make the columns wider than the list, the names without their sizes) and
// the columns fit inside the list.  Checked when the page opens, after the
// large-capacity tray is installed (its row added), and after the widest
// paper and paper type are chosen for a tray; in English and in Japanese.
class TrayColumnsTest : public OptionPageEngineTest,
                        public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        OptionPageEngineTest::SetUp();
        if (HasFatalFailure())
            return;
        // The module's name gives the language the context is pinned to.
        const std::string module = GetParam();
        const std::u16string name(module.begin(), module.end());
        const std::u16string path = u"C:\\Windows\\Temp\\" + name;
        code = name.substr(6, 2);
        CfgSetLanguageCodeForTest(code.c_str());
        test::WriteHostFile(machine.Host(path),
                            test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/" + module));
        UiFreeResourceDlls(ctx);
        ctx->resourceDll = LoadLibraryW(path.c_str());
        ASSERT_NE(ctx->resourceDll, nullptr);
    }
    void TearDown() override {
        OptionPageEngineTest::TearDown();
        CfgSetLanguageCodeForTest(nullptr);
    }
    std::u16string code;
    std::u16string Text(DWORD id) {
        WCHAR text[kTextBufferChars]{};
        UiLoadString(ctx, TextIdFromNumber(id), text, kTextBufferChars, TRUE);
        return text;
    }
    LONG Extent(HDC dc, const std::u16string& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(text.size()), &size);
        return size.cx;
    }
    // The option shown for a tray's item through a combo's item.
    std::u16string Shown(WORD combo, SettingItem item) {
        const ControlRecord* c = Control(1011, combo);
        return Text(static_cast<DWORD>(StgRawToOption(ctx, c->item, StgGetItemOption(ctx, item))));
    }
    void CheckColumns(const char* when) {
        SCOPED_TRACE(when);
        PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_OPTION);
        HWND list = Control(1011, 2166)->hwnd;
        HDC dc = GetDC(list);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0)));
        LONG width[4]{};
        for (WPARAM i = 0; i < 4; ++i)
            width[i] = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
        RECT client{};
        GetClientRect(list, &client);
        EXPECT_LE(width[0] + width[1] + width[2] + width[3], client.right - client.left)
            << "the columns are wider than the list";
        const auto rows = static_cast<INT>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        bool whole = true;
        for (INT r = 0; r < rows; ++r) {
            LVITEMW row{};
            row.mask = LVIF_PARAM;
            row.iItem = r;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
            whole =
                whole && Extent(dc, Shown(2168, zelp::test::TrayPaperItem(FmGetTrayIndex(
                                                    static_cast<DWORD>(row.lParam))))) <= width[1];
        }
        for (INT r = 0; r < rows; ++r) {
            WCHAR name[128]{};
            LVITEMW row{};
            row.mask = LVIF_TEXT | LVIF_PARAM;
            row.iItem = r;
            row.pszText = name;
            row.cchTextMax = 128;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
            const LONG t = FmGetTrayIndex(static_cast<DWORD>(row.lParam));
            EXPECT_LE(Extent(dc, name), width[0]) << "the tray name of row " << r;
            WCHAR paper[128]{};
            UiShortPaperName(Shown(2168, zelp::test::TrayPaperItem(t)).c_str(), paper, 128);
            EXPECT_LE(Extent(dc, whole ? Shown(2168, zelp::test::TrayPaperItem(t)) : paper),
                      width[1])
                << "the paper of row " << r;
            EXPECT_LE(Extent(dc, Shown(2170, zelp::test::TrayMediaItem(t))), width[3])
                << "the paper type of row " << r;
        }
        SelectObject(dc, old);
        ReleaseDC(list, dc);
    }
    // The user picks the option of a combo whose text is the widest.
    void PickWidest(WORD id) {
        PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_OPTION);
        HWND combo = Control(1011, id)->hwnd;
        HDC dc = GetDC(combo);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0)));
        LRESULT widest = 0;
        LONG most = -1;
        const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LONG w = Extent(dc, Text(static_cast<DWORD>(SendMessageW(
                                          combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))));
            if (w > most) {
                most = w;
                widest = i;
            }
        }
        SelectObject(dc, old);
        ReleaseDC(combo, dc);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(widest), 0);
        SendMessageW(page->hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        Pump();
    }
};

TEST_P(TrayColumnsTest, TheColumnsHoldWhatTheRowsShowAndFitTheList) {
    PageRecord* page = Open(1011);
    ASSERT_NE(page, nullptr);
    HWND options = Control(1011, 2164)->hwnd;
    HWND trays = Control(1011, 2166)->hwnd;
    ASSERT_EQ(SendMessageW(trays, LVM_GETITEMCOUNT, 0, 0), 4) << "trays 1 to 3 and the bypass";
    CheckColumns("opened");

    // The options list's only row installs the large-capacity tray.
    SendMessageW(options, LB_SETCURSEL, 0, 0);
    SendMessageW(options, WM_LBUTTONUP, 0, 0);
    Pump();
    ASSERT_EQ(StgGetItem(ctx, SettingItem::zdmSourceOptionTypeLCT1), 1);
    ASSERT_EQ(SendMessageW(trays, LVM_GETITEMCOUNT, 0, 0), 5) << "its row is added";
    CheckColumns("the large-capacity tray installed");

    // Tray 1 (the first row) gets the widest paper and paper type.
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(trays, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    Pump();
    PickWidest(2168);
    CheckColumns("the widest paper in tray 1");
    PickWidest(2170);
    CheckColumns("the widest paper type in tray 1");
}

INSTANTIATE_TEST_SUITE_P(Languages, TrayColumnsTest,
                         ::testing::Values("ZL186RUS.DLL", "ZL186RJP.DLL"));

} // namespace
} // namespace option_page_engine_test
} // namespace zelp::ui_test
