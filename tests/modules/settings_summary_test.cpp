// The settings summary: the lines of the built-in lists, the gate rules of
// the labels, the cut of a long summary, and the control's text set only
// when it changed.
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_table.h"
#include "modules/settings_summary.h"
#include "tests/ui/ui_page_fixture.h"
#include "uicommon/ui_strings.h"

#include <string>
#include <vector>

namespace zelp::ui_test {
namespace settings_summary_test {
namespace {

constexpr SettingItem kUserCode = SettingItem::zdmUserCode; // a text shown as it is
constexpr WORD kUserCodeSymbol = kSummaryItemRef | ItemId(kUserCode);

class SettingsSummaryTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        FmSetModuleEventHook(nullptr);
        SetText(kUserCode, u"4321");
    }
    void Set(SettingItem item, LONG_PTR v) { StgSetItem(ctx, item, v); }
    void SetText(SettingItem id, const char16_t* text) {
        StgSetItemText(ctx, StgFindItem(ctx, id), text);
    }
    std::u16string Compose(const SummaryList* list, INT capacity = kFmSummaryChars) {
        std::u16string text(static_cast<size_t>(capacity), u'#');
        const INT n = FmComposeStatusText(ctx, list, text.data(), capacity);
        text.resize(static_cast<size_t>(n));
        return text;
    }
    // The summary of the entries, each showing the user code, followed by a
    // last entry that always shows: its line count tells which were shown.
    std::u16string Summary(std::vector<SummaryEntry> entries) {
        entries.push_back({13001, 0, kUserCodeSymbol});
        const SummaryList list{kSummaryListType, static_cast<std::uint16_t>(entries.size()), 10, 0,
                               entries.data()};
        return Compose(&list);
    }
    static int Lines(const std::u16string& text) {
        int n = 0;
        for (size_t at = text.find(u"\r\n"); at != std::u16string::npos;
             at = text.find(u"\r\n", at + 2))
            ++n;
        return n;
    }
    // Which entries of the list were shown, as a string of 0 and 1.
    std::string Shown(const std::vector<WORD>& labels) {
        std::string shown;
        for (size_t i = 0; i < labels.size(); ++i) {
            std::vector<SummaryEntry> entries;
            for (size_t j = 0; j <= i; ++j)
                entries.push_back({labels[j], 0, kUserCodeSymbol});
            const int before = i == 0 ? 0 : Lines(Summary({entries.begin(), entries.end() - 1}));
            shown.push_back(Lines(Summary(entries)) > before ? '1' : '0');
        }
        return shown;
    }
};

TEST_F(SettingsSummaryTest, BuiltInListsHaveTheirEntries) {
    struct Case {
        WORD page, control, count;
    };
    for (const Case& c : {Case{1020, 2248, 26}, Case{1007, 2148, 107}, Case{4027, 3086, 10},
                          Case{4032, 3164, 191}}) {
        const SummaryList* list = FmGetSummaryList(Control(c.page, c.control));
        ASSERT_NE(list, nullptr) << c.control;
        EXPECT_EQ(list->type, kSummaryListType);
        EXPECT_EQ(list->count, c.count) << c.control;
    }
    // The limitation summary ends with the status page's entries, toner
    // saving as a value.
    const SummaryList* limits = FmGetSummaryList(Control(4032, 3164));
    const SummaryEntry& toner = limits->entries[limits->count - 26 + 6];
    EXPECT_EQ(toner.label, 1149);
    EXPECT_EQ(toner.gate, 0);
    EXPECT_EQ(toner.value, kSummaryItemRef | 68); // zdmFuncSelectTonerSave
    EXPECT_EQ(FmGetSummaryList(Control(1020, 2001)), nullptr);
    // Kind data of type 4 takes the place of the built-in list.
    const SummaryEntry own[] = {{13001, 0, kUserCodeSymbol}};
    const SummaryList ownList{kSummaryListType, 1, 10, 0, own};
    ControlRecord control = *Control(1020, 2248);
    control.kindData = reinterpret_cast<const std::uint16_t*>(&ownList);
    EXPECT_EQ(FmGetSummaryList(&control), &ownList);
}

TEST_F(SettingsSummaryTest, StatusPageHasOneLinePerEntry) {
    const std::u16string text = Compose(FmGetSummaryList(Control(1020, 2248)));
    EXPECT_EQ(Lines(text), 25);
    ASSERT_GE(text.size(), 2u);
    EXPECT_NE(text.substr(text.size() - 2), u"\r\n");
}

TEST_F(SettingsSummaryTest, SettingRulesGateTheirLabels) {
    struct Case {
        std::vector<std::pair<SettingItem, LONG_PTR>> settings;
        std::vector<WORD> labels;
        std::string shown;
    };
    const Case cases[] = {
        // Margins off: no margin, header or footer lines.
        {{{SettingItem::zdmFuncSelectMargin, 0}},
         {1037, 1038, 1045, 1046, 13077, 1043, 1044, 1047},
         "00000000"},
        {{{SettingItem::zdmFuncSelectMargin, 1}, {SettingItem::zdmShiftDir, 2}},
         {1037, 13077, 1047, 1048, 1049, 1050},
         "110110"},
        // Scaling.
        {{{SettingItem::zdmScaleType, 3}}, {1006, 1007, 1008}, "110"},
        // Custom paper and custom output paper.
        {{{SettingItem::dmPaperSize, 256}, {SettingItem::zdmOutPaperSize, 9}},
         {13379, 13381, 13383, 13385},
         "1100"},
        // Print methods.
        {{{SettingItem::zdmPrnMethod, 9}}, {13400, 13386, 13389, 13394, 13401, 13390}, "001110"},
        // Text stamp in the list: only the text stamp's lines.
        {{{SettingItem::zdmFuncSelectWaterMark, 1}, {SettingItem::zdmWmKind, 1}},
         {1022, 13075, 1034, 13076, 1035, 1036},
         "110000"},
        {{{SettingItem::zdmFuncSelectWaterMark, 0}, {SettingItem::zdmWmKind, 1}},
         {1022, 1029},
         "00"},
        // The n-th entry of a label takes the n-th condition.
        {{{SettingItem::zdmFuncSelectWaterMark, 1}, {SettingItem::zdmWmKind, 2}},
         {1021, 1021, 1021, 1033, 1033, 1033},
         "011010"},
        {{{SettingItem::zdmFuncSelectWaterMark, 1}, {SettingItem::zdmWmKind, 3}},
         {1033, 1033, 1033, 1033},
         "0011"},
        {{{SettingItem::zdmFuncSelectMargin, 1},
          {SettingItem::zdmHFFuncSelectDate, 0},
          {SettingItem::zdmHFFuncSelectPage, 1},
          {SettingItem::zdmHFFuncSelectString, 1}},
         {1043, 1043, 1043, 1044, 1044},
         "01101"},
        {{{SettingItem::zdmFuncSelectNup, 0}}, {1201, 1201, 1201, 1020}, "0010"},
        // Operating system kinds.
        {{{SettingItem::ZPD_zdmOSKind, 2}}, {1057, 13455}, "01"},
        {{{SettingItem::ZPD_zdmOSKind, 1}}, {1057, 13455}, "10"},
        // Labels no rule names always pass.
        {{}, {1001, 240, 13405}, "111"},
    };
    for (const Case& c : cases) {
        for (const auto& [id, value] : c.settings)
            Set(id, value);
        EXPECT_EQ(Shown(c.labels), c.shown) << c.labels.front();
    }
}

TEST_F(SettingsSummaryTest, SwitchLabelFollowsTheControlOfItsValue) {
    const WORD cover = Control(1030, 2861)->symbol;
    ASSERT_NE(cover, 0);
    const auto shown = [&](WORD value) { return Lines(Summary({{1145, 0, value}})) == 1; };
    Set(SettingItem::zdmFuncSelectCover, 0);
    EXPECT_FALSE(shown(cover));
    Set(SettingItem::zdmFuncSelectCover, 1);
    EXPECT_TRUE(shown(cover));
    // A value that no listed control has passes.
    Set(SettingItem::zdmFuncSelectCover, 0);
    EXPECT_TRUE(shown(kUserCodeSymbol));
}

TEST_F(SettingsSummaryTest, CompanionAndInstalledOptions) {
    // Without the job-binding companion its line is left out.
    EXPECT_EQ(Lines(Summary({{13420, 0, kUserCodeSymbol}})), 0);
    // The installed options write their heading line and count as hidden.
    const std::u16string text = Summary({{13442, 0, kUserCodeSymbol}});
    EXPECT_EQ(Lines(text), 1);
    EXPECT_EQ(text.find(u"4321"), text.rfind(u"4321")); // only the last entry's value
}

TEST_F(SettingsSummaryTest, DescriptionConstraintHidesItsSetting) {
    // Item 211 (its symbol's node) excluded while collation is on.
    const SymbolRecord* symbol =
        StgFindSymbolById(SymbolOf(*StgFindItem(ctx, SettingItem::zdmActionSecurity)));
    ASSERT_NE(symbol, nullptr);
    const std::string name = symbol->name;
    UseRules("*FileVersion: 1.0\n*OpenUI *" + name + ": Boolean\n*CloseUI\n" +
             "*OpenUI *ZPD_dmCollate: Boolean\n*CloseUI\n" +
             "*Judge 1=Collated: (ZPD_dmCollate == 1)\n" + "*Exclusive: {\n    {" + name +
             " Collated NULL NULL NULL NULL NULL NULL}\n}\n");
    Set(SettingItem::dmCollate, 1);
    EXPECT_EQ(Lines(Summary({{13422, 0, kUserCodeSymbol}})), 0);
    Set(SettingItem::dmCollate, 0);
    EXPECT_EQ(Lines(Summary({{13422, 0, kUserCodeSymbol}})), 1);
    // The rule names only its own labels.
    Set(SettingItem::dmCollate, 1);
    EXPECT_EQ(Lines(Summary({{13421, 0, kUserCodeSymbol}})), 1);
}

TEST_F(SettingsSummaryTest, EmptyVersionTextsLeaveEmptyLines) {
    const SummaryList* version = FmGetSummaryList(Control(4027, 3086));
    SetText(SettingItem::zdmSystemVersion, u"2.10");
    SetText(SettingItem::zdmEmulationVersion, u"1.05");
    std::u16string text = Compose(version);
    EXPECT_EQ(Lines(text), 9);
    EXPECT_NE(text.find(u"2.10"), std::u16string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), u"4321");
    SetText(kUserCode, u"");
    text = Compose(version);
    EXPECT_EQ(Lines(text), 10);
    EXPECT_EQ(text.substr(text.size() - 4), u"\r\n\r\n");
}

