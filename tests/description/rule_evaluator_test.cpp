// The rule evaluator: hand-built code (truth tables, unsigned comparisons,
// reuse of the last item, early exits, refused code), the hooks of the
// item words, and the constraint, hidden, third, Alert, Transact and
// AlertAction rules of the sample description and of small fixtures.
#include "description/host_library.h"
#include "description/rule_compiler.h"
#include "settings/vocab_lookup.h"
#include "tests/description/evaluator_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace rule_evaluator_test {

namespace {

using zelp::test::EvaluatorFixture;

RuleWord I(WORD id) {
    return {kRuleWordItem, id};
}
RuleWord I(SettingItem item) {
    return I(static_cast<WORD>(ItemId(item)));
}
RuleWord C(WORD value) {
    return {kRuleWordConstant, value};
}
RuleWord Op(WORD op) {
    return {kRuleWordOperator, op};
}
const RuleWord kEnd{kRuleWordOperator, kRuleOpEnd};

// Items of the hand-built code: two 32-bit items without value maps, a
// text item and an id without an item.
constexpr SettingItem kItemA = SettingItem::wdmFreeSizeWidth;
constexpr SettingItem kItemB = SettingItem::wdmFreeSizeLength;
constexpr SettingItem kTextItem = SettingItem::wdmFreeSizeName;
constexpr WORD kNoSuchItem = 2000;
constexpr WORD kCondition1 = 723;
constexpr WORD kCondition2 = 724;

// Built-in conditions answered from a table, counting the reads.
std::map<DWORD, DWORD> gConditions;
std::map<DWORD, int> gConditionReads;
DWORD FakeCondition(SettingContext*, DWORD id) {
    ++gConditionReads[id];
    return gConditions[id];
}

class RuleEvaluator : public ::testing::Test {
  protected:
    RuleEvaluator() : f(std::make_unique<EvaluatorFixture>()), ctx(&f->ctx) {
        gConditions.clear();
        gConditionReads.clear();
        DscRuleEvaluatorHooks().conditionValue = FakeCondition;
        DscSetHostLibrary(kDscHostInterface);
        DscSetFocusHandler(nullptr);
    }
    ~RuleEvaluator() override {
        DscRuleEvaluatorHooks() = DscEvalHooks{};
        DscSetHostLibrary(kDscHostInterface);
        DscSetFocusHandler(nullptr);
    }

    DWORD Eval(std::vector<RuleWord> code) { return DscEvalRuleCode(code.data(), ctx); }

    WORD Symbol(const char* name) {
        const SymbolRecord* s = StgFindSymbolByName(name);
        return s != nullptr ? SymbolNumber(s->number) : 0;
    }
    const ExclusiveRecord* Exclusive(const char* name) {
        return DscFindExclusiveRecord(Symbol(name), ctx);
    }

