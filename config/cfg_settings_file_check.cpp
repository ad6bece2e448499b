// The check line that makes a settings section written by the transfer
// engine tell when it was cut short or changed.
#include "config/cfg_settings_file_check.h"

#include "config/cfg_ini_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kCheckKey[] = "ZstCheck";
constexpr std::uint32_t kCrcPolynomial = 0xEDB88320u; // CRC-32 (reflected)
constexpr DWORD kCheckLineChars = 40;

thread_local CfgSectionCheck tLast = CfgSectionCheck::kNotLooked;

std::uint32_t Crc32(std::uint32_t crc, const char* bytes, std::size_t n) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (kCrcPolynomial & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// The end of the section whose body starts at body: the next header line or
// the end of the text.
const char* SectionEnd(const char* body) {
    const char* line = body;
    while (*line != 0 && *line != '[') {
        line = CfgNextLine(line);
    }
    return line;
}

// The CRC-32 and length of the bytes from `from` as they were written with
// CRLF line ends: a bare LF counts as CR LF.  Reads up to `to`, or until
// `limit` bytes are counted; `stop` is where it stopped.
struct Expanded {
    std::uint32_t crc = 0;
    unsigned long bytes = 0;
    const char* stop = nullptr;
};
Expanded ExpandLineEnds(std::uint32_t crc, const char* from, const char* to, unsigned long limit) {
    static const char kCr = '\r';
    Expanded e{crc, 0, from};
    const char* p = from;
    for (; p < to && e.bytes < limit; ++p) {
        if (*p == '\n' && (p == from || p[-1] != '\r')) {
            if (limit - e.bytes < 2) {
                break;
            }
            e.crc = Crc32(e.crc, &kCr, 1);
            ++e.bytes;
        }
        e.crc = Crc32(e.crc, p, 1);
        ++e.bytes;
    }
    e.stop = p;
    return e;
}

// True when a line of the text ends in a bare LF.
bool HasBareLineFeed(const char* from, const char* to) {
    for (const char* p = from; p < to; ++p) {
        if (*p == '\n' && (p == from || p[-1] != '\r')) {
            return true;
        }
    }
    return false;
}

// Reads "<bytes>,<8 hex digits>" up to the line's end.
bool ParseCheck(const char* value, unsigned long* bytes, std::uint32_t* crc) {
    char* end = nullptr;
    if (*value < '0' || *value > '9') {
        return false;
    }
    *bytes = std::strtoul(value, &end, 10);
    if (end == nullptr || *end != ',') {
        return false;
    }
    const char* hex = end + 1;
    *crc = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = hex[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) {
            return false;
        }
        *crc = (*crc << 4) | static_cast<std::uint32_t>(digit);
    }
    return hex[8] == '\r' || hex[8] == '\n' || hex[8] == 0;
}

} // namespace

const char* CfgSectionCheckText(CfgSectionCheck c) {
    switch (c) {
    case CfgSectionCheck::kLineEnds:
        return "had its line ends changed from CRLF to LF since it was written (its text is "
               "whole)";
    case CfgSectionCheck::kChangedLineEnds:
        return "was changed since it was written (its check does not match; its line ends "
               "were changed from CRLF to LF too)";
    case CfgSectionCheck::kCut:
        return "is cut short (it holds less than was written)";
    case CfgSectionCheck::kChanged:
        return "was changed since it was written (its check does not match)";
    case CfgSectionCheck::kUnsealed:
        return "carries no check (written by an older version or another program)";
    case CfgSectionCheck::kWhole:
        return "is whole";
    case CfgSectionCheck::kNotLooked:
        break;
    }
    return "was not checked";
}

CfgSectionCheck CfgCheckSectionText(const char* body) {
    if (body == nullptr) {
        return CfgSectionCheck::kNotLooked;
    }
    const char* end = SectionEnd(body);
    for (const char* line = body; line < end; line = CfgNextLine(line)) {
        const char* value = line;
        if (!CfgMatchKey(kCheckKey, &value)) {
            continue;
        }
        unsigned long bytes = 0;
        std::uint32_t crc = 0;
        if (!ParseCheck(value, &bytes, &crc)) {
            return CfgSectionCheck::kChanged;
        }
        const char* after = CfgNextLine(line);
        const auto before = static_cast<unsigned long>(line - body);
        if (after == line || (*after == 0 && after[-1] != '\n') || bytes < before) {
            return bytes < before ? CfgSectionCheck::kChanged : CfgSectionCheck::kCut;
        }
        if (HasBareLineFeed(body, end)) {
            // Counted as written, with CRLF line ends.
            const Expanded head = ExpandLineEnds(0, body, line, bytes);
            if (head.stop != line) {
                return CfgSectionCheck::kChangedLineEnds;
            }
            const Expanded tail = ExpandLineEnds(head.crc, after, end, bytes - head.bytes);
            if (head.bytes + tail.bytes < bytes) {
                return tail.stop < end ? CfgSectionCheck::kChangedLineEnds : CfgSectionCheck::kCut;
            }
            return tail.crc == crc ? CfgSectionCheck::kLineEnds : CfgSectionCheck::kChangedLineEnds;
        }
        const unsigned long rest = bytes - before;
        if (static_cast<unsigned long>(end - after) < rest) {
            return CfgSectionCheck::kCut;
        }
        const std::uint32_t found = Crc32(Crc32(0, body, before), after, rest);
        return found == crc ? CfgSectionCheck::kWhole : CfgSectionCheck::kChanged;
    }
    return CfgSectionCheck::kUnsealed;
}

CfgSectionCheck CfgCheckSettingsFileSection(const WCHAR* path, const WCHAR* section) {
    char* image = CfgOpenIniImage(path, FALSE);
    if (image == nullptr) {
        return CfgSectionCheck::kNotLooked;
    }
    const CfgSectionCheck c = CfgCheckSectionText(CfgIniImageFindSection(section, image));
    CfgFreeIniImage(image);
    return c;
}

BOOL CfgSealSectionText(char* buffer, DWORD capacity, DWORD* length, DWORD bodyStart,
                        DWORD checkAt) {
    if (buffer == nullptr || length == nullptr || bodyStart > checkAt || checkAt > *length) {
        return FALSE;
    }
    const DWORD covered = *length - bodyStart;
    char line[kCheckLineChars];
    const int n = std::snprintf(line, sizeof line, "%s=%lu,%08X\r\n", kCheckKey,
                                static_cast<unsigned long>(covered),
                                static_cast<unsigned>(Crc32(0, buffer + bodyStart, covered)));
    if (n <= 0 || static_cast<DWORD>(n) > capacity - *length) {
        return FALSE;
    }
    std::memmove(buffer + checkAt + n, buffer + checkAt, *length - checkAt);
    std::memcpy(buffer + checkAt, line, static_cast<std::size_t>(n));
    *length += static_cast<DWORD>(n);
    return TRUE;
}

CfgSectionCheck CfgLastSectionCheck() {
    return tLast;
}

void CfgNoteSectionCheck(CfgSectionCheck c) {
    tLast = c;
}
