// Validation of setting values against the printer description: the check
// results over every node type, the repairs and merge flags, the N-up
// reconciliation, the public-value tests, the built-in validators and the
// validation pass.
#include "build_paths.h"
#include "description/item_validate.h"

#include "description/node_query_hooks.h"
#include "settings/context_template.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/support/generator_run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace item_validate_test {

namespace {

using zelp::test::EvaluatorFixture;

// A small description with the node kinds and rules the sample lacks: an
// option hidden by a rule, a type item whose option a constraint excludes
// while its function is on, String, PickMany and unknown-type nodes, and a
// Numeric scale.
const char kFixture[] = R"(*FileVersion: 1
*OpenUI *ZPD_IDC_PRESET_CHOICE_COLOR: PickOne
*ZPD_IDC_PRESET_CHOICE_COLOR IDS_COLOR_1 MONO: ""
*ZPD_IDC_PRESET_CHOICE_COLOR IDS_COLOR_2 COLOR: ""
*DefaultZPD_IDC_PRESET_CHOICE_COLOR: IDS_COLOR_2
*CloseUI
*OpenUI *ZPD_zdmFuncSelectDuplex: Boolean
*ZPD_zdmFuncSelectDuplex True: ""
*ZPD_zdmFuncSelectDuplex False: ""
*DefaultZPD_zdmFuncSelectDuplex: False
*CloseUI
*OpenUI *ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE: PickOne
*ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE IDB_DUPLEXTYPE_1 LONGEDGE: ""
*ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE IDB_DUPLEXTYPE_2 SHORTEDGE: ""
*ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE IDB_DUPLEXTYPE_3 BOOKLET: ""
*DefaultZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE: IDB_DUPLEXTYPE_2
*CloseUI
*OpenUI *ZPD_HFFontName: String
*StringValue: 32 ASCII
*CloseUI
*OpenUI *ZPD_IDC_PRESET_CHOICE_OUTPUT: PickMany
*ZPD_IDC_PRESET_CHOICE_OUTPUT IDS_OUTPUTTRAYID_0 AUTO: ""
*ZPD_IDC_PRESET_CHOICE_OUTPUT IDS_OUTPUTTRAYID_4 FACEDOWN: ""
*CloseUI
*OpenUI *ZPD_PrintQuality: TypeUnknown
*CloseUI
*OpenUI *ZPD_IDC_PRESET_ICONLIST: PickOne
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_0 FIRST: ""
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_1 SECOND: ""
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_6 SEVENTH: ""
*DefaultZPD_IDC_PRESET_ICONLIST: IDS_PRESETNO_6
*CloseUI
*OpenUI *ZPD_IDC_PRESET_EDIT_SCALE_H: Numeric
*NumericValue: 0 "3 100 25 400 1 10 1 1"
*CloseUI
*Judge 1=Mono: (ZPD_IDC_PRESET_CHOICE_COLOR == IDS_COLOR_1)
*Judge 2=Colour: (ZPD_IDC_PRESET_CHOICE_COLOR == IDS_COLOR_2)
*Item 1=ColorRules: { {IDS_COLOR_1 NULL Colour NULL} }
*Item 2=DuplexTypeRules: { {IDB_DUPLEXTYPE_3 Mono Mono NULL} }
*Exclusive: {
    {ZPD_IDC_PRESET_CHOICE_COLOR NULL NULL ColorRules NULL NULL NULL NULL}
    {ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE NULL NULL DuplexTypeRules NULL NULL NULL NULL}
}
)";

enum class Desc { kSample, kFixture, kNone };

using Settings = std::vector<std::pair<SettingItem, LONG_PTR>>;

class ItemValidateTest : public ::testing::Test {
  protected:
    ItemValidateTest() : f(std::make_unique<EvaluatorFixture>()), ctx(&f->ctx) {
        ctx->model = StgModelSlots(StgGetContextTemplate());
        DscNodeQueryPeers() = DscNodeQueryPeerHooks{};
        // Built-in conditions answer 0: the sample's 1200 dpi is then too
        // large for the page.
        DscRuleEvaluatorHooks().conditionValue = [](SettingContext*, DWORD) -> DWORD { return 0; };
    }
    ~ItemValidateTest() override {
        DscRuleEvaluatorHooks() = DscEvalHooks{};
        DscNodeQueryPeers() = DscNodeQueryPeerHooks{};
    }

    // A fresh context (zero settings) over the description.
    void Use(Desc d) {
        f = std::make_unique<EvaluatorFixture>();
        ctx = &f->ctx;
        ctx->model = StgModelSlots(StgGetContextTemplate());
        if (d == Desc::kNone) {
            f->Load("*FileVersion: 1\n");
            ctx->description = nullptr;
            return;
        }
        ASSERT_TRUE(f->Load(d == Desc::kSample ? zelp::test::SampleDescriptionText() : kFixture));
        f->Set(SettingItem::dmPaperSize, 9);
        f->Set(SettingItem::dmOrientation, 1);
        f->Set(SettingItem::zdmDstResolutionW, 600);
        f->Set(SettingItem::dmColor, 2);
    }
    void Apply(const Settings& settings) {
        for (const auto& [item, value] : settings) {
            f->Set(item, value);
        }
    }

