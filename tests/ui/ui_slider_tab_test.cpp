// Spins, sliders and the trackbar (scroll codes, reversed painting, ranges
// and units), tab and tree controls, and the information icon and the
// tooltip painter.
#include "config/cfg_printer_info.h"
#include "modules/custom_size.h"
#include "modules/fm_table.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "settings/ui_control_state.h"
#include "settings/units.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_control_kind_handlers.h"
#include "ui/ui_info_icon.h"
#include "uicommon/ui_strings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace zelp::ui_test;

namespace ui_slider_tab_test {

namespace {

constexpr WORD kPageEdit = 1003;
constexpr WORD kMarginEdit = 2470; // its symbol carries the numeric node
constexpr SettingItem kItemMargin = SettingItem::zdmMarginOdd; // int16 length
constexpr SettingItem kItemWide32 = SettingItem::dmPelsWidth;  // uint32
constexpr std::uint32_t kLength = 0x80000000;

INT gReversed = 0;
BOOL AnswerEvents(SettingContext*, DWORD event, void* argument) {
    if (event == kEventSliderReversed)
        static_cast<UiControlValueEvent*>(argument)->value = gReversed;
    return FALSE;
}

class UiSliderTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        UseRules("*FileVersion: 1.0\n*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN: Numeric\n"
                 "*NumericValue: 0 \"8 0 0 100 1\"\n*CloseUI\n");
        page = StgFindPage(Pages(), UiPageFromNumber(kPageEdit));
        page->hwnd = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                     nullptr, nullptr, nullptr, nullptr);
        windows.push_back(page->hwnd);
        gReversed = 0;
        FmSetModuleEventHook(AnswerEvents);
        // The spin shows its value through the kind table.
        static const ControlKindRecord spin{81,      nullptr,       UiFillSpin, UiRefreshSpin,
                                            nullptr, UiSpinMessage, nullptr};
        UiRegisterControlKind(&spin);
        StgSetItemOption(ctx, kDspUnitItem, 0);
    }

    ControlRecord Bar(WORD kind, const char16_t* cls, DWORD style, SettingItem item = kItemWide32,
                      const std::uint16_t* data = nullptr) {
        ControlRecord c = *Control(kPageEdit, kMarginEdit);
        c.kind = kind;
        c.item = StgFindItem(ctx, item);
        c.kindData = data;
        c.flags = 0;
        c.state = 0;
        c.buddyId = 0;
        c.hwnd = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 160, 20,
                                 page->hwnd, nullptr, nullptr, nullptr);
        return c;
    }
    LONG_PTR Option(const ControlRecord& c) { return StgReadOption(ctx, c.item); }

    PageRecord* page = nullptr;
};

TEST_F(UiSliderTest, SliderScrollCodes) {
    static const std::uint16_t withBitmap[] = {3, 5, 20, 7006};
    static const std::uint16_t noBitmap[] = {3, 5, 20, 0};
    struct Case {
        const std::uint16_t* data;
        WORD code;
        SHORT thumb;
        LONG_PTR want; // from 50
    } cases[] = {
        {nullptr, SB_LINELEFT, 0, 49},     {nullptr, SB_LINERIGHT, 0, 51},
        {nullptr, SB_PAGELEFT, 0, 40},     {nullptr, SB_PAGERIGHT, 0, 60},
        {noBitmap, SB_PAGERIGHT, 0, 60},   {noBitmap, SB_LINERIGHT, 0, 51},
        {withBitmap, SB_LINERIGHT, 0, 55}, {withBitmap, SB_PAGELEFT, 0, 30},
        {nullptr, SB_THUMBTRACK, 77, 77},  {nullptr, SB_THUMBPOSITION, 12, 12},
        {nullptr, SB_LEFT, 0, 49},         {nullptr, SB_RIGHT, 0, 51}, // one unit, not the ends
        {nullptr, SB_ENDSCROLL, 0, 50},    {nullptr, SB_THUMBTRACK, 500, 100}, // kept in range
    };
    for (const Case& c : cases) {
        ControlRecord bar = Bar(82, u"ScrollBar", SBS_HORZ, kItemWide32, c.data);
        StgWriteOption(ctx, bar.item, 50);
        UiFillSlider(ctx, page, &bar);
        UiRefreshScrollSlider(ctx, page, &bar);
        EXPECT_EQ(UiSliderMessage(ctx, page, &bar, WM_HSCROLL,
                                  MAKEWPARAM(c.code, static_cast<WORD>(c.thumb)),
                                  reinterpret_cast<LPARAM>(bar.hwnd)),
                  1);
        EXPECT_EQ(Option(bar), c.want) << c.code << " " << (c.data != nullptr ? c.data[3] : 1);
        DestroyWindow(bar.hwnd);
    }
}

