#include "api/exc_command_line.h"

#include "api/exc_text_buffer.h"
#include "description/desc_tokenizer.h"
#include "settings/job_set_line.h"

#include <cstring>

namespace {

bool IsBlank(char c) {
    return DscIsClass(c, kDscBlank);
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) {
        ++p;
    }
    return p;
}

bool IsTokenByte(char c) {
    return c != '\0' && !DscIsClass(c, kDscBlank | kDscLineEnd);
}

} // namespace

const char* ExcCopyToken(char* destination, const char* source) {
    const char* p = SkipBlanks(source);
    DWORD n = 0;
    while (IsTokenByte(p[n])) {
        if (n + 1 >= kExcTokenSize) {
            destination[0] = '\0';
            return nullptr;
        }
        destination[n] = p[n];
        ++n;
    }
    destination[n] = '\0';
    return p + n;
}

INT ExcParseCommandLine(const char* text, char* key, char* value) {
    if (text == nullptr || key == nullptr || value == nullptr) {
        return 0;
    }
    const char* p = SkipBlanks(text);
    if (*p == '\0') {
        return 0;
    }
    if (std::strncmp(p, "@PJL", 4) != 0) {
        return -1;
    }
    p = SkipBlanks(p + 4);
    if (std::strncmp(p, "SET", 3) != 0) {
        return -1;
    }
    p = ExcCopyToken(key, p + 3);
    if (p == nullptr) {
        return -1;
    }
    p = SkipBlanks(p);
    if (*p != '=') {
        return -1;
    }
    p = ExcCopyToken(value, p + 1);
    if (p == nullptr) {
        return -1;
    }
    p = SkipBlanks(p);
    if (p[0] != '\r' || p[1] != '\n') {
        return -1;
    }
    const auto taken = static_cast<std::size_t>(p - text) + 2;
    return taken <= 0x7FFFFFFF ? static_cast<INT>(taken) : -1;
}

INT ExcFindKeyInBlock(const char* block, const char* key, char* value) {
    if (value == nullptr) {
        return 0;
    }
    value[0] = '\0';
    if (block == nullptr) {
        return 0;
    }
    char lineKey[kExcTokenSize];
    INT offset = 0;
    for (;;) {
        const INT taken = ExcParseCommandLine(block + offset, lineKey, value);
        if (taken <= 0) {
            // A line that copied its value and then failed leaves nothing
            // behind either.
            value[0] = '\0';
            return offset;
        }
        if (key != nullptr && std::strcmp(lineKey, key) == 0) {
            return offset;
        }
        value[0] = '\0';
        if (taken > 0x7FFFFFFF - offset) {
            return offset;
        }
        offset += taken;
    }
}

INT ExcAppendSetLine(TextBuffer* buffer, const char* key, const char* value) {
    if (buffer == nullptr || key == nullptr || value == nullptr) {
        return -1;
    }
    const std::size_t length = StgJobSetLineLength(key, value);
    if (length >= 0xFFFFFFFFu || ExcGrowTextBuffer(buffer, static_cast<DWORD>(length + 1)) != 0) {
        return -1;
    }
    // Room for the whole line is there, so none of the appends fails.
    StgWriteJobSetLine(key, value, [buffer](const char* piece) { ExcAppendText(buffer, piece); });
    return 0;
}
