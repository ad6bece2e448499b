// The generated item table against its data files and the rules every item
// of it keeps.
#include "build_paths.h"
#include "item_fixture.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/symbol_ids.h"
#include "settings/vocab_tables.h"
#include "tests/support/data_table.h"
#include "tests/support/generator_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace item_table_test {

namespace {

using Row = zelp::test::DataRow;

std::vector<Row> ReadTsv(const std::string& name) {
    const std::vector<Row> rows = zelp::test::ReadDataTable("settings/data/" + name);
    EXPECT_FALSE(rows.empty()) << name;
    return rows;
}

std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::u16string Text(const WCHAR* s) {
    return s != nullptr ? std::u16string(s) : u"-";
}

DWORD TypeCode(const Row& r) {
    static const std::map<std::string, DWORD> codes = {{"int8", 1},  {"int16", 2},  {"uint32c3", 3},
                                                       {"uint8", 4}, {"uint16", 5}, {"uint32", 6},
                                                       {"ansi", 10}, {"utf16", 11}};
    if (r.at("type") == "bit") {
        // A bit item given new storage by the generator ('+') is bit 0 of its field.
        return 16 + (r.at("bit") == "+" ? 0 : std::stoul(r.at("bit")));
    }
    return codes.at(r.at("type"));
}

TEST(ItemTable, MatchesItemData) {
    const auto rows = ReadTsv("items.tsv");
    ASSERT_EQ(rows.size(), kItemCount);
    ASSERT_EQ(kItemTableHeader.count, kItemCount);
    ASSERT_EQ(kItemTableHeader.first, kItemTable);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const ItemRecordStatic& s = kItemTable[i];
        SCOPED_TRACE("item " + r.at("id") + " on row " + std::to_string(i + 1));
        // A record may leave its id ('+': the one after the row above) and its
        // offset ('+': free bytes of its area, see StorageLayout) to the generator.
        EXPECT_EQ(s.id, r.at("id") == "+" ? kItemTable[i - 1].id + 1 : std::stoul(r.at("id")));
        const DWORD d = static_cast<DWORD>(s.descriptor);
        EXPECT_EQ(StgDescriptorArea(d), std::stoul(r.at("area")));
        EXPECT_EQ(StgDescriptorSize(d), std::stoul(r.at("size")));
        EXPECT_EQ(StgDescriptorType(d), TypeCode(r));
        EXPECT_EQ((d >> 16) & 0xFF, 0u);
        if (r.at("offset") != "+") {
            EXPECT_EQ(s.offset, std::stoul(r.at("offset")));
        }
        EXPECT_EQ(s.persistence, std::stoul(r.at("persistence")));
        EXPECT_EQ(Text(s.iniSection), Wide(r.at("ini_section")));
        EXPECT_EQ(Text(s.iniKey), Wide(r.at("ini_key")));
        EXPECT_EQ(Text(s.name), Wide(r.at("name")));
        EXPECT_EQ(s.jobCommandKind, std::stoul(r.at("job_kind")));
        DWORD64 flags = 0;
        const std::string& groups = r.at("groups");
        if (groups.find("preset") != std::string::npos)
            flags |= kItemGroupPreset;
        if (groups.find("quality") != std::string::npos)
            flags |= kItemGroupQuality;
        if (groups.find("stamp") != std::string::npos)
            flags |= kItemGroupStamp;
        if (groups.find("secret") != std::string::npos)
            flags |= kItemSecret;
        EXPECT_EQ(s.flags, flags);
        EXPECT_EQ(s.valueMap != nullptr, r.at("value_map") != "0");
    }
}

TEST(ItemTable, ValueMapsMatchData) {
    std::map<DWORD, std::vector<std::vector<std::pair<INT, WORD>>>> maps;
    for (const Row& r : ReadTsv("item_value_maps.tsv")) {
        std::vector<std::pair<INT, WORD>> entries;
        std::stringstream ss(r.at("entries"));
        std::string e;
        while (ss >> e) {
            const auto eq = e.find('=');
            entries.emplace_back(std::stoi(e.substr(0, eq)),
                                 static_cast<WORD>(std::stoul(e.substr(eq + 1))));
        }
        maps[std::stoul(r.at("item"))].push_back(entries);
    }
    // Every map of the data belongs to an item whose record holds it.
    for (const auto& [item, lists] : maps) {
        const auto record =
            std::find_if(std::begin(kItemTable), std::end(kItemTable),
                         [item = item](const ItemRecordStatic& s) { return s.id == item; });
        ASSERT_NE(record, std::end(kItemTable)) << "map of item " << item;
        EXPECT_NE(record->valueMap, nullptr) << item;
    }
    std::size_t withMap = 0;
    std::set<DWORD> second;
    for (const ItemRecordStatic& s : kItemTable) {
        if (s.valueMap == nullptr) {
            EXPECT_EQ(maps.count(static_cast<DWORD>(s.id)), 0u) << s.id;
            continue;
        }
        ++withMap;
        const auto& lists = maps.at(static_cast<DWORD>(s.id));
        const ValueMapEntry* e = s.valueMap;
        for (const auto& list : lists) {
            for (const auto& [stored, option] : list) {
                EXPECT_EQ(e->stored, stored) << s.id;
                EXPECT_EQ(e->option, option) << s.id;
                ++e;
            }
            EXPECT_EQ(e->option, 0) << "end entry of item " << s.id;
            ++e;
        }
        if (lists.size() == 2) {
            second.insert(static_cast<DWORD>(s.id));
        }
    }
    EXPECT_EQ(withMap, maps.size());
    EXPECT_EQ(second, (std::set<DWORD>{92, 94, 120, 121}));
}

