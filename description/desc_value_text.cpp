/*
 * Picks words, numbers and quoted texts out of a value through a DscCursor, which each reader
 * moves forward and leaves where the next can go on. DscNextWord consumes the character that ended
 * the word and reports it, so callers go on with DscPassChar or step back with DscUnreadEnd.
 * Decoding quoted text rewrites the caller's buffer in place; the copying functions then take the
 * result to memory of its own. Plain checks and lookups on names complete the set.
 */
#include "description/desc_value_text.h"

#include "description/desc_compile.h"
#include "description/desc_tokenizer.h"
#include "platform/kernel/text.h"
#include "settings/library_memory.h"

#include <cstring>

// The text must be writable, including the byte at its end, because DscDecodeQuotedText may put
// its terminator there. For "ab", a NUL and "cd" with length 5, end becomes 2.
DscCursor DscMakeCursor(char* text, DWORD length) {
    const void* nul = length != 0 ? std::memchr(text, '\0', length) : nullptr;
    DWORD end = nul != nullptr ? static_cast<DWORD>(static_cast<const char*>(nul) - text) : length;
    return {text, 0, end};
}

DscWord DscNextWord(DscCursor& c) {
    DscSkipSpace(c);
    if (c.pos >= c.end)
        return {nullptr, 0, '\0'};
    // '*' is itself a word end, so without this step "*PageSize A4" would begin with an empty
    // word. With it the word is PageSize, its end a blank, and the cursor stands on the 'A'.
    if (c.text[c.pos] == '*')
        ++c.pos;
    DWORD start = c.pos;
    while (c.pos < c.end && !DscIsClass(c.text[c.pos], kDscWordEnd))
        ++c.pos;
    // An empty word with non-null text is possible, as when the text starts with ','. Only null
    // text means that nothing was left.
    DscWord w{c.text + start, c.pos - start, '\0'};
    if (c.pos < c.end) {
        w.end = c.text[c.pos];
        ++c.pos;
    }
    return w;
}

// Meant for use right after DscNextWord, before the cursor moves again. A word ended by the end of
// the text consumed nothing, so there is nothing to give back.
void DscUnreadEnd(DscCursor& c, const DscWord& w) {
    if (w.end != '\0' && c.pos > 0 && c.text[c.pos - 1] == w.end)
        --c.pos;
}

bool DscSkipPast(DscCursor& c, char ch) {
    while (c.pos < c.end) {
        if (c.text[c.pos++] == ch)
            return true;
    }
    return false;
}

bool DscPassChar(DscCursor& c, const DscWord& w, char ch) {
    // The character is already behind the cursor; searching on would run to a later one.
    if (w.end == ch)
        return true;
    return DscSkipPast(c, ch);
}

INT DscParseInt(const char* text, std::size_t length, DWORD* used) {
    std::size_t i = 0;
    bool negative = false;
    if (i < length && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::size_t digitsStart = i;
    DWORD value = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        // Unsigned arithmetic makes too many digits wrap instead of overflowing a signed value:
        // "4294967297" gives 1. The sign is applied at the end, so "-2147483648" works too.
        value = value * 10u + static_cast<DWORD>(text[i] - '0');
        ++i;
    }
    // A lone "-" is not consumed. Through used a caller can tell this 0 from a written one:
    // "-12pt" gives -12 with 3 used, "pt" gives 0 with 0 used.
    if (i == digitsStart) {
        if (used != nullptr)
            *used = 0;
        return 0;
    }
    if (used != nullptr)
        *used = static_cast<DWORD>(i);
    return static_cast<INT>(negative ? 0u - value : value);
}

INT DscNextNumber(DscCursor& c, char* next) {
    DscSkipSpace(c);
    DWORD used = 0;
    INT value = DscParseInt(c.text + c.pos, c.end - c.pos, &used);
    c.pos += used;
    *next = DscPeekChar(c);
    return value;
}

int DscReadQuotedNumbers(DscCursor& c, INT* values, int max) {
    int count = 0;
    while (count < max) {
        char next = '\0';
        // The first number is stored before any check, so a text closed at once still yields one
        // value, 0. From `0 10 20"` with max 4 come three values, and the cursor stays on the
        // closing quote.
        values[count++] = DscNextNumber(c, &next);
        if (next == '\0' || next == '"')
            break;
        DscSkipSpace(c);
        if (DscAtEnd(c) || DscPeekChar(c) == '"')
            break;
    }
    return count;
}

