// The colour-profile module: the user colour-matching entries in the driver
// ini, the profile check, the rule conditions, the module events and the
// actions that add, change, delete and load entries and bind the colour
// adjustment controls to the adjusted object.
#include "modules/color_profile.h"

#include "config/cfg_files.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_paths.h"
#include "modules/fm_table.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "tests/modules/color_profile_fixture.h"
#include "tests/ui/ui_page_fixture.h"

#include <string>

namespace zelp::ui_test {
namespace color_profile_test {
namespace {

constexpr SettingItem kMatchingItem = SettingItem::zdmColorMatchingMode;

int warnings = 0;
int refreshes = 0;
void CountWarning(SettingContext*) {
    ++warnings;
}
void CountRefresh(SettingContext*) {
    ++refreshes;
}

class ColorProfileTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        FmSetModuleEventHook(nullptr);
        kept = FmGetColorProfileWindowPart();
        testPart = *kept;
        testPart.warnListFull = CountWarning;
        testPart.refreshPage = CountRefresh;
        FmSetColorProfileWindowPart(&testPart);
        warnings = 0;
        refreshes = 0;
    }
    void TearDown() override {
        FmSetColorProfileWindowPart(kept);
        UiPageTest::TearDown();
    }
    void Ini(const char16_t* key, const char16_t* value) { WriteDriverIni(key, value, u"us"); }
    std::u16string Read(const std::u16string& section, const char16_t* key) {
        WCHAR text[300] = {};
        CfgReadIniString(section.c_str(), key, u"<none>", text, 300, CfgGetDriverIniPath(ctx));
        return text;
    }
    void Entry(const char16_t* name, const char16_t* path) {
        FmSetCmmEditText(ctx, kFmCmmNameEdit, name);
        FmSetCmmEditText(ctx, kFmCmmFileEdit, path);
    }
    INT Action(WORD code) { return FmColorProfileOnAction(ctx, code, nullptr); }
    std::u16string Name() { return FmGetCmmEditText(ctx, kFmCmmNameEdit); }
    std::u16string File() { return FmGetCmmEditText(ctx, kFmCmmFileEdit); }
    // Adds entries A, B, C ... through the add action.
    void AddEntries(int n) {
        for (int i = 0; i < n; ++i) {
            const std::u16string name(1, static_cast<char16_t>(u'A' + i));
            Entry(name.c_str(), (u"C:\\p\\" + name + u".zcm").c_str());
            ASSERT_EQ(Action(111), 1);
        }
    }
    std::u16string WriteProfile(const char16_t* name, const std::string& bytes) {
        const std::u16string path = std::u16string(u"C:\\Windows\\Temp\\") + name;
        test::WriteHostFile(machine.Host(path.c_str()), bytes);
        return path;
    }
    ControlRecord* Control(UiPage page, UiControl id) {
        return StgFindControl(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count),
                              StgFindPage(Pages(), page), id);
    }

    const FmColorProfileWindowPart* kept = nullptr;
    FmColorProfileWindowPart testPart{};
};

TEST_F(ColorProfileTest, AbsentKeysGiveAnEmptyListOfSixteenWithFourBuiltIn) {
    EXPECT_EQ(FmGetCmmCount(ctx), 0);
    EXPECT_EQ(FmGetCmmDefault(ctx), 4);
    EXPECT_EQ(FmGetCmmMax(ctx), 16);
    WCHAR section[64];
    FmFormatCmmSection(ctx, section, 12);
    EXPECT_EQ(std::u16string(section), u"ColorMatching12us");
}

TEST_F(ColorProfileTest, AddWritesTheCountAndTheNewLastEntry) {
    AddEntries(2);
    EXPECT_EQ(Read(u"us", u"CmmCount"), u"2");
    EXPECT_EQ(Read(u"ColorMatching0us", u"zdmColorMatchingMode"), u"A");
    EXPECT_EQ(Read(u"ColorMatching1us", u"wdmColorProfilePath"), u"C:\\p\\B.zcm");
    EXPECT_EQ(warnings, 0);
}

TEST_F(ColorProfileTest, AddingToAFullListWarnsAndChangesNothing) {
    Ini(u"CmmMax", u"2");
    AddEntries(2);
    Entry(u"Z", u"C:\\z.zcm");
    EXPECT_EQ(Action(111), 1);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(FmGetCmmCount(ctx), 2);
    EXPECT_EQ(Read(u"ColorMatching2us", u"zdmColorMatchingMode"), u"<none>");
}

