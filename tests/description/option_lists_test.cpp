// Option walks and control states over the sample description: option
// values and rule lists of every node type, constrained and hidden options
// and controls, the feature modules deciding a control's hidden state, the
// change tests driven by the items' change marks, and that none of it
// touches the settings.
#include "description/option_lists.h"
#include "modules/fm_table.h"
#include "settings/neighbour_services.h"
#include "tests/description/evaluator_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace option_lists_test {

namespace {

using zelp::test::EvaluatorFixture;
using zelp::test::SettingsSnapshot;

// Option values of the sample.
constexpr WORD kSourceAuto = 1;
constexpr WORD kSourceTray1 = 2;
constexpr WORD kSourceTray2 = 3;
constexpr WORD kSourceTray3 = 5;
constexpr WORD kSourceBypass = 4;
constexpr WORD kSourceLargeTray = 7;
constexpr WORD kPostcard = 13481;
constexpr WORD kA3 = 40;
constexpr WORD kDuplexLeft = 6327; // bound on the left of the upright page
constexpr WORD kDuplexRight = 6328;
constexpr WORD kDuplexTop = 6329;
constexpr WORD kDuplexBooklet = 6332; // a booklet opened to the left
constexpr WORD kDuplexLeftTurned = 6341;
constexpr WORD kDuplexRightTurned = 6342;
constexpr WORD kDuplexTopTurned = 6343;
constexpr WORD kPunchLeft2 = 6395;
constexpr WORD kPunchLeft4 = 6943;

// Items of the sample.
constexpr DWORD kPaper = 8;
constexpr DWORD kSource = 13;
constexpr DWORD kDuplex = 58;
constexpr DWORD kDuplexType = 94;
constexpr DWORD kPunchType = 120;
constexpr DWORD kCopies = 12;
constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex;
constexpr SettingItem kPunchUnit = SettingItem::zdmOutputOptionTypePunch;
constexpr SettingItem kFinisher =
    SettingItem::zdmOutputOption2TypeFIN4EU; // the multi-folding finisher
constexpr SettingItem kOrientation = SettingItem::dmOrientation;
constexpr Symbol kColourSymbol = Symbol::ZPD_IDC_PRESET_CHOICE_COLOR; // a PickOne without rules

// Module stand-in for event 3: decides the controls listed in gDecide.
struct ModuleCall {
    ControlStateEvent seen;
    WORD stateSeen;
};
std::vector<ModuleCall> gCalls;
WORD gDecideControl = 0;
WORD gDecideBits = 0;
bool gAnswer = true;

BOOL FakeModule(SettingContext*, DWORD event, void* argument) {
    if (event != kModuleEventControlState) {
        return FALSE;
    }
    auto* e = static_cast<ControlStateEvent*>(argument);
    gCalls.push_back({*e, e->control->state});
    if (e->control->controlId != gDecideControl) {
        return FALSE;
    }
    e->control->state = static_cast<WORD>((e->control->state & ~kControlGreyBits) |
                                          (gDecideBits << kControlGreyShift));
    if (gAnswer) {
        e->answered = 1;
    }
    return TRUE;
}

class OptionLists : public ::testing::Test {
  protected:
    OptionLists() : f(std::make_unique<EvaluatorFixture>()), ctx(&f->ctx) {
        gCalls.clear();
        gDecideControl = 0;
        gDecideBits = 0;
        gAnswer = true;
        FmSetModuleEventHook(nullptr);
        DscRuleEvaluatorHooks().conditionValue = [](SettingContext*, DWORD) -> DWORD { return 1; };
    }
    ~OptionLists() override {
        FmSetModuleEventHook(nullptr);
        DscRuleEvaluatorHooks() = DscEvalHooks{};
    }
    void SetUp() override {
        ASSERT_TRUE(f->Load(zelp::test::SampleDescriptionText()));
        f->Set(SettingItem::dmPaperSize, 9);     // A4
        f->Set(SettingItem::dmDefaultSource, 7); // automatic
        f->Set(SettingItem::zdmMediaType, 1);    // plain paper
        f->Set(kDuplexUnit, 1);                  // installed
        f->Set(kPunchUnit, 1);                   // installed
        f->Set(kFinisher, 1);                    // installed
        f->Settle();
    }