TEST(ItemTable, AllowedValueListsMatchData) {
    const auto rows = ReadTsv("item_allowed_values.tsv");
    ASSERT_EQ(rows.size(), kItemValueListCount);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemValueList& list = kItemValueLists[i];
        EXPECT_EQ(list.itemId, std::stoul(rows[i].at("item")));
        std::vector<INT> expected;
        std::stringstream ss(rows[i].at("values"));
        std::string part;
        while (std::getline(ss, part, ',')) {
            const auto dash = part.find('-');
            const INT a = std::stoi(part.substr(0, dash));
            const INT b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
            for (INT v = a; v <= b; ++v) {
                expected.push_back(v);
            }
        }
        ASSERT_EQ(list.count, expected.size()) << list.itemId;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), list.values)) << list.itemId;
    }
    EXPECT_EQ(kItemValueLists[kItemValueListCount].itemId, 0u);
    // Two lists the table is known to hold.
    EXPECT_EQ(kItemValueLists[0].itemId, 8u);
    EXPECT_EQ(kItemValueLists[2].itemId, 14u);
    EXPECT_EQ(std::vector<INT>(kItemValueLists[2].values, kItemValueLists[2].values + 7),
              (std::vector<INT>{150, 200, 300, 400, 600, 1200, 2400}));
}

using zelp::test::GeneratorRun;

// One replacement in a file of a copy of settings/data.
struct DataEdit {
    const char* file;
    std::string from;
    std::string to;
};

// Runs a generator of settings/gen on a copy of settings/data with the edits
// made; the generator's exit code and what it printed.  Where generated is
// given, it takes the text the generator wrote.
GeneratorRun RunOnEditedData(const char* script, const std::vector<DataEdit>& edits,
                             bool positional = false, std::string* generated = nullptr) {
    const std::string source = ZELP_SOURCE_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-items-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(source + "/settings/data", dir);
    for (const DataEdit& edit : edits) {
        std::string text;
        {
            std::ifstream in(dir / edit.file);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::size_t at = text.find(edit.from);
        EXPECT_NE(at, std::string::npos) << edit.from;
        if (at != std::string::npos) {
            text.replace(at, edit.from.size(), edit.to);
        }
        std::ofstream(dir / edit.file) << text;
    }
    // Most generators take --data and --out; the vocabulary's takes both as words.
    const std::string out = (dir / "out" / "generated").string();
    std::filesystem::create_directories(dir / "out");
    const GeneratorRun run = zelp::test::RunGenerator(
        std::string("settings/gen/") + script,
        positional ? std::vector<std::string>{dir.string(), out}
                   : std::vector<std::string>{"--data", dir.string(), "--out", out});
    if (generated != nullptr) {
        std::ifstream in(out);
        generated->assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(dir);
    return run;
}

// The same with one replacement, by default in items.tsv.
GeneratorRun RunOnEditedItems(const char* script, const std::string& from, const std::string& to,
                              const char* file = "items.tsv", bool positional = false) {
    return RunOnEditedData(script, {{file, from, to}}, positional);
}

// The secret items are the passwords and keys no settings file carries,
// and the generator refuses a secret that could travel in one.
TEST(ItemTable, SecretItemsComeFromTheData) {
    std::set<DWORD> secret;
    for (const ItemRecordStatic& s : kItemTable) {
        if ((s.flags & kItemSecret) != 0) {
            secret.insert(s.id);
        }
    }
    EXPECT_EQ(secret, (std::set<DWORD>{207, 208, 610, 682, 1113, 1114, 1115, 1116, 1551}));

    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"207\tzdmJOBPassword\t-\t1\t714\t9\tansi\t-\t1\t-\t-\t0\tsecret\t",
         "207\tzdmJOBPassword\t-\t1\t714\t9\tansi\t-\t1\t-\t-\t0\tsecret,preset\t",
         "a secret item belongs to no group a settings file carries"},
        {"12\tdmCopies\t-\t1\t86\t2\tint16\t-\t1\t-\t-\t0\t-\t",
         "12\tdmCopies\t-\t1\t86\t2\tint16\t-\t1\t-\t-\t0\tsecret\t", "a secret item is text"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = RunOnEditedItems("items.py", c.from, c.to);
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("items.tsv:"), std::string::npos) << run.output;
    }
}