TEST_F(ColorProfileTest, DeletingMovesLaterEntriesDownAndLeavesTheLastSection) {
    AddEntries(3);
    ControlRecord* combo = Control(kFmCmmPage, kFmCmmCombo);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->item, nullptr);
    StgSetItem(ctx, kMatchingItem, 201); // entry 1 selected
    EXPECT_EQ(FmGetSelectedCmmEntry(ctx), 1);
    EXPECT_EQ(Action(112), 1);
    EXPECT_EQ(FmGetCmmCount(ctx), 2);
    EXPECT_EQ(Read(u"ColorMatching0us", u"zdmColorMatchingMode"), u"A");
    EXPECT_EQ(Read(u"ColorMatching1us", u"zdmColorMatchingMode"), u"C");
    EXPECT_EQ(Read(u"ColorMatching2us", u"zdmColorMatchingMode"), u"C");
    EXPECT_EQ(Name(), u"C"); // the working copy holds the last moved entry
    EXPECT_EQ(refreshes, 1);
    // The remembered choice of the adjusted object (all objects: slot 0).
    EXPECT_EQ(ctx->work->savedItemMask & 1, 1);
    EXPECT_EQ(ctx->work->savedColorMatching[0], 201);
}

TEST_F(ColorProfileTest, IndexesOutsideTheListChangeNothing) {
    AddEntries(2);
    for (INT n : {-1, 2, 7}) {
        FmDeleteCmmEntry(ctx, n);
        Entry(u"X", u"Y");
        FmSaveCmmEntry(ctx, n);
    }
    EXPECT_EQ(FmGetCmmCount(ctx), 2);
    EXPECT_EQ(Read(u"ColorMatching1us", u"zdmColorMatchingMode"), u"B");
    EXPECT_EQ(Read(u"ColorMatching2us", u"zdmColorMatchingMode"), u"<none>");
    EXPECT_EQ(FmCmmIndexOfValue(ctx, 199), -1);
    EXPECT_EQ(FmCmmIndexOfValue(ctx, 201), 1);
    EXPECT_EQ(FmCmmIndexOfValue(ctx, 202), -1);
}

TEST_F(ColorProfileTest, LoadingPastTheEndTakesEntryZeroAndNegativeEmpties) {
    AddEntries(2);
    FmLoadCmmEntryToItems(ctx, 5);
    EXPECT_EQ(Name(), u"A");
    FmLoadCmmEntryToControls(ctx, 1);
    EXPECT_EQ(File(), u"C:\\p\\B.zcm");
    FmLoadCmmEntryToItems(ctx, -1);
    EXPECT_EQ(Name(), u"");
    EXPECT_EQ(File(), u"");
}

TEST_F(ColorProfileTest, GetAndSetActionsFollowTheUserEntryOfTheirItem) {
    AddEntries(2);
    StgSetItem(ctx, SettingItem::wdmColorMatchingLine, 201); // line art: entry 1
    EXPECT_EQ(Action(116), 1);
    EXPECT_EQ(Name(), u"B");
    Entry(u"B2", u"C:\\b2.zcm");
    EXPECT_EQ(Action(120), 1);
    EXPECT_EQ(Read(u"ColorMatching1us", u"zdmColorMatchingMode"), u"B2");
    // An item without a user entry empties the copy, and saves nothing.
    StgSetItem(ctx, SettingItem::wdmColorMatchingText, 3);
    EXPECT_EQ(Action(115), 1);
    EXPECT_EQ(Name(), u"");
    EXPECT_EQ(Action(119), 1);
    EXPECT_EQ(Read(u"ColorMatching0us", u"zdmColorMatchingMode"), u"A");
    // 124 takes the adjusted object's item: per object, photo.
    StgSetItem(ctx, SettingItem::zdmAdjustMode, 1);
    StgSetItem(ctx, SettingItem::zdmAdjustObject, 2);
    StgSetItem(ctx, SettingItem::wdmColorMatchingImage, 200);
    EXPECT_EQ(Action(124), 1);
    EXPECT_EQ(Name(), u"A");
}

