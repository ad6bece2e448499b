/*
 * Checks the lookups over the symbol, constant, message, item list and resolution tables, mostly
 * by feeding rows of inputs and expected answers through a loop that prints the failing key. Found
 * records come back as pointers, so comparing two pointers proves that two routes reach the same
 * record, and a miss is a null pointer or, for resolution codes, 0. The edges matter most here:
 * the first and last number of a range, the numbers beside it, and numbers that would look valid
 * once cut to 16 bits. The tests only read the records, so they need no order among themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "settings/vocab_lookup.h"

namespace vocab_lookup_test {

namespace {

struct SymbolCase {
    std::uint32_t number;
    const char* name; // null: no record
    // An item of 0 means the symbol is bound to no setting.
    std::uint16_t item;
};

// Picks numbers on both sides of each change of kind: 9 is the last button and 10 the first
// setting, 483 is a message and 484 a page, 562 is a page and 563 a control.
TEST(VocabSymbols, ByNumberIncludingEdges) {
    const SymbolCase cases[] = {
        {0, nullptr, 0},
        {1, "IDOKBUTTON", 0},
        {9, "IDHELPBUTTON", 0},
        {10, "ZPD_zdmWorkStack", 704},
        {12, "ZPD_zdmCallSrc", 706},
        {29, "ZPD_ConvertDevmode", 0},
        {56, "ZPD_PrintQuality", 14},
        {212, "ZPD_OptionDuplex", 10014},
        {418, "ZPD_OptSupportPlockMatic", 289},
        {483, "ZPD_ResoLockOn1200LTMessage", 0},
        {484, "ZPD_IDD_PRESET", 0},
        {562, "ZPD_IDD_DIALOG_FOLDING", 0},
        {563, "ZPD_IDC_PRESET_ICONLIST", 37},
        {kSymbolCount + 1, nullptr, 0}, // the first number past the table
        {0x10000 + 9, nullptr, 0},      // past 16 bits: not symbol 9
    };
    for (const auto& c : cases) {
        // The conversion takes the full 32-bit number and must check it before narrowing. 0x10000
        // + 9 is 65545, whose low 16 bits are 9, so narrowing first would find IDHELPBUTTON.
        const SymbolRecord* s = StgFindSymbolById(SymbolFromNumber(c.number));
        if (!c.name) {
            EXPECT_EQ(s, nullptr) << c.number;
            continue;
        }
        // A fatal check, because the lines below read through the pointer.
        ASSERT_NE(s, nullptr) << c.number;
        EXPECT_STREQ(s->name, c.name);
        EXPECT_EQ(s->itemId, c.item) << c.name;
        // Going back by name must give the same record, not just an equal one, which also shows
        // that no earlier record has that name.
        EXPECT_EQ(StgFindSymbolByName(c.name), s);
    }
    ASSERT_NE(StgFindSymbolById(SymbolFromNumber(1899)), nullptr);
}

TEST(VocabSymbols, TableShape) {
    const auto& table = StgGetSymbolTable();
    ASSERT_EQ(table.count, kSymbolCount);
    // One slot more than there are symbols, so that a number serves directly as its index; slot 0
    // stays unused.
    std::vector<int> seen(kSymbolCount + 1, 0);
    std::set<std::string> names;
    for (std::uint16_t i = 0; i < table.count; ++i) {
        const SymbolRecord& s = table.first[i];
        const WORD number = SymbolNumber(s.number);
        // These two checks are fatal because the number is used as an index into the counters
        // right after them.
        ASSERT_GE(number, 1);
        ASSERT_LE(number, kSymbolCount);
        ++seen[number];
        EXPECT_TRUE(names.insert(s.name).second) << s.name;
        const bool button = number <= 9;
        // Compares two truths, so it fails both for a button with the prefix and for any other
        // symbol without it. For number 9, IDHELPBUTTON lacks the prefix and both sides are true.
        EXPECT_EQ(std::strncmp(s.name, "ZPD_", 4) != 0, button) << s.name;
    }
    // Every number once, at least the built-in 1 to 1899.
    ASSERT_GE(kSymbolCount, 1899);
    for (int n = 1; n <= kSymbolCount; ++n) {
        EXPECT_EQ(seen[n], 1) << n;
    }
    // Table order: 10..483, then the interface names, then the buttons 1..9.
    EXPECT_EQ(SymbolNumber(table.first[0].number), 10);
    // Numbers 10 to 483 make 474 records, which fill indexes 0 to 473; the first page name
    // therefore sits at 474.
    EXPECT_EQ(SymbolNumber(table.first[473].number), 483);
    EXPECT_EQ(SymbolNumber(table.first[474].number), 484);
    EXPECT_EQ(SymbolNumber(table.first[table.count - 9].number), 1);
    EXPECT_EQ(SymbolNumber(table.first[table.count - 1].number), 9);
}

TEST(VocabSymbols, NameMisses) {
    EXPECT_EQ(StgFindSymbolByName(nullptr), nullptr);
    EXPECT_EQ(StgFindSymbolByName(""), nullptr);
    EXPECT_EQ(StgFindSymbolByName("zpd_printquality"), nullptr); // exact bytes only
    EXPECT_EQ(StgFindSymbolByName("ZPD_PrintQuality "), nullptr);
}

TEST(VocabConstants, ByValue) {
    struct Case {
        std::uint32_t item;
        // Signed and 32 bits wide, so that a row can pass -1 or a value above 65535 to the lookup.
        std::int32_t value;
        const char* name;
        std::uint16_t second;
    };
    // Values are matched by their low 16 bits: -1 becomes 65535 and finds DMRES_DRAFT, and 65536 +
    // 600 = 66136 becomes 600 and finds DMRESO_600DPI. Item 0 is a usable key as well, as the last
    // row shows.
    const Case cases[] = {
        {13, 1, "IDS_SOURCE_AUTO", 7},
        {7, 2026, "IDC_PRESET_RADIO_PORTRAIT", 1},
        {14, 600, "DMRESO_600DPI", 600},
        {14, 65535, "DMRES_DRAFT", 65535},
        {14, -1, "DMRES_DRAFT", 65535},          // low 16 bits only
        {14, 65536 + 600, "DMRESO_600DPI", 600}, // low 16 bits only
        {704, 8, "ZDMWORKSTACK_MARIGOLD2", 6},
        {29, 1040, "DMMEDIA_CUSTOM16", 1040}, // second half
        {170, 18, "ZDMLANG_KOREAN", 18},      // second half
        {1018, 901, "BUILT_IN_FUNC_COPYCOPIESTOSEPSHEETCYCLECOPIES", 901},
        {1018, 10007, "BF_dmPaperSize", 10007}, // second half
        {0, 95, "Opt_NotFinisherPlockMatic", 0},
    };
    // The constants are stored as two separate arrays, and a lookup has to go on into the second
    // when the first has no match.
    const auto& halves = StgGetConstantTable().halves;
    for (const auto& c : cases) {
        const ConstantRecord* k = StgFindConstantByValue(c.item, c.value);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_STREQ(k->name, c.name);
        EXPECT_EQ(k->second, c.second) << c.name;
    }
    const ConstantRecord* lang = StgFindConstantByValue(170, 18);
    // Tests the address against the bounds of the second array, to prove that this record really
    // comes from there and that the rows above cover both halves.
    EXPECT_TRUE(lang >= halves[1].first && lang < halves[1].first + halves[1].count);
    // Two ways to miss: a known item without this value, then an item that has no constants.
    EXPECT_EQ(StgFindConstantByValue(13, 12345), nullptr);
    EXPECT_EQ(StgFindConstantByValue(9999, 1), nullptr);
}

TEST(VocabConstants, ByNameFindsFirst) {
    // ZDMLANG_ names stand for items 169 and 170: the first (169) wins.
    const ConstantRecord* k = StgFindConstantByName("ZDMLANG_FRENCH");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->itemId, 169);
    EXPECT_EQ(k->value, 6);
    EXPECT_EQ(StgFindConstantByName("Opt_LCT1")->value, 8);
    EXPECT_EQ(StgFindConstantByName("DMMEDIA_CUSTOM16")->value, 1040);
    EXPECT_EQ(StgFindConstantByName("BF_zdmMediaType")->itemId, 1018);
    EXPECT_EQ(StgFindConstantByName("NO_SUCH_CONSTANT"), nullptr);
    EXPECT_EQ(StgFindConstantByName(nullptr), nullptr);
}

TEST(VocabConstants, ItemConstantsCarryTheItemSymbol) {
    // The symbol is the one bound to the constant's item: DMRESO_600DPI belongs to item 14, and so
    // does symbol 56. A symbol of 0 means none, as number 0 names no record.
    EXPECT_EQ(StgFindConstantByName("DMRESO_600DPI")->symbol, 56); // ZPD_PrintQuality
    EXPECT_EQ(StgFindConstantByName("ZDMWORKSTACK_OFF")->symbol, 10);
    EXPECT_EQ(StgFindConstantByName("Opt_LCT1")->symbol, 0);
}

TEST(VocabConstants, SplitFallsInsideCustomMedia) {
    const auto& halves = StgGetConstantTable().halves;
    // Both halves must hold something before their ends are read; with a count of 0, the index
    // count - 1 would fall before the array.
    ASSERT_GT(halves[0].count, 0);
    ASSERT_GT(halves[1].count, 0);
    EXPECT_STREQ(halves[0].first[halves[0].count - 1].name, "DMMEDIA_CUSTOM8");
    EXPECT_STREQ(halves[1].first[0].name, "DMMEDIA_CUSTOM9");
}

TEST(VocabConstants, FamilyCounts) {
    struct Family {
        const char* prefix;
        int count;
    };
    // Prefixes are compared from the start of the name and include the underscore, so the families
    // stay apart: DMRESO_600DPI is not counted under DMRES_, nor are the ZDMRESO_ names under
    // DMRESO_.
    const Family families[] = {{"DMMEDIA_", 73}, {"DMRES_", 8},    {"DMRESO_", 14},
                               {"ZDMRESO_", 14}, {"ZDMLANG_", 38}, {"BUILT_IN_FUNC_", 66},
                               {"Opt_", 31}};
    for (const auto& f : families) {
        int n = 0;
        for (const auto& half : StgGetConstantTable().halves) {
            for (std::uint16_t i = 0; i < half.count; ++i) {
                // The comparison gives 0 or 1, which is added to the count. Records are counted,
                // not distinct names, so a ZDMLANG_ name that stands for two items counts twice.
                n += std::strncmp(half.first[i].name, f.prefix, std::strlen(f.prefix)) == 0;
            }
        }
        EXPECT_EQ(n, f.count) << f.prefix;
    }
}

TEST(VocabMessages, Lookups) {
    // The messages take the numbers 419 to 483, which makes 65, at indexes 0 to 64. Index 65 is
    // the first that gives null.
    EXPECT_EQ(StgMessageCount(), 65u);
    const MessageRecord* first = StgGetMessage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->message, Message::ScaleIllegal);
    EXPECT_EQ(MessageNumber(first->message), 419);
    EXPECT_EQ(first->stringId, 235);
    EXPECT_STREQ(first->name, "ZPD_ScaleIllegalMessage");
    EXPECT_EQ(MessageNumber(StgGetMessage(64)->message), 483);
    EXPECT_EQ(StgGetMessage(65), nullptr);
    // The conversion returns an optional, which is passed on unopened; the lookup answers an empty
    // one with null, so callers need no check in between.
    EXPECT_EQ(StgFindMessage(MessageFromNumber(483))->stringId, 12054);
    EXPECT_EQ(StgFindMessage(MessageFromNumber(459))->stringId, 12003);
    EXPECT_EQ(StgFindMessage(Message::DuplexOn)->stringId, 10019);
    // A number beside the messages names none: the symbol before the first,
    // the page name after the last, and a message's number past 16 bits.
    for (const DWORD number : {0u, 418u, 484u, 0x10000u + 426u}) {
        EXPECT_EQ(MessageFromNumber(number), std::nullopt) << number;
        EXPECT_EQ(StgFindMessage(MessageFromNumber(number)), nullptr) << number;
    }
    EXPECT_EQ(StgFindMessageByName("ZPD_DuplexOnMessage")->message, Message::DuplexOn);
    // The whole name has to match; leaving off the ending finds nothing.
    EXPECT_EQ(StgFindMessageByName("ZPD_DuplexOn"), nullptr);
    // Every message name is also a symbol of the same number.
    for (std::uint32_t i = 0; i < StgMessageCount(); ++i) {
        const MessageRecord* m = StgGetMessage(i);
        // Ties the two tables together: a message's number is also its symbol number, so renaming
        // a message in one table only fails here.
        const SymbolRecord* s = StgFindSymbolById(MessageSymbol(m->message));
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->name, m->name);
    }
}

TEST(VocabItemLists, Lists) {
    EXPECT_TRUE(StgIsItemInList(3, 4));
    EXPECT_TRUE(StgIsItemInList(2, 10009));
    EXPECT_FALSE(StgIsItemInList(2, 10010));
    // List 12 is the last one. Both 13 and -1 are outside, and give false or null instead of
    // reading past the table.
    EXPECT_TRUE(StgIsItemInList(12, 20));
    EXPECT_FALSE(StgIsItemInList(13, 20));
    EXPECT_FALSE(StgIsItemInList(-1, 1));
    EXPECT_EQ(StgGetItemList(13), nullptr);
    EXPECT_EQ(StgGetItemList(-1), nullptr);
    ASSERT_NE(StgGetItemList(7), nullptr);
    EXPECT_EQ(StgGetItemList(7)->count, 128u);
    EXPECT_EQ(StgGetItemList(7)->marker, -1);
    // The table has one more record than kItemGroupCount. Its marker of 0 sets it apart from a
    // list such as 7, whose marker is -1.
    EXPECT_EQ(StgGetItemGroupTable()[kItemGroupCount].marker, 0); // end record
}

TEST(VocabItemLists, ValueLists) {
    const std::int32_t paper[] = {1, 9, 256};
    const std::int32_t quality[] = {150, 600};
    // Each row gives an item, the length of its values and the values. The lookup receives only a
    // pointer, so the row of zeros is needed to end the walk when an item such as 15 has no list.
    const ItemValueList lists[] = {
        {8, 3, paper}, {14, 2, quality}, {14, 1, paper}, {0, 0, nullptr}};
    EXPECT_TRUE(StgFindValueInLists(lists, 8, 256));
    EXPECT_FALSE(StgFindValueInLists(lists, 8, 2));
    EXPECT_TRUE(StgFindValueInLists(lists, 14, 600));
    // The second list for item 14 does contain 1, but the search stops at the first list for that
    // item, which holds 150 and 600.
    EXPECT_FALSE(StgFindValueInLists(lists, 14, 1)); // only the item's first list counts
    EXPECT_FALSE(StgFindValueInLists(lists, 15, 1)); // no list
    EXPECT_FALSE(StgFindValueInLists(nullptr, 8, 1));
}

TEST(VocabResolutions, Lookups) {
    EXPECT_EQ(StgFindResolution(0), nullptr);
    EXPECT_EQ(StgFindResolution(7), nullptr);
    ASSERT_NE(StgFindResolution(20), nullptr);
    EXPECT_EQ(StgFindResolution(20)->xDpi, 600);
    EXPECT_EQ(StgFindResolutionCode(600, 600), 3);
    EXPECT_EQ(StgFindResolutionCode(0, 600), 0);
    // Both directions have to match; 600 across alone is not enough. Code 0 stands for no match.
    EXPECT_EQ(StgFindResolutionCode(600, 300), 0);
    EXPECT_EQ(StgFindResolutionByDpi(150), 33);
    EXPECT_EQ(StgFindResolutionByDpi(700), 0);
    // Continues behind the entry with the given code, in table order and not in order of code: 19
    // is followed by 36, while 20 is the last entry. An unknown code such as 99 also gives 0.
    EXPECT_EQ(StgFindNextResolutionByDpi(600, 3), 17);
    EXPECT_EQ(StgFindNextResolutionByDpi(600, 19), 36);
    EXPECT_EQ(StgFindNextResolutionByDpi(600, 20), 0); // last entry
    EXPECT_EQ(StgFindNextResolutionByDpi(600, 99), 0);
}

} // namespace

TEST(VocabLookupTest, ExtraAllowedValuesComeFromTheItemTable) {
    // Item 8 is tried at the ends of its runs: 271 is allowed and 272 is not, yet 562 is allowed
    // again and 563 is not, so a single minimum and maximum could not replace the table. An
    // unknown item allows nothing.
    struct Case {
        std::uint32_t item;
        std::int32_t value;
        BOOL allowed;
    } cases[] = {
        {8, 256, TRUE},  {8, 267, TRUE},   {8, 271, TRUE},    {8, 272, FALSE}, {8, 562, TRUE},
        {8, 563, FALSE}, {14, 1200, TRUE}, {14, 1201, FALSE}, {13, 299, TRUE}, {9999, 1, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StgIsExtraAllowedValue(c.item, c.value), c.allowed) << c.item << " " << c.value;
    }
}

} // namespace vocab_lookup_test
