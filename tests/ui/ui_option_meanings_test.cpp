// Every option of every option list of both sample descriptions means one
// thing: the reviewed table tests/ui/data/option_meanings.tsv says which
// (the setting and stored value it stands for, the word a user types, the
// command the job carries, the text the sheet shows in English and in
// Japanese), and one test per list checks the description and the language
// modules against it.  A list the table does not know fails, and so does a
// row no sample uses.
#include "build_paths.h"
#include "platform/kernel/utf.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "tests/ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace zelp::ui_test;

namespace ui_option_meanings_test {

namespace {

constexpr const char* kSamples[] = {"/data/sample/ZLP186.ZPD", "/data/sample-color/ZLP186C.ZPD"};
constexpr char kTable[] = "/tests/ui/data/option_meanings.tsv";
constexpr char kCaptions[] = "/ui/resources/texts/captions.tsv";
constexpr std::size_t kColumns = 8;
constexpr std::int32_t kFirstControlId = 2000; // below: tray and media codes
constexpr int kTextChars = 256;

// One option statement of a description: "*LIST OPTION KEYWORD: "SENT"".
struct Statement {
    std::string list, option, keyword, sent;
};

// One row of the table: what the option of the list means.
struct Meaning {
    std::string list, option, setting, value, keyword, sent, en, jp;
    int line = 0;
};

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(ZELP_SOURCE_DIR) + path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The option statements of a description's option lists, in file order.
std::vector<Statement> OptionStatements(const char* sample) {
    const std::regex open(R"re(^\*OpenUI \*(\w+):.*$)re");
    const std::regex option(R"re(^\*(\w+) (\w+) (\S+): "(.*)"\r?$)re");
    std::vector<Statement> found;
    std::istringstream text(ReadSource(sample));
    std::string list;
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_match(line, m, open))
            list = m[1].str();
        else if (line.rfind("*CloseUI", 0) == 0)
            list.clear();
        else if (!list.empty() && std::regex_match(line, m, option) && m[1].str() == list)
            found.push_back({list, m[2].str(), m[3].str(), m[4].str()});
    }
    return found;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The table's rows by list and option; a malformed row is kept under the
// key "" so that the table test reports it.
std::map<std::pair<std::string, std::string>, Meaning> ReadMeanings(std::vector<int>* bad) {
    std::map<std::pair<std::string, std::string>, Meaning> rows;
    std::istringstream text(ReadSource(kTable));
    int number = 0;
    bool header = true;
    for (std::string line; std::getline(text, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (header) { // list option setting value keyword sent en jp
            header = false;
            continue;
        }
        std::vector<std::string> f = Split(line);
        if (f.size() != kColumns || !rows.try_emplace({f[0], f[1]}).second) {
            bad->push_back(number);
            continue;
        }
        rows[{f[0], f[1]}] = {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], number};
    }
    return rows;
}

// The captions of the sheets' controls by control id: {English, Japanese}.
std::map<std::int32_t, std::pair<std::string, std::string>> ReadCaptions() {
    std::map<std::int32_t, std::pair<std::string, std::string>> captions;
    std::istringstream text(ReadSource(kCaptions));
    for (std::string line; std::getline(text, line);) {
        const std::vector<std::string> f = Split(line);
        if (f.size() == 3 && !f[0].empty() && std::isdigit(static_cast<unsigned char>(f[0][0])))
            captions[std::stoi(f[0])] = {f[1], f[2]};
    }
    return captions;
}

// A radio button's caption beside the text its option shows: the caption
// stands for a missing text, and a caption that says another thing than
// the text is shown after it.
void AddCaption(std::string& text, const std::string& caption) {
    if (text.empty())
        text = caption;
    else if (text != caption)
        text += " (the button says " + caption + ")";
}

// Every list of both samples, for the tests' names.
std::vector<std::string> ListNames() {
    std::set<std::string> names;
    for (const char* sample : kSamples)
        for (const Statement& s : OptionStatements(sample))
            names.insert(s.list);
    return {names.begin(), names.end()};
}

std::string Utf8(const WCHAR* s) {
    return s != nullptr ? zelp::platform::Utf8Shown(s) : std::string();
}

// The text the sheet shows for an option, its accelerator mark gone: the
// string its control id stands for, or the string that is its value (a
// resource constant's); a plain number (a kind, a code) shows none.
std::string ShownText(HMODULE dll, const ConstantRecord& constant) {
    UINT id = static_cast<UINT>(constant.value) & 0xFFFF;
    bool named = std::string(constant.name).rfind("ID", 0) == 0;
    for (const OptionTextRecord* pair = StgGetOptionTextTable(); pair->option != 0; ++pair)
        if (pair->option == id) {
            id = pair->stringId;
            named = true;
        }
    if (!named)
        return {};
    WCHAR buffer[kTextChars] = {};
    if (LoadStringW(dll, id, buffer, kTextChars) <= 0)
        return {};
    std::u16string shown;
    for (const WCHAR* c = buffer; *c != 0; ++c)
        if (*c != u'&' || c[1] == u'&')
            shown.push_back(*c == u'&' ? *++c : *c);
    return Utf8(shown.c_str());
}

// A row as the table would hold what the description and modules say now.
std::string Row(const Meaning& m) {
    return m.list + "\t" + m.option + "\t" + m.setting + "\t" + m.value + "\t" + m.keyword + "\t" +
           m.sent + "\t" + m.en + "\t" + m.jp;
}

TEST(OptionMeaningsTable, EveryOptionOfEitherSampleHasOneRowAndEveryRowAnOption) {
    std::vector<int> bad;
    const auto rows = ReadMeanings(&bad);
    EXPECT_TRUE(bad.empty()) << "rows of other than " << kColumns
                             << " columns, or a list and option twice, at line " << bad.front();
    std::set<std::pair<std::string, std::string>> used;
    int statements = 0;
    for (const char* sample : kSamples) {
        for (const Statement& s : OptionStatements(sample)) {
            ++statements;
            used.insert({s.list, s.option});
            EXPECT_TRUE(rows.count({s.list, s.option}))
                << sample << ": " << s.list << " " << s.option << " has no row";
        }
    }
    EXPECT_GT(statements, 800);
    for (const auto& [key, row] : rows)
        EXPECT_TRUE(used.count(key))
            << "line " << row.line << ": no sample offers " << key.first << " " << key.second;
}

class OptionMeaningsTest : public UiTest, public ::testing::WithParamInterface<std::string> {};

// Each option of the list: the word, the command and the stored value the
// row gives, and its texts in both languages.
TEST_P(OptionMeaningsTest, WordsTextsAndCommandMeanTheOptionsValue) {
    std::vector<int> bad;
    const auto rows = ReadMeanings(&bad);
    const auto captions = ReadCaptions();
    std::map<std::string, std::string> en;
    std::map<std::string, std::string> jp;
    for (const bool english : {true, false}) {
        HMODULE dll = UseBuiltModule(english ? u"ZL186RUS.DLL" : u"ZL186RJP.DLL");
        ASSERT_NE(dll, nullptr);
        for (const char* sample : kSamples)
            for (const Statement& s : OptionStatements(sample))
                if (s.list == GetParam())
                    if (const ConstantRecord* c = StgFindConstantByName(s.option.c_str()))
                        (english ? en : jp)[s.option] = ShownText(dll, *c);
    }
    for (const char* sample : kSamples) {
        for (const Statement& s : OptionStatements(sample)) {
            if (s.list != GetParam())
                continue;
            SCOPED_TRACE(std::string(sample) + ": " + s.option);
            const ConstantRecord* constant = StgFindConstantByName(s.option.c_str());
            ASSERT_NE(constant, nullptr) << "an option of no known constant";
            Meaning now{s.list, s.option, "-", "", s.keyword, s.sent, en[s.option], jp[s.option]};
            if (const std::optional<SettingItem> item = SettingItemFromNumber(constant->itemId))
                if (const WCHAR* name = StgGetItemName(ctx, *item))
                    now.setting = Utf8(name);
            const auto caption = captions.find(constant->value);
            if (s.option.rfind("IDC_", 0) == 0 && constant->value >= kFirstControlId &&
                caption != captions.end()) {
                AddCaption(now.en, caption->second.first);
                AddCaption(now.jp, caption->second.second);
            }
            now.value =
                std::to_string(constant->hasSecond != 0 ? constant->second : constant->value);
            const auto row = rows.find({s.list, s.option});
            if (row == rows.end()) {
                ADD_FAILURE() << "no row; as it stands:\n" << Row(now);
                continue;
            }
            const Meaning& want = row->second;
            EXPECT_EQ(Row(now), Row(want))
                << "line " << want.line << " of the table; the columns are: list, option, "
                << "setting, stored value, keyword, command, English text, Japanese text";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryList, OptionMeaningsTest, ::testing::ValuesIn(ListNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace

} // namespace ui_option_meanings_test
