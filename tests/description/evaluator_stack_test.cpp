// The evaluation stack: bounds of push and pop, and the depth that every
// evaluation leaves, early exits and refused code included, nested
// evaluations and long runs.
#include "description/evaluator_stack.h"
#include "tests/description/evaluator_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace evaluator_stack_test {

namespace {

using zelp::test::EvaluatorFixture;

constexpr RuleWord kEnd{kRuleWordOperator, kRuleOpEnd};

TEST(EvaluatorStack, PushAndPopStayInsideTheArray) {
    auto f = std::make_unique<EvaluatorFixture>();
    SettingContext* ctx = &f->ctx;
    ASSERT_NE(f->work.evalStack, nullptr);
    EXPECT_EQ(DscEvalDepth(ctx), 0);
    for (INT i = 1; i <= kEvalStackSize; ++i)
        ASSERT_EQ(DscEvalPush(ctx, i * 10), i);
    EXPECT_EQ(DscEvalPush(ctx, 99), -1); // full: nothing written
    EXPECT_EQ(DscEvalDepth(ctx), kEvalStackSize);
    EXPECT_EQ(DscEvalPop(ctx), kEvalStackSize * 10);
    for (INT i = kEvalStackSize - 1; i >= 1; --i)
        ASSERT_EQ(DscEvalPop(ctx), i * 10);
    LONG value = 12345;
    EXPECT_FALSE(DscEvalTryPop(ctx, &value)); // empty
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(DscEvalPop(ctx), 0);
    EXPECT_EQ(DscEvalDepth(ctx), 0);

    // A depth outside the array is never used as an index.
    f->work.evalDepth = 300;
    EXPECT_EQ(DscEvalPush(ctx, 1), -1);
    EXPECT_FALSE(DscEvalTryPop(ctx, &value));
    f->work.evalDepth = -4;
    EXPECT_EQ(DscEvalPush(ctx, 1), -1);
    EXPECT_FALSE(DscEvalTryPop(ctx, &value));

    // Freed, and a context without a stack or work area.
    DscFreeEvalStack(ctx);
    EXPECT_EQ(f->work.evalStack, nullptr);
    EXPECT_EQ(f->work.evalDepth, 0);
    EXPECT_EQ(DscEvalPush(ctx, 1), -1);
    EXPECT_EQ(DscEvalPop(ctx), 0);
    EXPECT_EQ(DscAllocEvalStack(ctx), 0);
    EXPECT_EQ(DscEvalPush(ctx, 1), 1);
    SettingContext bare{};
    EXPECT_EQ(DscAllocEvalStack(&bare), -1);
    EXPECT_EQ(DscEvalPush(&bare, 1), -1);
    EXPECT_EQ(DscEvalPop(nullptr), 0);
    DscFreeEvalStack(nullptr);
}

TEST(EvaluatorStack, AllocationFailureIsReported) {
    auto f = std::make_unique<EvaluatorFixture>();
    DscFreeEvalStack(&f->ctx);
    DscSetAllocFailureCountdown(0);
    EXPECT_EQ(DscAllocEvalStack(&f->ctx), -1);
    DscSetAllocFailureCountdown(-1);
    // Evaluations still work, on a frame of their own.
    const RuleWord code[] = {
        {kRuleWordConstant, 4}, {kRuleWordConstant, 4}, {kRuleWordOperator, kRuleOpEqual}, kEnd};
    EXPECT_EQ(DscEvalRuleCode(code, &f->ctx), 1u);
    EXPECT_EQ(DscAllocEvalStack(&f->ctx), 0);
}

// Code shapes that end in every way an evaluation can end.
std::vector<std::vector<RuleWord>> Endings() {
    const RuleWord a{kRuleWordItem, 916};
    const RuleWord unknown{kRuleWordItem, 2000};
    const RuleWord one{kRuleWordConstant, 1};
    const RuleWord eq{kRuleWordOperator, kRuleOpEqual};
    const RuleWord andOp{kRuleWordOperator, kRuleOpAnd};
    return {
        {a, one, eq, kEnd},                                  // well formed
        {one, one, one, unknown, andOp, andOp, andOp, kEnd}, // ends at the unknown item
        {one, one, one, kEnd},                               // three values left: refused
        {eq, kEnd},                                          // operator without operands: refused
        {kEnd},                                              // nothing to return: refused
    };
}

TEST(EvaluatorStack, EveryEvaluationLeavesTheDepthItFound) {
    auto f = std::make_unique<EvaluatorFixture>();
    SettingContext* ctx = &f->ctx;
    for (const auto& code : Endings()) {
        DscEvalRuleCode(code.data(), ctx);
        EXPECT_EQ(DscEvalDepth(ctx), 0);
    }
    // Evaluations nested inside others work above the values found.
    for (int i = 0; i < 5; ++i)
        DscEvalPush(ctx, 77);
    for (const auto& code : Endings()) {
        DscEvalRuleCode(code.data(), ctx);
        EXPECT_EQ(DscEvalDepth(ctx), 5);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DscEvalPop(ctx), 77);

    // A long run of every ending, as rules run on every refresh.
    for (int round = 0; round < 20000; ++round) {
        const auto endings = Endings();
        DscEvalRuleCode(endings[round % endings.size()].data(), ctx);
    }
    EXPECT_EQ(DscEvalDepth(ctx), 0);
}

TEST(EvaluatorStack, CodeThatWouldPassTheTopIsRefused) {
    auto f = std::make_unique<EvaluatorFixture>();
    SettingContext* ctx = &f->ctx;
    // Four values of room are left: code that stacks four runs, five do not.
    for (int i = 0; i < kEvalStackSize - 4; ++i)
        DscEvalPush(ctx, 0);
    const RuleWord c{kRuleWordConstant, 1};
    const RuleWord andOp{kRuleWordOperator, kRuleOpAnd};
    const RuleWord four[] = {c, c, c, c, andOp, andOp, andOp, kEnd};
    const RuleWord five[] = {c, c, c, c, c, andOp, andOp, andOp, andOp, kEnd};
    EXPECT_EQ(DscEvalRuleCode(four, ctx), 1u);
    EXPECT_EQ(DscEvalRuleCode(five, ctx), 0u);
    EXPECT_EQ(DscEvalDepth(ctx), kEvalStackSize - 4);
    for (int i = 0; i < kEvalStackSize - 4; ++i)
        EXPECT_EQ(DscEvalPop(ctx), 0);

    // A depth outside the array (a damaged work area) is started afresh.
    f->work.evalDepth = 1000;
    EXPECT_EQ(DscEvalRuleCode(four, ctx), 1u);
    EXPECT_EQ(DscEvalDepth(ctx), 0);
}

} // namespace

} // namespace evaluator_stack_test
