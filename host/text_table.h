// A table as lpstat prints one: a header row, then a row a line, each
// column as wide as its widest cell and two blanks between columns.
#pragma once

#include <string>
#include <vector>

namespace zelp::host {

void PrintTable(const std::vector<std::string>& head,
                const std::vector<std::vector<std::string>>& rows);

} // namespace zelp::host
