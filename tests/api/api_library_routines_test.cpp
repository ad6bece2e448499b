// The application library's own lookups: absolute paths, the value-range
// readers, maximum copies, the rule lookups by item and symbol, the names of
// allowed values, presets loaded by slot and the device query of a session.
#include "api/api_library_routines.h"
#include "config/cfg_files.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "platform/registry/registry.h"
#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/predicates_input.h"
#include "settings/private_fields.h"
#include "tests/api/api_desc_fixture.h"
#include "tests/api/api_fixture.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace api_library_routines_test {

namespace {

TEST(ApiPathTest, AbsolutePaths) {
    const struct {
        const char16_t* path;
        BOOL absolute;
    } cases[] = {
        {u"C:\\dir\\a.zst", TRUE},
        {u"\\\\server\\share\\a", TRUE},
        {u"C:a.zst", FALSE},
        {u"dir\\a.zst", FALSE},
        {u"\\dir\\a", FALSE},
        {u"C:", FALSE},
        {u"", FALSE},
        {nullptr, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApiIsAbsolutePath(c.path), c.absolute)
            << (c.path ? std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path))
                       : "null");
    }
}

// A small description with the ranged settings under test names.
class ApiLookupTest : public zelp::api_test::ApiDescTest {
  protected:
    void SetUp() override {
        ApiDescTest::SetUp();
        vocabulary.symbols = {{"ZPD_ScaleH", {89, 601}},      {"ZPD_ScaleV", {90, 602}},
                              {"ZPD_MarginOdd", {98, 603}},   {"ZPD_MarginEven", {99, 604}},
                              {"ZPD_ShiftX", {96, 605}},      {"ZPD_ShiftY", {97, 606}},
                              {"ZPD_Copies", {12, 607}},      {"ZPD_Color", {15, 608}},
                              {"ZPD_CreepInside", {691, 609}}};
        vocabulary.constants = {{"IDS_MONO", 39}, {"IDS_COLOR", 38}};
    }
};

TEST_F(ApiLookupTest, RangesOfNumericNodes) {
    ASSERT_TRUE(Load(Numeric("ZPD_ScaleH", 20, 400) + Numeric("ZPD_ScaleV", 25, 300) +
                     Numeric("ZPD_MarginOdd", 0, 500) + Numeric("ZPD_MarginEven", -10, 600) +
                     Numeric("ZPD_ShiftX", -300, 300) +
                     "*OpenUI *ZPD_ShiftY: PickOne\n*ZPD_ShiftY IDS_MONO A: \"\"\n*CloseUI\n"));
    SHORT lo[2] = {}, hi[2] = {};
    ASSERT_TRUE(ApiGetScaleRanges(ctx, lo, hi));
    EXPECT_EQ(lo[0], 20);
    EXPECT_EQ(lo[1], 25);
    EXPECT_EQ(hi[0], 400);
    EXPECT_EQ(hi[1], 300);
    SHORT onlyHigh[2] = {};
    EXPECT_TRUE(ApiGetScaleRanges(ctx, nullptr, onlyHigh));
    EXPECT_EQ(onlyHigh[1], 300);
    EXPECT_FALSE(ApiGetScaleRanges(ctx, nullptr, nullptr));

    INT min1 = 1, max1 = 1, min2 = 1, max2 = 1;
    ASSERT_TRUE(ApiGetMarginRanges(ctx, &min1, &max1, &min2, &max2));
    EXPECT_EQ(std::vector<INT>({min1, max1, min2, max2}), std::vector<INT>({0, 500, -10, 600}));
    EXPECT_FALSE(ApiGetMarginRanges(ctx, nullptr, nullptr, nullptr, nullptr));

    // The shift's second setting is a list: asked for, the answer is 0; not
    // asked for, it is not looked at.
    EXPECT_FALSE(ApiGetShiftRanges(ctx, &min1, &max1, &min2, nullptr));
    min1 = max1 = 0;
    EXPECT_TRUE(ApiGetShiftRanges(ctx, &min1, &max1, nullptr, nullptr));
    EXPECT_EQ(min1, -300);
    EXPECT_EQ(max1, 300);
    // No creep nodes at all.
    EXPECT_FALSE(ApiGetCreepRanges(ctx, &min1, nullptr, nullptr, nullptr));
}

