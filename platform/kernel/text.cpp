/*
 * Converts text between code pages and UTF-16 through iconv, answers questions about code pages
 * and provides the lstr string functions. Both conversions resolve symbolic code pages, copy ASCII
 * directly and pass other runs to a converter cached for each thread, collecting the output in a
 * Sink that either measures or writes. Where iconv stops at input it cannot convert, they write a
 * substitute or fail, and after a substitute they reset the converter and go on. Lead-byte queries
 * and the treatment of unassigned bytes use tables probed once for each code page and shared
 * between threads.
 */
#include "platform/kernel/text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelp::platform {
namespace {

constexpr char16_t kReplacementUnit = 0xFFFD;

// Turns the symbolic code pages into numbers, since the converter and byte-class caches are keyed
// by number. Other values pass through unchecked; an unsupported one shows up later when
// iconv_open fails.
UINT ResolveCodePage(UINT cp) {
    if (cp == CP_ACP || cp == CP_THREAD_ACP) {
        return Facts().codePage;
    }
    if (cp == CP_OEMCP) {
        return GetOEMCP();
    }
    return cp;
}

// By default the name is CP and the number, so 1252 gives CP1252; the listed pages go by names of
// their own.
std::string IconvName(UINT cp) {
    switch (cp) {
    case CP_UTF8:
        return "UTF-8";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    case 20932:
        return "EUC-JP";
    case 51949:
        return "EUC-KR";
    default:
        return "CP" + std::to_string(cp);
    }
}

// One converter per code page and direction, per thread (iconv_t keeps state).
struct Converters {
    // Failed opens are kept too, as the value -1, so an unsupported page is tried only once per
    // thread and direction.
    std::unordered_map<std::uint64_t, iconv_t> open;
    ~Converters() {
        for (auto& [key, cd] : open) {
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(cd);
            }
        }
    }
};

// Returns this thread's converter in its initial state, or -1 when iconv cannot open the page. The
// cache owns the handle, so callers must not close it. Another call for the same page and
// direction resets the same handle, so it must not be fetched again in the middle of a sequence.
iconv_t Converter(UINT cp, bool toWide) {
    thread_local Converters converters;
    // The low bit holds the direction, which keeps the two converters of a page apart: 1252 gives
    // 2505 to wide and 2504 from wide.
    std::uint64_t key = (static_cast<std::uint64_t>(cp) << 1) | (toWide ? 1 : 0);
    auto it = converters.open.find(key);
    if (it == converters.open.end()) {
        std::string name = IconvName(cp);
        // Naming the byte order keeps iconv from putting a byte order mark in front of the output.
        iconv_t cd =
            toWide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
        it = converters.open.emplace(key, cd).first;
    }
    if (it->second != reinterpret_cast<iconv_t>(-1)) {
        iconv(it->second, nullptr, nullptr, nullptr, nullptr); // reset shift state
    }
    return it->second;
}

// Names the multi-byte pages and takes any other number for single-byte. The answer decides
// whether a run is extended over a possible trail byte and what an undecodable byte becomes.
bool IsSingleByte(UINT cp) {
    return cp != CP_UTF8 && cp != 932 && cp != 936 && cp != 949 && cp != 950 && cp != 20932 &&
           cp != 51949 && cp != 1361;
}

enum ByteClass : std::uint8_t { kOrdinary, kLead, kUnassigned };

