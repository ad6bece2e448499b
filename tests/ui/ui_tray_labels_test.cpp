// Tray status labels: the name, paper size, feed icon and paper type of a
// tray in the three modes, the external tray, the window-text page, the
// missing reference controls and the page-level erase.
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/ui_control_state.h"
#include "tests/support/setting_items.h"
#include "tests/ui/ui_picture_fixture.h"
#include "ui/ui_tray_labels.h"

#include <memory>

using namespace zelp::ui_test;

namespace ui_tray_labels_test {

namespace {

// Drives the painting of tray status labels into memory canvases and judges the result by its
// pixels. The fixture builds one page record with two real label windows and two windowless
// reference controls, stores string ids as tray options, and hands the painter a canvas through
// the kept draw handle of the shared context. Tests then compare the rightmost inked column with
// text widths measured from the same module strings, or compare two pictures pixel by pixel.
// Options, page id and window size must be changed before the paint that is to show them.
constexpr LONG kWidth = 400, kHeight = 20;
constexpr SettingItem kNameItem = SettingItem::dmCopies; // holds the label's option: string 29
// Each number serves twice: as the option stored in an item and as the string id for LoadText, so
// expected widths come from the same texts the label draws.
constexpr DWORD kTray1Name = 29, kPaperString = 30, kTypeString = 31;

class TrayLabelTest : public UiTest {
  protected:
    // The module is chosen first because the label texts are loaded from it. The page record
    // points into this fixture's own array, so a test can change a control or shorten controlCount
    // and the next paint sees it.
    TrayLabelTest() {
        UseBuiltModule(u"ZL186RUS.DLL");
        pageWindow = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, 100,
                                     nullptr, nullptr, nullptr, nullptr);
        controls[0] = Control(2410, true);
        controls[1] = Control(2412, true);
        controls[2] = Control(2168, false);
        controls[3] = Control(2170, false);
        page.pageId = 1001;
        page.hwnd = pageWindow;
        page.controls = controls;
        page.controlCount = 4;
        ctx->pages = {1, &page};
        Set(kNameItem, kTray1Name);
        for (int tray : {0, 1, 29}) {
            Set(zelp::test::TrayPaperItem(tray), kPaperString);
            Set(zelp::test::TrayMediaItem(tray), kTypeString);
        }
    }
    // Labels go before the page window: destroying the parent first would take its children along
    // and leave stale handles in the array. The reference controls have no window and are skipped.
    ~TrayLabelTest() override {
        for (ControlRecord& c : controls)
            if (c.hwnd != nullptr)
                DestroyWindow(c.hwnd);
        DestroyWindow(pageWindow);
    }
    // Only a label gets a window and an item. A reference control keeps both null and is present
    // in the page by its id alone.
    ControlRecord Control(WORD id, bool label) {
        ControlRecord c{};
        c.controlId = id;
        if (label) {
            c.item = StgFindItem(ctx, kNameItem);
            c.hwnd = CreateWindowExW(0, u"Static", u"Output Tray 1", WS_CHILD | WS_VISIBLE, 0, 0,
                                     kWidth, kHeight, pageWindow, nullptr, nullptr, nullptr);
        }
        return c;
    }
    // The label painted into a fresh canvas; the rightmost column with ink.
    std::unique_ptr<Canvas> Paint(ControlRecord& c, INT tray, INT mode) {
        auto canvas = std::make_unique<Canvas>(kWidth, kHeight);
        // With the kept handle set, the ink lands in the canvas instead of on the screen. It is
        // cleared again before the canvas leaves, so no later paint can draw through a handle
        // whose canvas is gone.
        ctx->work->keptDrawHandle = canvas->dc;
        EXPECT_EQ(UiPaintTrayStatus(ctx, &page, &c, WM_PAINT, tray, mode), 1);
        ctx->work->keptDrawHandle = nullptr;
        return canvas;
    }
    // Scans columns from the right and stops at the first pixel that differs from the button face
    // colour; -1 means a blank canvas. The result is a column index, so text that fills a width of
    // 50 ends at 49 or less.
    static LONG RightmostInk(const Canvas& c) {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        for (LONG x = kWidth - 1; x >= 0; --x)
            for (LONG y = 0; y < kHeight; ++y)
                if (c.At(x, y) != face)
                    return x;
        return -1;
    }
    static bool Same(const Canvas& a, const Canvas& b) {
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return false;
        return true;
    }
    LONG TextWidth(const std::u16string& text) {
        // A one-pixel canvas is enough, as only its device context is needed to measure. The
        // widths match the labels only while both use the same font.
        Canvas c(1, 1);
        SIZE s{};
        GetTextExtentPoint32W(c.dc, text.c_str(), static_cast<INT>(text.size()), &s);
        return s.cx;
    }
    // The label's texts as the module gives them.
    std::u16string Name() { return LoadText(kTray1Name); }
    std::u16string Separator() { return LoadText(854); }
    std::u16string Paper() { return LoadText(kPaperString); }
    std::u16string Type() { return LoadText(kTypeString); }
    HWND pageWindow;
    ControlRecord controls[4];
    PageRecord page{};
};

TEST_F(TrayLabelTest, ModesDrawLessAndLess) {
    // The order of the three ends shows that each mode drops something at the right.
    const LONG full = RightmostInk(*Paint(controls[0], 0, kTrayLabelFull));
    const LONG noType = RightmostInk(*Paint(controls[0], 0, kTrayLabelNoType));
    const LONG nameOnly = RightmostInk(*Paint(controls[0], 0, kTrayLabelNameOnly));
    EXPECT_GT(full, noType);
    EXPECT_GT(noType, nameOnly);
    EXPECT_LT(nameOnly, TextWidth(Name()));
    // Full: name, separator, paper, icon and "/" with the paper type.
    const LONG all = TextWidth(Name() + Separator() + Paper() + u"/" + Type());
    EXPECT_GT(full, all);
    // The icon is the only part not in the measured text, so it may add less than one label
    // height, 20 pixels.
    EXPECT_LT(full, all + kHeight);
}

TEST_F(TrayLabelTest, TheExternalTrayHasNeitherIconNorType) {
    const LONG external = RightmostInk(*Paint(controls[0], kTrayExternal, kTrayLabelFull));
    const LONG first = RightmostInk(*Paint(controls[0], 0, kTrayLabelNoType));
    // Full mode is asked for, yet the ink ends within name, separator and paper size, which leaves
    // no place for an icon or "/type".
    EXPECT_LT(external, TextWidth(Name() + Separator() + Paper()));
    EXPECT_LT(external, first);
}

TEST_F(TrayLabelTest, PageTenTenShowsTheWindowTextWithoutSeparator) {
    // Both reference paints must come before the page id and the name option change below.
    const auto other = Paint(controls[0], 0, kTrayLabelNameOnly);
    const LONG withSeparator = RightmostInk(*Paint(controls[0], 0, kTrayLabelNoType));
    page.pageId = 1010;
    SetWindowTextW(controls[0].hwnd, Name().c_str());
    // With option 0 the item no longer supplies the name, so an equal picture proves that it came
    // from the window text.
    Set(kNameItem, 0);
    const auto windowText = Paint(controls[0], 0, kTrayLabelNameOnly);
    EXPECT_TRUE(Same(*other, *windowText));
    // No separator: the paper size follows the name at once.
    const LONG noType = RightmostInk(*Paint(controls[0], 0, kTrayLabelNoType));
    EXPECT_LE(noType, withSeparator - TextWidth(Separator()) + 1);
}

TEST_F(TrayLabelTest, WithoutThePaperSizeControlTheIconFollowsTheName) {
    page.controlCount = 2; // 2168 and 2170 are gone
    const LONG ink = RightmostInk(*Paint(controls[0], 0, kTrayLabelFull));
    const LONG name = TextWidth(Name() + Separator());
    EXPECT_GT(ink, name);
    // Even in full mode at most 20 pixels follow the separator: the icon fits there, the paper
    // size and type do not.
    EXPECT_LE(ink, name + kHeight);
}

TEST_F(TrayLabelTest, MessagesAndTheLabelTable) {
    // An erase is answered with 1 and leaves a WM_PAINT waiting for the label; a message the
    // painter does not handle gives 0.
    EXPECT_EQ(UiPaintTrayStatus(ctx, &page, &controls[0], WM_ERASEBKGND, 0, 0), 1);
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, controls[0].hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(UiPaintTrayStatus(ctx, &page, &controls[0], WM_MOUSEMOVE, 0, 0), 0);
    // Tray numbers do not follow from control ids by arithmetic: 2410 gives 0 but 2411 gives 28,
    // and two ids share 29. -1 marks a control that is no tray label.
    EXPECT_EQ(UiTrayLabelTray(2410), 0);
    EXPECT_EQ(UiTrayLabelTray(2411), 28);
    EXPECT_EQ(UiTrayLabelTray(2809), 29);
    EXPECT_EQ(UiTrayLabelTray(2811), 29);
    EXPECT_EQ(UiTrayLabelTray(2168), -1);
    // The entry by control gives 0 for a control outside the table, for a hidden label, and for a
    // null control unless the message is a page erase.
    EXPECT_EQ(UiPaintTrayStatusByControl(ctx, &page, &controls[2], WM_PAINT), 0);
    controls[0].state = kControlHideBits;
    EXPECT_EQ(UiPaintTrayStatusByControl(ctx, &page, &controls[0], WM_PAINT), 0);
    EXPECT_EQ(UiPaintTrayStatusByControl(ctx, &page, nullptr, WM_PAINT), 0);
}

TEST_F(TrayLabelTest, APageEraseFillsOnlyTheFirstVisibleLabel) {
    Set(SettingItem::zdmTray2Paper, kTypeString); // tray 1 holds another paper
    controls[0].state = kControlHideBits;
    // The expected picture: the second label painted directly as tray 1. The first is hidden, so
    // the page-level erase has to pass over it.
    const auto direct = Paint(controls[1], 1, kTrayLabelFull);
    Canvas viaPage(kWidth, kHeight);
    ctx->work->keptDrawHandle = viaPage.dc;
    EXPECT_EQ(UiPaintTrayStatusByControl(ctx, &page, nullptr, WM_ERASEBKGND), 1);
    ctx->work->keptDrawHandle = nullptr;
    EXPECT_TRUE(Same(*direct, viaPage));
    // Painting directly ignores the hide bits, so the first label still yields a picture. That it
    // differs shows the match above was not between two identical labels.
    const auto first = Paint(controls[0], 0, kTrayLabelFull);
    EXPECT_FALSE(Same(*first, viaPage));
}

// A label too narrow for the paper's whole name shows the name without its
// size, with the icon and the paper type right after it, all readable.
TEST_F(TrayLabelTest, APaperNameTooLongForTheLabelLosesItsSize) {
    constexpr DWORD kLetter = 48; // "Letter (8.5 x 11 in)"
    const std::u16string whole = LoadText(kLetter);
    ASSERT_NE(whole.find(u" ("), std::u16string::npos) << "a name with its size";
    const std::u16string shortName = whole.substr(0, whole.find(u" ("));
    Set(SettingItem::zdmTray1Paper, kLetter);
    const LONG before = TextWidth(Name() + Separator());
    // Room for the short name, "/type" and an icon of up to 20 pixels, plus 4 to spare.
    const LONG room = TextWidth(shortName + u"/" + Type()) + kHeight + 4;
    ASSERT_LT(room, TextWidth(whole + u"/" + Type()) + kHeight) << "the whole name does not fit";
    const LONG width = before + room;
    MoveWindow(controls[0].hwnd, 0, 0, width, kHeight, FALSE);
    const auto painted = Paint(controls[0], 0, kTrayLabelFull);
    LONG ink = -1; // the rightmost ink inside the label
    // The canvas stays 400 pixels wide, so the scan ends at the label's own width. Going left to
    // right, the last hit is the rightmost.
    for (LONG x = 0; x < width; ++x)
        for (LONG y = 0; y < kHeight; ++y)
            if (painted->At(x, y) != GetSysColor(COLOR_BTNFACE))
                ink = x;
    // Name, short paper, icon and "/type" one after the other.
    EXPECT_LE(ink, before + TextWidth(shortName + u"/" + Type()) + kHeight + 1);
    EXPECT_GT(ink, before + TextWidth(shortName + u"/" + Type()));
}

TEST(TrayPaperName, TheShortFormDropsTheSizeInParentheses) {
    struct Case {
        const char16_t* name;
        // Counts the terminating null: 4 leaves room for "Let" and the null.
        INT chars;
        const char16_t* expected;
    } cases[] = {
        {u"Letter (8.5 x 11 in)", 64, u"Letter"},
        {u"A4 (210 x 297 mm)", 64, u"A4"},
        {u"\u30EC\u30BF\u30FC (8.5 x 11 in)", 64, u"\u30EC\u30BF\u30FC"},
        {u"Custom Size", 64, u"Custom Size"},
        {u"12 x 18 in", 64, u"12 x 18 in"},
        {u"(210 x 297 mm)", 64, u"(210 x 297 mm)"}, // nothing before the size
        {u"Letter (8.5 x 11 in)", 4, u"Let"},       // cut to the buffer
        {u"", 64, u""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        WCHAR out[64]{};
        UiShortPaperName(cases[i].name, out, cases[i].chars);
        EXPECT_EQ(std::u16string(out), std::u16string(cases[i].expected));
    }
}

} // namespace

} // namespace ui_tray_labels_test