    WORD SymbolNumberOf(const ItemNode* node) {
        return node != nullptr ? DscNodeView{reinterpret_cast<const BYTE*>(node)}.symbol() : 0;
    }
    std::optional<Symbol> SymbolOf(const ItemNode* node) {
        return SymbolFromNumber(SymbolNumberOf(node));
    }
    ControlRecord Control(DWORD item, WORD controlId, WORD state = 0) {
        ControlRecord c{};
        c.ruleNode = f->Node(item);
        c.symbol = SymbolNumberOf(c.ruleNode);
        c.controlId = controlId;
        c.state = state;
        return c;
    }
    // The values of the node's options in list order, up to the first 0,
    // and whether each has a rule list.
    std::vector<DWORD> Walk(const ItemNode* node, std::vector<bool>* hasRules = nullptr) {
        std::vector<DWORD> values;
        for (const void* o = StgNextOption(node, nullptr); o != nullptr;
             o = StgNextOption(node, o)) {
            const OptionRuleRecord* rules = reinterpret_cast<const OptionRuleRecord*>(1);
            const DWORD v = StgGetOptionValue(node, o, &rules);
            if (v == 0) {
                break;
            }
            values.push_back(v);
            if (hasRules != nullptr) {
                hasRules->push_back(rules != nullptr);
            }
        }
        return values;
    }
    // The options a list shows: those not excluded.
    std::vector<DWORD> Allowed(const ItemNode* node) {
        std::vector<DWORD> out;
        for (DWORD v : Walk(node)) {
            if (DscIsOptionExcluded(node, static_cast<WORD>(v), ctx) == 0) {
                out.push_back(v);
            }
        }
        return out;
    }

