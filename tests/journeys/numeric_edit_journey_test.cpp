// A number typed into a numeric edit is kept inside its setting's range:
// whatever a person types (below the least, above the most, nothing,
// letters, full-width digits), once the edit loses the focus its setting
// holds a value of the range, and a value taken back into the range is
// said in a tooltip beside the edit.
// Every numeric edit of every page and dialog the interface's page table
// names, whose setting the printer's options give a range, on both
// samples, on an English and a Japanese machine.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/journeys/journey_machine.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace numeric_edit_journey_test {

namespace {

namespace journey = zelp::journey_test;
using zelp::test::HostResult;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

const journey::SamplePrinter kSamples[] = {{"Numbers mono", "data/sample"},
                                           {"Numbers colour", "data/sample-color"}};

constexpr int kNumericEdit = 63;

struct Range {
    long long low = 0;
    long long high = 0;
};

struct Edit {
    int id = 0;
    std::string item; // its setting's name
    Range range;
    int away = 0; // a control the focus moves to
};

// The setting names by item number ("settings PRINTER").
std::map<std::string, std::string> ItemNames(const std::string& printer) {
    std::map<std::string, std::string> names;
    static const std::regex row(R"(^\s*(\d+)\s+(\w+)\s.*$)");
    std::istringstream in(RunHost({"settings", printer}).out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            names[m[1]] = m[2];
    }
    return names;
}

// The numeric ranges the printer's options give, by setting name.
std::map<std::string, Range> Ranges(const std::string& printer) {
    std::map<std::string, Range> ranges;
    static const std::regex row(R"(^(\w+)/.*\(a number from (-?\d+) to (-?\d+)\)\s*$)");
    std::istringstream in(RunHost({"options", printer}).out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            ranges[m[1]] = {std::stoll(m[2]), std::stoll(m[3])};
    }
    return ranges;
}

// The numeric edits of a page a person can type into, with a range, and
// a live control beside each to move the focus to.
std::vector<Edit> Edits(const std::string& printer, const std::string& page,
                        const std::map<std::string, std::string>& names,
                        const std::map<std::string, Range>& ranges) {
    std::vector<Edit> edits;
    std::vector<int> live;
    std::istringstream in(RunHost({"ui", "controls", printer, page}).out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            f.push_back(cell);
        if (f.size() < 8 || f[0].find_first_not_of("0123456789") != std::string::npos ||
            f[6] == "yes" || f[7] == "yes")
            continue;
        const int id = std::stoi(f[0]);
        const int kind = std::stoi(f[2]);
        if (kind == 22 || kind == 48 || kind == 61 || kind == kNumericEdit)
            live.push_back(id);
        const auto name = names.find(f[3]);
        if (kind != kNumericEdit || name == names.end())
            continue;
        const auto range = ranges.find(name->second);
        if (range != ranges.end())
            edits.push_back({id, name->second, range->second, 0});
    }
    for (Edit& e : edits)
        for (int other : live)
            if (other != e.id && e.away == 0)
                e.away = other;
    return edits;
}

std::string FullWidth(const std::string& digits) {
    std::string out;
    for (char c : digits) {
        // U+FF10 FULLWIDTH DIGIT ZERO onwards, in UTF-8
        out += "\xEF\xBC";
        out += static_cast<char>(0x90 + (c - '0'));
    }
    return out;
}

// The last value the trace says the setting took.
bool LastWritten(const std::string& trace, const std::string& item, long long* value) {
    const std::regex wrote("  wrote " + item + " = (-?\\d+) \\(was");
    bool found = false;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), wrote);
         it != std::sregex_iterator(); ++it) {
        *value = std::stoll((*it)[1]);
        found = true;
    }
    return found;
}

TEST(NumericEditJourney, WhatIsTypedOutsideTheRangeIsNeverStored) {
    const std::vector<std::string> pages = journey::PageIds();
    ASSERT_GT(pages.size(), 40u);
    std::vector<std::string> faults;
    std::map<std::string, int> checked; // edits per sample and language
    for (const journey::MachineLanguage& l : journey::kMachineLanguages) {
        const zelp::test::TempMachine machine(journey::FactsOf(l));
        ASSERT_TRUE(journey::InstallSheetHost(machine));
        for (const journey::SamplePrinter& s : kSamples) {
            SCOPED_TRACE(std::string(l.name) + ", " + s.printer);
            ASSERT_TRUE(journey::AddPrinter(s.printer, s.folder));
            const auto names = ItemNames(s.printer);
            const auto ranges = Ranges(s.printer);
            ASSERT_TRUE(ranges.contains("zdmScaleH")) << "the options give no zoom range";
            for (const std::string& page : pages) {
                for (const Edit& e : Edits(s.printer, page, names, ranges)) {
                    if (e.away == 0)
                        continue;
                    ++checked[std::string(l.name) + " " + s.printer];
                    const std::string id = std::to_string(e.id);
                    const std::string leave = "focus " + std::to_string(e.away) + "\n";
                    struct Typed {
                        const char* what;
                        std::string steps;
                    };
                    std::vector<Typed> typed = {
                        {"above the most",
                         "type " + id + " \"" + std::to_string(e.range.high + 1) + "\"\n"},
                        {"nothing", "focus " + id + "\nkey DELETE\n"},
                        {"letters", "type " + id + " \"ab\"\n"},
                        {"full-width digits", "type " + id + " \"" +
                                                  FullWidth(std::to_string(e.range.high + 1)) +
                                                  "\"\n"}};
                    if (e.range.low > 0) {
                        typed.push_back(
                            {"below the least",
                             "type " + id + " \"" + std::to_string(e.range.low - 1) + "\"\n"});
                        typed.push_back({"a single digit below the least",
                                         "type " + id + " \"" +
                                             std::to_string(std::min(e.range.low - 1, 9ll)) +
                                             "\"\n"});
                    }
                    for (const Typed& t : typed) {
                        const std::string path = machine.root() + "/typed.script";
                        WriteHostFile(path, t.steps + leave);
                        const HostResult r =
                            RunHost({"ui", "page", s.printer, page, "--script", path});
                        const std::string where = std::string(l.name) + " " + s.printer + " page " +
                                                  page + " edit " + id + " (" + e.item + ", " +
                                                  t.what + "): ";
                        if (r.out.find("failed:") != std::string::npos) {
                            faults.push_back(where + "the script failed: " + r.out);
                            continue;
                        }
                        long long v = 0;
                        if (LastWritten(r.out, e.item, &v) && (v < e.range.low || v > e.range.high))
                            faults.push_back(where + e.item + " left at " + std::to_string(v) +
                                             ", outside " + std::to_string(e.range.low) + " to " +
                                             std::to_string(e.range.high));
                        // (typed out of the range, taken back on leaving: said)
                        const std::size_t left =
                            r.out.find("> " + leave.substr(0, leave.size() - 1));
                        long long typedValue = 0;
                        if (left != std::string::npos &&
                            LastWritten(r.out.substr(0, left), e.item, &typedValue) &&
                            (typedValue < e.range.low || typedValue > e.range.high) &&
                            r.out.find("  tooltip \"", left) == std::string::npos)
                            faults.push_back(where + e.item + " typed as " +
                                             std::to_string(typedValue) +
                                             ", taken back without a word");
                    }
                }
            }
        }
    }
    for (const auto& [where, count] : checked)
        std::printf("numeric edits checked, %s: %d\n", where.c_str(), count);
    EXPECT_EQ(checked.size(), 4u) << "a sample or a language without a numeric edit";
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

} // namespace

} // namespace numeric_edit_journey_test
