// Drawing helpers and hit tests: owner-drawn button captions, the measure
// table, the tray hot spots of the printer picture and the control under a
// point.
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "tests/ui/ui_picture_fixture.h"
#include "ui/ui_draw.h"
#include "ui/ui_hit_test.h"

#include <vector>

using namespace zelp::ui_test;

namespace ui_draw_test {

namespace {

HWND Window(HWND parent, RECT r, DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, u"Static", u"", style | (parent != nullptr ? WS_CHILD : WS_POPUP),
                           r.left, r.top, r.right - r.left, r.bottom - r.top, parent, nullptr,
                           nullptr, nullptr);
}

int CountPixels(const Canvas& c, RECT r, COLORREF colour) {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            n += c.At(x, y) == colour ? 1 : 0;
    return n;
}

class OwnerButtonTest : public UiTest {
  protected:
    OwnerButtonTest() { button = Window(nullptr, {0, 0, 80, 24}, WS_VISIBLE | BS_OWNERDRAW); }
    ~OwnerButtonTest() override { DestroyWindow(button); }
    INT Paint(WORD label, Canvas& c, DWORD style = 0, BOOL focused = FALSE) {
        ctx->work->buttonLabelId = label;
        RECT r{0, 0, 80, 24};
        return UiPaintOwnerButton(ctx, nullptr, nullptr, button, c.dc, &r, style, FALSE, focused);
    }
    HWND button;
};

TEST_F(OwnerButtonTest, LabelZeroShowsDotsAndLabelFFFFNoCaption) {
    Canvas c(80, 24);
    SIZE dots{};
    GetTextExtentPoint32W(c.dc, u"...", 3, &dots);
    EXPECT_EQ(Paint(0, c), dots.cx);
    EXPECT_GT(CountPixels(c, {2, 2, 78, 22}, RGB(0, 0, 0)), 0);

    Canvas blank(80, 24);
    EXPECT_EQ(Paint(0xFFFF, blank), 0);
    EXPECT_EQ(CountPixels(blank, {2, 2, 78, 22}, GetSysColor(COLOR_BTNFACE)), 76 * 20);
    // Without a button window there is no caption at all.
    RECT r{0, 0, 80, 24};
    EXPECT_EQ(UiPaintOwnerButton(ctx, nullptr, nullptr, nullptr, c.dc, &r, 0, FALSE, FALSE), 0);
}

TEST_F(OwnerButtonTest, ADisabledButtonEmbossesItsCaption) {
    Canvas enabled(80, 24);
    Paint(0, enabled);
    EXPECT_EQ(CountPixels(enabled, {1, 1, 79, 23}, RGB(255, 255, 255)), 0);
    EnableWindow(button, FALSE);
    Canvas disabled(80, 24);
    SetTextColor(disabled.dc, RGB(1, 2, 3));
    Paint(0, disabled);
    EXPECT_GT(CountPixels(disabled, {1, 1, 79, 23}, RGB(255, 255, 255)), 0);
    EXPECT_GT(CountPixels(disabled, {1, 1, 79, 23}, GetSysColor(COLOR_GRAYTEXT)), 0);
    EXPECT_EQ(GetTextColor(disabled.dc), RGB(1, 2, 3)); // the kept colour is back
}

TEST_F(OwnerButtonTest, ThreeDimensionalFramesAndFocus) {
    Canvas c(80, 24);
    Paint(0xFFFF, c, kOwnerButton3d, TRUE);
    // Focused: the frames start one pixel in.
    EXPECT_EQ(c.At(1, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.At(40, 22), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(40, 21), GetSysColor(COLOR_BTNSHADOW));
}

TEST(UiMeasureTable, TheFirstRowOfAnIdWins) {
    int rows = 0;
    for (const ControlImageSize* r = StgGetControlImageSizes(); r->controlId != 0; ++r)
        ++rows;
    EXPECT_EQ(rows, 131);
    struct Case {
        UiControl control;
        SHORT width, height;
    } const cases[] = {{UiControl::ZPD_IDC_PRESET_CHOICE_PAPERSIZE, 16, 14},
                       {UiControl::ZPD_IDC_PRESET_ICONLIST, 108, 107},
                       {UiControl::ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_PATTERN_TYPE, 77, 45},
                       {UiControl::ZPD_IDC_ICM_CHOICE_TYPE, 16, 16},
                       {UiControl::ZPD_ITEM_1121, 16, 14},
                       {UiControl::ZPD_IDC_FOLDING_COMMBO_CUSTOM, 16, 14}};
    for (const Case& c : cases) {
        const ControlImageSize* row = UiFindMeasureEntry(c.control);
        ASSERT_NE(row, nullptr) << ControlId(c.control);
        EXPECT_EQ(row->width, c.width) << ControlId(c.control);
        EXPECT_EQ(row->height, c.height) << ControlId(c.control);
    }
    EXPECT_EQ(UiFindMeasureEntry(UiControl::ZPD_IDC_PRESET_BUTTON_MAINTENANCE), nullptr);
}

TEST(UiMeasureTable, MeasureTextOfNullIsTheAverageCharacter) {
    Canvas c(4, 4);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    SIZE s{};
    UiMeasureText(c.dc, nullptr, &s);
    EXPECT_EQ(s.cx, tm.tmAveCharWidth);
    EXPECT_EQ(s.cy, tm.tmHeight);
    UiMeasureText(c.dc, u"", &s);
    EXPECT_EQ(s.cx, 0);
}

constexpr SettingItem kLct = SettingItem::zdmSourceOptionTypeLCT1,
                      kLayout = SettingItem::zdm1StepOptionNum,
                      kCoverFeeder = SettingItem::zdmOutputOption2TypeCvrFeeder,
                      kOutside = SettingItem::zdmOutputOptionTypeOutside;

TEST_F(UiTest, HotSpotsFollowGatesLayoutsAndShifts) {
    const HotSpotRecord* source = StgGetSourceTrayHotspots(186);
    RECT area{};
    // The large-capacity tray hits only while its item is on.
    StgSetItemOption(ctx, kLct, 0);
    EXPECT_EQ(UiHitTestHotSpots(ctx, &area, {88, 50}, source), nullptr);
    StgSetItemOption(ctx, kLct, 1);
    const HotSpotRecord* hit = UiHitTestHotSpots(ctx, &area, {88, 50}, source);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->value, 7);
    // One point, two layouts told apart by the extra item.
    StgSetItemOption(ctx, kLayout, 2);
    hit = UiHitTestHotSpots(ctx, &area, {60, 36}, source);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->value, 2);
    StgSetItemOption(ctx, kLayout, 3);
    hit = UiHitTestHotSpots(ctx, &area, {60, 36}, source);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->value, 3);
    EXPECT_EQ(area.left, 49);
    StgSetItemOption(ctx, kLayout, 0);
    EXPECT_EQ(UiHitTestHotSpots(ctx, &area, {60, 36}, source), nullptr);

    // The cover feeder moves the top output tray down by 4.
    const HotSpotRecord* output = StgGetOutputTrayHotspots(186);
    StgSetItemOption(ctx, kCoverFeeder, 0);
    hit = UiHitTestHotSpots(ctx, &area, {40, 3}, output);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->value, 268);
    EXPECT_EQ(area.top, 2);
    StgSetItemOption(ctx, kCoverFeeder, 1);
    EXPECT_EQ(UiHitTestHotSpots(ctx, &area, {40, 3}, output), nullptr);
    hit = UiHitTestHotSpots(ctx, &area, {40, 13}, output);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->value, 268);
    EXPECT_EQ(area.top, 6);
    EXPECT_EQ(area.bottom, 14);
    StgSetItemOption(ctx, kOutside, 1);
    hit = UiHitTestHotSpots(ctx, &area, {80, 15}, output);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->value, 269);
}

