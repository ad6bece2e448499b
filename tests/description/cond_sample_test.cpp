// The built-in conditions through compiled rules of the sample description:
// every named condition answers a Judge as it answers a direct call, and the
// sample's finishing, tray, feed and resolution rules follow the settings.
#include "description/cond_orientation.h"
#include "description/cond_readers.h"
#include "description/condition_dispatch.h"
#include "settings/item_table.h"
#include "settings/vocab_lookup.h"
#include "tests/description/evaluator_fixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cond_sample_test {

namespace {

using zelp::test::EvaluatorFixture;

// Every condition id that has a symbolic name, in symbol order.
std::vector<std::pair<std::string, DWORD>> NamedConditions() {
    std::vector<std::pair<std::string, DWORD>> named;
    for (WORD i = 0; i < kItemSymbolBindingCount; ++i) {
        const ItemSymbolBinding& b = kItemSymbolBindings[i];
        if (!DscIsConditionItem(b.item)) {
            continue;
        }
        const SymbolRecord* symbol = StgFindSymbolById(SymbolFromNumber(b.symbol));
        if (symbol != nullptr && symbol->name != nullptr) {
            named.emplace_back(symbol->name, b.item);
        }
    }
    return named;
}

// The sample with one Judge per named condition, gathered in an Alert list
// on the copies item, so that each Judge's compiled code can be run.
std::string SampleWithConditionJudges(const std::vector<std::pair<std::string, DWORD>>& named) {
    std::string text = zelp::test::SampleDescriptionText();
    std::string judges;
    std::string alert = "*Alert 100=EveryCondition: {";
    for (std::size_t i = 0; i < named.size(); ++i) {
        const std::string n = std::to_string(i);
        judges += "*Judge " + std::to_string(100 + i) + "=Condition" + n + ": (" + named[i].first +
                  " == 1)\n";
        alert += " {Condition" + n + " ZPD_NupOnMessage MB_ICONSTOP MB_OK AlertAtOnce NULL}";
    }
    alert += " }\n";
    const std::string exclusive = "*Exclusive: {\n";
    const std::size_t at = text.find(exclusive);
    if (at == std::string::npos) {
        return {};
    }
    text.insert(at + exclusive.size(),
                "    {ZPD_IDC_PRESET_EDIT_COPIES NULL NULL NULL EveryCondition NULL NULL NULL}\n");
    text.insert(at, judges + alert);
    return text;
}

// The sample's printer: model 186 with automatic tray selection.
struct SampleFixture : EvaluatorFixture {
    ModelSlot model[kModelSlotCount] = {};

    SampleFixture() {
        model[36].number = 186;
        ctx.model = model;
        Set(SettingItem::zdmMachineID, 186); // zdmMachineID: the paper groups of model 186
        Set(SettingItem::dmOrientation, 1);  // portrait
        Set(SettingItem::dmPaperSize, 9);    // A4
        Set(SettingItem::zdmOutPaperSize, 1024);
        Set(SettingItem::dmDefaultSource, 7); // automatic
        Set(SettingItem::zdmDstResolutionW, 600);
        Set(SettingItem::dmPrintQuality, 600);
        Set(SettingItem::zdmSrcPaperWidthDot, 9921);
        Set(SettingItem::zdmSrcPaperLengthDot, 14031);
        Set(SettingItem::zdmDstPaperWidthDot, 9921);
        Set(SettingItem::zdmDstPaperLengthDot, 14031);
        Set(SettingItem::zdmMediaType, 1); // plain paper
    }

