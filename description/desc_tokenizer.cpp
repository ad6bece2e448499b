/*
 * Cuts a text held in memory into statements, one for each call of DscReadStatement, telling bytes
 * apart by a table of character classes. A DescReader carries the position, the bytes left and the
 * line number; a StatementText carries four growable buffers, emptied at the start of a call, so
 * their content lasts only until the next one. Control runs from the search for a "*" through the
 * keyword and further words to the value, where open quotes, parentheses and braces decide whether
 * a line end closes the statement. Runs of ordinary bytes are measured 16 at a time with SSE2 and
 * singly otherwise, with the same result.
 */
#include "description/desc_tokenizer.h"

#include "description/desc_compile.h"
#include "platform/kernel/text.h"
#include "settings/library_memory.h"

#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Classes overlap, so each entry gathers bits: 'A' becomes a hex letter, a name character and an
// option character, while '/' is a name character and a word end but no option character.
constexpr std::array<BYTE, 256> MakeClassTable() {
    std::array<BYTE, 256> t{};
    t['\t'] |= kDscBlank;
    t[' '] |= kDscBlank;
    t['\n'] |= kDscLineEnd;
    t['\r'] |= kDscLineEnd;
    for (int c = '0'; c <= '9'; ++c)
        t[c] |= kDscDigit | kDscNameChar;
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] |= kDscHexLetter;
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] |= kDscHexLetter;
    t['/'] |= kDscNameChar;
    t['@'] |= kDscNameChar;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] |= kDscNameChar;
    // The six characters from '[' to '`' close the gap between 'Z' and 'a'. With '@' they make the
    // name characters one range, 0x40 to 0x7A, which DscNameRun relies on when it compares blocks.
    for (int c = 0x5B; c <= 0x60; ++c)
        t[c] |= kDscNameChar;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] |= kDscNameChar;
    for (int c = 0x21; c <= 0x7E; ++c) {
        if (c != '/' && c != ':')
            t[c] |= kDscOptionChar;
    }
    for (int c :
         {'\t', '\n', '\r', ' ', ',', '.', '/', ':', ';', '<', '=', '>', '?', '{', '}', '|'})
        t[c] |= kDscWordEnd;
    // From the double quote to '*'. '!', '+' and '-' are in neither list, so "-5" stays one word.
    for (int c = 0x22; c <= 0x2A; ++c)
        t[c] |= kDscWordEnd;
    return t;
}

constexpr std::array<BYTE, 256> kClassTable = MakeClassTable();

constexpr DWORD kTextStep = 1024;

bool InitBuffer(DscTextBuffer& b) {
    // One byte more than the capacity, so the terminator still fits when length equals capacity.
    // The zeroed memory makes the text empty from the start.
    b.text = static_cast<char*>(DscAllocZeroed(kTextStep + 1));
    if (b.text == nullptr)
        return false;
    b.capacity = kTextStep;
    b.length = 0;
    return true;
}

bool Grow(DscTextBuffer& b) {
    // Refuses before the DWORD arithmetic could wrap: capacity plus one step plus the terminator
    // must still fit.
    if (b.capacity > 0xFFFFFFFFu - 2 * kTextStep)
        return false;
    char* bigger =
        static_cast<char*>(DscAllocZeroed(static_cast<std::size_t>(b.capacity) + kTextStep + 1));
    if (bigger == nullptr)
        return false;
    // The old block is freed only after its bytes are over, so a failed allocation leaves the
    // buffer as it was. The terminator is not copied; the zeroed block supplies it.
    std::memcpy(bigger, b.text, b.length);
    DscFreeMemory(b.text);
    b.text = bigger;
    b.capacity += kTextStep;
    return true;
}

inline bool Append(DscTextBuffer& b, char c) {
    if (b.length >= b.capacity && !Grow(b))
        return false;
    b.text[b.length++] = c;
    b.text[b.length] = '\0';
    return true;
}