    std::unique_ptr<EvaluatorFixture> f;
    SettingContext* ctx;
};

// --- Check results --------------------------------------------------------------

TEST_F(ItemValidateTest, CheckResultsOverNodeTypes) {
    struct Case {
        const char* what;
        Desc desc;
        SettingItem item;
        LONG_PTR value;
        Settings settings;
        INT check;   // StgCheckItemValue
        INT allowed; // StgIsItemValueAllowed
    } cases[] = {
        {"Boolean 0", Desc::kSample, SettingItem::zdmFuncSelectDuplex, 0, {}, 1, 1},
        {"Boolean 1", Desc::kSample, SettingItem::zdmFuncSelectDuplex, 1, {}, 1, 1},
        {"Boolean 2", Desc::kSample, SettingItem::zdmFuncSelectDuplex, 2, {}, 0, 0},
        {"Numeric at min", Desc::kSample, SettingItem::dmCopies, 1, {}, 1, 1},
        {"Numeric at max", Desc::kSample, SettingItem::dmCopies, 999, {}, 1, 1},
        {"Numeric below", Desc::kSample, SettingItem::dmCopies, 0, {}, 0, 0},
        {"Numeric above", Desc::kSample, SettingItem::dmCopies, 1000, {}, 0, 0},
        {"PickOne mapped", Desc::kSample, SettingItem::dmOrientation, 2, {}, 1, 1},
        {"PickOne unmapped", Desc::kSample, SettingItem::dmOrientation, 3, {}, 0, 0},
        {"PickOne map known, not listed", Desc::kSample, SettingItem::dmColor, 2, {}, 0, 0},
        {"PickOne excluded",
         Desc::kSample,
         SettingItem::zdmDstResolutionW,
         1200,
         {{SettingItem::zdmDstResolutionW, 1200}},
         4,
         0},
        {"PickOne allowed", Desc::kSample, SettingItem::zdmDstResolutionW, 300, {}, 1, 1},
        {"PickPage listed", Desc::kSample, SettingItem::dmPaperSize, 43, {}, 1, 1},
        {"PickPage not listed", Desc::kSample, SettingItem::dmPaperSize, 4, {}, 0, 0},
        {"PickSlot allowed", Desc::kSample, SettingItem::dmDefaultSource, 7, {}, 1, 1},
        {"PickSlot excluded (postcard)",
         Desc::kSample,
         SettingItem::dmDefaultSource,
         7,
         {{SettingItem::dmPaperSize, 43}},
         4,
         0},
        {"PickSlot bypass stays",
         Desc::kSample,
         SettingItem::dmDefaultSource,
         4,
         {{SettingItem::dmPaperSize, 43}},
         1,
         1},
        {"FontTbl any value", Desc::kSample, SettingItem::zdmTTFont, 77, {}, 1, 1},
        {"hidden option", Desc::kFixture, SettingItem::dmColor, 1, {}, 5, 1},
        {"shown option", Desc::kFixture, SettingItem::dmColor, 2, {}, 1, 1},
        {"type excluded, function on",
         Desc::kFixture,
         SettingItem::zdmDuplexType,
         3,
         {{SettingItem::dmColor, 1}, {SettingItem::zdmFuncSelectDuplex, 1}},
         4,
         0},
        {"type excluded, function off",
         Desc::kFixture,
         SettingItem::zdmDuplexType,
         3,
         {{SettingItem::dmColor, 1}},
         1,
         1},
        {"type hidden is not looked at",
         Desc::kFixture,
         SettingItem::zdmDuplexType,
         3,
         {{SettingItem::dmColor, 1}, {SettingItem::zdmFuncSelectDuplex, 0}},
         1,
         1},
        {"String any value", Desc::kFixture, SettingItem::zdmHFFontName, 12345, {}, 1, 1},
        {"PickMany listed", Desc::kFixture, SettingItem::zdmOutputTrayID, 4, {}, 1, 1},
        {"PickMany not listed", Desc::kFixture, SettingItem::zdmOutputTrayID, 39, {}, 0, 0},
        {"unknown type", Desc::kFixture, SettingItem::dmPrintQuality, -77, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.desc);
        Apply(c.settings);
        const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(c.item));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(StgCheckItemValue(f->Item(c.item), c.item, c.value, ctx, node), c.check);
        EXPECT_EQ(StgIsItemValueAllowed(c.item, c.value, ctx), c.allowed);
    }
}

