// The control-to-job matrix: every choice a sheet offers, made alone on a
// fresh sheet, printed, and its job compared with the untouched sample's.
// The controls come from the page tables as the driver shows them
// ("zelphost ui controls"), their choices from the settings' option lists
// ("zelphost options"), the command each choice must send from the sample's
// description.  The choices that reach no job stand in one reviewed data
// file with their reason.
#pragma once

#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/journeys/print_road.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelp::matrix_test {

using road_test::Sample;

inline const char* SampleName(Sample sample) {
    return sample == Sample::kMono ? "mono" : "colour";
}

inline std::string DescriptionPath(Sample sample) {
    return std::string(ZELP_SOURCE_DIR) +
           (sample == Sample::kMono ? "/data/sample/ZLP186.ZPD" : "/data/sample-color/ZLP186C.ZPD");
}

// A choice's command in the description: the lines it sends (an option's
// text with its node's affix, line ends cut) and the affix alone.
struct NodeCommands {
    std::string prefix, suffix;                  // *OptionCommand
    std::map<std::string, std::string> bySymbol; // option symbol (or True/False) -> text
    std::string identity;                        // the node whose options it shows
};

// "<0D0A>" and the like as bytes, as the description writes them.
inline std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t end = text.find('>', i);
            if (end != std::string::npos) {
                const std::string hex = text.substr(i + 1, end - i - 1);
                for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                    out.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
                i = end;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Every node of a description with its options' command texts.
inline std::map<std::string, NodeCommands> ReadNodes(const std::string& path) {
    std::map<std::string, NodeCommands> nodes;
    std::istringstream text(test::ReadHostFile(path));
    const std::regex open(R"re(^\*OpenUI \*(\w+): (\w+)(?: \*(\w+))?)re");
    const std::regex affix(R"re(^\*OptionCommand: \{ "(.*)" "(.*)" \})re");
    const std::regex option(R"re(^\*(\w+) (\w+)(?: (\w+))?: "(.*)"\r?$)re");
    std::string current;
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_search(line, m, open)) {
            current = m[1].str();
            if (m[2].str() == "Identity")
                nodes[current].identity = m[3].str();
            nodes[current];
        } else if (line.rfind("*CloseUI", 0) == 0) {
            current.clear();
        } else if (!current.empty() && std::regex_search(line, m, affix)) {
            nodes[current].prefix = Unescape(m[1].str());
            nodes[current].suffix = Unescape(m[2].str());
        } else if (!current.empty() && std::regex_match(line, m, option) && m[1].str() == current) {
            nodes[current].bySymbol[m[2].str()] = Unescape(m[4].str());
        }
    }
    return nodes;
}

// The description's named conditions ("*Judge n=Name: (...)"), by name and
// as "Judge<n>", and the conditions each node's command line is sent under:
// the "Command: Name {" blocks of the command lists around its
// "Type: GroupType" line (an ElseIf branch's own name; an Else branch's
// as "!Name").
//
// And the rules a node or control stands under: its "*Exclusive" row (the
// Judge that hides it, the one that greys it, its per-option "*Item" list,
// the "*Transact" lists run when it changes, the Judge that locks it), the
// per-option rules of each "*Item" list, and what each "*Transact" and
// "*Action" does (the settings an Action sets are reached by the change).
struct ExclusiveRow {
    std::string constraint, hidden, items, lock, alerts;
    std::vector<std::string> transacts;
};
struct OptionRule {
    std::string option, constraint, hidden, lock;
};
struct DescriptionRules {
    std::map<std::string, std::string> judges;
    std::map<std::string, std::vector<std::string>> guards;
    std::map<std::string, ExclusiveRow> exclusive;            // by node or control
    std::map<std::string, std::vector<OptionRule>> itemRules; // by *Item name
    // by *Transact name: each Judge with its Action
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> transactActions;
    std::map<std::string, std::vector<std::string>> actionTargets; // by *Action name
    std::map<std::string, std::vector<std::string>> alertJudges;   // by *Alert name
};