    std::unique_ptr<EvaluatorFixture> f;
    SettingContext* ctx;
};

TEST_F(RuleEvaluator, TruthTableOfTheOperators) {
    f->Set(kItemA, 5);
    f->Set(kItemB, 0xFFFFFFFF);
    struct Case {
        const char* what;
        std::vector<RuleWord> code;
        DWORD expected;
    } cases[] = {
        {"constant", {C(7), kEnd}, 7},
        {"item value", {I(kItemB), kEnd}, 0xFFFFFFFF},
        {"== true", {C(3), C(3), Op(kRuleOpEqual), kEnd}, 1},
        {"== false", {C(3), C(4), Op(kRuleOpEqual), kEnd}, 0},
        {"!= true", {C(3), C(4), Op(kRuleOpNotEqual), kEnd}, 1},
        {"!= false", {I(kItemA), C(5), Op(kRuleOpNotEqual), kEnd}, 0},
        // Unsigned: 0xFFFFFFFF is the largest value, not -1.
        {"> unsigned", {I(kItemB), C(5), Op(kRuleOpGreater), kEnd}, 1},
        {"< unsigned", {I(kItemB), C(5), Op(kRuleOpLess), kEnd}, 0},
        {"< right", {C(5), I(kItemB), Op(kRuleOpLess), kEnd}, 1},
        {">= equal", {I(kItemA), C(5), Op(kRuleOpGreaterEqual), kEnd}, 1},
        {">= less", {C(4), I(kItemA), Op(kRuleOpGreaterEqual), kEnd}, 0},
        {"<= equal", {I(kItemA), C(5), Op(kRuleOpLessEqual), kEnd}, 1},
        {"<= greater", {C(6), I(kItemA), Op(kRuleOpLessEqual), kEnd}, 0},
        {"&& 0 1", {C(0), C(7), Op(kRuleOpAnd), kEnd}, 0},
        {"&& 1 0", {C(2), C(0), Op(kRuleOpAnd), kEnd}, 0},
        {"&& 1 1", {C(2), C(7), Op(kRuleOpAnd), kEnd}, 1},
        {"|| 0 0", {C(0), C(0), Op(kRuleOpOr), kEnd}, 0},
        {"|| 0 1", {C(0), C(9), Op(kRuleOpOr), kEnd}, 1},
        {"|| 1 0", {I(kItemB), C(0), Op(kRuleOpOr), kEnd}, 1},
        {"! 0", {C(0), Op(kRuleOpNot), kEnd}, 1},
        {"! 7", {C(7), Op(kRuleOpNot), kEnd}, 0},
        {"!!", {I(kItemA), Op(kRuleOpNot), Op(kRuleOpNot), kEnd}, 1},
        // (A == 5) && (B > 1): the grouping of "(A == 5) && (B > 1)".
        {"grouped",
         {I(kItemA), C(5), Op(kRuleOpEqual), I(kItemB), C(1), Op(kRuleOpGreater), Op(kRuleOpAnd),
          kEnd},
         1},
        // ((A == 5) && B) == 0, as "A == 5 && B == 0" reads left to right.
        {"left to right",
         {I(kItemA), C(5), Op(kRuleOpEqual), I(kItemB), Op(kRuleOpAnd), C(0), Op(kRuleOpEqual),
          kEnd},
         0},
        // Unknown kinds and operator numbers are skipped.
        {"skipped words",
         {RuleWord{9, 1}, C(3), RuleWord{0, 0}, Op(11), C(3), Op(kRuleOpEqual), kEnd},
         1},
        {"unknown item", {C(1), I(kNoSuchItem), Op(kRuleOpOr), kEnd}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(c.code), c.expected) << c.what;
        EXPECT_EQ(DscEvalDepth(ctx), 0) << c.what;
    }
    EXPECT_EQ(DscEvalRuleCode(nullptr, ctx), 0u);
}

TEST_F(RuleEvaluator, MalformedCodeIsRefusedBeforeAnyWordRuns) {
    gConditions[kCondition1] = 1;
    struct Case {
        const char* what;
        std::vector<RuleWord> code;
    } cases[] = {
        {"operator without operands", {I(kCondition1), Op(kRuleOpEqual), kEnd}},
        {"not without operand", {Op(kRuleOpNot), I(kCondition1), kEnd}},
        {"two values at the end", {I(kCondition1), C(1), kEnd}},
        {"nothing at the end", {kEnd}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(c.code), 0u) << c.what;
        EXPECT_EQ(DscEvalDepth(ctx), 0) << c.what;
    }
    EXPECT_EQ(gConditionReads[kCondition1], 0);

    // 128 stacked values are too many; 127 are allowed.
    std::vector<RuleWord> deep(127, C(1));
    for (int i = 0; i < 126; ++i)
        deep.push_back(Op(kRuleOpAnd));
    deep.push_back(kEnd);
    EXPECT_EQ(Eval(deep), 1u);
    std::vector<RuleWord> tooDeep(128, C(1));
    for (int i = 0; i < 127; ++i)
        tooDeep.push_back(Op(kRuleOpAnd));
    tooDeep.push_back(kEnd);
    EXPECT_EQ(Eval(tooDeep), 0u);

    // Code without an end word is not read beyond the longest code.
    std::vector<RuleWord> endless(kDscMaxCodeWords + 8, RuleWord{9, 0});
    EXPECT_EQ(Eval(endless), 0u);
    EXPECT_EQ(DscEvalDepth(ctx), 0);
}

TEST_F(RuleEvaluator, ItemWordsReuseOnlyTheLastItemAndAllRun) {
    gConditions = {{kCondition1, 0}, {kCondition2, 1}};
    // A A ==: one read.
    EXPECT_EQ(Eval({I(kCondition1), I(kCondition1), Op(kRuleOpEqual), kEnd}), 1u);
    EXPECT_EQ(gConditionReads[kCondition1], 1);
    // A B && with A = 0: B is read all the same; then A B A reads A twice.
    gConditionReads.clear();
    EXPECT_EQ(Eval({I(kCondition1), I(kCondition2), Op(kRuleOpAnd), kEnd}), 0u);
    EXPECT_EQ(gConditionReads[kCondition2], 1);
    gConditionReads.clear();
    EXPECT_EQ(
        Eval({I(kCondition1), I(kCondition2), Op(kRuleOpOr), I(kCondition1), Op(kRuleOpAnd), kEnd}),
        0u);
    EXPECT_EQ(gConditionReads[kCondition1], 2);
    // The kept value lives for one evaluation only.
    gConditionReads.clear();
    Eval({I(kCondition1), kEnd});
    Eval({I(kCondition1), kEnd});
    EXPECT_EQ(gConditionReads[kCondition1], 2);
    // ! leaves the depth as it found it.
    EXPECT_EQ(Eval({I(kCondition1), Op(kRuleOpNot), kEnd}), 1u);
    EXPECT_EQ(DscEvalDepth(ctx), 0);
}

TEST_F(RuleEvaluator, HooksAndTextItems) {
    // Module condition 1403: copies below the separation-sheet cycle.
    f->Set(SettingItem::dmCopies, 2);
    f->Set(SettingItem::zdmSeparationSheetCycle, 5);
    EXPECT_EQ(Eval({I(SettingItem::wdmJudgeHookUcf90), kEnd}), 1u);
    f->Set(SettingItem::dmCopies, 6);
    EXPECT_EQ(Eval({I(SettingItem::wdmJudgeHookUcf90), kEnd}), 0u);

    // Core hook 1419 (preview print) and its five inputs.
    struct Case {
        LONG_PTR front, api, stack, preview, installed;
        DWORD expected;
    } cases[] = {
        {0x100, 0, 0, 1, 1, 1},   {0x100, 0, 1, 1, 1, 0}, {0x0FF, 0, 0, 1, 1, 0},
        {0x100, 1, 0, 1, 1, 0},   {0x100, 0, 0, 0, 1, 0}, {0x100, 0, 0, 1, 0, 0},
        {0x10100, 0, 2, 1, 1, 1}, // 348 read as 16 bits; 704 only bit 0
    };
    for (const Case& c : cases) {
        f->Set(SettingItem::zdmFrontFunc, c.front);
        f->Set(SettingItem::zdmAPIUseFlag, c.api);
        f->Set(SettingItem::ZPD_zdmWorkStack, c.stack);
        f->Set(SettingItem::zdmPreviewPrint, c.preview);
        f->Set(SettingItem::ZPD_zdmMGInstalled, c.installed);
        EXPECT_EQ(Eval({I(SettingItem::wdmJudgeHookCore00), kEnd}), c.expected)
            << c.front << " " << c.stack;
        EXPECT_EQ(DscEvalCoreHook(ctx, 1419), c.expected);
    }
    EXPECT_EQ(Eval({I(SettingItem::wdmJudgeHookCore01), kEnd}), 0u);

    // A text item counts its characters.
    StgSetItemText(ctx, f->Item(kTextItem), u"Hello");
    EXPECT_EQ(Eval({I(kTextItem), C(5), Op(kRuleOpEqual), kEnd}), 1u);
    StgSetItemText(ctx, f->Item(kTextItem), u"");
    EXPECT_EQ(Eval({I(kTextItem), kEnd}), 0u);

    // Built-in conditions reach the dispatcher (through the test hook here).
    gConditions[800] = 0x12345;
    EXPECT_EQ(Eval({I(SettingItem::ZPD_Fin100PunchSupportSize), kEnd}), 0x12345u);
}

// A description of the fixture rules, on the system vocabulary.
const char* kRulesFixture = R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
*Judge 1=Many: (ZPD_IDC_PRESET_EDIT_COPIES > 10)
*Judge 2=ManyCollated: (Many && (ZPD_dmCollate == 1))
*Judge 3=Check: (ZPD_ResolutionOverCheck == 1)
*Judge 4=Orient: (ZPD_PrintPaperOrient == 1)
*Judge 5=Tray: (ZPD_SameSizeTray1 == 1)
*Action 1=Five: { {ZPD_IDC_PRESET_EDIT_COPIES 5} }
*Action 2=Seven: { {ZPD_IDC_PRESET_EDIT_COPIES 7} }
*Action 3=ToFinish: { {ZPD_IDD_FINISH 1} }
*Action 4=Builtin: { {ZPD_BuiltInFunc 2} }
*Action 5=Collate: { {ZPD_dmCollate 1} }
*Transact 1=Shared: { {Check Five} {Check Seven} }
*Transact 2=Always: { {NULL Collate} }
*Transact 3=PageStop: { {NULL Five} {NULL ToFinish} {NULL Seven} }
*Transact 4=Raise: { {NULL Builtin} }
*Transact 5=SeesEarlier: { {NULL Seven} {Many Five} }
*Alert 1=Three: { {Check ZPD_DuplexOnMessage MB_ICONSTOP MB_OK AlertAtOnce NULL}
    {Orient ZPD_NupOnMessage MB_ICONSTOP MB_OK AlertAtOnce NULL}
    {Tray ZPD_StaplePunchOffMessage MB_ICONSTOP MB_OK AlertAtOnce NULL}
    {NULL ZPD_ResolutionSizeOverMessage MB_ICONSTOP MB_OK AlertAtOnce NULL} }
*Exclusive: {
    {ZPD_IDC_PRESET_EDIT_COPIES ManyCollated Many NULL Three Shared NULL Judge9}
    {ZPD_OptionDuplex NULL NULL NULL NULL Always NULL NULL}
    {ZPD_OptionPunchUnit NULL NULL NULL NULL PageStop NULL NULL}
    {ZPD_OptionLCT1 NULL NULL NULL NULL Raise NULL NULL}
    {ZPD_dmCollate NULL NULL NULL NULL SeesEarlier NULL NULL}
}
)";

