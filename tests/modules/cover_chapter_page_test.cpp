// The chapter dialog opened from the language module
// under the page engine, with the covers-and-chapters module answering
// their messages through the module table.
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "modules/cover_chapter.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/vocab_lookup.h"
#include "tests/ui/ui_page_fixture.h"
#include "tests/ui/ui_sub_dialog_fixture.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <vector>

namespace zelp::ui_test {
namespace cover_chapter_page_test {
namespace {

// The printer's chapter keys (six entries, two trays, one new-sheet chapter
// at page 3) loaded as the first page binding loads them.
bool PrepareChapters(SettingContext* ctx) {
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    const char16_t* keys[][2] = {{u"ChapterMax", u"6"},
                                 {u"ChapterTrayMax", u"2"},
                                 {u"wdmChapterNum", u"1"},
                                 {u"wdmChapterPage1", u"3"},
                                 {u"wdmChapterKind1", u"1"}};
    for (const auto& key : keys) {
        if (!WritePrivateProfileStringW(section, key[0], key[1], ini)) {
            return false;
        }
    }
    ctx->work->chapterPrepared = 0;
    ctx->work->loadMode = kLoadFull;
    return CfgEnsureDeferredSettingsLoaded(ctx) != FALSE;
}

using CoverChapterPageTest = UiPageTest;

TEST_F(CoverChapterPageTest, TheChapterDialogListsOneRowPerUsableEntry) {
    ASSERT_TRUE(PrepareChapters(ctx));
    ASSERT_EQ(StgGetItem(ctx, SettingItem::wdmChapterMax), 6);
    StgSetItemText(ctx, StgFindItem(ctx, SettingItem::wdmChapterPage), u"4-5");
    PageRecord* page = Open(kFmChapterPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = Control(kFmChapterPage, kFmChapterListBox);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->hwnd, nullptr);
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0), 0);
    WCHAR text[kTextBufferChars] = {};
    StgGetItemText(ctx, StgFindItem(ctx, SettingItem::wdmChapterPage), text);
    EXPECT_EQ(std::u16string(text), u"") << "the page text starts empty";
    // The rows are painted by the module.
    UpdateWindow(list->hwnd);
    Pump();
    ASSERT_EQ(FmGetChapterCount(ctx), 1);
    EXPECT_EQ(FmGetChapterEntry(ctx, 0)->page, 3);
}

// A row of the chapter table drawn as the list draws it, into a picture of
// its own: a colour a pixel, row by row.
std::vector<COLORREF> DrawnRow(HWND list, LRESULT row, LONG width, LONG height) {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(list);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bits = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(list, screen);
    HGDIOBJ old = SelectObject(dc, bits);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
    draw.itemID = static_cast<UINT>(row);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = list;
    draw.hDC = dc;
    draw.rcItem = {0, 0, width, height};
    SendMessageW(GetParent(list), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bits);
    DeleteDC(dc);
    return pixels;
}

// The chapter table reads as a grid: each row's number stands in a header
// column on the button face, apart from the row's left edge, with a line
// of the face between it and the line under the row, for a row with an
// entry and rows without.
TEST_F(CoverChapterPageTest, TheChapterTableShowsItsNumbersClearOfItsEdgesAndLines) {
    ASSERT_TRUE(PrepareChapters(ctx));
    PageRecord* page = Open(kFmChapterPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = Control(kFmChapterPage, kFmChapterListBox);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->hwnd, nullptr);
    RECT place{};
    ASSERT_NE(SendMessageW(list->hwnd, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&place)),
              LB_ERR);
    const LONG width = place.right - place.left, height = place.bottom - place.top;
    ASSERT_GT(height, 2);
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (const LRESULT row : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << "row " << row + 1);
        const std::vector<COLORREF> pixels = DrawnRow(list->hwnd, row, width, height);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height));
        auto at = [&](LONG x, LONG y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
        // the first line across the row: the number column's right edge
        LONG column = width;
        for (LONG x = 1; x < width && column == width; ++x) {
            bool line = true;
            for (LONG y = 0; y < height && line; ++y)
                line = at(x, y) == ink;
            if (line)
                column = x;
        }
        ASSERT_LT(column, width) << "no line closes the number column";
        EXPECT_EQ(at(1, 1), GetSysColor(COLOR_BTNFACE)) << "the number column is the face";
        LONG left = column, top = height, bottom = -1;
        for (LONG y = 0; y + 1 < height; ++y)
            for (LONG x = 0; x < column; ++x)
                if (at(x, y) == ink) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << "no number drawn";
        EXPECT_GE(left, 2) << "the number stands against the row's left edge";
        EXPECT_GE(top, 1) << "the number touches the line above it";
        EXPECT_LE(bottom, height - 3)
            << "the number runs into the line under the row (row of " << height << " px)";
    }
}

