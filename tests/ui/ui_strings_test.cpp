#include "config/cfg_peer_stubs.h"
#include "tests/support/resource_module.h"
#include "tests/ui/ui_fixture.h"

#include <cstring>

using namespace zelp::ui_test;

namespace {

constexpr DWORD kTray1NameItem = 1452; // wdmPrintPostTray1Name
constexpr DWORD kFreeSizeTray = 918;

// The stored length whose display value (tenths of a millimetre) is shown.
LONG StoredFor(SettingContext* ctx, DWORD shown) {
    for (LONG v = 0; v < 40000; ++v) {
        if (StgItemToDisplay(ctx, 0, v) == shown) {
            return v;
        }
    }
    ADD_FAILURE() << "no stored length shows as " << shown;
    return 0;
}

BOOL Range(SettingContext*, INT tray, INT, INT* maximum, INT* minimum, INT dimension) {
    if (tray != 3) {
        return FALSE;
    }
    *minimum = dimension == 0 ? 1200 : 2400; // 1 and 2 inches
    *maximum = dimension == 0 ? 14400 : 21600;
    return TRUE;
}

} // namespace

TEST_F(UiTest, StringsLoadWithTheirDecorations) {
    UseBuiltModule(u"ZL186RUS.DLL");
    EXPECT_EQ(LoadText(29), u"Output Tray 1:");
    StgSetItemText(ctx, StgFindItem(ctx, kTray1NameItem), u"Sorter");
    EXPECT_EQ(LoadText(29), u"Output Tray 1:Sorter");
    EXPECT_EQ(LoadText(813), u"Tray 1:Sorter");
    EXPECT_EQ(LoadText(29, FALSE), u"Output Tray 1");
    // The unit strings name the display unit.
    Set(kDisplayUnitItem, 0);
    EXPECT_EQ(LoadText(154), u"mm");
    Set(kDisplayUnitItem, 1);
    EXPECT_EQ(LoadText(153), u"in");
    EXPECT_EQ(LoadText(153, FALSE), u"mm");
    // A text cut by a small buffer stays terminated, decorations too.
    EXPECT_EQ(LoadText(29, TRUE, 8), u"Output ");
    EXPECT_EQ(LoadText(31, TRUE, 16), u"Output Tray 3:");
}

TEST_F(UiTest, CustomSizesShowTheirSizeInTheLanguagesDecimalStyle) {
    UseBuiltModule(u"ZL186RUS.DLL");
    Set(kDisplayUnitItem, 0);
    FreeSizeSlot& slot = ctx->work->freeSizeSlots[0];
    std::strcpy(slot.userName, "Form 2.1");
    slot.width = StoredFor(ctx, 2100);
    slot.length = StoredFor(ctx, 2970);
    struct Case {
        DWORD language;
        DWORD unit;
        const char16_t* text;
    } cases[] = {
        {1, 0, u"Form 2.1(210.0 x 297.0mm)"},
        {3, 0, u"Form 2.1(210,0 x 297,0mm)"}, // the point in the name stays
        {15, 0, u"Form 2.1(210,0 x 297,0mm)"},
        {16, 0, u"Form 2.1(210.0 x 297.0mm)"},
        {1, 1, u"Form 2.1(8.27 x 11.69in)"},
        {4, 1, u"Form 2.1(8,27 x 11,69in)"},
    };
    for (const Case& c : cases) {
        Set(kLanguageItem, c.language);
        Set(kDisplayUnitItem, c.unit);
        EXPECT_EQ(LoadText(109), c.text) << c.language << " " << c.unit;
    }
    // The module's range clamps the slot's size.
    Set(kLanguageItem, 1);
    Set(kDisplayUnitItem, 1);
    slot.tray = 3;
    slot.width = 100;
    slot.length = 99999;
    UiSetFreeSizeRangeHook(Range);
    EXPECT_EQ(LoadText(109), u"Form 2.1(1.00 x 18.00in)");
}

TEST_F(UiTest, RangeTextsFollowThePage) {
    UseBuiltModule(u"ZL186RUS.DLL");
    Set(kDisplayUnitItem, 0);
    ctx->pageId = 1003;
    EXPECT_EQ(LoadText(13273), u"Length (0 - 0)");
    Set(kDisplayUnitItem, 1);
    EXPECT_EQ(LoadText(13275), u"Width (0.00 - 0.00)");
    // The custom-size page asks the module for its tray's range.
    UiSetFreeSizeRangeHook(Range);
    ctx->pageId = 1017;
    Set(kFreeSizeTray, 3);
    EXPECT_EQ(LoadText(13275), u"Width (1.00 - 12.00)");
    EXPECT_EQ(LoadText(13273), u"Length (2.00 - 18.00)");
    Set(kDisplayUnitItem, 0);
    Set(kLanguageItem, 5);
    EXPECT_EQ(LoadText(13275), u"Width (25,4 - 304,8)");
}

