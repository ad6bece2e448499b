// The first value record of a command that a test names.
#pragma once

#include "api/exc_command_table.h"

#include <algorithm>
#include <concepts>

namespace zelp::test {

// The first value record of the command key that match accepts, or null.
template <class Match> const CommandValueRecord* FirstValue(const char* key, Match match) {
    const CommandRecord* r = ExcFindCommand(nullptr, key, 7);
    if (r == nullptr || r->values == nullptr)
        return nullptr;
    const CommandValueRecord* end = r->values->values + r->values->count;
    const CommandValueRecord* v = std::find_if(r->values->values, end, match);
    return v != end ? v : nullptr;
}

// The first value record of the command key with code.
inline const CommandValueRecord* FirstValueWithCode(const char* key, ULONGLONG code) {
    return FirstValue(key, [code](const CommandValueRecord& x) { return x.value == code; });
}

} // namespace zelp::test