TEST_F(ItemValidateTest, LinkAndNodeResults) {
    Use(Desc::kSample);
    EXPECT_EQ(StgIsItemValueAllowed(SettingItem::zdmGammaC, 7, ctx),
              kValidateNoLink);                            // no SymbolNumber
    EXPECT_FALSE(SettingItemFromNumber(1600).has_value()); // no item: refused before any check
    // A symbol, no node in the sample.
    EXPECT_EQ(StgIsItemValueAllowed(SettingItem::zdmSrcPaperLengthDot, 1, ctx), kValidateNoNode);
    EXPECT_EQ(StgValidateItem(SettingItem::zdmSrcPaperLengthDot, 1, ctx), kValidateNoNode);
    // The sample's zoom: 20 to 400 percent.
    EXPECT_EQ(StgIsItemValueAllowed(SettingItem::zdmScaleH, 7, ctx), 0);
    EXPECT_EQ(StgIsItemValueAllowed(SettingItem::zdmScaleH, 150, ctx), 1);
    // The plain pair: an unknown-type node counts as none.
    Use(Desc::kFixture);
    EXPECT_EQ(StgIsItemValueAllowedPlain(SettingItem::dmPrintQuality, 600, ctx), kValidateNoNode);
    EXPECT_EQ(StgValidateItemPlain(SettingItem::dmPrintQuality, 600, ctx), kValidateNoNode);
    EXPECT_EQ(StgIsItemValueAllowed(SettingItem::dmPrintQuality, 600, ctx), 1);
    // The plain check refuses an excluded option and does not look at hidden.
    f->Set(SettingItem::dmColor, 1);
    EXPECT_EQ(StgCheckItemValuePlain(f->Item(SettingItem::zdmDuplexType),
                                     SettingItem::zdmDuplexType, 3, ctx),
              0);
    EXPECT_EQ(StgIsItemValueAllowedPlain(SettingItem::dmColor, 1, ctx), 1);
    f->Set(SettingItem::dmColor, 2);
    EXPECT_EQ(StgIsItemValueAllowedPlain(SettingItem::dmColor, 1, ctx), 1); // hidden, allowed
}

// --- Validation and repairs -----------------------------------------------------

TEST_F(ItemValidateTest, ValidateRepairsByMergeFlags) {
    struct Case {
        const char* what;
        Desc desc;
        SettingItem item;
        LONG_PTR stored;
        Settings settings;
        DWORD flags;
        LONG_PTR after;
    } cases[] = {
        {"allowed stays", Desc::kSample, SettingItem::zdmDstResolutionW, 300, {}, 0, 300},
        {"excluded reset to default",
         Desc::kSample,
         SettingItem::zdmDstResolutionW,
         1200,
         {},
         0,
         600},
        {"excluded kept by flag",
         Desc::kSample,
         SettingItem::zdmDstResolutionW,
         1200,
         {},
         kMergeKeepConstrained,
         1200},
        {"excluded, clamp flag resets",
         Desc::kSample,
         SettingItem::zdmDstResolutionW,
         1200,
         {},
         kMergeClampScale,
         600},
        {"refused is not kept by the keep flag",
         Desc::kSample,
         SettingItem::dmOrientation,
         3,
         {},
         kMergeKeepConstrained,
         1},
        {"hidden stays", Desc::kFixture, SettingItem::dmColor, 1, {}, 0, 1},
        {"duplex type excluded, reset",
         Desc::kFixture,
         SettingItem::zdmDuplexType,
         3,
         {{SettingItem::dmColor, 1}, {SettingItem::zdmFuncSelectDuplex, 1}},
         0,
         2},
        {"duplex type excluded, kept",
         Desc::kFixture,
         SettingItem::zdmDuplexType,
         3,
         {{SettingItem::dmColor, 1}, {SettingItem::zdmFuncSelectDuplex, 1}},
         kMergeKeepConstrained,
         3},
        {"scale below clamped",
         Desc::kFixture,
         SettingItem::zdmScaleH,
         10,
         {},
         kMergeClampScale,
         25},
        {"scale above clamped",
         Desc::kFixture,
         SettingItem::zdmScaleH,
         500,
         {},
         kMergeClampScale,
         400},
        {"scale below reset", Desc::kFixture, SettingItem::zdmScaleH, 10, {}, 0, 100},
        {"preset listed stays", Desc::kFixture, SettingItem::zdmPresetNo, 6, {}, 0, 6},
        {"preset 0-127 unchanged", Desc::kFixture, SettingItem::zdmPresetNo, 20, {}, 0, 20},
        {"preset -1 unchanged", Desc::kFixture, SettingItem::zdmPresetNo, -1, {}, 0, -1},
        {"preset -2 set to option 0", Desc::kFixture, SettingItem::zdmPresetNo, -2, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.desc);
        Apply(c.settings);
        f->Set(c.item, c.stored);
        f->work.mergeFlags = c.flags;
        EXPECT_EQ(StgValidateItem(c.item, c.stored, ctx), kValidateDone);
        EXPECT_EQ(f->Get(c.item), c.after);
    }
    f->work.mergeFlags = 0;
}

