// A table as lpstat prints one: a header row, then a row a line, each
// column as wide as its widest cell and two blanks between columns.  Cells
// are measured in the columns a terminal gives them (a Japanese character
// takes two, an accented letter one), not in bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelp::host {

// The terminal columns UTF-8 text takes: two for a wide (East Asian)
// character, none for a combining mark, one for anything else (a byte that
// starts no character too).
std::size_t DisplayWidth(std::string_view text);

// The text followed by blanks up to `columns` terminal columns (as printf's
// "%-*s" would pad it were every character one byte); text as wide or wider
// is returned as it is.
std::string PadToWidth(const std::string& text, std::size_t columns);

void PrintTable(const std::vector<std::string>& head,
                const std::vector<std::vector<std::string>>& rows);

} // namespace zelp::host