TEST_F(SettingsSummaryTest, LongSummaryIsCut) {
    std::vector<SummaryEntry> entries(3000, SummaryEntry{13001, 0, kUserCodeSymbol});
    const SummaryList list{kSummaryListType, 3000, 10, 0, entries.data()};
    const std::u16string text = Compose(&list);
    const std::u16string mark = u"\u30FB\u30FB\u30FB\u30FB\u30FBetc";
    ASSERT_GT(text.size(), mark.size());
    EXPECT_EQ(text.substr(text.size() - mark.size()), mark);
    EXPECT_LT(text.size(), static_cast<size_t>(kFmSummaryChars));
    EXPECT_GE(text.size(), static_cast<size_t>(kFmSummaryChars - 256 - 8));
    // A small buffer is never overrun.
    const std::u16string small = Compose(&list, 40);
    EXPECT_LE(small.size(), 39u);
}

// Counts the texts set on a window.
int gSetTexts = 0;
WNDPROC gEditProc = nullptr;
LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT)
        ++gSetTexts;
    return CallWindowProcW(gEditProc, window, message, wParam, lParam);
}

TEST_F(SettingsSummaryTest, PaintSetsTheTextOnlyWhenItChanged) {
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_STATUS);
    ControlRecord* control = Control(1020, 2248);
    control->hwnd = CreateWindowExW(0, u"Edit", u"", WS_POPUP | ES_MULTILINE, 0, 0, 200, 200,
                                    nullptr, nullptr, nullptr, nullptr);
    windows.push_back(control->hwnd);
    gSetTexts = 0;
    gEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    EXPECT_EQ(FmStatusTextOnMessage(ctx, page, control, WM_PAINT, 0, 0, nullptr), 0);
    EXPECT_EQ(gSetTexts, 1);
    FmStatusTextOnMessage(ctx, page, control, WM_PAINT, 0, 0, nullptr);
    EXPECT_EQ(gSetTexts, 1);
    // Other messages and pages leave it alone.
    FmStatusTextOnMessage(ctx, page, control, WM_COMMAND, 0, 0, nullptr);
    EXPECT_EQ(FmStatusTextOnMessage(ctx, StgFindPage(Pages(), UiPage::ZPD_IDD_MAINTENANCE), control,
                                    WM_PAINT, 0, 0, nullptr),
              0);
    EXPECT_EQ(gSetTexts, 1);
    WCHAR text[kFmSummaryChars] = {};
    GetWindowTextW(control->hwnd, text, kFmSummaryChars);
    EXPECT_EQ(Lines(text), 25);
}