TEST_F(ColorProfileTest, EditAndAddConfirmationsStoreSelectAndRefresh) {
    AddEntries(2);
    StgSetItem(ctx, kMatchingItem, 200);
    Entry(u"First", u"C:\\f.zcm");
    EXPECT_EQ(Action(113), 1);
    EXPECT_EQ(Read(u"ColorMatching0us", u"zdmColorMatchingMode"), u"First");
    EXPECT_EQ(Action(122), 1);
    EXPECT_EQ(refreshes, 1);
    // Add's OK runs the add action through the module table, then selects
    // the new last entry (the third: option 202).
    EXPECT_EQ(Action(123), 1);
    EXPECT_EQ(FmGetCmmCount(ctx), 3);
    EXPECT_EQ(StgGetItem(ctx, kMatchingItem), 202);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ColorProfileTest, ConditionsOnTheSelectionTheFullListAndTheChosenFile) {
    Ini(u"CmmDefault", u"1");
    Ini(u"CmmMax", u"2");
    AddEntries(1);
    StgSetItem(ctx, kMatchingItem, 3); // a built-in mode: no user entry
    EXPECT_EQ(FmEvalColorProfileCondition(ctx, 1291), 1u);
    EXPECT_EQ(FmEvalColorProfileCondition(ctx, 1292), 0u);
    AddEntries(2);
    StgSetItem(ctx, kMatchingItem, 201);
    EXPECT_EQ(FmEvalColorProfileCondition(ctx, 1291), 0u);
    EXPECT_EQ(FmEvalColorProfileCondition(ctx, 1292), 1u);
    FmSetCmmEditText(ctx, kFmCmmFileEdit,
                     WriteProfile(u"good.zcm", test::MakerProfileBytes()).c_str());
    EXPECT_EQ(FmEvalColorProfileCondition(ctx, 1293), 1u);
    FmSetCmmEditText(ctx, kFmCmmFileEdit, u"C:\\Windows\\Temp\\missing.zcm");
    EXPECT_EQ(FmEvalColorProfileCondition(ctx, 1293), 0u);
    for (DWORD id : {1294u, 1306u, 1290u})
        EXPECT_EQ(FmEvalColorProfileCondition(ctx, id), 0u);
}

TEST_F(ColorProfileTest, OnlyAnRgbPrinterProfileOfTheMakerPasses) {
    struct Case {
        std::size_t offset;
        const char* bytes;
        bool passes;
    };
    const Case cases[] = {
        {0, nullptr, true},  {4, "lcms", false},  {12, "scnr", false}, {16, "CMYK", false},
        {36, "xxxx", false}, {48, "ACME", false}, {20, "XYZ ", true}, // the connection space is
                                                                      // free
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string bytes = test::MakerProfileBytes();
        if (c.bytes != nullptr)
            bytes.replace(c.offset, 4, c.bytes, 4);
        const std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
        EXPECT_EQ(FmCheckIccProfile(WriteProfile(name.c_str(), bytes).c_str()), c.passes ? 1 : 0)
            << c.offset;
    }
    EXPECT_EQ(
        FmCheckIccProfile(WriteProfile(u"short", test::MakerProfileBytes().substr(0, 40)).c_str()),
        0);
    EXPECT_EQ(FmCheckIccProfile(WriteProfile(u"empty", "").c_str()), 0);
    EXPECT_EQ(FmCheckIccProfile(u"C:\\Windows\\Temp\\nothing"), 0);
    EXPECT_EQ(FmCheckIccProfile(u""), 0);
    EXPECT_EQ(FmCheckIccProfile(nullptr), 0);
    const std::u16string longPath = u"C:\\" + std::u16string(300, u'a');
    EXPECT_EQ(FmCheckIccProfile(longPath.c_str()), 0);
}

TEST_F(ColorProfileTest, ListKeysCopiedKeepTheTargetCountOnlyWhenAskedAndPresent) {
    const WCHAR* target = CfgGetDriverIniPath(ctx);
    const std::u16string from = u"C:\\Windows\\Temp\\source.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(u"us", u"CmmMax", u"12", from.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"us", u"CmmDefault", u"3", from.c_str()));
    Ini(u"CmmCount", u"7");
    FmListsCopiedEvent kept{from.c_str(), target, 1};
    EXPECT_EQ(FmColorProfileOnEvent(ctx, 15, &kept, nullptr), 1);
    EXPECT_EQ(Read(u"us", u"CmmMax"), u"12");
    EXPECT_EQ(Read(u"us", u"CmmDefault"), u"3");
    EXPECT_EQ(Read(u"us", u"CmmCount"), u"7");
    FmListsCopiedEvent copied{from.c_str(), target, 0};
    EXPECT_EQ(FmColorProfileOnEvent(ctx, 15, &copied, nullptr), 1);
    EXPECT_EQ(Read(u"us", u"CmmCount"), u"3");
}

