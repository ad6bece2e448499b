// Text and numeric edits: the decimal reader, the keystroke checks of a
// length edit in both units and decimal styles, its normal form after the
// focus leaves, and the limits, trimming, line breaks, password and byte
// cut of text edits.
#include "platform/kernel/machine.h"
#include "platform/kernel/utf.h"
#include "settings/item_access.h"
#include "settings/units.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_control_kind_handlers.h"
#include "uicommon/ui_strings.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelp::ui_test;

namespace ui_edit_kinds_test {

namespace {

constexpr WORD kPageEdit = 1003;
constexpr WORD kMarginEdit = 2470; // its symbol carries the numeric node
constexpr WORD kNameEdit = 2389;   // its symbol carries the string node
constexpr SettingItem kItemMargin = SettingItem::zdmMarginOdd;      // int16 length
constexpr SettingItem kItemWide32 = SettingItem::dmPelsWidth;       // uint32
constexpr SettingItem kItemComment = SettingItem::wdmPresetComment; // ANSI text of 513 bytes
constexpr SettingItem kItemUserCode = SettingItem::zdmUserCode;     // ANSI text of 9 bytes
constexpr SettingItem kItemFormName = SettingItem::dmFormName;      // UTF-16 text of 64 bytes
constexpr SettingItem kLanguageItem = SettingItem::zdmLanguageID;
constexpr std::uint32_t kLength = 0x80000000;

std::string Rules(const char* numeric, const char* string) {
    return std::string("*FileVersion: 1.0\n*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN: Numeric\n"
                       "*NumericValue: ") +
           numeric +
           "\n*CloseUI\n*OpenUI *ZPD_IDC_EDIT_EDIT_NAME: String\n*StringValue: " + string +
           "\n*CloseUI\n";
}

class UiEditKindsTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        UseRules(Rules("153 \"8 0 0 12000 1\"", "300 ASCII"));
        page = StgFindPage(Pages(), UiPageFromNumber(kPageEdit));
        ASSERT_NE(page, nullptr);
        page->hwnd = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                     nullptr, nullptr, nullptr, nullptr);
        windows.push_back(page->hwnd);
        Metric(true);
    }

    void Metric(bool metric) {
        StgSetItemOption(ctx, kDspUnitItem, metric ? 0 : 1);
        ASSERT_EQ(StgIsMetricDisplay(ctx) != 0, metric);
        StgFindItem(ctx, kDspUnitItem)->flags &= ~kItemChangeMark;
    }

    ControlRecord Edit(WORD node, SettingItem item, std::uint32_t flags, DWORD style = 0) {
        ControlRecord c = *Control(kPageEdit, node);
        c.item = StgFindItem(ctx, item);
        c.flags = flags;
        c.state = 0;
        c.hwnd = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20,
                                 page->hwnd, nullptr, nullptr, nullptr);
        return c;
    }
    static std::u16string Text(HWND w) {
        WCHAR buffer[1025] = {};
        GetWindowTextW(w, buffer, 1025);
        return buffer;
    }
    std::u16string ItemText(SettingItem id) {
        WCHAR buffer[1025] = {};
        StgGetItemText(ctx, StgFindItem(ctx, id), buffer);
        return buffer;
    }
    // Types the text and sends the change notification; whether a
    // backspace was posted to undo it.
    bool Type(ControlRecord& c, const char16_t* text, LRESULT* answer = nullptr) {
        SetWindowTextW(c.hwnd, text);
        const LRESULT a = UiNumericEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_CHANGE),
                                               reinterpret_cast<LPARAM>(c.hwnd));
        if (answer != nullptr)
            *answer = a;
        MSG msg{};
        bool backspace = false;
        while (PeekMessageW(&msg, c.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE))
            backspace = backspace || msg.wParam == 8;
        return backspace;
    }
    std::u16string Suffix() {
        WCHAR buffer[16] = {};
        UiLoadString(ctx, TextId::MetricUnit, buffer, 16, TRUE);
        return buffer;
    }

    PageRecord* page = nullptr;
};

