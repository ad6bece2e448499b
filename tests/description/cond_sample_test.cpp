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
        const SymbolRecord* symbol = StgFindSymbolById(b.symbol);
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
        Set(35, 186);                // zdmMachineID: the paper groups of model 186
        Set(kDscItemOrientation, 1); // portrait
        Set(kDscItemPaperSize, 9);   // A4
        Set(kDscItemOutPaperSize, 1024);
        Set(kDscItemDefaultSource, 7); // automatic
        Set(kDscItemDstResolutionW, 600);
        Set(kDscItemPrintQuality, 600);
        Set(kDscItemSrcPaperWidthDot, 9921);
        Set(kDscItemSrcPaperLengthDot, 14031);
        Set(kDscItemDstPaperWidthDot, 9921);
        Set(kDscItemDstPaperLengthDot, 14031);
        Set(54, 1); // plain paper
    }

    void SetAll(const std::vector<std::pair<DWORD, LONG_PTR>>& values) {
        for (const auto& v : values) {
            Set(v.first, v.second);
        }
    }
    // A value of the lock-default copy of the settings.
    void SetLockDefault(DWORD id, LONG_PTR value) {
        SettingsBlock* own = ctx.settings;
        ctx.settings = &lockDefault;
        Set(id, value);
        ctx.settings = own;
    }
};

using Settings = std::vector<std::pair<DWORD, LONG_PTR>>;

// Trays: A4 upright in tray 1, A3 upright in tray 2, A4 turned in tray 3.
const Settings kTrays = {{kDscItemTray1Paper, 9},
                         {kDscItemTray2Paper, 8},
                         {kDscItemTray3Paper, 9},
                         {kDscItemTrayOrient2, 1}};