// Appends a run of bytes at once.
inline bool AppendRun(DscTextBuffer& b, const BYTE* run, DWORD n) {
    // Length never exceeds capacity, so the subtraction cannot wrap, whereas length + n could.
    // With length 1000, capacity 1024 and n 3000 the room is 24, then 1048, 2072 and 3096: three
    // steps, ending at capacity 4096.
    while (n > b.capacity - b.length) {
        if (!Grow(b))
            return false;
    }
    std::memcpy(b.text + b.length, run, n);
    b.length += n;
    b.text[b.length] = '\0';
    return true;
}

// Bytes of a value that mean nothing to the value reader: every byte but
// quotes, parentheses, braces, "%" and line ends (lead bytes of the code
// page are told apart per reader).
constexpr std::array<bool, 256> MakePlainValueTable() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = true;
    for (int c : {'"', '(', ')', '{', '}', '%', '\n', '\r'})
        t[c] = false;
    return t;
}

constexpr std::array<bool, 256> kPlainValue = MakePlainValueTable();

// Keeps the memory, so a buffer that has grown once serves later statements without a new
// allocation.
inline void Clear(DscTextBuffer& b) {
    b.length = 0;
    b.text[0] = '\0';
}

inline bool Peek(const DescReader* r, char* c) {
    if (r->left == 0)
        return false;
    *c = static_cast<char>(*r->pos);
    return true;
}

// Needs at least one byte left. A line is counted at "\n", or at a "\r" that no "\n" follows, so
// "\r\n" counts once, at its second byte. Code that moves pos without coming through here must not
// pass a line end, or the line number falls behind.
inline void Advance(DescReader* r) {
    BYTE b = *r->pos++;
    --r->left;
    if (b == '\n') {
        ++r->line;
    } else if (b == '\r' && (r->left == 0 || *r->pos != '\n')) {
        ++r->line;
    }
}

inline bool ReadByte(DescReader* r, char* c) {
    if (!Peek(r, c))
        return false;
    Advance(r);
    return true;
}

// Stops after the first line end byte. Of "\r\n" that leaves the "\n", which the statement search
// then passes as an empty line.
void SkipLine(DescReader* r) {
    char c;
    while (ReadByte(r, &c)) {
        if (DscIsClass(c, kDscLineEnd))
            return;
    }
}

void SkipBlanks(DescReader* r) {
    char c;
    while (Peek(r, &c) && DscIsClass(c, kDscBlank))
        Advance(r);
}

#if defined(__SSE2__)
constexpr DWORD kGroup = 16; // bytes compared at once

// The bytes of 16 at text, as bits, that lie in the range first..last
// (both below 0x80).
inline unsigned InRange(__m128i v, char first, char last) {
    // The comparison is signed, so bytes from 0x80 count as negative and fail the lower bound. The
    // upper bound is last + 1, which must still be positive as a char: 0x7E gives 0x7F, the
    // highest that works.
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(first - 1))),
                      _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(last + 1))))));
}

// Option characters of 16 bytes as bits: 0x21 to 0x7E but "/" and ":".
inline unsigned OptionBytes(const BYTE* text) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const unsigned barred = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_set1_epi8('/')), _mm_cmpeq_epi8(v, _mm_set1_epi8(':')))));
    return InRange(v, 0x21, 0x7E) & ~barred;
}
#endif

// The number of option characters at the start of the n bytes at text.
DWORD OptionRun(const BYTE* text, DWORD n) {
    DWORD i = 0;
#if defined(__SSE2__)
    // A block is loaded only when all 16 bytes lie within n; the loop below takes the remainder.
    // The mask drops the upper bits that the complement sets. For "Letter: " at the start of a
    // block, bit 6 is the lowest one in stop, so the run is 6.
    for (; i + kGroup <= n; i += kGroup) {
        const unsigned stop = ~OptionBytes(text + i) & 0xFFFFu;
        if (stop != 0)
            return i + static_cast<DWORD>(std::countr_zero(stop));
    }
#endif
    while (i < n && DscIsClass(static_cast<char>(text[i]), kDscOptionChar))
        ++i;
    return i;
}

DWORD NameRun(const BYTE* text, DWORD n) {
    bool allDigits = false;
    return DscNameRun(reinterpret_cast<const char*>(text), n, &allDigits);
}