    std::unique_ptr<EvaluatorFixture> f;
    SettingContext* ctx;
    PageRecord page{};
};

TEST_F(OptionLists, NodesBySymbol) {
    const ItemNode* source = f->Node(kSource);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(SymbolOf(source));
    EXPECT_EQ(StgGetItemNode(ctx, SymbolOf(source)), source);
    // A record's 0, and a number past 16 bits that would alias the node's.
    EXPECT_EQ(StgGetItemNode(ctx, SymbolFromNumber(0)), nullptr);
    EXPECT_EQ(StgGetItemNode(ctx, SymbolFromNumber(0x10000u + SymbolNumberOf(source))), nullptr);
    EXPECT_EQ(StgGetItemNode(ctx, Symbol::ZPD_zdmMachineType3), nullptr); // no node carries it
    SettingContext bare{};
    EXPECT_EQ(StgGetItemNode(&bare, SymbolOf(source)), nullptr);
}

TEST_F(OptionLists, WalksOptionsInListOrderWithTheirRules) {
    std::vector<bool> rules;
    EXPECT_EQ(Walk(f->Node(kSource), &rules),
              (std::vector<DWORD>{kSourceAuto, kSourceTray1, kSourceTray2, kSourceTray3,
                                  kSourceBypass, kSourceLargeTray}));
    EXPECT_EQ(rules, std::vector<bool>(6, true)); // the node has an option-rule list
    EXPECT_EQ(Walk(f->Node(kDuplexType)),
              (std::vector<DWORD>{kDuplexLeft, kDuplexRight, kDuplexTop, kDuplexBooklet,
                                  kDuplexLeftTurned, kDuplexRightTurned, kDuplexTopTurned}));

    // A PickOne node without rules gives values and a null rule list.
    rules.clear();
    EXPECT_EQ(Walk(StgGetItemNode(ctx, kColourSymbol), &rules).size(), 1u); // monochrome
    EXPECT_EQ(rules, std::vector<bool>(1, false));

    // Boolean and Number nodes: value 0, null rules, no options to walk,
    // whatever the rules of the node.
    for (DWORD item : {kDuplex, kCopies}) {
        const ItemNode* node = f->Node(item);
        ASSERT_NE(node, nullptr) << item;
        const void* record = DscGetItemOptions(ctx, item, nullptr);
        ASSERT_NE(record, nullptr) << item;
        const OptionRuleRecord* r = reinterpret_cast<const OptionRuleRecord*>(1);
        EXPECT_EQ(StgGetOptionValue(node, record, &r), 0u) << item;
        EXPECT_EQ(r, nullptr) << item;
        EXPECT_EQ(StgNextOption(node, nullptr), nullptr) << item;
        EXPECT_EQ(StgNextOption(node, record), nullptr) << item;
    }
    EXPECT_EQ(StgGetOptionValue(nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(StgNextOption(nullptr, nullptr), nullptr);
}

TEST_F(OptionLists, StringNodeGivesItsRecordsFirstField) {
    // A hand-made node: the walk reads the first field of the value record.
    StringRecord record{7, 20, 1, 0};
    ItemNode node{};
    node.type = kOptionNodeString;
    node.options = &record;
    const OptionRuleRecord* rules = reinterpret_cast<const OptionRuleRecord*>(1);
    EXPECT_EQ(StgGetOptionValue(&node, &record, &rules), 7u);
    EXPECT_EQ(rules, nullptr); // no ExclusiveRecord
    EXPECT_EQ(StgNextOption(&node, &record), nullptr);
}

TEST_F(OptionLists, ConstrainedOptionsDropOutOfTheWalk) {
    const ItemNode* source = f->Node(kSource);
    EXPECT_EQ(Allowed(source).size(), 5u);
    f->SetOption(SettingItem::dmPaperSize, kPostcard);
    EXPECT_EQ(Allowed(source), std::vector<DWORD>{kSourceBypass});
    f->Set(SettingItem::dmPaperSize, 9);
    f->SetOption(SettingItem::zdmMediaType, 13); // transparency
    EXPECT_EQ(Allowed(source), std::vector<DWORD>{kSourceBypass});

    // The punch type: the fourth option is excluded without the punch unit.
    EXPECT_EQ(Allowed(f->Node(kPunchType)).size(), 4u);
    f->Set(kPunchUnit, 0);
    const std::vector<DWORD> punch = Allowed(f->Node(kPunchType));
    EXPECT_EQ(punch.size(), 3u);
    EXPECT_EQ(std::count(punch.begin(), punch.end(), kPunchLeft4), 0);

    // The bindings: each orientation offers its own pictures of the left,
    // right and top bindings, and the booklet in both.
    f->Set(kOrientation, 1);
    EXPECT_EQ(Allowed(f->Node(kDuplexType)),
              (std::vector<DWORD>{kDuplexLeft, kDuplexRight, kDuplexTop, kDuplexBooklet}));
    f->Set(kOrientation, 2);
    EXPECT_EQ(Allowed(f->Node(kDuplexType)),
              (std::vector<DWORD>{kDuplexBooklet, kDuplexLeftTurned, kDuplexRightTurned,
                                  kDuplexTopTurned}));
}

TEST_F(OptionLists, ItemAndControlConstraints) {
    const std::optional<Symbol> duplexSymbol = SymbolOf(f->Node(kDuplex));
    ASSERT_TRUE(duplexSymbol);
    EXPECT_EQ(StgIsItemConstrained(ctx, duplexSymbol), 0u);
    f->Set(kDuplexUnit, 0);
    EXPECT_EQ(StgIsItemConstrained(ctx, duplexSymbol), 1u);
    EXPECT_EQ(StgIsItemConstrained(ctx, std::nullopt), 0u);
    EXPECT_EQ(StgIsItemConstrained(ctx, Symbol::ZPD_zdmMachineType3), 0u);
    f->Set(kDuplexUnit, 1);

    f->SetOption(SettingItem::dmPaperSize, kPostcard);
    const ItemNode* source = f->Node(kSource);
    const ItemNode* duplex = f->Node(kDuplex);
    struct Case {
        const ItemNode* node;
        WORD controlId;
        DWORD constrained;
    } cases[] = {
        {nullptr, kControlAlwaysHidden, 0},
        {nullptr, kSourceTray1, 0},
        {source, kSourceTray1, 1},  // option excluded for postcards
        {source, kSourceBypass, 0}, // option without a constraint
        {source, 2007, 0},          // no option with that value
        {source, kControlAlwaysHidden, 1},
        {duplex, 2009, 1}, // the node itself: duplex on a postcard
        {f->Node(kPunchType), kPunchLeft4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StgComputeControlHide(ctx, c.node, c.controlId), c.constrained) << c.controlId;
    }
    // Control 2478 asks no rule: a node whose rules would read a built-in
    // condition leaves it unread.
    int reads = 0;
    static int* counter;
    counter = &reads;
    DscRuleEvaluatorHooks().conditionValue = [](SettingContext*, DWORD) -> DWORD {
        ++*counter;
        return 0;
    };
    f->Set(SettingItem::zdmDstResolutionW, 1200);
    const ItemNode* resolution = f->Node(38);
    EXPECT_EQ(StgComputeControlHide(ctx, resolution, kControlAlwaysHidden), 1u);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(StgComputeControlHide(ctx, resolution, 87), 1u); // 1200 dpi, page too large
    EXPECT_GT(reads, 0);
}

TEST_F(OptionLists, HiddenStateFromTheNodeAndTheOption) {
    ControlRecord booklet = Control(kDuplexType, kDuplexBooklet, 0x1);
    ControlRecord shortEdge = Control(kDuplexType, kDuplexRight, 0x1);
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &booklet), 0u);
    f->SetOption(SettingItem::dmPaperSize, kA3); // large paper hides the booklet option only
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &booklet), 1u);
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &shortEdge), 0u);
    EXPECT_EQ(booklet.state, 0x1);

    // The punch type is hidden as a whole without the punch unit, and
    // without a finisher to carry it.
    ControlRecord punch = Control(kPunchType, 2102, 0);
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &punch), 0u);
    f->Set(kPunchUnit, 0);
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &punch), 1u);
    f->Set(kPunchUnit, 1);
    f->Set(kFinisher, 0);
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &punch), 1u);

    // A control without a node keeps its bits.
    ControlRecord plain{};
    plain.controlId = 2000;
    plain.state = 0x8 | 0x1;
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &plain), 2u);
    EXPECT_EQ(plain.state, 0x9);
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, nullptr), 0u);
}