// Code names an item by the enumerator the item data gives it; the ids are the
// table's, and the generator refuses a name that is not a C++ name or that two
// items share.
TEST(ItemTable, TypedIdsComeFromTheData) {
    for (const ItemRecordStatic& s : kItemTable) {
        if (s.id == ItemId(SettingItem::dmDuplex)) {
            EXPECT_EQ(std::u16string(s.name), u"dmDuplex");
        }
        if (s.id == ItemId(SettingItem::zdmFuncSelectDuplex)) {
            EXPECT_EQ(std::u16string(s.name), u"zdmFuncSelectDuplex");
        }
    }
    static_assert(ItemId(SettingItem::dmPaperSize) == 8 && ItemId(SettingItem::Item723) == 723);
    // The last id is the table's last and largest.
    EXPECT_EQ(kItemTable[kItemCount - 1].id, kItemLastId);
    for (const ItemRecordStatic& s : kItemTable) {
        EXPECT_LE(s.id, kItemLastId);
    }

    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"12\tdmCopies\t", "12\tdmPaperSize\t", "'dmPaperSize' names items 8 and 12"},
        {"12\tdmCopies\t", "12\tdm-Copies\t", "'dm-Copies' is not a C++ name"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = RunOnEditedItems("item_ids.py", c.from, c.to);
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("items.tsv:"), std::string::npos) << run.output;
    }
}

// Pages, controls and control kinds are named from their tables as the items
// are, and the generator refuses a control of a page or a kind the tables lack.
TEST(ItemTable, PageControlAndKindNamesComeFromTheData) {
    static_assert(PageId(UiPage::ZPD_IDD_PRESET) == 1001 &&
                  PageId(UiPage::ZPD_IDD_DLG_STATUS) == 4006);
    static_assert(ControlId(UiControl::ZPD_IDC_PRESET_ICONLIST) == 2001 &&
                  ControlId(UiControl::Control2026) == 2026);
    static_assert(KindId(ControlKind::Spin) == 23 && KindId(ControlKind::NumericEdit) == 63 &&
                  KindId(ControlKind::Tree) == 105);

    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"controls.tsv", "1001\t2001\tZPD_IDC_PRESET_ICONLIST\t50",
         "1001\t2001\tZPD_IDC_PRESET_ICONLIST\t51", "kind 51 is not in control_kinds.tsv"},
        {"controls.tsv", "1001\t2001\tZPD_IDC_PRESET_ICONLIST",
         "999\t2001\tZPD_IDC_PRESET_ICONLIST", "page 999 is not in pages.tsv"},
        {"control_kinds.tsv", "23\tSpin\t", "23\tCheckBox\t", "'CheckBox' names 22 and 23"},
        {"control_kinds.tsv", "24\tDualLabelButton", "23\tDualLabelButton", "kind 23 given twice"},
        {"pages.tsv", "1002\tZPD_IDD_BASIC", "1002\tZPD-IDD-BASIC",
         "'ZPD-IDD-BASIC' is not a C++ name"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = RunOnEditedItems("page_ids.py", c.from, c.to, c.file);
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string(c.file) + ":"), std::string::npos) << run.output;
    }
}

// Symbols and messages are named from their tables as pages are: a number from
// outside names one only inside its table, every row converts to its own name,
// and the generator refuses a name that is none or a message that is not the
// symbol of its number.
TEST(ItemTable, SymbolAndMessageNamesComeFromTheData) {
    static_assert(SymbolNumber(Symbol::IDOKBUTTON) == 1 &&
                  SymbolNumber(Symbol::ZPD_OptionDuplex) == 212);
    static_assert(MessageNumber(Message::DuplexOn) == 426 &&
                  MessageSymbol(Message::DuplexOn) == Symbol::ZPD_DuplexOnMessage);
    struct Number {
        DWORD number;
        std::optional<Symbol> symbol;
        std::optional<Message> message;
    } numbers[] = {
        {0, std::nullopt, std::nullopt},
        {1, Symbol::IDOKBUTTON, std::nullopt},
        {418, Symbol::ZPD_OptSupportPlockMatic, std::nullopt},
        {419, Symbol::ZPD_ScaleIllegalMessage, Message::ScaleIllegal},
        {483, Symbol::ZPD_ResoLockOn1200LTMessage, Message::ResoLockOn1200LT},
        {484, Symbol::ZPD_IDD_PRESET, std::nullopt},
        {kSymbolCount, SymbolFromNumber(kSymbolCount), std::nullopt},
        {kSymbolCount + 1u, std::nullopt, std::nullopt},
        {0x10000u + 426u, std::nullopt, std::nullopt},
    };
    for (const Number& n : numbers) {
        EXPECT_EQ(SymbolFromNumber(n.number), n.symbol) << n.number;
        EXPECT_EQ(MessageFromNumber(n.number), n.message) << n.number;
    }
    ASSERT_TRUE(SymbolFromNumber(kSymbolCount).has_value());
    const auto& symbols = StgGetSymbolTable();
    for (WORD i = 0; i < symbols.count; ++i) {
        EXPECT_EQ(SymbolFromNumber(SymbolNumber(symbols.first[i].number)), symbols.first[i].number)
            << symbols.first[i].name;
    }

    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"symbols.tsv", "212\tZPD_OptionDuplex\t", "212\tZPD-OptionDuplex\t",
         "'ZPD-OptionDuplex' is not a C++ name"},
        {"messages.tsv", "\nDuplexOn\t", "\nDuplexOnce\t",
         "ZPD_DuplexOnceMessage is no symbol of kind 'message' in symbols.tsv"},
        {"messages.tsv", "\nDuplexOn\t", "\nScaleIllegal\t", "'ScaleIllegal' names two messages"},
        {"messages.tsv", "\nDuplexOn\t10019\n", "\n",
         "symbol 426 ZPD_DuplexOnMessage (symbols.tsv:"},

    };
    for (const Case& c : cases) {
        const GeneratorRun run = RunOnEditedItems("symbol_ids.py", c.from, c.to, c.file);
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string(c.file) + ":"), std::string::npos) << run.output;
    }
}