// The words inside the braces of a rule statement's value, one group of
// words for each inner "{...}".
inline std::vector<std::vector<std::string>> BracedGroups(const std::string& value) {
    std::vector<std::vector<std::string>> groups;
    int depth = 0;
    std::string word;
    auto flush = [&] {
        if (!word.empty() && depth == 2 && !groups.empty())
            groups.back().push_back(word);
        word.clear();
    };
    for (const char ch : value) {
        if (ch == '{') {
            flush();
            if (++depth == 2)
                groups.emplace_back();
        } else if (ch == '}') {
            flush();
            --depth;
        } else if (std::isspace(static_cast<unsigned char>(ch)) != 0) {
            flush();
        } else {
            word.push_back(ch);
        }
    }
    return groups;
}

// "NULL" in a rule's column: no rule.
inline std::string RuleWord(const std::vector<std::string>& words, std::size_t column) {
    return column < words.size() && words[column] != "NULL" ? words[column] : "";
}

// Whether a condition (a Judge's name or a condition's text) names a node,
// itself or through the Judges it names.
inline bool NamesNode(const DescriptionRules& rules, const std::string& condition,
                      const std::string& node, int depth = 0) {
    static constexpr int kDeepest = 16;
    if (depth > kDeepest)
        return false;
    const auto judge = rules.judges.find(condition);
    const std::string text = judge != rules.judges.end() ? judge->second : condition;
    std::string word;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const char ch = at < text.size() ? text[at] : ' ';
        if (std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_') {
            word.push_back(ch);
            continue;
        }
        if (word == node || (!word.empty() && word != condition && rules.judges.contains(word) &&
                             NamesNode(rules, word, node, depth + 1)))
            return true;
        word.clear();
    }
    return false;
}

// The rule statements ("*Item", "*Action", "*Transact", "*Alert", "*Exclusive") of a
// description, each value gathered over its lines until its braces close.
inline void ReadRuleStatements(const std::string& text, DescriptionRules& rules) {
    const std::regex head(R"re(^\*(Item|Action|Transact|Alert|Exclusive)(?: \d+=(\w+))?: (.*)$)re");
    std::istringstream in(text);
    std::string kind, name, value;
    int open = 0;
    auto finish = [&] {
        const std::vector<std::vector<std::string>> groups = BracedGroups(value);
        for (const std::vector<std::string>& g : groups) {
            if (kind == "Item" && !g.empty())
                rules.itemRules[name].push_back(
                    {g[0], RuleWord(g, 1), RuleWord(g, 2), RuleWord(g, 3)});
            else if (kind == "Action" && !g.empty())
                rules.actionTargets[name].push_back(g[0]);
            else if (kind == "Alert" && !g.empty())
                rules.alertJudges[name].push_back(g[0]);
            else if (kind == "Transact" && g.size() > 1)
                rules.transactActions[name].emplace_back(RuleWord(g, 0), g[1]);
            else if (kind == "Exclusive" && !g.empty()) {
                ExclusiveRow& row = rules.exclusive[g[0]];
                row.constraint = RuleWord(g, 1);
                row.hidden = RuleWord(g, 2);
                row.items = RuleWord(g, 3);
                row.alerts = RuleWord(g, 4);
                for (const std::size_t column : {std::size_t{5}, std::size_t{6}})
                    if (!RuleWord(g, column).empty())
                        row.transacts.push_back(RuleWord(g, column));
                row.lock = RuleWord(g, 7);
            }
        }
        kind.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        if (kind.empty()) {
            if (!std::regex_match(line, m, head))
                continue;
            kind = m[1].str();
            name = m[2].str();
            value = m[3].str();
        } else {
            value += " " + line;
        }
        open = static_cast<int>(std::count(value.begin(), value.end(), '{')) -
               static_cast<int>(std::count(value.begin(), value.end(), '}'));
        if (open <= 0)
            finish();
    }
}

