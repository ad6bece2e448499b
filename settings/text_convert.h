// Conversion between ANSI text in the system code page and UTF-16.  Both
// stay inside the destination's capacity and leave it terminated.
#pragma once

#include "platform/kernel/types.h"

#include <string>

// Converts text (ANSI, up to its terminator) into at most count UTF-16
// characters, the last of them a terminator; a count below 1 means the
// text's length plus one.  Returns destination.
WCHAR* StgAnsiToWide(WCHAR* destination, const char* text, INT count);

// Zero-fills size bytes and converts text (UTF-16, up to its terminator)
// into at most size - 1 of them, so the last byte stays 0; a multi-byte
// character that does not fit is left out whole.  A size of 0 or less means
// the text's length plus one.  Returns destination.
char* StgWideToAnsi(char* destination, const WCHAR* text, INT size);

// What text (UTF-16, up to its terminator) takes in the system code page:
// the number of bytes, and the code point of its first character the code
// page cannot hold (0 when it holds every one), which a conversion would
// store as a question mark.
struct StgAnsiFit {
    INT bytes;
    char32_t lost;
};
StgAnsiFit StgMeasureAnsi(const WCHAR* text);

// The same conversions on a source of at most sourceLength units (the
// source need not be terminated within them).
WCHAR* StgAnsiToWideN(WCHAR* destination, INT count, const char* text, INT sourceLength);
char* StgWideToAnsiN(char* destination, INT size, const WCHAR* text, INT sourceLength);

// Makes ANSI text safe inside one quoted command line, in place: bytes
// below 0x20 and 0x7F are dropped, double quotes become apostrophes, and a
// lead byte of the system code page that has no trail byte after it (a
// character cut short, which would take the closing quote as its second
// byte) is dropped.  Returns text.
char* StgMakeSafeCommandText(char* text);

// The decimal digits of a number, with a leading '-' when it is negative
// ("-42"), as UTF-16 text.
std::u16string StgDecimalText(long long value);
