// Rule statements: Judge code, rule lists and Exclusive records.
#include "description/desc_vocabulary.h"
#include "description/rule_compiler.h"
#include "tests/description/test_vocabulary.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace rule_compiler_test {

namespace {

using zelp::test::Compiled;
using Words = std::vector<std::pair<int, int>>;

Words CodeOf(const JudgeRecord* j) {
    Words out;
    for (DWORD i = 0; i < j->codeSize / 4; ++i)
        out.push_back({j->code[i].kind, j->code[i].operand});
    return out;
}

const JudgeRecord* Judge(const Compiled& c, INT number) {
    for (const JudgeRecord* j = c.state->judges.head; j != nullptr; j = j->next)
        if (j->number == number)
            return j;
    return nullptr;
}

class RuleCompilerTest : public zelp::test::MachineTest {};

constexpr int I = kRuleWordItem, K = kRuleWordConstant, O = kRuleWordOperator;

TEST_F(RuleCompilerTest, ExpressionsCompileLeftToRight) {
    struct {
        const char* expr;
        Words code; // empty: the Judge is refused
    } cases[] = {
        {"ZPD_PaperSize == ZDMPAPER_A4", {{I, 8}, {K, 41}, {O, 1}, {O, 10}}},
        {"ZPD_Orientation == 1 && ZPD_Duplex == 2",
         {{I, 7}, {K, 1}, {O, 1}, {I, 18}, {O, 3}, {K, 2}, {O, 1}, {O, 10}}},
        {"((ZPD_Orientation == 1) && (ZPD_Duplex == 2))",
         {{I, 7}, {K, 1}, {O, 1}, {I, 18}, {K, 2}, {O, 1}, {O, 3}, {O, 10}}},
        {"(ZPD_Orientation == 1) && (ZPD_Duplex == 2)", {}}, // && left pending at the end
        {"!ZPD_Duplex", {{I, 18}, {O, 5}, {O, 10}}},
        {"ZPD_Duplex && !ZPD_Copies", {}},
        {"ZPD_Duplex && (!ZPD_Copies)", {}},
        {"(ZPD_Duplex && (!ZPD_Copies))", {{I, 18}, {I, 12}, {O, 5}, {O, 3}, {O, 10}}},
        {"(ZPD_Copies >= 10) || (ZPD_Copies <= 2) ;", {}},
        {"((ZPD_Copies >= 10) || (ZPD_Copies < 2))",
         {{I, 12}, {K, 10}, {O, 8}, {I, 12}, {K, 2}, {O, 7}, {O, 4}, {O, 10}}},
        {"(ZPD_Copies > 65537)", {{I, 12}, {K, 1}, {O, 6}, {O, 10}}},
        {"ZPD_Copies != ZDMPAPER_BIG", {{I, 12}, {K, 5}, {O, 2}, {O, 10}}},
        {"ZPD_Copies => 3", {}},       // no such operator: two values left
        {"ZPD_Nowhere == 1", {}},      // unknown name
        {"ZPD_Copies == 1)", {}},      // close mark at the top
        {"(ZPD_Copies == 1 ; 2)", {}}, // a group that does not reach its ")"
        {"ZPD_Copies ZPD_Copies", {}},
        {"", {}},
        {"12abc == 1", {}}, // a name, not a number
    };
    for (const auto& tc : cases) {
        Compiled c(std::string("*Judge 1: ") + tc.expr + "\n");
        ASSERT_NE(c.state, nullptr) << tc.expr;
        const JudgeRecord* j = Judge(c, 1);
        if (tc.code.empty()) {
            EXPECT_EQ(j, nullptr) << tc.expr;
            EXPECT_EQ(c.log.listing.refused, 1u) << tc.expr;
        } else {
            ASSERT_NE(j, nullptr) << tc.expr;
            EXPECT_EQ(CodeOf(j), tc.code) << tc.expr;
        }
    }
}

TEST_F(RuleCompilerTest, NamesMetAgainCompileAsTheFirstTime) {
    // The system vocabulary: an item, a constant and an unknown name, each
    // met several times in one description.
    Compiled c("*Judge 1: (ZPD_zdmCallSrc == IDS_PAPERSIZE_8)\n"
               "*Judge 2: ((ZPD_zdmCallSrc == IDS_PAPERSIZE_8) || (IDS_PAPERSIZE_8 == "
               "ZPD_zdmCallSrc))\n"
               "*Judge 3: (ZPD_NoSuchName == 1)\n"
               "*Judge 4: (ZPD_NoSuchName == 1)\n",
               DscSystemVocabulary());
    ASSERT_NE(c.state, nullptr);
    ASSERT_NE(Judge(c, 1), nullptr);
    ASSERT_NE(Judge(c, 2), nullptr);
    EXPECT_EQ(CodeOf(Judge(c, 1)), (Words{{I, 706}, {K, 40}, {O, 1}, {O, 10}}));
    EXPECT_EQ(CodeOf(Judge(c, 2)),
              (Words{{I, 706}, {K, 40}, {O, 1}, {K, 40}, {I, 706}, {O, 1}, {O, 4}, {O, 10}}));
    EXPECT_EQ(Judge(c, 3), nullptr);
    EXPECT_EQ(Judge(c, 4), nullptr);
}

TEST_F(RuleCompilerTest, AWordIsAnsweredAlikeBeforeAndAfterThousandsOfOthers) {
    // The compile keeps what the vocabulary answered for each word it met;
    // its table of words grows, stops taking new words at some thousands,
    // and never takes a word longer than any name of the system.
    zelp::test::TestVocabulary v;
    const std::string longItem = "ZPD_" + std::string(60, 'L');
    // The other words differ from this one only in their middle.
    auto middle = [](int n) {
        std::string digits = std::to_string(n);
        return "ZPD_Copy" + std::string(7 - digits.size(), '0') + digits + "WholeJob";
    };
    v.symbols = {{"ZPD_Copies", {12, 505}}, {longItem, {7, 500}}, {middle(0), {18, 503}}};
    v.constants = {{"ZDMPAPER_A4", 41}, {"ZPD_Copies", 9}}; // an item's name as a constant too
    const std::string known = "*Judge 1: (ZPD_Copies == ZDMPAPER_A4)\n"
                              "*Judge 2: (" +
                              longItem +
                              " == ZDMPAPER_A4)\n"
                              "*Judge 3: (" +
                              middle(0) +
                              " == ZDMPAPER_A4)\n"
                              "*Item 1: { {ZPD_Copies Judge1 NULL NULL} }\n";
    constexpr int kOtherWords = 20000;
    std::string text = known;
    for (int n = 1; n <= kOtherWords; ++n)
        text += "*Judge " + std::to_string(100 + n) + ": (" + middle(n) + " == 1)\n";
    text += known;
    Compiled c(text, &v.table);
    ASSERT_NE(c.state, nullptr);
    EXPECT_EQ(c.log.listing.refused, static_cast<DWORD>(kOtherWords));
    // Judges 1 and 2 of the second copy are later Judges of the same numbers:
    // both compile alike.
    int judges = 0;
    for (const JudgeRecord* j = c.state->judges.head; j != nullptr; j = j->next) {
        if (j->number == 1) {
            EXPECT_EQ(CodeOf(j), (Words{{I, 12}, {K, 41}, {O, 1}, {O, 10}}));
            ++judges;
        } else if (j->number == 2) {
            EXPECT_EQ(CodeOf(j), (Words{{I, 7}, {K, 41}, {O, 1}, {O, 10}}));
            ++judges;
        } else if (j->number == 3) {
            EXPECT_EQ(CodeOf(j), (Words{{I, 18}, {K, 41}, {O, 1}, {O, 10}}));
            ++judges;
        }
    }
    EXPECT_EQ(judges, 6);
    // Where a constant is due, the same word reads as the constant.
    int rows = 0;
    for (const RuleListHead* h = c.state->itemLists.head; h != nullptr; h = h->next) {
        const auto* e = static_cast<const OptionRuleRecord*>(h->entries);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->optionValue, 9);
        ++rows;
    }
    EXPECT_EQ(rows, 2);
}