inline DescriptionRules ReadRules(const std::string& path) {
    DescriptionRules rules;
    std::istringstream text(test::ReadHostFile(path));
    const std::regex judge(R"re(^\*Judge (\d+)(?:=(\w+))?: (.*?)\r?$)re");
    const std::regex open(R"re(^\s*Command: (\w+) \{)re");
    const std::regex elseIf(R"re(^\s*\} ElseIf: (\w+) \{)re");
    const std::regex orElse(R"re(^\s*\} Else \{)re");
    const std::regex group(R"re(^\s*Type: GroupType (\w+))re");
    std::vector<std::string> blocks;
    bool inList = false;
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_match(line, m, judge)) {
            rules.judges["Judge" + m[1].str()] = m[3].str();
            if (m[2].matched)
                rules.judges[m[2].str()] = m[3].str();
        } else if (line.rfind("*CommandGroup:", 0) == 0) {
            inList = true;
            blocks.clear();
        } else if (!inList) {
            continue;
        } else if (std::regex_search(line, m, open)) {
            blocks.push_back(m[1].str());
        } else if (std::regex_search(line, m, elseIf)) {
            if (!blocks.empty())
                blocks.back() = m[1].str();
        } else if (std::regex_search(line, m, orElse)) {
            if (!blocks.empty())
                blocks.back() = "!" + blocks.back();
        } else if (std::regex_search(line, m, group)) {
            rules.guards[m[1].str()] = blocks;
        } else if (line.find_first_not_of(" \t") != std::string::npos &&
                   line[line.find_first_not_of(" \t")] == '}') {
            if (blocks.empty())
                inList = false;
            else
                blocks.pop_back();
        }
    }
    ReadRuleStatements(test::ReadHostFile(path), rules);
    return rules;
}

// A setting a condition needs, and the value (a number or an option's
// name) it needs there; a value after kOther: any value but that one.
struct Need {
    std::string node, value;
};
inline const std::string kOther = "!";

// What a condition needs to hold, as settings given a value: "(A == 1)"
// needs A at 1, "(A != 1)" A at another value ("!1"), "(X && Y)" both,
// "(X || Y)" the first that can be met, a named condition what its text
// needs; a negation turns each of these round ("!(X || Y)" needs neither X
// nor Y, "!(X && Y)" the first of them that can be left unmet).  False
// when it asks anything else (an order, a setting against another).
class ConditionNeeds {
  public:
    ConditionNeeds(const DescriptionRules& rules, const std::string& condition) : rules_(rules) {
        std::size_t at = 0;
        while (at < condition.size()) {
            if (std::isspace(static_cast<unsigned char>(condition[at])) != 0) {
                ++at;
            } else if (condition.compare(at, 2, "&&") == 0 || condition.compare(at, 2, "||") == 0 ||
                       condition.compare(at, 2, "==") == 0 || condition.compare(at, 2, "!=") == 0 ||
                       condition.compare(at, 2, "<=") == 0 || condition.compare(at, 2, ">=") == 0) {
                tokens_.push_back(condition.substr(at, 2));
                at += 2;
            } else if (std::isalnum(static_cast<unsigned char>(condition[at])) != 0 ||
                       condition[at] == '_' || condition[at] == '-') {
                std::size_t end = at;
                while (end < condition.size() &&
                       (std::isalnum(static_cast<unsigned char>(condition[end])) != 0 ||
                        condition[end] == '_' || condition[end] == '-'))
                    ++end;
                tokens_.push_back(condition.substr(at, end - at));
                at = end;
            } else {
                tokens_.push_back(condition.substr(at++, 1));
            }
        }
    }
    bool Into(std::vector<Need>& needs, int depth = 0, bool negated = false) {
        std::vector<Need> found;
        if (!Expression(found, depth, negated) || next_ != tokens_.size() || !Named(found))
            return false;
        needs.insert(needs.end(), found.begin(), found.end());
        return true;
    }

