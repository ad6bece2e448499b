// Validation of setting values against the printer description: the check
// results over every node type, the repairs and merge flags, the N-up
// reconciliation, the public-value tests, the built-in validators and the
// validation pass.
#include "build_paths.h"
#include "settings/item_validate.h"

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

// Items used below.
constexpr DWORD kOrientation = 7, kPaper = 8, kCopies = 12, kSource = 13, kQuality = 14,
                kColor = 15, kResolutionW = 38, kOutputTray = 53, kNupOn = 56, kDuplexOn = 58,
                kScaleH = 89, kNupKind = 91, kNupType = 92, kDuplexType = 94, kPreset = 37,
                kTTFont = 180, kGammaC = 399, kFoldingProgram = 696;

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

// Picks what Use puts behind the context: the shared sample text, kFixture above, or no
// description at all. With kNone the description pointer is null, so lookups find no node and the
// built-in rules have to answer.
enum class Desc { kSample, kFixture, kNone };

using Settings = std::vector<std::pair<DWORD, LONG_PTR>>;

// Holds the EvaluatorFixture through a pointer so that one test can throw it away and build
// another. The table-driven tests rely on this: where rows need different descriptions or must not
// see each other's settings, they call Use per row and then Apply the row's own settings.
class ItemValidateTest : public ::testing::Test {
  protected:
    // No description is loaded here, so a test has to call Use before it looks at items. The
    // initialiser of ctx reads f, which works because f is declared first and members are
    // initialised in declaration order.
    ItemValidateTest() : f(std::make_unique<EvaluatorFixture>()), ctx(&f->ctx) {
        ctx->model = StgModelSlots(StgGetContextTemplate());
        // Both hook tables are reached through accessor functions and are not part of f, so
        // replacing f in Use leaves them in force. Clearing the peers here gives a test the
        // default ones whatever ran before it.
        DscNodeQueryPeers() = DscNodeQueryPeerHooks{};
        // Built-in conditions answer 0: the sample's 1200 dpi is then too
        // large for the page.
        DscRuleEvaluatorHooks().conditionValue = [](SettingContext*, DWORD) -> DWORD { return 0; };
    }
    // The hooks outlive the test object. Without this reset the condition stub that answers 0
    // would stay installed for tests of other fixtures in the same process.
    ~ItemValidateTest() override {
        DscRuleEvaluatorHooks() = DscEvalHooks{};
        DscNodeQueryPeers() = DscNodeQueryPeerHooks{};
    }

    // A fresh context (zero settings) over the description.
    void Use(Desc d) {
        f = std::make_unique<EvaluatorFixture>();
        // The assignment to f has just destroyed the previous context, so ctx must be taken again
        // at once. Item records, nodes and settings pointers obtained before a call to Use are
        // equally dead afterwards.
        ctx = &f->ctx;
        // Set before the early return below, because a context without a description still needs
        // the model: several built-in validators take their default from a model slot, such as
        // slot 38 or 39 for the resolution.
        ctx->model = StgModelSlots(StgGetContextTemplate());
        // Loads a minimal text and then drops the pointer to it. The return also skips the four
        // base settings, so items stay at zero until the test sets them.
        if (d == Desc::kNone) {
            f->Load("*FileVersion: 1\n");
            ctx->description = nullptr;
            return;
        }
        // A failed assertion here leaves only Use, not the calling test, because fatal gtest
        // assertions return from the function they stand in. The caller's checks would then run on
        // the base settings missing below.
        ASSERT_TRUE(f->Load(d == Desc::kSample ? zelp::test::SampleDescriptionText() : kFixture));
        f->Set(kPaper, 9);
        f->Set(kOrientation, 1);
        f->Set(kResolutionW, 600);
        // In kFixture colour 2 makes the Colour condition true, and ColorRules then hides option
        // 1. The hidden-option rows therefore need no settings of their own. The grey sample knows
        // the value 2 but does not list it.
        f->Set(kColor, 2);
    }
    // Writes the pairs in list order straight into the settings, without validation, so that tests
    // can store values the description refuses.
    void Apply(const Settings& settings) {
        for (const auto& [item, value] : settings) {
            f->Set(item, value);
        }
    }

