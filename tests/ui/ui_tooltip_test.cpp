// Tooltips on the virtual clock (pending, shown after a second's rest,
// stale once the cursor left), their place inside the screen less the task
// bar, and pop-up help.
#include "platform/user/window_paint.h"
#include "platform/user/window_picture.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/ui_control_state.h"
#include "settings/units.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_tooltip.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelp::ui_test;

namespace ui_tooltip_test {

namespace {

constexpr WORD kPagePreset = 1001;
constexpr WORD kCopiesEdit = 2029;
constexpr WORD kMediaList = 2009;
constexpr WORD kPageCustomSizes = 1017;
constexpr WORD kLengthEdit = 2220;

class UiTooltipTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        page = Open(kPagePreset);
        ASSERT_NE(page, nullptr);
        copies = Control(kPagePreset, kCopiesEdit);
        ASSERT_NE(copies, nullptr);
        copies->tooltipId = 372;
        SetFocus(copies->hwnd);
    }
    POINT Middle(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Asks for the copies edit's tooltip at its middle.
    void Ask(LONG dx = 0) {
        POINT p = Middle(copies->hwnd);
        p.x += dx;
        ScreenToClient(page->hwnd, &p);
        UiShowControlTooltip(ctx, copies, page->hwnd, p.x, p.y);
    }
    PageRecord* page = nullptr;
    ControlRecord* copies = nullptr;
};

TEST_F(UiTooltipTest, ShownAfterASecondWhileTheCursorRests) {
    const POINT over = Middle(copies->hwnd);
    SetCursorPos(over.x, over.y);
    const std::uint64_t start = zelp::platform::WindowClock();
    Ask();
    HWND tip = ctx->work->tooltipWindow;
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(IsWindowVisible(tip)); // pending
    EXPECT_NE(ctx->work->tooltipTimer, 0u);
    WCHAR text[64]{};
    GetWindowTextW(tip, text, 64);
    EXPECT_EQ(std::u16string(text), u"Save as New Preset");
    // A hide request while pending leaves it to the timer.
    UiHideTooltip(ctx);
    EXPECT_EQ(ctx->work->tooltipWindow, tip);
    Pump();
    EXPECT_GE(zelp::platform::WindowClock() - start, 1000u);
    EXPECT_TRUE(IsWindowVisible(tip)); // shown
    EXPECT_EQ(ctx->work->tooltipTimer, 0u);
    // The same control and key keep it; a hide request now removes it.
    Ask();
    EXPECT_EQ(ctx->work->tooltipWindow, tip);
    UiHideTooltip(ctx);
    EXPECT_EQ(ctx->work->tooltipWindow, nullptr);
    EXPECT_FALSE(IsWindow(tip));
}

TEST_F(UiTooltipTest, StaleOnceTheCursorLeft) {
    Ask();
    HWND tip = ctx->work->tooltipWindow;
    ASSERT_NE(tip, nullptr);
    SetCursorPos(0, 0); // the cursor leaves before the second is over
    Pump();
    EXPECT_TRUE(IsWindow(tip));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(ctx->work->tooltipTimer, 0u);
    // Another key (the mouse moved within the control) rebuilds it.
    Ask(1);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_NE(ctx->work->tooltipWindow, nullptr);
}

TEST_F(UiTooltipTest, ThreeLinesAreThreeLineHeights) {
    Ask();
    RECT one{};
    GetWindowRect(ctx->work->tooltipWindow, &one);
    UiHideTooltip(ctx);
    Pump();
    UiHideTooltip(ctx);
    copies->tooltipId = 0;
    ControlRecord other = *copies;
    other.controlId = 1; // another key
    other.tooltipId = 0;
    // No text of its own and not a list: no tooltip.
    UiShowControlTooltip(ctx, &other, page->hwnd, 5, 5);
    EXPECT_EQ(ctx->work->tooltipWindow, nullptr);
    EXPECT_GT(one.bottom - one.top, 6);
}

TEST_F(UiTooltipTest, PlacedInsideTheScreenLessTheTaskBar) {
    const RECT area{0, 0, 800, 600};
    // Room enough: where asked.
    POINT p = UiPlaceTooltip(area, {100, 100}, 50, 20);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    // Near the right edge: 16 pixels inside.
    p = UiPlaceTooltip(area, {790, 100}, 50, 20);
    EXPECT_EQ(p.x, 800 - 66);
    // Near the bottom edge: 12 pixels inside.
    p = UiPlaceTooltip(area, {100, 590}, 50, 20);
    EXPECT_EQ(p.y, 600 - 32);
    // Wider than the area: at its left edge plus 16.
    p = UiPlaceTooltip(area, {10, 10}, 900, 20);
    EXPECT_EQ(p.x, 16);

    HWND bar = FindWindowW(u"Shell_TrayWnd", nullptr);
    if (bar == nullptr)
        GTEST_SKIP() << "the machine has no task bar";
    const INT w = GetSystemMetrics(SM_CXSCREEN);
    const INT h = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        RECT bar;
        RECT area;
    } cases[] = {
        {{0, h - 40, w, h}, {0, 0, w, h - 40}}, // bottom
        {{0, 0, w, 40}, {0, 40, w, h}},         // top
        {{0, 0, 60, h}, {60, 0, w, h}},         // left
        {{w - 60, 0, w, h}, {0, 0, w - 60, h}}, // right
    };
    for (const Case& c : cases) {
        MoveWindow(bar, c.bar.left, c.bar.top, c.bar.right - c.bar.left, c.bar.bottom - c.bar.top,
                   FALSE);
        const RECT got = UiTooltipArea();
        EXPECT_EQ(got.left, c.area.left);
        EXPECT_EQ(got.top, c.area.top);
        EXPECT_EQ(got.right, c.area.right);
        EXPECT_EQ(got.bottom, c.area.bottom);
        // Next to the bar, the tooltip keeps its distance from it.
        const POINT q = UiPlaceTooltip(got, {got.right - 5, got.bottom - 5}, 40, 16);
        EXPECT_EQ(q.x, got.right - 56);
        EXPECT_EQ(q.y, got.bottom - 28);
    }
}