  private:
    // With negated, what the condition needs NOT to hold.
    bool Expression(std::vector<Need>& needs, int depth, bool negated = false) {
        if (depth > kDeepest || next_ >= tokens_.size())
            return false;
        const std::string token = tokens_[next_++];
        if (token == "(") {
            std::vector<Need> left;
            const bool leftMet = Expression(left, depth, negated);
            if (next_ < tokens_.size() && tokens_[next_] == ")") {
                ++next_;
                needs.insert(needs.end(), left.begin(), left.end());
                return leftMet;
            }
            if (next_ >= tokens_.size())
                return false;
            const std::string op = tokens_[next_++];
            if (op == "==" || op == "!=") {
                if (left.size() != 1 || !left[0].value.empty() || next_ >= tokens_.size())
                    return false;
                const std::string value = tokens_[next_++];
                if (next_ >= tokens_.size() || tokens_[next_++] != ")")
                    return false;
                needs.push_back({left[0].node, ((op == "!=") != negated ? kOther : "") + value});
                return leftMet;
            }
            std::vector<Need> right;
            const bool rightMet = Expression(right, depth, negated);
            if (next_ >= tokens_.size() || tokens_[next_++] != ")")
                return false;
            if (op != "&&" && op != "||")
                return false;
            // Both sides are needed for "&&", or for "||" turned round.
            if ((op == "&&") != negated) {
                needs.insert(needs.end(), left.begin(), left.end());
                needs.insert(needs.end(), right.begin(), right.end());
                return leftMet && rightMet && Named(left) && Named(right);
            }
            if (leftMet && Named(left)) {
                needs.insert(needs.end(), left.begin(), left.end());
                return true;
            }
            needs.insert(needs.end(), right.begin(), right.end());
            return rightMet && Named(right);
        }
        if (token == "!")
            return Expression(needs, depth + 1, !negated);
        const auto named = rules_.judges.find(token);
        if (named != rules_.judges.end()) {
            ConditionNeeds inner(rules_, named->second);
            return inner.Into(needs, depth + 1, negated);
        }
        // A setting's name: the comparison around it gives its value.
        needs.push_back({token, ""});
        return true;
    }
    // Whether every need has its value (a bare setting needs none).
    static bool Named(const std::vector<Need>& needs) {
        return std::all_of(needs.begin(), needs.end(),
                           [](const Need& n) { return !n.value.empty(); });
    }
    static constexpr int kDeepest = 16;
    const DescriptionRules& rules_;
    std::vector<std::string> tokens_;
    std::size_t next_ = 0;
};

// The per-option "*Item" rules of one option of a control, from the
// "*Exclusive" rows of its symbol and of its setting's node: the Judges
// that leave the option out (its constraint) and grey it (its hidden
// rule), and with lock, the one that locks it.
inline void AddOptionRules(const DescriptionRules& rules, const std::string& symbol,
                           const std::string& node, const std::string& option, bool lock,
                           std::vector<std::string>& judges) {
    for (const std::string& name : {symbol, node}) {
        const auto row = rules.exclusive.find(name);
        if (name.empty() || option.empty() || row == rules.exclusive.end())
            continue;
        const auto items = rules.itemRules.find(row->second.items);
        if (items == rules.itemRules.end())
            continue;
        for (const OptionRule& rule : items->second) {
            if (rule.option != option)
                continue;
            for (const std::string& j : {rule.constraint, rule.hidden, lock ? rule.lock : ""})
                if (!j.empty() && std::find(judges.begin(), judges.end(), j) == judges.end())
                    judges.push_back(j);
        }
    }
}

// The rules that leave out or grey one entry of a list: its option's own
// "*Item" rules (its list's rows are the list's, not the entry's).
inline std::vector<std::string> RulesOverEntry(const DescriptionRules& rules,
                                               const std::string& symbol, const std::string& node,
                                               const std::string& option) {
    std::vector<std::string> judges;
    AddOptionRules(rules, symbol, node, option, false, judges);
    return judges;
}