    // Must stay above ctx, whose initialiser in the constructor reads it.
    std::unique_ptr<EvaluatorFixture> f;
    SettingContext* ctx;
};

// --- Check results --------------------------------------------------------------

TEST_F(ItemValidateTest, CheckResultsOverNodeTypes) {
    // The check field is the detailed answer and allowed is its reduction to yes or no: 1 and 0
    // pass through, 4 (excluded by a constraint) becomes 0, and 5 (hidden) becomes 1. A hidden
    // option thus still counts as an allowed value. For duplex type 3 the fixture names Mono in
    // both condition columns and the answer is 4, so exclusion is reported ahead of hiding.
    struct Case {
        const char* what;
        Desc desc;
        DWORD item;
        LONG_PTR value;
        Settings settings;
        INT check;   // StgCheckItemValue
        INT allowed; // StgIsItemValueAllowed
    } cases[] = {
        {"Boolean 0", Desc::kSample, kDuplexOn, 0, {}, 1, 1},
        {"Boolean 1", Desc::kSample, kDuplexOn, 1, {}, 1, 1},
        {"Boolean 2", Desc::kSample, kDuplexOn, 2, {}, 0, 0},
        {"Numeric at min", Desc::kSample, kCopies, 1, {}, 1, 1},
        {"Numeric at max", Desc::kSample, kCopies, 999, {}, 1, 1},
        {"Numeric below", Desc::kSample, kCopies, 0, {}, 0, 0},
        {"Numeric above", Desc::kSample, kCopies, 1000, {}, 0, 0},
        {"PickOne mapped", Desc::kSample, kOrientation, 2, {}, 1, 1},
        {"PickOne unmapped", Desc::kSample, kOrientation, 3, {}, 0, 0},
        {"PickOne map known, not listed", Desc::kSample, kColor, 2, {}, 0, 0},
        {"PickOne excluded", Desc::kSample, kResolutionW, 1200, {{kResolutionW, 1200}}, 4, 0},
        {"PickOne allowed", Desc::kSample, kResolutionW, 300, {}, 1, 1},
        {"PickPage listed", Desc::kSample, kPaper, 43, {}, 1, 1},
        {"PickPage not listed", Desc::kSample, kPaper, 4, {}, 0, 0},
        {"PickSlot allowed", Desc::kSample, kSource, 7, {}, 1, 1},
        {"PickSlot excluded (postcard)", Desc::kSample, kSource, 7, {{kPaper, 43}}, 4, 0},
        {"PickSlot bypass stays", Desc::kSample, kSource, 4, {{kPaper, 43}}, 1, 1},
        {"FontTbl any value", Desc::kSample, kTTFont, 77, {}, 1, 1},
        {"hidden option", Desc::kFixture, kColor, 1, {}, 5, 1},
        {"shown option", Desc::kFixture, kColor, 2, {}, 1, 1},
        {"type excluded, function on",
         Desc::kFixture,
         kDuplexType,
         3,
         {{kColor, 1}, {kDuplexOn, 1}},
         4,
         0},
        {"type excluded, function off", Desc::kFixture, kDuplexType, 3, {{kColor, 1}}, 1, 1},
        {"type hidden is not looked at",
         Desc::kFixture,
         kDuplexType,
         3,
         {{kColor, 1}, {kDuplexOn, 0}},
         1,
         1},
        {"String any value", Desc::kFixture, 115, 12345, {}, 1, 1},
        {"PickMany listed", Desc::kFixture, kOutputTray, 4, {}, 1, 1},
        {"PickMany not listed", Desc::kFixture, kOutputTray, 39, {}, 0, 0},
        {"unknown type", Desc::kFixture, kQuality, -77, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A rebuilt context keeps rows independent. Constraints look at the stored settings, not
        // just at the candidate: source 7 is allowed with the base paper 9 and excluded once paper
        // 43 is stored, so a leftover paper would change later answers.
        Use(c.desc);
        Apply(c.settings);
        // StgCheckItemValue wants the node from its caller, while StgIsItemValueAllowed finds it
        // by itself. The assertion ends the whole test when the node is missing, since the
        // remaining rows would rest on a wrong description.
        const ItemNode* node = DscFindEffectiveItemNode(ctx, c.item);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(StgCheckItemValue(f->Item(c.item), c.item, c.value, ctx, node), c.check);
        EXPECT_EQ(StgIsItemValueAllowed(c.item, c.value, ctx), c.allowed);
    }
}

// Separates the ways a check can end before any value is compared: an item without a symbol or
// record has no link, and an item whose symbol the loaded description does not contain has no
// node. Only past both does the answer depend on the value.
TEST_F(ItemValidateTest, LinkAndNodeResults) {
    Use(Desc::kSample);
    EXPECT_EQ(StgIsItemValueAllowed(kGammaC, 7, ctx), kValidateNoLink); // no SymbolNumber
    EXPECT_EQ(StgIsItemValueAllowed(1600, 7, ctx), kValidateNoLink);    // no record
    constexpr DWORD kSourceLength = 40; // a symbol, no node in the sample
    EXPECT_EQ(StgIsItemValueAllowed(kSourceLength, 1, ctx), kValidateNoNode);
    // Validation hands the same code back, which tells the caller that the description did not
    // govern the item.
    EXPECT_EQ(StgValidateItem(kSourceLength, 1, ctx), kValidateNoNode);
    // The sample's zoom: 20 to 400 percent.
    EXPECT_EQ(StgIsItemValueAllowed(kScaleH, 7, ctx), 0);
    EXPECT_EQ(StgIsItemValueAllowed(kScaleH, 150, ctx), 1);
    // The plain pair: an unknown-type node counts as none.
    Use(Desc::kFixture);
    EXPECT_EQ(StgIsItemValueAllowedPlain(kQuality, 600, ctx), kValidateNoNode);
    EXPECT_EQ(StgValidateItemPlain(kQuality, 600, ctx), kValidateNoNode);
    // The full check does find the unknown-type node and accepts the value, where the plain one
    // above answers that there is none.
    EXPECT_EQ(StgIsItemValueAllowed(kQuality, 600, ctx), 1);
    // The plain check refuses an excluded option and does not look at hidden.
    f->Set(kColor, 1);
    // Colour 1 makes Mono true, which excludes type 3. The duplex function is still off here, and
    // the full check would answer 1 in that state; the plain check does not consult the function
    // switch and refuses.
    EXPECT_EQ(StgCheckItemValuePlain(f->Item(kDuplexType), kDuplexType, 3, ctx), 0);
    EXPECT_EQ(StgIsItemValueAllowedPlain(kColor, 1, ctx), 1);
    // Turns the Colour condition on, which hides option 1. The full check reports this as 5, the
    // plain one simply as allowed.
    f->Set(kColor, 2);
    EXPECT_EQ(StgIsItemValueAllowedPlain(kColor, 1, ctx), 1); // hidden, allowed
}

// --- Validation and repairs -----------------------------------------------------

TEST_F(ItemValidateTest, ValidateRepairsByMergeFlags) {
    // The repair depends on why a value fails. kMergeKeepConstrained saves only excluded values,
    // so an unknown orientation 3 still goes to 1. kMergeClampScale moves a scale to the nearer
    // limit: 10 becomes 25 and 500 becomes 400, while without the flag 10 becomes the default 100.
    // Preset numbers have a rule of their own: 20 and -1 stay although the fixture lists only 0, 1
    // and 6, and -2 becomes 0, not the description's default 6.
    struct Case {
        const char* what;
        Desc desc;
        DWORD item;
        LONG_PTR stored;
        Settings settings;
        DWORD flags;
        LONG_PTR after;
    } cases[] = {
        {"allowed stays", Desc::kSample, kResolutionW, 300, {}, 0, 300},
        {"excluded reset to default", Desc::kSample, kResolutionW, 1200, {}, 0, 600},
        {"excluded kept by flag",
         Desc::kSample,
         kResolutionW,
         1200,
         {},
         kMergeKeepConstrained,
         1200},
        {"excluded, clamp flag resets",
         Desc::kSample,
         kResolutionW,
         1200,
         {},
         kMergeClampScale,
         600},
        {"refused is not kept by the keep flag",
         Desc::kSample,
         kOrientation,
         3,
         {},
         kMergeKeepConstrained,
         1},
        {"hidden stays", Desc::kFixture, kColor, 1, {}, 0, 1},
        {"duplex type excluded, reset",
         Desc::kFixture,
         kDuplexType,
         3,
         {{kColor, 1}, {kDuplexOn, 1}},
         0,
         2},
        {"duplex type excluded, kept",
         Desc::kFixture,
         kDuplexType,
         3,
         {{kColor, 1}, {kDuplexOn, 1}},
         kMergeKeepConstrained,
         3},
        {"scale below clamped", Desc::kFixture, kScaleH, 10, {}, kMergeClampScale, 25},
        {"scale above clamped", Desc::kFixture, kScaleH, 500, {}, kMergeClampScale, 400},
        {"scale below reset", Desc::kFixture, kScaleH, 10, {}, 0, 100},
        {"preset listed stays", Desc::kFixture, kPreset, 6, {}, 0, 6},
        {"preset 0-127 unchanged", Desc::kFixture, kPreset, 20, {}, 0, 20},
        {"preset -1 unchanged", Desc::kFixture, kPreset, -1, {}, 0, -1},
        {"preset -2 set to option 0", Desc::kFixture, kPreset, -2, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.desc);
        Apply(c.settings);
        // Stored after the row's settings and before the call, because validation repairs what is
        // stored; the value passed along is only judged.
        f->Set(c.item, c.stored);
        f->work.mergeFlags = c.flags;
        // The code is kValidateDone whether the value was kept, clamped or reset, so only the
        // stored value read back below shows which of them happened.
        EXPECT_EQ(StgValidateItem(c.item, c.stored, ctx), kValidateDone);
        EXPECT_EQ(f->Get(c.item), c.after);
    }
    f->work.mergeFlags = 0;
}

TEST_F(ItemValidateTest, ValidateNeverStoresTheValueItIsGiven) {
    Use(Desc::kSample);
    // Use has just written four settings. They are settled first so that the dirty check at the
    // end speaks for the validation alone.
    f->Settle();
    // Paper 43 is listed and passes, yet the stored 9 remains. A caller that wants a new value in
    // the settings has to write it itself before validating.
    EXPECT_EQ(StgValidateItem(kPaper, 43, ctx), kValidateDone);
    EXPECT_EQ(f->Get(kPaper), 9);
    EXPECT_EQ(f->work.settingsDirty, 0);
}

TEST_F(ItemValidateTest, ClampOrResetOutsideTheScaleItems) {
    Use(Desc::kFixture);
    // An in-range scale value that reaches the repair, and any other item,
    // take the description default.
    f->Set(kScaleH, 100);
    // Calls the repair directly with 150, which lies inside 25 to 400, so neither limit applies.
    // The result is the default 100, not the 150 passed in.
    StgClampOrResetItem(ctx, f->Item(kScaleH), kScaleH, 150);
    EXPECT_EQ(f->Get(kScaleH), 100);
    f->Set(kDuplexType, 3);
    // Duplex type is not a scale item, so no limit is considered for -5 and the stored 3 gives way
    // to the fixture's default, option 2.
    StgClampOrResetItem(ctx, f->Item(kDuplexType), kDuplexType, -5);
    EXPECT_EQ(f->Get(kDuplexType), 2);
}

TEST_F(ItemValidateTest, PlainValidationOfMappedListItems) {
    Use(Desc::kSample);
    // A mapped PickOne value the map does not know stays and is refused.
    f->Set(kOrientation, 3);
    // StgValidateItem resets this same value to 1. The plain version leaves it in place and
    // reports kValidateRefused, so its caller has to act on the answer.
    EXPECT_EQ(StgValidateItemPlain(kOrientation, 3, ctx), kValidateRefused);
    EXPECT_EQ(f->Get(kOrientation), 3);
    // One the map knows but the node does not list (colour on the grey
    // sample) stays and counts as done.
    f->Set(kColor, 2);
    EXPECT_EQ(StgValidateItemPlain(kColor, 2, ctx), kValidateDone);
    EXPECT_EQ(f->Get(kColor), 2);
    // An unmapped item is reset.
    f->Set(kCopies, 5000);
    // Copies run from 1 to 999 in the sample, so 5000 is out of range. The reset to 1 is reported
    // as done, like a value that needed no repair.
    EXPECT_EQ(StgValidateItemPlain(kCopies, 5000, ctx), kValidateDone);
    EXPECT_EQ(f->Get(kCopies), 1);
}

TEST_F(ItemValidateTest, NupTypeReconcilesTheNupKind) {
    // The type decides and the kind follows. With kind 1 and type 33, a kind 2 type, the kind
    // becomes 2 and the type stays. The move from kind 2 to kind 1 also rewrites the type from the
    // orientation: type 2 becomes 1 in portrait and 3 in landscape. Nothing changes while N-up is
    // off or when the current kind is unknown, such as 7.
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
    // Once is enough here: each row writes all four items the reconciliation reads, so nothing
    // from the row before can leak in.
    Use(Desc::kSample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply({{kNupKind, c.kind},
               {kNupType, c.type},
               {kOrientation, c.orientation},
               {kNupOn, c.nupOn}});
        // Validating the type item may also write the kind item, a side effect to keep in mind
        // when items are validated one after another.
        EXPECT_EQ(StgValidateItem(kNupType, c.type, ctx), kValidateDone);
        EXPECT_EQ(f->Get(kNupKind), c.kindAfter);
        EXPECT_EQ(f->Get(kNupType), c.typeAfter);
    }
}

TEST_F(ItemValidateTest, NupKindOfType) {
    // The groups have gaps, which the row for kind 0 probes: 4 follows 3, 35 falls between 34 and
    // 37, 131 follows 130, 165 follows 164 and 32772 follows 32771. Kind 0 means that the value
    // belongs to no N-up kind.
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
    // Shows who answers: the description when it has a node for the field, else a fixed rule.
    // Paper size has no such rule to accept it, so even 9 is refused without a node. Width matters
    // in the built-in rules: the source test looks at 16 bits, so 0x10001 counts as 1 and passes,
    // while the ICM method test compares the whole value and refuses it. Likewise 0xFFFF read as
    // 16 bits is -1, within the accepted negative qualities that end at -4.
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
        // Rows mix all three descriptions, so the context is rebuilt for each; ctx in the call
        // below is the new one.
        Use(c.desc);
        EXPECT_EQ(c.test(c.value, ctx), c.expected);
    }
}