// A new message is a name of kind 'message' numbered '+' in symbols.tsv and
// a row of messages.tsv: it takes the next free symbol, past the built-in
// messages' run, and the vocabulary carries it.
TEST(ItemTable, ANewMessageTakesTheNextFreeSymbol) {
    const std::vector<DataEdit> edits = {
        {"symbols.tsv", "\n1\tIDOKBUTTON\t",
         "\n+\tZPD_PaperJamAheadMessage\tmessage\n1\tIDOKBUTTON\t"},
        {"messages.tsv", "\nResoLockOn1200LT\t12054",
         "\nResoLockOn1200LT\t12054\nPaperJamAhead\t10019"},
    };
    const std::string next = std::to_string(symbol_ids::kLastNumber + 1);
    std::string header;
    GeneratorRun run = RunOnEditedData("symbol_ids.py", edits, false, &header);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(header.find("PaperJamAhead = " + next), std::string::npos) << header;
    std::string tables;
    run = RunOnEditedData("vocab.py", edits, true, &tables);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(tables.find("{Message::PaperJamAhead, 10019, 0, \"ZPD_PaperJamAheadMessage\", 0}"),
              std::string::npos);
    EXPECT_NE(tables.find("{0, Symbol::ZPD_PaperJamAheadMessage, 0, \"ZPD_PaperJamAheadMessage\"}"),
              std::string::npos);
}

// The sets of items a rule names are ranges of the item data: the set holds
// its ranges' ends and nothing beside them, and the generator refuses a range
// that is not one of item ids, in order and apart from the one before.
TEST(ItemTable, ItemSetsComeFromTheData) {
    struct Member {
        ItemSet set;
        DWORD id;
        bool in;
    } members[] = {
        {ItemSet::LoadSkipped, 0, false},      {ItemSet::LoadSkipped, 5, true},
        {ItemSet::LoadSkipped, 6, false},      {ItemSet::LoadSkipped, 681, false},
        {ItemSet::LoadSkipped, 682, true},     {ItemSet::LoadSkipped, kItemLastId, true},
        {ItemSet::SaveSkipped, 681, true},     {ItemSet::SaveSkipped, 684, false},
        {ItemSet::LockDevice, 10386, true},    {ItemSet::LockDevice, 10387, false},
        {ItemSet::LockDevice, 10417, false},   {ItemSet::LockDevice, kItemLastId, true},
        {ItemSet::DeviceStored, 10011, false}, {ItemSet::DeviceStored, 10012, true},
        {ItemSet::DeviceStored, 10354, false}, {ItemSet::DeviceStored, 10356, true},
    };
    for (const Member& m : members) {
        EXPECT_EQ(ItemInSet(m.set, m.id), m.in) << m.id;
    }

    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        // 9999 lies between the two runs of ids: no item has it.
        {"lock_info\t1201\t1216", "lock_info\t1201\t9999", "no item 9999"},
        {"lock_info\t1201\t1216", "lock_info\t1216\t1201", "range 1216-1201 runs backwards"},
        {"notify\t562\t563", "notify\t531\t563",
         "range 531-563 is out of order or overlaps 530-531"},
        {"lock_info\t", "Lock_info\t", "set name 'Lock_info' is not a lower-case word"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = RunOnEditedItems("item_ids.py", c.from, c.to, "item_sets.tsv");
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("item_sets.tsv:"), std::string::npos) << run.output;
    }
}

// A number read from outside names an item only when the item table has
// that id: the gap between the runs, 0 and past the last id name none.  Every
// row of the table converts to its own item.
TEST(ItemTable, NumbersFromOutsideBecomeItemsOnlyWhenTheTableHasThem) {
    struct Case {
        DWORD number;
        std::optional<SettingItem> item;
    } cases[] = {
        {12, SettingItem::dmCopies},
        {0, std::nullopt},
        {kItemFirstRunCount + 1u, std::nullopt},
        {10000, std::nullopt},
        {kItemSecondRunFirstId, SettingItem::zdmServerLogCode},
        {kItemLastId, SettingItem::zdmLockDstResolutionBoth},
        {kItemLastId + 1u, std::nullopt},
        {0xFFFFFFFF, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingItemFromNumber(c.number), c.item) << c.number;
    }
    for (const ItemRecordStatic& row : kItemTable) {
        EXPECT_EQ(SettingItemFromNumber(static_cast<DWORD>(row.id)), StgRecordItem(&row)) << row.id;
    }
}

