#include "config/cfg_ini_image.h"

#include "config/cfg_language.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/text.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// Names and keys are converted into at most this many ANSI bytes.
constexpr int kAnsiNameBytes = 522;

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// UTF-16 to ANSI of the system code page, with the terminator; false when
// it needs more than capacity bytes.
bool ToAnsi(const WCHAR* text, char* out, int capacity) {
    if (!text[0]) {
        out[0] = 0;
        return true;
    }
    return WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr) > 0;
}

std::string ToAnsiString(const WCHAR* text) {
    int need = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (need <= 1) {
        return {};
    }
    std::string out(static_cast<size_t>(need), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), need, nullptr, nullptr);
    out.resize(static_cast<size_t>(need - 1));
    return out;
}

// Empties the output and copies the default (at most capacity - 1 characters).
WORD ReturnDefault(const WCHAR* defaultValue, WCHAR* output, WORD capacity) {
    if (!output || capacity == 0) {
        return 0;
    }
    std::memset(output, 0, capacity * sizeof(WCHAR));
    if (defaultValue) {
        lstrcpynW(output, defaultValue, capacity);
    }
    return static_cast<WORD>(lstrlenW(output));
}

// The leading decimal number of a text: blanks, an optional sign, digits.
INT LeadingNumber(const WCHAR* text) {
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) {
        ++text;
    }
    bool negative = false;
    if (*text == u'+' || *text == u'-') {
        negative = *text == u'-';
        ++text;
    }
    long long value = 0;
    while (*text >= u'0' && *text <= u'9') {
        value = value * 10 + (*text - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
        ++text;
    }
    if (negative) {
        return static_cast<INT>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<INT>(value);
}

// End of the line starting at off (just after its LF, or textLength).
DWORD LineEnd(const char* text, DWORD textLength, DWORD off) {
    while (off < textLength && text[off] != '\n') {
        ++off;
    }
    return off < textLength ? off + 1 : textLength;
}

// Offset of the first line that begins with '[' (textLength when none).
DWORD FirstHeader(const char* text, DWORD textLength) {
    for (DWORD off = 0; off < textLength; off = LineEnd(text, textLength, off)) {
        if (text[off] == '[') {
            return off;
        }
    }
    return textLength;
}

// The length of a section's text without the blank lines that end it.
DWORD BodyLengthWithoutBlankTail(const char* section, DWORD length) {
    DWORD kept = 0;
    for (DWORD off = 0; off < length;) {
        const DWORD end = LineEnd(section, length, off);
        bool blank = true;
        for (DWORD i = off; i < end && blank; ++i) {
            blank =
                section[i] == '\r' || section[i] == '\n' || section[i] == ' ' || section[i] == '\t';
        }
        if (!blank || off == 0) {
            kept = end;
        }
        off = end;
    }
    return kept;
}

// The byte-order marks a settings file may start with: its text is then
// UTF-8 or UTF-16LE, as the platform's profile functions read it, and not
// the system code page (the model ini and the presets the driver ships hold
// every language's texts this way).
constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char kUtf16LeMark[] = {0xFF, 0xFE};

bool StartsWith(const char* bytes, DWORD size, const unsigned char* mark, DWORD markSize) {
    return size >= markSize && std::memcmp(bytes, mark, markSize) == 0;
}

// The text of a marked file in the system code page, as the lookups read
// an image: a character the code page cannot hold becomes its default
// character, never bytes of another encoding read as characters.  Null when
// the file has no mark (its bytes are the image) or memory runs out.
char* AnsiImageOfMarkedText(const char* bytes, DWORD size) {
    std::u16string wide;
    if (StartsWith(bytes, size, kUtf8Mark, sizeof kUtf8Mark)) {
        const char* text = bytes + sizeof kUtf8Mark;
        const int length = static_cast<int>(size - sizeof kUtf8Mark);
        const int need = length > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0) : 0;
        wide.resize(static_cast<size_t>(need > 0 ? need : 0));
        if (need > 0) {
            MultiByteToWideChar(CP_UTF8, 0, text, length, wide.data(), need);
        }
    } else if (StartsWith(bytes, size, kUtf16LeMark, sizeof kUtf16LeMark)) {
        const DWORD units = (size - sizeof kUtf16LeMark) / sizeof(WCHAR);
        wide.resize(units);
        std::memcpy(wide.data(), bytes + sizeof kUtf16LeMark, units * sizeof(WCHAR));
    } else {
        return nullptr;
    }
    // A zero inside the text would end the image early: it reads as a blank.
    for (char16_t& c : wide) {
        if (c == 0) {
            c = u' ';
        }
    }
    const int units = static_cast<int>(wide.size());
    const int need =
        units > 0 ? WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr)
                  : 0;
    auto* image =
        static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(need > 0 ? need : 0) + 1));
    if (image != nullptr && need > 0) {
        WideCharToMultiByte(CP_ACP, 0, wide.data(), units, image, need, nullptr, nullptr);
    }
    return image;
}

} // namespace