// A setting the printer's description gives no node is named as a page
// names it: an option by its text, a switch On or Off, a value outside its
// options Off when it is 0; only a signed number stays a number.
TEST_F(SettingsSummaryTest, SettingsWithoutANodeShowWords) {
    constexpr WORD kOn = 370, kOff = 371, kDigits = 0;
    struct Case {
        SettingItem item;
        LONG_PTR stored;
        WORD words; // the string of the words, or kDigits
        const char16_t* digits;
    };
    const Case cases[] = {
        {SettingItem::zdmResBorder, 0, 90, nullptr},    // edge enhancement: the text of its option
        {SettingItem::zdmResBorder, 3, 89, nullptr},    //
        {SettingItem::zdmSmoothing, 1, 92, nullptr},    // smoothing, by its option
        {SettingItem::zdmSmoothing, 0, kOff, nullptr},  // and off, outside its options
        {SettingItem::zdmDitherType, 0, kOff, nullptr}, // dithering, unset
        {SettingItem::zdmCharBlack, 1, kOn, nullptr},   // pure black text, a bit
        {SettingItem::zdmCharBlack, 0, kOff, nullptr},  //
        {SettingItem::zdmImagePrint, 1, kOn, nullptr},  // image printing, a byte of 0 or 1
        {SettingItem::zdmImagePrint, 0, kOff, nullptr}, //
        {SettingItem::zdmColorProcess, 2, kDigits, u"2"}, // colour processing past a switch
        {SettingItem::zdmBrightness, -5, kDigits, u"-5"}, // brightness, a signed number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " = " << c.stored);
        Set(c.item, c.stored);
        const SummaryEntry entry{240, 0,
                                 static_cast<std::uint16_t>(kSummaryItemRef | ItemId(c.item))};
        const SummaryList list{kSummaryListType, 1, 10, 0, &entry};
        std::u16string expected(kTextBufferChars, u'\0');
        UiLoadString(ctx, TextIdFromNumber(240), expected.data(), static_cast<INT>(expected.size()),
                     TRUE);
        expected.resize(std::u16string(expected.c_str()).size());
        if (c.words == kDigits) {
            expected += c.digits;
        } else {
            std::u16string words(kTextBufferChars, u'\0');
            UiLoadString(ctx, TextIdFromNumber(c.words), words.data(),
                         static_cast<INT>(words.size()), TRUE);
            ASSERT_NE(words[0], u'\0') << "string " << c.words;
            expected += words.c_str();
        }
        EXPECT_EQ(Compose(&list), expected);
    }
}