TEST_F(ItemValidateTest, OrientationTestRepairsAStoredValue) {
    Use(Desc::kFixture);
    // No orientation node in the fixture: the built-in rule, nothing changed.
    f->Set(kOrientation, 7);
    EXPECT_EQ(StgIsOrientationValue(7, ctx), 0);
    EXPECT_EQ(f->Get(kOrientation), 7);
}

TEST_F(ItemValidateTest, SmallGetters) {
    Use(Desc::kNone);
    // Item 60 is the switch and item 118 the id. While the switch is 0 the getter answers -1 and
    // ignores the stored 5.
    Apply({{60, 0}, {118, 5}});
    EXPECT_EQ(StgGetWatermarkIdIfOn(ctx), -1);
    f->Set(60, 1);
    EXPECT_EQ(StgGetWatermarkIdIfOn(ctx), 5);
    // Same pattern with 176 as the switch and 179 as the quality. Both expected slots lie 32 below
    // the stored quality: 160 gives 128 and 33 gives 1, so slots count from zero.
    Apply({{176, 0}, {179, 160}});
    EXPECT_EQ(StgGetUserMacroSlot(ctx), -1);
    f->Set(176, 1);
    EXPECT_EQ(StgGetUserMacroSlot(ctx), 128); // a program's own quality, in its slot
    f->Set(179, 33);
    EXPECT_EQ(StgGetUserMacroSlot(ctx), 1); // the second place
    // Source paper 386 is a custom paper and yields slot 2. Output paper 9 is an ordinary one, for
    // which the answer is -1.
    Apply({{kPaper, 386}, {46, 9}});
    EXPECT_EQ(StgGetSourceCustomSlot(ctx), 2);
    EXPECT_EQ(StgGetOutputCustomSlot(ctx), -1);
}