TEST(UiDecimalTextTest, ParseTable) {
    struct Case {
        const char16_t* text;
        INT scale;
        BOOL comma;
        LONG value;
        BOOL overflow;
    } cases[] = {
        {u"12.5", 100, FALSE, 1250, FALSE},
        {u"-3", 10, FALSE, -30, FALSE},
        {u"1,25", 10, TRUE, 12, FALSE},
        {u"1,25", 10, FALSE, 10, FALSE}, // the comma is no separator here
        {u"", 10, FALSE, 0, FALSE},
        {u"abc", 10, FALSE, 0, FALSE},
        {u"12.34", 10, FALSE, 123, FALSE}, // one place taken
        {u"7mm", 100, FALSE, 700, FALSE},
        {u"5.", 1000, FALSE, 5000, FALSE},
        {u"3.9", 0, FALSE, 3, FALSE},
        {u"99999999999", 0, FALSE, 0, TRUE},
        {u"2147483647", 1, FALSE, 2147483647, FALSE},
        {u"214748365", 10, FALSE, 0, TRUE},      // overflows once scaled
        {u"\uFF11\u0130 4", 1, FALSE, 4, FALSE}, // only ASCII digits count
        {u"\u0131\u0039", 1, FALSE, 9, FALSE},
    };
    for (const Case& c : cases) {
        BOOL overflow = 2;
        EXPECT_EQ(UiParseDecimalTextChecked(c.text, c.scale, c.comma, &overflow), c.value)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(overflow, c.overflow);
    }
    EXPECT_EQ(UiParseDecimalTextChecked(nullptr, 10, FALSE, nullptr), 0);
}

TEST_F(UiEditKindsTest, MetricLengthShowsOnePlaceAndSuffixAfterFocusLoss) {
    ControlRecord c = Edit(kMarginEdit, kItemMargin, kLength);
    LRESULT answer = 0;
    EXPECT_FALSE(Type(c, u"12.34", &answer));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(StgReadOption(ctx, c.item), static_cast<LONG_PTR>(StgDisplayToItem(ctx, 123)));
    UiNumericEditMessage(ctx, page, &c, WM_KILLFOCUS, 0, 0);
    UiRefreshNumericEdit(ctx, page, &c);
    EXPECT_EQ(Text(c.hwnd), u"12.3" + Suffix());
    // Typing the text the edit shows writes nothing.
    c.item->flags &= ~kItemChangeMark;
    Type(c, u"12.3", &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(c.item->flags & kItemChangeMark, 0u);
}

TEST_F(UiEditKindsTest, CommaLanguageReadsAndShowsTheComma) {
    StgSetItem(ctx, kLanguageItem, 4);
    ControlRecord c = Edit(kMarginEdit, kItemMargin, kLength);
    Type(c, u"25,4");
    EXPECT_EQ(StgReadOption(ctx, c.item), 1200); // one inch
    UiNumericEditMessage(ctx, page, &c, WM_KILLFOCUS, 0, 0);
    UiRefreshNumericEdit(ctx, page, &c);
    EXPECT_EQ(Text(c.hwnd), u"25,4" + Suffix());
    Type(c, u"25.4"); // the full stop is no separator: 25 mm
    EXPECT_EQ(StgReadOption(ctx, c.item), static_cast<LONG_PTR>(StgDisplayToItem(ctx, 250)));
}

TEST_F(UiEditKindsTest, KeystrokesPastTheLimitsAreUndoneNeverWrapped) {
    struct Case {
        bool metric;
        SettingItem item;
        const char16_t* text;
        bool refused;
    } cases[] = {
        {true, kItemWide32, u"45455070", false},   {true, kItemWide32, u"45455071", true},
        {false, kItemWide32, u"1789569", false},   {false, kItemWide32, u"1789570", true},
        {true, kItemWide32, u"99999999999", true}, {true, kItemWide32, u"-5", true},
        {false, kItemMargin, u"27.30", false}, // 32760 in 1/1200 inch
        {false, kItemMargin, u"27.31", true},  // one past 16 bits
        {true, kItemMargin, u"694", true},
    };
    for (const Case& c : cases) {
        Metric(c.metric);
        ControlRecord edit = Edit(kMarginEdit, c.item, kLength);
        StgWriteOption(ctx, edit.item, 1200);
        EXPECT_EQ(Type(edit, c.text), c.refused) << c.item << " " << c.metric;
        if (c.refused)
            EXPECT_EQ(StgReadOption(ctx, edit.item), 1200) << c.item << " " << c.metric;
        else
            EXPECT_NE(StgReadOption(ctx, edit.item), 1200);
        DestroyWindow(edit.hwnd);
    }
}

TEST_F(UiEditKindsTest, PlainNumbersOutsideTheItemTypeAreUndone) {
    struct Case {
        SettingItem item;
        const char16_t* text;
        bool refused;
    } cases[] = {
        {SettingItem::ZPD_zdmUserCodeFIX, u"255", false},
        {SettingItem::ZPD_zdmUserCodeFIX, u"256", true}, // uint8
        {SettingItem::dmDriverVersion, u"65535", false},
        {SettingItem::dmDriverVersion, u"65536", true},
        {SettingItem::dmDriverVersion, u"-1", true}, // uint16
        {SettingItem::dmCopies, u"-32768", false},
        {SettingItem::dmCopies, u"32768", true}, // int16
    };
    for (const Case& c : cases) {
        ControlRecord edit = Edit(kMarginEdit, c.item, 0);
        StgWriteOption(ctx, edit.item, 7);
        EXPECT_EQ(Type(edit, c.text), c.refused) << c.item;
        EXPECT_EQ(StgReadOption(ctx, edit.item) == 7, c.refused) << c.item;
        DestroyWindow(edit.hwnd);
    }
}

TEST_F(UiEditKindsTest, InchTextMappingBackDoesNotRewriteTheItem) {
    Metric(false);
    ControlRecord c = Edit(kMarginEdit, kItemMargin, kLength);
    StgWriteOption(ctx, c.item, 1201); // shows as 1.00 inch
    const LONG shown = static_cast<LONG>(StgItemToDisplay(ctx, 1201));
    WCHAR text[32] = {};
    UiFormatFixedPoint(text, 32, 100, shown, ctx);
    c.item->flags &= ~kItemChangeMark;
    LRESULT answer = 1;
    Type(c, text, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(StgReadOption(ctx, c.item), 1201);
    // Nor does leaving the unedited edit with its suffix.
    SetWindowTextW(c.hwnd, (std::u16string(text) + Suffix()).c_str());
    UiNumericEditMessage(ctx, page, &c, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(StgReadOption(ctx, c.item), 1201);
}

TEST_F(UiEditKindsTest, ClearedLengthEditRefillsWithinRange) {
    ControlRecord c = Edit(kMarginEdit, kItemMargin, kLength);
    StgWriteOption(ctx, c.item, 20000); // above the node's 12000
    SetWindowTextW(c.hwnd, u"");
    UiRefreshNumericEdit(ctx, page, &c);
    EXPECT_EQ(StgReadOption(ctx, c.item), 12000);
    WCHAR text[32] = {};
    UiFormatFixedPoint(text, 32, 10, static_cast<LONG>(StgItemToDisplay(ctx, 12000)), ctx);
    EXPECT_EQ(Text(c.hwnd), std::u16string(text) + Suffix());
}

TEST_F(UiEditKindsTest, UnitSwitchRewritesTheEdit) {
    ControlRecord c = Edit(kMarginEdit, kItemMargin, kLength);
    StgWriteOption(ctx, c.item, 1200);
    c.item->flags &= ~kItemChangeMark;
    SetWindowTextW(c.hwnd, (u"25.4" + Suffix()).c_str());
    StgSetItemOption(ctx, kDspUnitItem, 1); // marks the unit item changed
    UiRefreshNumericEdit(ctx, page, &c);
    EXPECT_EQ(Text(c.hwnd).substr(0, 4), u"1.00");
}

TEST_F(UiEditKindsTest, NumericLimitCountsTheSuffix) {
    ControlRecord c = Edit(kMarginEdit, kItemMargin, kLength);
    UiFillNumericEdit(ctx, page, &c);
    const LRESULT suffix = static_cast<LRESULT>(Suffix().size());
    EXPECT_EQ(SendMessageW(c.hwnd, EM_GETLIMITTEXT, 0, 0), 8 + suffix);
    SetWindowTextW(c.hwnd, u"12");
    UiNumericEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_UPDATE), 0);
    EXPECT_EQ(SendMessageW(c.hwnd, EM_GETLIMITTEXT, 0, 0), 8);
    SetWindowTextW(c.hwnd, (u"12" + Suffix()).c_str());
    UiNumericEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_UPDATE), 0);
    EXPECT_EQ(SendMessageW(c.hwnd, EM_GETLIMITTEXT, 0, 0), 8 + suffix);
}

