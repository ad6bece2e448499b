// What a choice of the matrix needs beyond another document setting's
// value: a dialog its choice opens, which a person fills and closes with OK
// before going on; a switch that sends nothing itself, which acts through a
// setting whose line it lets be sent; and the device sheet's tray settings,
// which act only on a document that takes that tray.  All are read from the
// description: the dialogs from the transactions of the controls, the
// switches from the conditions of the command lists, the trays from the
// device sheet's list of trays, whose options name the document's paper
// sources.
#pragma once

#include "tests/journeys/control_matrix.h"

#include <functional>

namespace zelp::matrix_test {

// Whether picking the option (its symbol) of a setting (its node) in the
// control opens a dialog: one of the control's transactions ("*Transact")
// runs an "*Action" that shows a dialog under a condition that asks that
// setting for that option alone.
inline constexpr const char* kDialogPrefix = "ZPD_IDD_";
inline bool ChoiceOpensDialog(const DescriptionRules& rules, const std::string& control,
                              const std::string& node, const std::string& symbol) {
    const auto row = rules.exclusive.find(control);
    if (row == rules.exclusive.end() || symbol.empty())
        return false;
    for (const std::string& transact : row->second.transacts) {
        const auto pairs = rules.transactActions.find(transact);
        if (pairs == rules.transactActions.end())
            continue;
        for (const auto& [condition, action] : pairs->second) {
            const auto targets = rules.actionTargets.find(action);
            const auto judge = rules.judges.find(condition);
            std::vector<Need> needs;
            if (targets == rules.actionTargets.end() || judge == rules.judges.end() ||
                std::none_of(targets->second.begin(), targets->second.end(),
                             [](const std::string& t) { return t.rfind(kDialogPrefix, 0) == 0; }) ||
                !ConditionNeeds(rules, judge->second).Into(needs))
                continue;
            if (needs.size() == 1 && needs[0].node == node && needs[0].value == symbol)
                return true;
        }
    }
    return false;
}

// The settings whose command lines are sent under a condition on node: each
// guarded node with the value the condition asks of node and what else the
// condition needs.  A switch whose own choice sends nothing acts through
// them (a box that lets another setting's choice be sent).
struct TurnedOn {
    std::string guarded, value;
    std::vector<Need> others;
};
inline std::vector<TurnedOn> NodesTurnedOnBy(const DescriptionRules& rules,
                                             const std::string& node) {
    std::vector<TurnedOn> found;
    for (const auto& [guarded, blocks] : rules.guards) {
        for (const std::string& guard : blocks) {
            const auto judge = rules.judges.find(guard);
            std::vector<Need> needs;
            if (guarded == node || judge == rules.judges.end() ||
                !ConditionNeeds(rules, judge->second).Into(needs))
                continue;
            for (std::size_t i = 0; i < needs.size(); ++i) {
                if (needs[i].node != node || needs[i].value.rfind(kOther, 0) == 0)
                    continue;
                TurnedOn t{guarded, needs[i].value, needs};
                t.others.erase(t.others.begin() + static_cast<std::ptrdiff_t>(i));
                found.push_back(std::move(t));
                break;
            }
        }
    }
    return found;
}

// Whether what else a guard asks (t.others) holds once its guarded setting
// takes the option symbol: each need already held (held), or a need on
// the guarded setting itself that the option meets (the scale type's
// Zoom, which the zoom switch's condition asks to be other than Fit).
inline bool OthersMetWith(const TurnedOn& t, const std::string& symbol,
                          const std::function<bool(const Need&)>& held) {
    return std::all_of(t.others.begin(), t.others.end(), [&](const Need& n) {
        if (held(n))
            return true;
        if (n.node != t.guarded || symbol.empty())
            return false;
        const bool other = n.value.rfind(kOther, 0) == 0;
        return other ? n.value.substr(kOther.size()) != symbol : n.value == symbol;
    });
}

// The step a person takes in a dialog a choice opened: its sizes (or
// whatever it shows) taken as they stand, OK.
inline constexpr const char* kFillDialog = "ok\n";

// The device sheet's trays: its list of trays (the setting whose options
// name paper sources) picks the tray the paper, paper type and lock
// controls beside it show.  A choice of those controls acts only on a
// document that takes that tray: the document's paper source set to the
// tray, and its paper to the paper the choice loads there when the
// document's paper list offers it.
inline constexpr const char* kTraysNode = "ZPD_IDC_OPTION_CHOICE_SOURCE";
inline constexpr const char* kDocumentSourceNode = "ZPD_IDC_PRESET_CHOICE_SOURCETRAY";
inline constexpr const char* kDocumentPaperNode = "ZPD_IDC_PRESET_CHOICE_PAPERSIZE";
// The document sheet's first page, which shows the paper source and size.
inline constexpr int kDocumentFirstPage = 1001;

// Every node's options in the description's order, each by its keyword
// (the word after its symbol).  A setting the options call gives no
// keywords lists its choices in that order.
inline std::map<std::string, std::vector<std::string>> ReadOptionKeywords(const std::string& path) {
    std::map<std::string, std::vector<std::string>> keywords;
    std::istringstream text(test::ReadHostFile(path));
    const std::regex option(R"re(^\*(\w+) (\w+) (\w+): ".*"\r?$)re");
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_match(line, m, option))
            keywords[m[1].str()].push_back(m[3].str());
    }
    return keywords;
}