// The rules that hide, grey or lock a control: the Judges of the
// "*Exclusive" rows of its own symbol and of its setting's node, and for a
// control that stands for one option (a radio button) that option's
// "*Item" rules.
inline std::vector<std::string> RulesOverControl(const DescriptionRules& rules,
                                                 const std::string& symbol, const std::string& node,
                                                 const std::string& option) {
    std::vector<std::string> judges;
    for (const std::string& name : {symbol, node}) {
        const auto row = rules.exclusive.find(name);
        if (name.empty() || row == rules.exclusive.end())
            continue;
        for (const std::string& j : {row->second.constraint, row->second.hidden, row->second.lock})
            if (!j.empty() && std::find(judges.begin(), judges.end(), j) == judges.end())
                judges.push_back(j);
    }
    AddOptionRules(rules, symbol, node, option, true, judges);
    return judges;
}

// What lifts rules that hide or grey a control: each rule's negation, as
// settings given a value.  False (with the rule that asks more: a negation
// of more than one setting's value, a rule always met) when one cannot be
// met so.
inline bool LiftingNeeds(const DescriptionRules& rules, const std::vector<std::string>& judges,
                         std::vector<Need>& needs, std::string* refused = nullptr) {
    for (const std::string& judge : judges) {
        std::vector<Need> met;
        if (!ConditionNeeds(rules, kOther + judge).Into(met)) {
            if (refused != nullptr)
                *refused = judge;
            return false;
        }
        needs.insert(needs.end(), met.begin(), met.end());
    }
    return true;
}

// One control as the page shows it.
struct Control {
    int id = 0;
    std::string symbol;
    int kind = 0;
    int item = -1;
    std::string value;
    bool hidden = false, disabled = false;
};

inline std::vector<Control> ParseControls(const std::string& listing) {
    std::vector<Control> controls;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() < 8 || cells[0] == "id")
            continue;
        Control c;
        c.id = std::atoi(cells[0].c_str());
        c.symbol = cells[1];
        c.kind = std::atoi(cells[2].c_str());
        c.item = cells[3] == "-" ? -1 : std::atoi(cells[3].c_str());
        c.value = cells[5];
        c.hidden = cells[6] == "yes";
        c.disabled = cells[7] == "yes";
        controls.push_back(c);
    }
    return controls;
}

// A setting's option list as "zelphost options --json" gives it.
struct Choice {
    long value = 0;
    std::string keyword, symbol, text;
    bool current = false, allowed = true;
};
struct Setting {
    int id = 0;
    std::string name, node, group;
    long value = 0;
    bool numeric = false;
    long minimum = 0, maximum = 0;
    std::vector<Choice> choices;
};

// A field of a line of "zelphost options --json" ("" when the line has none).
inline std::string JsonField(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    std::size_t from = at + key.size();
    if (line[from] != '"')
        return line.substr(from, line.find_first_of(",}", from) - from);
    std::string text;
    for (++from; from < line.size() && line[from] != '"'; ++from) {
        if (line[from] == '\\' && from + 1 < line.size())
            ++from;
        text.push_back(line[from]);
    }
    return text;
}

inline std::map<int, Setting> ParseSettings(const std::string& json) {
    std::map<int, Setting> settings;
    std::istringstream in(json);
    Setting* at = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (!JsonField(line, "id").empty()) {
            Setting s;
            s.id = std::stoi(JsonField(line, "id"));
            s.name = JsonField(line, "name");
            s.node = JsonField(line, "symbol");
            s.group = JsonField(line, "group");
            s.value = std::stol(JsonField(line, "value"));
            if (!JsonField(line, "minimum").empty()) {
                s.numeric = true;
                s.minimum = std::stol(JsonField(line, "minimum"));
                s.maximum = std::stol(JsonField(line, "maximum"));
            }
            at = &(settings[s.id] = s);
        } else if (at != nullptr && !JsonField(line, "value").empty()) {
            Choice c;
            c.value = std::stol(JsonField(line, "value"));
            c.keyword = JsonField(line, "keyword");
            c.symbol = JsonField(line, "symbol");
            c.text = JsonField(line, "text");
            c.current = JsonField(line, "current") == "true";
            c.allowed = JsonField(line, "allowed") == "true";
            at->choices.push_back(c);
        }
    }
    return settings;
}

