// The device-capabilities lists of the sample printer against its
// description, custom papers, the resolution fallbacks, the paper extents
// and the small answers; and that no query changes a setting.
#include "config/cfg_free_sizes.h"
#include "modules/fm_table.h"
#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/settings_block.h"
#include "tests/description/test_vocabulary.h"
#include "tests/settings/sample_settings_fixture.h"
#include "uicommon/ui_device_caps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace device_caps_test {

namespace {

using zelp::test::SettingsSnapshot;

class DeviceCapsTest : public SampleSettingsTest {
  protected:
    static BOOL AnswerListEvents(SettingContext*, DWORD event, void* argument) {
        if (event == kEventListAllBins || event == kEventListAllResolutions)
            static_cast<StgCapsListEvent*>(argument)->result = 1;
        return TRUE;
    }
};

// The sample's papers in description order: public id and size in 0.1 mm
// (the named custom sizes at the model's default size, A4; the custom size
// as its free-size items hold it, none here).
struct Paper {
    WORD id;
    INT width;
    INT length;
};
constexpr Paper kSamplePapers[] = {
    {8, 2970, 4200},   {9, 2100, 2970},   {11, 1480, 2100},  {70, 1050, 1480},  {12, 2570, 3640},
    {13, 1820, 2570},  {1, 2159, 2794},   {5, 2159, 3556},   {7, 1841, 2667},   {3, 2794, 4318},
    {43, 1000, 1480},  {384, 2100, 2970}, {385, 2100, 2970}, {386, 2100, 2970}, {387, 2100, 2970},
    {388, 2100, 2970}, {389, 2100, 2970}, {390, 2100, 2970}, {391, 2100, 2970}, {392, 2100, 2970},
    {393, 2100, 2970}, {256, 0, 0},
};
constexpr INT kSamplePaperCount = static_cast<INT>(std::size(kSamplePapers));

TEST_F(DeviceCapsTest, SamplePapersIdsAndSizes) {
    ASSERT_EQ(StgGetPaperIds(ctx, nullptr, ItemId(kCapsPaperItem)), kSamplePaperCount);
    std::vector<WORD> ids(kSamplePaperCount);
    std::vector<INT> sizes(2 * kSamplePaperCount);
    ASSERT_EQ(StgGetPaperIds(ctx, ids.data(), ItemId(kCapsPaperItem)), kSamplePaperCount);
    ASSERT_EQ(StgGetPaperSizes(ctx, sizes.data(), ItemId(kCapsPaperItem)), kSamplePaperCount);
    for (INT n = 0; n < kSamplePaperCount; ++n) {
        EXPECT_EQ(ids[n], kSamplePapers[n].id) << n;
        EXPECT_EQ(sizes[2 * n], kSamplePapers[n].width) << n;
        EXPECT_EQ(sizes[2 * n + 1], kSamplePapers[n].length) << n;
    }
}

TEST_F(DeviceCapsTest, SamplePaperNamesTakeSixtyFourCharactersEach) {
    EXPECT_EQ(StgGetPaperNames(ctx, nullptr, kCapsPaperNameChars, ItemId(kCapsPaperItem)),
              kSamplePaperCount);
    std::vector<WCHAR> names(kCapsPaperNameChars * (kSamplePaperCount + 1), u'x');
    EXPECT_EQ(StgGetPaperNames(ctx, names.data(), kCapsPaperNameChars, ItemId(kCapsPaperItem)),
              kSamplePaperCount);
    // Every entry is zero-filled (the resource strings are empty here);
    // nothing is written past the last entry.
    for (INT n = 0; n < kCapsPaperNameChars * kSamplePaperCount; ++n)
        ASSERT_EQ(names[n], u'\0') << n;
    EXPECT_EQ(names[kCapsPaperNameChars * kSamplePaperCount], u'x');
    EXPECT_EQ(StgGetPaperNames(ctx, names.data(), 0, ItemId(kCapsPaperItem)), -1);
}

TEST_F(DeviceCapsTest, SampleBinsFollowTheSourceRules) {
    struct Case {
        LONG_PTR paper;
        bool moduleAnswers;
        std::vector<WORD> bins;
    } cases[] = {
        {9, false, {7, 1, 3, 2, 4}},
        {43, false, {4}},                // a postcard feeds from the bypass only
        {43, true, {7, 1, 3, 2, 4, 11}}, // a module that answers lists every bin
    };
    for (const Case& c : cases) {
        Set(kCapsPaperItem, c.paper);
        FmSetModuleEventHook(c.moduleAnswers ? &AnswerListEvents : &RecordEvent);
        std::vector<WORD> bins(8, 0xFFFF);
        const INT count = StgGetBins(ctx, bins.data(), ItemId(kCapsSourceItem));
        ASSERT_GT(count, 0);
        bins.resize(static_cast<std::size_t>(count));
        EXPECT_EQ(bins, c.bins) << "paper " << c.paper;
        EXPECT_EQ(StgGetBins(ctx, nullptr, ItemId(kCapsSourceItem)), count);
        std::vector<WCHAR> names(kCapsBinNameChars * 8, u'x');
        EXPECT_EQ(StgGetBinNames(ctx, names.data(), kCapsBinNameChars, ItemId(kCapsSourceItem)),
                  count);
        EXPECT_EQ(names[kCapsBinNameChars * count - 1], u'\0');
        EXPECT_EQ(names[kCapsBinNameChars * count], u'x');
    }
}

TEST_F(DeviceCapsTest, SampleResolutions) {
    std::array<INT, 8> pairs{};
    ASSERT_EQ(StgGetResolutions(ctx, pairs.data()), 3);
    EXPECT_EQ(pairs, (std::array<INT, 8>{300, 300, 600, 600, 1200, 1200, 0, 0}));
    EXPECT_EQ(StgGetResolutions(ctx, nullptr), 3);
}

TEST_F(DeviceCapsTest, SampleResolutionCodes) {
    // The code of each square resolution, one entry each; mode 0 keeps the
    // pairs.
    std::array<INT, 4> codes{};
    ASSERT_EQ(StgEnumResolutions(ctx, nullptr, 1), 3);
    ASSERT_EQ(StgEnumResolutions(ctx, codes.data(), 1), 3);
    EXPECT_EQ(codes, (std::array<INT, 4>{1, 3, 4, 0}));
    std::array<INT, 6> pairs{};
    EXPECT_EQ(StgEnumResolutions(ctx, pairs.data(), 0), 3);
    EXPECT_EQ(pairs, (std::array<INT, 6>{300, 300, 600, 600, 1200, 1200}));
}

TEST_F(DeviceCapsTest, EveryPaperExcludedGivesNoList) {
    ASSERT_TRUE(f->Load("*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
                        "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_9 A4: \"\"\n"
                        "*PageMMValue A4 IDS_PAPERSIZE_9: \"2100 2970\"\n"
                        "*CloseUI\n"
                        "*Judge 1=IsA4: (ZPD_IDC_PRESET_CHOICE_PAPERSIZE == IDS_PAPERSIZE_9)\n"
                        "*Item 1=PaperRules: { {IDS_PAPERSIZE_9 IsA4 NULL NULL} }\n"
                        "*Exclusive: { {ZPD_IDC_PRESET_CHOICE_PAPERSIZE NULL NULL PaperRules "
                        "NULL NULL NULL NULL} }\n"));
    Set(kCapsPaperItem, 9);
    EXPECT_EQ(StgGetPaperIds(ctx, nullptr, ItemId(kCapsPaperItem)), -1);
    EXPECT_EQ(StgGetPaperNames(ctx, nullptr, kCapsPaperNameChars, ItemId(kCapsPaperItem)), -1);
    EXPECT_EQ(StgGetPaperSizes(ctx, nullptr, ItemId(kCapsPaperItem)), -1);
    Set(kCapsPaperItem, 8); // the rule holds no longer
    EXPECT_EQ(StgGetPaperIds(ctx, nullptr, ItemId(kCapsPaperItem)), 1);
}

TEST_F(DeviceCapsTest, ListsChangeNoSetting) {
    Set(kCapsPaperItem, 43);
    f->Settle();
    StgRaiseChangeFlags(ctx, kCfgFreeSizesCurrent); // the custom sizes are read already
    const SettingsSnapshot before(*f);
    // (room for every paper of the list, as a program asks the count first)
    const INT papers = StgGetPaperIds(ctx, nullptr, ItemId(kCapsPaperItem));
    ASSERT_GT(papers, 0);
    const auto room = static_cast<std::size_t>(std::max(papers, 16));
    std::vector<WORD> ids(room);
    std::vector<WCHAR> names(kCapsPaperNameChars * room);
    std::vector<INT> pairs(2 * room);
    StgGetPaperIds(ctx, ids.data(), ItemId(kCapsPaperItem));
    StgGetPaperNames(ctx, names.data(), kCapsPaperNameChars, ItemId(kCapsPaperItem));
    StgGetPaperSizes(ctx, pairs.data(), ItemId(kCapsPaperItem));
    StgGetBins(ctx, ids.data(), ItemId(kCapsSourceItem));
    StgGetBinNames(ctx, names.data(), kCapsBinNameChars, ItemId(kCapsSourceItem));
    StgGetResolutions(ctx, pairs.data());
    LONG low = 0;
    LONG high = 0;
    EXPECT_TRUE(StgGetCustomRange(ctx, ItemId(kCapsCustomWidthItem), &low, &high));
    EXPECT_TRUE(StgGetCustomRange(ctx, ItemId(kCapsCustomLengthItem), &low, &high));
    StgGetPaperExtent(ctx, nullptr, kCapsMaxExtent);
    EXPECT_TRUE(before.SameAs(*f));
}

TEST(DeviceCapsExtent, MinimumAndMaximumOnTheTemplate) {
    SettingContext* tmpl = StgGetContextTemplate();
    ASSERT_NE(tmpl, nullptr);
    // Nothing done on the template writes into it.
    std::vector<BYTE> block;
    if (tmpl->settings != nullptr)
        block.assign(tmpl->settings->bytes, tmpl->settings->bytes + StgSettingsBlockSize);
    std::vector<DWORD64> flags;
    for (WORD n = 0; n < tmpl->items.count; ++n)
        flags.push_back(tmpl->items.first[n].flags);

    struct Case {
        DWORD code;
        WORD width;
        WORD length;
    } cases[] = {{kCapsMinExtent, 1000, 1397}, {kCapsMaxExtent, 3050, 6000}};
    for (const Case& c : cases) {
        WORD out[2] = {};
        EXPECT_EQ(StgGetPaperExtent(tmpl, out, c.code),
                  static_cast<DWORD>(c.length) << 16 | c.width);
        EXPECT_EQ(out[0], c.width);
        EXPECT_EQ(out[1], c.length);
    }
    LONG low = 0;
    LONG high = 0;
    ASSERT_TRUE(StgGetCustomRange(tmpl, ItemId(kCapsCustomWidthItem), &low, &high));
    EXPECT_EQ(low, 1000);
    EXPECT_EQ(high, 3050); // 3051 converted, rounded inward
    EXPECT_FALSE(StgGetCustomRange(tmpl, 8, &low, &high));

    if (tmpl->settings != nullptr) {
        EXPECT_EQ(std::memcmp(block.data(), tmpl->settings->bytes, block.size()), 0);
    }
    for (WORD n = 0; n < tmpl->items.count; ++n)
        ASSERT_EQ(tmpl->items.first[n].flags, flags[n]) << n;
    EXPECT_EQ(StgGetLandscapeAngle(tmpl), 90u);
}

TEST(DeviceCapsSmall, ColourDeviceAndBits) {
    struct Case {
        BYTE machineType;
        SHORT color;
        DWORD flags;
        BOOL colour;
    } cases[] = {
        {0x00, 2, 0, FALSE}, {0x01, 2, 0, TRUE}, {0x01, 1, 0, TRUE},
        {0x01, 1, 1, FALSE}, {0x01, 2, 1, TRUE}, {0xFE, 2, 0, FALSE},
    };
    for (const Case& c : cases) {
        std::array<BYTE, StgDevmodeSize> dm{};
        dm[810] = c.machineType;
        std::memcpy(dm.data() + offsetof(DEVMODEW, dmColor), &c.color, sizeof c.color);
        EXPECT_EQ(StgIsColorDevice(c.flags, dm.data()), c.colour)
            << int(c.machineType) << " " << c.color << " " << c.flags;
    }
    EXPECT_FALSE(StgIsColorDevice(0, nullptr));
    EXPECT_TRUE(StgTestBit(0x20, 5));
    EXPECT_FALSE(StgTestBit(0x20, 4));
    EXPECT_FALSE(StgTestBit(0x100, 8)); // the low byte only
}

// A small description of papers: one without a constant, a custom size and
// the user-defined size.
class DeviceCapsPapersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vocabulary.symbols = {{"ZPD_PaperSize", {8, 501}},
                              {"ZPD_DstResolution", {38, 502}},
                              {"ZPD_ResolutionBoth", {152, 503}}};
        vocabulary.constants = {{"IDS_PAPERSIZE_9", 41},
                                {"IDS_PAPERSIZE_384", 109},
                                {"IDS_PAPERSIZE_256", 751},
                                {"NO_CONSTANT", 60000}};
    }
    bool Load(const std::string& text) { return f->Load(text, &vocabulary.table); }

    zelp::test::TestVocabulary vocabulary;
    std::unique_ptr<zelp::test::EvaluatorFixture> f =
        std::make_unique<zelp::test::EvaluatorFixture>();
    SettingContext* ctx = &f->ctx;
};

