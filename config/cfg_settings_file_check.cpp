// The check line that makes a settings section written by the transfer
// engine tell when it was cut short or changed.
#include "config/cfg_settings_file_check.h"

#include "config/cfg_ini_image.h"
#include "config/cfg_settings_file.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr char kCheckKey[] = "ZstCheck";
// A preset's read-only mark, written after its file is saved.
constexpr char kReadonlyMarkKey[] = "readonly";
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

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The keys written after a section's transfer text, in the order they are
// written (a settings file's device items are a part of a default
// section's item ranges), by their names in ASCII lower case.
struct LaterKeys {
    std::unordered_map<std::string, std::size_t> order;
    std::size_t lastDeviceItem = 0; // the last key a settings file's device items write
    std::size_t lastRangeItem = 0;  // the last key a default section's ranges write
};

const LaterKeys& Later() {
    static const LaterKeys keys = [] {
        LaterKeys k;
        std::size_t next = 0;
        const auto add = [&](DWORD first, DWORD last) {
            for (DWORD id = first; id <= last; ++id) {
                const ItemRecordStatic* row = StgFindItemRow(id);
                if (row == nullptr || row->name == nullptr || row->name[0] == 0) {
                    continue;
                }
                std::string name;
                for (const WCHAR* c = row->name; *c != 0; ++c) {
                    name.push_back(LowerAscii(static_cast<char>(*c)));
                }
                k.order.emplace(std::move(name), next);
                if (id == kItemLastId) {
                    k.lastDeviceItem = next;
                }
                k.lastRangeItem = next;
                ++next;
            }
        };
        add(kItemSecondRunFirstId, kItemLastId);
        add(kCfgFirstTrayNameItem, kCfgLastTrayNameItem);
        return k;
    }();
    return keys;
}

// One line of a section: its key (lower case), whether it has a value,
// whether it is blank and whether it ends with a line end.
struct Line {
    std::string key;
    bool value = false;
    bool blank = true;
    bool ended = false;
};

Line ReadLine(const char* at) {
    Line l;
    const char* p = at;
    for (; *p != 0 && *p != '\n'; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r') {
            l.blank = false;
        }
        if (*p == '=') {
            l.value = true;
        } else if (!l.value && *p != '\r') {
            l.key.push_back(LowerAscii(*p));
        }
    }
    l.ended = *p == '\n';
    return l;
}

// True when a line from body up to `to` (the check line left out) is one
// of the keys written after the transfer's text: the check covers them.
bool CoversLaterKeys(const char* body, const char* checkLine, const char* to) {
    const LaterKeys& later = Later();
    for (const char* line = body; line < to; line = CfgNextLine(line)) {
        if (line != checkLine && later.order.count(ReadLine(line).key) != 0) {
            return true;
        }
    }
    return false;
}

// What follows the text the check covers, from `covered` to the section's
// end: blank lines and a preset's read-only mark may; in a section an
// earlier version wrote (its checked text holds none of the keys written
// after the transfer's text) those keys may too, in the order they were
// written, and the section is whole when they end as they were written.
// Anything else was added since.
CfgSectionCheck JudgeTail(const char* body, const char* checkLine, const char* covered,
                          const char* end, CfgSectionCheck whole) {
    const bool lastSection = *end == 0;
    bool tail = false;
    bool earlier = false;
    std::size_t next = 0;
    std::size_t last = 0;
    const LaterKeys& later = Later();
    for (const char* line = covered; line < end; line = CfgNextLine(line)) {
        const Line l = ReadLine(line);
        if (l.blank || (l.value && l.key == kReadonlyMarkKey)) {
            continue;
        }
        if (!tail) {
            tail = true;
            earlier = !CoversLaterKeys(body, checkLine, covered);
            if (!earlier) {
                return CfgSectionCheck::kAdded;
            }
        }
        if (!l.ended && lastSection) {
            return CfgSectionCheck::kCut; // its last line stops short
        }
        const auto found = later.order.find(l.key);
        if (!l.value || found == later.order.end() || found->second < next) {
            return CfgSectionCheck::kAdded;
        }
        last = found->second;
        next = last + 1;
    }
    if (!tail) {
        return whole;
    }
    if (lastSection && last != later.lastDeviceItem && last != later.lastRangeItem) {
        return CfgSectionCheck::kCut; // the keys stop before the last one written
    }
    return whole == CfgSectionCheck::kLineEnds ? whole : CfgSectionCheck::kOlderTail;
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
    case CfgSectionCheck::kAdded:
        return "has lines added after the text its check covers (changed since it was "
               "written)";
    case CfgSectionCheck::kOlderTail:
        return "carries its last keys outside its check (written by an earlier version), so a "
               "change to them cannot be told";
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
            if (tail.crc != crc) {
                return CfgSectionCheck::kChangedLineEnds;
            }
            return JudgeTail(body, line, tail.stop, end, CfgSectionCheck::kLineEnds);
        }
        const unsigned long rest = bytes - before;
        if (static_cast<unsigned long>(end - after) < rest) {
            return CfgSectionCheck::kCut;
        }
        const std::uint32_t found = Crc32(Crc32(0, body, before), after, rest);
        if (found != crc) {
            return CfgSectionCheck::kChanged;
        }
        return JudgeTail(body, line, after + rest, end, CfgSectionCheck::kWhole);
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

BOOL CfgSealWholeSection(SettingContext* ctx, const WCHAR* path, const WCHAR* section) {
    std::string text;
    if (!CfgReadIniSectionText(path, section, &text)) {
        return TRUE; // no section to seal
    }
    const char* start = text.c_str();
    const char* body = CfgNextLine(start);
    const char* line = body;
    for (; *line != 0; line = CfgNextLine(line)) {
        const char* value = line;
        if (CfgMatchKey(kCheckKey, &value)) {
            break;
        }
    }
    if (*line == 0) {
        return TRUE; // a section without a check line stays without one
    }
    const auto checkAt = static_cast<DWORD>(line - start);
    const auto checkLength = static_cast<DWORD>(CfgNextLine(line) - line);
    std::vector<char> buffer(text.size() + kCheckLineChars);
    std::memcpy(buffer.data(), start, checkAt);
    std::memcpy(buffer.data() + checkAt, line + checkLength, text.size() - checkAt - checkLength);
    DWORD length = static_cast<DWORD>(text.size()) - checkLength;
    return CfgSealSectionText(buffer.data(), static_cast<DWORD>(buffer.size()), &length,
                              static_cast<DWORD>(body - start), checkAt) &&
                   CfgRewriteIniSection(ctx, path, section, buffer.data(), length)
               ? TRUE
               : FALSE;
}

CfgSectionCheck CfgLastSectionCheck() {
    return tLast;
}

void CfgNoteSectionCheck(CfgSectionCheck c) {
    tLast = c;
}
