// The command table as the command interface reads it: the lookups by key
// and option id, the value lists against the installed-option sets they
// name, the number range of the scale commands and the small tables of the
// command engine.
#include "api/exc_command_table.h"
#include "tests/api/exc_value_lookup.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace exc_command_table_test {

namespace {

const CommandRecord* Record(DWORD index) {
    return &ExcGetCommandTable()->records[index];
}

TEST(ExcCommandTable, LookupByKeyHonoursAccessAndCase) {
    struct Case {
        const char* key;
        ULONGLONG mask;
        int index; // -1: none
    } cases[] = {
        {"DUPLEX", kExcAccessPrinterValue, -1},
        {"DUPLEX", kExcAccessPrinterOption, 3},
        {"DUPLEX", kExcAccessCommand, 3},
        {"duplex", kExcAccessCommand | kExcAccessPrinterOption | kExcAccessPrinterValue, -1},
        {"USERCODE", kExcAccessCommand, -1}, // a printer value only
        {"USERCODE", kExcAccessPrinterValue, 7},
        {"APLPAGESIZE", kExcAccessCommand | kExcAccessPrinterOption, 26},
        {"APLPAGESIZE", kExcAccessPrinterOption, -1},
        {"BOOKLET", kExcAccessCommand, 47},
        {"FORCEFEED", kExcAccessCommand, 45},
        {"PUNCHHOLE", kExcAccessPrinterOption, 46},
        {"TRAYPAPER1", kExcAccessPrinterValue, 8},
        {"DUPLEX ", kExcAccessCommand, -1},
        {"", kExcAccessCommand, -1},
        {"SEF", kExcAccessCommand, -1}, // a value, not a key
    };
    for (const Case& c : cases) {
        const CommandRecord* found = ExcFindCommand(nullptr, c.key, c.mask);
        EXPECT_EQ(found, c.index < 0 ? nullptr : Record(static_cast<DWORD>(c.index)))
            << c.key << " mask " << c.mask;
    }
    EXPECT_EQ(ExcFindCommand(nullptr, nullptr, kExcAccessCommand), nullptr);
}

TEST(ExcCommandTable, LookupByOptionIdAndTheMappedSlot) {
    EXPECT_EQ(ExcFindCommandById(61, kExcAccessCommand, nullptr), nullptr);
    EXPECT_EQ(ExcMapCommandId(61), 119u);
    EXPECT_EQ(ExcFindCommandById(119, kExcAccessCommand, nullptr), Record(0)); // COLLATE
    EXPECT_EQ(ExcMapCommandId(119), 0u);
    EXPECT_EQ(ExcFindCommandById(58, kExcAccessCommand, nullptr), Record(3));
    EXPECT_EQ(ExcFindCommandById(10175, kExcAccessCommand, nullptr), nullptr);
    EXPECT_EQ(ExcFindCommandById(10175, kExcAccessPrinterValue, nullptr), Record(8));
    EXPECT_EQ(ExcFindCommandById(723, kExcAccessCommand, nullptr), Record(46));
    EXPECT_EQ(ExcFindCommandById(724, kExcAccessCommand, nullptr), Record(47));
    EXPECT_EQ(ExcFindCommandById(0, kExcAccessCommand, nullptr), Record(45)); // FORCEFEED
    EXPECT_EQ(ExcFindCommandById(9999, kExcAccessCommand, nullptr), nullptr);
}

// Every command key finds its own record through the access it has.
TEST(ExcCommandTable, EveryKeyFindsItsRecord) {
    const CommandTable* table = ExcGetCommandTable();
    ASSERT_EQ(table->count, 48u);
    std::set<std::string> keys;
    for (DWORD n = 0; n < table->count; ++n) {
        const CommandRecord* r = Record(n);
        ASSERT_NE(r->keyword, nullptr);
        EXPECT_TRUE(keys.insert(r->keyword).second) << r->keyword;
        EXPECT_EQ(ExcFindCommand(nullptr, r->keyword, r->accessMask), r) << r->keyword;
        EXPECT_EQ(r->variant, 0u);
        EXPECT_EQ(r->gate, nullptr);
        if (r->values == nullptr)
            continue;
        for (ULONGLONG v = 0; v < r->values->count; ++v) {
            EXPECT_EQ(r->values->values[v].dependentKey, nullptr);
            EXPECT_EQ(r->values->values[v].extraLines, nullptr);
        }
    }
}

TEST(ExcCommandTable, SpecialCommandsCarryTheirFlags) {
    struct Case {
        const char* key;
        ULONGLONG flags;
        ULONGLONG item;
    } cases[] = {
        {"FORCEFEED", kExcCommandSpecial | kExcCommandForceFeed, 0},
        {"PUNCH", kExcCommandSpecial | kExcCommandPunch | kExcCommandTableValues, 120},
        {"PUNCHHOLE", kExcCommandSpecial | kExcCommandPunchHole | kExcCommandTableValues, 723},
        {"BINDING", kExcCommandSpecial | kExcCommandBinding | kExcCommandTableValues, 94},
        {"BOOKLET", kExcCommandSpecial | kExcCommandBooklet | kExcCommandTableValues, 724},
        {"COPIES", kExcCommandNodeValues, 12},
        {"MEMORYSIZE", kExcCommandNodeValues, 10012},
    };
    for (const Case& c : cases) {
        const CommandRecord* r = ExcFindCommand(nullptr, c.key, 7);
        ASSERT_NE(r, nullptr) << c.key;
        EXPECT_EQ(r->flags, c.flags) << c.key;
        EXPECT_EQ(r->item, c.item) << c.key;
    }
    EXPECT_EQ(ExcFindCommand(nullptr, "FORCEFEED", 7)->values, nullptr);
    EXPECT_STREQ(kExcForceFeedValues[0], "SEF");
    EXPECT_STREQ(kExcForceFeedValues[1], "LEF");
    EXPECT_STREQ(kExcForceFeedValues[2], "ALL");
}

// The settings of a condition chain of flag-0 alternatives, with the
// settings of a leading flag-1 term apart.
struct ChainSets {
    std::set<DWORD> required;
    std::set<DWORD> any;
};
ChainSets SetsOf(const ConditionRecord* chain, INT value) {
    ChainSets sets;
    for (const ConditionRecord* c = chain; c != nullptr; c = c->next) {
        if (c->flags == kConditionEndsGroup)
            sets.required.insert(c->item * 10 + static_cast<DWORD>(c->value));
        else if (c->value == value)
            sets.any.insert(c->item);
    }
    return sets;
}
std::set<DWORD> Range(DWORD first, DWORD last, std::set<DWORD> more = {}) {
    for (DWORD n = first; n <= last; ++n)
        more.insert(n);
    return more;
}

// The finisher sets under which the values of COLLATE, OUTBIN, STAPLE,
// PUNCH and PUNCHHOLE exist.
TEST(ExcCommandTable, ValueConditionsNameTheFinisherSets) {
    const std::set<DWORD> s1 = Range(10078, 10080, Range(10090, 10101));
    std::set<DWORD> s2 = s1;
    for (DWORD noPunch : {10093u, 10097u, 10101u})
        s2.erase(noPunch);
    const std::set<DWORD> s3 = {10079, 10090, 10094, 10098};
    const std::set<DWORD> s4 = {10080, 10091, 10095, 10099};
    const std::set<DWORD> s5 = {10092, 10096, 10100};
    const std::set<DWORD> s6 = Range(10098, 10101);
    const std::set<DWORD> s7 = Range(10090, 10093);
    const std::set<DWORD> s8 = Range(10078, 10080, Range(10094, 10097));
    const std::set<DWORD> none;
    const std::set<DWORD> finBfOff = {100590}; // 10059 = 0 first
    struct Case {
        const char* key;
        ULONGLONG code;
        ULONGLONG flags;
        std::set<DWORD> required;
        std::set<DWORD> any;
    } cases[] = {
        {"COLLATE", 4, 0x110, finBfOff, s1},
        {"OUTBIN", 39, 0, none, s6},
        {"OUTBIN", 42, 0x10, none, s7},
        {"OUTBIN", 44, 0x10, none, s8},
        {"OUTBIN", 45, 0x10, finBfOff, s8},
        {"STAPLE", 34, 0, finBfOff, s1},
        {"STAPLE", 68, 0, none, Range(10098, 10101, {10059})},
        {"PUNCH", 1, 0, none, s2},
        {"PUNCH", 18, 0x110, none, s3},
        {"PUNCH", 35, 0x110, none, s4},
        {"PUNCH", 50, 0x10, none, s5},
        {"PUNCHHOLE", 2, 0, none, s3},
        {"PUNCHHOLE", 4, 0, none, s4},
        {"PUNCHHOLE", 5, 0, none, s5},
    };
    for (const Case& c : cases) {
        const CommandValueRecord* v =
            zelp::test::FirstValue(c.key, [&](const CommandValueRecord& x) {
                return x.value == c.code && x.flags == c.flags;
            });
        ASSERT_NE(v, nullptr) << c.key << " " << c.code << " flags " << c.flags;
        const ChainSets sets = SetsOf(v->condition, 1);
        EXPECT_EQ(sets.required, c.required) << c.key << " " << c.code;
        EXPECT_EQ(sets.any, c.any) << c.key << " " << c.code;
    }
}

// A code finds its first record whatever its flags: 18 of PUNCH reads back
// as "RIGHT" though that record is hidden and not selectable.
TEST(ExcCommandTable, CodesTurnBackIntoTheirFirstText) {
    struct Case {
        const char* key;
        ULONGLONG code;
        const char* text;
    } cases[] = {
        {"PUNCH", 18, "RIGHT"},   {"PUNCH", 51, "LEFT"},
        {"PAPER", 390, "CUSTOM"}, {"NUP", 3, "2IN1P1"},
        {"NUP", 130, "DOUBLE"},   {"OUTBIN", 0, "AUTO"},
        {"TRAY", 256, "TRAY4"},   {"MEDIATYPE", 279, "USERCOLOR2"},
    };
    for (const Case& c : cases) {
        const CommandValueRecord* v = zelp::test::FirstValueWithCode(c.key, c.code);
        ASSERT_NE(v, nullptr) << c.key << " " << c.code;
        EXPECT_STREQ(v->keyword, c.text) << c.key << " " << c.code;
    }
}

TEST(ExcCommandTable, ScaleCommandsShareOneNumberRange) {
    const CommandRecord* h = ExcFindCommand(nullptr, "PAPERSCALEH", kExcAccessCommand);
    const CommandRecord* w = ExcFindCommand(nullptr, "PAPERSCALEW", kExcAccessCommand);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(h->range, nullptr);
    EXPECT_EQ(h->range, w->range);
    EXPECT_EQ(h->values, nullptr);
    EXPECT_EQ(h->range->maximum, 0u);
    EXPECT_EQ(h->range->minimum, 0u);
    EXPECT_EQ(h->range->numerator, 0u);
    EXPECT_EQ(h->range->denominator, 0u);
    ASSERT_NE(h->range->condition, nullptr);
    EXPECT_EQ(h->range->condition->item, 87u); // zdmScaleType = 1
    EXPECT_EQ(h->range->condition->value, 1);
    EXPECT_EQ(h->range->condition->next, nullptr);
    for (const char* key : {"COPIES", "MARGINODD", "MARGINEVEN"})
        EXPECT_EQ(ExcFindCommand(nullptr, key, kExcAccessCommand)->range, nullptr) << key;
}

TEST(ExcCommandTable, EngineTables) {
    const RequiredCommandList* required = ExcGetRequiredCommandList();
    ASSERT_EQ(required->count, 4u);
    EXPECT_EQ(std::vector<DWORD>(required->optionIds, required->optionIds + 4),
              (std::vector<DWORD>{8, 7, 46, 13}));
    const CommandIdMap* map = ExcGetCommandIdMap();
    ASSERT_EQ(map->count, 1u);
    EXPECT_EQ(map->pairs[0].optionId, 61u);
    EXPECT_EQ(map->pairs[0].commandId, 119u);
    const KindBaseTable* holes = ExcGetPunchHoleBaseTable();
    ASSERT_EQ(holes->count, 6u);
    EXPECT_EQ(holes->pairs[2].kind, 3u);
    EXPECT_EQ(holes->pairs[2].base, 17u);
    EXPECT_EQ(holes->pairs[5].base, 66u);
    const KindBaseTable* booklets = ExcGetBookletBaseTable();
    ASSERT_EQ(booklets->count, 3u);
    EXPECT_EQ(booklets->pairs[0].base, 1u);
    EXPECT_EQ(booklets->pairs[2].base, 20u);
    const WatermarkLineTable* lines = ExcGetWatermarkLineTable();
    ASSERT_EQ(lines->count, 18u);
    EXPECT_EQ(lines->records[2].setting, SettingItem::wdmWmPage); // skips two lines
    EXPECT_EQ(lines->records[2].skip, 2);
    EXPECT_EQ(lines->records[5].valueType, kExcWatermarkFixedLine);
    EXPECT_EQ(lines->records[5].setting, std::nullopt);
    EXPECT_EQ(lines->records[17].setting, SettingItem::wdmWmColorB);
}

} // namespace

} // namespace exc_command_table_test
