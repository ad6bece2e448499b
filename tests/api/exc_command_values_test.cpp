// The session-free value tests of the command interface: which value
// records may be offered, and the number a setting really takes.
#include "api/exc_command_table.h"
#include "api/exc_command_values.h"
#include "tests/api/exc_value_lookup.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/settings/sample_settings_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace exc_command_values_test {

namespace {

TEST(ExcValueAllowed, SelectableShownRecordsWhoseConditionHolds) {
    struct Case {
        const char* key;
        ULONGLONG code;
        std::optional<SettingItem> option; // set to 1 before the test
        INT allowed;
    } cases[] = {
        {"TRAY", 7, std::nullopt, 1},                               // no condition
        {"COLLATE", 0, std::nullopt, 1},                            // a switch-off record
        {"TRAY", 11, std::nullopt, 0},                              // LCT without the unit
        {"TRAY", 11, SettingItem::zdmSourceOptionTypeLCT1, 1},      // LCT with it
        {"OUTBIN", 0, std::nullopt, 1},                             // the printer's own choice
        {"OUTBIN", 42, std::nullopt, 0},                            // hidden, its finisher missing
        {"OUTBIN", 42, SettingItem::zdmOutputOption2TypeFIN2NA, 1}, // hidden, its finisher there
        {"PUNCH", 18, SettingItem::zdmOutputOption2TypeFIN2NA, 0},  // never selectable
        {"PUNCH", 2, SettingItem::zdmOutputOption2TypeFIN2NA, 1},
        {"PUNCH", 2, SettingItem::zdmOutputOption2TypeFIN2NoPunch, 0}, // a finisher without punch
        {"BINDING", 3, SettingItem::zdmFuncSelectDuplex, 1},
        {"BINDING", 3, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        zelp::test::EvaluatorFixture f;
        if (c.option)
            f.Set(*c.option, 1);
        const CommandValueRecord* v = zelp::test::FirstValueWithCode(c.key, c.code);
        ASSERT_NE(v, nullptr) << c.key << " " << c.code;
        EXPECT_EQ(ExcIsValueAllowed(&f.ctx, ExcFindCommand(nullptr, c.key, 7), v), c.allowed)
            << c.key << " " << c.code << " with " << (c.option ? ItemId(*c.option) : 0);
    }
    zelp::test::EvaluatorFixture f;
    EXPECT_EQ(ExcIsValueAllowed(&f.ctx, nullptr, nullptr), 0);
    EXPECT_EQ(ExcIsValueAllowed(nullptr, nullptr, zelp::test::FirstValueWithCode("TRAY", 11)), 0);
    EXPECT_EQ(ExcIsValueAllowed(nullptr, nullptr, zelp::test::FirstValueWithCode("TRAY", 7)), 1);
}

class ExcClampTest : public SampleSettingsTest {};

// The sample description's rules turn duplex off while the printer has no
// duplex unit: the trial reports what the setting would take and leaves
// every area of the settings as it was.
TEST_F(ExcClampTest, TableCommandsTakeWhatTheRulesLeave) {
    const CommandRecord* duplex = ExcFindCommand(nullptr, "DUPLEX", kExcAccessCommand);
    ASSERT_NE(duplex, nullptr);
    const std::vector<BYTE> before(f->block.bytes, f->block.bytes + StgSettingsBlockSize);
    EXPECT_EQ(ExcClampNumber(ctx, duplex, 1), 0);
    EXPECT_EQ(std::memcmp(before.data(), f->block.bytes, StgSettingsBlockSize), 0);
    Set(SettingItem::zdmSourceOptionTypeDuplex, 1); // the duplex unit
    EXPECT_EQ(ExcClampNumber(ctx, duplex, 1), 1);
    EXPECT_EQ(Get(SettingItem::zdmFuncSelectDuplex), 0);
    EXPECT_EQ(Get(SettingItem::zdmSourceOptionTypeDuplex), 1);
}

TEST_F(ExcClampTest, OtherCommandsClampToTheirRange) {
    const ConditionRecord always{nullptr, 0, 87, 1};
    const NumberRangeRecord range{400, 25, 0, 1, 1, &always};
    const CommandRecord own{0,     0,       0,       kExcAccessCommand, kCommandTypeNumber,
                            "OWN", nullptr, nullptr, nullptr,           &range};
    EXPECT_EQ(ExcClampNumber(ctx, &own, 10), 25);
    EXPECT_EQ(ExcClampNumber(ctx, &own, 100), 100);
    EXPECT_EQ(ExcClampNumber(ctx, &own, 401), 400);
    const CommandRecord* forceFeed = ExcFindCommand(nullptr, "FORCEFEED", kExcAccessCommand);
    EXPECT_EQ(ExcClampNumber(ctx, forceFeed, 12345), 12345); // no range
    EXPECT_EQ(ExcClampNumber(ctx, nullptr, 7), 7);
}

} // namespace

} // namespace exc_command_values_test