// A choice's keyword: its own, or the description's for its place.
inline std::string KeywordOf(const std::map<std::string, std::vector<std::string>>& keywords,
                             const Setting& s, const Choice& ch) {
    if (!ch.keyword.empty())
        return ch.keyword;
    const auto node = keywords.find(s.node);
    const auto at = std::find_if(s.choices.begin(), s.choices.end(),
                                 [&](const Choice& c) { return c.value == ch.value; });
    const std::size_t place = static_cast<std::size_t>(at - s.choices.begin());
    if (node == keywords.end() || node->second.size() != s.choices.size() ||
        place >= s.choices.size())
        return "";
    return node->second[place];
}

// The option of a setting whose keyword is word (null: none).
inline const Choice* ChoiceNamed(const Setting& s, const std::string& word) {
    for (const Choice& ch : s.choices)
        if (!word.empty() && ch.keyword == word)
            return &ch;
    return nullptr;
}

// The document sheet's steps that make a document take the tray the device
// sheet shows (and load the choice's paper): "" when the case is no tray
// choice, or the document sheet offers no such source.  The choice is
// value of item, whose setting (null for one the options call does not
// list, as the tray's feed and lock) gives its options.  entryOf gives the
// entry data a list shows a stored value by.
inline std::string
TrayDocumentSteps(const std::map<std::string, std::vector<std::string>>& keywords,
                  const std::map<int, Setting>& settings, const std::vector<Control>& devicePage,
                  const std::vector<Control>& documentPage, int item, const Setting* chosen,
                  long value, const std::function<long(int, long)>& entryOf, std::string* how) {
    const Setting* trays = nullptr;
    const Setting* source = nullptr;
    const Setting* paper = nullptr;
    for (const auto& [id, s] : settings) {
        if (s.node == kTraysNode)
            trays = &s;
        else if (s.node == kDocumentSourceNode)
            source = &s;
        else if (s.node == kDocumentPaperNode)
            paper = &s;
    }
    if (trays == nullptr || source == nullptr || item == trays->id)
        return "";
    // The choice's control stands beside the tray list on the device page.
    const bool besideTrays =
        std::any_of(devicePage.begin(), devicePage.end(),
                    [&](const Control& c) { return c.item == trays->id && !c.hidden; }) &&
        std::any_of(devicePage.begin(), devicePage.end(),
                    [&](const Control& c) { return c.item == item; });
    if (!besideTrays)
        return "";
    const auto shown = std::find_if(trays->choices.begin(), trays->choices.end(),
                                    [&](const Choice& ch) { return ch.value == trays->value; });
    if (shown == trays->choices.end())
        return "";
    const Choice* takes = ChoiceNamed(*source, KeywordOf(keywords, *trays, *shown));
    if (takes == nullptr || !takes->allowed)
        return "";
    auto pick = [&](const Setting& s, long v) {
        for (const Control& c : documentPage)
            if (c.item == s.id && !c.hidden && !c.disabled)
                return "select " + std::to_string(c.id) + " " + std::to_string(entryOf(s.id, v)) +
                       "\n";
        return std::string();
    };
    std::string steps = pick(*source, takes->value);
    if (steps.empty())
        return "";
    *how = std::string(source->name) + "=" + takes->keyword;
    if (chosen == nullptr)
        return steps;
    const auto loaded = std::find_if(chosen->choices.begin(), chosen->choices.end(),
                                     [&](const Choice& ch) { return ch.value == value; });
    const Choice* same = paper != nullptr && loaded != chosen->choices.end()
                             ? ChoiceNamed(*paper, KeywordOf(keywords, *chosen, *loaded))
                             : nullptr;
    if (same != nullptr && same->allowed && !same->current) {
        const std::string step = pick(*paper, same->value);
        if (!step.empty()) {
            steps += step;
            *how += ", " + paper->name + "=" + same->keyword;
        }
    }
    return steps;
}

} // namespace zelp::matrix_test