TEST_F(UiSliderTest, SpinScrollCodesAndPageStep) {
    static const std::uint16_t withBitmap[] = {3, 5, 20, 7006};
    struct Case {
        const std::uint16_t* data;
        WORD code;
        LONG_PTR want; // from 50
    } cases[] = {
        {nullptr, SB_LINEUP, 51},    {nullptr, SB_LINEDOWN, 49},    {nullptr, SB_PAGEUP, 50},
        {nullptr, SB_PAGEDOWN, 50}, // no slider data: page 0
        {withBitmap, SB_PAGEUP, 70}, {withBitmap, SB_PAGEDOWN, 30}, {nullptr, SB_TOP, 50},
    };
    for (const Case& c : cases) {
        ControlRecord spin = Bar(81, u"ScrollBar", SBS_VERT, kItemWide32, c.data);
        StgWriteOption(ctx, spin.item, 50);
        UiFillSpin(ctx, page, &spin);
        EXPECT_EQ(SendMessageW(spin.hwnd, SBM_GETPOS, 0, 0), 50);
        UiSpinMessage(ctx, page, &spin, WM_VSCROLL, MAKEWPARAM(c.code, 0),
                      reinterpret_cast<LPARAM>(spin.hwnd));
        EXPECT_EQ(Option(spin), c.want) << c.code;
        DestroyWindow(spin.hwnd);
    }
}

TEST_F(UiSliderTest, GreyedSliderIgnoresScrollAndIsDisabled) {
    ControlRecord bar = Bar(82, u"ScrollBar", SBS_HORZ);
    StgWriteOption(ctx, bar.item, 50);
    bar.state = kControlGreyBits;
    UiFillSlider(ctx, page, &bar);
    UiRefreshScrollSlider(ctx, page, &bar);
    EXPECT_FALSE(IsWindowEnabled(bar.hwnd));
    EXPECT_EQ(UiSliderMessage(ctx, page, &bar, WM_HSCROLL, SB_LINERIGHT,
                              reinterpret_cast<LPARAM>(bar.hwnd)),
              0);
    EXPECT_EQ(Option(bar), 50);
}