TEST_F(RuleEvaluator, JudgesThatNameEarlierJudgesAndItemRules) {
    ASSERT_TRUE(f->Load(kRulesFixture));
    const ExclusiveRecord* copies = Exclusive("ZPD_IDC_PRESET_EDIT_COPIES");
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(DscFindExclusiveRecord(Symbol("ZPD_RADIOLIST_1"), ctx), nullptr);
    struct Case {
        LONG_PTR copies, collate;
        DWORD constraint, hidden;
    } cases[] = {{1, 1, 0, 0}, {11, 0, 0, 1}, {11, 1, 1, 1}, {10, 1, 0, 0}};
    for (const Case& c : cases) {
        f->Set(SettingItem::dmCopies, c.copies);
        f->Set(SettingItem::dmCollate, c.collate);
        EXPECT_EQ(DscEvalConstraint(copies, 0, ctx), c.constraint) << c.copies << c.collate;
        EXPECT_EQ(DscEvalHiddenCondition(copies, 0, ctx), c.hidden) << c.copies;
        EXPECT_EQ(DscIsOptionExcluded(f->Node(12), 0, ctx), c.constraint);
        EXPECT_EQ(DscIsOptionHidden(f->Node(12), 0, ctx), c.hidden);
    }
    // A third Judge that names no defined Judge is none.
    EXPECT_FALSE(DscExclusiveHasThirdCode(copies));
    EXPECT_EQ(DscEvalThirdCondition(copies, 0, ctx), 0u);
    // An option without an option rule is never excluded, hidden or locked.
    EXPECT_EQ(DscFindOptionRule(copies, 5), nullptr);
    EXPECT_EQ(DscEvalConstraint(copies, 5, ctx), 0u);
    // No record, no node.
    EXPECT_EQ(DscEvalConstraint(nullptr, 0, ctx), 0u);
    EXPECT_EQ(DscIsOptionHidden(nullptr, 0, ctx), 0u);
    EXPECT_EQ(DscIsOptionThirdCondition(nullptr, 0, ctx), 0u);
}

