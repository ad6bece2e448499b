// JSON for programs that read a command's answer (--json): one writer for
// every command, one object a line, so that a line-oriented reader finds
// each record on a line of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelp::host {

// The text as a JSON string: quoted, with quotes, backslashes and control
// bytes escaped (UTF-8 passes as it is).
std::string JsonString(std::string_view text);

// One JSON object, its fields in the order they were added:
// {"name": "A4", "pages": 3, "allowed": true}.
class JsonObject {
  public:
    JsonObject& Text(std::string_view key, std::string_view value);
    JsonObject& Number(std::string_view key, long long value);
    JsonObject& Truth(std::string_view key, bool value);
    // A value written as JSON already (an array of JsonArray).
    JsonObject& Raw(std::string_view key, std::string_view json);
    std::string str() const { return text_ + "}"; }

  private:
    JsonObject& Key(std::string_view key);
    std::string text_ = "{";
};

// The items (JSON values) as an array, each on a line of its own indented
// by `indent` blanks; the closing bracket follows the last item, or stands
// on a line of its own when `closeOnOwnLine`.
std::string JsonArray(const std::vector<std::string>& items, std::size_t indent,
                      bool closeOnOwnLine);

// A listing's table as a JSON array of objects, one a row, its cells
// keyed by the column heads in lower case ("JOB" -> "job"), printed; the
// cells of the columns named in `numbers` are numbers, the others texts.
void PrintJsonTable(const std::vector<std::string>& head,
                    const std::vector<std::vector<std::string>>& rows,
                    const std::vector<std::string>& numbers = {});

} // namespace zelp::host