TEST_F(UiSliderTest, LengthSpinFollowsTheUnitSwitch) {
    UseRules("*FileVersion: 1.0\n*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN: Numeric\n"
             "*NumericValue: 0 \"8 0 0 12000 1\"\n*CloseUI\n");
    ControlRecord spin = Bar(81, u"ScrollBar", SBS_VERT, kItemMargin);
    spin.ruleNode = Control(kPageEdit, kMarginEdit)->ruleNode;
    spin.flags = kLength;
    StgWriteOption(ctx, spin.item, 1200);
    UiFillSpin(ctx, page, &spin);
    EXPECT_EQ(SendMessageW(spin.hwnd, SBM_GETPOS, 0, 0), 254); // 25.4 mm
    StgSetItemOption(ctx, kDspUnitItem, 1);
    UiRefreshSpin(ctx, page, &spin);
    EXPECT_EQ(SendMessageW(spin.hwnd, SBM_GETPOS, 0, 0), 100); // 1.00 inch
    INT low = 0;
    INT high = 0;
    SendMessageW(spin.hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    LONG lo = 0;
    LONG hi = 0;
    ASSERT_TRUE(FmGetFreeSizeRangeInUnits(ctx, nullptr, &spin, &lo, &hi));
    EXPECT_EQ(low, lo);
    EXPECT_EQ(high, hi);
    // The up arrow raises the length by one display unit.
    UiSpinMessage(ctx, page, &spin, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(spin.hwnd));
    EXPECT_EQ(Option(spin), static_cast<LONG_PTR>(StgDisplayToItem(ctx, 101)));
}

// A spin steps its edit's value in the edit's own unit: every spin of the
// page table is a length exactly when its edit is one, and the arrows of a
// count (copies, zoom) move it by one, however the press ends.
TEST_F(UiSliderTest, EverySpinStepsInItsEditsUnit) {
    int spins = 0;
    for (PageRecord& p : Pages()) {
        for (SHORT i = 0; p.controls != nullptr && i < p.controlCount; ++i) {
            ControlRecord& spin = p.controls[i];
            if ((spin.kind != 23 && spin.kind != 81) || spin.buddyId == 0)
                continue;
            ++spins;
            const ControlRecord* edit =
                StgFindControl(Pages(), &p, UiControlFromNumber(spin.buddyId));
            ASSERT_NE(edit, nullptr) << p.pageId << " " << spin.controlId;
            EXPECT_EQ(spin.flags & kLength, edit->flags & kLength)
                << "page " << p.pageId << " spin " << spin.controlId;
            if ((edit->flags & kLength) != 0)
                continue;
            ControlRecord bar = Bar(spin.kind, u"ScrollBar", SBS_VERT);
            bar.flags = spin.flags;
            bar.buddyId = 0;
            for (const WPARAM code : {SB_LINEUP, SB_LINEDOWN}) {
                StgWriteOption(ctx, bar.item, 50);
                UiFillSpin(ctx, page, &bar);
                UiSpinMessage(ctx, page, &bar, WM_VSCROLL, code,
                              reinterpret_cast<LPARAM>(bar.hwnd));
                // The release ends the press before the page refresh has
                // moved the bar: it must not write the old position back.
                UiSpinMessage(ctx, page, &bar, WM_VSCROLL, SB_ENDSCROLL,
                              reinterpret_cast<LPARAM>(bar.hwnd));
                EXPECT_EQ(Option(bar), code == SB_LINEUP ? 51 : 49)
                    << "page " << p.pageId << " spin " << spin.controlId;
            }
        }
    }
    EXPECT_GT(spins, 3);
}

TEST_F(UiSliderTest, TrackBarRangeCutTo16Bits) {
    UseRules("*FileVersion: 1.0\n*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN: Numeric\n"
             "*NumericValue: 0 \"8 0 3 65541 1\"\n*CloseUI\n");
    ControlRecord track = Bar(85, TRACKBAR_CLASSW, 0);
    track.ruleNode = Control(kPageEdit, kMarginEdit)->ruleNode;
    StgWriteOption(ctx, track.item, 4);
    UiFillTrackBar(ctx, page, &track);
    EXPECT_EQ(SendMessageW(track.hwnd, TBM_GETRANGEMIN, 0, 0), 3);
    EXPECT_EQ(SendMessageW(track.hwnd, TBM_GETRANGEMAX, 0, 0), 5); // 65541 & 0xFFFF
    EXPECT_EQ(SendMessageW(track.hwnd, TBM_GETPOS, 0, 0), 4);
    SendMessageW(track.hwnd, TBM_SETPOS, TRUE, 5);
    EXPECT_EQ(UiTrackBarMessage(ctx, page, &track, WM_HSCROLL, SB_THUMBPOSITION,
                                reinterpret_cast<LPARAM>(track.hwnd)),
              1);
    EXPECT_EQ(Option(track), 5);
}

// Paints into a memory surface lent as the drawing context.
class PaintedSliderTest : public UiSliderTest {
  protected:
    void SetUp() override {
        UiSliderTest::SetUp();
        if (HasFatalFailure())
            return;
        HDC screen = GetDC(nullptr);
        mem = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 160, 20);
        ReleaseDC(nullptr, screen);
        kept = SelectObject(mem, bitmap);
        const RECT all{0, 0, 160, 20};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(mem, &all, white);
        DeleteObject(white);
        ctx->work->keptDrawHandle = mem;
    }
    void TearDown() override {
        if (ctx != nullptr && ctx->work != nullptr)
            ctx->work->keptDrawHandle = nullptr;
        if (mem != nullptr) {
            SelectObject(mem, kept);
            DeleteObject(bitmap);
            DeleteDC(mem);
        }
        UiSliderTest::TearDown();
    }
    bool HasUpright(INT left) {
        const INT a = GetSystemMetrics(SM_CXHSCROLL);
        return GetPixel(mem, left + a / 2, 6) == GetSysColor(COLOR_MENUTEXT);
    }
    HDC mem = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ kept = nullptr;
};