// A row of the data file of choices that reach no job.
struct SilentRow {
    std::string key; // sample, page, control, choice
    std::string reason, note;
    int line = 0;
};

inline constexpr const char* kReasons[] = {"preview only",
                                           "told by another setting",
                                           "no state lets it print",
                                           "told by the device's state",
                                           "no command",
                                           "known fault"};

inline std::string MatrixDataPath() {
    return std::string(ZELP_SOURCE_DIR) + "/tests/journeys/data/unprinted_choices.tsv";
}

// The rows, each checked: five cells, a known reason, a note.
inline std::vector<SilentRow> ReadSilentRows(std::vector<std::string>* faults) {
    std::vector<SilentRow> rows;
    std::istringstream in(test::ReadHostFile(MatrixDataPath()));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() != 6) {
            faults->push_back("line " + std::to_string(number) + ": six cells expected");
            continue;
        }
        if (cells[0] == "sample")
            continue;
        bool known = false;
        for (const char* r : kReasons)
            known = known || cells[4] == r;
        if (!known || cells[5].empty()) {
            faults->push_back("line " + std::to_string(number) + ": reason \"" + cells[4] +
                              "\" is none of the known ones, or the note is empty");
            continue;
        }
        rows.push_back({cells[0] + "\t" + cells[1] + "\t" + cells[2] + "\t" + cells[3], cells[4],
                        cells[5], number});
    }
    return rows;
}

// One "zelphost run -" program playing the matrix's commands one after
// another: each command still runs as a fresh program (the run forks it),
// while the program starts once.  Between two commands the program waits
// and holds no file of the machine open, so the machine may be put back.
class HostSession {
  public:
    HostSession() {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe: " << std::strerror(errno);
            return;
        }
        const std::string program = std::string(ZELP_BINARY_DIR) + "/bin/zelphost";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("run"),
                        const_cast<char*>("-"), nullptr};
        const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toHost_ = in[1];
        fromHost_ = out[0];
        if (failed != 0) {
            ADD_FAILURE() << "cannot run " << program << ": " << std::strerror(failed);
            pid_ = -1;
        }
    }
    ~HostSession() {
        close(toHost_);
        if (pid_ > 0) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        close(fromHost_);
    }
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Runs one command; its exit code and its output (standard error in it).
    test::HostResult Run(const std::vector<std::string>& args) {
        test::HostResult r;
        std::string line;
        for (const std::string& word : args)
            line += (line.empty() ? "'" : " '") + Quoted(word) + "'";
        line += "\n";
        if (pid_ <= 0 || write(toHost_, line.data(), line.size()) != ssize_t(line.size())) {
            r.err = "[test] the run program does not take commands";
            return r;
        }
        static constexpr std::string_view kExit = "@@ exit ";
        std::string text;
        char buffer[8192];
        std::size_t mark = std::string::npos;
        while (mark == std::string::npos || text.find('\n', mark) == std::string::npos) {
            const ssize_t n = read(fromHost_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                r.err = "[test] the run program ended: " + text;
                test::ExpectNoSanitizerReport(args, text);
                return r;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            mark = text.rfind(kExit);
        }
        r.status = std::atoi(text.c_str() + mark + kExit.size());
        const std::size_t first = text.find('\n') + 1; // after the command's own line
        r.out = text.substr(first, mark - first);
        test::ExpectNoSanitizerReport(args, r.out);
        return r;
    }

  private:
    // A word inside single quotes: a quote in it closes, is given in double
    // quotes and opens again.
    static std::string Quoted(const std::string& word) {
        std::string out;
        for (char c : word)
            out += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
        return out;
    }
    pid_t pid_ = -1;
    int toHost_ = -1, fromHost_ = -1;
};

