// The lists of the quality page, the options page and the copy-protection
// dialog on the monochrome sample: what their rows show (the stored
// quality's name, each tray's paper and paper type) and which settings and
// options the description gives them.
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "description/option_lists.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/color_profile.h"
#include "modules/option_list.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/predicates_model.h"
#include "tests/ui/ui_sub_dialog_fixture.h"
#include "uicommon/ui_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelp::ui_test {
namespace sample_lists_test {
namespace {

constexpr UiPage kQualityPage = UiPage::ZPD_IDD_PRINTQUALITY;
constexpr WORD kQualityList = 2134;
constexpr UiPage kOptionPage = UiPage::ZPD_IDD_DIALOG_OPTION;
constexpr WORD kOptionList = 2164;
constexpr WORD kTrayList = 2166;
constexpr WORD kCopyProtectPage = 4017;
constexpr LONG kRowWidth = 240;
constexpr LONG kRowHeight = 24;

// A row drawn into a bitmap of the row's size, filled white first.
struct RowPicture {
    RowPicture() {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kRowWidth, kRowHeight);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, kRowWidth, kRowHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~RowPicture() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Whether the two pictures agree inside the rectangle.
    bool Same(const RowPicture& other, const RECT& r) const {
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (GetPixel(dc, x, y) != GetPixel(other.dc, x, y))
                    return false;
        return true;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

class SampleListsTest : public SubDialogTest {
  protected:
    void SetUp() override {
        SubDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        BindPages();
    }
    std::u16string Text(DWORD id) {
        WCHAR text[kTextBufferChars] = {};
        UiLoadString(ctx, TextIdFromNumber(id), text, kTextBufferChars, TRUE);
        return text;
    }
    std::vector<DWORD> Options(const ControlRecord* control) {
        std::vector<DWORD> values;
        const ItemNode* node = control->ruleNode;
        for (const void* o = node != nullptr ? StgNextOption(node, nullptr) : nullptr; o != nullptr;
             o = StgNextOption(node, o))
            values.push_back(StgGetOptionValue(node, o, nullptr));
        return values;
    }
};

// The user quality list names each place by the quality stored there (the
// driver ini's "QualityList<n>" with its name), and an empty place by the
// empty-place text; the settings are left as they were.
TEST_F(SampleListsTest, TheUserQualityRowsNameTheStoredQualityOrTheEmptyPlace) {
    const WCHAR* printer = CfgGetPrinterName(ctx);
    WriteDriverIni(u"QualityCount", u"1", printer);
    WriteDriverIni(u"QualityList0", u"C:\\nowhere\\fine.zsr", printer);
    WriteDriverIni(u"QualityList0Name", u"Fine text", printer);
    ControlRecord* list = Control(kQualityPage, kQualityList);
    ASSERT_NE(list, nullptr);
    PageRecord* page = StgFindPage(Pages(), kQualityPage);
    StgSetItemText(ctx, StgFindItem(ctx, kCfgQualityNameItem), u"Kept");
    const std::u16string empty = Text(13700);
    ASSERT_NE(empty, u"");

    struct Case {
        LONG_PTR option; // the row's option: stored 32 + place
        std::u16string name;
    } cases[] = {{135, u"Fine text"}, {136, empty}, {142, empty}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        RowPicture drawn;
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = kQualityList;
        item.itemID = 0;
        item.itemAction = ODA_DRAWENTIRE;
        item.hDC = drawn.dc;
        item.rcItem = RECT{0, 0, kRowWidth, kRowHeight};
        item.itemData = static_cast<ULONG_PTR>(c.option);
        EXPECT_EQ(FmColorProfileOnMessage(ctx, page, list, WM_DRAWITEM, kQualityList,
                                          reinterpret_cast<LPARAM>(&item), nullptr),
                  1);
        // The name as the row draws it: right of the picture square.
        RowPicture expected;
        RECT row = item.rcItem;
        FillRect(expected.dc, &row, GetSysColorBrush(COLOR_WINDOW));
        SetTextColor(expected.dc, GetSysColor(COLOR_MENUTEXT));
        SetBkMode(expected.dc, TRANSPARENT);
        RECT text{kRowHeight + 10 + 2, 0, kRowWidth, kRowHeight};
        DrawTextW(expected.dc, c.name.c_str(), -1, &text,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        EXPECT_TRUE(drawn.Same(expected, text));
        // The place's picture stands in the square left of the name.
        const RECT square{0, 0, kRowHeight + 10, kRowHeight};
        EXPECT_FALSE(drawn.Same(expected, square)) << "no picture of the place";
    }
    WCHAR kept[kTextBufferChars] = {};
    StgGetItemText(ctx, StgFindItem(ctx, kCfgQualityNameItem), kept);
    EXPECT_EQ(std::u16string(kept), u"Kept") << "the drawing changes no setting";
}

// The tray list shows each tray's paper size and paper type: the option of
// the tray's items, named through the paper and paper-type lists' items.
TEST_F(SampleListsTest, TheTrayRowsShowTheTraysPaperAndPaperType) {
    PageRecord* page = StgFindPage(Pages(), kOptionPage);
    ControlRecord* trays = Control(kOptionPage, kTrayList);
    ASSERT_NE(trays, nullptr);
    HWND view = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT | LVS_OWNERDRAWFIXED, 0,
                                0, kRowWidth, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    constexpr LONG kColumn = kRowWidth / 4;
    constexpr LONG kCellRoom = 3; // pixels a cell keeps before its text
    for (INT i = 0; i < 4; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = kColumn;
        SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
    LVITEMW row{};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.pszText = const_cast<WCHAR*>(u"Tray 1");
    row.lParam = 2; // tray 1: tray index 0
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    StgSetItem(ctx, SettingItem::zdmTray1Paper, 8);   // A3 in tray index 0
    StgSetItem(ctx, SettingItem::zdmTray1Media, 260); // recycled paper

    struct Case {
        LONG column;
        DWORD option; // the string the cell shows
    } cases[] = {{1, static_cast<DWORD>(StgGetItemOption(ctx, SettingItem::zdmTray1Paper))},
                 {3, static_cast<DWORD>(StgGetItemOption(ctx, SettingItem::zdmTray1Media))}};
    RowPicture drawn;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = kTrayList;
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = view;
    item.hDC = drawn.dc;
    item.rcItem = RECT{0, 0, kRowWidth, kRowHeight};
    EXPECT_EQ(FmOptionPageOnMessage(ctx, page, trays, WM_DRAWITEM, kTrayList,
                                    reinterpret_cast<LPARAM>(&item)),
              1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        std::u16string text = Text(c.option);
        ASSERT_NE(text, u"") << "the tray's option names a text";
        RowPicture expected;
        if (c.column == 1) {
            // A paper name too wide for its column is shown without its size.
            SIZE whole{};
            GetTextExtentPoint32W(expected.dc, text.c_str(), static_cast<INT>(text.size()), &whole);
            if (whole.cx > kColumn - kCellRoom)
                text = text.substr(0, text.find(u" ("));
        }
        SetBkColor(expected.dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(expected.dc, GetSysColor(COLOR_MENUTEXT));
        TEXTMETRICW tm{};
        GetTextMetricsW(expected.dc, &tm);
        RECT cell{c.column * kColumn, 0, (c.column + 1) * kColumn, kRowHeight};
        // (the text stands off the cell's left edge)
        ExtTextOutW(expected.dc, cell.left + kCellRoom, (kRowHeight - tm.tmHeight) / 2,
                    ETO_CLIPPED | ETO_OPAQUE, &cell, text.c_str(), static_cast<UINT>(text.size()),
                    nullptr);
        EXPECT_TRUE(drawn.Same(expected, cell));
    }
    DestroyWindow(view);
}

// Every option the installed-options list offers is a row of the option
// table with a text, the large-capacity tray among them, and its check
// follows the tray's own setting.
TEST_F(SampleListsTest, TheInstalledOptionsAreRowsOfTheOptionTableWithTexts) {
    const ControlRecord* list = Control(kOptionPage, kOptionList);
    ASSERT_NE(list, nullptr);
    const std::vector<DWORD> options = Options(list);
    EXPECT_NE(std::find(options.begin(), options.end(), 274u), options.end());
    for (DWORD option : options) {
        SCOPED_TRACE(option);
        EXPECT_NE(FmFindOptionRow(option, StgGetModelCode(ctx)), nullptr);
        EXPECT_NE(Text(option), u"");
    }
    const OptionCheckRow* tray = FmFindOptionRow(274, StgGetModelCode(ctx));
    ASSERT_NE(tray, nullptr);
    for (LONG_PTR installed : {0, 1}) {
        StgSetItem(ctx, SettingItem::zdmSourceOptionTypeLCT1, installed); // ZPD_OptionLCT1
        EXPECT_EQ(FmIsOptionInstalled(ctx, tray) != FALSE, installed == 1);
    }
}

// The copy-protection dialog's pattern list edits the masking pattern and
// offers its ten masks; its repeat box edits the repetition over the page.
TEST_F(SampleListsTest, TheCopyProtectionPatternListEditsTheMask) {
    struct Case {
        WORD control;
        SettingItem item;
        size_t options;
    } cases[] = {{2941, SettingItem::zdmCopyProtectTileMask, 10},
                 {2961, SettingItem::zdmCopyProtectFuncSelectRepeat, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const ControlRecord* control = Control(kCopyProtectPage, c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->item, StgFindItem(ctx, c.item));
        if (c.options != 0) {
            EXPECT_EQ(Options(control).size(), c.options);
        }
    }
}

// The toner-saving density lists its three densities, each with a text.
TEST_F(SampleListsTest, TheTonerSavingDensityListsItsDensities) {
    const ControlRecord* list = Control(kQualityPage, 3027);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->item, StgFindItem(ctx, SettingItem::zdmTonerSaveDensityType));
    const std::vector<DWORD> options = Options(list);
    ASSERT_EQ(options.size(), 3u);
    for (DWORD option : options)
        EXPECT_NE(Text(option), u"") << option;
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmTonerSaveDensityType), 1) << "standard, the default";
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmTonerSaveDensityType),
              static_cast<LONG_PTR>(options[0]));
}

} // namespace
} // namespace sample_lists_test
} // namespace zelp::ui_test