DWORD DscDecodeQuotedText(DscCursor& c, bool openPassed, char** out, char stop) {
    if (!openPassed) {
        while (c.pos < c.end && c.text[c.pos] != '"') {
            if (stop != '\0' && c.text[c.pos] == stop) {
                *out = c.text + c.pos;
                return 0;
            }
            ++c.pos;
        }
        if (c.pos >= c.end) {
            *out = c.text + c.end;
            return 0;
        }
        ++c.pos; // the opening quote
    }
    char* begin = c.text + c.pos;
    // The decoded text is never longer than its source, so write stays at or behind the reading
    // position and no unread byte is lost. `"A<42 43>%"x"` becomes ABC"x, length 5. As the source
    // is overwritten, the same text must not be decoded twice.
    DWORD write = c.pos;
    bool hex = false;
    int high = -1;
    while (c.pos < c.end) {
        char ch = c.text[c.pos++];
        if (ch == '"')
            break;
        // Tested before the hex state, so a byte pair may be split over two lines.
        if (DscIsClass(ch, kDscLineEnd))
            continue;
        if (hex) {
            if (ch == '>') {
                hex = false;
                high = -1;
            } else if (DscIsClass(ch, kDscDigit | kDscHexLetter)) {
                if (high < 0) {
                    high = DscHexDigitValue(ch);
                } else {
                    c.text[write++] = static_cast<char>((high << 4) | DscHexDigitValue(ch));
                    high = -1;
                }
            } else {
                // Any other character, such as a blank, drops a digit still waiting for its
                // partner: "<4 2>" yields nothing.
                high = -1;
            }
            continue;
        }
        if (ch == '<') {
            hex = true;
            continue;
        }
        if (ch == '%') {
            if (c.pos >= c.end)
                break;
            ch = c.text[c.pos++];
        }
        c.text[write++] = ch;
    }
    DWORD length = static_cast<DWORD>(write - (begin - c.text));
    // With a closing quote the terminator lands on it or before it, never on unread text. A
    // decoded text may contain NUL bytes from "<00>", so the length counts, not the terminator.
    c.text[write] = '\0';
    *out = begin;
    return length;
}

char* DscCopyQuotedText(DescParseState* state, DscCursor& c, bool openPassed, char stop) {
    char* decoded = nullptr;
    DWORD length = DscDecodeQuotedText(c, openPassed, &decoded, stop);
    if (length == 0)
        return nullptr;
    return DscNewText(state, decoded, length);
}

WCHAR* DscCopyQuotedTextWide(DescParseState* state, DscCursor& c, bool openPassed) {
    char* decoded = nullptr;
    DWORD length = DscDecodeQuotedText(c, openPassed, &decoded);
    if (length == 0)
        return nullptr;
    int chars = MultiByteToWideChar(CP_ACP, 0, decoded, static_cast<int>(length), nullptr, 0);
    if (chars <= 0)
        return nullptr;
    // With an explicit length the first call counts no terminator, hence the extra unit, at two
    // bytes each.
    auto* wide = static_cast<WCHAR*>(DscNew(state, (static_cast<std::size_t>(chars) + 1) * 2));
    if (wide == nullptr)
        return nullptr;
    MultiByteToWideChar(CP_ACP, 0, decoded, static_cast<int>(length), wide, chars);
    return wide;
}

DWORD DscLookupWord(const DescWordTable* table, std::string_view word, DWORD fallback) {
    // Exact, case-sensitive comparison; the first match wins if a word occurs twice.
    for (; table->word != nullptr; ++table) {
        if (word == table->word)
            return table->value;
    }
    return fallback;
}

bool DscNameCopy(std::string_view word, char (&buffer)[kDscNameMax + 1]) {
    // Too long a name is refused rather than cut, as a shortened one could match another name.
    // Exactly 255 characters still fit.
    if (word.size() > kDscNameMax) {
        buffer[0] = '\0';
        return false;
    }
    if (!word.empty())
        std::memcpy(buffer, word.data(), word.size());
    buffer[word.size()] = '\0';
    return true;
}

// An empty text passes, here and in DscIsAlnumString, so callers that need at least one character
// must check for it.
bool DscIsDigitString(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

bool DscIsAlnumString(const char* text) {
    for (; *text != '\0'; ++text) {
        char ch = *text;
        bool alnum =
            (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        if (!alnum)
            return false;
    }
    return true;
}