// --- Built-in validators ----------------------------------------------------------------

TEST_F(ItemValidateTest, ValidatorTableShape) {
    // The ids the table must hold: 35 to 615 without a gap, 647 alone, and 679 to 696, which makes
    // 600 records.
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
        // Strictly ascending ids rule out duplicates. Since previous starts at 0, this also keeps
        // id 0 out of the records, leaving it free to mark the end of the table.
        EXPECT_GT(r.item, previous);
        previous = r.item;
        seen.insert(r.item);
        withValidator += r.validator != nullptr;
        // Compares addresses, so the lookup has to return the record inside the table itself and
        // not merely an equal one.
        EXPECT_EQ(StgFindValidatorRecord(r.item), &r);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(withValidator, 163);
    EXPECT_EQ(kValidatorCount, 163);
    // The end record stands at index kValidatorRecordCount, so the array is one longer than the
    // count. A loop may stop at item 0 instead of using the count.
    EXPECT_EQ(kValidatorTable[kValidatorRecordCount].item, 0u);
    // The records are packed: fields are read by value, never bound.
    const StgFallbackValidator last = kValidatorTable[kValidatorRecordCount].validator;
    EXPECT_EQ(last, nullptr);
    // 616 lies in the gap between 615 and 647, so the lookup must answer null and not a neighbour.
    EXPECT_EQ(StgFindValidatorRecord(616), nullptr);
    // The 4-byte item is followed directly by the 8-byte pointer, which puts the default at 12.
    // With natural alignment on a 64-bit platform the pointer would start at 8.
    EXPECT_EQ(offsetof(ValidatorRecord, validator), 4u);
    EXPECT_EQ(offsetof(ValidatorRecord, defaultValue), 12u);
}

