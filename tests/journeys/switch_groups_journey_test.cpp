// A box that turns a group of choices on: the description sends the group's
// job lines only while the box is ticked.  On every page and dialog that
// shows the box unticked beside a control of its group, that control is
// greyed, or picking in it (a click on another radio, a key press in a list
// or an edit) ticks the box, so that what the person picked reaches the
// job.  The pairs come from the descriptions' own rules (a Judge "box == 1"
// and the job lines it sends), the pages from the interface's page table.
// The finishing and binding positions stay in reach on purpose: a position
// picked first is sent once its switch is ticked, and the sheet judges the
// two together then (ui/README.md, "picked first and the switch ticked after").
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/journeys/journey_machine.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace switch_groups_journey_test {

namespace {

using zelp::journey_test::AddPrinter;
using zelp::journey_test::PageIds;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

struct Sample {
    const char* name;
    const char* folder;
    const char* description;
    std::vector<std::string> units; // every unit installed, so that no group hides for want of one
};

const Sample kSamples[] = {
    {"mono",
     "data/sample",
     "data/sample/ZLP186.ZPD",
     {"LCT=on", "Duplex=on", "FinMF=on", "PunchUnit=on"}},
    {"colour", "data/sample-color", "data/sample-color/ZLP186C.ZPD", {"LCT=on"}},
};

// The lists that stay in reach while their switch is off: the group's list
// and the switch, as the interface names them.
const std::set<std::pair<std::string, std::string>> kPickedFirst = {
    {"ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE", "ZPD_IDC_EDIT_CHOICE_DUPLEX"},
    {"ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE", "ZPD_IDC_FINISH_CHOICE_STAPLE"},
    {"ZPD_IDC_FINISH_CHOICE_PUNCH_TYPE", "ZPD_IDC_FINISH_CHOICE_PUNCH"},
    {"ZPD_IDC_FINISH_CHOICE_Z_FOLD_TYPE", "ZPD_IDC_FINISH_CHOICE_Z_FOLD"},
};

// The switches of a description: the job lines each sends only while its
// box is ticked ("Command: Judge { Type: GroupType SYMBOL }", the Judge
// "(ZPD_BOX == 1)", and with andMore the box and more, "((ZPD_BOX == 1) &&
// ...)", as the zoom's), as box symbol -> group symbols.
std::map<std::string, std::set<std::string>> Switches(const std::string& text, bool andMore) {
    std::map<std::string, std::string> boxOf;
    static const std::regex alone(R"(^\*Judge \d+=(\w+): \((ZPD_\w+) == 1\)()\s*$)");
    static const std::regex more(
        R"(^\*Judge \d+=(\w+): (?:\((ZPD_\w+) == 1\)|\(\((ZPD_\w+) == 1\) && .*\))\s*$)");
    const std::regex& judge = andMore ? more : alone;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        std::smatch m;
        if (std::regex_match(line, m, judge))
            boxOf[m[1]] = m[2].matched ? m[2] : m[3];
    }
    std::map<std::string, std::set<std::string>> groups;
    static const std::regex command(R"(^\s*Command: (\w+) \{\s*$)");
    static const std::regex otherwise(R"(^\s*\} (?:Else|ElseIf: \w+) \{\s*$)");
    static const std::regex group(R"(^\s*Type: GroupType (ZPD_\w+)\s*$)");
    std::vector<std::string> blocks; // the Judge of each open block ("" for others)
    for (const std::string& l : lines) {
        std::smatch m;
        if (l.rfind("*CommandGroup:", 0) == 0) {
            blocks.assign(1, "");
        } else if (std::regex_match(l, otherwise)) {
            // the lines sent while the box is off belong to no switch
            if (!blocks.empty())
                blocks.back() = "";
        } else if (std::regex_match(l, m, command)) {
            blocks.push_back(m[1]);
        } else if (l.find_first_not_of(" ") != l.npos &&
                   l.substr(l.find_first_not_of(" ")) == "}") {
            if (!blocks.empty())
                blocks.pop_back();
        } else if (std::regex_match(l, m, group) && !blocks.empty()) {
            const auto box = boxOf.find(blocks.back());
            if (box != boxOf.end() && box->second != m[1])
                groups[box->second].insert(m[1]);
        }
    }
    return groups;
}

struct Control {
    int id = 0;
    std::string symbol;
    int kind = 0;
    std::string item;
    std::string value;
    bool hidden = false;
    bool disabled = false;
};

// The controls of a page as the interface binds them under the printer's
// settings.
std::vector<Control> Controls(const std::string& printer, const std::string& page) {
    const HostResult r = RunHost({"ui", "controls", printer, page});
    std::vector<Control> controls;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            f.push_back(cell);
        if (f.size() < 8 || f[0].find_first_not_of("0123456789") != std::string::npos)
            continue;
        controls.push_back(
            {std::stoi(f[0]), f[1], std::stoi(f[2]), f[3], f[5], f[6] == "yes", f[7] == "yes"});
    }
    return controls;
}

