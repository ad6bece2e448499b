// The caps items: the list routines they share, the option names of the
// quality macros, the handler table, and the paper, finishing and layout
// items on a small description and on the sample printer.
#include "api/api_caps.h"
#include "api/api_caps_aggregate.h"
#include "api/api_session.h"
#include "api/api_status.h"
#include "api/api_support.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "context/context_open.h"
#include "description/desc_cache.h"
#include "description/paper_geometry.h"
#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/private_fields.h"
#include "settings/units.h"
#include "settings/vocab_tables.h"
#include "settings/vocab_types.h"
#include "tests/api/api_desc_fixture.h"
#include "tests/api/api_fixture.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"
#include "uicommon/ui_device_caps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace api_caps_test {

namespace {

// The calls that take a named caps or status item refuse every other kind of
// id at compile time; the numbered runs still go as numbers.
template <typename Id>
concept AsksCaps = requires(Id id) {
    ApiGetCaps(1u, id, nullptr);
};
template <typename Id>
concept SetsStatus = requires(Id id) {
    ApiSetStatus(1u, id, nullptr, nullptr, 0u);
};
static_assert(AsksCaps<CapsItem> && AsksCaps<DWORD>);
static_assert(!AsksCaps<StatusItem> && !AsksCaps<SettingItem>);
static_assert(SetsStatus<StatusItem> && SetsStatus<DWORD>);
static_assert(!SetsStatus<SettingItem> && !SetsStatus<CapsItem>);

TEST(ApiCapsTableTest, OptionStringRows) {
    DWORD count = 0;
    const OptionStringRow* rows = ApiGetOptionStringTable(&count);
    ASSERT_EQ(count, 58u);
    EXPECT_EQ(rows[58].option, 0);
    EXPECT_EQ(rows[0].option, 2284);
    EXPECT_EQ(rows[0].stringId, 261);
    EXPECT_EQ(rows[13].option, 2122);
    EXPECT_EQ(rows[13].stringId, 60401);
    // The print modes Fine and Speed are named by texts of their own.
    EXPECT_EQ(rows[17].option, 2977);
    EXPECT_EQ(rows[17].stringId, 60408);
    EXPECT_EQ(rows[19].option, 2565);
    EXPECT_EQ(rows[19].stringId, 60406);
    EXPECT_EQ(rows[57].option, 3228);
    EXPECT_EQ(rows[57].stringId, 13652);
    EXPECT_EQ(sizeof(OptionStringRow), 4u);
    EXPECT_EQ(offsetof(OptionStringRow, stringId), 2u);
}

TEST(ApiCapsTableTest, HandlersOfTheBuiltFamilies) {
    DWORD count = 0;
    const CapsItemRecord* table = ApiGetCapsItemTable(&count);
    ASSERT_EQ(count, 153u);
    std::vector<DWORD> built;
    for (DWORD n = 0; n < count; ++n) {
        const CapsItemRecord& r = table[n];
        if (r.id == 58 || r.id == 59 || r.id == 68) {
            EXPECT_EQ(r.handler, nullptr) << r.id;
        }
        if (r.handler != nullptr) {
            built.push_back(r.id);
            EXPECT_NE(ApiGetCapsShape(r.id).kind, ApiCapsKind::kNone) << r.id;
        }
    }
    EXPECT_EQ(built.size(), std::size(kApiCapsPaperIds) + std::size(kApiCapsFinishingIds) +
                                std::size(kApiCapsLayoutIds) + std::size(kApiCapsColorIds) +
                                std::size(kApiCapsJobIds));
    ASSERT_NE(ApiFindSpecialCapsItem(CapsItemId(CapsItem::Special)), nullptr);
    EXPECT_EQ(ApiFindSpecialCapsItem(CapsItemId(CapsItem::Special))->handler, ApiCapsJob);
    const struct {
        DWORD item;
        ApiCapsKind kind;
        DWORD size;
    } shapes[] = {
        {2, ApiCapsKind::kValueList, 4},    {3, ApiCapsKind::kNameList, 24},
        {127, ApiCapsKind::kNameList, 260}, {12, ApiCapsKind::kSizeList, 8},
        {13, ApiCapsKind::kPackedPair, 4},  {124, ApiCapsKind::kSizePair, 8},
        {17, ApiCapsKind::kNumber, 0},      {56, ApiCapsKind::kValueList, 4},
        {58, ApiCapsKind::kNone, 0},        {59, ApiCapsKind::kNone, 0},
        {8, ApiCapsKind::kNumber, 0},       {282, ApiCapsKind::kNameList, 64},
    };
    for (const auto& s : shapes) {
        EXPECT_EQ(ApiGetCapsShape(s.item).kind, s.kind) << s.item;
        EXPECT_EQ(ApiGetCapsShape(s.item).elementSize, s.size) << s.item;
    }
    EXPECT_EQ(ApiCapsBufferSize(3, 5), 120u);
    EXPECT_EQ(ApiCapsBufferSize(3, -1), 0u);
    EXPECT_EQ(ApiCapsBufferSize(124, 1), 8u);
    EXPECT_EQ(ApiCapsBufferSize(17, 999), 0u);
}

// Fake list routines for the widening and slot routines.
INT FakeWords(SettingContext*, WORD* out, DWORD item) {
    if (item == 0) {
        return -1;
    }
    const WORD words[] = {1, 0x8001, 0xFFFF};
    if (out != nullptr) {
        std::memcpy(out, words, sizeof words);
    }
    return 3;
}

INT FakeNames(SettingContext*, WCHAR* out, INT slotChars, DWORD item) {
    if (item == 0) {
        return -1;
    }
    const char16_t* names[] = {u"Tray 1", u"A name longer than its slot"};
    for (INT i = 0; out != nullptr && i < 2; ++i) {
        std::u16string text(names[i]);
        text.resize(static_cast<std::size_t>(slotChars), u'\0');
        std::copy(text.begin(), text.end(), out + i * slotChars);
    }
    return 2;
}

TEST(ApiCapsListTest, WideningAndAnsiSlots) {
    std::array<DWORD, 4> values{7, 7, 7, 7};
    EXPECT_EQ(ApiWidenList(nullptr, 10, nullptr, 1, FakeWords), 3);
    EXPECT_EQ(ApiWidenList(nullptr, 10, values.data(), 1, FakeWords), 3);
    EXPECT_EQ(values, (std::array<DWORD, 4>{1, 0x8001, 0xFFFF, 7})); // zero-extended
    EXPECT_EQ(ApiWidenList(nullptr, 10, values.data(), 0, FakeWords), -1);

    std::array<char, 3 * 8> slots{};
    slots.fill('#');
    EXPECT_EQ(ApiNamesToAnsiSlots(nullptr, 11, nullptr, 8, 1, FakeNames), 2);
    EXPECT_EQ(ApiNamesToAnsiSlots(nullptr, 11, slots.data(), 8, 1, FakeNames), 2);
    EXPECT_STREQ(slots.data(), "Tray 1");
    EXPECT_STREQ(slots.data() + 8, "A name "); // cut to the slot, NUL-ended
    EXPECT_EQ(slots[16], '#');                 // past the names: as the caller left it
    EXPECT_EQ(ApiNamesToAnsiSlots(nullptr, 11, slots.data(), 8, 0, FakeNames), -1);
    EXPECT_EQ(ApiNamesToAnsiSlots(nullptr, 11, slots.data(), 0, 1, FakeNames), -1);
}

// A small description with the settings of the layout and finishing items.
class ApiCapsNodeTest : public zelp::api_test::ApiDescTest {
  protected:
    void SetUp() override {
        ApiDescTest::SetUp();
        vocabulary.symbols = {
            {"ZPD_ScaleType", {87, 601}},  {"ZPD_ScaleH", {89, 602}}, {"ZPD_ScaleV", {90, 603}},
            {"ZPD_ShiftX", {96, 604}},     {"ZPD_ShiftY", {97, 605}}, {"ZPD_MarginOdd", {98, 606}},
            {"ZPD_MarginEven", {99, 607}}, {"ZPD_Creep", {691, 608}}, {"ZPD_Color", {15, 609}},
            {"ZPD_ColorMode", {134, 610}},
        };
        vocabulary.constants = {{"IDS_SCALETYPE_1", 62}, {"IDS_SCALETYPE_2", 61},
                                {"IDS_SCALETYPE_3", 63}, {"IDS_COLOR_1", 39},
                                {"IDS_COLOR_2", 38},     {"NO_CONSTANT", 77}};
    }
};

// Scale types 1 and 2, with 2 excluded while the colour setting is mono.
constexpr const char* kScaleText = "*OpenUI *ZPD_ScaleType: PickOne\n"
                                   "*ZPD_ScaleType IDS_SCALETYPE_1 FIT: \"\"\n"
                                   "*ZPD_ScaleType IDS_SCALETYPE_2 ZOOM: \"\"\n"
                                   "*CloseUI\n"
                                   "*OpenUI *ZPD_Color: PickOne\n"
                                   "*ZPD_Color IDS_COLOR_1 MONO: \"\"\n"
                                   "*ZPD_Color IDS_COLOR_2 COLOR: \"\"\n"
                                   "*CloseUI\n"
                                   "*Judge 1=IsMono: (ZPD_Color == IDS_COLOR_1)\n"
                                   "*Item 1=ScaleRules: { {IDS_SCALETYPE_2 IsMono NULL NULL} }\n"
                                   "*Exclusive: { {ZPD_ScaleType NULL NULL ScaleRules NULL NULL "
                                   "NULL NULL} }\n";

TEST_F(ApiCapsNodeTest, PublicValuesLeaveOutExcludedOptions) {
    ASSERT_TRUE(Load(kScaleText));
    f.SetOption(SettingItem::dmColor, 38); // colour: nothing excluded
    std::array<DWORD, 3> values{};
    ASSERT_EQ(ApiListPublicValues(ctx, nullptr, 87), 2);
    ASSERT_EQ(ApiListPublicValues(ctx, values.data(), 87), 2);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[1], 2u);
    f.SetOption(SettingItem::dmColor, 39); // mono
    values.fill(0);
    ASSERT_EQ(ApiListPublicValues(ctx, values.data(), 87), 1);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[1], 0u);
    EXPECT_EQ(ApiCapsLayout(ctx, 19, nullptr), 1);              // a scale type 1 to 3 is there
    EXPECT_EQ(ApiListPublicValues(ctx, values.data(), 89), -1); // no node
}