TEST_F(RuleEvaluator, TransactsApplyInOrderAndSkipASharedFalseJudge) {
    ASSERT_TRUE(f->Load(kRulesFixture));
    const WORD copies = Symbol("ZPD_IDC_PRESET_EDIT_COPIES");

    // Shared Judge false: evaluated once, the second entry skipped.
    f->Set(SettingItem::dmCopies, 1);
    gConditions[835] = 0;
    EXPECT_EQ(DscRunTransactsBySeq(copies, 0, ctx), 0u);
    EXPECT_EQ(gConditionReads[835], 1);
    EXPECT_EQ(f->Get(SettingItem::dmCopies), 1);
    // Shared Judge true: evaluated again for the second entry; both apply.
    gConditionReads.clear();
    gConditions[835] = 1;
    EXPECT_EQ(DscRunNodeTransacts(f->Node(12), ctx), 0u);
    EXPECT_EQ(gConditionReads[835], 2);
    EXPECT_EQ(f->Get(SettingItem::dmCopies), 7);

    // An entry without Judge always applies.
    f->Set(SettingItem::dmCollate, 0);
    EXPECT_EQ(DscRunTransactsBySeq(Symbol("ZPD_OptionDuplex"), 0, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::dmCollate), 1);

    // A page Action returns its page after the Actions before it and
    // before any later entry.
    f->Set(SettingItem::dmCopies, 1);
    const PageRecord* finish = StgFindPageByName(StgStaticPages(), "ZPD_IDD_FINISH");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(DscRunTransactsBySeq(Symbol("ZPD_OptionPunchUnit"), 0, ctx), finish->pageId);
    EXPECT_EQ(f->Get(SettingItem::dmCopies), 5);

    // Each entry sees the values set by the ones before it.
    f->Set(SettingItem::dmCopies, 20);
    DscRunTransactsBySeq(Symbol("ZPD_dmCollate"), 0, ctx);
    EXPECT_EQ(f->Get(SettingItem::dmCopies), 7); // 7 is not "many": the second entry does not apply

    // Unknown symbols and lists: 0.
    EXPECT_EQ(DscRunTransactsBySeq(Symbol("ZPD_RADIOLIST_1"), 0, ctx), 0u);
    EXPECT_EQ(DscRunTransactList(nullptr, ctx), 0u);
    EXPECT_EQ(DscRunNodeTransacts(nullptr, ctx), 0u);
}