TEST_F(RuleCompilerTest, NamedJudgesAreCopiedIntoLaterCode) {
    Compiled c("*Judge 0=Zero: ZPD_Copies\n" // number 0: refused, no name
               "*Judge 2=IsA4: ZPD_PaperSize == ZDMPAPER_A4\n"
               "*Judge 3=Both: (IsA4 && (!ZPD_Duplex))\n"
               "*Judge 4=Bad: ZPD_Copies ZPD_Copies\n" // refused, name stays
               "*Judge 5: Later\n"                     // names a later Judge
               "*Judge 6=Later: ZPD_Duplex\n"
               "*Judge 7: Zero\n"
               "*Judge 8: Bad\n");
    ASSERT_NE(c.state, nullptr);
    ASSERT_NE(Judge(c, 3), nullptr);
    EXPECT_EQ(CodeOf(Judge(c, 3)),
              (Words{{I, 8}, {K, 41}, {O, 1}, {I, 18}, {O, 5}, {O, 3}, {O, 10}}));
    EXPECT_EQ(Judge(c, 4), nullptr);
    EXPECT_EQ(Judge(c, 5), nullptr);
    EXPECT_EQ(Judge(c, 7), nullptr);
    EXPECT_EQ(Judge(c, 8), nullptr); // its name resolves, but no Judge 4 was compiled
    EXPECT_EQ(DscFindRuleName(c.state, "Bad", kDscRuleJudge), 0); // names live for the compile
    EXPECT_EQ(c.log.listing.refused, 5u);
}