TEST_F(UiEditKindsTest, TextLimitsFromOptionAndItem) {
    struct Case {
        WORD node;
        SettingItem item;
        std::uint32_t flags;
        LRESULT limit;
    } cases[] = {
        {kNameEdit, kItemComment, 0, 300},
        {kNameEdit, kItemComment, 0x00400000, 260},
        {kMarginEdit, kItemComment, 0, 512}, // no string option: the item's bytes
        {kMarginEdit, kItemFormName, 0, 31}, // UTF-16: characters
    };
    for (const Case& c : cases) {
        ControlRecord edit = Edit(c.node, c.item, c.flags);
        UiFillTextEdit(ctx, page, &edit);
        EXPECT_EQ(SendMessageW(edit.hwnd, EM_GETLIMITTEXT, 0, 0), c.limit) << c.item;
    }
}

TEST_F(UiEditKindsTest, PasswordOptionShowsStars) {
    UseRules(Rules("0 \"5 0 0 10 1\"", "20 ASCII | Password"));
    ControlRecord c = Edit(kNameEdit, kItemUserCode, 0);
    UiFillTextEdit(ctx, page, &c);
    EXPECT_EQ(SendMessageW(c.hwnd, EM_GETPASSWORDCHAR, 0, 0), u'*');
}

TEST_F(UiEditKindsTest, BlanksTrimmedAtFocusLossUnlessKept) {
    for (std::uint32_t flags : {0u, 0x00800000u}) {
        ControlRecord c = Edit(kNameEdit, kItemComment, flags);
        SetWindowTextW(c.hwnd, u"  a b  ");
        UiTextEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_CHANGE), 0);
        EXPECT_EQ(ItemText(kItemComment), u"  a b  ");
        UiTextEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_KILLFOCUS), 0);
        const std::u16string want = flags == 0 ? u"a b" : u"  a b  ";
        EXPECT_EQ(ItemText(kItemComment), want);
        EXPECT_EQ(Text(c.hwnd), want);
    }
}