char* CfgOpenIniImage(const WCHAR* path, BOOL largeOnly) {
    if (!path || !path[0] || path[1] != u':') {
        return nullptr;
    }
    return CfgReadIniImageFile(path, largeOnly);
}

char* CfgReadIniImageFile(const WCHAR* path, BOOL largeOnly) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size >= 0x7FFFFFFFu ||
        (largeOnly && size < 65536)) {
        CloseHandle(file);
        return nullptr;
    }
    auto* image = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(size) + 1));
    if (!image) {
        CloseHandle(file);
        return nullptr;
    }
    DWORD read = 0;
    BOOL ok = size == 0 || ReadFile(file, image, size, &read, nullptr);
    CloseHandle(file);
    if (!ok || (size && read != size)) {
        GlobalFree(image);
        return nullptr;
    }
    if (StartsWith(image, size, kUtf8Mark, sizeof kUtf8Mark) ||
        StartsWith(image, size, kUtf16LeMark, sizeof kUtf16LeMark)) {
        char* ansi = AnsiImageOfMarkedText(image, size);
        GlobalFree(image);
        return ansi;
    }
    return image;
}

BOOL CfgFreeIniImage(char* image) {
    GlobalFree(image);
    return TRUE;
}

const char* CfgNextLine(const char* cursor) {
    while (*cursor && *cursor != '\n') {
        ++cursor;
    }
    return *cursor ? cursor + 1 : cursor;
}

const char* CfgNextLineCounted(const char* cursor, DWORD* count) {
    DWORD n = 0;
    while (*cursor && *cursor != '\n') {
        ++cursor;
        ++n;
    }
    ++cursor; // past the LF, or past the terminating zero
    ++n;
    if (count) {
        *count = n;
    }
    return cursor;
}

BOOL CfgMatchSectionHeader(const char* name, const char** cursor) {
    const char* c = *cursor;
    for (; *name; ++name, ++c) {
        if (!*c || AsciiLower(*c) != AsciiLower(*name)) {
            return FALSE;
        }
    }
    if (*c != ']') {
        return FALSE;
    }
    *cursor = c + 1;
    return TRUE;
}

const char* CfgIniImageFindSection(const WCHAR* section, const char* image) {
    if (!section || !image) {
        return nullptr;
    }
    char name[kAnsiNameBytes];
    if (!ToAnsi(section, name, sizeof name)) {
        return nullptr;
    }
    for (const char* line = image; *line; line = CfgNextLine(line)) {
        if (*line == '[') {
            const char* c = line + 1;
            if (CfgMatchSectionHeader(name, &c)) {
                return CfgNextLine(c);
            }
        }
    }
    return nullptr;
}

BOOL CfgMatchKey(const char* key, const char** cursor) {
    const char* c = *cursor;
    for (; *key; ++key, ++c) {
        if (!*c || AsciiLower(*c) != AsciiLower(*key)) {
            return FALSE;
        }
    }
    if (*c != '=') {
        return FALSE;
    }
    *cursor = c + 1;
    return TRUE;
}