TEST_F(OptionLists, ModuleEventDecidesTheHiddenState) {
    FmSetModuleEventHook(FakeModule);
    f->SetOption(SettingItem::dmPaperSize, kA3); // the rules would hide the booklet option
    ControlRecord booklet = Control(kDuplexType, kDuplexBooklet, 0x2);

    // A module answers "shown": the rules are not asked, the word comes back.
    gDecideControl = kDuplexBooklet;
    gDecideBits = 0;
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &booklet), 0u);
    EXPECT_EQ(booklet.state, 0x2);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].seen.control, &booklet);
    EXPECT_EQ(gCalls[0].seen.page, &page);
    EXPECT_EQ(gCalls[0].seen.answered, 0u);
    EXPECT_EQ(gCalls[0].seen.result, 0x2u);
    EXPECT_EQ(gCalls[0].seen.controlId, kDuplexBooklet);

    // A module answers "greyed" for a control the rules leave shown.
    ControlRecord shortEdge = Control(kDuplexType, kDuplexRight, 0xC | 0x1);
    gDecideControl = kDuplexRight;
    gDecideBits = 1;
    shortEdge.state = 0x1;
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &shortEdge), 1u);
    EXPECT_EQ(shortEdge.state, 0x1);

    // Bits written without an answer: the rules decide, the bits go back.
    gAnswer = false;
    gDecideBits = 3;
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &shortEdge), 0u);
    EXPECT_EQ(shortEdge.state, 0x1);
    // ...but a control without a node takes the bits as the module left them.
    ControlRecord plain{};
    plain.controlId = kDuplexRight;
    EXPECT_EQ(StgComputeControlGrey(ctx, &page, &plain), 3u);
    EXPECT_EQ(plain.state, 0);

    // The changed test compares the module's decision with the stored bits.
    gAnswer = true;
    gDecideBits = 1;
    shortEdge.state = 0x4;
    f->Settle(); // the paper written above is read by the node's hidden codes
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &shortEdge), 0u);
    shortEdge.state = 0;
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &shortEdge), 1u);
    EXPECT_EQ(shortEdge.state, 0);
}

TEST_F(OptionLists, RuleCodeReadsOfChangedItems) {
    auto uses = [&](std::vector<RuleWord> code) {
        return StgRuleUsesChangedItem(ctx, code.data());
    };
    const RuleWord end{kRuleWordOperator, kRuleOpEnd};
    EXPECT_EQ(StgRuleUsesChangedItem(ctx, nullptr), 0u);
    EXPECT_EQ(uses({{kRuleWordItem, kSource}, {kRuleWordConstant, 2}, {3, kRuleOpEqual}, end}), 0u);
    f->Set(SettingItem::dmDefaultSource, 7); // written with the same value: marked all the same
    EXPECT_EQ(uses({{kRuleWordItem, kSource}, {kRuleWordConstant, 2}, {3, kRuleOpEqual}, end}), 1u);
    // A constant equal to the id reads nothing; reads after the end do not count.
    EXPECT_EQ(uses({{kRuleWordConstant, kSource}, end}), 0u);
    EXPECT_EQ(uses({{kRuleWordItem, kPaper}, end, {kRuleWordItem, kSource}, end}), 0u);
    EXPECT_EQ(uses({{kRuleWordItem, kPaper}, {10, 0}, {kRuleWordItem, kSource}, end}), 0u);
    // An id without an item and a built-in condition are never marked.
    EXPECT_EQ(uses({{kRuleWordItem, 2000}, {kRuleWordItem, 835}, {3, kRuleOpAnd}, end}), 0u);
}

