// The command table and its allowed-value query: the values each item
// allows under combinations of installed options, the administrator locks,
// the condition chains and the table's generator.
#include "build_paths.h"
#include "config/cfg_sort_caps.h"
#include "description/command_table.h"
#include "settings/lock_table.h"
#include "settings/option_gates.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/settings/sample_settings_fixture.h"
#include "tests/support/generator_run.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace command_table_test {

namespace {

// Installed options and switches.
constexpr SettingItem kFinBF = SettingItem::zdmOutputOptionTypeFinBF;
constexpr SettingItem kFin1000 = SettingItem::zdmOutputOptionTypeFin1000;
constexpr SettingItem kTelLine4 = SettingItem::zdmOutputOptionTypeTelLine4;
constexpr SettingItem kFin2NA = SettingItem::zdmOutputOption2TypeFIN2NA;
constexpr SettingItem kFin2EU = SettingItem::zdmOutputOption2TypeFIN2EU;
constexpr SettingItem kFin2NoPunch = SettingItem::zdmOutputOption2TypeFIN2NoPunch;
constexpr SettingItem kFin3NE = SettingItem::zdmOutputOption2TypeFIN3NE;
constexpr SettingItem kFin4NA2 = SettingItem::zdmOutputOption2TypeFIN4NA2;
constexpr SettingItem kLct1 = SettingItem::zdmSourceOptionTypeLCT1;
constexpr SettingItem kDuplexOn = SettingItem::zdmFuncSelectDuplex;
constexpr SettingItem kNupOn = SettingItem::zdmFuncSelectNup;

// The fixture is held by pointer so that a test can swap in a fresh one between its cases. ctx
// points into it and has to be set again after each swap. The order of the two members matters as
// well, because ctx is initialised from f.
class CommandTableTest : public ::testing::Test {
  protected:
    CommandTableTest() : f(std::make_unique<zelp::test::EvaluatorFixture>()), ctx(&f->ctx) {}

    std::vector<INT> Allowed(DWORD item) {
        DWORD count = 0;
        // 64 slots are more than the longest list these tests expect, the 28 values of item 46.
        // The filler -7 is in none of the expected lists, so a count larger than the number of
        // values written shows up in the comparison.
        std::vector<INT> values(64, -7);
        EXPECT_EQ(DscListAllowedValues(ctx, item, 64, values.data(), &count), 0);
        values.resize(count);
        return values;
    }

    std::unique_ptr<zelp::test::EvaluatorFixture> f;
    SettingContext* ctx;
};

TEST_F(CommandTableTest, TableHoldsTheFortyEightRecordsInOrder) {
    const CommandTable* table = StgGetAvailabilityTable();
    // Fatal on purpose: the lines below index the records up to 47 and would read past a shorter
    // table.
    ASSERT_EQ(table->count, kCommandRecordCount);
    const char* first[] = {"COLLATE", "OUTBIN", "TRAY", "DUPLEX", "STAPLE", "PUNCH"};
    for (DWORD n = 0; n < 6; ++n)
        EXPECT_STREQ(table->records[n].keyword, first[n]);
    EXPECT_STREQ(table->records[47].keyword, "BOOKLET");
    EXPECT_EQ(table->records[47].item, 724u);
    EXPECT_EQ(table->records[45].item, 0u); // FORCEFEED names no item
    // Records that share a value list share one array.
    EXPECT_EQ(table->records[8].values, table->records[12].values); // TRAYPAPER1, LCTPAPER1
    // Looked up with the interface mask. The first dependent says which other item goes with this
    // one and the value it takes: here item 10002 has to be 1.
    const CommandRecord* user = DscFindConditionalEntry(ctx, 10003, kCommandAccessInterface);
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->dependents, nullptr);
    EXPECT_EQ(user->dependents->item, 10002u); // zdmLogCodeUse = 1
    EXPECT_EQ(user->dependents->value, 1);
    for (DWORD n = 0; n < table->count; ++n)
        EXPECT_EQ(table->records[n].gate, nullptr);
}