// Every tray label of the cover, mark and chapter dialogs follows the tray
// its dialog chooses: the label's option is the tray setting's, so its name
// is the chosen tray's, and it is read-only (a label never writes).
TEST_F(CoverChapterPageTest, TrayLabelsNameTheChosenTray) {
    constexpr SettingItem kBodyTray = SettingItem::dmDefaultSource;
    struct Case {
        UiPage page;
        WORD label;
        SettingItem item;
    } cases[] = {
        {kFmCoverPage, 2458, SettingItem::zdmCoverInputTray},
        {kFmCoverPage, 2459, SettingItem::zdmCoverInputTray},
        {kFmCoverPage, 2462, kBodyTray},
        {kFmCoverPage, 2463, kBodyTray},
        {kFmMarkPage, 2518, SettingItem::zdmMPInputTray},
        {kFmMarkPage, 2519, SettingItem::zdmMPInputTray},
        {kFmMarkPage, 2462, kBodyTray},
        {kFmMarkPage, 2463, kBodyTray},
        {kFmBackCoverPage, 2754, SettingItem::zdmBackCoverInputTray},
        {kFmBackCoverPage, 2760, SettingItem::zdmBackCoverInputTray},
        {kFmBackCoverPage, 2462, kBodyTray},
        {kFmBackCoverPage, 2463, kBodyTray},
        {kFmReverseCoverPage, 2847, SettingItem::zdmReverseCoverInputTray},
        {kFmReverseCoverPage, 2848, SettingItem::zdmReverseCoverInputTray},
        {kFmReverseCoverPage, 2462, kBodyTray},
        {kFmReverseCoverPage, 2463, kBodyTray},
        {kFmChapterPage, 2772, SettingItem::wdmChapterTray},
        {kFmChapterPage, 2782, SettingItem::wdmChapterTray},
        {kFmChapterPage, 2462, kBodyTray},
        {kFmChapterPage, 2463, kBodyTray},
    };
    int named = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << PageId(c.page) << " label " << c.label);
        ControlRecord* label = Control(c.page, c.label);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->item, nullptr);
        EXPECT_EQ(label->item, StgFindItem(ctx, c.item));
        const LONG_PTR option = StgGetControlOption(ctx, label);
        EXPECT_EQ(option, StgGetItemOption(ctx, c.item));
        if (option == 0) {
            continue; // no tray chosen (the chapter tray before a chapter is added)
        }
        ++named;
        WCHAR name[kTextBufferChars] = {};
        UiLoadString(ctx, TextIdFromOption(option), name, kTextBufferChars, TRUE);
        EXPECT_NE(std::u16string(name), u"");
    }
    EXPECT_GE(named, 12) << "the cover, mark and body trays have one chosen";
}

// The chapter dialog run as a sub-dialog with chapters switched on (the
// sample greys the dialog while they are off), its Add button bound to
// action 300 as a description rule would bind it.
class ChapterDialogRunTest : public SubDialogTest {
  protected:
    void SetUp() override {
        SubDialogTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        BindPages();
        ASSERT_TRUE(PrepareChapters(ctx));
        StgSetItem(ctx, SettingItem::zdmFuncSelectChapter, 1);
        ControlRecord* add = Control(kFmChapterPage, 2792);
        ASSERT_NE(add, nullptr);
        add->ruleNode = StgGetItemNode(ctx, Symbol::ZPD_OptionDuplex);
        ASSERT_NE(add->ruleNode, nullptr);
        add->actionCode = 300;
    }
    std::vector<SHORT> Pages() {
        std::vector<SHORT> pages;
        for (INT i = 0; i < FmGetChapterCount(ctx); ++i) {
            pages.push_back(FmGetChapterEntry(ctx, i)->page);
        }
        return pages;
    }
};

TEST_F(ChapterDialogRunTest, CancelAfterAddingPagesRestoresTheList) {
    EXPECT_EQ(Run(1, kFmChapterPage,
                  "type 2776 \"9,1\"\nclick 2792\nexpect 2800 count 6\nclick IDCANCEL\n"),
              IDCANCEL);
    EXPECT_EQ(Pages(), (std::vector<SHORT>{3}));

    EXPECT_EQ(Run(1, kFmChapterPage, "type 2776 \"9,1\"\nclick 2792\nclick IDOK\n"), IDOK);
    EXPECT_EQ(Pages(), (std::vector<SHORT>{1, 3, 9}));
}

} // namespace
} // namespace cover_chapter_page_test
} // namespace zelp::ui_test