// A step into a run of items lands on the item that many ids on, and a step
// before the run's first item or past its last names none, even where the
// table has an item there; an item's place in a run is the step back to it.
TEST(ItemTable, StepsIntoARunStayWithinIt) {
    constexpr SettingItemRun kSpecials{SettingItem::wdmSpecial1, SettingItem::wdmSpecial16};
    constexpr SettingItemRun kOne{SettingItem::dmCopies, SettingItem::dmCopies};
    struct Case {
        SettingItemRun run;
        int step;
        std::optional<SettingItem> item;
    } cases[] = {
        {kSpecials, 0, SettingItem::wdmSpecial1},
        {kSpecials, 15, SettingItem::wdmSpecial16},
        {kSpecials, 16, std::nullopt}, // the table's next item lies outside the run
        {kSpecials, -1, std::nullopt}, // so does the one before
        {kSpecials, 1 << 30, std::nullopt},
        {kOne, 0, SettingItem::dmCopies},
        {kOne, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingItemAt(c.run, c.step), c.item) << c.step;
        if (c.item) {
            EXPECT_EQ(ItemRunIndex(c.run, *c.item), c.step);
        }
    }
    EXPECT_EQ(ItemRunLength(kSpecials), 16);
    EXPECT_EQ(ItemRunIndex(kSpecials, SettingItem::wdmSpecial1Func0), std::nullopt);
    EXPECT_EQ(ItemRunIndex(kOne, SettingItem::dmOrientation), std::nullopt);
}

// A set lists, in id order, exactly the items of the table its ranges hold.
TEST(ItemTable, ItemSetsListTheirItems) {
    for (const ItemSet set : {ItemSet::DevmodeHeader, ItemSet::LoadSkipped, ItemSet::SaveSkipped,
                              ItemSet::LockDevice, ItemSet::DeviceStored, ItemSet::PublicFields}) {
        std::vector<SettingItem> expected;
        for (const ItemRecordStatic& row : kItemTable) {
            if (ItemInSet(set, static_cast<DWORD>(row.id))) {
                expected.push_back(StgRecordItem(&row));
            }
        }
        const std::span<const SettingItem> listed = ItemsOfSet(set);
        EXPECT_EQ(std::vector<SettingItem>(listed.begin(), listed.end()), expected)
            << static_cast<int>(set);
    }
    const std::span<const SettingItem> fields = ItemsOfSet(ItemSet::PublicFields);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), SettingItem::dmDeviceName);
    EXPECT_EQ(fields.back(), SettingItem::dmPanningHeight);
}

template <typename Id>
concept ReadsASetting = requires(SettingContext* ctx, Id id) {
    StgGetItem(ctx, id);
};

// A status item is named by the status data, apart from the setting items:
// a call that takes a setting item refuses it at compile time, and the
// generator refuses a gap in a run of ids, a name given twice, a level out of
// range, a guard that is no setting item and more than 8 related settings.
TEST(ItemTable, StatusItemsComeFromTheData) {
    static_assert(ReadsASetting<SettingItem> && !ReadsASetting<DWORD> && !ReadsASetting<int>);
    static_assert(!ReadsASetting<StatusItem>);
    static_assert(StatusItemId(StatusItem::ChapterList) == 67 &&
                  StatusItemId(StatusItem::IcmType) == 266);
    static_assert(status_items::kBaseCount == 79 && status_items::kExtendedLast == 269);
    const StatusItemRow& chapters = status_items::kRows[66];
    EXPECT_EQ(chapters.id, 67);
    EXPECT_EQ(chapters.level, 2);
    EXPECT_EQ(chapters.guard, 69);
    EXPECT_EQ(chapters.related[7], 1008);
    EXPECT_EQ(status_items::kRows[36].enabled, 0); // item 37
    EXPECT_EQ(status_items::kRows[79].id, 257);

    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"\n4\tOutputTrayID\t", "\n5\tOutputTrayID\t", "id 5 where 4 comes next"},
        {"\n4\tOutputTrayID\t", "\n4\tMediaType\t", "'MediaType' names two status items"},
        {"\n3\tMediaType\t1\t1\t", "\n3\tMediaType\t1\t4\t", "level 4 out of range"},
        {"\n3\tMediaType\t1\t1\t54\t", "\n3\tMediaType\t1\t1\t9999\t",
         "guard 9999 is no setting item"},
        {"69,997,998,999,1005,1006,1007,1008", "69,997,998,999,1005,1006,1007,1008,8",
         "9 related settings, at most 8"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = RunOnEditedItems("item_ids.py", c.from, c.to, "status_items.tsv");
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("status_items.tsv:"), std::string::npos) << run.output;
    }
}