constexpr const char* kPaperText = "*OpenUI *ZPD_PaperSize: PickPage\n"
                                   "*ZPD_PaperSize IDS_PAPERSIZE_9 A4: \"\"\n"
                                   "*ZPD_PaperSize IDS_PAPERSIZE_384 CUSTOM1: \"\"\n"
                                   "*ZPD_PaperSize IDS_PAPERSIZE_256 USER: \"\"\n"
                                   "*ZPD_PaperSize NO_CONSTANT ODD: \"\"\n"
                                   "*PageMMValue A4 IDS_PAPERSIZE_9: \"2100 2970\"\n"
                                   "*PageMMValue CUSTOM1 IDS_PAPERSIZE_384: \"1 1\"\n"
                                   "*PageMMValue USER IDS_PAPERSIZE_256: \"2 2\"\n"
                                   "*PageMMValue ODD NO_CONSTANT: \"1234 2345\"\n"
                                   "*CloseUI\n";

TEST_F(DeviceCapsPapersTest, CustomSizesAndAMissingConstant) {
    ASSERT_TRUE(Load(kPaperText));
    StgRaiseChangeFlags(ctx, kCfgFreeSizesCurrent); // the table is current
    FreeSizeSlot& custom = f->work.freeSizeSlots[0];
    std::strcpy(custom.listName, "My envelope");
    custom.width = 4800; // 1/1200 inch: 101.6 mm
    custom.length = 7200;
    f->SetOption(SettingItem::zdmPaperFreeSizeWidth,
                 6000); // the user-defined size, captured into slot 10
    f->SetOption(SettingItem::zdmPaperFreeSizeLength, 12000);

    // The paper without a constant spoils the id list but keeps its name.
    EXPECT_EQ(StgGetPaperIds(ctx, nullptr, ItemId(kCapsPaperItem)), -1);
    std::vector<WCHAR> names(4 * kCapsPaperNameChars, u'x');
    ASSERT_EQ(StgGetPaperNames(ctx, names.data(), kCapsPaperNameChars, ItemId(kCapsPaperItem)), 4);
    EXPECT_EQ(std::u16string(names.data()), u"");
    EXPECT_EQ(std::u16string(names.data() + kCapsPaperNameChars), u"My envelope");
    EXPECT_EQ(std::u16string(names.data() + 2 * kCapsPaperNameChars), u""); // 256: its string

    std::vector<INT> sizes(8);
    ASSERT_EQ(StgGetPaperSizes(ctx, sizes.data(), ItemId(kCapsPaperItem)), 4);
    EXPECT_EQ(sizes, (std::vector<INT>{2100, 2970, 1016, 1524, 1270, 2540, 1234, 2345}));
}