TEST_F(RuleEvaluator, BuiltInFunctionActionsByLibrary) {
    ASSERT_TRUE(f->Load(kRulesFixture));
    const WORD raise = Symbol("ZPD_OptionLCT1");
    // The interface raises code 2, which sets the pending change flag.
    f->Settle();
    DscRunTransactsBySeq(raise, 0, ctx);
    EXPECT_EQ(f->Get(SettingItem::wdmBuiltInFunc), 0);
    EXPECT_EQ(StgGetChangeFlags(ctx) & 0x10000000u, 0x10000000u);
    // The graphics and constraint libraries store the value.
    for (DscHostLibrary host : {kDscHostGraphics, kDscHostConstraint}) {
        f->Settle();
        f->Set(SettingItem::wdmBuiltInFunc, 0);
        DscSetHostLibrary(host);
        DscRunTransactsBySeq(raise, 0, ctx);
        EXPECT_EQ(f->Get(SettingItem::wdmBuiltInFunc), 2);
        EXPECT_EQ(StgGetChangeFlags(ctx) & 0x10000000u, 0u);
    }
}

TEST_F(RuleEvaluator, AlertsGiveTheFirstTrueEntry) {
    ASSERT_TRUE(f->Load(kRulesFixture));
    const AlertRecord* alerts = DscGetNodeAlerts(f->Node(12));
    ASSERT_NE(alerts, nullptr);
    // The messages of the four entries, as the image holds them.
    std::vector<WORD> ids;
    for (DscAlertView a{reinterpret_cast<const BYTE*>(alerts)}; a; a = a.next())
        ids.push_back(a.message());
    ASSERT_EQ(ids.size(), 4u);

    gConditions = {{835, 0}, {819, 0}, {821, 1}};
    EXPECT_EQ(DscGetItemAlertMessage(f->Node(12), ctx), ids[2]);
    const AlertRecord* third = DscFindTrueAlertEntry(alerts, ctx);
    EXPECT_EQ(DscAlertView{reinterpret_cast<const BYTE*>(third)}.message(), ids[2]);
    gConditions[819] = 1;
    EXPECT_EQ(DscFindAlertMessage(alerts, ctx), ids[1]);
    gConditions = {};
    EXPECT_EQ(DscFindAlertMessage(alerts, ctx), 0u); // an entry without Judge never holds
    EXPECT_EQ(DscFindAlertMessage(nullptr, ctx), 0u);
    EXPECT_EQ(DscGetItemAlertMessage(nullptr, ctx), 0u);
    EXPECT_EQ(DscFindTrueAlertEntry(nullptr, ctx), nullptr);
}

