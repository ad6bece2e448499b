// A user's walk through both property sheets of the sample printer and of
// the colour sample, in English and in Japanese: every tab is reached with the mouse, every
// control that shows a text shows one that fits it, every list of a setting
// offers named options, and the preset pictures list the stored presets;
// a tooltip goes with the page it was shown on.
#include "tests/ui/ui_sheet_walk_fixture.h"

namespace zelp::ui_test {
namespace ui_sheet_walk_test {
namespace {

using namespace sheet_walk;

TEST_F(SheetWalkTest, EveryPageOfBothSheetsReadsInBothLanguages) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    const int presets = StoredPresets();
    EXPECT_GT(presets, 0);
    // (a known fault of one language, the English names of the default
    // custom sizes, is seen in the other's walk only)
    std::set<std::size_t> known;
    std::set<WORD> pages;
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        Walk doc = Document(language);
        EXPECT_EQ(doc.tabs, 9);
        EXPECT_EQ(doc.tabsReached, doc.tabs);
        EXPECT_EQ(doc.pagesSeen,
                  (std::set<WORD>{1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010, 4023}));
        EXPECT_TRUE(doc.faults.empty()) << Faults(doc);
        known.insert(doc.known.begin(), doc.known.end());
        pages.insert(doc.pagesSeen.begin(), doc.pagesSeen.end());
        ExpectPagesInSight(doc);
        EXPECT_GT(doc.setupTrays, 0);
        // the sample's memory (its options page's memory list names it)
        EXPECT_EQ(Narrow(doc.totalMemory),
                  Narrow(std::u16string(language == std::u16string(u"us")
                                            ? u"Total memory:"
                                            : u"\u7DCF\u30E1\u30E2\u30EA\u30FC:") +
                         u" 256 MB"));
        EXPECT_EQ(doc.presetRows, presets);
        ExpectPresetChoices(doc, presets);
        Walk dev = Device(language);
        EXPECT_EQ(dev.tabs, 3);
        EXPECT_EQ(dev.tabsReached, dev.tabs);
        EXPECT_EQ(dev.pagesSeen, (std::set<WORD>{1011, 1008, 4019}));
        EXPECT_TRUE(dev.faults.empty()) << Faults(dev);
        ExpectPagesInSight(dev);
    }
    ExpectKnownFaultsSeen(known, pages);
}

// The colour sample offers more settings on the same pages: its texts fit
// and its lists are named as well.
TEST_F(SheetWalkTest, EveryPageOfTheColourSampleReadsInBothLanguages) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    const int presets = StoredPresets();
    EXPECT_GT(presets, 0);
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        Walk doc = Document(language);
        EXPECT_GE(doc.tabs, 9);
        EXPECT_EQ(doc.tabsReached, doc.tabs);
        EXPECT_TRUE(doc.faults.empty()) << Faults(doc);
        // its colour engine keeps the colour balance, its units their controls
        EXPECT_GT(doc.functionShown[kColourEngine], 0);
        EXPECT_GT(doc.functionShown[kFinisher50], 0);
        EXPECT_GT(doc.functionShown[kPunchUnit], 0);
        EXPECT_GT(doc.functionShown[kFoldingFinisher], 0);
        ExpectPagesInSight(doc);
        EXPECT_EQ(doc.presetRows, presets);
        ExpectPresetChoices(doc, presets);
        Walk dev = Device(language);
        EXPECT_GE(dev.tabs, 3);
        EXPECT_EQ(dev.tabsReached, dev.tabs);
        EXPECT_TRUE(dev.faults.empty()) << Faults(dev);
        ExpectPagesInSight(dev);
    }
}

// The presets page and its Change..., which opens the preset-editing sheet.

// The document sheet presses Change... on its presets page; the walk then
// walks the preset-editing sheet it opens.
struct PresetSheetWalk {
    bool pressed = false;
    Walk walk;
};

void WalkPresetSheet(PresetSheetWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr)
        return;
    if (w.pressed) {
        WalkSheet(w.walk, window);
        return;
    }
    w.pressed = true;
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    if (!ClickTab(tab, 0))
        return;
    Settle();
    if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != kPresetPage)
        return;
    HWND change = GetDlgItem(page->hwnd, kPresetChange);
    RECT r{};
    GetClientRect(change, &r);
    ClickAt(change, r.right / 2, r.bottom / 2);
    Settle();
}

// The preset-editing sheet reads as the document sheet does, in both
// languages, and its buttons show their captions whole: the settings of
// the first preset are saved as a new one.
TEST_F(SheetWalkTest, ThePresetEditingSheetReadsInBothLanguages) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        RepairListsIn(language);
        PresetSheetWalk w;
        w.walk.sheet = true;
        w.walk.japanese = std::u16string(language) == u"jp";
        PlayDocumentSheet([&](HWND window) { WalkPresetSheet(w, window); });
        EXPECT_TRUE(w.pressed);
        EXPECT_GT(w.walk.tabs, 0);
        EXPECT_EQ(w.walk.tabsReached, w.walk.tabs);
        EXPECT_TRUE(w.walk.faults.empty()) << Faults(w.walk);
        ExpectPagesInSight(w.walk);
        EXPECT_TRUE(w.walk.sheetButtons.contains(
            language == std::u16string(u"us")
                ? u"Save as New Preset"
                : u"\u65B0\u898F\u30D7\u30EA\u30BB\u30C3\u30C8\u3068\u3057\u3066\u4FDD\u5B58"));
    }
}