// Every item keeps the rules of the table: its area follows from its id, its
// groups are one of the combinations the settings files know, a section is
// always given with its key, and its storage type is one the descriptors
// code.  The table's sizes follow from its data, so no count is held here.
TEST(ItemTable, EveryItemKeepsTheTableRules) {
    std::set<DWORD> codes;
    std::set<std::u16string> sections;
    std::set<DWORD> presetStamp;
    for (DWORD i = 0; i < kItemCount; ++i) {
        const ItemRecordStatic& s = kItemTable[i];
        const DWORD d = static_cast<DWORD>(s.descriptor);
        codes.insert(StgDescriptorType(d));
        switch (s.flags) {
        case 0:
        case kItemGroupPreset:
        case kItemGroupQuality:
        case kItemGroupStamp:
        case kItemSecret:
            break;
        case kItemGroupPreset | kItemGroupStamp:
            presetStamp.insert(static_cast<DWORD>(s.id));
            break;
        default:
            ADD_FAILURE() << "item " << s.id << " has the groups " << s.flags;
        }
        if (s.iniSection != nullptr) {
            EXPECT_NE(s.iniKey, nullptr);
            sections.insert(s.iniSection);
        }
        EXPECT_LE(s.jobCommandKind, 13u);
        if (StgDescriptorType(d) == 11) {
            EXPECT_EQ(StgDescriptorSize(d), 64u);
        }
        // Ids: two dense runs.
        EXPECT_EQ(s.id, i < kItemFirstRunCount ? i + 1 : i - kItemFirstRunCount + 10001);
        // Area of the id, for the built-in items (1 to 1554 and the device
        // settings); a setting added after 1554 takes the area its record
        // gives (the device mode when the job reads it).
        const DWORD id = static_cast<DWORD>(s.id);
        const DWORD area = id <= 722 ? 1 : (id >= 1452 && id <= 1542) || id >= 10001 ? 2 : 3;
        if (id <= 1554 || id >= 10001) {
            EXPECT_EQ(StgDescriptorArea(d), area) << id;
        }
    }
    // Item 118 alone is kept by both the presets and the stamps.
    EXPECT_EQ(presetStamp, (std::set<DWORD>{118}));
    EXPECT_EQ(sections,
              (std::set<std::u16string>{u"OPTION", u"BINNAME", u"TRAYFIELD", u"ORIENTATION",
                                        u"PAPERSIZE", u"MEDIATYPE", u"COVER_MARK", u"PRINTLOG",
                                        u"LOCK", u"TRAYLOCK", u"ADVANCED", u"OTHER"}));
    // Every type code a descriptor can hold, and no other.
    std::set<DWORD> expectedCodes = {1, 2, 3, 4, 5, 6, 10, 11};
    for (DWORD c = 16; c <= 47; ++c) {
        expectedCodes.insert(c);
    }
    EXPECT_EQ(codes, expectedCodes);
}

// Storage: every value inside its area; bit items of one field share its
// offset and width with distinct bits; the one deliberate overlap of two
// fields is the tile bit 940 inside the position byte 939.
TEST(ItemTable, StorageLayout) {
    static constexpr DWORD kAreaSizes[4] = {0, StgDevmodeSize, StgArea2Size, StgArea3Size};
    struct Field {
        DWORD area, offset, size;
        std::vector<DWORD> ids;
        std::set<DWORD> bits;
        bool isBits;
    };
    std::map<std::pair<DWORD, DWORD>, Field> bitFields;
    std::vector<Field> fields;
    int bitItems = 0;
    for (const ItemRecordStatic& s : kItemTable) {
        const DWORD d = static_cast<DWORD>(s.descriptor);
        const DWORD area = StgDescriptorArea(d), size = StgDescriptorSize(d),
                    type = StgDescriptorType(d), offset = static_cast<DWORD>(s.offset);
        EXPECT_LE(offset + size, kAreaSizes[area]) << s.id;
        if (StgIsBitType(type)) {
            ++bitItems;
            EXPECT_LT(type - 16, size * 8) << s.id;
            Field& f = bitFields[{area, offset}];
            if (f.ids.empty()) {
                f = {area, offset, size, {}, {}, true};
            }
            EXPECT_EQ(f.size, size) << s.id;
            EXPECT_TRUE(f.bits.insert(type - 16).second) << s.id;
            f.ids.push_back(static_cast<DWORD>(s.id));
        } else {
            fields.push_back({area, offset, size, {static_cast<DWORD>(s.id)}, {}, false});
        }
    }
    for (auto& [key, f] : bitFields) {
        fields.push_back(f);
    }
    EXPECT_GT(bitItems, 0);
    std::vector<std::pair<DWORD, DWORD>> overlaps;
    for (size_t i = 0; i < fields.size(); ++i) {
        for (size_t j = i + 1; j < fields.size(); ++j) {
            const Field &a = fields[i], &b = fields[j];
            if (a.area == b.area && a.offset < b.offset + b.size && b.offset < a.offset + a.size) {
                overlaps.emplace_back(std::min(a.ids[0], b.ids[0]), std::max(a.ids[0], b.ids[0]));
            }
        }
    }
    EXPECT_EQ(overlaps, (std::vector<std::pair<DWORD, DWORD>>{{939, 940}}));
    // Area 1 leaves the private header (220-223 signature, 349-367) to the
    // device-mode stamp and the bytes 1188-1217 reserved.
    for (const Field& f : fields) {
        if (f.area == 1) {
            EXPECT_FALSE(f.offset < 224 && f.offset + f.size > 220) << f.ids[0];
            EXPECT_FALSE(f.offset < 368 && f.offset + f.size > 349) << f.ids[0];
            EXPECT_FALSE(f.offset < 1218 && f.offset + f.size > 1188) << f.ids[0];
        }
    }
}

