// The control kinds on the sample printer's pages: the auto-repeat loop of
// step buttons on the virtual clock, arrow steps of numeric edits, the
// character filters, tray hot spots and pictures with companions, value
// texts and cycling pictures, check boxes, option lists and drop-downs
// with greyed options, the check list and the preset list.
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "platform/kernel/machine.h"
#include "platform/user/propsheet.h"
#include "settings/decimal_comma.h"
#include "settings/item_access.h"
#include "settings/picture_tables.h"
#include "settings/ui_control_state.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_control_kinds.h"
#include "ui/ui_hit_test.h"
#include "uicommon/ui_strings.h"
#include <functional>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zelp::ui_test;

namespace ui_control_kinds_test {

namespace {

constexpr WORD kPagePreset = 1001;
constexpr WORD kPageBasic = 1002;
constexpr WORD kCopiesEdit = 2029;
constexpr WORD kChangeButton = 2003;
constexpr WORD kSourceCombo = 2007;
constexpr WORD kPrinterPicture = 2067;
constexpr WORD kPresetList = 2001;

// Messages the frame of a page receives.
std::vector<UINT> gFrameMessages;
LRESULT FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    gFrameMessages.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Timed actions inside the auto-repeat loop: at each due time the action
// runs once.
struct TimedAction {
    UINT_PTR id;
    std::function<void()> run;
};
std::vector<TimedAction> gActions;
void RunAction(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    for (TimedAction& a : gActions) {
        if (a.id == id && a.run) {
            auto run = std::move(a.run);
            a.run = nullptr;
            run();
        }
    }
}

class UiKindsTest : public UiPageTest {
  protected:
    void TearDown() override {
        gActions.clear();
        gFrameMessages.clear();
        UiPageTest::TearDown();
    }
    void At(HWND window, UINT ms, std::function<void()> run) {
        const UINT_PTR id = 100 + gActions.size();
        gActions.push_back({id, std::move(run)});
        SetTimer(window, id, ms, RunAction);
    }
    void RecordFrame(PageRecord* page) {
        SetWindowLongPtrW(GetParent(page->hwnd), GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(FrameProc));
    }
    bool FrameGot(UINT message) {
        return std::find(gFrameMessages.begin(), gFrameMessages.end(), message) !=
               gFrameMessages.end();
    }
    static LPARAM ClientPoint(LONG x, LONG y) { return MAKELPARAM(x, y); }
    static LPARAM ScreenPoint(HWND window, LONG x, LONG y) {
        POINT p{x, y};
        ClientToScreen(window, &p);
        return MAKELPARAM(p.x, p.y);
    }

    // A step button on the preset page raising the copies edit by 1.
    ControlRecord* StepButton(std::int16_t step) {
        steps_[0] = {kCopiesEdit, step};
        stepData_ = {kKindDataSteps, 1, steps_};
        ControlRecord* button = Control(kPagePreset, kChangeButton);
        button->kindData = reinterpret_cast<const std::uint16_t*>(&stepData_);
        return button;
    }
    LONG_PTR Copies() { return StgGetControlOption(ctx, Control(kPagePreset, kCopiesEdit)); }