TEST_F(PaintedSliderTest, ReversedAtZeroSitsRightWithPlusOnTheLeft) {
    const INT a = GetSystemMetrics(SM_CXHSCROLL);
    ControlRecord bar = Bar(84, u"ScrollBar", SBS_HORZ);
    StgWriteOption(ctx, bar.item, 0);
    UiFillSlider(ctx, page, &bar);
    gReversed = 1;
    UiRefreshPaintedSlider(ctx, page, &bar);
    EXPECT_EQ(SendMessageW(bar.hwnd, SBM_GETPOS, 0, 0), 100);
    EXPECT_TRUE(HasUpright(0));
    EXPECT_FALSE(HasUpright(160 - a));
    gReversed = 0;
    UiRefreshPaintedSlider(ctx, page, &bar);
    EXPECT_EQ(SendMessageW(bar.hwnd, SBM_GETPOS, 0, 0), 0);
    EXPECT_FALSE(HasUpright(0));
    EXPECT_TRUE(HasUpright(160 - a));
    // Reversed, a step to the right lowers the value.
    gReversed = 1;
    StgWriteOption(ctx, bar.item, 50);
    UiRefreshPaintedSlider(ctx, page, &bar);
    UiSliderMessage(ctx, page, &bar, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(bar.hwnd));
    EXPECT_EQ(Option(bar), 49);
}

TEST_F(PaintedSliderTest, SingleValueRangeDrawsNothing) {
    UseRules("*FileVersion: 1.0\n*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN: Numeric\n"
             "*NumericValue: 0 \"8 7 7 7 1\"\n*CloseUI\n");
    ControlRecord bar = Bar(84, u"ScrollBar", SBS_HORZ);
    bar.ruleNode = Control(kPageEdit, kMarginEdit)->ruleNode;
    StgWriteOption(ctx, bar.item, 7);
    UiFillSlider(ctx, page, &bar);
    UiRefreshPaintedSlider(ctx, page, &bar);
    for (INT x = 0; x < 160; x += 3)
        EXPECT_EQ(GetPixel(mem, x, 10), RGB(255, 255, 255)) << x;
}

TEST_F(PaintedSliderTest, PressedPlusArrowShowsAPopup) {
    const INT a = GetSystemMetrics(SM_CXHSCROLL);
    ControlRecord bar = Bar(84, u"ScrollBar", SBS_HORZ);
    UiFillSlider(ctx, page, &bar);
    HWND popup = nullptr;
    EXPECT_EQ(UiSliderMessage(ctx, reinterpret_cast<PageRecord*>(&popup), &bar, WM_LBUTTONDOWN, 0,
                              MAKELPARAM(80, 5)),
              0);
    EXPECT_EQ(popup, nullptr); // between the arrows
    UiSliderMessage(ctx, reinterpret_cast<PageRecord*>(&popup), &bar, WM_LBUTTONDOWN, 0,
                    MAKELPARAM(160 - a / 2, 5));
    ASSERT_NE(popup, nullptr);
    RECT r{};
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.right - r.left, a);
    EXPECT_TRUE(IsWindowVisible(popup));
    DestroyWindow(popup);
}

// Tabs: the data record as the page tables lay it out.
struct TabRecord {
    std::uint16_t labelId;
    std::int16_t controlCount;
    const std::uint16_t* controls;
};
struct TabData {
    std::uint16_t type;
    std::int16_t tabCount;
    const TabRecord* tabs;
};
static_assert(sizeof(TabRecord) == 16 && offsetof(TabRecord, controls) == 8);
static_assert(sizeof(TabData) == 16 && offsetof(TabData, tabs) == 8);

class UiTabTreeTest : public UiSliderTest {
  protected:
    HWND Child(WORD id) {
        HWND w =
            CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page->hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        return w;
    }
    static bool Visible(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; }
};