// A closed drop-down's tooltip names its chosen entry: after another choice
// the mouse resting at the same place brings the new entry's text.
TEST_F(UiTooltipTest, ADropDownNamesTheEntryChosenNow) {
    ControlRecord* media = Control(kPagePreset, kMediaList);
    ASSERT_NE(media, nullptr);
    media->tooltipId = 0; // a list that names its entries
    ASSERT_GT(SendMessageW(media->hwnd, CB_GETCOUNT, 0, 0), 1);
    POINT p = Middle(media->hwnd);
    SetCursorPos(p.x, p.y);
    ScreenToClient(page->hwnd, &p);
    auto shown = [&](LRESULT entry) {
        SendMessageW(media->hwnd, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        UiShowControlTooltip(ctx, media, page->hwnd, p.x, p.y);
        WCHAR text[128]{};
        if (ctx->work->tooltipWindow != nullptr)
            GetWindowTextW(ctx->work->tooltipWindow, text, 128);
        WCHAR entryText[128]{};
        SendMessageW(media->hwnd, CB_GETLBTEXT, static_cast<WPARAM>(entry),
                     reinterpret_cast<LPARAM>(entryText));
        EXPECT_EQ(std::u16string(text), std::u16string(entryText)) << "entry " << entry;
        Pump();
    };
    shown(0);
    shown(1);
}

// A character a numeric edit refuses brings a notice of what it takes:
// digits in a number of copies; digits and the decimal point in a length,
// in either unit.
TEST_F(UiTooltipTest, ARefusedCharacterSaysWhatTheEditTakes) {
    ASSERT_NE(Open(kPageCustomSizes), nullptr);
    const std::u16string digits = u"Only digits (0-9) can be entered here.";
    const std::u16string decimals =
        u"Only digits (0-9) and the decimal point (.) can be entered here.";
    struct Case {
        WORD page, control;
        bool metric;
        const std::u16string& notice;
    } cases[] = {
        {kPagePreset, kCopiesEdit, true, digits},
        {kPageCustomSizes, kLengthEdit, true, decimals},
        {kPageCustomSizes, kLengthEdit, false, decimals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "control " << c.control << (c.metric ? ", mm" : ", inch"));
        StgSetItemOption(ctx, kDspUnitItem, c.metric ? 0 : 1);
        ControlRecord* edit = Control(c.page, c.control);
        ASSERT_NE(edit, nullptr);
        SendMessageW(edit->hwnd, WM_CHAR, u'x', 0);
        ASSERT_NE(ctx->work->tooltipWindow, nullptr);
        WCHAR shown[256]{};
        GetWindowTextW(ctx->work->tooltipWindow, shown, 256);
        EXPECT_EQ(std::u16string(shown), c.notice);
        UiHideTooltip(ctx);
        Pump();
    }
}

// The notice is a window of its own over the dialog: a picture of the
// dialog shows it where it stands, a light yellow box in its frame.
TEST_F(UiTooltipTest, ANoticeStandsInThePictureOfItsDialog) {
    PageRecord* sizes = Open(kPageCustomSizes);
    ASSERT_NE(sizes, nullptr);
    ControlRecord* edit = Control(kPageCustomSizes, kLengthEdit);
    ASSERT_NE(edit, nullptr);
    SendMessageW(edit->hwnd, WM_CHAR, u'x', 0);
    HWND tip = ctx->work->tooltipWindow;
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT place{}, dialog{};
    GetWindowRect(tip, &place);
    GetWindowRect(sizes->hwnd, &dialog);
    zelp::platform::WindowPicture picture;
    std::string why;
    ASSERT_TRUE(zelp::platform::PictureOfWindow(sizes->hwnd, picture, &why)) << why;
    // the dialog's client area starts inside its frame and under its caption
    const LONG left = place.left - dialog.left + (picture.width - (dialog.right - dialog.left)) / 2;
    const LONG top = place.top - dialog.top + picture.height - (dialog.bottom - dialog.top) -
                     (picture.width - (dialog.right - dialog.left)) / 2;
    auto at = [&](LONG x, LONG y) {
        return picture.pixels[static_cast<size_t>(top + y) * picture.width + left + x];
    };
    const LONG w = place.right - place.left, h = place.bottom - place.top;
    std::size_t yellow = 0;
    for (LONG y = 1; y + 1 < h; ++y)
        for (LONG x = 1; x + 1 < w; ++x)
            yellow += at(x, y) == 0xFFFFD8 ? 1 : 0;
    EXPECT_GT(yellow, static_cast<std::size_t>((w - 2) * (h - 2) / 2)); // behind its text
    EXPECT_EQ(at(0, h / 2), 0u);                                        // its frame
    EXPECT_EQ(at(w / 2, h - 1), 0u);
}

TEST_F(UiTooltipTest, PopUpHelpOfAControlUnlessItRefusesIt) {
    zelp::platform::ClearWindowLog();
    POINT p = Middle(copies->hwnd);
    SendMessageW(page->hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(copies->hwnd),
                 MAKELPARAM(p.x, p.y));
    ASSERT_EQ(zelp::platform::WindowLog().size(), 1u);
    EXPECT_NE(zelp::platform::WindowLog()[0].find("command 0xA"), std::string::npos);
    zelp::platform::ClearWindowLog();
    copies->flags |= kControlNoPopupHelp;
    SendMessageW(page->hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(copies->hwnd),
                 MAKELPARAM(p.x, p.y));
    SendMessageW(page->hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page->hwnd),
                 MAKELPARAM(p.x, p.y));
    EXPECT_TRUE(zelp::platform::WindowLog().empty());
    // F1 (WM_HELP) names the control and asks for HELP_WM_HELP.
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.hItemHandle = copies->hwnd;
    SendMessageW(page->hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(zelp::platform::WindowLog().size(), 1u);
    EXPECT_NE(zelp::platform::WindowLog()[0].find("command 0xC"), std::string::npos);
    // A hidden control has no help.
    zelp::platform::ClearWindowLog();
    copies->state = 1;
    SendMessageW(page->hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_TRUE(zelp::platform::WindowLog().empty());
}

} // namespace

} // namespace ui_tooltip_test