    KindStepRecord steps_[3]{};
    KindStepData stepData_{};
};

// --- Auto-repeat -----------------------------------------------------------------

TEST_F(UiKindsTest, HeldStepButtonStepsAtOnceThenAfterThreeTicksOncePerTick) {
    PageRecord* page = Open(kPagePreset);
    ControlRecord* button = StepButton(1);
    StgSetControlOption(ctx, Control(kPagePreset, kCopiesEdit), 5);
    At(page->hwnd, 450, [&] { PostMessageW(button->hwnd, WM_LBUTTONUP, 0, ClientPoint(2, 2)); });
    SendMessageW(button->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(2, 2));
    Pump();
    // At once (6), nothing at 100, 200 and 300 ms, then 400 ms (7); released at 450.
    EXPECT_EQ(Copies(), 7);
    Pump();
    EXPECT_EQ(Copies(), 7);
}

TEST_F(UiKindsTest, MovingOffPausesAndMovingBackResumes) {
    PageRecord* page = Open(kPagePreset);
    ControlRecord* button = StepButton(1);
    StgSetControlOption(ctx, Control(kPagePreset, kCopiesEdit), 5);
    At(page->hwnd, 250,
       [&] { PostMessageW(button->hwnd, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(-300, -300)); });
    At(page->hwnd, 650,
       [&] { PostMessageW(button->hwnd, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(2, 2)); });
    At(page->hwnd, 850, [&] { PostMessageW(button->hwnd, WM_LBUTTONUP, 0, ClientPoint(2, 2)); });
    SendMessageW(button->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(2, 2));
    Pump();
    // 6 at once; off from 250 to 650 ms; 700 and 800 ms step.
    EXPECT_EQ(Copies(), 8);
}

TEST_F(UiKindsTest, KeyStartedRepeatIgnoresMovesAndEndsOnKeyUp) {
    PageRecord* page = Open(kPagePreset);
    ControlRecord* button = StepButton(1);
    StgSetControlOption(ctx, Control(kPagePreset, kCopiesEdit), 5);
    At(page->hwnd, 250,
       [&] { PostMessageW(button->hwnd, WM_MOUSEMOVE, 0, ClientPoint(-300, -300)); });
    At(page->hwnd, 650, [&] { PostMessageW(button->hwnd, WM_KEYUP, VK_SPACE, 0); });
    SendMessageW(button->hwnd, WM_KEYDOWN, VK_SPACE, 0);
    Pump();
    // 6 at once, then 400, 500 and 600 ms.
    EXPECT_EQ(Copies(), 9);
}

TEST_F(UiKindsTest, FocusTakenAwayEndsTheRepeat) {
    PageRecord* page = Open(kPagePreset);
    ControlRecord* button = StepButton(1);
    StgSetControlOption(ctx, Control(kPagePreset, kCopiesEdit), 5);
    SetFocus(button->hwnd);
    // A message box (or any window) taking the focus: the key-up goes there.
    At(page->hwnd, 250, [&] { SetFocus(Control(kPagePreset, kCopiesEdit)->hwnd); });
    SendMessageW(button->hwnd, WM_KEYDOWN, VK_SPACE, 0);
    Pump(400);
    EXPECT_EQ(Copies(), 6);
}

TEST_F(UiKindsTest, StepTargetsStopEachAtItsOwnLimit) {
    Open(kPagePreset);
    ControlRecord* button = StepButton(1);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    ASSERT_NE(copies->ruleNode, nullptr);
    NumericRecord numeric{};
    ASSERT_TRUE(UiNodeNumeric(copies->ruleNode, &numeric));
    const NumericRecord* range = &numeric;
    StgSetControlOption(ctx, copies, range->maximum - 1);
    UiStepRepeatTargets(ctx, StgFindPage(Pages(), UiPageFromNumber(kPagePreset)), button);
    UiStepRepeatTargets(ctx, StgFindPage(Pages(), UiPageFromNumber(kPagePreset)), button);
    EXPECT_EQ(Copies(), range->maximum);
    steps_[0].step = -10000;
    UiStepRepeatTargets(ctx, StgFindPage(Pages(), UiPageFromNumber(kPagePreset)), button);
    EXPECT_EQ(Copies(), range->minimum);
}

TEST_F(UiKindsTest, ColourBalancePlusRaisesThreeEditsEachToItsMaximum) {
    UseRules(R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCER: Numeric
*NumericValue: 0 "3 0 -10 10 1 5 1 1"
*CloseUI
*OpenUI *ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCEG: Numeric
*NumericValue: 0 "3 0 -10 10 1 5 1 1"
*CloseUI
*OpenUI *ZPD_IDC_USER_QUALITY_EDIT_BRIGHTNESS: Numeric
*NumericValue: 0 "3 0 -10 10 1 5 1 1"
*CloseUI
)");
    Open(1038);
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_USER_BALANCE);
    const WORD edits[3] = {2272, 2274, 2263};
    LONG_PTR maxima[3] = {};
    for (int i = 0; i < 3; ++i) {
        ControlRecord* e = Control(1038, edits[i]);
        ASSERT_NE(e, nullptr);
        NumericRecord numeric{};
        ASSERT_TRUE(UiNodeNumeric(e->ruleNode, &numeric)) << edits[i];
        maxima[i] = numeric.maximum;
        StgSetControlOption(ctx, e, maxima[i] - 1 - i); // one, two and three below
        steps_[i] = {edits[i], 1};
    }
    stepData_ = {kKindDataSteps, 3, steps_};
    ControlRecord button{};
    button.kind = 21;
    button.kindData = reinterpret_cast<const std::uint16_t*>(&stepData_);
    for (int step = 0; step < 5; ++step)
        UiStepRepeatTargets(ctx, page, &button);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(StgGetControlOption(ctx, Control(1038, edits[i])), maxima[i]) << edits[i];
}

TEST_F(UiKindsTest, PaintedSliderRefusesTheArrowItCannotFollow) {
    UseRules(R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_USER_QUALITY_SCROLLBAR_BRIGHTNESS: Numeric
*NumericValue: 0 "3 0 -10 10 1 5 1 1"
*CloseUI
)");
    Open(1038);
    ControlRecord* slider = Control(1038, 2264);
    ASSERT_NE(slider, nullptr);
    NumericRecord numeric{};
    ASSERT_NE(slider->item, nullptr);
    ASSERT_TRUE(UiNodeNumeric(slider->ruleNode, &numeric));
    const NumericRecord* range = &numeric;
    slider->state = 0;
    RECT r{};
    GetWindowRect(slider->hwnd, &r);
    const LONG y = (r.top + r.bottom) / 2;
    StgWriteOption(ctx, slider->item, range->minimum);
    EXPECT_EQ(SendMessageW(slider->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, y)), -2);
    EXPECT_NE(SendMessageW(slider->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, y)), -2);
    StgWriteOption(ctx, slider->item, range->maximum);
    EXPECT_EQ(SendMessageW(slider->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, y)), -2);
    EXPECT_NE(SendMessageW(slider->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, y)), -2);
    // A press on the refused arrow is dropped before the scroll bar sees it.
    EXPECT_EQ(
        SendMessageW(slider->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - r.left - 1, 2)),
        0);
    EXPECT_EQ(StgReadOption(ctx, slider->item), range->maximum);
}