TEST(ItemTable, SymbolNumbers) {
    // An item takes a symbol of its own when its record names it (the
    // symbols column) or binds a control to it (the controls column); every
    // item a record binds has one, and every item's own symbol leads back to it.
    std::set<DWORD> bound;
    const auto rows = ReadTsv("items.tsv");
    ASSERT_EQ(rows.size(), kItemCount);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].at("symbols") != "-" || rows[i].at("controls") != "-") {
            bound.insert(static_cast<DWORD>(kItemTable[i].id));
        }
    }
    std::set<DWORD> named;
    for (const ItemRecordStatic& s : kItemTable) {
        if (s.symbolId != 0) {
            named.insert(static_cast<DWORD>(s.id));
            EXPECT_EQ(StgItemIdOfSymbol(s.symbolId), s.id) << s.id;
        }
    }
    EXPECT_EQ(named, bound);
    struct Case {
        DWORD item, symbol;
    } cases[] = {{704, 10}, {722, 28}, {40, 31},    {10207, 47},  {14, 56},  {39, 58},
                 {942, 60}, {1, 82},   {1419, 348}, {10014, 212}, {289, 418}};
    for (const Case& c : cases) {
        EXPECT_EQ(
            kItemTable[c.item <= 10000 ? c.item - 1 : c.item - 10001 + kItemFirstRunCount].symbolId,
            c.symbol)
            << c.item;
    }
    // Every symbol that names an item resolves to it, also the ones that
    // name an item already named (tray media names).
    EXPECT_EQ(StgItemIdOfSymbol(68), 10207);
    EXPECT_EQ(StgItemIdOfSymbol(92), 39);
    EXPECT_EQ(StgItemIdOfSymbol(29), 0);
    EXPECT_EQ(StgItemIdOfSymbol(419), 0);
}

// The real records with one row edited: storage that another item holds, a
// symbol already bound and one bound to the wrong kind of name are refused
// where the row is; a name of a setting that no record binds is refused where
// the name is.
TEST(ItemTable, EditedRecordsAreRefused) {
    struct Case {
        const char* script;
        const char* from;
        const char* to;
        const char* message;
        const char* where = "items.tsv:"; // the file whose line the refusal names
    } cases[] = {
        {"items.py", "12\tdmCopies\t-\t1\t86\t", "12\tdmCopies\t-\t1\t84\t",
         "storage of area 1 byte 84 is also item 11 dmScale's"},
        {"items.py", "58\tzdmFuncSelectDuplex\t-\t1\t436\t4\tbit\t3\t",
         "58\tzdmFuncSelectDuplex\t-\t1\t436\t4\tbit\t2\t",
         "bit 2 of storage of area 1 byte 436 is also item 57 zdmFuncSelectPoster's"},
        {"items.py", "12\tdmCopies\t-\t1\t86\t2\tint16\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t585,",
         "12\tdmCopies\t-\t1\t86\t2\tint16\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t563,",
         "symbol 563 already names item 12"},
        // The device settings' run is fixed: a new setting follows the first run.
        {"items.py", "\tLockResolutionBoth\t0\t-\t1\t1\t-\t-\t1790\n",
         "\tLockResolutionBoth\t0\t-\t1\t1\t-\t-\t1790\n"
         "+\tzdmNew\t-\t2\t+\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "id 10435 past 10434, the last of the device settings' run"},
        {"vocab.py", "37\tzdmPresetNo\t-\t1\t370\t1\tint8\t-\t1\t-\t-\t0\t-\t1\t0\t-\t-\t563,",
         "37\tzdmPresetNo\t-\t1\t370\t1\tint8\t-\t1\t-\t-\t0\t-\t1\t0\t-\t-\t484,",
         "symbol 484 of the controls column is a page name"},
        {"vocab.py", "704\t-\tZPD_zdmWorkStack\t1\t224\t4\tuint32\t-\t1\t-\t-\t0\t-\t0\t0\t-\t10\t",
         "704\t-\tZPD_zdmWorkStack\t1\t224\t4\tuint32\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t",
         "ZPD_zdmWorkStack names an item that no record of items.tsv lists", "symbols.tsv:"},
    };
    for (const Case& c : cases) {
        const bool vocab = std::string(c.script) == "vocab.py";
        const GeneratorRun run = RunOnEditedItems(c.script, c.from, c.to, "items.tsv", vocab);
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.where), std::string::npos) << run.output;
    }
}