// The parts of one command's output that served several files (sheet
// document with several --script, print and job header --settings with
// several --devmode): each starts at a line "MARK N of M: FILE".  A command
// given one file writes no such line: its whole output is the one part.
inline std::vector<std::string> Sections(const std::string& out, const std::string& mark,
                                         std::size_t count) {
    if (count == 1)
        return {out};
    std::vector<std::string> parts(count);
    std::size_t at = 0;
    int current = -1;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        end = end == std::string::npos ? out.size() : end + 1;
        const std::string line = out.substr(at, end - at);
        const std::string head = mark + " ";
        const std::string of = " of " + std::to_string(count) + ": ";
        if (line.rfind(head, 0) == 0 && line.find(of) != std::string::npos)
            current = std::atoi(line.c_str() + head.size()) - 1;
        else if (current >= 0 && current < static_cast<int>(count))
            parts[static_cast<std::size_t>(current)] += line;
        at = end;
    }
    return parts;
}

// The line of control id in a window dump of a sheet's output (its first
// dump, or with last its last one), and whether it is hidden (it or a
// window around it) or greyed: a line in sight when the dump has one (a
// control of two pages: the one of the page shown), else the first one
// ("" when the dump has no such control).
inline std::string DumpedControlLine(const std::string& out, int id, bool& hidden, bool& greyed,
                                     bool last = false) {
    hidden = greyed = false;
    const std::size_t dump = last ? out.rfind("\n> dump\n") : out.find("\n> dump\n");
    if (dump == std::string::npos)
        return "";
    std::istringstream in(out.substr(dump + 9));
    std::vector<std::pair<std::size_t, bool>> around; // indent, hidden
    const std::regex control(R"re(^\s*\S+ (-?\d+) )re");
    std::string found;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("> ", 0) == 0)
            break;
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos)
            continue;
        while (!around.empty() && around.back().first >= indent)
            around.pop_back();
        const std::size_t caption = line.rfind('"');
        const std::size_t from = caption == std::string::npos ? 0 : caption;
        const bool shut =
            line.find(" hidden", from) != std::string::npos ||
            std::any_of(around.begin(), around.end(), [](const auto& a) { return a.second; });
        around.emplace_back(indent, shut);
        std::smatch m;
        if (!std::regex_search(line, m, control) || std::stoi(m[1].str()) != id)
            continue;
        if (!shut) {
            hidden = false;
            greyed = line.find(" disabled", from) != std::string::npos;
            return line.substr(indent);
        }
        if (found.empty()) {
            found = line.substr(indent);
            hidden = true;
        }
    }
    return found;
}

// The line of control id in a sheet's window dump ("dump" of a script)
// that is in sight: neither it nor a window around it hidden ("" when no
// such line).
inline std::string ShownControlLine(const std::string& out, int id) {
    bool hidden = false, greyed = false;
    const std::string line = DumpedControlLine(out, id, hidden, greyed);
    return hidden ? "" : line;
}

// A reviewed data file of known cases: rows of a key (its first cells,
// joined by tabs) and a reason, each reason one of those given.  A case
// found and not listed fails, and so does a row whose case is not found
// (its fault was mended, or the case is played no more).
struct KnownRow {
    std::string key, reason;
    int line = 0;
};
inline std::map<std::string, KnownRow> ReadKnownRows(const std::string& path, std::size_t keyCells,
                                                     const std::vector<std::string>& reasons,
                                                     std::vector<std::string>* faults) {
    std::map<std::string, KnownRow> rows;
    std::istringstream in(test::ReadHostFile(path));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (!cells.empty() && cells[0] == "sample")
            continue;
        if (cells.size() != keyCells + 1 ||
            std::find(reasons.begin(), reasons.end(), cells.back()) == reasons.end()) {
            faults->push_back(path + " line " + std::to_string(number) + ": " +
                              std::to_string(keyCells + 1) +
                              " cells expected, the last one a known reason");
            continue;
        }
        std::string key;
        for (std::size_t i = 0; i < keyCells; ++i)
            key += (i == 0 ? "" : "\t") + cells[i];
        rows[key] = {key, cells.back(), number};
    }
    return rows;
}