TEST_F(ApiCapsNodeTest, PublicValuesNeedEveryConstant) {
    const struct {
        const char* text;
        DWORD item;
    } cases[] = {
        // one option without a public constant spoils the list
        {"*OpenUI *ZPD_Color: PickOne\n*ZPD_Color IDS_COLOR_1 MONO: \"\"\n"
         "*ZPD_Color NO_CONSTANT ODD: \"\"\n*CloseUI\n",
         15},
        // the colour mode's options have no constant records at all
        {"*OpenUI *ZPD_ColorMode: PickOne\n*ZPD_ColorMode IDS_COLOR_1 A: \"\"\n*CloseUI\n", 134},
        // not a single-choice setting
        {"*OpenUI *ZPD_ScaleH: Numeric\n*NumericValue: 0 \"4 20 20 400 1 10 1 1\"\n*CloseUI\n", 89},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Load(c.text)) << c.text;
        DWORD values[4] = {};
        EXPECT_EQ(ApiListPublicValues(ctx, values, c.item), -1) << c.text;
        EXPECT_EQ(ApiNamesFromValueMap(ctx, 0, nullptr, c.item, 64, 0), -1) << c.text;
    }
    ASSERT_TRUE(Load(cases[0].text));
    EXPECT_EQ(ApiCapsLayout(ctx, 19, nullptr), -1); // no scale type list
}

