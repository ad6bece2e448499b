// One JSON writer for the commands' --json answers.
#include "host/json_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zelp::host {
namespace {

// Eighteen nines are below the long long maximum of 9223372036854775807, while some 19-digit
// numbers are above it. The limit keeps std::stoll in PrintJsonTable from throwing.
constexpr std::size_t kLongestNumber = 18; // digits a long long always holds

} // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there and would be escaped as control bytes.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::Key(std::string_view key) {
    // text_ starts as "{", so a length of 1 means no field has been added and no comma is due.
    if (text_.size() > 1)
        text_ += ", ";
    text_ += JsonString(key) + ": ";
    return *this;
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view value) {
    Key(key).text_ += JsonString(value);
    return *this;
}

JsonObject& JsonObject::Number(std::string_view key, long long value) {
    Key(key).text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Truth(std::string_view key, bool value) {
    Key(key).text_ += value ? "true" : "false";
    return *this;
}

// The value is appended as it stands, neither quoted nor checked, so the caller must pass complete
// JSON.
JsonObject& JsonObject::Raw(std::string_view key, std::string_view json) {
    Key(key).text_ += json;
    return *this;
}

std::string JsonArray(const std::vector<std::string>& items, std::size_t indent,
                      bool closeOnOwnLine) {
    std::string out = "[";
    // The line break goes before each item. No items give "[]", or "[" and "]" on two lines with
    // closeOnOwnLine.
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "\n" : ",\n") + std::string(indent, ' ') + items[i];
    return out + (closeOnOwnLine ? "\n]" : "]");
}

void PrintJsonTable(const std::vector<std::string>& head,
                    const std::vector<std::vector<std::string>>& rows,
                    const std::vector<std::string>& numbers) {
    std::vector<std::string> keys;
    std::vector<bool> numeric;
    for (std::string key : head) {
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The head is already in lower case here, so the names in numbers must be given in lower
        // case to match.
        numeric.push_back(std::find(numbers.begin(), numbers.end(), key) != numbers.end());
        keys.push_back(key);
    }
    std::vector<std::string> objects;
    for (const std::vector<std::string>& row : rows) {
        JsonObject o;
        // A row shorter than the head gives an object with fewer fields, and cells beyond the head
        // are dropped.
        for (std::size_t i = 0; i < keys.size() && i < row.size(); ++i) {
            // Only plain digits count as a number: in a numeric column "12" becomes 12, while "-",
            // "" or "3 of 5" stays a text.
            const bool digits = !row[i].empty() && row[i].size() <= kLongestNumber &&
                                row[i].find_first_not_of("0123456789") == std::string::npos;
            if (numeric[i] && digits)
                o.Number(keys[i], std::stoll(row[i]));
            else
                o.Text(keys[i], row[i]);
        }
        objects.push_back(o.str());
    }
    std::printf("%s\n", JsonArray(objects, 2, true).c_str());
}

} // namespace zelp::host