TEST_F(UiKindsTest, HotListsSetTheHotCursorAndOtherControlsGiveItBack) {
    Open(1003);
    // Stand-ins for the language module's cursors 8000 and 8001.
    HANDLE kept[2] = {ctx->work->pageCursors[0], ctx->work->pageCursors[1]};
    ctx->work->pageCursors[0] = reinterpret_cast<HANDLE>(0x8000);
    ctx->work->pageCursors[1] = reinterpret_cast<HANDLE>(0x8001);
    ControlRecord* list = Control(1003, 2085);
    ControlRecord* text = nullptr;
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_EDIT);
    for (SHORT i = 0; i < page->controlCount && text == nullptr; ++i)
        if (page->controls[i].kind == 1 && page->controls[i].hwnd != nullptr)
            text = &page->controls[i];
    ASSERT_NE(list, nullptr);
    ASSERT_NE(text, nullptr);
    list->state = 0;
    const auto arrow = reinterpret_cast<HCURSOR>(0x7F00);
    SetCursor(arrow);
    RECT r{};
    GetWindowRect(list->hwnd, &r);
    SendMessageW(list->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 1));
    EXPECT_EQ(SetCursor(nullptr), ctx->work->pageCursors[0]);
    SetCursor(static_cast<HCURSOR>(ctx->work->pageCursors[0]));
    EXPECT_EQ(SendMessageW(list->hwnd, WM_SETCURSOR, 0, 0), 1);
    GetWindowRect(text->hwnd, &r);
    SendMessageW(text->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 1));
    EXPECT_EQ(ctx->work->savedCursor, nullptr);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    ctx->work->pageCursors[0] = kept[0];
    ctx->work->pageCursors[1] = kept[1];
}

// --- Keys and filters ----------------------------------------------------------------

TEST_F(UiKindsTest, ArrowKeysClampNumericEdits) {
    Open(kPagePreset);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    ASSERT_NE(copies->ruleNode, nullptr);
    NumericRecord numeric{};
    ASSERT_TRUE(UiNodeNumeric(copies->ruleNode, &numeric));
    const NumericRecord* range = &numeric;
    StgSetControlOption(ctx, copies, range->maximum - 1);
    RaisedEvents().clear();
    EXPECT_EQ(SendMessageW(copies->hwnd, WM_KEYDOWN, VK_UP, 0), 0);
    EXPECT_EQ(Copies(), range->maximum);
    EXPECT_EQ(std::count(RaisedEvents().begin(), RaisedEvents().end(), kModuleEventNumericStep), 1);
    SendMessageW(copies->hwnd, WM_KEYDOWN, VK_UP, 0); // at the maximum: dropped
    EXPECT_EQ(Copies(), range->maximum);
    EXPECT_EQ(std::count(RaisedEvents().begin(), RaisedEvents().end(), kModuleEventNumericStep), 1);
    StgSetControlOption(ctx, copies, range->minimum);
    SendMessageW(copies->hwnd, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Copies(), range->minimum);
    SendMessageW(copies->hwnd, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Copies(), range->minimum + 1);
}

TEST_F(UiKindsTest, NumericFilterTestsTheWholeUnit) {
    const WCHAR separator = StgUsesCommaDecimal(ctx) != FALSE ? u',' : u'.';
    const WCHAR other = separator == u',' ? u'.' : u',';
    struct Case {
        WCHAR c;
        BOOL takes;
    } cases[] = {{u'0', TRUE},       {u'9', TRUE},       {8, TRUE},         {separator, TRUE},
                 {other, FALSE},     {u'a', FALSE},      {u'-', FALSE},     {u'\u0130', FALSE},
                 {u'\u0139', FALSE}, {u'\u0660', FALSE}, {u'\uFF10', FALSE}};
    for (const Case& c : cases) {
        EXPECT_EQ(UiFilterNumericKey(ctx, c.c), c.takes) << static_cast<int>(c.c);
    }
}

class UiTextFilterTest : public UiKindsTest {
  protected:
    void Make(WORD kind, WORD size) {
        record_ = {0, 0, kind, 0};
        node_.type = 16; // String
        node_.options = &record_;
        item_.descriptor = StgMakeDescriptor(1, kValueAnsi, size);
        edit_ = CreateWindowExW(0, u"EDIT", u"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr,
                                nullptr);
        windows.push_back(edit_);
        control_.kind = 61;
        control_.ruleNode = &node_;
        control_.item = &item_;
        control_.hwnd = edit_;
    }
    StringRecord record_{};
    ItemNode node_{};
    ItemRecord item_{};
    ControlRecord control_{};
    HWND edit_ = nullptr;
};

TEST_F(UiTextFilterTest, AsciiOnlyRefusesBlankHyphenAndAccents) {
    Make(kDscStringAscii, 33);
    for (WCHAR c : {u'a', u'Z', u'5', WCHAR{8}}) {
        EXPECT_TRUE(UiFilterTextKey(ctx, &control_, c)) << static_cast<int>(c);
    }
    for (WCHAR c : {u' ', u'-', u'\u00E9'}) {
        EXPECT_FALSE(UiFilterTextKey(ctx, &control_, c)) << static_cast<int>(c);
    }
}

// A character the description's string kind does not allow is refused with
// the notice that says what the box takes; control keys always pass.
TEST_F(UiTextFilterTest, EachStringKindRefusesWhatItDoesNotAllowAndSaysWhy) {
    struct Case {
        WORD kind;
        WCHAR c;
        std::optional<TextId> notice;
    } cases[] = {
        {kDscStringNumeric | kDscStringPassword, u'7', std::nullopt},
        {kDscStringNumeric | kDscStringPassword, u'a', TextId::NoticeDigitsOnly},
        {kDscStringNumeric | kDscStringPassword, u'\u660E', TextId::NoticeDigitsOnly},
        {kDscStringNumeric, u'.', TextId::NoticeDigitsOnly},
        {kDscStringAscii, u'q', std::nullopt},
        {kDscStringAscii, u'\u5C71', TextId::NoticeLettersDigitsOnly},
        {kDscStringAscii | kDscStringPassword, u'\u3042', TextId::NoticeLettersDigitsOnly},
        {kDscStringMultiByte, u'\u5C71', std::nullopt},
        {kDscStringAscii, WCHAR{0x16}, std::nullopt}, // Ctrl+V reaches the paste
        {kDscStringNumeric, WCHAR{8}, std::nullopt},
    };
    for (const Case& k : cases) {
        Make(k.kind, 33);
        EXPECT_EQ(UiTextKeyRefusal(&control_, k.c), k.notice) << k.kind << " " << int{k.c};
        EXPECT_EQ(UiFilterTextKey(ctx, &control_, k.c) == FALSE, k.notice.has_value())
            << k.kind << " " << int{k.c};
    }
}