TEST_F(ApiCapsNodeTest, RangesInTenthsOfAMillimetre) {
    // 1200 dots are one inch: 25.4 mm; 600 dots 12.7 mm.
    ASSERT_TRUE(Load(Numeric("ZPD_ScaleH", 20, 400) + Numeric("ZPD_ScaleV", 25, 300) +
                     Numeric("ZPD_ShiftX", -1200, 600) + Numeric("ZPD_MarginOdd", 0, 1200) +
                     Numeric("ZPD_Creep", 1, 600)));
    const struct {
        DWORD item;
        INT answer;
    } cases[] = {
        {26, 254},  {27, 0},    {28, -1},  {29, -1},  // even margin has no node
        {34, 0},                                      // no Y shift range
        {35, 127},  {36, -254}, {37, -1},  {38, -1},  // a negative bound keeps its sign
        {112, 1},                                     // the creep setting is usable
        {113, 127}, {114, 1},   {115, -1}, {116, -1}, // 1 dot rounds up to 0.1 mm
    };
    for (const auto& c : cases) {
        const INT answer = c.item < 30 ? ApiCapsFinishing(ctx, c.item, nullptr)
                                       : ApiCapsLayout(ctx, c.item, nullptr);
        EXPECT_EQ(answer, c.answer) << c.item;
    }
    WORD pair[2] = {0xAAAA, 0xAAAA};
    EXPECT_EQ(ApiCapsLayout(ctx, 20, pair), 300 << 16 | 400);
    EXPECT_EQ(pair[0], 400);
    EXPECT_EQ(pair[1], 300);
    EXPECT_EQ(ApiCapsLayout(ctx, 21, nullptr), 25 << 16 | 20);
    ASSERT_TRUE(Load(Numeric("ZPD_ScaleH", 20, 400)));
    pair[0] = pair[1] = 0xAAAA;
    EXPECT_EQ(ApiCapsLayout(ctx, 20, pair), -1); // no vertical range
    EXPECT_EQ(pair[0], 0xAAAA);                  // the buffer untouched
}

TEST_F(ApiCapsNodeTest, FixedAndSwitchedFinishingAnswers) {
    ASSERT_TRUE(Load(kScaleText));
    EXPECT_EQ(ApiCapsFinishing(ctx, 24, nullptr), 1);
    f.Set(SettingItem::zdmOutputOption3TypeFoldingUnit, 0); // no folding unit
    std::array<DWORD, 5> folds{9, 9, 9, 9, 9};
    EXPECT_EQ(ApiCapsFinishing(ctx, 75, folds.data()), 1);
    EXPECT_EQ(folds, (std::array<DWORD, 5>{0, 9, 9, 9, 9}));
    f.Set(SettingItem::zdmOutputOption3TypeFoldingUnit, 1);
    EXPECT_EQ(ApiCapsFinishing(ctx, 75, folds.data()), 4);
    EXPECT_EQ(folds, (std::array<DWORD, 5>{0, 1, 2, 3, 9}));
    // Without its switch node the folding flag is 0 whatever the options say.
    f.Set(SettingItem::zdmOutputOption3TypeFoldingPunch, 1);
    EXPECT_EQ(ApiCapsFinishing(ctx, 126, nullptr), 0);
    // Lists of settings without a node: nothing offered.
    EXPECT_EQ(ApiCapsFinishing(ctx, 109, nullptr), 0);
    EXPECT_EQ(ApiCapsFinishing(ctx, 66, nullptr), 0);
}

TEST_F(ApiCapsNodeTest, TrialListsLeaveTheSettingsAsTheyWere) {
    ASSERT_TRUE(Load(kScaleText));
    f.Set(SettingItem::zdmNUPPOSTKind, 2);
    f.Set(SettingItem::zdmFuncSelectDuplex, 0);
    std::vector<BYTE> before(ctx->settings->bytes, ctx->settings->bytes + 1236);
    std::array<DWORD, 64> out{};
    for (DWORD item : {103u, 105u, 106u}) {
        ApiCapsFinishing(ctx, item, out.data());
        EXPECT_EQ(f.Get(SettingItem::zdmNUPPOSTKind), 2) << item;
        EXPECT_EQ(f.Get(SettingItem::zdmFuncSelectDuplex), 0) << item;
        EXPECT_EQ(std::memcmp(before.data(), ctx->settings->bytes, before.size()), 0) << item;
    }
}