TEST_F(ApiLookupTest, MaximumCopiesFromTheNodeElseTheModel) {
    ASSERT_TRUE(Load(Numeric("ZPD_Copies", 1, 250)));
    EXPECT_EQ(ApiGetMaxCopies(ctx), 250);
    ASSERT_TRUE(Load("*OpenUI *ZPD_Copies: PickOne\n*ZPD_Copies IDS_MONO ONE: \"\"\n*CloseUI\n"));
    EXPECT_EQ(ApiGetMaxCopies(ctx), 999);
    ASSERT_TRUE(Load(Numeric("ZPD_ScaleH", 20, 400)));
    EXPECT_EQ(ApiGetMaxCopies(ctx), 999);
}

TEST_F(ApiLookupTest, RuleLookupsWithoutNodeOrRecordAnswerMinusOne) {
    ASSERT_TRUE(Load("*OpenUI *ZPD_Color: PickOne\n*ZPD_Color IDS_MONO MONO: \"\"\n"
                     "*ZPD_Color IDS_COLOR COLOR: \"\"\n*CloseUI\n"
                     "*Judge 1=IsMono: (ZPD_Color == IDS_MONO)\n"
                     "*Item 1=ColorHide: { {IDS_COLOR NULL IsMono NULL} }\n"
                     "*Exclusive: { {ZPD_Color NULL NULL ColorHide NULL NULL NULL NULL} }\n"));
    EXPECT_EQ(ApiEvalHiddenCondition(89, 1, ctx), -1);
    EXPECT_EQ(ApiEvalConstraintBySymbol(601, 1, ctx), -1);
    EXPECT_EQ(ApiEvalHiddenBySymbol(601, 1, ctx), -1);
    EXPECT_TRUE(ApiHasItemNode(ctx, nullptr, 15));
    EXPECT_FALSE(ApiHasItemNode(ctx, nullptr, 89));
    f.SetOption(SettingItem::dmColor, 39); // mono: the colour option is hidden
    EXPECT_EQ(ApiEvalHiddenCondition(15, 38, ctx), 1);
    EXPECT_EQ(ApiEvalHiddenBySymbol(608, 38, ctx), 1);
    EXPECT_EQ(ApiEvalHiddenBySymbol(608, 39, ctx), 0);
    EXPECT_EQ(ApiEvalConstraintBySymbol(608, 38, ctx), 0);
    // The value check answers before any mapping: 5 for the hidden option
    // (stored value 2), 1 for the other (stored 1).
    EXPECT_EQ(
        ApiCheckItemValue(StgFindItem(ctx, SettingItem::dmColor), SettingItem::dmColor, 2, ctx), 5);
    EXPECT_EQ(
        ApiCheckItemValue(StgFindItem(ctx, SettingItem::dmColor), SettingItem::dmColor, 1, ctx), 1);
    f.SetOption(SettingItem::dmColor, 38);
    EXPECT_EQ(ApiEvalHiddenCondition(15, 38, ctx), 0);
}

