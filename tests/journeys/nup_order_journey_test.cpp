// The order of the pages on a sheet when the pages per sheet change.  On
// both samples, in English and in Japanese, a person ticks N-up on the
// Layout page, clicks each order the list offers for two pages, then picks
// four pages per sheet (and, in a second sheet, two again) and presses OK.
// The order the list then shows keeps the reading direction of the order
// picked (right to left, or not), without a notice; and the list in sight,
// the device mode the sheet handed out, its job header (`job header
// --settings`) and the job printed with it all name one order, which
// `options` lists as allowed for those settings.
#include "tests/journeys/print_road.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace nup_order_journey_test {
namespace {

using zelp::road_test::Language;
using zelp::road_test::Road;
using zelp::road_test::Sample;
using zelp::test::HostResult;

constexpr const char* kLayoutPage = "1003\t";
constexpr const char* kNupBox = "2082";
constexpr const char* kPagesList = "2083";
constexpr const char* kOrderList = "2085";
constexpr const char* kOrderListName = "ZPD_IDC_EDIT_CHOICE_NUP_TYPE";
constexpr const char* kPagesListName = "ZPD_IDC_EDIT_CHOICE_NUP_KIND";

// An option of the order and pages lists, as the table of option meanings
// and the constants give it.
struct Option {
    std::string constant, keyword, job;
    std::string text[2]; // English, Japanese
    std::string data;    // the list entry's data
};

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        cells.push_back(line.substr(from, tab - from));
    cells.push_back(line.substr(from));
    return cells;
}

// The options of a list by their entry data.
std::map<std::string, Option> OptionsOf(const std::string& list) {
    std::map<std::string, std::string> data; // constant -> entry data
    std::istringstream constants(
        zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/settings/data/constants.tsv"));
    for (std::string line; std::getline(constants, line);) {
        const std::vector<std::string> c = Cells(line);
        if (c.size() >= 3 && !data.contains(c[1]))
            data[c[1]] = c[2];
    }
    std::map<std::string, Option> options;
    std::istringstream meanings(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) +
                                                         "/tests/ui/data/option_meanings.tsv"));
    for (std::string line; std::getline(meanings, line);) {
        const std::vector<std::string> c = Cells(line);
        if (c.size() < 8 || c[0] != list || !data.contains(c[1]))
            continue;
        Option o{c[1], c[4], c[5], {c[6], c[7]}, data.at(c[1])};
        // the job's line without its line end
        o.job = o.job.substr(0, o.job.find('<'));
        options[o.data] = o;
    }
    return options;
}

// Whether an order reads right to left, as its English text says.
bool RightToLeft(const Option& o) {
    const std::string& t = o.text[0];
    return t.find("Right to left") != std::string::npos ||
           t.find("left then") != std::string::npos || t.find("then left") != std::string::npos;
}

struct Param {
    Sample sample;
    Language language;
};

void PrintTo(const Param& p, std::ostream* os) {
    *os << zelp::road_test::PrinterName(p.sample)
        << (p.language == Language::kJapanese ? " (Japanese)" : "");
}

class NupOrderJourney : public ::testing::TestWithParam<Param> {};