    void SetAll(const std::vector<std::pair<SettingItem, LONG_PTR>>& values) {
        for (const auto& v : values) {
            Set(v.first, v.second);
        }
    }
    // A value of the lock-default copy of the settings.
    void SetLockDefault(SettingItem id, LONG_PTR value) {
        SettingsBlock* own = ctx.settings;
        ctx.settings = &lockDefault;
        Set(id, value);
        ctx.settings = own;
    }
};

using Settings = std::vector<std::pair<SettingItem, LONG_PTR>>;

// Trays: A4 upright in tray 1, A3 upright in tray 2, A4 turned in tray 3.
const Settings kTrays = {{SettingItem::zdmTray1Paper, 9},
                         {SettingItem::zdmTray2Paper, 8},
                         {SettingItem::zdmTray3Paper, 9},
                         {SettingItem::zdmTrayOrient2, 1}};

const Settings kScenarios[] = {
    {},
    kTrays,
    // Fin50 stapling and punching A4 from tray 1.
    {{SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmOutputOption2TypeFin50, 1},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 65},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 1}},
    // Fin50 with the NA punch kit, A3 turned, landscape page, 4-hole punch.
    {{SettingItem::zdmTray2Paper, 8},
     {SettingItem::zdmTrayOrient1, 1},
     {SettingItem::zdmOutputOption2TypeFIN2NA, 1},
     {SettingItem::dmPaperSize, 8},
     {SettingItem::dmOrientation, 2},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 17},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 34}},
    // The multi-folding finisher punching A4 turned in tray 1 at the side.
    {{SettingItem::zdmOutputOption2TypeFin1Dom, 1},
     {SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmTrayOrient0, 1},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 2}},
    // The 100-sheet finisher stapling and punching A4 upright.
    {{SettingItem::zdmOutputOption2TypeFin100, 1},
     {SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 1},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 65}},
    // The multi-folding finisher on A3 wide in tray 4, staple 68.
    {{SettingItem::zdmTray4Paper, 512},
     {SettingItem::zdmOutputOption2TypeFin1Dom, 1},
     {SettingItem::dmPaperSize, 512},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 68},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 2}},
    // The 100-sheet finisher with the booklet unit, staple 68, landscape
    // Letter turned in tray 3.
    {{SettingItem::zdmTray3Paper, 1},
     {SettingItem::zdmTrayOrient2, 1},
     {SettingItem::zdmOutputOption2TypeFin100, 1},
     {SettingItem::zdmOutputOptionTypeFinBF, 1},
     {SettingItem::dmPaperSize, 1},
     {SettingItem::dmOrientation, 2},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 68}},
    // Fin100Ex (through FIN2NE) on A5 and A4, both turned in the trays.
    {{SettingItem::zdmTray1Paper, 11},
     {SettingItem::zdmTrayOrient0, 1},
     {SettingItem::zdmOutputOption2TypeFIN2NE, 1},
     {SettingItem::dmPaperSize, 11},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 18},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 66}},
    {{SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmTrayOrient0, 1},
     {SettingItem::zdmOutputOption2TypeFIN2NE, 1},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 18},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 49},
     {SettingItem::dmOrientation, 2}},
    {{SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmOutputOption2TypeFin3000NA2, 1},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 1},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 33}},
    {{SettingItem::zdmTray2Paper, 12},
     {SettingItem::zdmTrayOrient1, 1},
     {SettingItem::zdmOutputOption2TypeFin3000EU2, 1},
     {SettingItem::zdmOutputOption2TypeFin3000NA3, 1},
     {SettingItem::dmPaperSize, 12},
     {SettingItem::dmOrientation, 2},
     {SettingItem::zdmFuncSelectPunch, 1},
     {SettingItem::zdmPunchType, 17},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 34}},
    // 2-in-1 on a portrait page and a booklet.
    {{SettingItem::zdmFuncSelectNup, 1},
     {SettingItem::zdmNUPType, 1},
     {SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmTrayOrient0, 1},
     {SettingItem::zdmOutputOption2TypeFin50, 1},
     {SettingItem::zdmFuncSelectStaple, 1},
     {SettingItem::zdmStapleType, 65}},
    {{SettingItem::zdmFuncSelectDuplex, 1},
     {SettingItem::zdmDuplexType, 17},
     {SettingItem::zdmTray3Paper, 9}},
    // Chosen trays and the insert-sheet trays.
    {{SettingItem::zdmTray2Paper, 9},
     {SettingItem::dmDefaultSource, 3},
     {SettingItem::zdmCoverInputTray, 3},
     {SettingItem::zdmMPInputTray, 1},
     {SettingItem::zdmBackCoverInputTray, 4},
     {SettingItem::zdmSourceOptionTypeMulti, 1},
     {SettingItem::zdmTray29PaperMulti, 9},
     {SettingItem::wdmChapterTray, 286},
     {SettingItem::zdmTray30PaperExt1, 9},
     {SettingItem::zdmReverseCoverInputTray, 5}},
    {{SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmTray2Paper, 9},
     {SettingItem::dmDefaultSource, 1},
     {SettingItem::zdmCoverInputTray, 2},
     {SettingItem::zdmMPInputTray, 3},
     {SettingItem::zdmBackCoverInputTray, 1},
     {SettingItem::wdmChapterTray, 1},
     {SettingItem::zdmReverseCoverInputTray, 1}},
    {{SettingItem::zdmTray3Paper, 9},
     {SettingItem::zdmTrayOrient2, 1},
     {SettingItem::dmDefaultSource, 2},
     {SettingItem::zdmCoverInputTray, 2},
     {SettingItem::zdmReverseCoverInputTray, 2}},
    {{SettingItem::zdmTray4Paper, 9},
     {SettingItem::zdmTray26PaperLCT1, 9},
     {SettingItem::zdmTray28PaperManual, 9},
     {SettingItem::zdmSourceOptionTypeManual, 1},
     {SettingItem::dmDefaultSource, 4},
     {SettingItem::zdmBackCoverInputTray, 4}},
    {{SettingItem::zdmTray1Paper, 9},
     {SettingItem::zdmTrayLock0, 1},
     {SettingItem::zdmTray26PaperLCT1, 9},
     {SettingItem::zdmSourceOptionTypeLCT1, 1},
     {SettingItem::dmDefaultSource, 11}},
    // Paper groups for folding: A3 (group 1) and A4 (group 2), B5 (group 3).
    {{SettingItem::dmPaperSize, 8}, {SettingItem::zdmTray1Paper, 8}},
    {{SettingItem::dmPaperSize, 13},
     {SettingItem::zdmTray1Paper, 8},
     {SettingItem::zdmTray2Paper, 9}},
    {{SettingItem::dmPaperSize, 6}, {SettingItem::zdmTray1Paper, 9}},
    {{SettingItem::dmPaperSize, 43},
     {SettingItem::zdmTray1Paper, 43}}, // a postcard: no finisher takes it
    // 1200 dpi on a page too large for it (a user-defined output paper of
    // 20000 by 40000 1/1200 inch), and on one that fits.
    {{SettingItem::zdmDstResolutionW, 1200},
     {SettingItem::zdmLoadShare, 16},
     {SettingItem::zdmPrintFreeSizeWidth, 20000},
     {SettingItem::zdmPrintFreeSizeLength, 40000},
     {SettingItem::zdmOutPaperSize, 448}},
    {{SettingItem::zdmDstResolutionW, 1200},
     {SettingItem::zdmLoadShare, 16},
     {SettingItem::zdmOutPaperSize, 9}},
    // Default lock with copy protection and toner save in the locked copy.
    {{SettingItem::zdmLock000InfoBitDefault, 1}},
};

