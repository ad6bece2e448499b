// The version conversion of the private device mode: each step sees its
// version, rules that move the step neither repeat nor overrun, and an
// older device mode is converted and stamped.
#include "description/devmode_convert.h"

#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/private_devmode.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"
#include "tests/settings/devmode_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace devmode_convert_test {

namespace {

using zelp::test::DevmodeBuffer;
using zelp::test::DriverDevmode;
using zelp::test::SetHeader;

using zelp::test::EvaluatorFixture;
using zelp::test::TestVocabulary;

// A vocabulary with the conversion rule, the step item and a built-in
// condition whose every read records the step the rules see.
const TestVocabulary& ConvertVocabulary() {
    // The table is built on the first call and never deleted, so the address Load hands to the
    // fixture stays valid for all tests in the process.
    static TestVocabulary* v = [] {
        auto* t = new TestVocabulary;
        t->symbols = {
            {"ZPD_ConvertDevmode", {0, 29}},
            {"ZPD_Step", {1020, 600}},
            {"ZPD_Copies", {12, 601}},
            {"ZPD_Condition", {800, 602}},
        };
        return t;
    }();
    return *v;
}

// Kept at namespace scope because the hook is a plain function with no fixture pointer; the
// fixture's constructor empties it before each test.
std::vector<LONG_PTR> gStepsSeen;
// Returns 0, so a Judge that tests ZPD_Condition == 1 reads the condition, leaves a trace here and
// then fails. Its Action is not taken, and recording a step changes no setting.
DWORD RecordStep(SettingContext* ctx, DWORD) {
    gStepsSeen.push_back(StgGetItem(ctx, kItemConvertVersion));
    return 0;
}

class PrivateDevmodeConvert : public ::testing::Test {
  protected:
    PrivateDevmodeConvert() : f(std::make_unique<EvaluatorFixture>()) {
        gStepsSeen.clear();
        DscRuleEvaluatorHooks().conditionValue = RecordStep;
    }
    // The hooks are global state. Resetting them keeps later tests in the same binary from calling
    // RecordStep.
    ~PrivateDevmodeConvert() override { DscRuleEvaluatorHooks() = DscEvalHooks{}; }

    bool Load(const char* rules) { return f->Load(rules, &ConvertVocabulary().table); }

    std::unique_ptr<EvaluatorFixture> f;
};

constexpr const char* kRecordOnly = R"(*FileVersion: 1.0
*Judge 1=Seen: (ZPD_Condition == 1)
*Action 1=Nine: { {ZPD_Copies 9} }
*Transact 1=Record: { {Seen Nine} }
*Exclusive: {
    {ZPD_ConvertDevmode NULL NULL NULL NULL Record NULL NULL}
}
)";

// Seen stands first in the Transact so that the step is recorded before Lower or Jump overwrites
// ZPD_Step.
constexpr const char* kJumpAndLower = R"(*FileVersion: 1.0
*Judge 1=Seen: (ZPD_Condition == 1)
*Judge 2=At321: (ZPD_Step == 321)
*Judge 3=At322: (ZPD_Step == 322)
*Action 1=Nine: { {ZPD_Copies 9} }
*Action 2=Jump: { {ZPD_Step 330} }
*Action 3=Lower: { {ZPD_Step 100} }
*Transact 1=Steps: { {Seen Nine} {At321 Lower} {At322 Jump} }
*Exclusive: {
    {ZPD_ConvertDevmode NULL NULL NULL NULL Steps NULL NULL}
}
)";

TEST_F(PrivateDevmodeConvert, EachStepSeesItsVersion) {
    ASSERT_TRUE(Load(kRecordOnly));
    EXPECT_TRUE(StgRunConvertSteps(320, 322, &f->ctx));
    // The start version is excluded and the end version included: 320 to 322 runs steps 321 and
    // 322.
    EXPECT_EQ(gStepsSeen, (std::vector<LONG_PTR>{321, 322}));
    EXPECT_EQ(f->Get(kItemConvertVersion), 322);
    // Nothing to convert: no step.
    gStepsSeen.clear();
    EXPECT_TRUE(StgRunConvertSteps(322, 322, &f->ctx));
    EXPECT_TRUE(gStepsSeen.empty());
    EXPECT_FALSE(StgRunConvertSteps(320, 322, nullptr));
}