TEST_F(DeviceCapsPapersTest, NoUsablePaperNode) {
    ASSERT_TRUE(Load("*OpenUI *ZPD_PaperSize: PickOne\n"
                     "*ZPD_PaperSize IDS_PAPERSIZE_9 A4: \"\"\n*CloseUI\n"));
    EXPECT_EQ(StgGetPaperIds(ctx, nullptr, ItemId(kCapsPaperItem)), -1);
    EXPECT_EQ(StgGetPaperNames(ctx, nullptr, kCapsPaperNameChars, ItemId(kCapsPaperItem)), -1);
    EXPECT_EQ(StgGetPaperSizes(ctx, nullptr, ItemId(kCapsPaperItem)), -1);
    EXPECT_EQ(StgGetBins(ctx, nullptr, ItemId(kCapsSourceItem)), -1);
}

TEST_F(DeviceCapsPapersTest, ResolutionFallbacks) {
    const std::string numeric = "*OpenUI *ZPD_DstResolution: Numeric\n"
                                "*NumericValue: 0 \"4 600 300 1200 1 10 1 1\"\n*CloseUI\n";
    const std::string both = "*OpenUI *ZPD_ResolutionBoth: Numeric\n"
                             "*NumericValue: 0 \"4 600 300 1200 1 10 1 1\"\n*CloseUI\n";
    struct Case {
        std::string text;
        LONG_PTR current;
        std::vector<INT> pairs;
        INT code;
    } cases[] = {
        {"", 1200, {600, 600}, 1200},            // no resolution node: the current 1200 dpi
        {numeric, 1200, {600, 600}, 1200},       // a number without item 152
        {numeric + both, 1200, {1200, 1200}, 4}, // both numbers: the current resolution's code
        {numeric + both, 0, {600, 600}, 600},    // no current resolution: the model's 600
    };
    for (const Case& c : cases) {
        f = std::make_unique<zelp::test::EvaluatorFixture>();
        ctx = &f->ctx;
        ModelSlot model[kModelSlotCount] = {};
        std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, model);
        ctx->model = model;
        if (!c.text.empty()) {
            ASSERT_TRUE(Load(c.text));
        }
        f->Set(kCapsResolutionItem, c.current);
        std::vector<INT> pairs(2, 0);
        ASSERT_EQ(StgGetResolutions(ctx, pairs.data()), 1) << c.text;
        EXPECT_EQ(pairs, c.pairs) << c.text;
        // The code list has one entry too: a code when both are numbers,
        // else the resolution in dpi.
        INT single[2] = {0, -7};
        ASSERT_EQ(StgEnumResolutions(ctx, single, 1), 1) << c.text;
        EXPECT_EQ(single[0], c.code) << c.text;
        EXPECT_EQ(single[1], -7) << c.text;
        ctx->model = nullptr;
    }
}

} // namespace

} // namespace device_caps_test