TEST_F(UiTabTreeTest, SecondTabHidesTheFirstsControls) {
    static const std::uint16_t first[] = {501, 502};
    static const std::uint16_t second[] = {503};
    static const TabRecord tabs[] = {{153, 2, first}, {153, 1, second}};
    static const TabData data{kKindDataTabs, 2, tabs};
    HWND a = Child(501), b = Child(502), c = Child(503), loose = Child(504);
    ControlRecord tab = Bar(104, WC_TABCONTROLW, 0);
    tab.kindData = reinterpret_cast<const std::uint16_t*>(&data);
    ControlRecord other = Bar(104, WC_TABCONTROLW, 0);
    other.kindData = tab.kindData;
    UiFillTabControl(ctx, page, &tab);
    UiFillTabControl(ctx, page, &other);
    EXPECT_EQ(SendMessageW(tab.hwnd, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(Visible(a) && Visible(b));
    EXPECT_FALSE(Visible(c));
    ShowWindow(loose, SW_HIDE);
    SendMessageW(tab.hwnd, TCM_SETCURSEL, 1, 0);
    // The sender is not compared: the other tab control reacts to it too.
    NMHDR header{tab.hwnd, 0, static_cast<UINT>(TCN_SELCHANGE)};
    UiTabControlMessage(ctx, page, &tab, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_FALSE(Visible(a) || Visible(b));
    EXPECT_TRUE(Visible(c));
    EXPECT_FALSE(Visible(loose)); // listed on no tab: untouched
    UiTabControlMessage(ctx, page, &other, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_TRUE(Visible(a) && Visible(b)); // the other still shows its first tab
    EXPECT_EQ(UiShowTabPage(page, &tab, 1), 1);
}

std::u16string TreeText(HWND tree, HTREEITEM item) {
    WCHAR buffer[256] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return buffer;
}

TEST_F(UiTabTreeTest, TreeListsEveryPageAndControlWithValues) {
    ControlRecord* margin = Control(kPageEdit, kMarginEdit);
    StgSetControlOption(ctx, margin, 42);
    PageRecord* first = &Pages()[0];
    const std::uint16_t keptSymbol = first->controls[0].symbol;
    first->controls[0].symbol = 0xFFFF; // no name record
    ControlRecord tree = Bar(105, WC_TREEVIEWW, 0);
    UiFillTreeControl(ctx, page, &tree);
    UiFillTreeControl(ctx, page, &tree); // refilling starts afresh
    first->controls[0].symbol = keptSymbol;

    std::vector<HTREEITEM> roots;
    for (auto item =
             reinterpret_cast<HTREEITEM>(SendMessageW(tree.hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0));
         item != nullptr;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree.hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        roots.push_back(item);
    ASSERT_EQ(roots.size(), Pages().size());
    EXPECT_EQ(TreeText(tree.hwnd, roots[0]),
              std::u16string(first->name, first->name + std::strlen(first->name)));
    auto child = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree.hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(roots[0])));
    EXPECT_EQ(TreeText(tree.hwnd, child), u"none");

    const std::size_t pageIndex = static_cast<std::size_t>(page - Pages().data());
    std::u16string found;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(
             tree.hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(roots[pageIndex])));
         item != nullptr;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree.hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        const std::u16string text = TreeText(tree.hwnd, item);
        if (text.rfind(u"ZPD_IDC_EDIT_EDIT_MARGIN\uFF1A", 0) == 0)
            found = text;
    }
    EXPECT_EQ(found, u"ZPD_IDC_EDIT_EDIT_MARGIN\uFF1A42");
}

// The icon beside a greyed control on an opened page.
class UiInfoIconTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        page = Open(1001);
        ASSERT_NE(page, nullptr);
        control = &page->controls[0];
        icon = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 2, 2, 20, 20,
                               page->hwnd, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        const LONG_PTR kept =
            SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UiInfoIconWndProc));
        SetPropW(icon, u"UiKeptProc", reinterpret_cast<HANDLE>(kept));
        zelp::platform::ClearWindowLog();
    }
    std::string LastBox() {
        std::string last;
        for (const std::string& line : zelp::platform::WindowLog())
            if (line.rfind("message box", 0) == 0)
                last = line;
        return last;
    }
    std::string Utf8(const std::u16string& text) {
        std::string out;
        for (char16_t ch : text)
            out += static_cast<char>(ch < 0x80 ? ch : '?');
        return out;
    }
    std::string Load(WORD id) {
        WCHAR buffer[1025] = {};
        UiLoadString(ctx, TextIdFromNumber(id), buffer, 1025, TRUE);
        return Utf8(buffer);
    }
    PageRecord* page = nullptr;
    ControlRecord* control = nullptr;
    HWND icon = nullptr;
};