// Each kind of validator: what it keeps in the keep mode and what it writes.
TEST_F(ItemValidateTest, FallbackValidatorsRangeAndDefault) {
    // Result 1 means the value was kept, 0 that it was not vouched for. A 0 does not prove a
    // change: item 93 already held its default, and item 118 has a validator without action. The
    // margin limit is 50 mm in dots, rounded down: 50 * 600 / 25.4 is 1181.1, so 1181 passes and
    // 1182 becomes 0; at 1200 dpi the limit is 2362. A bad resolution takes the print quality if
    // that is a valid one, so 300 is used, but 333 leads to the model's 600.
    struct Case {
        DWORD item;
        LONG_PTR value;
        INT mode;
        LONG_PTR after;
        INT result;
        Settings settings;
    } cases[] = {
        // extra-value list
        {kOutputTray, 129, kPassKeep, 129, 1, {}},
        {kOutputTray, 60, kPassKeep, 0, 0, {}},
        {kOutputTray, 129, kPassReset, 0, 0, {}},
        {36, 1, kPassKeep, 1, 1, {}},
        {36, 2, kPassKeep, 1, 0, {}},
        {137, 300, kPassKeep, 257, 0, {}},
        {93, 1, kPassKeep, 1, 0, {}}, // no list: the default in every mode
        // always default
        {61, 0, kPassKeep, 1, 0, {}},
        {kFoldingProgram, 2, kPassKeep, 0, 0, {}},
        {kFoldingProgram, 2, kPassReset, 0, 0, {}},
        {217, 0, kPassKeep, 1, 0, {}}, // a bit item: 64 sets the bit
        {611, 0, kPassReset, 1027, 0, {}},
        {233, 0, kPassKeep, 16, 0, {}}, // model slot 45
        // model code
        {35, 186, kPassKeep, 186, 1, {}},
        {35, 185, kPassKeep, 186, 0, {}},
        // preset number
        {kPreset, 127, kPassKeep, 127, 1, {}},
        {kPreset, -1, kPassKeep, -1, 1, {}},
        {kPreset, -2, kPassKeep, 0, 0, {}},
        // resolution: the print quality when it is one, else slot 38/39
        {kResolutionW, 1200, kPassKeep, 1200, 1, {}},
        {kResolutionW, 1201, kPassKeep, 300, 0, {{kQuality, 300}}},
        {kResolutionW, 1201, kPassKeep, 600, 0, {{kQuality, 333}}},
        {39, 300, kPassReset, 600, 0, {{kQuality, -3}}},
        // output paper
        {46, 118, kPassKeep, 118, 1, {}},
        {46, 1024, kPassKeep, 1024, 1, {}},
        {46, 200, kPassKeep, 1024, 0, {}},
        // scale 20 to 400
        {kScaleH, 20, kPassKeep, 20, 1, {}},
        {kScaleH, 400, kPassKeep, 400, 1, {}},
        {kScaleH, 19, kPassKeep, 100, 0, {}},
        {kScaleH, 401, kPassKeep, 100, 0, {}},
        // margin: 0 to 50 mm in dots of zdmDstResolutionW
        {98, 1181, kPassKeep, 1181, 1, {{kResolutionW, 600}}},
        {98, 1182, kPassKeep, 0, 0, {{kResolutionW, 600}}},
        {99, 2362, kPassKeep, 2362, 1, {{kResolutionW, 1200}}},
        // font point 6 to 100
        {116, 6, kPassKeep, 6, 1, {}},
        {116, 5, kPassKeep, 10, 0, {}},
        // tray: 1 to 15 or a listed source
        {123, 15, kPassKeep, 15, 1, {}},
        {125, 16, kPassKeep, 7, 0, {}},
        {127, 260, kPassKeep, 260, 1, {}},
        // colour adjustment -50 to 50
        {138, -50, kPassKeep, -50, 1, {}},
        {143, 51, kPassKeep, 0, 0, {}},
        // language: a code of the language table, else slot 40/41
        {169, 2, kPassKeep, 2, 1, {}},
        {170, 200, kPassKeep, 1, 0, {}},
        // display unit and print area: listed, else slot 42/44
        {171, 0, kPassKeep, 0, 1, {}},
        {171, 5, kPassKeep, 1, 0, {}},
        {173, 5, kPassKeep, 5, 1, {}},
        {173, 6, kPassKeep, 0, 0, {}},
        // gamma 1 to 9
        {kGammaC, 7, kPassKeep, 7, 1, {}},
        {kGammaC, 7, kPassReset, 5, 0, {}},
        {kGammaC, 12, kPassKeep, 5, 0, {}},
        // separation cycle 1 to 99
        {411, 99, kPassKeep, 99, 1, {}},
        {411, 0, kPassKeep, 1, 0, {}},
        // no check: kept in every mode
        {172, 0x44, kPassReset, 0x44, 1, {}},
        // no action
        {118, 77, kPassReset, 77, 0, {}},
    };
    // One context serves all rows, so settings applied by a row stay in force for the later ones.
    // Rows that depend on the resolution or print quality therefore set it themselves.
    Use(Desc::kNone);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "item " << c.item << " value " << c.value << " mode " << c.mode);
        Apply(c.settings);
        f->Set(c.item, c.value);
        const ValidatorRecord* r = StgFindValidatorRecord(c.item);
        ASSERT_NE(r, nullptr);
        // Copied into locals first, because the gtest macros take their arguments by reference.
        const StgFallbackValidator validator = r->validator;
        const INT defaultValue = r->defaultValue;
        ASSERT_NE(validator, nullptr);
        ItemRecord* record = f->Item(c.item);
        // Reads the value back from the record, so the validator gets what is really stored in the
        // item's own width and sign, not the literal of the row.
        const LONG_PTR value = StgReadRaw(ctx, record);
        EXPECT_EQ(validator(c.item, value, record, defaultValue, c.mode, ctx), c.result);
        EXPECT_EQ(f->Get(c.item), c.after);
    }
}