TEST_F(ApiCapsNodeTest, ColourFollowsTheMachineAndItsLock) {
    ASSERT_TRUE(Load(kScaleText));
    const struct {
        LONG_PTR machineColor;
        LONG_PTR locked;
        LONG_PTR lockedValue;
        INT answer;
    } cases[] = {
        {0, 0, 2, 0},                             // a monochrome machine, whatever the lock says
        {0, 1, 2, 0}, {1, 0, 1, 1}, {1, 1, 1, 0}, // locked to monochrome
        {1, 1, 2, 1},                             // locked to colour
    };
    for (const auto& c : cases) {
        f.Set(SettingItem::zdmMachineTypeColor, c.machineColor);
        f.Set(SettingItem::zdmLock001InfoBitColor, c.locked);
        f.Set(SettingItem::wdmLock008Info, c.lockedValue);
        EXPECT_EQ(ApiCapsColor(ctx, 8, nullptr), c.answer) << c.machineColor << c.locked;
        if (c.answer == 0) {
            EXPECT_EQ(ApiCapsColor(ctx, 107, nullptr), 0);
        }
    }
}

TEST_F(ApiCapsNodeTest, AdjustmentBoundsAreRawSixteenBitValues) {
    vocabulary.symbols.insert({"ZPD_Brightness", {138, 620}});
    ASSERT_TRUE(Load(Numeric("ZPD_Brightness", -10, 70000)));
    EXPECT_EQ(ApiCapsColor(ctx, 258, nullptr), 70000 & 0xFFFF);
    EXPECT_EQ(ApiCapsColor(ctx, 259, nullptr), 0xFFF6); // -10, zero-extended
    EXPECT_EQ(ApiCapsColor(ctx, 260, nullptr), 0xFFFF); // contrast has no node
    EXPECT_EQ(ApiCapsColor(ctx, 62, nullptr), 1);
    EXPECT_EQ(ApiCapsColor(ctx, 63, nullptr), 0);
}

TEST_F(ApiCapsNodeTest, ColourModesPutTheAdjustmentModeBack) {
    ASSERT_TRUE(Load(kScaleText));
    f.Set(SettingItem::zdmAdjustMode, 1);
    // The colour mode has no public values: nothing is offered.
    EXPECT_EQ(ApiCapsColor(ctx, 61, nullptr), 0);
    EXPECT_EQ(f.Get(SettingItem::zdmAdjustMode), 1);
    EXPECT_EQ(ApiCapsColor(ctx, 281, nullptr), 0);
    EXPECT_EQ(ApiCapsColor(ctx, 282, nullptr), 0);
    EXPECT_EQ(f.Get(SettingItem::zdmAdjustMode), 1);
}

TEST_F(ApiCapsNodeTest, QualitiesWithoutTheUserMacroListTheCustomOne) {
    ASSERT_TRUE(Load(kScaleText));
    std::array<DWORD, 3> values{7, 7, 7};
    EXPECT_EQ(ApiCapsColor(ctx, 271, nullptr), 1);
    EXPECT_EQ(ApiCapsColor(ctx, 271, values.data()), 1);
    EXPECT_EQ(values, (std::array<DWORD, 3>{160, 7, 7}));
    EXPECT_EQ(ApiCapsColor(ctx, 274, nullptr), 0); // toner saving on no page
    EXPECT_EQ(ApiCapsColor(ctx, 275, values.data()), 0);
}

TEST_F(ApiCapsNodeTest, ColourMatchingNeedsAModernPlatform) {
    vocabulary.symbols.insert({"ZPD_Matching", {130, 621}});
    ASSERT_TRUE(Load("*OpenUI *ZPD_Matching: Boolean\n*ZPD_Matching True: \"\"\n"
                     "*ZPD_Matching False: \"\"\n*CloseUI\n"));
    StgPutEnv(ctx, EnvField::OSKind, kEnvOSKindLegacy);
    EXPECT_EQ(ApiCapsColor(ctx, 276, nullptr), 0);
    StgPutEnv(ctx, EnvField::OSKind, kEnvOSKindNT5);
    EXPECT_EQ(ApiCapsColor(ctx, 276, nullptr), 1);
    // Without a session the inner frame call cannot offer colour matching.
    EXPECT_EQ(ApiCapsColor(ctx, 277, nullptr), 0);
}

TEST_F(ApiCapsNodeTest, WatermarksWithoutStoredStamps) {
    vocabulary.symbols.insert({"ZPD_Wm", {60, 622}});
    ASSERT_TRUE(Load("*OpenUI *ZPD_Wm: Boolean\n*ZPD_Wm True: \"\"\n"
                     "*ZPD_Wm False: \"\"\n*CloseUI\n"));
    // Neither the overlay nor the custom kind is offered here.
    std::array<DWORD, 5> kinds{9, 9, 9, 9, 9};
    EXPECT_EQ(ApiCapsJob(ctx, 30, nullptr), 2);
    EXPECT_EQ(ApiCapsJob(ctx, 30, kinds.data()), 2);
    EXPECT_EQ(kinds, (std::array<DWORD, 5>{1, 2, 9, 9, 9}));
    std::array<DWORD, 2> ids{9, 9};
    EXPECT_EQ(ApiCapsJob(ctx, 32, nullptr), 1);
    EXPECT_EQ(ApiCapsJob(ctx, 32, ids.data()), 1);
    EXPECT_EQ(ids, (std::array<DWORD, 2>{256, 9}));
    std::array<char, 65> names;
    names.fill('#');
    EXPECT_EQ(ApiCapsJob(ctx, 33, names.data()), 1);
    EXPECT_EQ(names[0], 0);
    EXPECT_EQ(names[64], '#');
    ASSERT_TRUE(Load(kScaleText)); // no watermark switch: nothing offered
    EXPECT_EQ(ApiCapsJob(ctx, 30, nullptr), 0);
    EXPECT_EQ(ApiCapsJob(ctx, 32, nullptr), 0);
    EXPECT_EQ(ApiCapsJob(ctx, 33, nullptr), 0);
}

