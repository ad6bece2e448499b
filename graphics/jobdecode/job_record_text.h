// One drawing record read back: its length from its own fields, the checks
// of its inner layout, and a readable line of what it says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelp::jobdecode {

struct RecordCheck {
    enum State { kOk, kNeedMore, kBad } state = kNeedMore;
    std::uint32_t length = 0; // the record's total length once known
    std::string text;         // kOk: what the record says
    std::string why;          // kBad: what is wrong
    std::string codes;        // kOk, a string record: its character codes in hex
};

// Reads the record at record, of which available bytes are present.
RecordCheck JobCheckRecord(const std::uint8_t* record, std::size_t available);

} // namespace zelp::jobdecode