// Byte classes are taken from the converter itself: a byte that starts an
// incomplete sequence is a lead byte, one that cannot start any is unassigned.
const std::array<ByteClass, 256>& ByteClasses(UINT cp) {
    static std::mutex lock;
    static std::unordered_map<UINT, std::unique_ptr<std::array<ByteClass, 256>>> tables;
    // Held while a table is built, so no thread sees a half-filled one. The returned reference
    // outlives the lock because the array has its own allocation and is neither changed nor erased
    // afterwards.
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = tables[cp];
    if (!slot) {
        slot = std::make_unique<std::array<ByteClass, 256>>();
        slot->fill(kOrdinary);
        std::string name = IconvName(cp);
        // UTF-8 is not probed and its table stays kOrdinary, so none of its bytes counts as a DBCS
        // lead byte. A page that iconv cannot open ends up the same way.
        iconv_t cd =
            cp == CP_UTF8 ? reinterpret_cast<iconv_t>(-1) : iconv_open("UTF-16LE", name.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            for (int b = 0x80; b < 0x100; ++b) {
                char in[1] = {static_cast<char>(b)};
                char out[8];
                char* ip = in;
                char* op = out;
                size_t il = 1, ol = sizeof out;
                // Each byte is probed from the initial state, so the incomplete sequence of an
                // earlier probe cannot affect it.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // iconv reports EINVAL when the input ends inside a character, which is what a
                // lone lead byte looks like, such as 0x83 in page 932.
                if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
                    (*slot)[b] = errno == EINVAL ? kLead : kUnassigned;
                }
            }
            iconv_close(cd);
        }
    }
    return *slot;
}

// Output sink that counts when no buffer is given and stops at capacity.
template <typename T> struct Sink {
    T* dst;
    size_t capacity; // 0 = measure only
    size_t count = 0;
    bool overflow = false;
    // With capacity 0 only count grows and dst is not touched. Otherwise count stops at capacity,
    // so it is not the size needed and overflow must be checked first: four characters into
    // capacity 3 leave three written, count 3 and overflow set.
    void Put(T c) {
        if (capacity) {
            if (count >= capacity) {
                overflow = true;
                return;
            }
            dst[count] = c;
        }
        ++count;
    }
};

// Copies at most maxChars - 1 characters of src and a terminating null.
template <typename T> T* CopyBounded(T* dst, const T* src, int maxChars) {
    // With maxChars 4, "hello" becomes "hel" and a terminator; with 1 only the terminator is
    // written. A limit of 0 has no room even for that, hence the null result.
    if (!dst || !src || maxChars <= 0) {
        return nullptr;
    }
    int i = 0;
    // The limit is tested before src is read, so src needs no terminator within the part that is
    // copied.
    for (; i < maxChars - 1 && src[i]; ++i) {
        dst[i] = src[i];
    }
    dst[i] = 0;
    return dst;
}

} // namespace
} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

UINT GetACP() {
    return Facts().codePage;
}

// Derives the OEM page from the machine's ANSI page. The first group uses one page for both roles,
// others are mapped, such as 1250 to 852, and a page without a case gives 437.
UINT GetOEMCP() {
    switch (Facts().codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 874:
        return Facts().codePage;
    case 1250:
        return 852;
    case 1251:
        return 866;
    case 1253:
        return 737;
    case 1254:
        return 857;
    case 1255:
        return 862;
    case 1256:
        return 720;
    case 1257:
        return 775;
    default:
        return 437;
    }
}

// A page is valid if a converter to UTF-16 opens, and that converter stays cached for later
// conversions on this thread. Symbolic ids are refused because they refer to a page and are not
// one themselves.
BOOL IsValidCodePage(UINT codePage) {
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) {
        return FALSE;
    }
    return Converter(codePage, true) != reinterpret_cast<iconv_t>(-1) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    UINT cp = ResolveCodePage(codePage);
    return ByteClasses(cp)[testChar] == kLead ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE testChar) {
    return IsDBCSLeadByteEx(CP_ACP, testChar);
}