TEST_F(UiTextFilterTest, ByteLengthInTheAnsiCodePageBoundsTheText) {
    zelp::platform::MachineFacts facts;
    facts.codePage = 932;
    machine.SetFacts(facts);
    Make(kDscStringMultiByte, 33);
    SetWindowTextW(edit_, std::u16string(31, u'a').c_str());
    SendMessageW(edit_, EM_SETSEL, 31, 31);
    EXPECT_TRUE(UiFilterTextKey(ctx, &control_, u'b'));       // the 32nd byte
    EXPECT_FALSE(UiFilterTextKey(ctx, &control_, u'\u660E')); // two bytes: 33 of 32
    SetWindowTextW(edit_, std::u16string(32, u'a').c_str());
    EXPECT_FALSE(UiFilterTextKey(ctx, &control_, u'b'));
    SendMessageW(edit_, EM_SETSEL, 0, 2); // a selection is replaced
    EXPECT_TRUE(UiFilterTextKey(ctx, &control_, u'\u660E'));
    // Pastes: refused when full without a selection.
    SendMessageW(edit_, EM_SETSEL, 32, 32);
    EXPECT_TRUE(UiFilterTextKey(ctx, &control_, 8));
}

// --- Hooks, hot spots and pictures -------------------------------------------------

LRESULT TakeEverything(SettingContext*, PageRecord*, ControlRecord* control, UINT message, WPARAM,
                       LPARAM) {
    return control != nullptr && control->controlId == kCopiesEdit && message == WM_KEYDOWN ? 1 : 0;
}

TEST_F(UiKindsTest, HookAnsweringOneTakesTheMessage) {
    Open(kPagePreset);
    ControlRecord* copies = Control(kPagePreset, kCopiesEdit);
    StgSetControlOption(ctx, copies, 5);
    UiSetModuleMessageHook(TakeEverything);
    EXPECT_EQ(SendMessageW(copies->hwnd, WM_KEYDOWN, VK_UP, 0), 0);
    EXPECT_EQ(Copies(), 5);
}

TEST_F(UiKindsTest, TrayHotSpotSelectsTheTrayAndMarksTheSheetChanged) {
    PageRecord* page = Open(kPageBasic);
    RecordFrame(page);
    ControlRecord* picture = Control(kPageBasic, kPrinterPicture);
    ControlRecord* combo = Control(kPageBasic, kSourceCombo);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(combo, nullptr);
    picture->state = 0;
    combo->state = 0;
    // The first source area that applies now.
    RECT area{};
    const HotSpotRecord* table = StgGetSourceTrayHotspots(0);
    const HotSpotRecord* spot = nullptr;
    POINT in{};
    for (const HotSpotRecord* h = table; h != nullptr && h->value != 0; ++h) {
        in = {(h->left + h->right) / 2, (h->top + h->bottom) / 2};
        if (UiHitTestHotSpots(ctx, &area, in, table) == h) {
            spot = h;
            break;
        }
    }
    ASSERT_NE(spot, nullptr);
    // The drop-down offers that tray and the automatic choice, the current one.
    const LONG_PTR other = 7;
    ASSERT_NE(spot->value, other);
    SendMessageW(combo->hwnd, CB_RESETCONTENT, 0, 0);
    for (LONG_PTR data : {other, static_cast<LONG_PTR>(spot->value)}) {
        const LRESULT at =
            SendMessageW(combo->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"t"));
        SendMessageW(combo->hwnd, CB_SETITEMDATA, at, data);
    }
    StgSetControlOption(ctx, combo, other);
    ASSERT_EQ(StgGetControlOption(ctx, combo), other);

    // The picture at the size of its bitmaps.
    SetWindowPos(picture->hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    // Under the tray lock only the locked tray reacts.
    StgSetItemOption(ctx, SettingItem::zdmLock000InfoBitTray, 1);
    StgSetItem(ctx, SettingItem::wdmLock001Info, 0x7FFF);
    SendMessageW(picture->hwnd, WM_LBUTTONUP, 0, ClientPoint(in.x, in.y));
    EXPECT_EQ(StgGetControlOption(ctx, combo), other);
    EXPECT_FALSE(FrameGot(PSM_CHANGED));

    StgSetItemOption(ctx, SettingItem::zdmLock000InfoBitTray, 0);
    SendMessageW(picture->hwnd, WM_LBUTTONUP, 0, ClientPoint(in.x, in.y));
    EXPECT_EQ(StgGetControlOption(ctx, combo), spot->value);
    EXPECT_TRUE(FrameGot(PSM_CHANGED));
}