class SampleConditions : public ::testing::Test {
  protected:
    void Load(const std::string& text) {
        f = std::make_unique<SampleFixture>();
        ctx = &f->ctx;
        ASSERT_TRUE(f->Load(text));
    }
    std::unique_ptr<SampleFixture> f;
    SettingContext* ctx = nullptr;
};

TEST_F(SampleConditions, EveryNamedConditionAnswersAJudgeAsADirectCall) {
    const auto named = NamedConditions();
    ASSERT_EQ(named.size(), 51u);
    const std::string text = SampleWithConditionJudges(named);
    ASSERT_FALSE(text.empty());
    std::set<DWORD> seenOne;
    std::set<DWORD> seenZero;
    int scenario = 0;
    for (const Settings& settings : kScenarios) {
        SCOPED_TRACE(testing::Message() << "scenario " << scenario++);
        Load(text);
        f->SetAll(settings);
        if (f->Get(SettingItem::zdmLock000InfoBitDefault) != 0) {
            f->SetLockDefault(SettingItem::zdmFuncSelectCopyProtect, 1);
            f->SetLockDefault(SettingItem::zdmFuncSelectTonerSave, 1);
        }
        const ItemNode* copies = f->Node(12);
        ASSERT_NE(copies, nullptr);
        DscAlertView entry{reinterpret_cast<const BYTE*>(DscGetNodeAlerts(copies))};
        for (const auto& [name, id] : named) {
            ASSERT_TRUE(entry);
            const DWORD direct = DscGetConditionValue(ctx, id);
            EXPECT_EQ(DscEvalRuleCode(entry.judge(), ctx), direct) << name;
            (direct != 0 ? seenOne : seenZero).insert(id);
            entry = entry.next();
        }
        EXPECT_FALSE(entry);
    }
    // The scenarios reach both answers of every condition.
    for (const auto& [name, id] : named) {
        EXPECT_TRUE(seenOne.count(id)) << name << " never 1";
        EXPECT_TRUE(seenZero.count(id)) << name << " never 0";
    }
}