// The setting records on their own: a small items.tsv whose last rows a case
// replaces, run through the item table's generator.  Storage two records
// share, a value past its area, a bit given twice, a symbol that names two
// items and a gap in the ids are refused with the line and the reason; a
// record that leaves its id and offset to the generator ('+') gets the next
// id and the first free, aligned bytes of its area.
TEST(ItemTable, RecordsAreCheckedAndGivenTheirPlace) {
    const std::string header =
        "id\tname\talias\tarea\toffset\tsize\ttype\tbit\tpersistence\tini_section\tini_key\t"
        "job_kind\tgroups\tvalue_map\tallowed\tshares\tsymbols\tcontrols\n";
    // Line 2: a 4-byte number at 0; lines 3 and 4: two bits of the byte at 4.
    const std::string fixed = "1\ta\t-\t2\t0\t4\tuint32\t-\t1\t-\t-\t0\t-\t0\t0\t-\t10\t-\n"
                              "2\tb\t-\t2\t4\t1\tbit\t0\t1\t-\t-\t0\t-\t0\t0\t-\t-\t484\n"
                              "3\tc\t-\t2\t4\t1\tbit\t1\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n";
    struct Case {
        const char* rows; // line 5 on
        const char* message;
        std::vector<std::pair<DWORD, DWORD>> placed; // id, offset the generator gives
    } cases[] = {
        {"4\td\t-\t2\t2\t2\tuint16\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:5: storage of area 2 byte 2 is also item 1 a's (line 2)",
         {}},
        {"4\td\t-\t2\t4\t1\tbit\t1\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:5: bit 1 of storage of area 2 byte 4 is also item 3 c's (line 4)",
         {}},
        {"4\td\t-\t2\t4\t2\tbit\t9\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:5: storage of area 2 byte 4 is also item 2 b's (line 3)",
         {}},
        {"4\td\t-\t2\t5262\t4\tuint32\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:5: value ends beyond area 2",
         {}},
        {"4\td\t-\t2\t8\t1\tbit\t8\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:5: bit 8 out of range",
         {}},
        {"4\td\t-\t2\t8\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t11,10\t-\n",
         "items.tsv:5: symbol 10 already names item 1",
         {}},
        {"4\td\t-\t2\t8\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t484\n",
         "items.tsv:5: symbol 484 already names item 2",
         {}},
        {"4\td\t-\t2\t8\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t483\n",
         "items.tsv:5: control symbol 483 out of range",
         {}},
        {"5\td\t-\t2\t8\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:5: id 5 leaves a gap after 3",
         {}},
        // A control named by its name needs the vocabulary beside the records
        // (none lies beside these).
        {"4\td\t-\t2\t8\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\tZPD_IDC_D\n",
         "items.tsv:5: control symbol 'ZPD_IDC_D' is a name, and no symbols.tsv lies beside the "
         "records",
         {}},
        // A record that leaves off its last columns is refused as it stands,
        // not read as if the missing cells were empty.
        {"4\td\t-\t2\t8\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\n",
         "items.tsv:5: expected 18 fields, found 16",
         {}},
        {"4\td\t-\t2\t0\t1\tbit\t6\t1\t-\t-\t0\t-\t0\t0\tz\t-\t-\n",
         "items.tsv:5: shares the storage of 'z', which no record names",
         {}},
        {"4\td\t-\t2\t6\t1\tbit\t6\t1\t-\t-\t0\t-\t0\t0\ta\t-\t-\n",
         "items.tsv:5: does not lie inside the storage of a, which it shares",
         {}},
        // A bit that names the number it lies in shares its storage.
        {"4\td\t-\t2\t0\t1\tbit\t6\t1\t-\t-\t0\t-\t0\t0\ta\t-\t-\n", "", {{4, 0}}},
        // New records: the next ids; a bit takes the first free byte, a number
        // the first free bytes on its own width.
        {"+\td\t-\t2\t+\t1\tbit\t+\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n"
         "+\te\t-\t2\t+\t4\tuint32\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n"
         "10001\tf\t-\t2\t+\t2\tint16\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n"
         "+\tg\t-\t2\t+\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "",
         {{4, 5}, {5, 8}, {10001, 6}, {10002, 12}}},
        // Area 1 gives new records only the private part's item storage.
        {"4\td\t-\t1\t368\t820\tutf16\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n"
         "+\te\t-\t1\t+\t1\tuint8\t-\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:6: no 1 free bytes left for new items in area 1 (bytes 368 to 1187)",
         {}},
        {"+\td\t-\t2\t+\t1\tbit\t3\t1\t-\t-\t0\t-\t0\t0\t-\t-\t-\n",
         "items.tsv:5: a bit item given new storage is bit 0 of its own field",
         {}},
        {"+\td\t-\t2\t+\t1\tbit\t0\t1\t-\t-\t0\t-\t0\t0\ta\t-\t-\n",
         "items.tsv:5: does not lie inside the storage of a, which it shares",
         {}},
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-records-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "items.tsv") << header << fixed << c.rows;
        std::ofstream(dir / "item_value_maps.tsv") << "item\tlist\tentries\n";
        std::ofstream(dir / "item_allowed_values.tsv") << "item\tvalues\n";
        const GeneratorRun run =
            zelp::test::RunGenerator("settings/gen/items.py", {"--data", dir.string(), "--out",
                                                               (dir / "table.cpp").string()});
        zelp::test::ExpectGeneratorAnswer(run, c.message, c.rows);
        if (!c.message[0]) {
            std::ifstream in(dir / "table.cpp");
            const std::string table(std::istreambuf_iterator<char>(in), {});
            for (const auto& [id, offset] : c.placed) {
                // A row of the table: {id, symbol, descriptor, offset, ...
                const std::size_t at = table.find("    {" + std::to_string(id) + ", ");
                ASSERT_NE(at, std::string::npos) << id << "\n" << table;
                std::istringstream row(table.substr(at + 5));
                DWORD gotId = 0, symbol = 0, gotOffset = 0;
                std::string descriptor;
                char comma = 0;
                row >> gotId >> comma >> symbol >> comma >> descriptor >> gotOffset;
                EXPECT_EQ(gotOffset, offset) << id;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace item_table_test