TEST_F(ApiCapsNodeTest, FixedJobAnswers) {
    ASSERT_TRUE(Load(kScaleText));
    EXPECT_EQ(ApiCapsJob(ctx, 1, nullptr), 1);
    f.Set(SettingItem::zdmMachineTypeColor, 1);
    EXPECT_EQ(ApiCapsJob(ctx, CapsItemId(CapsItem::Special), nullptr), 1);
    f.Set(SettingItem::zdmOutputOptionTypeHDD, 0);
    EXPECT_EQ(ApiCapsJob(ctx, 50, nullptr), 0);
    f.Set(SettingItem::zdmOutputOptionTypeHDD, 1);
    EXPECT_EQ(ApiCapsJob(ctx, 51, nullptr), 1);
    // Authentication without its setting: nothing offered.
    EXPECT_EQ(ApiCapsJob(ctx, 82, nullptr), 0);
    EXPECT_EQ(ApiCapsJob(ctx, 92, nullptr), 0);
    EXPECT_EQ(ApiCapsJob(ctx, 89, nullptr), 0);
    EXPECT_EQ(ApiCapsJob(ctx, 83, nullptr), 0); // no password node
}

TEST_F(ApiCapsNodeTest, LoadShareValuesNeedASession) {
    // The usable rows belong to a session; a context without one offers none.
    std::array<DWORD, 3> values{9, 9, 9};
    EXPECT_EQ(ApiCapsJob(ctx, 93, values.data()), 0);
    EXPECT_EQ(values[0], 9u);
}

// --- On the sample printer, through the caps frame ----------------------------
class ApiCapsSessionTest : public zelp::api_test::ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        if (withoutOutputSize) {
            // A copy of the sample description without the output size,
            // whose names the aggregate requires.
            const std::string path = DriverDirectory() + "/ZLP186.ZPD";
            std::string text = zelp::test::ReadHostFile(path);
            const std::size_t from = text.find("*OpenUI *ZPD_IDC_PRESET_CHOICE_PRINTSIZE:");
            ASSERT_NE(from, std::string::npos);
            const std::size_t to = text.find("*CloseUI\n", from);
            ASSERT_NE(to, std::string::npos);
            text.erase(from, to + 9 - from);
            // and without the job-header entry that names it, which a
            // description without the node refuses.
            const std::string entry = "        Type: GroupType ZPD_IDC_PRESET_CHOICE_PRINTSIZE\n";
            const std::size_t at = text.find(entry);
            ASSERT_NE(at, std::string::npos);
            text.erase(at, entry.size());
            zelp::test::WriteHostFile(path, text);
            std::filesystem::remove(DriverDirectory() + "/ZLP186.BCS");
            DscFreeImageCache();
        }
        WriteModelIni("[ZUDAVAZ]\r\nZUDAVAZVer=16\r\n");
        ASSERT_EQ(ApiCheckApiVersion(kPrinterAnsi), 16);
        handle = ApiEnable(kPrinterAnsi);
        ASSERT_NE(handle, 0u);
        const ApiInitRecord record{0, 16};
        ApiInit(1, &record);
    }
    void TearDown() override {
        if (handle != 0) {
            ApiDisable(handle);
        }
        ApiTest::TearDown();
    }
    // Both calls of a list item; the second answer, elements into bytes.
    INT Ask(DWORD item, std::vector<BYTE>* bytes) {
        const INT count = ApiGetCaps(handle, item, nullptr);
        const std::size_t size = ApiCapsBufferSize(item, count);
        bytes->assign(size + 16, 0xEE);
        const INT answer = ApiGetCaps(handle, item, bytes->data());
        EXPECT_LE(answer, count < 0 ? answer : count) << item;
        for (std::size_t i = size; i < bytes->size(); ++i) {
            EXPECT_EQ((*bytes)[i], 0xEE) << "item " << item << " wrote past its size";
        }
        return answer;
    }
    static DWORD U32(const std::vector<BYTE>& bytes, std::size_t index) {
        DWORD v = 0;
        std::memcpy(&v, bytes.data() + 4 * index, 4);
        return v;
    }
    DWORD handle = 0;
    bool withoutOutputSize = false;
};

TEST_F(ApiCapsSessionTest, EveryBuiltItemKeepsItsCount) {
    std::vector<BYTE> bytes;
    for (WORD id : kApiCapsPaperIds) {
        Ask(id, &bytes);
    }
    for (WORD id : kApiCapsFinishingIds) {
        Ask(id, &bytes);
    }
    for (WORD id : kApiCapsLayoutIds) {
        Ask(id, &bytes);
    }
    for (WORD id : kApiCapsColorIds) {
        Ask(id, &bytes);
    }
    for (WORD id : kApiCapsJobIds) {
        Ask(id, &bytes);
    }
}

TEST_F(ApiCapsSessionTest, PapersNamesAndSizesDescribeTheSamePapers) {
    std::vector<BYTE> ids, names, sizes;
    const INT count = Ask(10, &ids);
    ASSERT_GT(count, 0);
    EXPECT_EQ(Ask(11, &names), count);
    EXPECT_EQ(Ask(12, &sizes), count);
    for (INT i = 0; i < count; ++i) { // every name ends within its slot
        EXPECT_NE(std::memchr(names.data() + 64u * i, 0, 64), nullptr) << i;
    }
    // A4 (paper 9) is 210 x 297 mm.
    for (INT i = 0; i < count; ++i) {
        if (U32(ids, i) == 9) {
            EXPECT_EQ(U32(sizes, 2u * i), 2100u);
            EXPECT_EQ(U32(sizes, 2u * i + 1), 2970u);
        }
    }
}

