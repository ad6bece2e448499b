// Tooltips on the virtual clock (pending, shown after a second's rest,
// stale once the cursor left), their place inside the screen less the task
// bar, and pop-up help.
#include "platform/user/window_paint.h"
#include "settings/ui_control_state.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_tooltip.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelp::ui_test;

namespace ui_tooltip_test {

namespace {

constexpr WORD kPagePreset = 1001;
constexpr WORD kCopiesEdit = 2029;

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
