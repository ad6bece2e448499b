// The control matrix reads what a choice needs from the description's own
// rules: a small description's rule statements, read as the matrix reads
// the samples', give each column its rule, and the conditions they name
// give the settings and values a person turns on.
#include "tests/journeys/control_matrix.h"

#include <gtest/gtest.h>

namespace control_matrix_rules_test {
namespace {

using namespace zelp::matrix_test;

// A row spread over lines, a NULL column, a second Transact list, a lock,
// an Action with two targets, a Transact with two rules and an Alert list
// of two notices over lines.
constexpr const char* kRules =
    "*Judge 1=BoxOn: (ZPD_BOX == 1)\n"
    "*Judge 2=KindTwo: (ZPD_KIND == IDS_KIND_2)\n"
    "*Judge 3=KindTwoOtherLayout: (KindTwo && (ZPD_LAYOUT != 5))\n"
    "*Judge 4=NoUnit: (ZPD_OptionUnit == 0)\n"
    "*Item 1=KindRules: {\n"
    "    {IDS_KIND_3 NoUnit NULL NULL} {IDS_KIND_2 NULL BoxOn NoUnit} }\n"
    "*Action 1=FirstLayout: { {ZPD_LAYOUT 5} {ZPD_IDD_PAGE 1} }\n"
    "*Action 2=BoxOff: { {ZPD_BOX 0} }\n"
    "*Transact 1=KindLayout: {\n"
    "    {KindTwoOtherLayout FirstLayout}\n"
    "    {NoUnit BoxOff} }\n"
    "*Alert 1=Alerts: {\n"
    "    {KindTwo ZPD_Message MB_ICONINFORMATION MB_OK AlertOkApply NULL}\n"
    "    {NoUnit ZPD_Message MB_ICONINFORMATION MB_OK AlertOkApply BoxOff} }\n"
    "*Exclusive: {\n"
    "    {ZPD_KIND NoUnit NULL KindRules NULL KindLayout NULL NULL}\n"
    "    {ZPD_BOX NULL NoUnit NULL Alerts NULL BoxOffAgain BoxOn}\n"
    "}\n";

TEST(ControlMatrixRules, EachColumnOfARuleStatementIsRead) {
    DescriptionRules rules;
    ReadRuleStatements(kRules, rules);

    const ExclusiveRow& kind = rules.exclusive.at("ZPD_KIND");
    EXPECT_EQ(kind.constraint, "NoUnit");
    EXPECT_EQ(kind.hidden, "");
    EXPECT_EQ(kind.items, "KindRules");
    EXPECT_EQ(kind.transacts, std::vector<std::string>{"KindLayout"});
    EXPECT_EQ(kind.lock, "");
    const ExclusiveRow& box = rules.exclusive.at("ZPD_BOX");
    EXPECT_EQ(box.hidden, "NoUnit");
    EXPECT_EQ(box.transacts, std::vector<std::string>{"BoxOffAgain"});
    EXPECT_EQ(box.lock, "BoxOn");
    EXPECT_EQ(box.alerts, "Alerts");
    EXPECT_EQ(kind.alerts, "");
    EXPECT_EQ(rules.alertJudges.at("Alerts"), (std::vector<std::string>{"KindTwo", "NoUnit"}));

    const std::vector<OptionRule>& options = rules.itemRules.at("KindRules");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[1].option, "IDS_KIND_2");
    EXPECT_EQ(options[1].constraint, "");
    EXPECT_EQ(options[1].hidden, "BoxOn");
    EXPECT_EQ(options[1].lock, "NoUnit");

