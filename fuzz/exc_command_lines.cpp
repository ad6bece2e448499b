// Fuzz target: a command base as a program hands it to the command
// interface (an ANSI text up to its NUL), read line by line as the command
// engine reads it, each line written back in normal form and read again,
// and every key looked up in the base.  A line written back must read as
// the line it came from.
#include "api/exc_command_line.h"
#include "api/exc_text_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';

    TextBuffer written{};
    if (ExcInitTextBuffer(&written) != 0) {
        return 0;
    }
    struct Line {
        std::string key;
        std::string value;
        INT offset;
    };
    std::vector<Line> lines;
    char key[kExcTokenSize];
    char value[kExcTokenSize];
    INT offset = 0;
    for (;;) {
        const INT taken = ExcParseCommandLine(text.get() + offset, key, value);
        if (taken <= 0) {
            break;
        }
        lines.push_back({key, value, offset});
        ExcAppendSetLine(&written, key, value);
        offset += taken;
    }

    // The lines written back read as they were read.
    INT at = 0;
    for (const Line& line : lines) {
        const INT taken = ExcParseCommandLine(written.text + at, key, value);
        if (taken <= 0 || line.key != key || line.value != value) {
            std::abort();
        }
        at += taken;
    }
    if (ExcParseCommandLine(written.text + at, key, value) != 0) {
        std::abort();
    }

    // A key search finds the first line of its key.
    for (const Line& line : lines) {
        const INT found = ExcFindKeyInBlock(text.get(), line.key.c_str(), value);
        if (found > line.offset) {
            std::abort();
        }
        for (const Line& first : lines) {
            if (first.key == line.key) {
                if (found != first.offset || first.value != value) {
                    std::abort();
                }
                break;
            }
        }
    }
    ExcFindKeyInBlock(text.get(), "DUPLEX", value);
    ExcFreeTextBuffer(&written);
    return 0;
}
