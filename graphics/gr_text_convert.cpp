// UTF-16 to the system code page one character at a time: ASCII directly,
// the one Latin-1 special that is no lead byte of the double-byte code page
// directly, everything else through the engine's conversion.
#include "graphics/gr_text_convert.h"

#include "platform/gdi/gdi_engine.h"

namespace {

struct LatinSpecial {
    BYTE code;
    BYTE zero;
    WCHAR character;
};

// The characters the Windows Latin-1 code page places at 0x80-0x9F, sorted
// by character.
constexpr LatinSpecial kLatinSpecials[32] = {
    {0x80, 0, 0x0080}, {0x81, 0, 0x0081}, {0x8D, 0, 0x008D}, {0x8E, 0, 0x008E}, {0x8F, 0, 0x008F},
    {0x90, 0, 0x0090}, {0x9D, 0, 0x009D}, {0x9E, 0, 0x009E}, {0x8C, 0, 0x0152}, {0x9C, 0, 0x0153},
    {0x8A, 0, 0x0160}, {0x9A, 0, 0x0161}, {0x9F, 0, 0x0178}, {0x83, 0, 0x0192}, {0x88, 0, 0x02C6},
    {0x98, 0, 0x02DC}, {0x96, 0, 0x2013}, {0x97, 0, 0x2014}, {0x91, 0, 0x2018}, {0x92, 0, 0x2019},
    {0x82, 0, 0x201A}, {0x93, 0, 0x201C}, {0x94, 0, 0x201D}, {0x84, 0, 0x201E}, {0x86, 0, 0x2020},
    {0x87, 0, 0x2021}, {0x95, 0, 0x2022}, {0x85, 0, 0x2026}, {0x89, 0, 0x2030}, {0x8B, 0, 0x2039},
    {0x9B, 0, 0x203A}, {0x99, 0, 0x2122},
};

// Lead bytes of code page 932.
constexpr bool IsLeadByte(BYTE b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The byte of a Latin special, or -1 (a miss, or a lead byte).
int SpecialByte(WCHAR ch) {
    int low = 0, high = 31;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (kLatinSpecials[mid].character == ch) {
            const BYTE code = kLatinSpecials[mid].code;
            return IsLeadByte(code) ? -1 : code;
        }
        if (kLatinSpecials[mid].character < ch) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return -1;
}

} // namespace

ULONG GrUnicodeToMultiByte(char* destination, const WCHAR* source, ULONG sourceBytes, ULONG) {
    const ULONG count = sourceBytes / 2;
    ULONG written = 0;
    for (ULONG i = 0; i < count; ++i) {
        const WCHAR ch = source[i];
        if (ch < 0x80) {
            destination[written++] = static_cast<char>(ch);
            continue;
        }
        if (ch <= 0x9F || ch >= 0x100) {
            const int special = SpecialByte(ch);
            if (special >= 0) {
                destination[written++] = static_cast<char>(special);
                continue;
            }
        }
        WCHAR one = ch;
        ULONG bytes = 0;
        EngUnicodeToMultiByteN(destination + written, 2, &bytes, &one, sizeof one);
        written += bytes > 2 ? 2 : bytes;
    }
    return written;
}