// The symbols that stand for a node of a description ("*OpenUI *SYMBOL:
// Identity *NODE"), by node.
std::multimap<std::string, std::string> StandingFor(const std::string& text) {
    static const std::regex identity(R"(^\*OpenUI \*(ZPD_\w+): Identity \*(ZPD_\w+)\s*\r?$)");
    std::multimap<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, identity))
            out.emplace(m[2], m[1]);
    }
    return out;
}

// The setting item of each symbol, as the printer's settings name it: the
// symbol's own, or for a node no item is named by, that of the first
// symbol standing for it that one is.
std::map<std::string, std::pair<std::string, std::string>>
Items(const std::string& printer, const std::set<std::string>& symbols,
      const std::multimap<std::string, std::string>& standing) {
    std::map<std::string, std::pair<std::string, std::string>> items; // symbol -> id, name
    static const std::regex row(R"(^\s*(\d+)\s+(\w+)\s+\S+\s+(ZPD_\w+)\b.*$)");
    auto itemOf = [&](const std::string& symbol, std::smatch& m, std::string& out) {
        out = RunHost({"settings", printer, symbol}).out;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (std::regex_match(line, m, row)) {
                out = line;
                return std::regex_match(out, m, row);
            }
        return false;
    };
    for (const std::string& symbol : symbols) {
        std::vector<std::string> tried{symbol};
        for (auto [at, end] = standing.equal_range(symbol); at != end; ++at)
            tried.push_back(at->second);
        for (const std::string& name : tried) {
            std::smatch m;
            std::string line;
            if (itemOf(name, m, line)) {
                items[symbol] = {m[1], m[2]};
                break;
            }
        }
    }
    return items;
}

// The steps a person takes to pick something else in a control.
std::string PickOther(const Control& c, const std::vector<Control>& page) {
    switch (c.kind) {
    case 41: // a radio: the one of the group that is not picked
        for (const Control& other : page)
            if (other.symbol == c.symbol && std::to_string(other.id) != c.value && !other.hidden)
                return "click " + std::to_string(other.id) + "\n";
        return "";
    case 22:
        return "click " + std::to_string(c.id) + "\n";
    case 61:
        return "type " + std::to_string(c.id) + " \"2\"\n";
    default: // a list: the next entry, or the one before the last
        return "focus " + std::to_string(c.id) + "\nkey DOWN\nkey UP\nkey UP\n";
    }
}

using ItemsBySymbol = std::map<std::string, std::pair<std::string, std::string>>;

// A list of the group that its box greys while off, moved to each of its
// entries while the box is ticked, the box then unticked: what the list
// then holds decides nothing while the box is off, so that the group's
// other controls greyed on the fresh page are greyed again or tick the box
// (a greyed one takes no click, key or text).  Returns the number of picks
// played; each control picked without the box ticked goes into inReach.
int PlayAfterAListMoved(const std::string& printer, const std::string& pageId,
                        const std::vector<Control>& controls, const Control& box,
                        const std::string& boxName, const std::set<std::string>& group,
                        const ItemsBySymbol& items, const std::string& root,
                        std::vector<std::string>& inReach) {
    auto itemOf = [&](const Control& c) -> const std::pair<std::string, std::string>* {
        for (const std::string& member : group)
            if (const auto at = items.find(member); at != items.end() && at->second.first == c.item)
                return &at->second;
        return nullptr;
    };
    constexpr int kRadio = 41, kCheckBox = 22, kEdit = 61, kNumberEdit = 63;
    constexpr int kEntriesTried = 3;
    int played = 0;
    const std::string tick = "click " + std::to_string(box.id) + "\n";
    for (const Control& list : controls) {
        if (list.hidden || !list.disabled || list.kind == kRadio || list.kind == kCheckBox ||
            list.kind == kEdit || list.kind == kNumberEdit || itemOf(list) == nullptr)
            continue;
        for (int down = 0; down < kEntriesTried; ++down) {
            std::string setUp = tick + "focus " + std::to_string(list.id) + "\nkey HOME\n";
            for (int k = 0; k < down; ++k)
                setUp += "key DOWN\n";
            setUp += tick;
            std::set<std::string> radios; // a radio group once
            for (const Control& c : controls) {
                const auto* member = itemOf(c);
                if (c.hidden || !c.disabled || member == nullptr || c.item == list.item ||
                    c.item == box.item || !radios.insert(c.symbol).second)
                    continue;
                // (a number typed, where a key would step it)
                const std::string pick = c.kind == kNumberEdit
                                             ? "type " + std::to_string(c.id) + " \"150\"\n"
                                             : PickOther(c, controls);
                if (pick.empty() || kPickedFirst.contains({c.symbol, box.symbol}))
                    continue;
                ++played;
                const std::string path = root + "/moved.script";
                WriteHostFile(path, setUp + pick + "focus " + std::to_string(box.id) + "\nok\n");
                const HostResult r = RunHost({"ui", "page", printer, pageId, "--script", path});
                // (what the pick wrote: the page's trace from its first step
                // on; greyed on the fresh page, the control is greyed still
                // unless the trace of the set-up says it was enabled last)
                const std::size_t from = r.out.find("> " + pick.substr(0, pick.find('\n')));
                const std::string setUpTrace = r.out.substr(0, from);
                const std::string said = "  control " + std::to_string(c.id) + " ";
                const std::size_t enabled = setUpTrace.rfind(said + "enabled");
                const std::size_t greyed = setUpTrace.rfind(said + "greyed");
                const bool live = enabled != std::string::npos &&
                                  (greyed == std::string::npos || greyed < enabled);
                const std::string after = from == std::string::npos ? "" : r.out.substr(from);
                if (live && after.find("wrote " + member->second + " = ") != std::string::npos &&
                    after.find("wrote " + boxName + " = 1") == std::string::npos)
                    inReach.push_back("page " + pageId + ": " + c.symbol + " (" +
                                      std::to_string(c.id) + ") picked while " + box.symbol + " (" +
                                      std::to_string(box.id) + ") is off, after " + list.symbol +
                                      " (" + std::to_string(list.id) + ") moved " +
                                      std::to_string(down) + " down with the box on");
            }
        }
    }
    return played;
}

