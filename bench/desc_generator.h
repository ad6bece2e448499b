// Large printer descriptions of a given shape, generated the same way in
// every run so that the figures of the benchmarks can be reproduced:
//
//   items x options   PickOne items named after the vocabulary's setting
//                     items, each with that many options (paper constants),
//                     a command text per option and a default;
//   rules             Judge statements, then one Item list per item that
//                     rules every option with two of those Judges, tied to
//                     the items by one Exclusive statement.
//
// Two rule forms: kOrForm writes every Judge as an unnamed comparison of two
// settings joined by "||" and refers to Judges by number (Judge12);
// kNamedForm names every Judge, builds each from a comparison and a named
// Judge defined before it, and refers to Judges by name.
#pragma once

#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelp::bench {

enum class RuleForm { kOrForm, kNamedForm };

struct DescShape {
    int items = 300;
    int options = 8;
    int rules = 5000;
    RuleForm form = RuleForm::kOrForm;
};

// Names of the setting items a description may declare, in symbol order:
// plain items only (built-in conditions and hooks are computed, not chosen).
inline std::vector<std::string> GeneratorItemNames() {
    std::vector<std::string> names;
    for (std::uint32_t n = 1; n <= kSymbolCount; ++n) {
        const SymbolRecord* s = StgFindSymbolById(SymbolFromNumber(n));
        if (s == nullptr || s->itemId == 0 || s->name == nullptr ||
            std::string(s->name).rfind("ZPD_", 0) != 0)
            continue;
        const std::uint32_t id = s->itemId;
        if ((id >= 723 && id <= 914) || (id >= 1259 && id <= 1450))
            continue;
        names.push_back(s->name);
    }
    return names;
}

// Option constants: the paper sizes of the vocabulary.
inline const std::vector<std::string>& GeneratorOptionNames() {
    static const std::vector<std::string> names = {
        "IDS_PAPERSIZE_8",  "IDS_PAPERSIZE_9",  "IDS_PAPERSIZE_11", "IDS_PAPERSIZE_70",
        "IDS_PAPERSIZE_12", "IDS_PAPERSIZE_13", "IDS_PAPERSIZE_1",  "IDS_PAPERSIZE_5",
        "IDS_PAPERSIZE_7",  "IDS_PAPERSIZE_3",  "IDS_PAPERSIZE_43"};
    return names;
}

// The description text of a shape.  Items and options are capped at what the
// vocabulary offers; the text states the build's FileVersion, so that its
// compiled file is accepted.
inline std::string GenerateDescription(const DescShape& shape) {
    std::vector<std::string> items = GeneratorItemNames();
    if (shape.items >= 1 && static_cast<std::size_t>(shape.items) < items.size())
        items.resize(static_cast<std::size_t>(shape.items));
    const std::vector<std::string>& all = GeneratorOptionNames();
    std::size_t optionCount = shape.options < 1 ? 1 : static_cast<std::size_t>(shape.options);
    if (optionCount > all.size())
        optionCount = all.size();
    const int rules = shape.rules < 1 ? 1 : shape.rules;
    const bool named = shape.form == RuleForm::kNamedForm;

    std::string text = "*% Generated description\n*FileVersion: 8.62\n";
    text.reserve(static_cast<std::size_t>(rules) * 110 + items.size() * optionCount * 60);
    for (const std::string& item : items) {
        text += "*OpenUI *" + item + ": PickOne\n";
        for (std::size_t o = 0; o < optionCount; ++o)
            text += "*" + item + " " + all[o] + ": \"@PJL SET " + item.substr(4) + "=" +
                    std::to_string(o) + "\"\n";
        text += "*Default" + item + ": " + all[0] + "\n*CloseUI\n";
    }
    auto item = [&](std::size_t i) -> const std::string& { return items[i % items.size()]; };
    auto option = [&](std::size_t i) -> const std::string& { return all[i % optionCount]; };
    auto judgeRef = [&](int number) {
        return named ? "Rule" + std::to_string(number) : "Judge" + std::to_string(number);
    };
    // The first named Judges are plain comparisons; every later one leans on
    // one of them, so that the code of each Judge stays of the same size.
    const int roots = 16;
    for (int j = 1; j <= rules; ++j) {
        const std::size_t u = static_cast<std::size_t>(j);
        const std::string a = "(" + item(u) + " == " + option(u) + ")";
        const std::string b = "(" + item(u * 7 + 3) + " != " + option(u + 1) + ")";
        text += "*Judge " + std::to_string(j);
        if (named) {
            text += "=Rule" + std::to_string(j) + ": ";
            text += j <= roots ? "(" + a + " || " + b + ")\n"
                               : "(" + a + " || Rule" + std::to_string(1 + j % roots) + ")\n";
        } else {
            text += ": (" + a + " || " + b + ")\n";
        }
    }
    text += "*Exclusive: {\n";
    std::string lists;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        lists += "*Item " + number + (named ? "=Rules" + number : std::string()) + ": {";
        for (std::size_t o = 0; o < optionCount; ++o) {
            const int c = 1 + static_cast<int>((i * optionCount + o) % std::size_t(rules));
            const int h = 1 + static_cast<int>((i * optionCount + o + 1) % std::size_t(rules));
            lists += " {" + option(o) + " " + judgeRef(c) + " " + judgeRef(h) + " NULL}";
        }
        lists += " }\n";
        text += "  {" + items[i] + " NULL NULL " + (named ? "Rules" : "Item") + number +
                " NULL NULL NULL NULL}\n";
    }
    text += "}\n" + lists;
    return text;
}

} // namespace zelp::bench