TEST_F(UiEditKindsTest, MultiLineStoresEscapedBreaks) {
    ControlRecord c = Edit(kNameEdit, kItemComment, 0, ES_MULTILINE);
    SetWindowTextW(c.hwnd, u"one\r\ntwo");
    EXPECT_EQ(UiTextEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_CHANGE), 0), 1);
    EXPECT_EQ(ItemText(kItemComment), u"one\\ntwo");
    SetWindowTextW(c.hwnd, u"");
    UiRefreshTextEdit(ctx, page, &c);
    EXPECT_EQ(Text(c.hwnd), u"one\r\ntwo");
}

TEST_F(UiEditKindsTest, DoubleByteTextCutAtTheByteLimit) {
    zelp::platform::MachineFacts facts = zelp::platform::Facts();
    facts.codePage = 932;
    machine.SetFacts(facts);
    ControlRecord c = Edit(kNameEdit, kItemUserCode, 0); // 9 bytes: 8 and a terminator
    SetWindowTextW(c.hwnd, u"AB\u660E\u671D\u660E\u671D");
    UiTextEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_CHANGE), 0);
    // A, B and three double-byte characters make 8 bytes; the fourth is left out whole.
    EXPECT_EQ(ItemText(kItemUserCode), u"AB\u660E\u671D\u660E");
}

// Typing on into a full text edit: each keystroke reaches the edit, which
// notifies the change, and the page refresh follows.  A full edit keeps its
// text and its caret; text put in the middle keeps what is around it.
TEST_F(UiEditKindsTest, FullTextEditTakesNoMoreAndKeepsTheCaret) {
    zelp::platform::MachineFacts facts = zelp::platform::Facts();
    facts.codePage = 932;
    machine.SetFacts(facts);
    struct Case {
        const char16_t* typed;
        WPARAM caretFrom; // where typing starts (the text's end when past it)
        const char16_t* before;
        const char16_t* want;
        DWORD caret;
    } cases[] = {
        {u"\u5C71\u7530\u592A\u90CE\u82B1\u5B50", 99, u"", u"\u5C71\u7530\u592A\u90CE", 4},
        {u"ABCDEFGHIJ", 99, u"", u"ABCDEFGH", 8},
        {u"A\u3042\u3044\u3046\u3048\u304A", 99, u"", u"A\u3042\u3044\u3046", 4},
        {u"\u3042\u3044", 1, u"ABCDEF", u"A\u3042BCDEF", 2},
        {u"X", 2, u"ABCDEFGH", u"ABCDEFGH", 2},
    };
    for (const Case& k : cases) {
        ControlRecord c = Edit(kNameEdit, kItemUserCode, 0); // 9 bytes: 8 and a terminator
        StgSetItemText(ctx, c.item, k.before);
        UiRefreshTextEdit(ctx, page, &c);
        SendMessageW(c.hwnd, EM_SETSEL, k.caretFrom, static_cast<LPARAM>(k.caretFrom));
        for (const char16_t* t = k.typed; *t != 0; ++t) {
            SendMessageW(c.hwnd, WM_CHAR, *t, 0);
            UiTextEditCommand(ctx, page, &c, MAKEWPARAM(0, EN_CHANGE), 0);
            UiRefreshTextEdit(ctx, page, &c);
        }
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(c.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        const std::string row = zelp::platform::Utf8Shown(k.typed);
        EXPECT_EQ(Text(c.hwnd), k.want) << row;
        EXPECT_EQ(ItemText(kItemUserCode), k.want) << row;
        EXPECT_EQ(start, k.caret) << row;
        EXPECT_EQ(end, k.caret) << row;
    }
}

} // namespace

} // namespace ui_edit_kinds_test
