// The list of neighbour names every name-keyed store's table test plays
// (tests/host/data/neighbour_names.tsv), read for a store whose names take
// at most `field` bytes, and what a store did with one pair.
#pragma once

#include "build_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zelp::test {

struct NeighbourNames {
    std::string kind;
    std::string first;
    std::string second;
    int line = 0;
};

// One name of the list: "\s" a blank, "{c*N}" c N times (N a number, F,
// F-1 or F/2 of the field).
inline std::string ExpandNeighbourName(const std::string& text, int field) {
    std::string name;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "\\s") == 0) {
            name += ' ';
            i += 2;
        } else if (text[i] == '{') {
            const std::size_t star = text.find('*', i);
            const std::size_t end = text.find('}', i);
            const std::string unit = text.substr(i + 1, star - i - 1);
            const std::string count = text.substr(star + 1, end - star - 1);
            const int n = count == "F"     ? field
                          : count == "F-1" ? field - 1
                          : count == "F/2" ? field / 2
                                           : std::stoi(count);
            for (int k = 0; k < n; ++k)
                name += unit;
            i = end + 1;
        } else {
            name += text[i++];
        }
    }
    return name;
}

inline std::vector<NeighbourNames> ReadNeighbourNames(int field) {
    std::ifstream in(ZELP_SOURCE_DIR "/tests/host/data/neighbour_names.tsv");
    std::vector<NeighbourNames> rows;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        NeighbourNames row;
        std::string first;
        std::string second;
        if (!std::getline(fields, row.kind, '\t') || !std::getline(fields, first, '\t') ||
            !std::getline(fields, second, '\t')) {
            ADD_FAILURE() << "neighbour_names.tsv:" << line << ": three columns expected";
            continue;
        }
        row.first = ExpandNeighbourName(first, field);
        row.second = ExpandNeighbourName(second, field);
        row.line = line;
        rows.push_back(row);
    }
    EXPECT_GT(rows.size(), 20u) << "neighbour_names.tsv not read";
    return rows;
}

// A name as a listing shows it.
inline std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// What a store did with the second name of a pair, for the table's trace.
inline const char* OutcomeWord(bool refused, bool replaced) {
    return refused ? "refused" : replaced ? "replaced" : "kept";
}

} // namespace zelp::test