// Reads the longest run of name or option characters (never a line end),
// as runLength measures it; false without memory.
bool ReadRun(DescReader* r, DscTextBuffer& b, DWORD (*runLength)(const BYTE*, DWORD)) {
    // Position and count are moved directly, without Advance, which is right only because neither
    // character class holds a line end. A run of 0 is no failure here: the buffer stays empty, and
    // the caller reports the statement as malformed from that.
    const DWORD run = runLength(r->pos, r->left);
    if (run != 0 && !AppendRun(b, r->pos, run))
        return false;
    r->pos += run;
    r->left -= run;
    return true;
}

// If the offending byte is itself a line end, passing it also counts the line, so for a "*" alone
// on its line the next search starts on the following line. The reason is a string literal and is
// not to be freed.
int Malformed(DescReader* r, const char* reason) {
    // Reading resumes right after the byte at which the statement broke.
    if (r->left != 0)
        Advance(r);
    r->malformedReason = reason;
    return kDscStatementDropped;
}

// The code is the same as at a clean end; only endState tells that a statement was cut off. The
// buffers keep what was read of it.
int LostAtEnd(DescReader* r, int state) {
    r->endState = state;
    return kDscEndOfFile;
}

#if defined(__SSE2__)
// The bytes of 16 that the value reader must look at, as bits: quotes,
// brackets, "%", line ends and every byte from 0x80 (a lead byte perhaps;
// the reader's own table tells).  Every other byte is plain.
inline unsigned SpecialValueBytes(const BYTE* text) {
    // Signed comparison with zero picks out the bytes from 0x80.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128()); // 0x80 and up
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    const __m128i parens =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')), _mm_cmpeq_epi8(v, _mm_set1_epi8(')')));
    const __m128i braces =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}')));
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('%')),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(high, quote), _mm_or_si128(_mm_or_si128(parens, braces), other))));
}
#endif

// Where the value reader stands: inside quotes or not, and how many
// parentheses and braces are open.
struct ValueNesting {
    bool quoted = false;
    DWORD parens = 0;
    DWORD braces = 0;
    // While this holds, a line end is part of the value; otherwise it ends the statement.
    bool open() const { return quoted || parens != 0 || braces != 0; }
};

// The run of bytes from the reader's position that the rules of the value
// take without complaint, quotes and brackets only moving the nesting: it
// goes over in one step and holds no line end, so the line count stays.
DWORD PlainRun(const DescReader* r, ValueNesting& n) {
    DWORD run = 0;
    while (run < r->left) {
#if defined(__SSE2__)
        // The shortcut only finds the next byte worth a look. That byte lies within the 16 just
        // checked, so it is there to be read, and the rules below judge it singly.
        if (r->left - run >= kGroup) {
            const unsigned stop = SpecialValueBytes(r->pos + run);
            if (stop == 0) {
                run += kGroup;
                continue;
            }
            run += static_cast<DWORD>(std::countr_zero(stop));
        }
#endif
        const BYTE b = r->pos[run];
        if (r->plainValue[b]) {
            ++run;
        } else if (b == '"') {
            n.quoted = !n.quoted;
            ++run;
        } else if (n.quoted) {
            // Inside quotes, brackets, "%", line ends and lead bytes all stop the run; ReadValue
            // deals with them.
            break;
        } else if (b == '(') {
            ++n.parens;
            ++run;
        } else if (b == ')' && n.parens != 0) {
            --n.parens;
            ++run;
        } else if (b == '{' && n.parens == 0) {
            ++n.braces;
            ++run;
        } else if (b == '}' && n.parens == 0 && n.braces != 0) {
            --n.braces;
            ++run;
        } else {
            // Left to ReadValue: "%" outside quotes, line ends, lead bytes and brackets that do
            // not fit the nesting. The nesting already reflects the bytes counted in run, so the
            // caller must take exactly that many and not pass them to Nest again.
            break;
        }
    }
    return run;
}