    const auto& transact = rules.transactActions.at("KindLayout");
    ASSERT_EQ(transact.size(), 2u);
    EXPECT_EQ(transact[0],
              std::make_pair(std::string("KindTwoOtherLayout"), std::string("FirstLayout")));
    EXPECT_EQ(transact[1], std::make_pair(std::string("NoUnit"), std::string("BoxOff")));
    EXPECT_EQ(rules.actionTargets.at("FirstLayout"),
              (std::vector<std::string>{"ZPD_LAYOUT", "ZPD_IDD_PAGE"}));
}

TEST(ControlMatrixRules, AConditionNamesANodeThroughTheJudgesItNames) {
    DescriptionRules rules;
    rules.judges = {{"BoxOn", "(ZPD_BOX == 1)"},
                    {"KindTwo", "(ZPD_KIND == IDS_KIND_2)"},
                    {"KindTwoOtherLayout", "(KindTwo && (ZPD_LAYOUT != 5))"},
                    {"Loop", "(Loop && (ZPD_BOX == 1))"}};
    struct Row {
        const char* condition;
        const char* node;
        bool names;
    };
    const Row rows[] = {
        {"KindTwoOtherLayout", "ZPD_KIND", true},   // two Judges deep
        {"KindTwoOtherLayout", "ZPD_LAYOUT", true}, // in its own text
        {"KindTwoOtherLayout", "ZPD_BOX", false},
        {"(ZPD_BOXES == 1)", "ZPD_BOX", false}, // a longer name is another node
        {"BoxOn", "ZPD_BOX", true},
        {"Loop", "ZPD_KIND", false}, // a Judge naming itself ends
    };
    for (const Row& row : rows)
        EXPECT_EQ(NamesNode(rules, row.condition, row.node), row.names)
            << row.condition << " / " << row.node;
}

TEST(ControlMatrixRules, TheNegationOfANamedConditionNeedsAnotherValue) {
    DescriptionRules rules;
    rules.judges = {{"Fit", "(ZPD_TYPE == IDS_TYPE_2)"},
                    {"ZoomOn", "((ZPD_zdmScale == 1) && (!Fit))"}};
    std::vector<Need> needs;
    ASSERT_TRUE(ConditionNeeds(rules, rules.judges.at("ZoomOn")).Into(needs));
    ASSERT_EQ(needs.size(), 2u);
    EXPECT_EQ(needs[0].node, "ZPD_zdmScale");
    EXPECT_EQ(needs[0].value, "1");
    EXPECT_EQ(needs[1].node, "ZPD_TYPE");
    EXPECT_EQ(needs[1].value, kOther + "IDS_TYPE_2");
}

// A list greyed while its box is off, a radio button whose option is hidden
// while another list holds one value, a label hidden by a rule always met.
constexpr const char* kGreyRules =
    "*Judge 1=BoxOff: (ZPD_BOX == 0)\n"
    "*Judge 2=PlainPaper: (ZPD_PAPER == IDS_PAPER_1)\n"
    "*Judge 3=NotOffered: (0 == 0)\n"
    "*Judge 4=BoxOffOrPlain: (BoxOff || PlainPaper)\n"
    "*Judge 5=BoxOnAndPlain: ((!BoxOff) && PlainPaper)\n"
    "*Judge 6=Longer: (ZPD_WIDTH >= 100)\n"
    "*Item 1=KindRules: { {IDS_KIND_1 NULL NULL NULL} {IDS_KIND_2 PlainPaper NULL NULL} }\n"
    "*Exclusive: {\n"
    "    {ZPD_LIST NULL BoxOff NULL NULL NULL NULL NULL}\n"
    "    {ZPD_RADIOLIST_1 NULL BoxOff KindRules NULL NULL NULL NULL}\n"
    "    {ZPD_LABEL NotOffered NULL NULL NULL NULL NULL NULL}\n"
    "    {ZPD_EITHER NULL BoxOffOrPlain NULL NULL NULL NULL NULL}\n"
    "    {ZPD_BOTH NULL BoxOnAndPlain NULL NULL NULL NULL NULL}\n"
    "    {ZPD_LONG NULL Longer NULL NULL NULL NULL NULL}\n"
    "}\n";

TEST(ControlMatrixRules, AGreyedControlIsLiftedByItsRulesNegations) {
    DescriptionRules rules;
    ReadRuleStatements(kGreyRules, rules);
    rules.judges = {{"BoxOff", "(ZPD_BOX == 0)"},
                    {"PlainPaper", "(ZPD_PAPER == IDS_PAPER_1)"},
                    {"NotOffered", "(0 == 0)"},
                    {"BoxOffOrPlain", "(BoxOff || PlainPaper)"},
                    {"BoxOnAndPlain", "((!BoxOff) && PlainPaper)"},
                    {"Longer", "(ZPD_WIDTH >= 100)"}};
    struct Row {
        const char* symbol;
        const char* node;
        const char* option;
        std::vector<std::string> judges;
        bool lifted;
        std::vector<std::pair<std::string, std::string>> needs; // node, value
    };
    const Row rows[] = {
        // the list greyed by its own row: the box at any value but off
        {"ZPD_LIST", "ZPD_LIST", "", {"BoxOff"}, true, {{"ZPD_BOX", kOther + "0"}}},
        // a radio button: its group's row and its own option's rule
        {"ZPD_RADIOLIST_1",
         "ZPD_RADIOLIST_1",
         "IDS_KIND_2",
         {"BoxOff", "PlainPaper"},
         true,
         {{"ZPD_BOX", kOther + "0"}, {"ZPD_PAPER", kOther + "IDS_PAPER_1"}}},
        // the other radio button of the group: its option has no rule
        {"ZPD_RADIOLIST_1",
         "ZPD_RADIOLIST_1",
         "IDS_KIND_1",
         {"BoxOff"},
         true,
         {{"ZPD_BOX", kOther + "0"}}},
        // a rule always met asks a "setting" no sheet has
        {"ZPD_LABEL", "", "", {"NotOffered"}, true, {{"0", kOther + "0"}}},
        // greyed while either of two holds: neither may
        {"ZPD_EITHER",
         "",
         "",
         {"BoxOffOrPlain"},
         true,
         {{"ZPD_BOX", kOther + "0"}, {"ZPD_PAPER", kOther + "IDS_PAPER_1"}}},
        // greyed while both hold: the first left unmet lifts it
        {"ZPD_BOTH", "", "", {"BoxOnAndPlain"}, true, {{"ZPD_BOX", "0"}}},
        // an order between values is no value to give
        {"ZPD_LONG", "", "", {"Longer"}, false, {}},
        // a control no rule names
        {"ZPD_OTHER", "ZPD_OTHER", "", {}, true, {}},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> judges =
            RulesOverControl(rules, row.symbol, row.node, row.option);
        EXPECT_EQ(judges, row.judges) << row.symbol << " " << row.option;
        std::vector<Need> needs;
        std::string refused;
        EXPECT_EQ(LiftingNeeds(rules, judges, needs, &refused), row.lifted) << row.symbol;
        if (!row.lifted) {
            EXPECT_EQ(refused, "Longer");
            continue;
        }
        std::vector<std::pair<std::string, std::string>> got;
        for (const Need& n : needs)
            got.emplace_back(n.node, n.value);
        EXPECT_EQ(got, row.needs) << row.symbol << " " << row.option;
    }
}

// A list greyed while its box is off, whose entries stand under their own
// rules: one left out on plain paper, one greyed while a unit is missing,
// one locked, one left out by either of two settings; the same option
// under another list's row.
constexpr const char* kEntryRules =
    "*Judge 1=BoxOff: (ZPD_BOX == 0)\n"
    "*Judge 2=PlainPaper: (ZPD_PAPER == IDS_PAPER_1)\n"
    "*Judge 3=NoUnit: (ZPD_OptionUnit == 0)\n"
    "*Judge 4=PlainOrNoUnit: (PlainPaper || NoUnit)\n"
    "*Item 1=KindRules: {\n"
    "    {IDS_KIND_1 NULL NULL NULL} {IDS_KIND_2 PlainPaper NULL NULL}\n"
    "    {IDS_KIND_3 NULL NoUnit NULL} {IDS_KIND_4 NULL NULL BoxOff}\n"
    "    {IDS_KIND_5 PlainOrNoUnit NULL NULL} }\n"
    "*Item 2=OtherRules: { {IDS_KIND_1 NoUnit NULL NULL} }\n"
    "*Exclusive: {\n"
    "    {ZPD_LIST NULL BoxOff KindRules NULL NULL NULL NULL}\n"
    "    {ZPD_OTHER_LIST NULL NULL OtherRules NULL NULL NULL NULL}\n"
    "}\n";

TEST(ControlMatrixRules, AListEntryIsLiftedByItsOptionsOwnRules) {
    DescriptionRules rules;
    ReadRuleStatements(kEntryRules, rules);
    rules.judges = {{"BoxOff", "(ZPD_BOX == 0)"},
                    {"PlainPaper", "(ZPD_PAPER == IDS_PAPER_1)"},
                    {"NoUnit", "(ZPD_OptionUnit == 0)"},
                    {"PlainOrNoUnit", "(PlainPaper || NoUnit)"}};
    struct Row {
        const char* symbol;
        const char* option;
        std::vector<std::string> judges;
        bool lifted;
        std::vector<std::pair<std::string, std::string>> needs; // node, value
    };
    const Row rows[] = {
        // no rule of its own: the list's greying is the list's, not the entry's
        {"ZPD_LIST", "IDS_KIND_1", {}, true, {}},
        // left out on plain paper: another paper
        {"ZPD_LIST", "IDS_KIND_2", {"PlainPaper"}, true, {{"ZPD_PAPER", kOther + "IDS_PAPER_1"}}},
        // greyed without the unit: the unit installed
        {"ZPD_LIST", "IDS_KIND_3", {"NoUnit"}, true, {{"ZPD_OptionUnit", kOther + "0"}}},
        // a lock neither leaves it out nor greys it
        {"ZPD_LIST", "IDS_KIND_4", {}, true, {}},
        // left out by either of two settings: neither may hold
        {"ZPD_LIST",
         "IDS_KIND_5",
         {"PlainOrNoUnit"},
         true,
         {{"ZPD_PAPER", kOther + "IDS_PAPER_1"}, {"ZPD_OptionUnit", kOther + "0"}}},
        // the same option in another list stands under that list's rules
        {"ZPD_OTHER_LIST", "IDS_KIND_1", {"NoUnit"}, true, {{"ZPD_OptionUnit", kOther + "0"}}},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> judges =
            RulesOverEntry(rules, row.symbol, row.symbol, row.option);
        EXPECT_EQ(judges, row.judges) << row.symbol << " " << row.option;
        std::vector<Need> needs;
        EXPECT_EQ(LiftingNeeds(rules, judges, needs), row.lifted) << row.option;
        std::vector<std::pair<std::string, std::string>> got;
        for (const Need& n : needs)
            got.emplace_back(n.node, n.value);
        if (row.lifted) {
            EXPECT_EQ(got, row.needs) << row.symbol << " " << row.option;
        }
    }
}

} // namespace
} // namespace control_matrix_rules_test
