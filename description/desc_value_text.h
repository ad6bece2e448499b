// Readers over the value text of a statement.  A cursor never moves past
// the end of its text; a NUL byte in the text ends it too.
#pragma once

#include "description/desc_tokenizer.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <string_view>

struct DescParseState;

struct DscCursor {
    char* text;
    DWORD pos;
    DWORD end;
};

// A cursor over a NUL-terminated text of at most length bytes.
DscCursor DscMakeCursor(char* text, DWORD length);

inline bool DscAtEnd(const DscCursor& c) {
    return c.pos >= c.end;
}
inline char DscPeekChar(const DscCursor& c) {
    return c.pos < c.end ? c.text[c.pos] : '\0';
}

// Skips Blank and LineEnd characters.
inline void DscSkipSpace(DscCursor& c) {
    while (c.pos < c.end && DscIsClass(c.text[c.pos], kDscBlank | kDscLineEnd))
        ++c.pos;
}

// A word of the value text: the bytes up to the first WordEnd character,
// with that character (NUL at the end of the text).  The cursor stands
// after the ending character; DscUnreadEnd steps back onto it.
struct DscWord {
    const char* text; // null at the end of the text
    DWORD length;
    char end;

    std::string_view view() const { return {text == nullptr ? "" : text, length}; }
    bool empty() const { return length == 0; }
    bool is(std::string_view s) const { return view() == s; }
};

DscWord DscNextWord(DscCursor& c);
void DscUnreadEnd(DscCursor& c, const DscWord& w);

// Passes the given character: true when the word already ended at it, or
// when a later one was found (the cursor then stands after it); otherwise
// the cursor goes to the end of the text.
bool DscPassChar(DscCursor& c, const DscWord& w, char ch);
bool DscSkipPast(DscCursor& c, char ch);

// An optional "-" and digits; *used is the number of characters taken.
INT DscParseInt(const char* text, std::size_t length, DWORD* used);
// Skips Blank and LineEnd characters, reads a number and reports the
// character after it (not consumed); 0 and NUL at the end.
INT DscNextNumber(DscCursor& c, char* next);

// Reads up to max numbers after an opening quote (the cursor stands after
// it): each while the one before was followed by something other than the
// end, and the next character is not the closing quote.  Returns the count.
int DscReadQuotedNumbers(DscCursor& c, INT* values, int max);

// Decodes the quoted text at the cursor in place (up to the closing quote
// or the end): line ends dropped, "%" takes the next character, "<...>"
// holds hexadecimal byte pairs.  With openPassed the opening quote was
// already read.  Returns the decoded length (without terminator) and points
// *out at it; the cursor stands after the closing quote.
// A stop character other than NUL met before the opening quote yields an
// empty text and leaves the cursor on it.
DWORD DscDecodeQuotedText(DscCursor& c, bool openPassed, char** out, char stop = '\0');
// Heap copy of the decoded text; null for an empty text (or no memory,
// which marks the parse state).
char* DscCopyQuotedText(DescParseState* state, DscCursor& c, bool openPassed = false,
                        char stop = '\0');
// The decoded text as UTF-16 in the system code page.
WCHAR* DscCopyQuotedTextWide(DescParseState* state, DscCursor& c, bool openPassed = false);

// Word tables: {word, value}, ended by a null word.
struct DescWordTable {
    const char* word;
    DWORD value;
};
DWORD DscLookupWord(const DescWordTable* table, std::string_view word, DWORD fallback);

// Names for the vocabulary lookups: copied into a bounded buffer; false when
// the name is longer than any name the tables hold.
inline constexpr std::size_t kDscNameMax = 255;
bool DscNameCopy(std::string_view word, char (&buffer)[kDscNameMax + 1]);

bool DscIsDigitString(const char* text);
bool DscIsAlnumString(const char* text);
