// The line that sets one printer variable in a job header,
// "@PJL SET " KEY " = " VALUE " \r\n": the one form the graphics driver's
// job header and the command interface's command lines both write.
#pragma once

#include <cstring>

// Hands the line's pieces in order to append (a callable taking a
// NUL-terminated text); nothing when key or value is null.
template <typename Append>
void StgWriteJobSetLine(const char* key, const char* value, Append append) {
    if (key == nullptr || value == nullptr) {
        return;
    }
    append("@PJL SET ");
    append(key);
    append(" = ");
    append(value);
    append(" \r\n");
}

// The line's length in bytes, without a terminator.
inline std::size_t StgJobSetLineLength(const char* key, const char* value) {
    std::size_t length = 0;
    StgWriteJobSetLine(key, value, [&length](const char* piece) { length += std::strlen(piece); });
    return length;
}