// Takes ASCII byte by byte and other bytes in runs through iconv. With cchWideChar 0 nothing is
// written and the result is the size needed. Failures return 0, but characters converted before
// the failure may already be in dst.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst,
                        int cchWideChar) {
    if (!src || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !dst) ||
        (dst && static_cast<const void*>(dst) == static_cast<const void*>(src))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = ResolveCodePage(codePage);
    // With -1 the terminator is part of the input and is counted, so "abc" gives 4. With an
    // explicit length no terminator is added.
    size_t length = cbMultiByte == -1 ? std::strlen(src) + 1 : static_cast<size_t>(cbMultiByte);
    Sink<char16_t> out{dst, static_cast<size_t>(cchWideChar)};
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    bool singleByte = IsSingleByte(cp);

    size_t i = 0;
    while (i < length) {
        // ASCII needs no converter in any code page the system uses.
        auto b = static_cast<unsigned char>(src[i]);
        if (b < 0x80) {
            out.Put(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        iconv_t cd = Converter(cp, true);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Convert the run up to the next ASCII byte (keeps iconv calls short).
        size_t end = i;
        while (end < length && static_cast<unsigned char>(src[end]) >= 0x80) {
            ++end;
        }
        // A double-byte trail may be ASCII: extend by one byte past a lead byte.
        if (!singleByte && end < length && end > i) {
            // In page 932 the bytes 0x83 0x5C form one character, but the run stops after 0x83.
            // Without the extra byte iconv would see a cut sequence, and 0x5C would be taken as a
            // character of its own.
            end = std::min(length, end + 1);
        }
        char* ip = const_cast<char*>(src + i);
        size_t il = end - i;
        // iconv advances ip and lowers il itself. E2BIG only means that the local buffer is full,
        // so the loop goes round again with the rest of the input.
        while (il > 0) {
            char16_t buffer[256];
            char* op = reinterpret_cast<char*>(buffer);
            size_t ol = sizeof buffer;
            size_t r = iconv(cd, &ip, &il, &op, &ol);
            size_t produced = (sizeof buffer - ol) / sizeof(char16_t);
            for (size_t k = 0; k < produced; ++k) {
                out.Put(buffer[k]);
            }
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                // An undecodable or cut sequence: one byte is consumed.
                if (strict) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                auto bad = static_cast<unsigned char>(*ip);
                // In a single-byte page the byte keeps its value, for example an unassigned 0x81
                // becomes U+0081, and WideCharToMultiByte turns that back into the same byte.
                out.Put(singleByte ? static_cast<char16_t>(bad) : kReplacementUnit);
                ++ip;
                --il;
                // Drops any state left by the failed sequence, so the next byte is read as the
                // start of a character.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        i = static_cast<size_t>(ip - src);
    }
    if (out.overflow) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(out.count);
}

// Follows the same scheme as MultiByteToWideChar in the other direction, with the same meaning of
// -1 and of a zero output size. Characters the page lacks become the default character, and
// usedDefaultChar reports whether that happened.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!src || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !dst) ||
        (dst && static_cast<const void*>(dst) == static_cast<const void*>(src))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = ResolveCodePage(codePage);
    // UTF-8 can encode every Unicode character, so a default character has no role there and
    // asking for one is an error.
    if (cp == CP_UTF8 && (defaultChar || usedDefaultChar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = cchWideChar == -1 ? static_cast<size_t>(lstrlenW(src)) + 1
                                      : static_cast<size_t>(cchWideChar);
    Sink<char> out{dst, static_cast<size_t>(cbMultiByte)};
    bool usedDefault = false;
    const char* fallback = defaultChar ? defaultChar : "?";
    size_t fallbackLength = std::strlen(fallback);
    if (fallbackLength == 0) {
        // An empty default string puts out its terminator, one null byte, for each replaced
        // character; with length 0 the character would vanish from the output.
        fallbackLength = 1;
    }

    size_t i = 0;
    while (i < length) {
        char16_t c = src[i];
        if (c < 0x80) {
            out.Put(static_cast<char>(c));
            ++i;
            continue;
        }
        iconv_t cd = Converter(cp, false);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        size_t end = i;
        // Surrogates lie above 0x80, so a run never ends between the halves of a pair.
        while (end < length && src[end] >= 0x80) {
            ++end;
        }
        // The units are handed over as raw bytes and read as UTF-16LE, which relies on a
        // little-endian host.
        char* ip = reinterpret_cast<char*>(const_cast<char16_t*>(src + i));
        size_t il = (end - i) * sizeof(char16_t);
        while (il > 0) {
            char buffer[512];
            char* op = buffer;
            size_t ol = sizeof buffer;
            size_t r = iconv(cd, &ip, &il, &op, &ol);
            for (size_t k = 0; k < sizeof buffer - ol; ++k) {
                out.Put(buffer[k]);
            }
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                // Not in the code page (or a lone surrogate): the default character,
                // except that an unassigned byte of a single-byte code page
                // comes back as itself.
                char16_t unit;
                std::memcpy(&unit, ip, sizeof unit);
                // The counterpart of the pass-through in MultiByteToWideChar: U+0081 goes out as
                // byte 0x81 where the page leaves that byte unassigned. It does not count as use
                // of the default character.
                if (IsSingleByte(cp) && unit < 0x100 && ByteClasses(cp)[unit] == kUnassigned) {
                    out.Put(static_cast<char>(unit));
                } else if (cp == CP_UTF8) {
                    if (flags & WC_ERR_INVALID_CHARS) {
                        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                        return 0;
                    }
                    // The UTF-8 encoding of U+FFFD, three bytes for one bad unit.
                    for (char e : {'\xEF', '\xBF', '\xBD'}) {
                        out.Put(e);
                    }
                } else {
                    for (size_t k = 0; k < fallbackLength; ++k) {
                        out.Put(fallback[k]);
                    }
                    usedDefault = true;
                }
                size_t skip = sizeof(char16_t);
                // A surrogate pair is one character, so both halves are skipped and it gets one
                // replacement; otherwise the second half would be replaced again. At least 4 bytes
                // must be left for the next unit to lie inside the run.
                if (unit >= 0xD800 && unit <= 0xDBFF && il >= 4) {
                    char16_t next;
                    std::memcpy(&next, ip + 2, sizeof next);
                    if (next >= 0xDC00 && next <= 0xDFFF) {
                        skip = 2 * sizeof(char16_t);
                    }
                }
                ip += skip;
                il -= skip;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        i = end;
    }
    // Set even when the output turns out not to fit, but not on the error returns above.
    if (usedDefaultChar) {
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    }
    if (out.overflow) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(out.count);
}

// Counts 16-bit units without the terminator, so a surrogate pair counts as two.
int lstrlenW(LPCWSTR s) {
    if (!s) {
        return 0;
    }
    int n = 0;
    while (s[n]) {
        ++n;
    }
    return n;
}

int lstrlenA(LPCSTR s) {
    return s ? static_cast<int>(std::strlen(s)) : 0;
}

// Copies up to and including the terminator without a limit, so dst must have room for all of src;
// lstrcpynW takes a limit.
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) {
        return nullptr;
    }
    LPWSTR d = dst;
    while ((*d++ = *src++)) {
    }
    return dst;
}

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxChars) {
    return CopyBounded(dst, src, maxChars);
}

// dst must already be terminated and have room for both texts and one terminator.
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) {
        return nullptr;
    }
    lstrcpyW(dst + lstrlenW(dst), src);
    return dst;
}

