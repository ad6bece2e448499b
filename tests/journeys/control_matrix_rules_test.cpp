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
// an Action with two targets and a Transact with two rules.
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

} // namespace
} // namespace control_matrix_rules_test