// A quote or bracket moves the nesting; null, or why the byte is malformed
// where it stands.
const char* Nest(char c, ValueNesting& n) {
    switch (c) {
    case '"':
        n.quoted = !n.quoted;
        return nullptr;
    case '(':
        if (n.quoted)
            return "'(' inside quoted text";
        ++n.parens;
        return nullptr;
    case ')':
        if (n.quoted || n.parens == 0)
            return n.quoted ? "')' inside quoted text" : "')' without '('";
        --n.parens;
        return nullptr;
    case '{':
        if (n.quoted || n.parens != 0)
            return n.quoted ? "'{' inside quoted text" : "'{' inside parentheses";
        ++n.braces;
        return nullptr;
    case '}':
        if (n.quoted || n.parens != 0 || n.braces == 0)
            return n.quoted        ? "'}' inside quoted text"
                   : n.parens != 0 ? "'}' inside parentheses"
                                   : "'}' without '{'";
        --n.braces;
        return nullptr;
    default:
        return nullptr;
    }
}

// Alternates between whole runs and single bytes that need a rule. For "{a", a line end and "b}",
// the first run is "{a"; the line end is kept because a brace is open; the second run is "b}"; the
// next line end closes the statement. Quotes, brackets and "%" stay in the value, for later
// readers to interpret.
int ReadValue(StatementText* t, DescReader* r) {
    SkipBlanks(r);
    ValueNesting n;
    DscTextBuffer& v = t->value;
    char c;
    for (;;) {
        const DWORD run = PlainRun(r, n);
        if (run != 0) {
            if (!AppendRun(v, r->pos, run))
                return kDscNoMemory;
            r->pos += run;
            r->left -= run;
            continue;
        }
        // Running out of bytes is never success, even when everything is closed: a value counts as
        // whole only once its line end has been seen.
        if (!ReadByte(r, &c))
            return LostAtEnd(r, n.open() ? kDscReadUnclosed : kDscReadLostAtEnd);
        // A two-byte character is taken as a pair before other tests, since in some code pages the
        // second byte has the value of '{' or '}' and would otherwise move the nesting.
        if (r->leadByte[static_cast<BYTE>(c)]) {
            char trail;
            if (!ReadByte(r, &trail))
                return LostAtEnd(r, n.open() ? kDscReadUnclosed : kDscReadLostAtEnd);
            if (!Append(v, c) || !Append(v, trail))
                return kDscNoMemory;
            continue;
        }
        if (c == '%' && n.quoted) {
            // "%" takes the next byte, which may not end the line.
            char next;
            if (!ReadByte(r, &next))
                return LostAtEnd(r, kDscReadUnclosed);
            if (DscIsClass(next, kDscLineEnd)) {
                r->malformedReason = "'%' at the end of a line inside quoted text";
                return kDscStatementDropped;
            }
            // Both bytes are kept, since DscDecodeQuotedText undoes the pair later. An escaped
            // quote thus neither closes the text here nor gets lost.
            if (!Append(v, c) || !Append(v, next))
                return kDscNoMemory;
            continue;
        }
        // Of "\r\n" the "\r" ends the value, and the next search passes the "\n".
        if ((c == '\n' || c == '\r') && !n.open())
            return kDscStatementOk;
        // Three kinds of byte get this far: "%" outside quotes, a line end while something is
        // open, and a bracket the nesting refuses. Nest returns null for the first two, which are
        // kept as text, and a reason for the third.
        if (const char* reason = Nest(c, n)) {
            // Malformed is not used here because ReadByte has already passed the byte; it would
            // skip one more.
            r->malformedReason = reason;
            return kDscStatementDropped;
        }
        if (!Append(v, c))
            return kDscNoMemory;
    }
}

} // namespace