TEST_F(UiKindsTest, StaticTextPictureAndFrameAnswerClientHits) {
    Open(kPagePreset);
    for (WORD id : {WORD{2008}, WORD{2025}, WORD{2558}}) {
        ControlRecord* c = Control(kPagePreset, id);
        ASSERT_NE(c, nullptr) << id;
        RECT r{};
        GetWindowRect(c->hwnd, &r);
        EXPECT_EQ(SendMessageW(c->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 1)),
                  HTCLIENT)
            << id;
    }
}

// --- Value texts, pictures, check boxes, radio buttons ---------------------------------

class UiValueTest : public UiKindsTest {
  protected:
    // A PickOne node of three options on the media-type drop-down of the
    // preset page; the judges decide which are excluded or hidden.
    void Rules(const char* excludeSecond, const char* hideThird) {
        UseRules(std::string(R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_PRESET_CHOICE_MEDIATYPE: PickOne
*ZPD_IDC_PRESET_CHOICE_MEDIATYPE IDS_MEDIATYPE_1: ""
*ZPD_IDC_PRESET_CHOICE_MEDIATYPE IDS_MEDIATYPE_2: ""
*ZPD_IDC_PRESET_CHOICE_MEDIATYPE IDS_MEDIATYPE_257: ""
*DefaultZPD_IDC_PRESET_CHOICE_MEDIATYPE: IDS_MEDIATYPE_1
*CloseUI
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
*Judge 1=Many: (ZPD_IDC_PRESET_EDIT_COPIES > 10)
*Judge 2=Always: (ZPD_IDC_PRESET_EDIT_COPIES > 0)
*Item 1=MediaRules: { {IDS_MEDIATYPE_2 )") +
                 excludeSecond + R"( NULL NULL} {IDS_MEDIATYPE_257 NULL )" + hideThird +
                 R"( NULL} }
*Exclusive: {
    {ZPD_IDC_PRESET_CHOICE_MEDIATYPE NULL NULL MediaRules NULL NULL NULL NULL}
}
)");
    }
    std::vector<DWORD> Values(ControlRecord* c) {
        std::vector<DWORD> v;
        for (const void* o = StgNextOption(c->ruleNode, nullptr); o != nullptr;
             o = StgNextOption(c->ruleNode, o))
            v.push_back(StgGetOptionValue(c->ruleNode, o, nullptr));
        return v;
    }
};

TEST_F(UiValueTest, CyclingWrapsSkipsExcludedAndKeepsUnknownValues) {
    Rules("Always", "NULL");
    Open(kPagePreset);
    ControlRecord* media = Control(kPagePreset, 2009);
    StgSetControlOption(ctx, Control(kPagePreset, kCopiesEdit), 5);
    const std::vector<DWORD> v = Values(media);
    ASSERT_EQ(v.size(), 3u);
    StgSetControlOption(ctx, media, v[0]);
    EXPECT_EQ(UiCycleControlValue(ctx, nullptr, media, 0, 0, 0), 1);
    EXPECT_EQ(StgGetControlOption(ctx, media), v[2]); // the second is excluded
    EXPECT_EQ(UiCycleControlValue(ctx, nullptr, media, 0, 0, 0), 1);
    EXPECT_EQ(StgGetControlOption(ctx, media), v[0]); // wrapped
    StgSetControlOption(ctx, media, 0x7FF0);
    if (StgGetControlOption(ctx, media) == 0x7FF0) {
        EXPECT_EQ(UiCycleControlValue(ctx, nullptr, media, 0, 0, 0), 0);
        EXPECT_EQ(StgGetControlOption(ctx, media), 0x7FF0);
    }
}

TEST_F(UiValueTest, ValueTextShowsTheLaterOfTwoAllowedOptions) {
    Rules("Many", "NULL");
    Open(kPagePreset);
    ControlRecord* media = Control(kPagePreset, 2009);
    ControlRecord* text = Control(kPagePreset, 2008);
    text->ruleNode = media->ruleNode;
    text->item = media->item;
    StgSetControlOption(ctx, Control(kPagePreset, kCopiesEdit), 5);
    UiRefreshValueText(ctx, nullptr, text);
    WCHAR shown[256]{};
    GetWindowTextW(text->hwnd, shown, 256);
    WCHAR third[256]{};
    UiLoadString(ctx, TextIdFromNumber(Values(media)[2]), third, 256, TRUE);
    EXPECT_EQ(std::u16string(shown), std::u16string(third));
}

TEST_F(UiValueTest, CheckBoxWhoseItemHoldsTwoIgnoresClicks) {
    Open(kPageBasic);
    PageRecord* page = StgFindPage(Pages(), UiPageFromNumber(kPageBasic));
    // The centring box bound to an item that holds 2 (the copies).
    ControlRecord box = *Control(kPageBasic, 2075);
    StgGetItemOption(ctx, SettingItem::dmCopies, &box.item);
    ASSERT_NE(box.item, nullptr);
    StgWriteOption(ctx, box.item, 2);
    ASSERT_EQ(StgReadOption(ctx, box.item), 2);
    for (UINT checked : {1u, 0u}) {
        CheckDlgButton(page->hwnd, 2075, checked);
        EXPECT_EQ(UiCheckBoxCommand(ctx, page, &box, MAKEWPARAM(2075, BN_CLICKED), 0), 0);
        EXPECT_EQ(StgReadOption(ctx, box.item), 2);
    }
    // A box holding 0 that shows checked writes 1.
    StgWriteOption(ctx, box.item, 0);
    CheckDlgButton(page->hwnd, 2075, 1);
    EXPECT_EQ(UiCheckBoxCommand(ctx, page, &box, MAKEWPARAM(2075, BN_CLICKED), 0), 1);
    EXPECT_EQ(StgReadOption(ctx, box.item), 1);
}

TEST_F(UiValueTest, PictureWithARadioGroupSelectsTheNextShownOptionWrapping) {
    Open(kPagePreset);
    PageRecord* page = StgFindPage(Pages(), UiPageFromNumber(kPagePreset));
    ControlRecord* picture = Control(kPagePreset, 2025);
    ControlRecord* first = Control(kPagePreset, 2026);
    ControlRecord* second = Control(kPagePreset, 2027);
    ASSERT_NE(first->item, nullptr);
    picture->state = 0;
    picture->buddyId = first->symbol;
    first->state = 0;
    second->state = 0;
    StgSetControlOption(ctx, first, first->controlId);
    ASSERT_EQ(StgGetControlOption(ctx, first), first->controlId);
    const LPARAM at = MAKELPARAM(1, 1);
    SendMessageW(picture->hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(StgGetControlOption(ctx, first), second->controlId);
    SendMessageW(picture->hwnd, WM_LBUTTONUP, 0, at); // wraps to the start
    EXPECT_EQ(StgGetControlOption(ctx, first), first->controlId);
    second->state = 0x4; // greyed: skipped, nothing else to choose
    SendMessageW(picture->hwnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(StgGetControlOption(ctx, first), first->controlId);
    picture->buddyId = 0;
    (void)page;
}

// --- Lists and drop-downs -------------------------------------------------------------

TEST_F(UiValueTest, ExcludedOptionHasNoEntryHiddenOneIsRefusedWithTheReason) {
    Rules("Always", "Always");
    Open(kPagePreset);
    PageRecord* page = StgFindPage(Pages(), UiPageFromNumber(kPagePreset));
    ControlRecord* media = Control(kPagePreset, 2009);
    StgSetControlOption(ctx, Control(kPagePreset, kCopiesEdit), 5);
    const std::vector<DWORD> v = Values(media);
    const KindListData list{kKindDataList, 1, 7001};
    media->kindData = reinterpret_cast<const std::uint16_t*>(&list);
    media->reasonId = static_cast<WORD>(v[0]);
    StgSetControlOption(ctx, media, v[0]);
    UiFillComboOptions(ctx, page, media);
    ASSERT_EQ(SendMessageW(media->hwnd, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(media->hwnd, CB_GETITEMDATA, 1, 0), static_cast<LRESULT>(v[2]));

    WCHAR reason[256]{};
    UiLoadString(ctx, TextIdFromNumber(v[0]), reason, 256, TRUE);
    std::string fragment;
    for (const WCHAR* p = reason; *p != 0 && fragment.size() < 6; ++p)
        fragment += static_cast<char>(*p);
    Script("answer \"" + fragment + "\" OK\n");
    SendMessageW(media->hwnd, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(UiComboCommand(ctx, page, media, MAKEWPARAM(2009, CBN_SELCHANGE), 0), 1);
    EXPECT_TRUE(zelp::platform::WindowScriptFinished());
    EXPECT_EQ(StgGetControlOption(ctx, media), static_cast<LONG_PTR>(v[0]));
    EXPECT_EQ(SendMessageW(media->hwnd, CB_GETCURSEL, 0, 0), 0);

    // Without a reason the hidden option may be chosen.
    media->reasonId = 0;
    SendMessageW(media->hwnd, CB_SETCURSEL, 1, 0);
    UiComboCommand(ctx, page, media, MAKEWPARAM(2009, CBN_SELCHANGE), 0);
    EXPECT_EQ(StgGetControlOption(ctx, media), static_cast<LONG_PTR>(v[2]));
    media->kindData = nullptr;
}

TEST_F(UiValueTest, ReselectingRunsTheChecksWithoutWriting) {
    Rules("NULL", "NULL");
    Open(kPagePreset);
    PageRecord* page = StgFindPage(Pages(), UiPageFromNumber(kPagePreset));
    ControlRecord* media = Control(kPagePreset, 2009);
    const std::vector<DWORD> v = Values(media);
    StgSetControlOption(ctx, media, v[1]);
    UiFillComboOptions(ctx, page, media);
    ctx->work->settingsDirty = 0;
    RaisedEvents().clear();
    EXPECT_EQ(UiComboCommand(ctx, page, media, MAKEWPARAM(2009, CBN_SELCHANGE), 0), 1);
    EXPECT_EQ(StgGetControlOption(ctx, media), static_cast<LONG_PTR>(v[1]));
    EXPECT_EQ(std::count(RaisedEvents().begin(), RaisedEvents().end(), kModuleEventComboChanged),
              0);
    // A real change stands and is announced.
    SendMessageW(media->hwnd, CB_SETCURSEL, 2, 0);
    UiComboCommand(ctx, page, media, MAKEWPARAM(2009, CBN_SELCHANGE), 0);
    EXPECT_EQ(StgGetControlOption(ctx, media), static_cast<LONG_PTR>(v[2]));
    EXPECT_EQ(std::count(RaisedEvents().begin(), RaisedEvents().end(), kModuleEventComboChanged),
              1);
}

TEST_F(UiKindsTest, SixteenBitItemFindsItsEntryDespiteHighBits) {
    ControlRecord combo{};
    ItemRecord item{};
    combo.kind = 43;
    combo.item = &item;
    combo.hwnd = CreateWindowExW(0, u"COMBOBOX", u"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    windows.push_back(combo.hwnd);
    SendMessageW(combo.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
    SendMessageW(combo.hwnd, CB_SETITEMDATA, 0, 0x10);
    SendMessageW(combo.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
    SendMessageW(combo.hwnd, CB_SETITEMDATA, 1, 0xFFFE);
    // A copy of the copies item made 16-bit unsigned, holding 0xFFFE.
    ItemRecord* copies = nullptr;
    StgGetItemOption(ctx, SettingItem::dmCopies, &copies);
    ASSERT_NE(copies, nullptr);
    item = *copies;
    const DWORD type = StgDescriptorType(static_cast<ValueDescriptor>(item.descriptor));
    if (type != kValueInt16 && type != kValueUInt16)
        GTEST_SKIP() << "copies is not 16-bit";
    StgWriteOption(ctx, &item, 0xFFFE);
    EXPECT_EQ(UiSelectComboValue(ctx, nullptr, &combo), 0);
    EXPECT_EQ(SendMessageW(combo.hwnd, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(UiKindsTest, CheckListTogglesMarkTheSheetChangedEvenWhenGreyed) {
    PageRecord* page = Open(kPagePreset);
    RecordFrame(page);
    ControlRecord list{};
    list.kind = 49;
    list.controlId = 4242;
    const std::uint16_t items[2] = {362, 363};
    list.kindData = items;
    list.hwnd = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD, 0, 0, 100, 100, page->hwnd, nullptr,
                                nullptr, nullptr);
    SendMessageW(list.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    SendMessageW(list.hwnd, LB_SETITEMDATA, 0, 1);
    SendMessageW(list.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    SendMessageW(list.hwnd, LB_SETITEMDATA, 1, 2);
    StgSetItemOption(ctx, SettingItem::zdmHiddenFunc14, 0);
    // Nothing selected: nothing toggles, the sheet is still marked.
    SendMessageW(list.hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(UiCheckListMessage(ctx, page, &list, WM_CHAR, VK_SPACE, 0), 0);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmHiddenFunc14), 0);
    EXPECT_TRUE(FrameGot(PSM_CHANGED));
    SendMessageW(list.hwnd, LB_SETCURSEL, 1, 0);
    UiCheckListMessage(ctx, page, &list, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmHiddenFunc14), 1);
    UiCheckListMessage(ctx, page, &list, WM_CHAR, VK_SPACE, 0);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmHiddenFunc14), 0);
    gFrameMessages.clear();
    list.state = 0x4; // greyed
    UiCheckListMessage(ctx, page, &list, WM_CHAR, VK_SPACE, 0);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmHiddenFunc14), 0);
    EXPECT_TRUE(FrameGot(PSM_CHANGED));
    DestroyWindow(list.hwnd);
}

// Four presets in the description, two stored; choosing the second is
// refused by a warning.
std::string PresetRules() {
    return R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_PRESET_ICONLIST: PickOne
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_0: ""
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_1: ""
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_2: ""
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_3: ""
*DefaultZPD_IDC_PRESET_ICONLIST: IDS_PRESETNO_0
*CloseUI
*Judge 1=Second: (ZPD_IDC_PRESET_ICONLIST == IDS_PRESETNO_1)
*Alert 1=Check: { {Second ZPD_DuplexOnMessage MB_ICONEXCLAMATION MB_OK AlertAtOnce NULL} }
*Exclusive: {
    {ZPD_IDC_PRESET_ICONLIST NULL NULL NULL Check NULL NULL NULL}
}
)";
}

class UiPresetListTest : public UiKindsTest {
  protected:
    void SetUp() override {
        UiKindsTest::SetUp();
        if (HasFatalFailure())
            return;
        UseRules(PresetRules());
        const WCHAR* ini = CfgGetDriverIniPath(ctx);
        ASSERT_TRUE(WritePrivateProfileStringW(CfgGetPrinterName(ctx), u"Count", u"2", ini));
        page = Open(kPagePreset);
        presets = Control(kPagePreset, kPresetList);
        ASSERT_NE(presets, nullptr);
        ASSERT_NE(presets->ruleNode, nullptr);
        UiFillPresetList(ctx, page, presets);
    }
    PageRecord* page = nullptr;
    ControlRecord* presets = nullptr;
};

TEST_F(UiPresetListTest, ShowsAtMostThePresetCountAndDrawingChangesNothing) {
    ASSERT_EQ(SendMessageW(presets->hwnd, LB_GETCOUNT, 0, 0), 2);
    const DWORD depth = ctx->work->historyDepth;
    const std::vector<BYTE> before(reinterpret_cast<const BYTE*>(ctx->settings),
                                   reinterpret_cast<const BYTE*>(ctx->settings + 1));
    HDC dc = GetDC(presets->hwnd);
    for (UINT action : {UINT{ODA_DRAWENTIRE}, UINT{ODA_SELECT}}) {
        for (UINT i = 0; i < 2; ++i) {
            DRAWITEMSTRUCT item{};
            item.CtlID = kPresetList;
            item.itemID = i;
            item.itemAction = action;
            item.itemState = i == 0 ? ODS_SELECTED : 0;
            item.hwndItem = presets->hwnd;
            item.hDC = dc;
            item.rcItem = {0, 0, 80, 80};
            item.itemData =
                static_cast<ULONG_PTR>(SendMessageW(presets->hwnd, LB_GETITEMDATA, i, 0));
            EXPECT_EQ(UiPresetListMessage(ctx, page, presets, WM_DRAWITEM, kPresetList,
                                          reinterpret_cast<LPARAM>(&item)),
                      1);
        }
    }
    ReleaseDC(presets->hwnd, dc);
    const std::vector<BYTE> after(reinterpret_cast<const BYTE*>(ctx->settings),
                                  reinterpret_cast<const BYTE*>(ctx->settings + 1));
    EXPECT_TRUE(before == after);
    EXPECT_EQ(ctx->work->historyDepth, depth);
}

// The first pictures of a page are the preset list's: after them the
// pictures drawn on the page still assume the page's colour under their
// transparent parts (not black).
TEST_F(UiPresetListTest, DrawingLeavesThePagesPictureColour) {
    HDC dc = GetDC(presets->hwnd);
    DRAWITEMSTRUCT item{};
    item.CtlID = kPresetList;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = presets->hwnd;
    item.hDC = dc;
    item.rcItem = {0, 0, 80, 80};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(presets->hwnd, LB_GETITEMDATA, 0, 0));
    ASSERT_NE(item.itemData, 0u);
    EXPECT_EQ(UiPresetListMessage(ctx, page, presets, WM_DRAWITEM, kPresetList,
                                  reinterpret_cast<LPARAM>(&item)),
              1);
    ReleaseDC(presets->hwnd, dc);
    EXPECT_EQ(UiPictureWork(ctx)->imageBackColour, GetSysColor(COLOR_BTNFACE));
}

// An entry names the preset its data names, wherever it stands in the
// list: a list that leaves out another user's presets shows each of the
// others under its own name.
TEST_F(UiPresetListTest, AnEntryDrawsTheNameOfThePresetItsDataNames) {
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    WCHAR key[kCfgListNameChars] = {};
    ASSERT_TRUE(WritePrivateProfileStringW(
        CfgGetPrinterName(ctx), CfgFormatPresetKey(key, 0, kCfgPresetKeyName), u"Alpha", ini));
    ASSERT_TRUE(WritePrivateProfileStringW(
        CfgGetPrinterName(ctx), CfgFormatPresetKey(key, 1, kCfgPresetKeyName), u"Bravo", ini));
    const auto pixels = [&](UINT row, LRESULT data) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 80);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item{};
        item.CtlID = kPresetList;
        item.itemID = row;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = presets->hwnd;
        item.hDC = dc;
        item.rcItem = {0, 0, 80, 80};
        item.itemData = static_cast<ULONG_PTR>(data);
        EXPECT_EQ(UiPresetListMessage(ctx, page, presets, WM_DRAWITEM, kPresetList,
                                      reinterpret_cast<LPARAM>(&item)),
                  1);
        std::vector<COLORREF> out;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                out.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return out;
    };
    const LRESULT first = SendMessageW(presets->hwnd, LB_GETITEMDATA, 0, 0);
    const LRESULT second = SendMessageW(presets->hwnd, LB_GETITEMDATA, 1, 0);
    ASSERT_NE(first, second);
    // The two names draw differently; the second preset draws the same in
    // the first row as in its own.
    EXPECT_NE(pixels(0, first), pixels(1, second));
    EXPECT_EQ(pixels(0, second), pixels(1, second));
}

TEST_F(UiPresetListTest, RefusedSelectionRollsBackToTheFirstPreset) {
    const LRESULT first = SendMessageW(presets->hwnd, LB_GETITEMDATA, 0, 0);
    const LRESULT second = SendMessageW(presets->hwnd, LB_GETITEMDATA, 1, 0);
    const DWORD depth = ctx->work->historyDepth;
    Script("answer #" + std::to_string(MessageString("ZPD_DuplexOnMessage")) + " OK\n");
    SendMessageW(presets->hwnd, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(UiPresetListCommand(ctx, page, presets, MAKEWPARAM(kPresetList, LBN_SELCHANGE), 0),
              1);
    EXPECT_TRUE(zelp::platform::WindowScriptFinished());
    EXPECT_NE(StgGetControlOption(ctx, presets), second);
    EXPECT_EQ(StgGetControlOption(ctx, presets), first);
    EXPECT_EQ(SendMessageW(presets->hwnd, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ctx->work->historyDepth, depth);
}

TEST_F(UiKindsTest, DisabledDualLabelDrawsEmbossed) {
    PageRecord* page = Open(kPagePreset);
    ControlRecord* button = Control(kPagePreset, kChangeButton);
    const WORD label = MessageString("ZPD_DuplexOnMessage");
    ASSERT_NE(label, 0);
    const KindDualLabelData dual{kKindDataDualLabel, label, label, 1};
    button->kindData = reinterpret_cast<const std::uint16_t*>(&dual);
    // White pixels inside the label area: only the embossed shadow has them.
    auto whitePixels = [&](BOOL enabled) {
        EnableWindow(button->hwnd, enabled);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 80);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item{};
        item.itemAction = ODA_DRAWENTIRE;
        item.hDC = dc;
        item.hwndItem = button->hwnd;
        item.rcItem = {0, 0, 200, 80};
        EXPECT_EQ(UiOwnerButtonMessage(ctx, page, button, WM_DRAWITEM, 0,
                                       reinterpret_cast<LPARAM>(&item)),
                  1);
        int white = 0;
        for (int y = 10; y < 70; ++y)
            for (int x = 82; x < 190; ++x)
                white += GetPixel(dc, x, y) == RGB(255, 255, 255);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return white;
    };
    EXPECT_EQ(whitePixels(TRUE), 0);
    EXPECT_GT(whitePixels(FALSE), 0);
    button->kindData = nullptr;
}

} // namespace

} // namespace ui_control_kinds_test
