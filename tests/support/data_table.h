// The rows of one of the build's tab-separated data tables, as the tests
// read them to hold a generated table against its records.
#pragma once

#include "build_paths.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zelp::test {

using DataRow = std::map<std::string, std::string>;

// The rows of ZELP_SOURCE_DIR/path: comments and blank lines left out, the
// first row the header naming the columns; a short row's missing cells are
// empty.  A table that cannot be read has no rows.
inline std::vector<DataRow> ReadDataTable(const std::string& path) {
    std::ifstream in(std::string(ZELP_SOURCE_DIR) + "/" + path);
    std::vector<DataRow> rows;
    std::vector<std::string> header;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) {
            cells.push_back(cell);
        }
        if (header.empty()) {
            header = cells;
            continue;
        }
        DataRow row;
        for (std::size_t i = 0; i < header.size(); ++i) {
            row[header[i]] = i < cells.size() ? cells[i] : "";
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace zelp::test