class SampleRulesOnConditions : public SampleConditions {
  protected:
    void SetUp() override { Load(zelp::test::SampleDescriptionText()); }
    DWORD Message(const char* name) {
        const MessageRecord* m = StgFindMessageByName(name);
        return m != nullptr ? MessageNumber(m->message) : 0;
    }
};

// Staple and punch follow the installed finisher's size lists; the
// finishing Transact turns them off when the paper cannot take them.
TEST_F(SampleRulesOnConditions, FinisherSizesAndPositions) {
    const ItemNode* staple = f->Node(63);
    const ItemNode* stapleType = f->Node(121);
    f->SetAll({{SettingItem::zdmTray1Paper, 11},
               {SettingItem::dmPaperSize, 11},
               {SettingItem::zdmOutputOption2TypeFin50, 1}}); // A5, Fin50
    EXPECT_NE(DscIsOptionExcluded(staple, 0, ctx), 0u);
    f->Set(SettingItem::zdmFuncSelectStaple, 1);
    f->Set(SettingItem::zdmFuncSelectPunch, 1);
    EXPECT_EQ(DscRunNodeTransacts(staple, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectStaple), 0); // A5 cannot be stapled
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectPunch), 1);  // but punched
    f->SetAll({{SettingItem::zdmTray1Paper, 9}, {SettingItem::dmPaperSize, 9}});
    EXPECT_EQ(DscIsOptionExcluded(staple, 0, ctx), 0u);

    // Without a finisher staple is not offered on any paper, and the
    // finishing Transact turns staple and punch off.
    f->Set(SettingItem::zdmOutputOption2TypeFin50, 0);
    EXPECT_NE(DscIsOptionExcluded(staple, 0, ctx), 0u);
    f->Set(SettingItem::dmPaperSize, 11);
    EXPECT_NE(DscIsOptionExcluded(staple, 0, ctx), 0u);
    f->SetAll({{SettingItem::zdmFuncSelectStaple, 1}, {SettingItem::zdmFuncSelectPunch, 1}});
    EXPECT_EQ(DscRunNodeTransacts(staple, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectStaple), 0);
    EXPECT_EQ(f->Get(SettingItem::zdmFuncSelectPunch), 0);
    f->SetAll({{SettingItem::zdmOutputOption2TypeFin50, 1}, {SettingItem::dmPaperSize, 9}});

    // Staple top-left on A4 upright in tray 1: possible.  A turned sheet
    // needs the paper turned in the tray: the position is refused, and the
    // feed does not match the tray.
    f->SetAll({{SettingItem::zdmFuncSelectStaple, 1},
               {SettingItem::zdmStapleType, 33},
               {SettingItem::zdmFuncSelectPunch, 0}});
    EXPECT_EQ(DscGetItemAlertMessage(stapleType, ctx), 0u);
    f->Set(SettingItem::dmOrientation, 2);
    EXPECT_EQ(DscGetItemAlertMessage(stapleType, ctx), Message("ZPD_StaplePunchOffMessage"));
    EXPECT_EQ(DscGetConditionValue(ctx, 828), 1u); // ZPD_ForceFeedLand
    f->Set(SettingItem::zdmTray3Paper, 9);
    f->Set(SettingItem::zdmTrayOrient2, 1); // A4 turned in tray 3 as well
    EXPECT_EQ(DscGetItemAlertMessage(stapleType, ctx), 0u);
}