// The sample description: its Exclusive rules against the settings.
class SampleRules : public RuleEvaluator {
  protected:
    void SetUp() override {
        ASSERT_TRUE(f->Load(zelp::test::SampleDescriptionText()));
        f->Set(SettingItem::dmPaperSize, 9);               // A4
        f->Set(SettingItem::dmDefaultSource, 7);           // automatic source
        f->Set(SettingItem::zdmDstResolutionW, 600);       // 600 dpi
        f->Set(SettingItem::zdmMediaType, 1);              // plain paper
        f->Set(SettingItem::zdmSourceOptionTypeDuplex, 1); // duplex unit installed
        f->Set(SettingItem::zdmOutputOptionTypePunch, 1);  // punch unit installed
        f->Set(SettingItem::zdmFuncSelectDuplex, 0);       // duplex off
        f->Set(SettingItem::zdmFuncSelectStaple, 0);       // staple off
        f->Set(SettingItem::zdmFuncSelectPunch, 0);        // punch off
        gConditions[835] = 1;                              // the page fits at the chosen resolution
        f->Settle();
    }
    static constexpr WORD kPostcard = 13481; // option values
    static constexpr WORD kBypass = 4;
    static constexpr WORD kTray1 = 2;
    static constexpr WORD k1200 = 87;
    static constexpr WORD kTransparency = 13;
};