WORD CfgCopyIniValue(char* output, const char* cursor, WORD capacity) {
    if (!output || capacity == 0) {
        return 0;
    }
    WORD n = 0;
    while (n + 1 < capacity && cursor[n] && cursor[n] != '\r' && cursor[n] != '\n') {
        output[n] = cursor[n];
        ++n;
    }
    output[n] = 0;
    return n;
}

WORD CfgIniImageGetString(const WCHAR* key, const WCHAR* defaultValue, WCHAR* output, WORD capacity,
                          const char* body, DWORD* offset) {
    if (!body) {
        if (offset) {
            *offset = 0;
        }
        return ReturnDefault(defaultValue, output, capacity);
    }
    if (!offset || !key || !output || capacity == 0) {
        return ReturnDefault(defaultValue, output, capacity);
    }
    char ansiKey[kAnsiNameBytes];
    if (!ToAnsi(key, ansiKey, sizeof ansiKey)) {
        return ReturnDefault(defaultValue, output, capacity);
    }
    const char* start = body + *offset;
    const char* cursor = start;
    bool secondPass = false;
    for (;;) {
        if (*cursor == '[' || *cursor == 0) {
            if (secondPass) {
                *offset = 0;
                return ReturnDefault(defaultValue, output, capacity);
            }
            secondPass = true;
            cursor = body;
            continue;
        }
        if (secondPass && cursor == start) {
            return ReturnDefault(defaultValue, output, capacity);
        }
        const char* value = cursor;
        if (CfgMatchKey(ansiKey, &value)) {
            auto* scratch = static_cast<char*>(GlobalAlloc(GPTR, capacity));
            if (!scratch) {
                return ReturnDefault(defaultValue, output, capacity);
            }
            WORD n = CfgCopyIniValue(scratch, value, capacity);
            std::memset(output, 0, capacity * sizeof(WCHAR));
            if (n) {
                int need = MultiByteToWideChar(CP_ACP, 0, scratch, n, nullptr, 0);
                std::u16string wide(static_cast<size_t>(need > 0 ? need : 0), u'\0');
                if (need > 0) {
                    MultiByteToWideChar(CP_ACP, 0, scratch, n, wide.data(), need);
                }
                size_t copy = wide.size() < capacity ? wide.size() : capacity - 1u;
                std::memcpy(output, wide.data(), copy * sizeof(WCHAR));
            }
            GlobalFree(scratch);
            // Step past the value and the byte after it (never past the
            // image's terminating zero), then to the next line start.
            const char* next = value + n;
            if (n && *next) {
                ++next;
            }
            next = CfgNextLine(next);
            *offset = static_cast<DWORD>(next - body);
            return n;
        }
        cursor = CfgNextLine(cursor);
    }
}

INT CfgIniImageGetInt(const WCHAR* key, INT defaultValue, const char* body, DWORD* offset) {
    WCHAR text[11] = {};
    WORD n = CfgIniImageGetString(key, u"", text, 11, body, offset);
    return n ? LeadingNumber(text) : defaultValue;
}

BOOL CfgIniBufferAddSection(DWORD* length, const WCHAR* section, char* buffer) {
    if (!length || !section || !buffer) {
        return FALSE;
    }
    if (!section[0]) {
        return TRUE;
    }
    std::string line = "[" + ToAnsiString(section) + "]\r\n";
    if (*length > kCfgIniWriteBufferSize || line.size() > kCfgIniWriteBufferSize - *length) {
        return FALSE;
    }
    std::memcpy(buffer + *length, line.data(), line.size());
    *length += static_cast<DWORD>(line.size());
    return TRUE;
}

BOOL CfgIniBufferAddKey(DWORD* length, const WCHAR* key, const WCHAR* value, char* buffer) {
    if (!length || !key || !value || !buffer) {
        return FALSE;
    }
    if (!key[0]) {
        return TRUE;
    }
    std::string line = ToAnsiString(key) + "=" + ToAnsiString(value) + "\r\n";
    if (*length > kCfgIniWriteBufferSize || line.size() > kCfgIniWriteBufferSize - *length) {
        return FALSE;
    }
    std::memcpy(buffer + *length, line.data(), line.size());
    *length += static_cast<DWORD>(line.size());
    return TRUE;
}