TEST_F(UiTest, FixedPointNumbers) {
    struct Case {
        INT divisor;
        LONG value;
        DWORD language;
        const char16_t* text;
    } cases[] = {
        {100, 1234, 1, u"12.34"}, {1, 1234, 1, u"1234"},    {10000, 123456, 1, u"12.3456"},
        {10, 5, 1, u"0.5"},       {10, -5, 1, u"-0.5"},     {100, -1234, 1, u"-12.34"},
        {100, 1234, 2, u"12,34"}, {1000, 7, 9, u"0,007"},   {100000, 5, 1, u"5"},
        {0, 42, 1, u"42"},        {100, 1234, 0, u"12.34"},
    };
    for (const Case& c : cases) {
        Set(kLanguageItem, c.language);
        WCHAR buffer[32];
        UiFormatFixedPoint(buffer, 32, c.divisor, c.value, ctx);
        EXPECT_EQ(std::u16string(buffer), c.text) << c.divisor << " " << c.value;
    }
    WCHAR small[4];
    UiFormatFixedPoint(small, 4, 100, 1234, ctx);
    EXPECT_EQ(std::u16string(small), u"12.");
}

TEST_F(UiTest, AMissingModuleGivesEmptyStrings) {
    // No module in the context and none to be found for it.
    EXPECT_EQ(UiGetLanguageResources(ctx), nullptr);
    EXPECT_EQ(LoadText(29), u"");
    EXPECT_EQ(LoadText(153), u"");
    EXPECT_EQ(UiGetCommonResources(ctx), nullptr);
}

TEST_F(UiTest, JapaneseModuleServesTheSameIds) {
    UseBuiltModule(u"ZL186RJP.DLL");
    EXPECT_EQ(LoadText(29, FALSE), u"排紙トレイ1");
    EXPECT_EQ(LoadText(7001).substr(0, 5), u"プリンター");
    HRSRC wait = FindResourceW(ctx->resourceDll, MAKEINTRESOURCEW(4006), RT_DIALOG);
    ASSERT_NE(wait, nullptr);
    // Every id of the English table is in the Japanese one.
    HMODULE jp = ctx->resourceDll;
    ctx->resourceDll = nullptr;
    UseBuiltModule(u"ZL186RUS.DLL");
    for (UINT id = 1; id < 65536; ++id) {
        WCHAR us[4];
        WCHAR other[4];
        if (LoadStringW(ctx->resourceDll, id, us, 4) != 0) {
            EXPECT_NE(LoadStringW(jp, id, other, 4), 0) << id;
        }
    }
    FreeLibrary(jp);
}

TEST_F(UiTest, FormatterStaysInsideItsBuffer) {
    struct Case {
        const char16_t* format;
        std::vector<UiFormatArg> args;
        size_t capacity;
        const char16_t* text;
    } cases[] = {
        {u"%d, %d and %d", {{nullptr, 10}, {nullptr, 20}, {nullptr, 30}}, 64, u"10, 20 and 30"},
        {u"%s!", {{u"Tray", 0}}, 64, u"Tray!"},
        {u"%s %d", {{nullptr, 7}, {u"x", 0}}, 64, u"7 x"}, // kinds swapped: shown as they are
        {u"%d %d %d", {{nullptr, 1}}, 64, u"1  "},         // no insert left: nothing
        {u"100%% %5d|%-3d|%03d|%x|%hd",
         {{nullptr, 42}, {nullptr, 7}, {nullptr, -5}, {nullptr, 255}, {nullptr, 65535}},
         64,
         u"100%    42|7  |-05|ff|-1"},
        {u"%q %", {}, 64, u"%q %"},
        {u"%s", {{u"abcdefgh", 0}}, 5, u"abcd"},
        {u"abc", {}, 1, u""},
    };
    for (const Case& c : cases) {
        std::u16string buffer(c.capacity + 4, u'#');
        const size_t n =
            UiFormatText(buffer.data(), c.capacity, c.format, c.args.data(), c.args.size());
        EXPECT_EQ(buffer.substr(0, n), c.text);
        EXPECT_EQ(buffer[n], 0);
        EXPECT_EQ(buffer.substr(c.capacity), u"####") << "nothing past the capacity";
    }
}