TEST_F(SampleRules, ConstraintsHiddenAndThirdConditions) {
    const ItemNode* source = f->Node(13);
    const ItemNode* paper = f->Node(8);
    // Trays other than the bypass are excluded for postcards and
    // transparencies; the bypass has no rule.
    EXPECT_EQ(DscIsOptionExcluded(source, kTray1, ctx), 0u);
    f->SetOption(SettingItem::dmPaperSize, kPostcard);
    EXPECT_NE(DscIsOptionExcluded(source, kTray1, ctx), 0u);
    EXPECT_EQ(DscIsOptionExcluded(source, kBypass, ctx), 0u);
    f->Set(SettingItem::dmPaperSize, 9);
    f->SetOption(SettingItem::zdmMediaType, kTransparency);
    EXPECT_NE(DscIsOptionExcluded(source, kTray1, ctx), 0u);

    // 1200 dpi is excluded while the page does not fit at it (condition
    // 835 is 0).
    const ItemNode* resolution = f->Node(38);
    f->Set(SettingItem::zdmDstResolutionW, 1200);
    EXPECT_EQ(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    gConditions[835] = 0;
    EXPECT_NE(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    EXPECT_EQ(DscIsOptionExcluded(resolution, 86, ctx), 0u);

    // Duplex is excluded without the duplex unit; the punch is excluded and
    // hidden without the punch unit, and so are its types.
    f->Set(SettingItem::zdmMediaType, 1);
    EXPECT_EQ(DscIsOptionExcluded(f->Node(58), 0, ctx), 0u);
    f->Set(SettingItem::zdmSourceOptionTypeDuplex, 0);
    EXPECT_NE(DscIsOptionExcluded(f->Node(58), 0, ctx), 0u);
    f->Set(SettingItem::zdmOutputOptionTypePunch, 0);
    EXPECT_NE(DscIsOptionExcluded(f->Node(62), 0, ctx), 0u);
    EXPECT_NE(DscIsOptionHidden(f->Node(62), 0, ctx), 0u);
    EXPECT_NE(DscIsOptionHidden(f->Node(120), 6396, ctx), 0u);
    EXPECT_EQ(DscIsOptionExcluded(f->Node(120), 6396, ctx), 0u);
    EXPECT_NE(DscIsOptionExcluded(f->Node(120), 6943, ctx), 0u);

    // Third conditions: the postcard option of the paper (not condition
    // 821) and the punch type's item-level Judge (condition 819).
    const ExclusiveRecord* paperRules = DscGetNodeExclusive(paper);
    ASSERT_NE(paperRules, nullptr);
    EXPECT_TRUE(DscOptionRuleHasThirdCode(DscFindOptionRule(paperRules, kPostcard)));
    EXPECT_FALSE(DscOptionRuleHasThirdCode(DscFindOptionRule(paperRules, 40)));
    EXPECT_EQ(DscFindOptionRule(paperRules, 41), nullptr);
    EXPECT_EQ(DscIsOptionThirdCondition(paper, kPostcard, ctx), 1u);
    gConditions[821] = 1;
    EXPECT_EQ(DscIsOptionThirdCondition(paper, kPostcard, ctx), 0u);
    EXPECT_TRUE(DscExclusiveHasThirdCode(DscGetNodeExclusive(f->Node(120))));
    EXPECT_EQ(DscIsOptionThirdCondition(f->Node(120), 0, ctx), 0u);
    gConditions[819] = 1;
    EXPECT_EQ(DscIsOptionThirdCondition(f->Node(120), 0, ctx), 1u);
    EXPECT_EQ(DscEvalDepth(ctx), 0);
}

TEST_F(SampleRules, TransactsOfThePaperSeeEachOther) {
    // A postcard from tray 1 with duplex and finishing: the source becomes
    // the bypass, duplex goes off, staple and punch go off.
    f->SetOption(SettingItem::dmPaperSize, kPostcard);
    f->SetOption(SettingItem::dmDefaultSource, kTray1);
    f->Set(SettingItem::zdmFuncSelectDuplex, 1);
    f->Set(SettingItem::zdmFuncSelectStaple, 1);
    f->Set(SettingItem::zdmFuncSelectPunch, 1);
    EXPECT_EQ(DscRunNodeTransacts(f->Node(8), ctx), 0u);
    EXPECT_EQ(f->Option(SettingItem::dmDefaultSource), kBypass);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectDuplex), 0);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectStaple), 0);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectPunch), 0);
    // Nothing to do for A4.
    f->Set(SettingItem::dmPaperSize, 9);
    f->SetOption(SettingItem::dmDefaultSource, kTray1);
    f->Set(SettingItem::zdmFuncSelectDuplex, 1);
    EXPECT_EQ(DscRunNodeTransacts(f->Node(8), ctx), 0u);
    EXPECT_EQ(f->Option(SettingItem::dmDefaultSource), kTray1);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectDuplex), 1);
    // A Transact whose Action sets the default of the resolution.
    f->Set(SettingItem::zdmDstResolutionW, 1200);
    gConditions[835] = 0;
    DscRunNodeTransacts(f->Node(38), ctx);
    EXPECT_EQ(f->Option(SettingItem::zdmDstResolutionW), 86);
}