TEST_F(UiInfoIconTest, ClickShowsReasonOrLockMessageCaptionedWithThePrinter) {
    const WORD reason = MessageString("ZPD_DuplexOnMessage");
    ASSERT_NE(reason, 0);
    control->reasonId = reason;
    control->lockMessageId = 153;
    control->lockFlags = 0;
    SendMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    const std::string reasonBox = LastBox();
    EXPECT_NE(reasonBox.find(Load(reason).substr(0, 20)), std::string::npos) << reasonBox;
    EXPECT_NE(reasonBox.find(Utf8(CfgGetPrinterName(ctx))), std::string::npos) << reasonBox;

    control->lockFlags = 1;
    zelp::platform::ClearWindowLog();
    SendMessageW(icon, WM_KEYUP, VK_SPACE, 0); // the space key acts as a click
    EXPECT_NE(LastBox().find("\"" + Load(153) + "\""), std::string::npos) << LastBox();
    zelp::platform::ClearWindowLog();
    SendMessageW(icon, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(LastBox(), "");
}

TEST_F(UiInfoIconTest, HoverCapturesUntilTheMouseLeaves) {
    if (ctx->work->pageCursors[0] == nullptr)
        ctx->work->pageCursors[0] = LoadCursorW(nullptr, IDC_HAND);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    RECT r{};
    GetWindowRect(icon, &r);
    EXPECT_EQ(SendMessageW(icon, WM_NCHITTEST, 0, MAKELPARAM(r.left + 3, r.top + 3)), HTCLIENT);
    EXPECT_EQ(GetCapture(), icon);
    EXPECT_EQ(SendMessageW(icon, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)), 1);
    EXPECT_EQ(GetCapture(), icon);
    SendMessageW(icon, WM_MOUSEMOVE, 0, MAKELPARAM(25, 5));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SendMessageW(icon, WM_NCPAINT, 1, 0), 0);
}

// The pixels of a window's client area.
std::vector<COLORREF> Pixels(HWND window) {
    HDC dc = GetDC(window);
    RECT r{};
    GetClientRect(window, &r);
    std::vector<COLORREF> pixels;
    for (INT y = 0; y < r.bottom; ++y)
        for (INT x = 0; x < r.right; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

TEST_F(UiInfoIconTest, TooltipPaintedLiterally) {
    const char16_t* text = u"a\tb &c";
    HWND tip = CreateWindowExW(0, u"Static", text, WS_POPUP | WS_VISIBLE, 0, 0, 120, 30, nullptr,
                               nullptr, nullptr, nullptr);
    windows.push_back(tip);
    ctx->work->tooltipWindow = tip;
    UiPaintTooltip(ctx);
    const std::vector<COLORREF> painted = Pixels(tip);
    EXPECT_EQ(painted.back(), static_cast<COLORREF>(0x00D8FFFF));
    // The same text drawn by hand: tabs expanded, the ampersand kept.
    auto reference = [&](UINT format) {
        HDC dc = GetDC(tip);
        const RECT all{0, 0, 120, 30};
        HBRUSH brush = CreateSolidBrush(0x00D8FFFF);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        RECT inner{2, 2, 118, 28};
        DrawTextW(dc, text, -1, &inner, format);
        ReleaseDC(tip, dc);
        return Pixels(tip);
    };
    EXPECT_EQ(painted, reference(DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS));
    EXPECT_NE(painted, reference(DT_NOCLIP)); // a prefix and an unexpanded tab look otherwise
    ctx->work->tooltipWindow = nullptr;
    UiPaintTooltip(ctx); // without a pop-up: nothing
}

} // namespace

} // namespace ui_slider_tab_test