// A name registered twice keeps its first number; names of different kinds
// are apart; a name names the first Judge compiled with its number.
TEST_F(RuleCompilerTest, FirstRegistrationOfANameAndFirstJudgeOfANumberWin) {
    const struct {
        const char* text;
        INT judge;  // the Judge whose code is checked
        Words code; // empty: that Judge is refused
    } cases[] = {
        {"*Judge 2=A: ZPD_Duplex\n*Judge 3=A: ZPD_Copies\n*Judge 4: A\n", 4, {{I, 18}, {O, 10}}},
        {"*Judge 2=A: ZPD_Duplex\n*Judge 2=B: ZPD_Copies\n*Judge 4: B\n", 4, {{I, 18}, {O, 10}}},
        {"*Item 2=A: { }\n*Judge 3=B: ZPD_Copies\n*Judge 4: A\n", 4, {}},
        {"*Judge 3=B: ZPD_Copies\n*Item 2=B: { }\n*Judge 4: B\n", 4, {{I, 12}, {O, 10}}},
    };
    for (const auto& tc : cases) {
        Compiled c(tc.text);
        ASSERT_NE(c.state, nullptr) << tc.text;
        const JudgeRecord* j = Judge(c, tc.judge);
        if (tc.code.empty()) {
            EXPECT_EQ(j, nullptr) << tc.text;
        } else {
            ASSERT_NE(j, nullptr) << tc.text;
            EXPECT_EQ(CodeOf(j), tc.code) << tc.text;
        }
    }
    // Thousands of names: each still found by its own number.
    std::string many;
    for (int n = 1; n <= 3000; ++n)
        many += "*Judge " + std::to_string(n) + "=Rule" + std::to_string(n) + ": ZPD_Duplex\n";
    many += "*Judge 5000: (Rule2999 && Rule1)\n";
    Compiled c(many);
    ASSERT_NE(c.state, nullptr);
    ASSERT_NE(Judge(c, 5000), nullptr);
    EXPECT_EQ(CodeOf(Judge(c, 5000)), (Words{{I, 18}, {I, 18}, {O, 3}, {O, 10}}));
}

TEST_F(RuleCompilerTest, CodeCheckAndHelpers) {
    EXPECT_EQ(DscRuleNumber("Judge12"), 12);
    EXPECT_EQ(DscRuleNumber("5=PaperA4"), 5);
    EXPECT_EQ(DscRuleNumber("J1x2-"), -12);
    EXPECT_EQ(DscParseRuleRef("Judge5"), 0x10005u);
    EXPECT_EQ(DscParseRuleRef("AlertAction3"), 0x60003u);
    EXPECT_EQ(DscParseRuleRef("Alert3"), 0x50003u);
    EXPECT_EQ(DscParseRuleRef("Itemize"), 0x20000u);
    EXPECT_EQ(DscParseRuleRef("NULL"), 0u);
    EXPECT_EQ(DscParseRuleRef("5"), kRuleRefName);
    RuleWord deep[130];
    for (int i = 0; i < 128; ++i)
        deep[i] = {kRuleWordConstant, 1};
    deep[128] = {kRuleWordOperator, kRuleOpEnd};
    EXPECT_EQ(DscCheckCode(deep, 129), 0); // 128 values on the stack
    RuleWord ok[] = {{1, 7}, {2, 1}, {3, 9}, {3, 10}};
    EXPECT_EQ(DscCheckCode(ok, 4), 1);
    EXPECT_EQ(DscCodeSize(ok, 4), 16u);
    RuleWord badOp[] = {{1, 7}, {2, 1}, {3, 11}, {3, 10}};
    EXPECT_EQ(DscCheckCode(badOp, 4), 0);
    RuleWord noEnd[] = {{1, 7}};
    EXPECT_EQ(DscCheckCode(noEnd, 1), 0);
}