HWND gFocusWindow = nullptr;
WORD gFocusControl = 0;
int gFocusCalls = 0;
BOOL RecordFocus(HWND window, WORD control) {
    gFocusWindow = window;
    gFocusControl = control;
    ++gFocusCalls;
    return TRUE;
}

TEST_F(SampleRules, AlertActionsRunTheButtonsTransactsAndMoveTheFocus) {
    // Duplex on a postcard: the duplex item's Alert holds.
    f->SetOption(SettingItem::dmPaperSize, kPostcard);
    f->Set(SettingItem::zdmFuncSelectDuplex, 1);
    const ItemNode* duplex = f->Node(58);
    const MessageRecord* duplexMessage = StgFindMessageByName("ZPD_DuplexOnMessage");
    ASSERT_NE(duplexMessage, nullptr);
    EXPECT_EQ(DscGetItemAlertMessage(duplex, ctx), MessageNumber(duplexMessage->message));
    const AlertRecord* alert = DscFindTrueAlertEntry(DscGetNodeAlerts(duplex), ctx);
    ASSERT_NE(alert, nullptr);
    const DscAlertActionView ok = DscAlertView{reinterpret_cast<const BYTE*>(alert)}.alertActions();
    ASSERT_TRUE(ok);

    // The page of the entry, with and without its window.
    PageRecord pages[2] = {};
    pages[0].pageId = 1001;
    pages[1].pageId = ok.pageId();
    f->ctx.pages = {2, pages};
    DscSetFocusHandler(RecordFocus);
    gFocusCalls = 0;

    // Cancel: no Transact; the window is closed, so the focus stays.
    EXPECT_EQ(DscRunAlertAction(duplex, alert, 2, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectDuplex), 1);
    EXPECT_EQ(gFocusCalls, 0);

    // OK with the page open: duplex off, the focus on the entry's control.
    pages[1].hwnd = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(DscRunAlertAction(duplex, alert, 1, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectDuplex), 0);
    EXPECT_EQ(gFocusCalls, 1);
    EXPECT_EQ(gFocusWindow, pages[1].hwnd);
    EXPECT_EQ(gFocusControl, ok.controlId());

    // A button without an entry does nothing.
    f->Set(SettingItem::zdmFuncSelectDuplex, 1);
    EXPECT_EQ(DscRunAlertActionEntry(alert, 7, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectDuplex), 1);
    EXPECT_EQ(gFocusCalls, 1);
    EXPECT_EQ(DscRunAlertActionEntry(nullptr, 1, ctx), 0u);

    // Without a focus handler (no windows) the Transacts still run.
    DscSetFocusHandler(nullptr);
    EXPECT_EQ(DscRunAlertActionEntry(alert, 1, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectDuplex), 0);
    f->ctx.pages = {};
}

TEST_F(SampleRules, RuleTestsLeaveTheSettingsAsTheyWere) {
    f->SetOption(SettingItem::dmPaperSize, kPostcard);
    f->Settle();
    const zelp::test::SettingsSnapshot before(*f);
    for (DscNodeView n = DscImageFirstNode(static_cast<const DescImage*>(f->image)); n;
         n = n.next()) {
        const ItemNode* node = reinterpret_cast<const ItemNode*>(n.at);
        DscIsOptionExcluded(node, 0, ctx);
        DscIsOptionHidden(node, 0, ctx);
        DscIsOptionThirdCondition(node, 0, ctx);
        DscGetItemAlertMessage(node, ctx);
        for (DscOptionView o = n.options(); o; o = o.next()) {
            DscIsOptionExcluded(node, static_cast<WORD>(o.value()), ctx);
            DscIsOptionHidden(node, static_cast<WORD>(o.value()), ctx);
        }
    }
    EXPECT_TRUE(before.SameAs(*f));
}

} // namespace

} // namespace rule_evaluator_test