// The source tray warns while the chosen tray, or automatic selection,
// has no tray with the paper.
TEST_F(SampleRulesOnConditions, PaperNotLoaded) {
    const ItemNode* source = f->Node(13);
    const DWORD message = Message("ZPD_PrintSizeIllegalMessage");
    ASSERT_NE(message, 0u);
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), message);
    f->Set(SettingItem::zdmTray2Paper, 9);
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), 0u);
    f->Set(SettingItem::zdmTrayLock1, 1); // automatic selection skips a locked tray
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), message);
    f->Set(SettingItem::dmDefaultSource, 3); // but tray 2 chosen by hand feeds it
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), 0u);
    f->Set(SettingItem::dmDefaultSource, 1);
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), message);
    f->Set(SettingItem::dmDefaultSource, 4); // the bypass is not checked
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), 0u);
}

// 1200 dpi is refused while the page does not fit at it; the Transact
// falls back to the default resolution.  Constraint tests leave the
// settings as they were, while a Transact keeps what the resolution check
// corrected under a resolution lock.
TEST_F(SampleRulesOnConditions, ResolutionLimits) {
    constexpr WORD k600 = 86;
    constexpr WORD k1200 = 87;
    const ItemNode* resolution = f->Node(38);
    f->SetAll({{SettingItem::zdmDstResolutionW, 1200},
               {SettingItem::zdmLoadShare, 16},
               {SettingItem::zdmOutPaperSize, 9}});
    EXPECT_EQ(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    f->SetAll({{SettingItem::zdmPrintFreeSizeWidth, 9921},
               {SettingItem::zdmPrintFreeSizeLength, 30709},
               {SettingItem::zdmOutPaperSize, 448}}); // a user-defined output paper too long
    EXPECT_NE(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    EXPECT_EQ(DscGetItemAlertMessage(resolution, ctx), Message("ZPD_ResolutionSizeOverMessage"));
    EXPECT_EQ(DscRunNodeTransacts(resolution, ctx), 0u);
    EXPECT_EQ(f->Option(SettingItem::zdmDstResolutionW), k600);

    // Locked at 300 dpi: the check moves the resolution to 300 on the
    // Transact road only.
    f->SetAll({{SettingItem::zdmDstResolutionW, 1200},
               {SettingItem::zdmLock000InfoBitResolution, 1},
               {SettingItem::zdmLockDstResolutionBoth, 1}});
    f->Settle();
    const zelp::test::SettingsSnapshot before(*f);
    EXPECT_EQ(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    EXPECT_EQ(DscGetItemAlertMessage(resolution, ctx), 0u);
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_EQ(f->Get(SettingItem::zdmDstResolutionW), 1200);
    EXPECT_EQ(DscRunNodeTransacts(resolution, ctx), 0u);
    EXPECT_EQ(f->Get(SettingItem::zdmDstResolutionW), 300);
    EXPECT_EQ(f->Get(SettingItem::dmPrintQuality), 300);
}

// The punch type's lock Judge reads the print-sheet orientation, the
// postcard's the same-size condition of tray 1.
TEST_F(SampleRulesOnConditions, OrientationAndTrayThirdConditions) {
    const ItemNode* punchType = f->Node(120);
    EXPECT_EQ(DscIsOptionThirdCondition(punchType, 0, ctx), 0u);
    f->Set(SettingItem::dmOrientation, 2);
    EXPECT_EQ(DscIsOptionThirdCondition(punchType, 0, ctx), 1u);
    f->SetAll({{SettingItem::zdmFuncSelectNup, 1},
               {SettingItem::zdmNUPType, 1}}); // 2-in-1 turns the landscape page back
    EXPECT_EQ(DscIsOptionThirdCondition(punchType, 0, ctx), 0u);

    constexpr WORD kPostcard = 13481;
    const ItemNode* paper = f->Node(8);
    f->SetOption(SettingItem::dmPaperSize, kPostcard);
    EXPECT_EQ(DscIsOptionThirdCondition(paper, kPostcard, ctx), 1u);
    f->Set(SettingItem::zdmTray1Paper, f->Get(SettingItem::dmPaperSize));
    EXPECT_EQ(DscIsOptionThirdCondition(paper, kPostcard, ctx), 0u);
}

} // namespace

} // namespace cond_sample_test