// The exported copy of kClassTable for DscIsClass, spelled out because the header declares a plain
// array: 32 rows of 8 entries. Its initializers are constants, so it is ready before any code
// runs.
const BYTE DescCharClassTable[256] = {
#define ROW(i)                                                                                     \
    kClassTable[i + 0], kClassTable[i + 1], kClassTable[i + 2], kClassTable[i + 3],                \
        kClassTable[i + 4], kClassTable[i + 5], kClassTable[i + 6], kClassTable[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

DWORD DscNameRun(const char* text, DWORD n, bool* allDigits) {
    // An empty run reports allDigits as true, so callers must look at the length as well.
    DWORD i = 0;
    bool digits = true;
#if defined(__SSE2__)
    // Name characters are "/" and the digits (0x2F to 0x39) and 0x40 to 0x7A.
    for (; i + kGroup <= n; i += kGroup) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const unsigned digit = InRange(v, '0', '9');
        const unsigned name = InRange(v, '/', '9') | InRange(v, '@', 'z');
        const unsigned stop = ~name & 0xFFFFu;
        // The bits below the first stop, so bytes after the run have no say in the digits test.
        // For "123 abc" stop begins at bit 3 and taken is 7; the digit bits cover all three, and
        // the run counts as digits.
        const unsigned taken = stop == 0 ? 0xFFFFu : (1u << std::countr_zero(stop)) - 1;
        digits = digits && (digit & taken) == taken;
        if (stop != 0) {
            *allDigits = digits;
            return i + static_cast<DWORD>(std::countr_zero(stop));
        }
    }
#endif
    for (; i < n; ++i) {
        const BYTE cls = kClassTable[static_cast<BYTE>(text[i])];
        if ((cls & kDscNameChar) == 0)
            break;
        digits = digits && (cls & kDscDigit) != 0;
    }
    *allDigits = digits;
    return i;
}

int DscHexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    // The mask keeps the result within 0 to 15 whatever the byte, so two results always combine
    // into one byte. 'C' gives 12; 'G' would give 16 and comes out as 0.
    return (static_cast<BYTE>(digit) - 'A' + 10) & 0x0F;
}

StatementText* DscCreateStatementText() {
    auto* t = static_cast<StatementText*>(DscAllocZeroed(sizeof(StatementText)));
    if (t == nullptr)
        return nullptr;
    // If one allocation fails, the zeroed structure holds null for the buffers not reached, not
    // stray pointers, and the half-built object is released as a whole.
    if (!InitBuffer(t->keyword) || !InitBuffer(t->option) || !InitBuffer(t->translation) ||
        !InitBuffer(t->value)) {
        DscFreeStatementText(t);
        return nullptr;
    }
    return t;
}

void DscFreeStatementText(StatementText* t) {
    if (t == nullptr)
        return;
    DscFreeMemory(t->keyword.text);
    DscFreeMemory(t->option.text);
    DscFreeMemory(t->translation.text);
    DscFreeMemory(t->value.text);
    DscFreeMemory(t);
}

namespace {

// The old end-of-file mark some editors leave at a text's end.
constexpr BYTE kEndOfFileMark = 0x1A;
constexpr BYTE kDelete = 0x7F;

// Bytes from 0x80 pass, as they may be letters of the code page. NUL, DEL and the remaining
// control characters do not.
bool IsTextByte(BYTE b) {
    return (b >= 0x20 && b != kDelete) || b == '\t' || b == '\n' || b == '\r' || b == '\f' ||
           b == kEndOfFileMark;
}

} // namespace

bool DscFindNotText(const void* bytes, std::size_t size, DWORD* line, BYTE* byte) {
    const auto* b = static_cast<const BYTE*>(bytes);
    DWORD at = 1;
    for (std::size_t i = 0; b != nullptr && i < size; ++i) {
        if (!IsTextByte(b[i])) {
            *line = at;
            *byte = b[i];
            return true;
        }
        if (b[i] == '\n' || (b[i] == '\r' && (i + 1 == size || b[i + 1] != '\n')))
            ++at;
    }
    return false;
}

// The bytes are not copied, so they must outlive the reader. The zeroed structure leaves ownsBytes
// false, and DscCloseReader then frees the reader alone.
DescReader* DscOpenReaderOnBuffer(const void* bytes, DWORD size) {
    auto* r = static_cast<DescReader*>(DscAllocZeroed(sizeof(DescReader)));
    if (r == nullptr)
        return nullptr;
    r->base = static_cast<const BYTE*>(bytes);
    r->pos = r->base;
    r->left = bytes == nullptr ? 0 : size;
    r->line = 1;
    // The byte classes of the code page, worked out once per thread and
    // code page: every reader of a process reads with the same one.
    struct Classes {
        UINT codePage = 0;
        bool ready = false;
        decltype(r->leadByte) leadByte{};
        decltype(r->plainValue) plainValue{};
    };
    thread_local Classes classes;
    UINT codePage = GetACP();
    if (!classes.ready || classes.codePage != codePage) {
        // Assigning a fresh object clears the marks of the previous code page. The lead bytes must
        // be filled in first, because plainValue is derived from them.
        classes = Classes{codePage, true, {}, {}};
        for (int b = 0x80; b < 256; ++b)
            classes.leadByte[b] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != 0;
        for (int b = 0; b < 256; ++b)
            classes.plainValue[b] = kPlainValue[b] && !classes.leadByte[b];
    }
    // The reader gets its own copy, so a later change of the thread's cached tables does not
    // affect one already open.
    std::memcpy(r->leadByte, classes.leadByte, sizeof r->leadByte);
    std::memcpy(r->plainValue, classes.plainValue, sizeof r->plainValue);
    return r;
}