// The code check, which takes several words at a time, agrees with the
// word-by-word reading of the stack rules on every run of random words:
// each word is an operand (+1, at most 127 stacked), Not (needs one), a
// binary operator (needs two, leaves one) or the end (needs exactly one).
// Every width of the check (sixteen, eight, four or one word at a time, as
// far as the processor runs them) gives the same answers.
class CodeCheckWidths : public RuleCompilerTest, public ::testing::WithParamInterface<DWORD> {
  protected:
    void SetUp() override {
        RuleCompilerTest::SetUp();
        DscSetCodeScanWidth(GetParam());
    }
    void TearDown() override {
        DscSetCodeScanWidth(0);
        RuleCompilerTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Widths, CodeCheckWidths, ::testing::Values(16u, 8u, 4u, 1u));

TEST_P(CodeCheckWidths, CodeCheckAgreesWithTheStackRules) {
    auto expected = [](const std::vector<RuleWord>& code) -> DWORD {
        int depth = 0;
        for (DWORD i = 0; i < code.size(); ++i) {
            const RuleWord& w = code[i];
            if (w.kind == kRuleWordItem || w.kind == kRuleWordConstant) {
                if (++depth > 127)
                    return 0;
            } else if (w.kind != kRuleWordOperator || w.operand == 0 || w.operand > kRuleOpEnd) {
                return 0;
            } else if (w.operand == kRuleOpEnd) {
                return depth == 1 ? i + 1 : 0;
            } else if (w.operand == kRuleOpNot) {
                if (depth < 1)
                    return 0;
            } else if (depth-- < 2) {
                return 0;
            }
        }
        return 0;
    };
    const RuleWord alphabet[] = {{kRuleWordItem, 3},
                                 {kRuleWordConstant, 0xFFFF},
                                 {kRuleWordOperator, 1},
                                 {kRuleWordOperator, kRuleOpNot},
                                 {kRuleWordOperator, 9},
                                 {kRuleWordOperator, kRuleOpEnd},
                                 {kRuleWordOperator, 0},
                                 {kRuleWordOperator, 11},
                                 {0, 1},
                                 {4, 1}};
    std::uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
    int accepted = 0;
    for (int run = 0; run < 20000; ++run) {
        std::vector<RuleWord> code(1 + next() % 40);
        // Mostly operands and binary operators, so that long runs stay valid.
        for (auto& w : code) {
            std::uint32_t r = next() % 100;
            w = r < 45   ? alphabet[r % 2]
                : r < 85 ? alphabet[2 + (r % 3 == 1 ? 2 : r % 3)]
                         : alphabet[r % 10];
        }
        if (run % 3 == 0) { // a valid prefix: operand, then operand and operator pairs
            code[0] = alphabet[0];
            for (std::size_t i = 1; i + 1 < code.size(); i += 2) {
                code[i] = alphabet[1];
                code[i + 1] = alphabet[2];
            }
            code.back() = alphabet[5];
        }
        DWORD want = expected(code);
        accepted += want != 0;
        ASSERT_EQ(DscCheckedCodeWords(code.data(), static_cast<DWORD>(code.size())), want)
            << "run " << run;
    }
    EXPECT_GT(accepted, 1000);
    // Pieces one after the other are read as far as each is well formed, and
    // no further than the first end word at the stop index or later.
    for (int run = 0; run < 5000; ++run) {
        std::vector<RuleWord> code;
        for (int piece = 0, pieces = 1 + next() % 6; piece < pieces; ++piece) {
            std::size_t length = 2 + next() % 12;
            std::vector<RuleWord> p(length);
            p[0] = alphabet[next() % 2];
            for (std::size_t i = 1; i + 1 < length; i += 2) {
                p[i] = alphabet[next() % 2];
                p[i + 1] = next() % 4 == 0 ? alphabet[3] : alphabet[2];
            }
            if (length % 2 == 0)
                p[length - 2] = alphabet[3];
            p.back() = alphabet[5];
            if (next() % 5 == 0) // now and then a word that spoils the piece
                p[next() % length] = alphabet[next() % 10];
            code.insert(code.end(), p.begin(), p.end());
        }
        // The pieces as the word-by-word reading finds them.
        std::vector<DWORD> ends;
        for (DWORD at = 0, w = 0; at < code.size(); at += w) {
            w = expected(std::vector<RuleWord>(code.begin() + at, code.end()));
            if (w == 0)
                break;
            ends.push_back(at + w - 1);
        }
        DWORD stop = static_cast<DWORD>(next() % (code.size() + 1));
        std::vector<DWORD> wantEnds;
        DWORD wantWords = 0;
        for (DWORD e : ends) {
            wantEnds.push_back(e);
            wantWords = e + 1;
            if (e >= stop)
                break;
        }
        std::vector<DWORD> got(code.size() / 2 + 1);
        DWORD count = 0;
        ASSERT_EQ(DscCheckedCodeBlocks(code.data(), static_cast<DWORD>(code.size()), stop,
                                       got.data(), &count),
                  wantWords)
            << "run " << run;
        got.resize(count);
        ASSERT_EQ(got, wantEnds) << "run " << run;
    }
    // Deep stacks across the groups of words: 127 values pass, 128 do not.
    for (int n : {127, 128}) {
        std::vector<RuleWord> code(n, RuleWord{kRuleWordConstant, 1});
        code.insert(code.end(), n - 1, RuleWord{kRuleWordOperator, 2});
        code.push_back({kRuleWordOperator, kRuleOpEnd});
        EXPECT_EQ(DscCheckedCodeWords(code.data(), static_cast<DWORD>(code.size())),
                  n == 127 ? code.size() : 0u);
    }
}

TEST_F(RuleCompilerTest, DeepNestingAndLongCodeAreRefused) {
    std::string deep(200, '(');
    deep += "ZPD_Copies" + std::string(200, ')');
    Compiled a("*Judge 1: " + deep + "\n");
    ASSERT_NE(a.state, nullptr);
    EXPECT_EQ(Judge(a, 1), nullptr);
    // Each Judge doubles its predecessor's code.
    std::string text = "*Judge 1=J1: ZPD_Copies\n";
    for (int i = 2; i <= 20; ++i) {
        text += "*Judge " + std::to_string(i) + "=J" + std::to_string(i) + ": (J" +
                std::to_string(i - 1) + " && J" + std::to_string(i - 1) + ")\n";
    }
    Compiled b(text);
    ASSERT_NE(b.state, nullptr);
    EXPECT_NE(Judge(b, 14), nullptr);
    EXPECT_EQ(Judge(b, 20), nullptr);
}

TEST_F(RuleCompilerTest, ListStatementsFillEntriesFieldByField) {
    Compiled c(
        "*Judge 1=IsA4: ZPD_PaperSize == ZDMPAPER_A4\n"
        "*Item 1=PaperRules: { {ZDMPAPER_A4 IsA4 NULL Judge9} {ZDMPAPER_A3 5 Judge2 NULL} }\n"
        "*Action 2=SetDuplex: { {ZPD_Duplex 2} {ZPD_IDD_BASIC Default} {ZPD_Copies ZDMPAPER_BIG}\n"
        "  {ZPD_PaperSize Default} {ZPD_Copies 12x} }\n"
        "*Transact 3=OnA4: { {IsA4 SetDuplex} {Judge7 Action4} {Action2 Judge1} }\n"
        "*AlertAction 4=Buttons: { {IDOKBUTTON OnA4 ZPD_IDD_BASIC ZPD_IDC_BASIC_CHOICE_MEDIATYPE}\n"
        "  {IDCANCELBUTTON NULL NULL NULL} }\n"
        "*Alert 5: { {IsA4 ZPD_DuplexOnMessage MB_ICONWHAT MB_OKCANCEL AlertOkApply Buttons} }\n"
        "*Item 6: ZDMPAPER_A4 IsA4\n" // no braces
        "*Item 0: { }\n"
        "*Action 7: ZPD_Copies 2 }\n");
    ASSERT_NE(c.state, nullptr);
    // Item list.
    ASSERT_NE(c.state->itemLists.head, nullptr);
    EXPECT_EQ(c.state->itemLists.head->number, 1);
    auto* item = static_cast<OptionRuleRecord*>(c.state->itemLists.head->entries);
    EXPECT_EQ(item->optionValue, 41);
    EXPECT_EQ(item->constraintJudge, 1u);
    EXPECT_EQ(item->hiddenJudge, 0u);
    EXPECT_EQ(item->thirdJudge, 0x10009u);
    item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->optionValue, 42);
    EXPECT_EQ(item->constraintJudge, 0u); // a bare 5 names no Judge
    EXPECT_EQ(item->hiddenJudge, 0x10002u);
    EXPECT_EQ(item->next, nullptr);
    // Actions.
    auto* act = static_cast<ActionRecord*>(c.state->actionLists.head->entries);
    EXPECT_EQ(act->target, 18);
    EXPECT_EQ(act->targetKind, 0);
    EXPECT_EQ(act->value, 2);
    act = act->next;
    EXPECT_EQ(act->target, 1002);
    EXPECT_EQ(act->targetKind, 1);
    EXPECT_EQ(act->value, 0);
    act = act->next;
    EXPECT_EQ(act->value, 5);
    act = act->next;
    EXPECT_EQ(act->value, 0); // an item declared after the Action (none here)
    act = act->next;
    EXPECT_EQ(act->value, 0); // not a digit word, not a constant
    EXPECT_EQ(act->next, nullptr);
    // Transacts.
    auto* tr = static_cast<TransactRecord*>(c.state->transactLists.head->entries);
    EXPECT_EQ(tr->judge, 1u);
    EXPECT_EQ(tr->actions, 2u);
    tr = tr->next;
    EXPECT_EQ(tr->judge, 0x10007u);
    EXPECT_EQ(tr->actions, 0x30004u);
    tr = tr->next;
    EXPECT_EQ(tr->judge, 0u);   // an Action reference where a Judge belongs
    EXPECT_EQ(tr->actions, 0u); // a Judge reference where an Action list belongs
    // AlertActions.
    auto* aa = static_cast<AlertActionRecord*>(c.state->alertActionLists.head->entries);
    EXPECT_EQ(aa->button, 1);
    EXPECT_EQ(aa->transacts, 3u);
    EXPECT_EQ(aa->pageId, 1002);
    EXPECT_EQ(aa->controlId, 2017);
    aa = aa->next;
    EXPECT_EQ(aa->button, 2);
    EXPECT_EQ(aa->transacts, 0u);
    // Alerts.
    auto* al = static_cast<AlertRecord*>(c.state->alertLists.head->entries);
    EXPECT_EQ(al->judge, 1u);
    EXPECT_EQ(al->message, 10080);
    EXPECT_EQ(al->icon, 0xFFFF);
    EXPECT_EQ(al->buttons, 1);
    EXPECT_EQ(al->timing, 2);
    EXPECT_EQ(al->alertActions, 4u);
    // Item 6 and Action 7 have no braces, Item 0 has number 0.
    EXPECT_EQ(c.state->itemLists.head->next, nullptr);
    EXPECT_EQ(c.state->actionLists.head->next, nullptr);
    EXPECT_EQ(c.log.listing.refused, 3u);
}

