#include "api/exc_text_buffer.h"

#include "settings/library_memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Takes back what a formatting that did not fit left after the text.
void Terminate(TextBuffer* buffer) {
    if (buffer->length < buffer->capacity) {
        buffer->text[buffer->length] = '\0';
    }
}

} // namespace

INT ExcInitTextBuffer(TextBuffer* buffer) {
    if (buffer == nullptr) {
        return -1;
    }
    buffer->length = 0;
    buffer->text = static_cast<char*>(StgAllocZeroed(kExcTextStep));
    buffer->capacity = buffer->text != nullptr ? kExcTextStep : 0;
    return buffer->text != nullptr ? 0 : -1;
}

void ExcFreeTextBuffer(TextBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    DscFreeMemory(buffer->text);
    buffer->text = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}

INT ExcGrowTextBuffer(TextBuffer* buffer, DWORD n) {
    if (buffer == nullptr) {
        return -1;
    }
    const ULONGLONG wanted = static_cast<ULONGLONG>(buffer->length) + n;
    if (buffer->text != nullptr && buffer->capacity >= wanted) {
        return 0;
    }
    // The old capacity plus as many steps as it takes.
    const ULONGLONG old = buffer->text != nullptr ? buffer->capacity : 0;
    const ULONGLONG capacity =
        old + (wanted - old + kExcTextStep - 1) / kExcTextStep * kExcTextStep;
    if (capacity > 0xFFFFFFFFull) {
        return -1;
    }
    auto* grown = static_cast<char*>(StgAllocZeroed(static_cast<SIZE_T>(capacity)));
    if (grown == nullptr) {
        return -1;
    }
    if (buffer->text != nullptr) {
        std::memcpy(grown, buffer->text, buffer->length);
        DscFreeMemory(buffer->text);
    } else {
        buffer->length = 0;
    }
    buffer->text = grown;
    buffer->capacity = static_cast<DWORD>(capacity);
    return 0;
}

INT ExcAppendText(TextBuffer* buffer, const char* text) {
    if (buffer == nullptr || text == nullptr) {
        return -1;
    }
    const std::size_t n = std::strlen(text);
    if (n >= 0xFFFFFFFFu || ExcGrowTextBuffer(buffer, static_cast<DWORD>(n + 1)) != 0) {
        return -1;
    }
    std::memcpy(buffer->text + buffer->length, text, n + 1);
    buffer->length += static_cast<DWORD>(n);
    return 0;
}

INT ExcAppendChar(TextBuffer* buffer, char byte) {
    // Room for the byte and the NUL that keeps the text terminated.
    if (buffer == nullptr || ExcGrowTextBuffer(buffer, 2) != 0) {
        return -1;
    }
    buffer->text[buffer->length++] = byte;
    buffer->text[buffer->length] = '\0';
    return 0;
}

INT ExcAppendFormat(TextBuffer* buffer, const char* format, ...) {
    if (buffer == nullptr || format == nullptr) {
        return -1;
    }
    if (buffer->text == nullptr && ExcGrowTextBuffer(buffer, 1) != 0) {
        return -1;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD room = buffer->capacity - buffer->length;
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(buffer->text + buffer->length, room, format, args);
        va_end(args);
        if (written < 0 || static_cast<ULONGLONG>(written) >= 0xFFFFFFFFull) {
            Terminate(buffer);
            return -1;
        }
        const auto needed = static_cast<DWORD>(written) + 1; // with the NUL
        if (needed <= room) {
            buffer->length += needed - 1;
            return 0;
        }
        if (ExcGrowTextBuffer(buffer, needed) != 0) {
            Terminate(buffer);
            return -1;
        }
    }
    return -1;
}