const char* CfgLocateSectionText(const char* name, const char* text, DWORD textLength,
                                 DWORD* length) {
    if (!name || !text) {
        return nullptr;
    }
    DWORD nameLength = static_cast<DWORD>(std::strlen(name));
    for (DWORD off = 0; off < textLength; off = LineEnd(text, textLength, off)) {
        if (text[off] != '[' || off + 1 + nameLength >= textLength) {
            continue;
        }
        bool same = true;
        for (DWORD i = 0; i < nameLength && same; ++i) {
            same = AsciiLower(text[off + 1 + i]) == AsciiLower(name[i]);
        }
        if (!same || text[off + 1 + nameLength] != ']') {
            continue;
        }
        DWORD end = LineEnd(text, textLength, off);
        while (end < textLength && text[end] != '[') {
            end = LineEnd(text, textLength, end);
        }
        if (length) {
            *length = end - off;
        }
        return text + off;
    }
    return nullptr;
}

BOOL CfgReadIniSectionText(const WCHAR* path, const WCHAR* section, std::string* text) {
    if (!path || !section || !text) {
        return FALSE;
    }
    char name[kAnsiNameBytes];
    std::string whole;
    if (!ToAnsi(section, name, sizeof name) || !zelp::platform::ProfileReadFileText(path, whole) ||
        whole.size() > 0x7FFFFFFFu) {
        return FALSE;
    }
    DWORD sectionLength = 0;
    const char* at =
        CfgLocateSectionText(name, whole.data(), static_cast<DWORD>(whole.size()), &sectionLength);
    if (at == nullptr) {
        return FALSE;
    }
    text->assign(at, BodyLengthWithoutBlankTail(at, sectionLength));
    return TRUE;
}

BOOL CfgRewriteIniSection(SettingContext* ctx, const WCHAR* path, const WCHAR* section,
                          const char* text, DWORD textLength) {
    if (!path || !section || !text) {
        return FALSE;
    }
    char name[kAnsiNameBytes];
    if (!ToAnsi(section, name, sizeof name)) {
        return FALSE;
    }
    // The old content (none when the file does not exist yet), as this
    // thread's held writes leave it.
    std::string old;
    if (!zelp::platform::ProfileReadFileText(path, old) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND) {
        StgSetFileLoadStatus(ctx, GetLastError());
        return FALSE;
    }
    if (old.size() > 0x7FFFFFFFu) {
        StgSetFileLoadStatus(ctx, ERROR_WRITE_FAULT);
        return FALSE;
    }
    const DWORD oldSize = static_cast<DWORD>(old.size());
    DWORD sectionLength = 0;
    const char* oldSection = CfgLocateSectionText(name, old.data(), oldSize, &sectionLength);
    std::string image;
    if (oldSection != nullptr) {
        // The section is replaced where it stands; blank lines that end it
        // stay, so that what separates it from the next one is kept too.
        const DWORD start = static_cast<DWORD>(oldSection - old.data());
        const DWORD end = start + BodyLengthWithoutBlankTail(oldSection, sectionLength);
        if (end - start == textLength && std::memcmp(oldSection, text, textLength) == 0) {
            return TRUE; // nothing changes: the file is left as it is
        }
        image.assign(old, 0, start);
        image.append(text, textLength);
        image.append(old, end, std::string::npos);
    } else {
        // A new section goes in front of the first one; lines that belong
        // to no section stay before it, and so still belong to none.
        const DWORD first = FirstHeader(old.data(), oldSize);
        image.assign(old, 0, first);
        if (first > 0 && old[first - 1] != '\n') {
            image.append("\r\n");
        }
        image.append(text, textLength);
        image.append(old, first, std::string::npos);
    }
    if (!zelp::platform::ProfileWriteFileText(path, image)) {
        const DWORD error = GetLastError();
        StgSetFileLoadStatus(ctx, error ? error : ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