TEST_F(RuleCompilerTest, OnlyTheFirstExclusiveWithEntriesIsKept) {
    Compiled c(
        "*Exclusive: { }\n"
        "*Exclusive: { {ZPD_PaperSize Judge1 Judge2 Item3 Alert4 Transact5 Transact6 Judge7}\n"
        "   {ZPD_Nowhere NULL} }\n"
        "*Exclusive: { {ZPD_Duplex Judge1} }\n"
        "*Exclusive: ZPD_Duplex Judge1\n");
    ASSERT_NE(c.state, nullptr);
    ExclusiveRecord* e = c.state->exclusives;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->symbol, 501);
    EXPECT_EQ(e->constraintJudge, 0x10001u);
    EXPECT_EQ(e->hiddenJudge, 0x10002u);
    EXPECT_EQ(e->items, 0x20003u);
    EXPECT_EQ(e->alerts, 0x50004u);
    EXPECT_EQ(e->transacts, 0x40005u);
    EXPECT_EQ(e->transacts2, 0x40006u);
    EXPECT_EQ(e->thirdJudge, 0x10007u);
    // {ZPD_Nowhere NULL} and {ZPD_Duplex Judge1} are short rows: refused.
    EXPECT_EQ(e->next, nullptr);
    EXPECT_EQ(c.log.listing.refused, 3u);
}