TEST_F(ColorProfileTest, UserEntryStringsShowTheEntryNames) {
    AddEntries(2);
    Entry(u"typing", u"C:\\t.zcm");
    WCHAR text[1025] = {};
    FmStringDecorationArg arg{566, text};
    EXPECT_EQ(FmColorProfileOnEvent(ctx, 16, &arg, nullptr), 1);
    EXPECT_EQ(std::u16string(text), u"B");
    EXPECT_EQ(Name(), u"typing"); // the entry being edited stays
    FmStringDecorationArg other{581, text};
    EXPECT_EQ(FmColorProfileOnEvent(ctx, 16, &other, nullptr), 0);
    FmStringDecorationArg below{564, text};
    EXPECT_EQ(FmColorProfileOnEvent(ctx, 16, &below, nullptr), 0);
}

TEST_F(ColorProfileTest, DensitySampleLevelsAndReversedSliders) {
    ControlRecord sample{};
    sample.controlId = 3039;
    const struct {
        WORD picture;
        SettingItem item;
        LONG_PTR option;
        ULONG_PTR level;
    } cases[] = {{6982, SettingItem::zdmTonerSaveDensityText, 0, 25},
                 {7668, SettingItem::zdmTonerSaveDensityLine, 1, 13},
                 {6990, SettingItem::zdmTonerSaveDensityImage, 2, 0},
                 {1234, SettingItem::zdmTonerSaveDensityText, 0, 0xFFFF}};
    for (const auto& c : cases) {
        StgSetItemOption(ctx, c.item, c.option);
        FmPreviewLevelArg arg{&sample, c.picture, 0xFFFF};
        EXPECT_EQ(FmColorProfileOnEvent(ctx, 56, &arg, nullptr), 1);
        EXPECT_EQ(arg.level, c.level) << c.picture;
    }
    ControlRecord slider{};
    for (WORD id : {3032, 3035, 3038, 3033}) {
        slider.controlId = id;
        FmSliderDirectionArg arg{&slider, 0};
        EXPECT_EQ(FmColorProfileOnEvent(ctx, 58, &arg, nullptr), 1);
        EXPECT_EQ(arg.reversed, id == 3033 ? 0 : 1) << id;
    }
    EXPECT_EQ(FmColorProfileOnEvent(ctx, 17, nullptr, nullptr), 0);
}

TEST_F(ColorProfileTest, ObjectActionsBindTheAdjustmentControlsToTheirColumn) {
    ControlRecord* matching = Control(kFmUserQualityPage, kFmCmmCombo);
    ControlRecord* sample =
        Control(UiPage::ZPD_IDD_DIALOG_USER_BALANCE, UiControl::ZPD_IDC_USER_QUALITY_SAMPLE);
    ASSERT_NE(matching, nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(Action(102), 1); // line art
    ASSERT_NE(matching->item, nullptr);
    EXPECT_EQ(matching->item->id, 962u);
    EXPECT_EQ(matching->item->flags & kItemChangeMark, 1u);
    if (sample->kindData != nullptr && sample->kindData[0] == 1) {
        EXPECT_EQ(sample->kindData[3], 971);
        EXPECT_EQ(sample->kindData[8], 986);
    }
    EXPECT_EQ(Action(107), 1);
    EXPECT_EQ(matching->item->id, 133u);
    // Intent per object follows item 129 once objects are adjusted apart.
    ControlRecord* intent = Control(kFmUserQualityPage, kFmIntentCombo);
    ASSERT_NE(intent, nullptr);
    StgSetItem(ctx, SettingItem::zdmAdjustMode, 1);
    StgSetItem(ctx, SettingItem::zdmICMType, 1);
    StgSetItem(ctx, SettingItem::zdmAdjustObject, 2);
    EXPECT_EQ(Action(110), 1);
    ASSERT_NE(intent->item, nullptr);
    EXPECT_EQ(intent->item->id, 960u);
    StgSetItem(ctx, SettingItem::zdmICMType, 0);
    EXPECT_EQ(Action(110), 1);
    EXPECT_EQ(intent->item->id, 132u);
    EXPECT_EQ(Action(999), 0);
}

TEST_F(ColorProfileTest, WithoutTheWindowPartOnlyEntryActionsAreHandled) {
    FmSetColorProfileWindowPart(nullptr);
    Ini(u"CmmMax", u"1");
    AddEntries(1);
    Entry(u"Z", u"C:\\z.zcm");
    EXPECT_EQ(Action(111), 1); // full: no warning to show
    EXPECT_EQ(FmGetCmmCount(ctx), 1);
    EXPECT_EQ(Action(101), 0);
    EXPECT_EQ(Action(310), 0);
    EXPECT_EQ(FmColorProfileOnMessage(ctx, nullptr, nullptr, WM_MEASUREITEM, 0, 0, nullptr), 0);
}

} // namespace
} // namespace color_profile_test
} // namespace zelp::ui_test
