// Cuts a printer description (ANSI text in the system code page) into
// statements: "*Keyword Option/Translation: Value".
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

// Character classes, one byte of bits per byte value.
enum : BYTE {
    kDscBlank = 0x01,
    kDscLineEnd = 0x02,
    kDscDigit = 0x04,
    kDscHexLetter = 0x08,
    kDscNameChar = 0x10,
    kDscOptionChar = 0x20,
    kDscWordEnd = 0x40,
};

extern const BYTE DescCharClassTable[256];

inline bool DscIsClass(char c, BYTE cls) {
    return (DescCharClassTable[static_cast<BYTE>(c)] & cls) != 0;
}

// Value of a hexadecimal digit; any other byte is taken as an upper-case letter.
int DscHexDigitValue(char digit);

// The number of name characters (kDscNameChar) at the start of the n bytes
// at text; *allDigits tells whether all of them are digits as well.
DWORD DscNameRun(const char* text, DWORD n, bool* allDigits);

// One growable NUL-terminated ANSI text.
struct DscTextBuffer {
    DWORD capacity;
    DWORD length;
    char* text; // capacity + 1 bytes
};

// The statement being read: keyword, option, translation and value.
struct StatementText {
    DscTextBuffer keyword;
    DscTextBuffer option;
    DscTextBuffer translation;
    DscTextBuffer value;
    DWORD line; // line of the statement's "*"
};

StatementText* DscCreateStatementText();
void DscFreeStatementText(StatementText* text);

// How the last statement read ended, when it was not read whole.
enum : int {
    kDscReadClean = 0,
    kDscReadLostAtEnd = 1, // the last statement had no line end
    kDscReadUnclosed = 2,  // a quote, parenthesis or brace was open at the end
};

// One open description text.
struct DescReader {
    const BYTE* base;
    const BYTE* pos;
    DWORD left;
    DWORD line;     // line of pos
    bool ownsBytes; // the file's bytes, read by the reader (not a caller's buffer)
    int endState;   // kDscRead...
    const char* malformedReason;
    bool leadByte[256]; // lead bytes of the system ANSI code page
    // Bytes a value takes with no rule of their own (no quote, bracket, "%",
    // line end or lead byte).
    bool plainValue[256];
};

// A reader over a caller's buffer (kept by the caller).
DescReader* DscOpenReaderOnBuffer(const void* bytes, DWORD size);
// A reader over a mapped file; null when it cannot be mapped.
DescReader* DscOpenReader(LPCWSTR path);
void DscCloseReader(DescReader* reader);

// Reads the next statement: kDscStatementOk, kDscEndOfFile,
// kDscStatementDropped (malformed) or kDscNoMemory.
int DscReadStatement(StatementText* text, DescReader* reader);