TEST_F(ItemValidateTest, ValidateNeverStoresTheValueItIsGiven) {
    Use(Desc::kSample);
    f->Settle();
    EXPECT_EQ(StgValidateItem(SettingItem::dmPaperSize, 43, ctx), kValidateDone);
    EXPECT_EQ(f->Get(SettingItem::dmPaperSize), 9);
    EXPECT_EQ(f->work.settingsDirty, 0);
}

TEST_F(ItemValidateTest, ClampOrResetOutsideTheScaleItems) {
    Use(Desc::kFixture);
    // An in-range scale value that reaches the repair, and any other item,
    // take the description default.
    f->Set(SettingItem::zdmScaleH, 100);
    StgClampOrResetItem(ctx, f->Item(SettingItem::zdmScaleH), SettingItem::zdmScaleH, 150);
    EXPECT_EQ(f->Get(SettingItem::zdmScaleH), 100);
    f->Set(SettingItem::zdmDuplexType, 3);
    StgClampOrResetItem(ctx, f->Item(SettingItem::zdmDuplexType), SettingItem::zdmDuplexType, -5);
    EXPECT_EQ(f->Get(SettingItem::zdmDuplexType), 2);
}

TEST_F(ItemValidateTest, PlainValidationOfMappedListItems) {
    Use(Desc::kSample);
    // A mapped PickOne value the map does not know stays and is refused.
    f->Set(SettingItem::dmOrientation, 3);
    EXPECT_EQ(StgValidateItemPlain(SettingItem::dmOrientation, 3, ctx), kValidateRefused);
    EXPECT_EQ(f->Get(SettingItem::dmOrientation), 3);
    // One the map knows but the node does not list (colour on the grey
    // sample) stays and counts as done.
    f->Set(SettingItem::dmColor, 2);
    EXPECT_EQ(StgValidateItemPlain(SettingItem::dmColor, 2, ctx), kValidateDone);
    EXPECT_EQ(f->Get(SettingItem::dmColor), 2);
    // An unmapped item is reset.
    f->Set(SettingItem::dmCopies, 5000);
    EXPECT_EQ(StgValidateItemPlain(SettingItem::dmCopies, 5000, ctx), kValidateDone);
    EXPECT_EQ(f->Get(SettingItem::dmCopies), 1);
}

TEST_F(ItemValidateTest, NupTypeReconcilesTheNupKind) {
    struct Case {
        const char* what;
        LONG_PTR kind, type, orientation, nupOn;
        LONG_PTR kindAfter, typeAfter;
    } cases[] = {
        {"kind 2 type with kind 1 takes kind 2", 1, 33, 1, 1, 2, 33},
        {"N-up off changes nothing", 1, 33, 1, 0, 1, 33},
        {"kind 1 type with kind 2, portrait", 2, 2, 1, 1, 1, 1},
        {"kind 1 type with kind 2, landscape", 2, 2, 2, 1, 1, 3},
        {"same kind changes nothing", 2, 34, 1, 1, 2, 34},
        {"kind 10 takes a kind 2 type", 10, 33, 1, 1, 2, 33},
        {"unknown kind changes nothing", 7, 33, 1, 1, 7, 33},
    };
    Use(Desc::kSample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply({{SettingItem::zdmNUPPOSTKind, c.kind},
               {SettingItem::zdmNUPType, c.type},
               {SettingItem::dmOrientation, c.orientation},
               {SettingItem::zdmFuncSelectNup, c.nupOn}});
        EXPECT_EQ(StgValidateItem(SettingItem::zdmNUPType, c.type, ctx), kValidateDone);
        EXPECT_EQ(f->Get(SettingItem::zdmNUPPOSTKind), c.kindAfter);
        EXPECT_EQ(f->Get(SettingItem::zdmNUPType), c.typeAfter);
    }
}

TEST_F(ItemValidateTest, NupKindOfType) {
    const std::vector<std::pair<std::vector<LONG_PTR>, INT>> kinds = {
        {{1, 2, 3}, 1},
        {{33, 34, 37, 38}, 2},
        {{65, 66, 69, 70}, 3},
        {{97, 98, 101, 102}, 4},
        {{161, 162, 163, 164}, 10},
        {{129, 130}, 11},
        {{32769, 32770, 32771}, 9},
        {{0, 4, 35, 131, 165, 32772, -1}, 0},
    };
    for (const auto& [values, kind] : kinds) {
        for (LONG_PTR v : values) {
            EXPECT_EQ(StgNupKindOfType(v), kind) << v;
        }
    }
}