TEST_F(OptionLists, HiddenChangedByResultOrByChangedReads) {
    ControlRecord punch = Control(kPunchType, kPunchLeft2, 0);
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &punch), 0u);
    // The rule now holds while the stored bits say shown.
    f->Set(kPunchUnit, 0);
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &punch), 1u);
    EXPECT_EQ(punch.state, 0);
    punch.state = 0x4;
    f->Settle();
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &punch), 0u);
    // The same result, but an item that the hidden codes read was written.
    f->Set(kPunchUnit, 0);
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &punch), 1u);
    // A write to an item only the constraint codes read is not a hidden change:
    // the binding list is refused in landscape and greyed without duplex.
    f->Settle();
    f->Set(kOrientation, 1);
    ControlRecord duplexType = Control(kDuplexType, kDuplexTop, 0);
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &duplexType), 0u);
    // No node: never changed.
    ControlRecord plain{};
    plain.state = 0x4;
    EXPECT_EQ(StgControlGreyChanged(ctx, &page, &plain), 0u);
}

TEST_F(OptionLists, ConstraintChangedByResultOrByChangedReads) {
    ControlRecord duplex = Control(kDuplex, 2009, 0);
    EXPECT_EQ(StgControlHideChanged(ctx, &duplex), 0u);
    f->Set(kDuplexUnit, 0);
    EXPECT_EQ(StgControlHideChanged(ctx, &duplex), 1u);
    duplex.state = 0x1;
    f->Settle();
    EXPECT_EQ(StgControlHideChanged(ctx, &duplex), 0u);

    // The source tray's option rules read the paper: a write of the paper
    // that changes no result is still reported.
    ControlRecord tray = Control(kSource, kSourceTray1, 0);
    EXPECT_EQ(StgControlHideChanged(ctx, &tray), 0u);
    f->Set(SettingItem::dmPaperSize, 9);
    EXPECT_EQ(StgControlHideChanged(ctx, &tray), 1u);
    // A node without rules and a control without node.
    f->Settle();
    ControlRecord colour{};
    colour.ruleNode = StgGetItemNode(ctx, kColourSymbol);
    colour.controlId = 2013;
    ASSERT_NE(colour.ruleNode, nullptr);
    EXPECT_EQ(StgControlHideChanged(ctx, &colour), 0u);
    ControlRecord plain{};
    plain.state = 0x1;
    EXPECT_EQ(StgControlHideChanged(ctx, &plain), 0u);
}

TEST_F(OptionLists, WalksAndStatesLeaveTheSettingsAsTheyWere) {
    FmSetModuleEventHook(FakeModule);
    gDecideControl = kDuplexRight;
    gDecideBits = 1;
    f->SetOption(SettingItem::dmPaperSize, kA3);
    f->Set(kPunchUnit, 0);
    f->Set(kDuplexUnit, 0);
    const SettingsSnapshot before(*f);
    for (DWORD item : {kPaper, kSource, kDuplex, kDuplexType, kPunchType, kCopies, DWORD{38}}) {
        const ItemNode* node = f->Node(item);
        StgIsItemConstrained(ctx, SymbolOf(node));
        std::vector<DWORD> values = Walk(node);
        values.push_back(0);
        for (DWORD v : values) {
            ControlRecord c = Control(item, static_cast<WORD>(v), 0x5);
            StgComputeControlHide(ctx, node, c.controlId);
            StgComputeControlGrey(ctx, &page, &c);
            StgControlGreyChanged(ctx, &page, &c);
            StgControlHideChanged(ctx, &c);
            EXPECT_EQ(c.state, 0x5);
        }
    }
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_EQ(DscEvalDepth(ctx), 0);
}

} // namespace

} // namespace option_lists_test