// Each row: the installed options set to 1 (others 0), the item, the
// allowed values in table order.
TEST_F(CommandTableTest, AllowedValuesUnderInstalledOptions) {
    // Options do not simply add up. With kFin3NE alone item 53 allows 0, 44 and 45; with kFinBF as
    // well, 45 goes and 35 comes. For item 121, kFin2NA alone gives eight values, but together
    // with kFinBF only 68 and 0 remain. An empty list means that the item allows nothing at all,
    // not even 0.
    struct Case {
        std::vector<std::pair<SettingItem, LONG_PTR>> set;
        DWORD item;
        std::vector<INT> allowed;
    } cases[] = {
        {{}, 121, {0}},
        {{{kFin2NA, 1}}, 121, {34, 33, 65, 67, 66, 50, 49, 0}},
        {{{kFin2NA, 1}, {kFinBF, 1}}, 121, {68, 0}},
        {{{kFin4NA2, 1}}, 121, {34, 33, 65, 67, 66, 68, 50, 49, 0}},
        {{}, 119, {1, 6, 0}},
        {{{kTelLine4, 1}}, 119, {1, 6, 4, 0}},
        {{{kFin2EU, 1}}, 119, {1, 6, 4, 0}},
        {{}, 120, {0}},
        {{{kFin2NoPunch, 1}}, 120, {0}},
        {{{kFin2NA, 1}}, 120, {1, 2, 3, 17, 18, 19, 0}},
        {{{kFin3NE, 1}}, 120, {1, 2, 3, 49, 50, 51, 0}},
        {{}, 53, {0}},
        {{{kFin4NA2, 1}}, 53, {0, 39, 40, 41}},
        {{{kFin3NE, 1}}, 53, {0, 44, 45}},
        {{{kFin3NE, 1}, {kFinBF, 1}}, 53, {0, 44, 35}},
        {{{kFin1000, 1}}, 53, {0, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {{}, 13, {7, 1, 3, 2, 256, 4}},
        {{{kLct1, 1}}, 13, {7, 1, 3, 2, 256, 11, 4}},
        {{}, 94, {}},
        {{{kDuplexOn, 1}}, 94, {3, 2, 1, 19, 18, 17, 22, 21, 20}},
        {{}, 95, {3, 2, 1, 4}},
        {{{kDuplexOn, 1}}, 95, {}},
        {{}, 93, {}},
        {{{kNupOn, 1}}, 93, {1, 0}},
        {{{kFin2NA, 1}}, 723, {2, 3}},
        {{{kFin2EU, 1}, {kFin3NE, 1}}, 723, {1, 4, 5}},
        {{{kDuplexOn, 1}}, 724, {2, 1, 0}},
        {{}, 38, {600, 1200}},
        {{}, 10, {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each row keeps the options of one row from leaking into the next. The
        // old context dies with the old fixture, so ctx is pointed at the new one before anything
        // is set.
        f = std::make_unique<zelp::test::EvaluatorFixture>();
        ctx = &f->ctx;
        // The rows have no names, so the label spells out the item and the options set, such as
        // "item 121" followed by the id and value of each option.
        std::string label = "item " + std::to_string(c.item);
        for (const auto& [item, value] : c.set) {
            f->Set(item, value);
            label += " " + std::to_string(ItemId(item)) + "=" + std::to_string(value);
        }
        // Compares vectors, so the order of the values counts as much as the values themselves.
        EXPECT_EQ(Allowed(c.item), c.allowed) << label;
    }
}

TEST_F(CommandTableTest, HasAllowedValuesLeavesTheOffValueOut) {
    // DscListAllowedValues would still report one value here, the 0 for off. This query answers
    // whether there is a real choice, so a list of off alone counts as none.
    EXPECT_FALSE(DscHasAllowedValues(ctx, 121)); // only "OFF" without a finisher
    f->Set(kFin2NA, 1);
    EXPECT_TRUE(DscHasAllowedValues(ctx, 121));
    EXPECT_TRUE(DscHasAllowedValues(ctx, 58)); // "OFF" of DUPLEX is not the off value
    EXPECT_FALSE(DscHasAllowedValues(ctx, 10));
}

TEST_F(CommandTableTest, CountOnlyAndTooSmallBuffers) {
    DWORD count = 99;
    std::vector<INT> values(28, -1);
    // 27 slots are one too few for the 28 values. The result is 1, count still tells the size
    // needed, and the buffer is left alone instead of being filled in part.
    EXPECT_EQ(DscListAllowedValues(ctx, 46, 27, values.data(), &count), 1);
    EXPECT_EQ(count, 28u);
    EXPECT_EQ(values[0], -1); // nothing copied
    // A null buffer is the way to ask for the size first: the result is again 1 although the
    // stated capacity would do, and count can then be used for the allocation.
    EXPECT_EQ(DscListAllowedValues(ctx, 46, 28, nullptr, &count), 1);
    EXPECT_EQ(count, 28u);
    EXPECT_EQ(DscListAllowedValues(ctx, 46, 28, values.data(), &count), 0);
    EXPECT_EQ(values.front(), 1024);
    EXPECT_EQ(values.back(), 393);
    // Set to 99 again so that the 0 checked below must have been written by the call and is not
    // left over.
    count = 99;
    // An empty list is a success, not an error: the result is 0 and count is 0. Callers have to
    // look at count to tell it from a filled buffer.
    EXPECT_EQ(DscListAllowedValues(ctx, 10, 28, values.data(), &count), 0);
    EXPECT_EQ(count, 0u);
    // Items whose record the query may not see, or without values.
    EXPECT_EQ(DscListAllowedValues(ctx, 10175, 28, values.data(), &count), 0); // mask 4 only
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DscListAllowedValues(ctx, 12, 28, values.data(), &count), 0); // COPIES: no values
    EXPECT_EQ(count, 0u);
    // A null context is answered in the same way as an item without values.
    EXPECT_EQ(DscListAllowedValues(nullptr, 46, 28, values.data(), &count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(CommandTableTest, LocksNarrowTheValues) {
    // The duplex lock allows only the saved value.
    f->Set(SettingItem::zdmLock000InfoBitDuplex, 1);
    // The lock bit decides whether the list is narrowed, and this item holds the saved value it is
    // narrowed to. Of the two values 1 and 0, only 1 is left.
    f->Set(SettingItem::wdmLock005Info, 1);
    EXPECT_EQ(Allowed(58), (std::vector<INT>{1}));
    // A saved value the table lacks leaves the list as it is.
    f->Set(SettingItem::wdmLock005Info, 7);
    // The lock is still on, but no entry has the value 7. Narrowing to it would leave nothing to
    // choose, so both values stay.
    EXPECT_EQ(Allowed(58), (std::vector<INT>{1, 0}));
    f->Set(SettingItem::zdmLock000InfoBitDuplex, 0);

    // The N-up kind lock: no 0, and only layouts of the saved kind.
    f->Set(SettingItem::zdmLock000InfoBitNupKind, 1);
    // Saved kind 2 leaves four layouts of the 21. The answer keeps the table's order, which is why
    // 37 stands before 34.
    f->Set(SettingItem::wdmLock003Info, 2);
    EXPECT_EQ(Allowed(92), (std::vector<INT>{33, 37, 34, 38}));
    f->Set(SettingItem::zdmLock000InfoBitNupKindAll,
           1); // every kind locked: any layout, still no 0
    const std::vector<INT> all = Allowed(92);
    // The full list has 21 entries, one of them 0; leaving out just the 0 gives 20.
    EXPECT_EQ(all.size(), 20u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0), 0);
    f->Set(SettingItem::zdmLock000InfoBitNupKindAll, 0);
    f->Set(SettingItem::zdmLock000InfoBitNupKind, 0);
    // With both bits cleared the 0 is back and the count is 21 again, so the locks filter the
    // answer and do not alter the table.
    EXPECT_EQ(Allowed(92).size(), 21u);
}

TEST_F(CommandTableTest, QueryChangesNoSetting) {
    f->Set(kFin2NA, 1);
    f->Set(SettingItem::zdmLock000InfoBitNupKind, 1);
    f->Settle();
    // Taken after the Set and Settle calls, so that a difference found at the end can only come
    // from the queries.
    const zelp::test::SettingsSnapshot before(*f);
    // The list mixes items that depend on options with the two that the locks test narrows, 58 and
    // 92, so that different paths of the query are run against one snapshot.
    for (DWORD item : {119u, 53u, 13u, 58u, 121u, 120u, 46u, 92u, 723u, 724u})
        Allowed(item);
    EXPECT_TRUE(before.SameAs(*f));
}

TEST_F(CommandTableTest, ConditionChains) {
    // Four items in a row as four switches A to D.
    constexpr SettingItemRun kSwitches{SettingItem::zdmOutputOption2TypeFIN2NA,
                                       SettingItem::zdmOutputOption2TypeFIN2NoPunch};
    // Builds the records in one vector and links each to its neighbour by address, with null after
    // the last. The vector gets its full size first, because growing it later would move the
    // records and break the links. Returning it moves or elides it and keeps the same storage; a
    // copy would hold links into the old vector.
    auto chain = [&](std::vector<std::pair<DWORD, DWORD>> terms) {
        std::vector<ConditionRecord> records(terms.size());
        // Each term asks for the value 1 of its switch. The record takes the link, then the flags,
        // the item id and the value.
        for (std::size_t n = 0; n < terms.size(); ++n)
            records[n] = {n + 1 < terms.size() ? &records[n + 1] : nullptr, terms[n].second,
                          ItemId(*SettingItemAt(kSwitches, static_cast<int>(terms[n].first))), 1};
        return records;
    };
    // Terms with flags 0 are alternatives, and one of them is enough. Flag 2 joins a term to the
    // next with "and". Flag 1 closes a group that must hold before the rest is tried. With flags
    // 2, 1, 0 and switches 3, A and B hold but C is off, so the chain fails; with 7 it holds. An
    // empty chain holds.
    struct Case {
        std::vector<std::pair<DWORD, DWORD>> terms; // {switch, flags}
        DWORD on;                                   // bit n: switch n is 1
        BOOL holds;
    } cases[] = {
        {{}, 0, TRUE},
        {{{0, 0}, {1, 0}}, 0, FALSE},
        {{{0, 0}, {1, 0}}, 2, TRUE},
        {{{0, 1}, {1, 0}, {2, 0}}, 1, FALSE}, // first holds, none of the rest
        {{{0, 1}, {1, 0}, {2, 0}}, 5, TRUE},  // first and one of the rest
        {{{0, 1}, {1, 0}, {2, 0}}, 6, FALSE}, // the first must hold
        {{{0, 2}, {1, 0}}, 1, FALSE},         // A and B
        {{{0, 2}, {1, 0}}, 3, TRUE},
        {{{0, 2}, {1, 0}, {2, 0}}, 4, TRUE},  // (A and B) or C
        {{{0, 2}, {1, 1}, {2, 0}}, 3, FALSE}, // (A and B), then C
        {{{0, 2}, {1, 1}, {2, 0}}, 7, TRUE},
    };
    for (const Case& c : cases) {
        // The rows share one fixture, so each row writes every switch, the zeros too. For on = 5,
        // binary 101, A and C become 1 while B and D become 0.
        for (int n = 0; n < ItemRunLength(kSwitches); ++n)
            f->Set(*SettingItemAt(kSwitches, n), (c.on >> n) & 1);
        const std::vector<ConditionRecord> records = chain(c.terms);
        // data() of an empty vector need not be null, so the empty chain is passed as null
        // explicitly.
        EXPECT_EQ(DscTestConditionChain(ctx, records.empty() ? nullptr : records.data()), c.holds)
            << "switches " << c.on << ", " << c.terms.size() << " terms";
    }
}

TEST_F(CommandTableTest, GateChainsTestTheSupportBits) {
    // Options in the known ranges are mapped to the item that holds their support bit. Items
    // outside them, such as the two below, give nullopt, which the chain test treats as a term to
    // pass over.
    EXPECT_EQ(DscMapGateItem(SettingItem::zdmSourceOptionTypeDuplex),
              SettingItem::zdmInOptionSupportDuplex);
    EXPECT_EQ(DscMapGateItem(SettingItem::zdmOutputOption2TypeFin3000NA2),
              SettingItem::zdmOutOption2SupportFin3000NA2);
    EXPECT_EQ(DscMapGateItem(SettingItem::zdmOutputOption4Type31),
              SettingItem::zdmOutOption4Support31);
    EXPECT_EQ(DscMapGateItem(SettingItem::zdm1StepOptionNum), std::nullopt);
    EXPECT_EQ(DscMapGateItem(SettingItem::zdmMemoryType), std::nullopt);
    // {10078 = 1} is read through item 308; a term outside the ranges is skipped.
    ConditionRecord outside{nullptr, 0, 10110, 1};
    ConditionRecord term{&outside, 0, 10078, 1};
    // Both terms have flags 0 and so are alternatives. If the skipped one counted as holding, the
    // chain would be true here; instead the result rests on item 10078 alone, whose support bit is
    // still 0.
    EXPECT_FALSE(DscTestMappedConditionChain(ctx, &term));
    // Installing the option keeps its copy; the chain reads the copy.
    f->Set(SettingItem::zdmOutputOption2TypeFin3000NA2, 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmOutOption2SupportFin3000NA2), 1);
    EXPECT_TRUE(DscTestMappedConditionChain(ctx, &term));
    // Clears only the copy while the option itself stays 1. The chain turns false, which shows
    // that it reads the support bit and not the installed option.
    f->Set(SettingItem::zdmOutOption2SupportFin3000NA2, 0);
    EXPECT_FALSE(DscTestMappedConditionChain(ctx, &term));
    f->Set(SettingItem::zdmOutOption2SupportFin3000NA2, 1);
    EXPECT_TRUE(DscTestMappedConditionChain(ctx, &term));
    f->Set(SettingItem::zdmOutputOption2TypeFin3000NA2, 0);
    // Clearing the option clears its copy as well, although the copy was last written directly.
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmOutOption2SupportFin3000NA2), 0);
}

TEST_F(CommandTableTest, EntryLookupByAccessMask) {
    // The mask decides whether a record is found at all: the same item 10012 is hidden from the
    // allowed-value query and visible to the interface.
    EXPECT_EQ(DscFindConditionalEntry(ctx, 10012, kCommandAccessQuery), nullptr);
    EXPECT_NE(DscFindConditionalEntry(ctx, 10012, kCommandAccessInterface), nullptr);
    EXPECT_NE(DscFindConditionalEntry(ctx, 121, kCommandAccessGate), nullptr);
    // Item 0 finds nothing, although the FORCEFEED record carries 0 because it names no item.
    EXPECT_EQ(DscFindConditionalEntry(ctx, 0, kCommandAccessQuery), nullptr);
    // The row links a lock bit to the item that is read for it, here the combined resolution item.
    const LockRow* resolution = StgFindLockRow(SettingItem::zdmLock000InfoBitResolution);
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->queried, SettingItem::zdmLockDstResolutionBoth);
    EXPECT_FALSE(DscIsValueEntryAllowed(ctx, nullptr, nullptr));
}

TEST_F(CommandTableTest, SortIsAvailableWhenTheSortTypeAllowsMoreThanOff) {
    EXPECT_TRUE(CfgIsSortAvailable(ctx)); // "SORT" and "ROTATEALL" need no option
    EXPECT_FALSE(CfgIsSortAvailable(nullptr));
}

// --- The table's generator ------------------------------------------------------------------

// Runs the generator on a table text: its exit status and what it printed.
std::pair<int, std::string> RunTableGenerator(const std::filesystem::path& dir,
                                              const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the generator opens it.
    std::ofstream(dir / "command_table.tsv") << text;
    // Only the table is a test copy. Item names are looked up in the real items file, so a
    // misspelt name in the table fails just as it would in a build.
    const zelp::test::GeneratorRun run =
        zelp::test::RunGenerator("settings/gen/command_table.py",
                                 {"--table", (dir / "command_table.tsv").string(), "--items",
                                  std::string(ZELP_SOURCE_DIR) + "/settings/data/items.tsv",
                                  "--out", (dir / "out.cpp").string()});
    return {run.status, run.output};
}

TEST(CommandTableGenerator, RefusesBadRowsWithFileAndLine) {
    // The cases are small edits of the real table, so they also run over its present contents.
    const std::string table = zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) +
                                                       "/description/data/command_table.tsv");
    ASSERT_FALSE(table.empty());
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-commands-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // One edit per case. With both texts empty the table stays as it is and must be accepted. An
    // edit without a message stands for a lost record: a leading # turns the FORCEFEED row into a
    // comment, which leaves 47 of the 48 records, and that error has no line to name.
    struct Case {
        std::string from;
        std::string to;
        std::string message; // after "command_table.tsv:<line of from>: "
    } cases[] = {
        {"", "", ""},
        {"record\tCOLLATE\tzdmSortType", "record\tCOLLATE\tzdmSortTipe", "no item named"},
        {"4\tG1\tzdmFuncSelectSort=1", "4\tG99\tzdmFuncSelectSort=1", "group G99 is not given"},
        {"NONE\t-\t0\t-\t-\t0\t", "NONE\t-\t0\t-\t-\t70000\t", "item 10175 cannot hold 70000"},
        {"\t=TRAYPAPER1\t", "\t=TRAYPAPER9\t", "no earlier record TRAYPAPER9"},
        {"record\tCOLORSELECT\tdmColor\t0x1\t1\t1", "record\tCOLORSELECT\tdmColor\t0x1\t1\t2",
         "value type 2"},
        {"value\tMONO\t-\t0\t-\t-\t1", "value\tMONO\t-\t0\t-\t-\tone", "value is not a number"},
        {"zdmOutputOptionTypeTelLine4=1", "zdmOutputOptionTypeTelLine4=2",
         "item 10066 cannot hold 2"},
        {"record\tFORCEFEED", "#record\tFORCEFEED", ""},
        {"\t#SCALE\t", "\t#SCAL\t", "range SCAL is not given above"},
        {"record\tCOLORSELECT\tdmColor\t0x1\t1\t1\t-",
         "record\tCOLORSELECT\tdmColor\t0x1\t1\t1\t#SCALE", "only a number record"},
        {"0,0,0,0,0\tzdmScaleType=1", "0,5,0,0,0\tzdmScaleType=1",
         "range minimum above its maximum"},
        {"0,0,0,0,0\tzdmScaleType=1", "0,0,0\tzdmScaleType=1", "a range gives maximum,minimum"},
        {"0,0,0,0,0\tzdmScaleType=1", "0,0,0,1,0\tzdmScaleType=1",
         "a range ratio gives both numbers"},
    };
    for (const Case& c : cases) {
        std::string text = table;
        std::string message;
        if (!c.from.empty()) {
            // Only the first match is edited, so the text must be specific enough to hit the row
            // that is meant. The assertion catches a table that no longer has it; replace would
            // throw on npos.
            const std::size_t at = text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.from;
            text.replace(at, c.from.size(), c.to);
            const auto line = 1 + std::count(text.begin(), text.begin() + at, '\n');
            message = c.message.empty()
                          ? "47 records, the table holds 48"
                          : "command_table.tsv:" + std::to_string(line) + ": " + c.message;
        }
        const auto [status, output] = RunTableGenerator(dir, text);
        if (message.empty()) {
            EXPECT_EQ(status, 0) << output;
        } else {
            // Both are required: a failing status alone could come from some other error, and a
            // message alone would not stop a build.
            EXPECT_NE(status, 0) << c.to;
            EXPECT_NE(output.find(message), std::string::npos) << output;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// The trial setting, which no record of the table asks for: a record of
// its own over the sample description, whose rules turn duplex off while
// the printer has no duplex unit.
class TrialSettingTest : public SampleSettingsTest {};

TEST_F(TrialSettingTest, AValueTheRulesUndoIsNotAllowed) {
    ConditionRecord unitKept{nullptr, 0, 10014, 1}; // a dependent: the unit stays
    // The two values differ in one field only, the dependents. The second brings the duplex unit
    // along, so the different answers below can be put down to that.
    const CommandValueRecord on{0, 1, "ON", nullptr, nullptr, nullptr, nullptr, 0};
    const CommandValueRecord onWithUnit{0, 1, "ON", nullptr, &unitKept, nullptr, nullptr, 0};
    const CommandRecord record{
        58,      0,      kCommandTrialSetting, kCommandAccessQuery, 1, "DUPLEX", nullptr, nullptr,
        nullptr, nullptr};
    // A copy of the device mode part of the block, to compare with once both trials are over.
    const std::vector<BYTE> before(f->block.bytes, f->block.bytes + StgDevmodeSize);
    // The trial sets the value, lets the rules run and looks at what is left. This check has to
    // come first: the next one leaves the unit at 1, and the plain value would then be tried on a
    // printer that has one.
    EXPECT_FALSE(DscIsValueEntryAllowed(ctx, &record, &on)); // no duplex unit: turned off again
    EXPECT_TRUE(DscIsValueEntryAllowed(ctx, &record, &onWithUnit));
    // The device mode is the one before the trials; the unit, kept outside
    // it, stays as the trial set it.
    EXPECT_EQ(std::memcmp(before.data(), f->block.bytes, StgDevmodeSize), 0);
    // The second trial succeeded with duplex on, yet the setting reads 0 again: being allowed does
    // not mean being applied.
    EXPECT_EQ(Get(SettingItem::zdmFuncSelectDuplex), 0);
    EXPECT_EQ(Get(SettingItem::zdmSourceOptionTypeDuplex), 1);
}

} // namespace

} // namespace command_table_test