void HoverOver(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    const POINT screen{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetCursorPos(screen.x, screen.y);
    HWND hit = WindowFromPoint(screen);
    if (hit == nullptr)
        return;
    POINT at = screen;
    ScreenToClient(hit, &at);
    SendMessageW(hit, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    PostMessageW(hit, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

// Dispatches what is queued but lets no timer come due: what happens within
// the second before a tooltip shows.
void SettleWithinTheSecond() {
    MSG msg{};
    for (int k = 0; k < kSettleMessages; ++k) {
        if (PeekMessageW(&msg, nullptr, WM_NULL + 1, WM_TIMER - 1, PM_REMOVE) == FALSE &&
            PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE) == FALSE)
            break;
        DispatchMessageW(&msg);
    }
}

// The person waits a few seconds: everything queued and every timer that
// comes due in them is dispatched.
void WaitSeconds(std::uint64_t seconds) {
    const std::uint64_t until = zelp::platform::WindowClock() + seconds * 1000;
    MSG msg{};
    for (int k = 0; k < 10 * kSettleMessages && zelp::platform::WindowClock() < until &&
                    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
         ++k)
        DispatchMessageW(&msg);
}

// A control of the shown page whose hover leaves a tooltip waiting for its
// second (skip: a control not to take), or null.
ControlRecord* HoverAControlWithATooltip(SettingContext* ctx, PageRecord* page,
                                         const ControlRecord* skip = nullptr) {
    for (ControlRecord& control : StgControlsOf(page)) {
        if (&control == skip || control.hwnd == nullptr || IsWindowVisible(control.hwnd) == 0 ||
            control.tooltipId == 0)
            continue;
        HoverOver(control.hwnd);
        SettleWithinTheSecond();
        if (ctx->work->tooltipTimer != 0 && ctx->work->tooltipTarget == control.hwnd &&
            IsWindowVisible(ctx->work->tooltipWindow) == 0)
            return &control;
    }
    return nullptr;
}

// A tooltip waiting for its second belongs to the page whose control the
// mouse rests on: the page left before it shows takes it along, and one
// dropped as the mouse moves on leaves no timer of its page behind.
TEST_F(SheetWalkTest, APendingTooltipGoesWithItsPage) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    bool played = false;
    PlayDocumentSheet([&](HWND sheet) {
        HWND tab = GetDlgItem(sheet, ID_SHEET_TABCONTROL);
        if (tab == nullptr || played)
            return;
        played = true;
        SettingContext* ctx = nullptr;
        PageRecord* first = nullptr;
        HWND firstPage = ShownPage(sheet, &ctx, &first);
        ASSERT_NE(firstPage, nullptr);
        // The mouse rests on a control, then moves on to one without a
        // tooltip before the second is over.
        ControlRecord* hovered = HoverAControlWithATooltip(ctx, first);
        ASSERT_NE(hovered, nullptr) << "page " << first->pageId << " has no tooltip to wait for";
        bool dropped = false;
        for (ControlRecord& control : StgControlsOf(first)) {
            if (control.hwnd == nullptr || IsWindowVisible(control.hwnd) == 0 ||
                control.tooltipId != 0)
                continue;
            HoverOver(control.hwnd);
            SettleWithinTheSecond();
            if (ctx->work->tooltipWindow == nullptr) {
                dropped = true;
                break;
            }
        }
        ASSERT_TRUE(dropped) << "no control of page " << first->pageId << " drops the tooltip";
        MSG msg{};
        EXPECT_FALSE(PeekMessageW(&msg, firstPage, WM_TIMER, WM_TIMER, PM_NOREMOVE))
            << "the dropped tooltip's timer still runs on its page";
        // The mouse rests on a control again; the next tab is clicked
        // before the tooltip shows (the cursor stays where the control was).
        hovered = HoverAControlWithATooltip(ctx, first);
        ASSERT_NE(hovered, nullptr);
        ASSERT_TRUE(ClickTab(tab, 1));
        SettleWithinTheSecond();
        SettingContext* shownCtx = nullptr;
        PageRecord* second = nullptr;
        ASSERT_NE(ShownPage(sheet, &shownCtx, &second), firstPage);
        WaitSeconds(3);
        HWND tip = ctx->work->tooltipWindow;
        EXPECT_FALSE(tip != nullptr && IsWindowVisible(tip) != 0)
            << "the tooltip of control " << hovered->controlId << " of page " << first->pageId
            << " shows over page " << (second != nullptr ? second->pageId : 0);
        EXPECT_FALSE(PeekMessageW(&msg, firstPage, WM_TIMER, WM_TIMER, PM_NOREMOVE))
            << "the page left keeps a tooltip timer";
    });
    EXPECT_TRUE(played);
}

} // namespace
} // namespace ui_sheet_walk_test
} // namespace zelp::ui_test
