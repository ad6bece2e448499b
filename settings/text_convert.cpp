// ANSI and UTF-16 text conversion with the platform's code-page functions.
#include "settings/text_convert.h"

#include "platform/kernel/text.h"

#include <cstring>
#include <vector>

namespace {

// A negative limit means no limit. The limit is tested before text[n] is read, so a source of
// exactly limit characters needs no terminator.
INT AnsiLength(const char* text, INT limit) {
    INT n = 0;
    while ((limit < 0 || n < limit) && text[n] != '\0') {
        ++n;
    }
    return n;
}

INT WideLength(const WCHAR* text, INT limit) {
    INT n = 0;
    while ((limit < 0 || n < limit) && text[n] != 0) {
        ++n;
    }
    return n;
}

bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Needs a non-null destination and count of at least 1; both callers see to that. count includes
// the terminator, and the last element is set to 0 on every path, so the buffer must really hold
// count elements.
WCHAR* AnsiToWide(WCHAR* destination, INT count, const char* text, INT length) {
    destination[0] = 0;
    if (text == nullptr || length == 0 || count < 2) {
        destination[count - 1] = 0;
        return destination;
    }
    // The length is passed explicitly, so needed leaves out the terminator and is compared with
    // count - 1.
    const INT needed = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (needed <= 0) {
        destination[count - 1] = 0;
        return destination;
    }
    INT written = 0;
    if (needed <= count - 1) {
        written = MultiByteToWideChar(CP_ACP, 0, text, length, destination, needed);
    } else {
        // The text is converted whole into a temporary, then cut. With count 4 and needed 5,
        // written is 3; if all[2] and all[3] form a pair, only 2 units are kept. all[written]
        // exists because needed is greater than written.
        std::vector<WCHAR> all(static_cast<size_t>(needed));
        MultiByteToWideChar(CP_ACP, 0, text, length, all.data(), needed);
        written = count - 1;
        if (IsHighSurrogate(all[written - 1]) && IsLowSurrogate(all[written])) {
            --written; // never keep half of a pair
        }
        std::memcpy(destination, all.data(), sizeof(WCHAR) * static_cast<size_t>(written));
    }
    // A failed conversion leaves written at 0 and so gives an empty string.
    destination[written > 0 ? written : 0] = 0;
    destination[count - 1] = 0;
    return destination;
}

char* WideToAnsi(char* destination, INT size, const WCHAR* text, INT length) {
    // This fill is also the terminator: later steps write at most size - 1 bytes and add no zero
    // of their own.
    std::memset(destination, 0, static_cast<size_t>(size));
    if (text == nullptr || length == 0 || size < 2) {
        return destination;
    }
    const INT room = size - 1;
    const INT needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed > 0 && needed <= room) {
        WideCharToMultiByte(CP_ACP, 0, text, length, destination, room, nullptr, nullptr);
        return destination;
    }
    // Too long: take whole characters while they fit.
    INT used = 0;
    // Stops at the first character that does not fit, even if a later, shorter one would. With
    // size 4 and two-byte characters, room is 3, so one character is kept and the rest stays zero.
    for (INT i = 0; i < length;) {
        const INT units =
            (IsHighSurrogate(text[i]) && i + 1 < length && IsLowSurrogate(text[i + 1])) ? 2 : 1;
        char bytes[16];
        const INT n =
            WideCharToMultiByte(CP_ACP, 0, text + i, units, bytes, sizeof bytes, nullptr, nullptr);
        if (n <= 0 || used + n > room) {
            break;
        }
        std::memcpy(destination + used, bytes, static_cast<size_t>(n));
        used += n;
        i += units;
    }
    return destination;
}

} // namespace

// Converts one character at a time, so that a loss can be pinned to its character. bytes leaves
// out the terminator; lost holds the code point of the first character the code page cannot
// represent, or 0.
StgAnsiFit StgMeasureAnsi(const WCHAR* text) {
    StgAnsiFit fit{0, 0};
    const INT length = text != nullptr ? WideLength(text, -1) : 0;
    for (INT i = 0; i < length;) {
        const bool pair = IsHighSurrogate(text[i]) && i + 1 < length && IsLowSurrogate(text[i + 1]);
        const INT units = pair ? 2 : 1;
        char bytes[16];
        BOOL lost = FALSE;
        const INT n =
            WideCharToMultiByte(CP_ACP, 0, text + i, units, bytes, sizeof bytes, nullptr, &lost);
        if ((lost || n <= 0) && fit.lost == 0) {
            // Joins a surrogate pair into its code point: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            fit.lost = pair ? 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00)
                            : static_cast<char32_t>(text[i]);
        }
        // A character that fails to convert still counts as one byte.
        fit.bytes += n > 0 ? n : 1;
        i += units;
    }
    return fit;
}

WCHAR* StgAnsiToWide(WCHAR* destination, const char* text, INT count) {
    if (destination == nullptr) {
        return nullptr;
    }
    const INT length = text != nullptr ? AnsiLength(text, -1) : 0;
    // Without a count, the destination must have room for one element per source byte plus the
    // terminator. Null text gives an empty string.
    if (count < 1) {
        count = length + 1;
    }
    return AnsiToWide(destination, count, text, length);
}

char* StgWideToAnsi(char* destination, const WCHAR* text, INT size) {
    if (destination == nullptr) {
        return nullptr;
    }
    const INT length = text != nullptr ? WideLength(text, -1) : 0;
    if (size < 1) {
        size = length + 1;
    }
    return WideToAnsi(destination, size, text, length);
}

// Unlike StgAnsiToWide, a count below 1 leaves the destination untouched. A negative sourceLength
// reads up to the terminator.
WCHAR* StgAnsiToWideN(WCHAR* destination, INT count, const char* text, INT sourceLength) {
    if (destination == nullptr || count < 1) {
        return destination;
    }
    const INT length = text != nullptr ? AnsiLength(text, sourceLength) : 0;
    return AnsiToWide(destination, count, text, length);
}

char* StgWideToAnsiN(char* destination, INT size, const WCHAR* text, INT sourceLength) {
    if (destination == nullptr || size < 1) {
        return destination;
    }
    const INT length = text != nullptr ? WideLength(text, sourceLength) : 0;
    return WideToAnsi(destination, size, text, length);
}

// Edits in place: out never overtakes in, because no step writes more bytes than it reads.
char* StgMakeSafeCommandText(char* text) {
    if (text == nullptr) {
        return text;
    }
    constexpr unsigned char kFirstTrailByte = 0x40;
    constexpr unsigned char kDelete = 0x7F;
    char* out = text;
    for (const char* in = text; *in != 0; ++in) {
        const auto byte = static_cast<unsigned char>(*in);
        // Double-byte characters are copied whole, so a trail byte is never tested as a character
        // of its own. A lead byte without a valid trail is dropped alone, and the next byte is
        // examined normally: after such a lead, 0x22 still becomes an apostrophe.
        if (IsDBCSLeadByte(byte)) {
            const auto trail = static_cast<unsigned char>(in[1]);
            if (trail >= kFirstTrailByte && trail != kDelete) {
                *out++ = *in++;
                *out++ = *in;
            }
            continue;
        }
        if (byte < 0x20 || byte == kDelete) {
            continue;
        }
        *out++ = byte == '"' ? '\'' : *in;
    }
    *out = 0;
    return text;
}

// The digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit.
std::u16string StgDecimalText(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}