TEST_F(SettingsSummaryTest, PlainControlShowsItsSettingWithLineBreaks) {
    ControlRecord control{};
    control.controlId = 2001;                                       // no summary list
    control.item = StgFindItem(ctx, SettingItem::wdmPresetComment); // a text of 513 bytes
    control.hwnd = CreateWindowExW(0, u"Edit", u"old", WS_POPUP | ES_MULTILINE, 0, 0, 200, 200,
                                   nullptr, nullptr, nullptr, nullptr);
    windows.push_back(control.hwnd);
    SetText(SettingItem::wdmPresetComment, u"first\\nsecond");
    FmBuildStatusText(ctx, nullptr, &control);
    WCHAR text[64] = {};
    GetWindowTextW(control.hwnd, text, 64);
    EXPECT_EQ(std::u16string(text), u"first\r\nsecond");
    // Without a setting the present text stays.
    control.item = nullptr;
    SetWindowTextW(control.hwnd, u"kept\\n");
    FmBuildStatusText(ctx, nullptr, &control);
    GetWindowTextW(control.hwnd, text, 64);
    EXPECT_EQ(std::u16string(text), u"kept\r\n");
}

TEST(SettingsSummaryText, LineBreakEscapes) {
    struct Case {
        std::u16string in, out;
    };
    for (const Case& c : {Case{u"a\\nb", u"a\r\nb"}, Case{u"\\n\\n", u"\r\n\r\n"},
                          Case{u"\\", u"\\"}, Case{u"a\\\\nb", u"a\\\r\nb"}, Case{u"", u""}}) {
        std::u16string text = c.in;
        text.push_back(0);
        FmExpandLineBreaks(text.data(), static_cast<INT>(text.size()));
        EXPECT_EQ(std::u16string(text.c_str()), c.out);
    }
}

} // namespace
} // namespace settings_summary_test
} // namespace zelp::ui_test