// Each row of a braced list is read on its own: a note names the row's own
// line, and a row with too few or too many values is refused at its line
// without taking the rows after it.
TEST_F(RuleCompilerTest, EachRowHasItsOwnLineAndAShortRowIsRefused) {
    Compiled c("*Judge 1: ZPD_PaperSize == ZDMPAPER_A4\n"
               "*Exclusive: {\n"
               "  {ZPD_PaperSize Judge1 NULL NULL NULL NULL NULL NULL}\n"
               "  {ZPD_Nowhere NULL NULL NULL NULL NULL NULL NULL}\n"
               "  {ZPD_Duplex Judge1}\n"
               "  {ZPD_Copies NULL NULL NULL NULL NULL NULL NULL NULL}\n"
               "  {ZPD_Collate NULL Judge1 NULL NULL NULL NULL NULL} }\n");
    ASSERT_NE(c.state, nullptr);
    std::vector<std::tuple<DWORD, bool, std::string>> seen;
    for (const auto& entry : c.log.entries)
        seen.emplace_back(entry.line, entry.warning, entry.reason);
    EXPECT_EQ(seen, (std::vector<std::tuple<DWORD, bool, std::string>>{
                        {4, true, "unknown item name 'ZPD_Nowhere'"},
                        {5, false, "a row of 2 values, where the statement's rows have 8"},
                        {6, false, "a row of 9 values, where the statement's rows have 8"},
                    }));
    std::vector<WORD> symbols;
    for (const ExclusiveRecord* e = c.state->exclusives; e != nullptr; e = e->next)
        symbols.push_back(static_cast<WORD>(e->symbol));
    EXPECT_EQ(symbols, (std::vector<WORD>{501, 0, 507}));
    EXPECT_EQ(c.state->exclusives->next->next->hiddenJudge, 0x10001u);
}