const Settings kScenarios[] = {
    {},
    kTrays,
    // Fin50 stapling and punching A4 from tray 1.
    {{kDscItemTray1Paper, 9}, {10083, 1}, {63, 1}, {121, 65}, {62, 1}, {120, 1}},
    // Fin50 with the NA punch kit, A3 turned, landscape page, 4-hole punch.
    {{kDscItemTray2Paper, 8},
     {kDscItemTrayOrient1, 1},
     {10090, 1},
     {8, 8},
     {7, 2},
     {62, 1},
     {120, 17},
     {63, 1},
     {121, 34}},
    // The multi-folding finisher punching A4 turned in tray 1 at the side.
    {{10102, 1}, {kDscItemTray1Paper, 9}, {kDscItemTrayOrient0, 1}, {62, 1}, {120, 2}},
    // The 100-sheet finisher stapling and punching A4 upright.
    {{10084, 1}, {kDscItemTray1Paper, 9}, {62, 1}, {120, 1}, {63, 1}, {121, 65}},
    // The multi-folding finisher on A3 wide in tray 4, staple 68.
    {{kDscItemTray4Paper, 512}, {10102, 1}, {8, 512}, {63, 1}, {121, 68}, {62, 1}, {120, 2}},
    // The 100-sheet finisher with the booklet unit, staple 68, landscape
    // Letter turned in tray 3.
    {{kDscItemTray3Paper, 1},
     {kDscItemTrayOrient2, 1},
     {10084, 1},
     {10059, 1},
     {8, 1},
     {7, 2},
     {63, 1},
     {121, 68}},
    // Fin100Ex (through FIN2NE) on A5 and A4, both turned in the trays.
    {{kDscItemTray1Paper, 11},
     {kDscItemTrayOrient0, 1},
     {10092, 1},
     {8, 11},
     {62, 1},
     {120, 18},
     {63, 1},
     {121, 66}},
    {{kDscItemTray1Paper, 9},
     {kDscItemTrayOrient0, 1},
     {10092, 1},
     {62, 1},
     {120, 18},
     {63, 1},
     {121, 49},
     {7, 2}},
    {{kDscItemTray1Paper, 9}, {10078, 1}, {62, 1}, {120, 1}, {63, 1}, {121, 33}},
    {{kDscItemTray2Paper, 12},
     {kDscItemTrayOrient1, 1},
     {10079, 1},
     {10080, 1},
     {8, 12},
     {7, 2},
     {62, 1},
     {120, 17},
     {63, 1},
     {121, 34}},
    // 2-in-1 on a portrait page and a booklet.
    {{56, 1},
     {92, 1},
     {kDscItemTray1Paper, 9},
     {kDscItemTrayOrient0, 1},
     {10083, 1},
     {63, 1},
     {121, 65}},
    {{58, 1}, {94, 17}, {kDscItemTray3Paper, 9}},
    // Chosen trays and the insert-sheet trays.
    {{kDscItemTray2Paper, 9},
     {13, 3},
     {125, 3},
     {123, 1},
     {127, 4},
     {kDscItemSourceOptionTypeMulti, 1},
     {kDscItemTray29PaperMulti, 9},
     {1003, 286},
     {kDscItemTray30PaperExt1, 9},
     {408, 5}},
    {{kDscItemTray1Paper, 9},
     {kDscItemTray2Paper, 9},
     {13, 1},
     {125, 2},
     {123, 3},
     {127, 1},
     {1003, 1},
     {408, 1}},
    {{kDscItemTray3Paper, 9}, {kDscItemTrayOrient2, 1}, {13, 2}, {125, 2}, {408, 2}},
    {{kDscItemTray4Paper, 9},
     {kDscItemTray26PaperLCT1, 9},
     {kDscItemTray28PaperManual, 9},
     {kDscItemSourceOptionTypeManual, 1},
     {13, 4},
     {127, 4}},
    {{kDscItemTray1Paper, 9},
     {kDscItemTrayLock0, 1},
     {kDscItemTray26PaperLCT1, 9},
     {kDscItemSourceOptionTypeLCT1, 1},
     {13, 11}},
    // Paper groups for folding: A3 (group 1) and A4 (group 2), B5 (group 3).
    {{8, 8}, {kDscItemTray1Paper, 8}},
    {{8, 13}, {kDscItemTray1Paper, 8}, {kDscItemTray2Paper, 9}},
    {{8, 6}, {kDscItemTray1Paper, 9}},
    {{8, 43}, {kDscItemTray1Paper, 43}}, // a postcard: no finisher takes it
    // 1200 dpi on a page too large for it (a user-defined output paper of
    // 20000 by 40000 1/1200 inch), and on one that fits.
    {{38, 1200}, {227, 16}, {344, 20000}, {345, 40000}, {46, 448}},
    {{38, 1200}, {227, 16}, {46, 9}},
    // Default lock with copy protection and toner save in the locked copy.
    {{10418, 1}},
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
        if (f->Get(10418) != 0) {
            f->SetLockDefault(79, 1);
            f->SetLockDefault(68, 1);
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
        return m != nullptr ? m->symbol : 0;
    }
};

// Staple and punch follow the installed finisher's size lists; the
// finishing Transact turns them off when the paper cannot take them.
TEST_F(SampleRulesOnConditions, FinisherSizesAndPositions) {
    const ItemNode* staple = f->Node(63);
    const ItemNode* stapleType = f->Node(121);
    f->SetAll({{kDscItemTray1Paper, 11}, {8, 11}, {10083, 1}}); // A5, Fin50
    EXPECT_NE(DscIsOptionExcluded(staple, 0, ctx), 0u);
    f->Set(63, 1);
    f->Set(62, 1);
    EXPECT_EQ(DscRunNodeTransacts(staple, ctx), 0u);
    EXPECT_EQ(f->Get(63), 0); // A5 cannot be stapled
    EXPECT_EQ(f->Get(62), 1); // but punched
    f->SetAll({{kDscItemTray1Paper, 9}, {8, 9}});
    EXPECT_EQ(DscIsOptionExcluded(staple, 0, ctx), 0u);

    // Without a finisher staple is not offered on any paper, and the
    // finishing Transact turns staple and punch off.
    f->Set(10083, 0);
    EXPECT_NE(DscIsOptionExcluded(staple, 0, ctx), 0u);
    f->Set(8, 11);
    EXPECT_NE(DscIsOptionExcluded(staple, 0, ctx), 0u);
    f->SetAll({{63, 1}, {62, 1}});
    EXPECT_EQ(DscRunNodeTransacts(staple, ctx), 0u);
    EXPECT_EQ(f->Get(63), 0);
    EXPECT_EQ(f->Get(62), 0);
    f->SetAll({{10083, 1}, {8, 9}});

    // Staple top-left on A4 upright in tray 1: possible.  A turned sheet
    // needs the paper turned in the tray: the position is refused, and the
    // feed does not match the tray.
    f->SetAll({{63, 1}, {121, 33}, {62, 0}});
    EXPECT_EQ(DscGetItemAlertMessage(stapleType, ctx), 0u);
    f->Set(kDscItemOrientation, 2);
    EXPECT_EQ(DscGetItemAlertMessage(stapleType, ctx), Message("ZPD_StaplePunchOffMessage"));
    EXPECT_EQ(DscGetConditionValue(ctx, 828), 1u); // ZPD_ForceFeedLand
    f->Set(kDscItemTray3Paper, 9);
    f->Set(kDscItemTrayOrient2, 1); // A4 turned in tray 3 as well
    EXPECT_EQ(DscGetItemAlertMessage(stapleType, ctx), 0u);
}