DescReader* DscOpenReader(LPCWSTR path) {
    const void* bytes = nullptr;
    DWORD size = 0;
    if (!DscReadFile(path, &bytes, &size))
        return nullptr;
    DescReader* r = DscOpenReaderOnBuffer(bytes, size);
    // Until ownsBytes is set, nothing else would release the file's bytes, so they are freed here
    // when no reader could be made.
    if (r == nullptr) {
        DscFreeMemory(const_cast<void*>(bytes));
        return nullptr;
    }
    r->ownsBytes = true;
    return r;
}

void DscCloseReader(DescReader* r) {
    if (r == nullptr)
        return;
    if (r->ownsBytes)
        DscFreeMemory(const_cast<BYTE*>(r->base));
    DscFreeMemory(r);
}

// One reader and one StatementText serve for a whole text: call again after kDscStatementOk or
// kDscStatementDropped, and stop at kDscEndOfFile. For `*PageSize A4: "x"` the keyword is
// PageSize, the option A4 and the value "x" with its quotes.
int DscReadStatement(StatementText* t, DescReader* r) {
    Clear(t->keyword);
    Clear(t->option);
    Clear(t->translation);
    Clear(t->value);
    r->malformedReason = nullptr;
    r->endState = kDscReadClean;

    // Statement search: a "*" first on a line; "*%" starts a comment.
    char c;
    for (;;) {
        if (!ReadByte(r, &c))
            return kDscEndOfFile;
        // The line end is already consumed here; going on to SkipLine would swallow the whole next
        // line.
        if (DscIsClass(c, kDscLineEnd))
            continue;
        if (c == '*') {
            t->line = r->line;
            if (!Peek(r, &c))
                return kDscEndOfFile;
            if (c != '%')
                break;
        }
        // Reached for comments and for lines that begin with anything but "*", a blank included.
        SkipLine(r);
    }

    // 1. Keyword.
    if (!ReadRun(r, t->keyword, NameRun))
        return kDscNoMemory;
    if (t->keyword.length == 0)
        return Malformed(r, "no keyword after '*'");
    // 2. A keyword alone on its line.
    if (!Peek(r, &c))
        return LostAtEnd(r, kDscReadLostAtEnd);
    // Only a line end directly after the keyword counts as this form; the other three buffers stay
    // empty.
    if (DscIsClass(c, kDscLineEnd)) {
        Advance(r);
        return kDscStatementOk;
    }
    // 3. Option word.
    SkipBlanks(r);
    if (!Peek(r, &c))
        return LostAtEnd(r, kDscReadLostAtEnd);
    // With the ':' next there is no option word, and its buffer stays empty: that is how "*Key: v"
    // differs from "*Key A: v".
    if (c != ':') {
        if (!ReadRun(r, t->option, OptionRun))
            return kDscNoMemory;
        if (t->option.length == 0)
            return Malformed(r, "bad character after the keyword");
        SkipBlanks(r);
        if (!Peek(r, &c))
            return LostAtEnd(r, kDscReadLostAtEnd);
        // 4. Translation word.
        if (c != ':') {
            if (!ReadRun(r, t->translation, OptionRun))
                return kDscNoMemory;
            if (t->translation.length == 0)
                return Malformed(r, "bad character after the option word");
            SkipBlanks(r);
            if (!Peek(r, &c))
                return LostAtEnd(r, kDscReadLostAtEnd);
            if (c != ':')
                return Malformed(r, "':' expected after the translation word");
        }
    }
    Advance(r); // the ':'
    return ReadValue(t, r);
}
