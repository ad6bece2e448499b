/*
 * Pins the contents of the fixed tables: the model slots, papers and trays by model, finisher
 * codes, charsets, option texts and resolutions. Values are read by position, so inserting or
 * moving a row fails here even if no value changes. The tables end in different ways, and each
 * loop has to use the right one: some carry a count, others stop at a key of 0, and the finisher
 * table stops at -1.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/vocab_tables.h"

namespace vocab_tables_test {

namespace {

// Turns a slot without text into an empty string, because a std::u16string must not be built from
// a null pointer. A missing text then shows as a failed comparison and not as a crash.
std::u16string Text(const ModelSlot& s) {
    return s.text ? std::u16string(s.text) : std::u16string();
}

TEST(VocabModel, SlotsOfThisBuild) {
    // The index alone tells whether a slot is read as text, number or table, so a slot's position
    // must not change.
    const ModelSlot* m = StgGetModelTemplate();
    EXPECT_EQ(Text(m[2]), u"ZLSETTNG.ini");
    EXPECT_EQ(Text(m[3]), u"ZLOUTPUT.DLL");
    EXPECT_EQ(m[8].number, 90u);
    EXPECT_EQ(m[9].number, 600u);
    EXPECT_EQ(m[33].number, 0x76697270u);
    EXPECT_EQ(m[35].number, 322u);
    EXPECT_EQ(m[36].number, 186u);
    EXPECT_EQ(m[37].number, 1u);
    EXPECT_EQ(Text(m[49]), u"US");
    EXPECT_EQ(Text(m[51]), u"ZLMODEL1.ini");
    EXPECT_EQ(Text(m[57]), u"8.62");
    EXPECT_EQ(m[59].number, 4724u);
    EXPECT_EQ(m[62].number, 28346u);
    // The public device-mode defaults and ranges.
    EXPECT_EQ(m[0].number, 0x401u);
    EXPECT_EQ(m[4].number, 0x7F03u);
    EXPECT_EQ(m[12].number, 9u);
    EXPECT_EQ(m[18].number, 600u);
    EXPECT_EQ(Text(m[24]), u"A4");
    EXPECT_EQ(m[30].number, 1000u);
    EXPECT_EQ(m[32].number, 999u);
    EXPECT_EQ(m[10].number, 0u);
    // Compares addresses: the slot must refer to the shared driver table itself.
    EXPECT_EQ(m[64].table, &StgGetSupportedDriverTable());
    const auto& drivers = StgGetSupportedDriverTable();
    ASSERT_EQ(drivers.count, 20);
    int samples = 0;
    for (std::uint16_t i = 0; i < drivers.count; ++i) {
        EXPECT_EQ(drivers.first[i].flags, 0u);
        const std::u16string name(drivers.first[i].name);
        // At most 31 characters, so that the name and its terminator fit into 32.
        EXPECT_LT(name.size(), 32u);
        samples += name == u"ZELP Sample 186" || name == u"ZELP Sample 186 C";
    }
    EXPECT_EQ(samples, 2); // both bundled sample printers
}

TEST(VocabModel, PaperGroupsAndTrays) {
    struct Case {
        std::uint32_t model;
        std::uint16_t paper;
        int group; // -1: no table
    };
    const Case cases[] = {{186, 9, 2},   {186, 8, 1},   {186, 393, 3}, {186, 512, 0},
                          {162, 512, 1}, {144, 448, 3}, {158, 5, 1},   {170, 9, -1}};
    for (const auto& c : cases) {
        const PaperGroupRecord* t = StgGetPaperGroupTable(c.model);
        if (c.group < 0) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        // Stays 0 when the walk finds no row for the paper. That differs from a model without any
        // table, which gives a null pointer.
        int group = 0;
        for (; t->paper; ++t) {
            if (t->paper == c.paper) {
                // Only the low byte is the group here; a stored 0x0102 would count as group 2.
                group = t->group & 0xFF;
                break;
            }
        }
        EXPECT_EQ(group, c.group) << c.model << "/" << c.paper;
    }
    const std::uint16_t* bins = StgGetModelTrayList(144);
    ASSERT_NE(bins, nullptr);
    // Serves as a plain list of numbers, not as text, so that one comparison checks values, order
    // and length together.
    std::u16string list;
    for (; *bins; ++bins)
        list += static_cast<char16_t>(*bins);
    EXPECT_EQ(list, (std::u16string{1, 3, 2, 256, 261, 262, 263}));
    EXPECT_EQ(StgGetModelTrayList(100), nullptr);
}

TEST(VocabModel, AutoTrayModels) {
    EXPECT_TRUE(StgIsAutoTrayModelCode(186, 0));
    EXPECT_TRUE(StgIsAutoTrayModelCode(150, 7));
    // For model 145 the second argument decides: 0 gives false and 1 gives true. Model 186 needs
    // no such help, and 143 is refused even with 1.
    EXPECT_FALSE(StgIsAutoTrayModelCode(145, 0));
    EXPECT_TRUE(StgIsAutoTrayModelCode(145, 1));
    EXPECT_TRUE(StgIsAutoTrayModelCode(148, 1));
    EXPECT_FALSE(StgIsAutoTrayModelCode(143, 1));
    EXPECT_FALSE(StgIsAutoTrayModelCode(0, 0));
}

TEST(VocabTables, FinisherCodes) {
    int rows = 0;
    const FinisherCodeRecord* r = StgGetFinisherCodeTable();
    for (; r->item != -1; ++r, ++rows) {
        EXPECT_GE(r->item, 10049);
        EXPECT_LE(r->item, 10103);
        EXPECT_NE(r->secondCode, -1);
    }
    EXPECT_EQ(rows, 35);
    // The loop leaves the pointer on the end row, so this reads the row whose item is -1.
    EXPECT_EQ(r->firstCode, 0);
    const FinisherCodeRecord* t = StgGetFinisherCodeTable();
    EXPECT_EQ(t[0].item, 10049);
    EXPECT_EQ(t[0].firstCode, -1);
    EXPECT_EQ(t[0].secondCode, 5);
}

TEST(VocabTables, SmallTables) {
    const auto& cs = StgGetCharsetCodeTable();
    ASSERT_EQ(cs.count, 14);
    EXPECT_EQ(cs.first[0].charset, 128);
    EXPECT_EQ(cs.first[0].code, 1);
    EXPECT_EQ(cs.first[13].charset, 129);
    int texts = 0;
    for (const OptionTextRecord* o = StgGetOptionTextTable(); o->option; ++o)
        ++texts;
    EXPECT_EQ(texts, 58);
    EXPECT_EQ(StgGetOptionTextTable()[0].option, 2284);
    int res = 0;
    // Code 0 ends the table, which is why 0 can also mean no resolution in the lookups.
    for (const ResolutionRecord* r = StgGetResolutionTable(); r->code; ++r)
        ++res;
    EXPECT_EQ(res, 15);
    const LockItemPair* lock = StgGetLockItemMap();
    EXPECT_EQ(lock[0].code, 10000);
    EXPECT_EQ(lock[0].item, 1);
    EXPECT_EQ(StgItemControlMapCount(), 11u);
}

} // namespace

} // namespace vocab_tables_test