TEST_P(NupOrderJourney, TheOrderKeepsItsReadingDirection) {
    const Param& p = GetParam();
    const std::map<std::string, Option> orders = OptionsOf(kOrderListName);
    const std::map<std::string, Option> pages = OptionsOf(kPagesListName);
    ASSERT_FALSE(orders.empty());
    std::string twoPages, fourPages;
    for (const auto& [data, o] : pages) {
        if (o.keyword == "UP2")
            twoPages = data;
        if (o.keyword == "UP4")
            fourPages = data;
    }
    ASSERT_FALSE(twoPages.empty() || fourPages.empty());

    const zelp::test::TempMachine machine(zelp::road_test::FactsOf(p.language));
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const Road road(machine, p.sample);
    HostResult r =
        road.Run({"printer", "add", "{printer}", "--driver-dir",
                  std::string(ZELP_SOURCE_DIR) +
                      (p.sample == Sample::kMono ? "/data/sample" : "/data/sample-color"),
                  "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();
    r = road.Run({"ui", "pages", "{printer}"});
    ASSERT_EQ(r.status, 0) << r.both();
    int tab = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line) && line.rfind(kLayoutPage, 0) != 0;)
        ++tab;
    const std::string layout = "select 0x3020 " + std::to_string(tab) + "\nclick " + kNupBox + "\n";
    const std::regex shown(std::string("ListBox ") + kOrderList +
                           R"re( .*cursel=(\d+) count=\d+ data=([\d,]+))re");
    // The entry the order list shows picked in the last dump of a sheet.
    const auto picked = [&](const std::string& out) -> std::string {
        std::string entry;
        std::istringstream in(out);
        std::smatch m;
        for (std::string line; std::getline(in, line);) {
            if (!std::regex_search(line, m, shown))
                continue;
            std::vector<std::string> data;
            std::istringstream cells(m[2].str());
            for (std::string cell; std::getline(cells, cell, ',');)
                data.push_back(cell);
            const std::size_t at = std::stoul(m[1].str());
            entry = at < data.size() ? data[at] : "";
        }
        return entry;
    };
    // The orders the list offers for two pages per sheet.
    zelp::test::WriteHostFile(road.Path("step.txt"), layout + "dump\n");
    r = road.Run({"sheet", "document", "{printer}", "--script", "{script}"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, shown)) << r.out;
    std::vector<std::string> twoUp;
    std::istringstream offered(m[2].str());
    for (std::string cell; std::getline(offered, cell, ',');)
        twoUp.push_back(cell);
    ASSERT_FALSE(twoUp.empty());

    for (const std::string& first : twoUp) {
        ASSERT_TRUE(orders.contains(first)) << first;
        // To four pages; then, in a sheet of its own, back to two.
        const struct {
            const char* name;
            std::vector<std::string> picks;
        } moments[] = {{"four pages", {fourPages}}, {"back to two", {fourPages, twoPages}}};
        for (const auto& moment : moments) {
            SCOPED_TRACE(orders.at(first).text[0] + ", then " + moment.name);
            std::string steps = layout + "select " + kOrderList + " " + first + "\n";
            for (const std::string& count : moment.picks)
                steps += std::string("select ") + kPagesList + " " + count + "\ndump\n";
            zelp::test::WriteHostFile(road.Path("step.txt"), steps + "ok\n");
            const HostResult sheet = road.Run(
                {"sheet", "document", "{printer}", "--script", "{script}", "--out", "{out}"});
            ASSERT_EQ(sheet.status, 0) << sheet.both();
            // Each pick of the pages per sheet: kept the direction, or told.
            std::string before = first;
            std::size_t from = 0;
            for (std::size_t i = 0; i < moment.picks.size(); ++i) {
                const std::size_t pick = sheet.out.find(
                    std::string("> select ") + kPagesList + " " + moment.picks[i], from);
                ASSERT_NE(pick, std::string::npos) << sheet.out;
                // (up to the next pick or the OK: the pick, its notice and the dump)
                const std::size_t next =
                    std::min(sheet.out.find(std::string("\n> select ") + kPagesList, pick + 1),
                             sheet.out.find("\n> ok", pick + 1));
                const std::string part = sheet.out.substr(pick, next - pick);
                const std::string now = picked(part);
                ASSERT_TRUE(orders.contains(now)) << part;
                const Option& was = orders.at(before);
                // Every count of pages offers orders in both directions, so
                // the direction stays, and no notice comes.
                EXPECT_EQ(RightToLeft(was), RightToLeft(orders.at(now)))
                    << was.text[0] << " became " << orders.at(now).text[0] << ":\n"
                    << part;
                EXPECT_EQ(part.find("message box"), std::string::npos)
                    << was.text[0] << " became " << orders.at(now).text[0]
                    << ", and a notice came:\n"
                    << part;
                before = now;
                from = pick + 1;
            }
            const Option& shownOrder = orders.at(before);
            // The same settings given as a program gives them: kept as they
            // are, and `options` stars the order as allowed.
            r = road.Run({"devmode", "{printer}", "--set", "zdmFuncSelectNup=on", "--set",
                          "zdmNUPPOSTKind=" + pages.at(moment.picks.back()).keyword, "--set",
                          "zdmNUPType=" + shownOrder.keyword});
            EXPECT_EQ(r.status, 0) << r.both();
            r = road.Run({"options", "{printer}", "zdmNUPType"});
            ASSERT_EQ(r.status, 0) << r.both();
            EXPECT_NE(r.out.find("*" + shownOrder.keyword + " "), std::string::npos)
                << "options does not star " << shownOrder.keyword << ":\n"
                << r.out;
            EXPECT_EQ(
                r.out.find(shownOrder.keyword + " \"" + shownOrder.text[0] + "\" (not allowed"),
                std::string::npos)
                << r.out;
            // (the printer's settings as they were, for the next sheet)
            r = road.Run({"devmode", "{printer}", "--set",
                          "zdmNUPType=" + orders.at(twoUp[0]).keyword, "--set",
                          "zdmNUPPOSTKind=" + pages.at(twoPages).keyword, "--set",
                          "zdmFuncSelectNup=off"});
            ASSERT_EQ(r.status, 0) << r.both();
            // The job header the device mode makes, and the job.
            r = road.Run({"job", "header", "{printer}", "--settings", "--devmode", "{out}"});
            ASSERT_EQ(r.status, 0) << r.both();
            EXPECT_NE(r.out.find(shownOrder.job + "<"), std::string::npos)
                << "the header lacks " << shownOrder.job << ":\n"
                << r.out;
            const zelp::road_test::JobSeen job =
                zelp::road_test::PrintAndRead(machine, road, {"--devmode", "{out}"});
            bool printed = false;
            for (const std::string& command : job.commands)
                printed = printed || command == shownOrder.job;
            EXPECT_TRUE(printed) << "the job lacks " << shownOrder.job;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSamples, NupOrderJourney,
                         ::testing::Values(Param{Sample::kMono, Language::kEnglish},
                                           Param{Sample::kMono, Language::kJapanese},
                                           Param{Sample::kColour, Language::kEnglish},
                                           Param{Sample::kColour, Language::kJapanese}),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(info.param.sample == Sample::kMono ? "Mono"
                                                                                   : "Colour") +
                                    (info.param.language == Language::kEnglish ? "English"
                                                                               : "Japanese");
                         });

} // namespace
} // namespace nup_order_journey_test