// --- Public-value tests -------------------------------------------------------------

TEST_F(ItemValidateTest, PublicValueTests) {
    using Test = BOOL (*)(LONG_PTR, SettingContext*);
    struct Case {
        const char* what;
        Desc desc;
        Test test;
        LONG_PTR value;
        BOOL expected;
    } cases[] = {
        // The description decides where it governs the field.
        {"paper listed", Desc::kSample, StgIsPaperSizeValue, 9, 1},
        {"paper not listed", Desc::kSample, StgIsPaperSizeValue, 4, 0},
        {"orientation mapped", Desc::kSample, StgIsOrientationValue, 2, 1},
        {"orientation unmapped", Desc::kSample, StgIsOrientationValue, 3, 0},
        {"colour hidden is allowed", Desc::kFixture, StgIsColorValue, 1, 1},
        {"colour listed", Desc::kSample, StgIsColorValue, 1, 1},
        {"colour unmapped", Desc::kSample, StgIsColorValue, 3, 0},
        // Without a node the built-in rule.
        {"paper without node", Desc::kNone, StgIsPaperSizeValue, 9, 0},
        {"orientation built-in", Desc::kNone, StgIsOrientationValue, 2, 1},
        {"orientation built-in 3", Desc::kNone, StgIsOrientationValue, 3, 0},
        {"source 1", Desc::kNone, StgIsDefaultSourceValue, 1, 1},
        {"source 15", Desc::kNone, StgIsDefaultSourceValue, 15, 1},
        {"source 16", Desc::kNone, StgIsDefaultSourceValue, 16, 0},
        {"source listed 260", Desc::kNone, StgIsDefaultSourceValue, 260, 1},
        {"source as 16-bit", Desc::kNone, StgIsDefaultSourceValue, 0x10001, 1},
        {"quality 600", Desc::kNone, StgIsPrintQualityValue, 600, 1},
        {"quality 601", Desc::kNone, StgIsPrintQualityValue, 601, 0},
        {"quality unknown-type node", Desc::kFixture, StgIsPrintQualityValue, 1200, 1},
        {"duplex 3", Desc::kNone, StgIsDuplexValue, 3, 1},
        {"duplex 4", Desc::kNone, StgIsDuplexValue, 4, 0},
        {"colour 2", Desc::kNone, StgIsColorValue, 2, 1},
        {"colour 0", Desc::kNone, StgIsColorValue, 0, 0},
        {"TrueType 4", Desc::kNone, StgIsTTOptionValue, 4, 1},
        {"TrueType 5", Desc::kNone, StgIsTTOptionValue, 5, 0},
        {"ICM method 4", Desc::kNone, StgIsICMMethodValue, 4, 1},
        {"ICM method 32 bits", Desc::kNone, StgIsICMMethodValue, 0x10001, 0},
        {"ICM intent 2", Desc::kNone, StgIsICMIntentValue, 2, 1},
        {"ICM intent 3", Desc::kNone, StgIsICMIntentValue, 3, 0},
        {"media 3", Desc::kNone, StgIsMediaTypeValue, 3, 1},
        {"media listed 257", Desc::kNone, StgIsMediaTypeValue, 257, 1},
        {"media 4", Desc::kNone, StgIsMediaTypeValue, 4, 0},
        {"dither 10", Desc::kNone, StgIsDitherTypeValue, 10, 1},
        {"dither 5", Desc::kNone, StgIsDitherTypeValue, 5, 0},
        // Small tests.
        {"paper code 118", Desc::kNone, StgIsPaperCodeValue, 118, 1},
        {"paper code 119", Desc::kNone, StgIsPaperCodeValue, 119, 0},
        {"paper code listed 512", Desc::kNone, StgIsPaperCodeValue, 512, 1},
        {"negative quality -4", Desc::kNone, StgIsNegativeQuality, -4, 1},
        {"negative quality -5", Desc::kNone, StgIsNegativeQuality, -5, 0},
        {"negative quality as 16-bit", Desc::kNone, StgIsNegativeQuality, 0xFFFF, 1},
        {"anything", Desc::kNone, StgAcceptAnything, -123456, 1},
        {"same as source", Desc::kNone, StgIsSameAsSourcePaper, 1024, 1},
        {"not same as source", Desc::kNone, StgIsSameAsSourcePaper, 1025, 0},
        {"custom 393", Desc::kNone, StgIsCustomPaperId, 393, 1},
        {"custom 448", Desc::kNone, StgIsCustomPaperId, 448, 1},
        {"custom 394", Desc::kNone, StgIsCustomPaperId, 394, 0},
        {"listed custom 256", Desc::kNone, StgIsListedCustomPaper, 256, 1},
        {"listed custom 0", Desc::kNone, StgIsListedCustomPaper, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.desc);
        EXPECT_EQ(c.test(c.value, ctx), c.expected);
    }
}