TEST_F(ApiCapsSessionTest, SourcesHaveOneNameEach) {
    std::vector<BYTE> values, names;
    const INT count = Ask(2, &values);
    ASSERT_GT(count, 0);
    EXPECT_EQ(Ask(3, &names), count);
    for (INT i = 0; i < count; ++i) {
        EXPECT_NE(std::memchr(names.data() + 24u * i, 0, 24), nullptr) << i;
    }
}

// The custom-size limits answer in the unit of the paper records' width and
// length: tenths of a millimetre, or on a session showing inches hundredths
// of an inch rounded inward; the packed pairs agree with the wide ones.
TEST_F(ApiCapsSessionTest, CustomSizeLimitsInTheUnitOfThePaperRecords) {
    ApiSession* session = ApiFindSession(handle);
    ASSERT_NE(session, nullptr);
    SettingContext* own = session->ctx;
    auto mm = [&](DWORD slot) {
        return static_cast<INT>(
            StgDotsToDisplay(kUnitTenthMm, StgCapsModelNumber(own, slot), 1200));
    };
    constexpr SettingItem kDisplayUnit =
        SettingItem::zdmDspUnit; // zdmDspUnit: 0 millimetres, else inches
    for (const LONG_PTR unit : {0, 1}) {
        SCOPED_TRACE(unit == 0 ? "millimetres" : "inches");
        StgSetItem(own, kDisplayUnit, unit);
        // A largest limit in inches is rounded down, a smallest one up.
        const auto shown = [&](DWORD slot, bool largest) {
            const INT tenths = mm(slot);
            return unit == 0 ? tenths : largest ? tenths * 100 / 254 : (tenths * 100 + 253) / 254;
        };
        INT pair[2] = {};
        ASSERT_EQ(ApiGetCaps(handle, 124, pair), 1);
        EXPECT_NEAR(pair[0], shown(kModelSlotCustomWidthMax, true), 1);
        EXPECT_NEAR(pair[1], shown(kModelSlotCustomLengthMax, true), 1);
        EXPECT_EQ(ApiGetCaps(handle, 13, nullptr), pair[1] << 16 | pair[0]);
        ASSERT_EQ(ApiGetCaps(handle, 125, pair), 1);
        EXPECT_NEAR(pair[0], shown(kModelSlotCustomWidthMin, false), 1);
        EXPECT_NEAR(pair[1], shown(kModelSlotCustomLengthMin, false), 1);
        EXPECT_EQ(ApiGetCaps(handle, 14, nullptr), pair[1] << 16 | pair[0]);
    }
    // The sample's 305 x 600 mm and 100 x 139.7 mm in hundredths of an inch.
    INT largest[2] = {};
    INT smallest[2] = {};
    ASSERT_EQ(ApiGetCaps(handle, 124, largest), 1);
    ASSERT_EQ(ApiGetCaps(handle, 125, smallest), 1);
    EXPECT_EQ(largest[0], 1200);
    EXPECT_EQ(largest[1], 2362);
    EXPECT_EQ(smallest[0], 394);
    EXPECT_EQ(smallest[1], 550);
}

TEST_F(ApiCapsSessionTest, PresetNamesFitTheirSlots) {
    ApiSession* session = ApiFindSession(handle);
    ASSERT_NE(session, nullptr);
    SettingContext* own = session->ctx;
    const WCHAR* ini = CfgGetDriverIniPath(own);
    const WCHAR* section = StgGetPrinterName(own);
    const std::u16string longName(70, u'n');
    ASSERT_TRUE(CfgWriteIniString(section, u"Count", u"2", ini));
    ASSERT_TRUE(CfgWriteIniString(section, u"PresetList0", u"C:\\a.zst", ini));
    ASSERT_TRUE(CfgWriteIniString(section, u"PresetList0Name", u"Office", ini));
    ASSERT_TRUE(CfgWriteIniString(section, u"PresetList1", u"C:\\b.zst", ini));
    ASSERT_TRUE(CfgWriteIniString(section, u"PresetList1Name", longName.c_str(), ini));
    std::vector<BYTE> ids, names;
    ASSERT_EQ(Ask(85, &ids), 2);
    EXPECT_EQ(U32(ids, 0), 1u);
    EXPECT_EQ(U32(ids, 1), 2u);
    ASSERT_EQ(Ask(86, &names), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data()), "Office");
    // A name too long for its slot: its first 63 bytes and the end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(names.data()) + 64), std::string(63, 'n'));
}

TEST_F(ApiCapsSessionTest, EmulationsOfTheModelVariantFail) {
    ApiSession* session = ApiFindSession(handle);
    ASSERT_NE(session, nullptr);
    if (StgCapsModelNumber(session->ctx, kModelSlotModelVariant) != 1) {
        GTEST_SKIP() << "the sample model is not of variant 1";
    }
    EXPECT_EQ(ApiGetCaps(handle, 45, nullptr), -1);
    EXPECT_EQ(ApiGetLastError(handle), 3);
    EXPECT_EQ(ApiGetCaps(handle, 1, nullptr), 1);
    EXPECT_EQ(ApiGetLastError(handle), 3); // a success keeps the caller's error
}