TEST_F(RuleCompilerTest, AValueAfterARefusedRowStartsAnEntryOfItsOwn) {
    Compiled c("*Judge 1: ZPD_PaperSize == ZDMPAPER_A4\n"
               "*Exclusive: {\n"
               "  {ZPD_Duplex Judge1}\n"
               "  ZPD_Copies }\n");
    ASSERT_NE(c.state, nullptr);
    ASSERT_FALSE(c.log.entries.empty());
    EXPECT_EQ(c.log.entries[0].line, 3u);
    EXPECT_EQ(c.log.entries[0].reason, "a row of 2 values, where the statement's rows have 8");
    ASSERT_NE(c.state->exclusives, nullptr);
    EXPECT_EQ(c.state->exclusives->hiddenJudge, 0u);
}

// Two rule statements of one kind and number: the image answers the number
// with the first, so the second is told with the line of the one that is kept.
// A number another kind uses is no repeat.
TEST_F(RuleCompilerTest, ARuleNumberGivenAgainIsNotedWithTheLineKept) {
    Compiled c("*Judge 1: (ZPD_Copies == 1)\n"          // line 1
               "*Action 1: { {ZPD_Duplex 2} }\n"        // line 2: another kind
               "*Transact 1: { {Judge1 Action1} }\n"    // line 3: another kind
               "*Action 54: { {ZPD_Duplex 2} }\n"       // line 4
               "*Judge 1: (ZPD_Copies == 2)\n"          // line 5: a Judge again
               "*Action 54=Other: { {ZPD_Copies 3} }\n" // line 6: an Action again
               "*Transact 2: { {Judge1 Action54} }\n"   // line 7
               "*Transact 2: { {Judge1 Action1} }\n");  // line 8: a Transact again
    ASSERT_NE(c.state, nullptr);
    struct {
        DWORD line;
        const char* reason;
    } const expected[] = {
        {5, "rule number 1 is given again: the one at line 1 is kept"},
        {6, "rule number 54 is given again: the one at line 4 is kept"},
        {8, "rule number 2 is given again: the one at line 7 is kept"},
    };
    std::vector<std::pair<DWORD, std::string>> notes;
    for (const auto& entry : c.log.entries)
        if (entry.reason.find("given again") != std::string::npos)
            notes.emplace_back(entry.line, entry.reason);
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].first, expected[i].line);
        EXPECT_EQ(notes[i].second, expected[i].reason);
    }
}

} // namespace

} // namespace rule_compiler_test