TEST_F(ItemValidateTest, OrientationTestRepairsAStoredValue) {
    Use(Desc::kFixture);
    // No orientation node in the fixture: the built-in rule, nothing changed.
    f->Set(SettingItem::dmOrientation, 7);
    EXPECT_EQ(StgIsOrientationValue(7, ctx), 0);
    EXPECT_EQ(f->Get(SettingItem::dmOrientation), 7);
}

TEST_F(ItemValidateTest, SmallGetters) {
    Use(Desc::kNone);
    Apply({{SettingItem::zdmFuncSelectWaterMark, 0}, {SettingItem::zdmWmID, 5}});
    EXPECT_EQ(StgGetWatermarkIdIfOn(ctx), -1);
    f->Set(SettingItem::zdmFuncSelectWaterMark, 1);
    EXPECT_EQ(StgGetWatermarkIdIfOn(ctx), 5);
    Apply({{SettingItem::zdmUseUserMacro, 0}, {SettingItem::zdmUserPrintMacro, 160}});
    EXPECT_EQ(StgGetUserMacroSlot(ctx), -1);
    f->Set(SettingItem::zdmUseUserMacro, 1);
    EXPECT_EQ(StgGetUserMacroSlot(ctx), 128); // a program's own quality, in its slot
    f->Set(SettingItem::zdmUserPrintMacro, 33);
    EXPECT_EQ(StgGetUserMacroSlot(ctx), 1); // the second place
    Apply({{SettingItem::dmPaperSize, 386}, {SettingItem::zdmOutPaperSize, 9}});
    EXPECT_EQ(StgGetSourceCustomSlot(ctx), 2);
    EXPECT_EQ(StgGetOutputCustomSlot(ctx), -1);
}

// --- Built-in validators ----------------------------------------------------------------