// The source tray warns while the chosen tray, or automatic selection,
// has no tray with the paper.
TEST_F(SampleRulesOnConditions, PaperNotLoaded) {
    const ItemNode* source = f->Node(13);
    const DWORD message = Message("ZPD_PrintSizeIllegalMessage");
    ASSERT_NE(message, 0u);
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), message);
    f->Set(kDscItemTray2Paper, 9);
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), 0u);
    f->Set(kDscItemTrayLock1, 1); // automatic selection skips a locked tray
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), message);
    f->Set(13, 3); // but tray 2 chosen by hand feeds it
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), 0u);
    f->Set(13, 1);
    EXPECT_EQ(DscGetItemAlertMessage(source, ctx), message);
    f->Set(13, 4); // the bypass is not checked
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
    f->SetAll({{38, 1200}, {227, 16}, {46, 9}});
    EXPECT_EQ(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    f->SetAll({{344, 9921}, {345, 30709}, {46, 448}}); // a user-defined output paper too long
    EXPECT_NE(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    EXPECT_EQ(DscGetItemAlertMessage(resolution, ctx), Message("ZPD_ResolutionSizeOverMessage"));
    EXPECT_EQ(DscRunNodeTransacts(resolution, ctx), 0u);
    EXPECT_EQ(f->Option(38), k600);

    // Locked at 300 dpi: the check moves the resolution to 300 on the
    // Transact road only.
    f->SetAll({{38, 1200}, {10425, 1}, {10434, 1}});
    f->Settle();
    const zelp::test::SettingsSnapshot before(*f);
    EXPECT_EQ(DscIsOptionExcluded(resolution, k1200, ctx), 0u);
    EXPECT_EQ(DscGetItemAlertMessage(resolution, ctx), 0u);
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_EQ(f->Get(38), 1200);
    EXPECT_EQ(DscRunNodeTransacts(resolution, ctx), 0u);
    EXPECT_EQ(f->Get(38), 300);
    EXPECT_EQ(f->Get(kDscItemPrintQuality), 300);
}

// The punch type's lock Judge reads the print-sheet orientation, the
// postcard's the same-size condition of tray 1.
TEST_F(SampleRulesOnConditions, OrientationAndTrayThirdConditions) {
    const ItemNode* punchType = f->Node(120);
    EXPECT_EQ(DscIsOptionThirdCondition(punchType, 0, ctx), 0u);
    f->Set(kDscItemOrientation, 2);
    EXPECT_EQ(DscIsOptionThirdCondition(punchType, 0, ctx), 1u);
    f->SetAll({{56, 1}, {92, 1}}); // 2-in-1 turns the landscape page back
    EXPECT_EQ(DscIsOptionThirdCondition(punchType, 0, ctx), 0u);

    constexpr WORD kPostcard = 13481;
    const ItemNode* paper = f->Node(8);
    f->SetOption(8, kPostcard);
    EXPECT_EQ(DscIsOptionThirdCondition(paper, kPostcard, ctx), 1u);
    f->Set(kDscItemTray1Paper, f->Get(8));
    EXPECT_EQ(DscIsOptionThirdCondition(paper, kPostcard, ctx), 0u);
}

} // namespace

} // namespace cond_sample_test