// --- The pass ---------------------------------------------------------------------------

TEST_F(ItemValidateTest, PassValidatesLinkedItemsAndFallsBackForTheOthers) {
    // Both modes run over the same start values. Only an item without a link whose value is in
    // range can tell them apart, here kGammaC with 7.
    for (INT mode : {kPassKeep, kPassReset}) {
        SCOPED_TRACE(mode);
        Use(Desc::kSample);
        Apply({{kResolutionW, 1234}, // refused by the description: its default
               {kScaleH, 77},        // linked, no node: untouched
               {kGammaC, 7},         // no link: its validator
               {400, 12},
               {kFoldingProgram, 2},
               {kOrientation, 3}}); // public items are not in the pass
        SettingsBlock* own = ctx->settings;
        // A null block stands for the context's own settings.
        StgValidateAllItems(nullptr, ctx, mode);
        EXPECT_EQ(ctx->settings, own);
        // The description's repair applies in both modes, since the mode only steers the built-in
        // validators.
        EXPECT_EQ(f->Get(kResolutionW), 600);
        // 77 lies inside the 20 to 400 percent that the sample accepts for this item, so there is
        // nothing to repair.
        EXPECT_EQ(f->Get(kScaleH), 77);
        // 7 is within 1 to 9, so the keep mode leaves it and the reset mode writes the default 5.
        // Item 400 below holds 12 and ends at 5 either way.
        EXPECT_EQ(f->Get(kGammaC), mode == kPassKeep ? 7 : 5);
        EXPECT_EQ(f->Get(400), 5);
        EXPECT_EQ(f->Get(kFoldingProgram), 0);
        // StgValidateItem would have reset orientation 3 to 1. That 3 survives proves the pass did
        // not visit the item.
        EXPECT_EQ(f->Get(kOrientation), 3);
    }
}