TEST_F(ApiLookupTest, AllowedValueNames) {
    // dmColor lists one name, MONO; zdmFuncSelectDuplex two, ON and OFF.
    DWORD size = 99;
    EXPECT_EQ(ApiListAllowedValueNames(ctx, 15, 0, nullptr, &size), 1);
    EXPECT_EQ(size, 6u);
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(ApiListAllowedValueNames(ctx, 15, sizeof small, small, &size), 1);
    EXPECT_EQ(small[0], 'x'); // nothing copied
    char names[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(ApiListAllowedValueNames(ctx, 15, 6, names, &size), 0);
    EXPECT_EQ(std::string(names, 7), std::string("MONO\0\0x", 7));
    EXPECT_EQ(ApiListAllowedValueNames(ctx, 58, sizeof names, names, &size), 0);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::string(names, 8), std::string("ON\0OFF\0\0", 8));
    // An item without a value list: nothing to list, size 0.
    EXPECT_EQ(ApiListAllowedValueNames(ctx, 89, sizeof names, names, &size), 0);
    EXPECT_EQ(size, 0u);
}

using zelp::api_test::ApiTest;

TEST_F(ApiTest, PresetSlotsLoadTheirFileOrTheFirstOne) {
    OpenContext();
    ASSERT_NE(ctx, nullptr);
    // Two preset files in the work folder, differing in the duplex switch.
    constexpr SettingItem kDuplex = SettingItem::zdmFuncSelectDuplex;
    WCHAR folder[MAX_PATH + 1] = {};
    ASSERT_NE(CfgGetWorkFolder(ctx, folder, MAX_PATH + 1), 0u);
    const std::u16string first = std::u16string(folder) + u"\\user0000.zst";
    const std::u16string second = std::u16string(folder) + u"\\user0001.zst";
    StgSetItem(ctx, kDuplex, 1);
    ASSERT_TRUE(CfgSaveSettingsFile(ctx->printer, first.c_str(), kCfgSfPresetFile, ctx));
    StgSetItem(ctx, kDuplex, 0);
    ASSERT_TRUE(CfgSaveSettingsFile(ctx->printer, second.c_str(), kCfgSfPresetFile, ctx));
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    CfgWriteIniString(section, u"PresetList0", first.c_str(), ini);
    CfgWriteIniString(section, u"PresetList1", second.c_str(), ini);
    CfgWriteIniString(section, u"Count", u"2", ini);

    StgSetItem(ctx, kDuplex, 1);
    ApiLoadPresetSlot(ctx, 1);
    EXPECT_EQ(StgGetItem(ctx, kDuplex), 0);
    ApiLoadPresetSlot(ctx, 16); // outside the list: nothing
    EXPECT_EQ(StgGetItem(ctx, kDuplex), 0);
    ApiLoadPresetSlot(ctx, 5); // an empty entry takes the first preset's file
    EXPECT_EQ(StgGetItem(ctx, kDuplex), 1);
    // A path outside the lists' folders is not read.
    StgSetItem(ctx, kDuplex, 0);
    CfgWriteIniString(section, u"PresetList2", u"C:\\elsewhere\\x.zst", ini);
    ApiLoadPresetSlot(ctx, 2);
    EXPECT_EQ(StgGetItem(ctx, kDuplex), 0);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), 2);
}

TEST_F(ApiTest, SessionDeviceQueryWithoutStoredFlag) {
    OpenContext();
    ASSERT_NE(ctx, nullptr);
    // No flag in printer data and no device cache: without a query allowed,
    // bidirectional mode goes off.
    StgPutEnv(ctx, EnvField::BiDirect, 1);
    EXPECT_FALSE(ApiQueryDeviceForSession(ctx, FALSE));
    EXPECT_EQ(StgGetEnv(ctx, EnvField::BiDirect), 0);
    // With the flag stored the state follows the bidirectional support.
    DWORD flag = 1;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<WCHAR*>(u"BidiFlag"), REG_DWORD,
                              reinterpret_cast<LPBYTE>(&flag), sizeof flag),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(ApiQueryDeviceForSession(ctx, FALSE));
}

TEST_F(ApiTest, LanguageSectionFromTheHelpFile) {
    OpenContext();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(std::u16string(ApiInitLanguageSection(ctx)), u"us");
    EXPECT_EQ(ApiInitLanguageSection(nullptr), nullptr);
}

} // namespace

} // namespace api_library_routines_test
