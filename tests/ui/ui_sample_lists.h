// Reading the option lists of the two sample descriptions and the keyword
// the command interface gives a stored value, for the tests that check that
// a list's words, pictures and job lines mean what its values mean.
#pragma once

#include "build_paths.h"
#include "description/command_table.h"
#include "platform/kernel/utf.h"
#include "platform/resources/module_resource.h"
#include "settings/vocab_lookup.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace zelp::ui_test {

inline constexpr const char* kSampleDescriptions[] = {"/data/sample/ZLP186.ZPD",
                                                      "/data/sample-color/ZLP186C.ZPD"};

inline std::string ReadSourceFile(const std::string& path) {
    std::ifstream in(std::string(ZELP_SOURCE_DIR) + path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// "OPTION SENT" of every option statement of the list in a description.
inline std::set<std::string> SampleListOptions(const char* sample, const std::string& list) {
    const std::regex option("^\\*" + list + R"re( (\w+) \S+: "(.*)"\r?$)re");
    std::set<std::string> found;
    std::istringstream text(ReadSourceFile(sample));
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_match(line, m, option))
            found.insert(m[1].str() + " " + m[2].str());
    }
    return found;
}

// The value records of the command interface's command, or null.
inline const CommandRecord* FindCommandRecord(const char* command) {
    const CommandTable* table = StgGetAvailabilityTable();
    for (DWORD n = 0; n < table->count; ++n) {
        const CommandRecord& record = table->records[n];
        if (record.keyword != nullptr && std::strcmp(record.keyword, command) == 0 &&
            record.values != nullptr)
            return &record;
    }
    return nullptr;
}

// The keyword the command interface gives a stored value of the command:
// its first value record with that code, as the interface reads a code back.
inline const CommandValueRecord* FindCommandValue(const char* command, INT stored) {
    const CommandRecord* record = FindCommandRecord(command);
    if (record == nullptr)
        return nullptr;
    for (ULONGLONG v = 0; v < record->values->count; ++v)
        if (static_cast<INT>(record->values->values[v].value) == stored)
            return &record->values->values[v];
    return nullptr;
}

// The text a resource module holds for the string id a constant names.
inline std::string ConstantText(HMODULE dll, const char* constant) {
    constexpr int kTextChars = 128;
    const ConstantRecord* c = StgFindConstantByName(constant);
    if (c == nullptr)
        return "(no constant " + std::string(constant) + ")";
    WCHAR buffer[kTextChars] = {};
    if (LoadStringW(dll, static_cast<UINT>(c->value), buffer, kTextChars) <= 0)
        return {};
    return zelp::platform::Utf8Shown(buffer);
}

inline std::string CommandKeyword(const char* command, INT stored) {
    const CommandValueRecord* value = FindCommandValue(command, stored);
    return value != nullptr ? value->keyword : std::string();
}

} // namespace zelp::ui_test