// A number a dump line gives a property ("cursel=2"), or fallback.
inline long DumpProperty(const std::string& line, const std::string& name, long fallback) {
    const std::size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? fallback : std::atol(line.c_str() + at + name.size() + 2);
}

// The data of the entry a list's dump line shows selected (fallback when
// none is).
inline long DumpSelectedData(const std::string& line, long fallback) {
    const long cursel = DumpProperty(line, "cursel", -1);
    const std::size_t at = line.find(" data=");
    if (cursel < 0 || at == std::string::npos)
        return fallback;
    std::istringstream cells(line.substr(at + 6));
    long index = 0;
    for (std::string cell; std::getline(cells, cell, ',');) {
        if (index++ == cursel)
            return std::atol(cell.c_str());
    }
    return fallback;
}

// The machine's files as they were after set-up, put back before each
// case, so that every case starts from the same printer: files the cases
// write (the registry, the printer's settings files, spooled jobs) are
// small; the fonts and libraries are never written.
class MachineSnapshot {
  public:
    void Take(const std::string& root) {
        root_ = root;
        files_.clear();
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file())
                continue;
            const std::string path = e.path().string();
            if (Unwritten(e.path())) {
                kept_.insert(path);
                continue;
            }
            files_[path] = {test::ReadHostFile(path), e.last_write_time()};
        }
    }
    void Restore() {
        std::vector<std::filesystem::path> extra;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root_)) {
            const std::string path = e.path().string();
            if (e.is_regular_file() && !files_.contains(path) && !kept_.contains(path))
                extra.push_back(e.path());
        }
        std::error_code ec;
        for (const auto& p : extra)
            std::filesystem::remove(p, ec);
        for (auto& [path, file] : files_) {
            if (std::filesystem::file_size(path, ec) == file.bytes.size() &&
                std::filesystem::last_write_time(path, ec) == file.written)
                continue;
            test::WriteHostFile(path, file.bytes);
            file.written = std::filesystem::last_write_time(path, ec);
        }
    }

    // Whether a file of the machine differs from the snapshot, but for the
    // files named (a case's own) and those every reader touches (the
    // store's shared-memory index, the lock objects).
    bool Touched(const std::set<std::string>& own) const {
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root_)) {
            const std::string path = e.path().string();
            if (!e.is_regular_file() || kept_.contains(path) || own.contains(path) ||
                path.ends_with("-shm") || path.find("/objects/") != std::string::npos)
                continue;
            const auto file = files_.find(path);
            if (file == files_.end() ||
                std::filesystem::file_size(path, ec) != file->second.bytes.size())
                return true;
            if (std::filesystem::last_write_time(path, ec) != file->second.written &&
                test::ReadHostFile(path) != file->second.bytes)
                return true;
        }
        return false;
    }

  private:
    // Fonts and libraries: the driver reads them, nothing writes them.
    static bool Unwritten(const std::filesystem::path& path) {
        std::string kind = path.extension().string();
        for (char& c : kind)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return kind == ".ttf" || kind == ".ttc" || kind == ".otf" || kind == ".dll" ||
               kind == ".so";
    }
    struct File {
        std::string bytes;
        std::filesystem::file_time_type written;
    };
    std::string root_;
    std::map<std::string, File> files_;
    std::set<std::string> kept_;
};

} // namespace zelp::matrix_test