TEST_F(UiTest, HotSpotsReadNegativeXFromRightToLeft) {
    // A mirrored area: right edge -30, left edge -10.
    const HotSpotRecord table[] = {
        {186, -10, 0, -30, 10, 0, 5, 0, 0, nullptr},
        {186, 10, 0, 30, 10, 0, 6, 0, 0, nullptr},
        {},
    };
    RECT area{};
    struct Case {
        LONG x;
        WORD value; // 0: no hit
    } const cases[] = {{-30, 5}, {-11, 5}, {-10, 0}, {-31, 0}, {10, 6}, {29, 6}, {30, 0}, {0, 0}};
    for (const Case& c : cases) {
        const HotSpotRecord* hit = UiHitTestHotSpots(ctx, &area, {c.x, 5}, table);
        EXPECT_EQ(hit != nullptr ? hit->value : 0, c.value) << c.x;
    }
    EXPECT_EQ(UiHitTestHotSpots(ctx, &area, {0, 0}, nullptr), nullptr);
}

TEST(UiFindControlAtPoint, TheLaterVisibleControlWins) {
    zelp::test::TempMachine machine;
    HWND page = Window(nullptr, {100, 100, 300, 300});
    std::vector<ControlRecord> controls(4);
    controls[0].hwnd = Window(page, {0, 0, 50, 50});
    controls[1].hwnd = Window(page, {20, 20, 70, 70});
    controls[2].hwnd = Window(page, {40, 40, 90, 90}, 0); // hidden
    controls[3].hwnd = nullptr;
    PageRecord rec{};
    rec.controls = controls.data();
    rec.controlCount = 4;
    rec.hwnd = page;
    struct Case {
        LONG x, y;
        int index; // -1: none
    } const cases[] = {{110, 110, 0}, {130, 130, 1},  {100, 100, 0},  {150, 150, 1},
                       {169, 169, 1}, {170, 170, -1}, {185, 185, -1}, {99, 110, -1}};
    for (const Case& c : cases) {
        ControlRecord* found = UiFindControlAtPoint(&rec, c.x, c.y);
        EXPECT_EQ(found, c.index < 0 ? nullptr : &controls[static_cast<size_t>(c.index)])
            << c.x << "," << c.y;
    }
    EXPECT_EQ(UiFindControlAtPoint(nullptr, 110, 110), nullptr);
    DestroyWindow(page);
}

} // namespace

} // namespace ui_draw_test