TEST_F(ItemValidateTest, ValidatorTableShape) {
    std::set<DWORD> expected;
    for (DWORD id = 35; id <= 615; ++id)
        expected.insert(id);
    expected.insert(647);
    for (DWORD id = 679; id <= 696; ++id)
        expected.insert(id);
    std::set<DWORD> seen;
    DWORD previous = 0;
    int withValidator = 0;
    for (DWORD i = 0; i < kValidatorRecordCount; ++i) {
        const ValidatorRecord& r = kValidatorTable[i];
        EXPECT_GT(r.item, previous);
        previous = r.item;
        seen.insert(r.item);
        withValidator += r.validator != nullptr;
        EXPECT_EQ(StgFindValidatorRecord(r.item), &r);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(withValidator, 163);
    EXPECT_EQ(kValidatorCount, 163);
    EXPECT_EQ(kValidatorTable[kValidatorRecordCount].item, 0u);
    // The records are packed: fields are read by value, never bound.
    const StgFallbackValidator last = kValidatorTable[kValidatorRecordCount].validator;
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(StgFindValidatorRecord(616), nullptr);
    EXPECT_EQ(offsetof(ValidatorRecord, validator), 4u);
    EXPECT_EQ(offsetof(ValidatorRecord, defaultValue), 12u);
}

// Each kind of validator: what it keeps in the keep mode and what it writes.
TEST_F(ItemValidateTest, FallbackValidatorsRangeAndDefault) {
    struct Case {
        SettingItem item;
        LONG_PTR value;
        INT mode;
        LONG_PTR after;
        INT result;
        Settings settings;
    } cases[] = {
        // extra-value list
        {SettingItem::zdmOutputTrayID, 129, kPassKeep, 129, 1, {}},
        {SettingItem::zdmOutputTrayID, 60, kPassKeep, 0, 0, {}},
        {SettingItem::zdmOutputTrayID, 129, kPassReset, 0, 0, {}},
        {SettingItem::zdmUIModeChange, 1, kPassKeep, 1, 1, {}},
        {SettingItem::zdmUIModeChange, 2, kPassKeep, 1, 0, {}},
        {SettingItem::zdmDitherType, 300, kPassKeep, 257, 0, {}},
        {SettingItem::zdmNUPLine, 1, kPassKeep, 1, 0, {}}, // no list: the default in every mode
        // always default
        {SettingItem::zdmFuncSelectSort, 0, kPassKeep, 1, 0, {}},
        {SettingItem::zdmFoldingProgramType, 2, kPassKeep, 0, 0, {}},
        {SettingItem::zdmFoldingProgramType, 2, kPassReset, 0, 0, {}},
        {SettingItem::zdmActionOverlay, 0, kPassKeep, 1, 0, {}}, // a bit item: 64 sets the bit
        {SettingItem::zdmPaperFitType, 0, kPassReset, 1027, 0, {}},
        {SettingItem::zdmZELPVer, 0, kPassKeep, 16, 0, {}}, // model slot 45
        // model code
        {SettingItem::zdmMachineID, 186, kPassKeep, 186, 1, {}},
        {SettingItem::zdmMachineID, 185, kPassKeep, 186, 0, {}},
        // preset number
        {SettingItem::zdmPresetNo, 127, kPassKeep, 127, 1, {}},
        {SettingItem::zdmPresetNo, -1, kPassKeep, -1, 1, {}},
        {SettingItem::zdmPresetNo, -2, kPassKeep, 0, 0, {}},
        // resolution: the print quality when it is one, else slot 38/39
        {SettingItem::zdmDstResolutionW, 1200, kPassKeep, 1200, 1, {}},
        {SettingItem::zdmDstResolutionW,
         1201,
         kPassKeep,
         300,
         0,
         {{SettingItem::dmPrintQuality, 300}}},
        {SettingItem::zdmDstResolutionW,
         1201,
         kPassKeep,
         600,
         0,
         {{SettingItem::dmPrintQuality, 333}}},
        {SettingItem::zdmDstResolutionH,
         300,
         kPassReset,
         600,
         0,
         {{SettingItem::dmPrintQuality, -3}}},
        // output paper
        {SettingItem::zdmOutPaperSize, 118, kPassKeep, 118, 1, {}},
        {SettingItem::zdmOutPaperSize, 1024, kPassKeep, 1024, 1, {}},
        {SettingItem::zdmOutPaperSize, 200, kPassKeep, 1024, 0, {}},
        // scale 20 to 400
        {SettingItem::zdmScaleH, 20, kPassKeep, 20, 1, {}},
        {SettingItem::zdmScaleH, 400, kPassKeep, 400, 1, {}},
        {SettingItem::zdmScaleH, 19, kPassKeep, 100, 0, {}},
        {SettingItem::zdmScaleH, 401, kPassKeep, 100, 0, {}},
        // margin: 0 to 50 mm in dots of zdmDstResolutionW
        {SettingItem::zdmMarginOdd,
         1181,
         kPassKeep,
         1181,
         1,
         {{SettingItem::zdmDstResolutionW, 600}}},
        {SettingItem::zdmMarginOdd, 1182, kPassKeep, 0, 0, {{SettingItem::zdmDstResolutionW, 600}}},
        {SettingItem::zdmMarginEven,
         2362,
         kPassKeep,
         2362,
         1,
         {{SettingItem::zdmDstResolutionW, 1200}}},
        // font point 6 to 100
        {SettingItem::zdmHFFontPoint, 6, kPassKeep, 6, 1, {}},
        {SettingItem::zdmHFFontPoint, 5, kPassKeep, 10, 0, {}},
        // tray: 1 to 15 or a listed source
        {SettingItem::zdmMPInputTray, 15, kPassKeep, 15, 1, {}},
        {SettingItem::zdmCoverInputTray, 16, kPassKeep, 7, 0, {}},
        {SettingItem::zdmBackCoverInputTray, 260, kPassKeep, 260, 1, {}},
        // colour adjustment -50 to 50
        {SettingItem::zdmBrightness, -50, kPassKeep, -50, 1, {}},
        {SettingItem::zdmColorBalanceB, 51, kPassKeep, 0, 0, {}},
        // language: a code of the language table, else slot 40/41
        {SettingItem::zdmLanguageID, 2, kPassKeep, 2, 1, {}},
        {SettingItem::zdmDspLanguageID, 200, kPassKeep, 1, 0, {}},
        // display unit and print area: listed, else slot 42/44
        {SettingItem::zdmDspUnit, 0, kPassKeep, 0, 1, {}},
        {SettingItem::zdmDspUnit, 5, kPassKeep, 1, 0, {}},
        {SettingItem::zdmExtPrintArea, 5, kPassKeep, 5, 1, {}},
        {SettingItem::zdmExtPrintArea, 6, kPassKeep, 0, 0, {}},
        // gamma 1 to 9
        {SettingItem::zdmGammaC, 7, kPassKeep, 7, 1, {}},
        {SettingItem::zdmGammaC, 7, kPassReset, 5, 0, {}},
        {SettingItem::zdmGammaC, 12, kPassKeep, 5, 0, {}},
        // separation cycle 1 to 99
        {SettingItem::zdmSeparationSheetCycle, 99, kPassKeep, 99, 1, {}},
        {SettingItem::zdmSeparationSheetCycle, 0, kPassKeep, 1, 0, {}},
        // no check: kept in every mode
        {SettingItem::zdmLocaleID, 0x44, kPassReset, 0x44, 1, {}},
        // no action
        {SettingItem::zdmWmID, 77, kPassReset, 77, 0, {}},
    };
    Use(Desc::kNone);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "item " << ItemId(c.item) << " value " << c.value << " mode " << c.mode);
        Apply(c.settings);
        f->Set(c.item, c.value);
        const ValidatorRecord* r = StgFindValidatorRecord(ItemId(c.item));
        ASSERT_NE(r, nullptr);
        const StgFallbackValidator validator = r->validator;
        const INT defaultValue = r->defaultValue;
        ASSERT_NE(validator, nullptr);
        ItemRecord* record = f->Item(c.item);
        const LONG_PTR value = StgReadRaw(ctx, record);
        EXPECT_EQ(validator(ItemId(c.item), value, record, defaultValue, c.mode, ctx), c.result);
        EXPECT_EQ(f->Get(c.item), c.after);
    }
}