TEST_F(PrivateDevmodeConvert, RulesThatMoveTheStepNeitherRepeatNorOverrun) {
    ASSERT_TRUE(Load(kJumpAndLower));
    // 321 lowers the step (no repeat), 322 raises it past 325 (the end).
    EXPECT_TRUE(StgRunConvertSteps(320, 325, &f->ctx));
    // Step 321 sets the item to 100, yet the next step is 322, not 101. Step 322 sets it to 330,
    // which is past 325, so 323 to 325 are not run.
    EXPECT_EQ(gStepsSeen, (std::vector<LONG_PTR>{321, 322}));
    EXPECT_EQ(f->Get(kItemConvertVersion), 330);
}

TEST_F(PrivateDevmodeConvert, UpgradeConvertsAnOlderDevmodeAndStampsTheVersion) {
    ASSERT_TRUE(Load(kRecordOnly));
    StgStampPrivateDevmode(&f->block, &f->ctx);
    // Clears the version just stamped, so that a nonzero value found later must come from
    // StgUpgradeDevmode.
    StgWriteU32(f->block.bytes + kDevmodeVersionOffset, 0);
    struct Case {
        const char* what;
        WORD privateSize;
        DWORD version;
        BOOL result;
        std::vector<LONG_PTR> steps;
        // Version expected in the fixture's block, not in the input; 0 means the call left it
        // untouched.
        DWORD stamped;
    } cases[] = {
        {"older", 1016, 319, 1, {320, 321, 322}, 322},
        {"current", 1016, 322, 0, {}, 0},
        {"newer minor", 1016, 350, 0, {}, 0},
        {"incompatible", 1016, 290, 0, {}, 0},
        {"public only", 0, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        gStepsSeen.clear();
        // Cleared again for each case, or the 322 stamped by the first case would show up in those
        // that expect 0.
        StgWriteU32(f->block.bytes + kDevmodeVersionOffset, 0);
        DevmodeBuffer in(220u + c.privateSize);
        SetHeader(in.data(), kSpecVersion401, 0x400, 220, c.privateSize);
        // The public-only input ends after its 220 bytes and has no private part to hold a
        // version.
        if (c.privateSize != 0) {
            StgWriteU32(in.data() + kDevmodeVersionOffset, c.version);
        }
        EXPECT_EQ(StgUpgradeDevmode(in.data(), in.size, &f->ctx), c.result) << c.what;
        EXPECT_EQ(gStepsSeen, c.steps) << c.what;
        EXPECT_EQ(StgReadU32(f->block.bytes + kDevmodeVersionOffset), c.stamped) << c.what;
    }
    EXPECT_FALSE(StgUpgradeDevmode(nullptr, 0, &f->ctx));
}

TEST_F(PrivateDevmodeConvert, WithoutTheRuleNoStepRunsButTheVersionIsStamped) {
    ASSERT_TRUE(Load("*FileVersion: 1.0\n"));
    f->Set(kItemConvertVersion, 7);
    DevmodeBuffer in = DriverDevmode();
    StgWriteU32(in.data() + kDevmodeVersionOffset, 320);
    // Starts at 320, so the 322 checked below shows that the upgrade wrote the stamp.
    StgWriteU32(f->block.bytes + kDevmodeVersionOffset, 320);
    // The rule symbol exists, the description has no Transact for it: the
    // steps run and change nothing else.
    EXPECT_TRUE(StgUpgradeDevmode(in.data(), in.size, &f->ctx));
    EXPECT_EQ(StgReadU32(f->block.bytes + kDevmodeVersionOffset), 322u);
    EXPECT_EQ(f->Get(SettingItem::dmCopies), 0);
}

} // namespace

} // namespace devmode_convert_test