TEST_F(ItemValidateTest, PassRunsOnTheGivenBlock) {
    Use(Desc::kSample);
    // Copied before kGammaC is set to 12, so the two blocks differ in that item and a pass over
    // the wrong one would show.
    auto other = std::make_unique<SettingsBlock>(f->block);
    f->Set(kGammaC, 12);
    SettingsBlock* own = ctx->settings;
    StgValidateAllItems(other.get(), ctx, kPassKeep);
    // The pass works on the other block but has to leave the context pointing at its own when it
    // returns.
    EXPECT_EQ(ctx->settings, own);
    EXPECT_EQ(f->Get(kGammaC), 12); // the context's own block is not touched
    // Get reads through the context, so the pointer is switched for one look at the other block.
    // It is put back below because that block is freed at the end of the test, before the fixture
    // is torn down.
    ctx->settings = other.get();
    EXPECT_EQ(f->Get(kGammaC), 5);
    ctx->settings = own;
}

// --- The table's generator ------------------------------------------------------------------

TEST(ValidatorGenerator, RefusesBadRowsWithFileAndLine) {
    const std::string source = ZELP_SOURCE_DIR;
    // The process id in the name keeps test processes that run side by side out of each other's
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-validators-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The setting records, with the names their symbols columns may give.
    for (const char* file : {"items.tsv", "symbols.tsv"}) {
        // The generator checks ids and names against the real setting records, so the expected
        // messages follow that data. Overwriting lets the test run in a directory left behind by
        // an aborted run, where a plain copy would throw.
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
        // The stream is a temporary that dies at the end of this statement, so the file is flushed
        // and closed before the generator opens it. Opening it also truncates the rows of the
        // previous case.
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