// --- The pass ---------------------------------------------------------------------------

TEST_F(ItemValidateTest, PassValidatesLinkedItemsAndFallsBackForTheOthers) {
    for (INT mode : {kPassKeep, kPassReset}) {
        SCOPED_TRACE(mode);
        Use(Desc::kSample);
        Apply({{SettingItem::zdmDstResolutionW, 1234}, // refused by the description: its default
               {SettingItem::zdmScaleH, 77},           // linked, no node: untouched
               {SettingItem::zdmGammaC, 7},            // no link: its validator
               {SettingItem::zdmGammaM, 12},
               {SettingItem::zdmFoldingProgramType, 2},
               {SettingItem::dmOrientation, 3}}); // public items are not in the pass
        SettingsBlock* own = ctx->settings;
        StgValidateAllItems(nullptr, ctx, mode);
        EXPECT_EQ(ctx->settings, own);
        EXPECT_EQ(f->Get(SettingItem::zdmDstResolutionW), 600);
        EXPECT_EQ(f->Get(SettingItem::zdmScaleH), 77);
        EXPECT_EQ(f->Get(SettingItem::zdmGammaC), mode == kPassKeep ? 7 : 5);
        EXPECT_EQ(f->Get(SettingItem::zdmGammaM), 5);
        EXPECT_EQ(f->Get(SettingItem::zdmFoldingProgramType), 0);
        EXPECT_EQ(f->Get(SettingItem::dmOrientation), 3);
    }
}

TEST_F(ItemValidateTest, PassRunsOnTheGivenBlock) {
    Use(Desc::kSample);
    auto other = std::make_unique<SettingsBlock>(f->block);
    f->Set(SettingItem::zdmGammaC, 12);
    SettingsBlock* own = ctx->settings;
    StgValidateAllItems(other.get(), ctx, kPassKeep);
    EXPECT_EQ(ctx->settings, own);
    EXPECT_EQ(f->Get(SettingItem::zdmGammaC), 12); // the context's own block is not touched
    ctx->settings = other.get();
    EXPECT_EQ(f->Get(SettingItem::zdmGammaC), 5);
    ctx->settings = own;
}

// --- The table's generator ------------------------------------------------------------------

TEST(ValidatorGenerator, RefusesBadRowsWithFileAndLine) {
    const std::string source = ZELP_SOURCE_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-validators-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The setting records, with the names their symbols columns may give.
    for (const char* file : {"items.tsv", "symbols.tsv"}) {
        std::filesystem::copy_file(source + "/settings/data/" + file, dir / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string header = "item\tname\tkind\tdefault\tlow\thigh\n";
    struct Case {
        std::string rows;
        std::string message;
    } cases[] = {
        {"399\tzdmGammaC\trange\t5\t1\t9\n", ""},
        {"# comment\n399\tzdmGammaD\trange\t5\t1\t9\n", "validators.tsv:3: item 399 is zdmGammaC"},
        {"616\tzdmHiddenFunc65\tkeep\t-\t-\t-\n", "validators.tsv:2: item 616 has no record"},
        {"399\tzdmGammaC\tcolour\t5\t-\t-\n", "validators.tsv:2: unknown kind"},
        {"399\tzdmGammaC\trange\t5\t9\t1\n", "validators.tsv:2: low 9 above high 1"},
        {"399\tzdmGammaC\textra\t5\t1\t9\n", "validators.tsv:2: only the range kind"},
        {"169\tzdmLanguageID\tlanguage\t1\t-\t-\n", "validators.tsv:2: kind language takes"},
        {"400\tzdmGammaM\tkeep\t-\t-\t-\n399\tzdmGammaC\tkeep\t-\t-\t-\n",
         "validators.tsv:3: rows must be in ascending item order"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "validators.tsv") << header << c.rows;
        zelp::test::ExpectGeneratorAnswer(
            zelp::test::RunGenerator("settings/gen/validators.py",
                                     {"--data", dir.string(), "--out", (dir / "out.cpp").string()}),
            c.message, c.rows);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace item_validate_test