class SwitchGroupsJourney : public MachineTest {};

TEST_F(SwitchGroupsJourney, AGroupABoxTurnsOnIsGreyedOrTicksTheBoxWhileTheBoxIsOff) {
    const std::vector<std::string> pages = PageIds();
    ASSERT_GT(pages.size(), 40u);
    int played = 0;
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.name);
        const std::string printer = std::string("Switches ") + s.name;
        ASSERT_TRUE(AddPrinter(printer, s.folder));
        std::vector<std::string> units{"device", "set", printer};
        units.insert(units.end(), s.units.begin(), s.units.end());
        const HostResult set = RunHost(units);
        ASSERT_EQ(set.status, 0) << set.both();

        const std::string text = ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/" + s.description);
        const auto switches = Switches(text, false);
        ASSERT_GE(switches.size(), 10u);
        const auto withMore = Switches(text, true);
        std::set<std::string> symbols;
        for (const auto& [box, group] : withMore) {
            symbols.insert(box);
            symbols.insert(group.begin(), group.end());
        }
        const auto items = Items(printer, symbols, StandingFor(text));
        std::vector<std::string> inReach;
        for (const std::string& pageId : pages) {
            const std::vector<Control> controls = Controls(printer, pageId);
            for (const auto& [box, group] : switches) {
                const auto boxItem = items.find(box);
                if (boxItem == items.end())
                    continue;
                const Control* shown = nullptr;
                for (const Control& c : controls)
                    if (c.kind == 22 && c.item == boxItem->second.first && !c.hidden &&
                        !c.disabled && c.value == "0")
                        shown = &c;
                if (shown == nullptr)
                    continue;
                for (const std::string& member : group) {
                    const auto memberItem = items.find(member);
                    if (memberItem == items.end())
                        continue;
                    std::set<std::string> radios; // a radio group once
                    for (const Control& c : controls) {
                        if (c.item != memberItem->second.first || c.hidden || c.disabled ||
                            c.item == boxItem->second.first || !radios.insert(c.symbol).second)
                            continue;
                        const std::string pick = PickOther(c, controls);
                        if (pick.empty() || kPickedFirst.contains({c.symbol, shown->symbol}))
                            continue;
                        ++played;
                        const std::string path = machine.root() + "/pick.script";
                        WriteHostFile(path, pick + "ok\n");
                        const HostResult r =
                            RunHost({"ui", "page", printer, pageId, "--script", path});
                        const std::string picked = "wrote " + memberItem->second.second + " = ";
                        const std::string ticked = "wrote " + boxItem->second.second + " = 1";
                        if (r.out.find(picked) != std::string::npos &&
                            r.out.find(ticked) == std::string::npos)
                            inReach.push_back("page " + pageId + ": " + c.symbol + " (" +
                                              std::to_string(c.id) + ") picked while " +
                                              shown->symbol + " (" + std::to_string(shown->id) +
                                              ") is off");
                    }
                }
            }
            for (const auto& [box, group] : withMore) {
                const auto boxItem = items.find(box);
                if (boxItem == items.end())
                    continue;
                for (const Control& c : controls)
                    if (c.kind == 22 && c.item == boxItem->second.first && !c.hidden &&
                        !c.disabled && c.value == "0")
                        played += PlayAfterAListMoved(printer, pageId, controls, c,
                                                      boxItem->second.second, group, items,
                                                      machine.root(), inReach);
            }
        }
        EXPECT_EQ(inReach, std::vector<std::string>{}) << ::testing::PrintToString(inReach);
    }
    EXPECT_GT(played, 5);
}

} // namespace

} // namespace switch_groups_journey_test
