// The growable ANSI text in which the command interface builds every answer:
// command lines, lists of values, blocks of watermark lines.
#pragma once

#include "platform/kernel/types.h"

// The owner keeps it by value.  After an append the byte at text[length] is
// NUL; NULs inside the used length are separators the owner put there.
struct TextBuffer {
    DWORD capacity; // bytes allocated for text
    DWORD length;   // bytes of text in use
    char* text;     // zero-filled block of capacity bytes
};

// The first block, and the step by which a buffer grows.
inline constexpr DWORD kExcTextStep = 4096;

// Length 0 and a zeroed text of 4096 bytes: 0; when that cannot be
// allocated the capacity is 0 and the result -1.
INT ExcInitTextBuffer(TextBuffer* buffer);
// Frees the text; capacity and length 0.
void ExcFreeTextBuffer(TextBuffer* buffer);
// Makes room for n more bytes after length, growing in 4096-byte steps:
// 0, or -1 with the buffer as it was when the room cannot be had.
INT ExcGrowTextBuffer(TextBuffer* buffer, DWORD n);
// Appends text and its NUL; length grows by the text's length only.  -1
// (nothing written) when there is no room.
INT ExcAppendText(TextBuffer* buffer, const char* text);
// Appends one byte (a NUL too) and counts it.  0 or -1.
INT ExcAppendChar(TextBuffer* buffer, char byte);
// Appends printf-style text: formatted into the free room first, and when it
// needs more, the buffer grows by the size needed and it is formatted again.
// The text stays NUL-terminated and the NUL is not counted.  0 or -1.
INT ExcAppendFormat(TextBuffer* buffer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