TEST_F(ApiCapsSessionTest, CopiesAndFlags) {
    const INT copies = ApiGetCaps(handle, 17, nullptr);
    EXPECT_GT(copies, 1);
    EXPECT_EQ(ApiGetCaps(handle, 24, nullptr), 1);
    EXPECT_EQ(ApiGetCaps(handle, 9, nullptr), 1);  // the model turns pages 90 degrees
    EXPECT_EQ(ApiGetCaps(handle, 58, nullptr), 0); // never offered
}

// --- The all-caps aggregate ------------------------------------------------------
TEST(ApiAllCapsLayoutTest, FieldsAtTheirOffsets) {
    DWORD count = 0;
    const ApiAllCapsRow* rows = ApiGetAllCapsRows(&count);
    ASSERT_EQ(count, 150u);
    // Every field lies after the bitmap pointer, inside the block, and no
    // two overlap; list pointers start on 8-byte boundaries.
    std::vector<int> owner(kApiAllCapsSize, 0);
    auto claim = [&](std::size_t offset, std::size_t size, int item) {
        ASSERT_LE(offset + size, kApiAllCapsSize) << item;
        for (std::size_t b = offset; b < offset + size; ++b) {
            ASSERT_EQ(owner[b], 0) << "items " << owner[b] << " and " << item << " at " << b;
            owner[b] = item;
        }
    };
    claim(0, 8, -1);
    std::size_t end = 0;
    for (DWORD i = 0; i < count; ++i) {
        const ApiAllCapsRow& r = rows[i];
        switch (r.field) {
        case ApiAllCapsField::kList: {
            const std::size_t pointer = ApiAllCapsPointerOffset(r);
            EXPECT_EQ(pointer % 8, 0u) << r.caps;
            EXPECT_GE(pointer, r.offset + 4u) << r.caps;
            EXPECT_LT(pointer, r.offset + 12u) << r.caps;
            claim(r.offset, 4, r.caps);
            claim(pointer, 8, r.caps);
            end = std::max(end, pointer + 8);
            EXPECT_EQ(r.elementSize, ApiGetCapsShape(r.caps).elementSize) << r.caps;
            break;
        }
        case ApiAllCapsField::kPair32:
            claim(r.offset, 8, r.caps);
            end = std::max<std::size_t>(end, r.offset + 8u);
            break;
        default:
            claim(r.offset, 4, r.caps);
            end = std::max<std::size_t>(end, r.offset + 4u);
            break;
        }
    }
    EXPECT_EQ(end, kApiAllCapsSize); // the last field ends the block
    const struct {
        WORD caps;
        WORD offset;
        std::size_t pointer;
    } pinned[] = {{1, 8, 0},      {2, 12, 16},     {3, 24, 32},      {127, 1132, 1136},
                  {13, 160, 0},   {124, 1112, 0},  {45, 380, 384},   {273, 668, 0},
                  {126, 1128, 0}, {282, 824, 832}, {107, 1024, 1032}};
    for (const auto& p : pinned) {
        const ApiAllCapsRow* row = nullptr;
        for (DWORD i = 0; i < count; ++i) {
            row = rows[i].caps == p.caps ? &rows[i] : row;
        }
        ASSERT_NE(row, nullptr) << p.caps;
        EXPECT_EQ(row->offset, p.offset) << p.caps;
        if (p.pointer != 0) {
            EXPECT_EQ(ApiAllCapsPointerOffset(*row), p.pointer) << p.caps;
        }
    }
}

class ApiCapsNoOutputSizeTest : public ApiCapsSessionTest {
  protected:
    void SetUp() override {
        withoutOutputSize = true;
        ApiCapsSessionTest::SetUp();
    }
};

TEST_F(ApiCapsNoOutputSizeTest, AggregateFailsWithoutARequiredList) {
    // Status 8 is available while the description has no output size: its
    // names cannot be had, so the whole build fails.
    std::vector<BYTE> names;
    ASSERT_EQ(Ask(16, &names), -1);
    ApiSetLastError(handle, 0);
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::All, nullptr), 0);
    EXPECT_EQ(ApiGetLastError(handle), 100);
}

TEST_F(ApiCapsSessionTest, FreeTakesOnlyAggregatesItHandedOut) {
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, nullptr), 1);
    std::vector<BYTE> foreign(kApiAllCapsSize, 0x5A);
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, foreign.data()), 1);
    EXPECT_EQ(foreign[0], 0x5A); // left alone
    EXPECT_EQ(ApiGetCaps(0, CapsItem::FreeAll, nullptr), -1);
}

// The aggregate of the sample printer as it ships.
class ApiAggregateTest : public ApiCapsSessionTest {
  protected:
    static INT I32At(const BYTE* block, std::size_t offset) {
        INT v = 0;
        std::memcpy(&v, block + offset, sizeof v);
        return v;
    }
    static const BYTE* PointerAt(const BYTE* block, std::size_t offset) {
        const BYTE* p = nullptr;
        std::memcpy(&p, block + offset, sizeof p);
        return p;
    }
};