// Orders by the value of the 16-bit units, so "Z" comes before "a". A null pointer compares as an
// empty string.
int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    a = a ? a : u"";
    b = b ? b : u"";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    a = a ? a : u"";
    b = b ? b : u"";
    while (*a && FoldChar(*a) == FoldChar(*b)) {
        ++a;
        ++b;
    }
    // The units that ended the loop are folded again, so the order follows the same folding as the
    // equality test.
    char16_t x = FoldChar(*a), y = FoldChar(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int maxChars) {
    return CopyBounded(dst, src, maxChars);
}

// Folds byte by byte with std::tolower, so the result depends on the C locale and multi-byte
// characters are not folded as a whole.
int lstrcmpiA(LPCSTR a, LPCSTR b) {
    a = a ? a : "";
    b = b ? b : "";
    // The cast is needed because std::tolower is undefined for negative values other than EOF, and
    // a plain char above 0x7F can be negative.
    while (*a && std::tolower(static_cast<unsigned char>(*a)) ==
                     std::tolower(static_cast<unsigned char>(*b))) {
        ++a;
        ++b;
    }
    int x = std::tolower(static_cast<unsigned char>(*a));
    int y = std::tolower(static_cast<unsigned char>(*b));
    return x < y ? -1 : (x > y ? 1 : 0);
}
}