TEST_F(ApiAggregateTest, HoldsEveryAnswerAtItsOffset) {
    std::vector<BYTE> names;
    ASSERT_GT(Ask(16, &names), 0);
    const INT answer = ApiGetCaps(handle, CapsItem::All, nullptr);
    ASSERT_NE(answer, 0);
    const BYTE* block = ApiAllCapsFromAnswer(answer);
    // The bitmap: a block of its own equal to what item 0 answers.
    BYTE bitmap[64] = {};
    ASSERT_EQ(ApiGetCaps(handle, 0, bitmap), 64);
    ASSERT_NE(PointerAt(block, 0), nullptr);
    EXPECT_EQ(std::memcmp(PointerAt(block, 0), bitmap, 64), 0);
    const struct {
        DWORD item;
        std::size_t offset;
    } values[] = {{1, 8},    {9, 108},  {17, 200}, {24, 236},   {25, 240},
                  {55, 448}, {57, 464}, {74, 704}, {118, 1088}, {126, 1128}};
    for (const auto& v : values) {
        EXPECT_EQ(I32At(block, v.offset), ApiGetCaps(handle, v.item, nullptr)) << v.item;
    }
    // Lists: the count, and at the next 8-byte boundary the elements.
    const struct {
        DWORD item;
        std::size_t count;
        std::size_t pointer;
        std::size_t element;
    } lists[] = {{2, 12, 16, 4},     {3, 24, 32, 24},   {10, 112, 120, 4},   {11, 128, 136, 64},
                 {12, 144, 152, 8},  {15, 168, 176, 4}, {16, 184, 192, 64},  {18, 204, 208, 4},
                 {39, 324, 328, 4},  {47, 396, 400, 4}, {105, 992, 1000, 4}, {106, 1008, 1016, 4},
                 {266, 568, 576, 4}, {268, 600, 608, 4}};
    for (const auto& l : lists) {
        std::vector<BYTE> expected;
        const INT count = Ask(l.item, &expected);
        ASSERT_EQ(I32At(block, l.count), count < 0 ? 0 : count) << l.item;
        if (count > 0) {
            const BYTE* list = PointerAt(block, l.pointer);
            ASSERT_NE(list, nullptr) << l.item;
            for (INT i = 0; i < count; ++i) {
                const std::size_t at = static_cast<std::size_t>(i) * l.element;
                if (l.element > 8) { // a name: its text, the rest of the slot untouched
                    EXPECT_STREQ(reinterpret_cast<const char*>(list + at),
                                 reinterpret_cast<const char*>(expected.data() + at))
                        << l.item;
                } else {
                    EXPECT_EQ(std::memcmp(list + at, expected.data() + at, l.element), 0) << l.item;
                }
            }
        }
    }
    BYTE pair[8] = {};
    ApiGetCaps(handle, 13, pair);
    EXPECT_EQ(std::memcmp(block + 160, pair, 4), 0);
    ApiGetCaps(handle, 124, pair);
    EXPECT_EQ(std::memcmp(block + 1112, pair, 8), 0);
    EXPECT_EQ(I32At(block, 668), 0); // status 263 is never available
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, const_cast<BYTE*>(block)), 1);
}

TEST_F(ApiAggregateTest, TheSampleOffersItsJobTypesSizesAndLayouts) {
    const INT answer = ApiGetCaps(handle, CapsItem::All, nullptr);
    ASSERT_NE(answer, 0) << ApiGetLastError(handle);
    const BYTE* block = ApiAllCapsFromAnswer(answer);
    const auto list = [&](std::size_t count, std::size_t pointer) {
        std::vector<DWORD> values(static_cast<std::size_t>(I32At(block, count)));
        if (!values.empty()) {
            std::memcpy(values.data(), PointerAt(block, pointer), values.size() * 4);
        }
        return values;
    };
    // Normal, locked, proof and stored print.
    EXPECT_EQ(list(204, 208), (std::vector<DWORD>{0, 1, 2, 3}));
    // The output sizes the command table names and the rules keep: the
    // input paper first, A4 among them.
    const std::vector<DWORD> sizes = list(168, 176);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 1024u);
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 9u), 1);
    EXPECT_EQ(list(396, 400), (std::vector<DWORD>{0, 1}));    // print areas
    EXPECT_EQ(list(324, 328), (std::vector<DWORD>{1, 6, 0})); // sort types and off
    EXPECT_EQ(I32At(block, 380), 0); // emulations: none on a model of variant 1
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, const_cast<BYTE*>(block)), 1);
}

TEST_F(ApiAggregateTest, AnOlderProgramGetsTheSmallBitmapAndNoNewerFields) {
    const ApiInitRecord record{0, 5};
    ApiInit(1, &record);
    ASSERT_EQ(ApiGetVersion(), 5);
    const INT answer = ApiGetCaps(handle, CapsItem::All, nullptr);
    ASSERT_NE(answer, 0);
    const BYTE* block = ApiAllCapsFromAnswer(answer);
    BYTE bitmap[32] = {};
    ASSERT_EQ(ApiGetCaps(handle, 0, bitmap), 32);
    EXPECT_EQ(std::memcmp(PointerAt(block, 0), bitmap, 32), 0);
    EXPECT_EQ(I32At(block, 8), 1);
    for (std::size_t offset = 468; offset < kApiAllCapsSize; ++offset) {
        ASSERT_EQ(block[offset], 0) << offset;
    }
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, const_cast<BYTE*>(block)), 1);
}

TEST_F(ApiAggregateTest, ABlockIsFreedOnce) {
    const INT answer = ApiGetCaps(handle, CapsItem::All, nullptr);
    ASSERT_NE(answer, 0);
    BYTE* block = ApiAllCapsFromAnswer(answer);
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, block), 1);
    EXPECT_EQ(ApiGetCaps(handle, CapsItem::FreeAll, block), 1); // nothing freed twice
}

} // namespace

} // namespace api_caps_test
