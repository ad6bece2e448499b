/*
 * Answers the private-profile calls from IniDocument objects and packs the results in the caller's
 * buffer. String reads go through ReadString, which resolves the path, loads the document and sets
 * the last error, and then through CopyValue or CopyList. Writes check their names first; a string
 * write is then either applied through ModifyFile or, while tDeferDepth is above zero, put on the
 * held list of its file. The ANSI calls convert their text and use the same paths, keeping a null
 * argument apart from an empty one because the two ask for different things.
 */
#include "platform/kernel/profile.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile_internal.h"
#include "platform/kernel/security.h"
#include "platform/kernel/text.h"

#include <cstring>
#include <string>
#include <vector>

namespace zelp::platform {

using namespace profile_detail;

namespace {

// The length -1 makes the count include the final zero: "ab" gives n = 3, and the last resize
// drops the zero again. A count of 0 (failure) or 1 (only the zero) gives an empty string. Null
// gives an empty string too, so callers that care test the original pointer.
std::u16string WideFrom(LPCSTR s) {
    std::u16string out;
    if (!s || !*s) {
        return out;
    }
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 1) {
        return out;
    }
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The length is passed in, so no zero is counted and n is the exact size of the result. The API
// takes an int, hence the upper limit; too long a text or a failed conversion gives an empty
// string.
std::string AnsiFrom(std::u16string_view s) {
    std::string out;
    if (s.empty() || s.size() > static_cast<size_t>(INT_MAX)) {
        return out;
    }
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                nullptr, nullptr);
    if (n <= 0) {
        return out;
    }
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Copies a value: the characters that fit and a zero; size - 1 when cut.
template <class Ch> DWORD CopyValue(std::basic_string_view<Ch> value, Ch* buffer, DWORD size) {
    if (!buffer || size == 0) {
        return 0;
    }
    size_t n = value.size();
    // A value holding a zero ends there, as the caller will read it.
    size_t zero = value.find(Ch(0));
    if (zero != std::basic_string_view<Ch>::npos) {
        n = zero;
    }
    // One place is kept for the zero: "abcdef" with size 4 copies "abc" and returns 3.
    if (n >= size) {
        n = size - 1;
    }
    std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = Ch(0);
    return static_cast<DWORD>(n);
}

// Copies a list of strings, each with its zero and the list with a second
// zero.  When it does not fit, the text is cut so that it ends with two
// zeros at the end of the buffer and the result is size - 2.
template <class Ch>
DWORD CopyList(const std::vector<std::basic_string<Ch>>& items, Ch* buffer, DWORD size) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::basic_string<Ch> text;
    for (const auto& item : items) {
        // A name holding a zero would split in two; it ends at the zero.
        text.append(item.c_str());
        text.push_back(Ch(0));
    }
    // The text already has a zero after every item, so one more place is enough. The items "ab"
    // and "c" make 5 characters, need size 6 and return 5; with size 5 the buffer gets "ab", its
    // zero and two more zeros, and the result is 3.
    if (text.size() + 1 <= size) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = Ch(0);
        // An empty list has no item to bring the first of the two zeros, so a reader that looks
        // for a pair needs this one.
        if (text.empty() && size >= 2) {
            buffer[1] = Ch(0);
        }
        return static_cast<DWORD>(text.size());
    }
    if (size < 2) {
        buffer[0] = Ch(0);
        return 0;
    }
    std::copy(text.begin(), text.begin() + (size - 2), buffer);
    buffer[size - 2] = Ch(0);
    buffer[size - 1] = Ch(0);
    return size - 2;
}

// The result is a view into the caller's string and lives no longer than it. Only spaces and tabs
// at the end go; leading ones stay.
std::u16string_view DefaultText(LPCWSTR defaultValue) {
    std::u16string_view d =
        defaultValue ? std::u16string_view(defaultValue) : std::u16string_view();
    while (!d.empty() && (d.back() == u' ' || d.back() == u'\t')) {
        d.remove_suffix(1);
    }
    return d;
}

// What a string read answers before it is copied to the caller's buffer.
struct StringAnswer {
    // Tells which of the two fields below holds the answer, and so whether CopyList or CopyValue
    // is to be used.
    bool isList = false;
    std::u16string value;
    std::vector<std::u16string> list;
};

// A null section is tested before a null key, so with both null the answer is the section names.
// The last error is part of the result and callers must preserve it while they copy; when the path
// does not resolve, it is not set here.
StringAnswer ReadString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName) {
    StringAnswer answer;
    std::string path;
    if (!ResolveIniPath(fileName, path)) {
        answer.isList = !section || !key;
        answer.value = DefaultText(defaultValue);
        return answer;
    }
    bool exists = false;
    auto doc = LoadForRead(path, exists);
    bool found = false;
    if (!section) {
        answer.isList = true;
        answer.list = doc->SectionNames();
        // A file without sections still counts as found; only a missing file makes this listing
        // report an error.
        found = exists;
    } else if (!key) {
        answer.isList = true;
        found = doc->KeyNames(section, answer.list);
    } else {
        found = doc->GetValue(section, key, answer.value);
        if (!found) {
            answer.value = DefaultText(defaultValue);
        }
    }
    SetLastError(found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return answer;
}

// The arithmetic is unsigned and wraps at 2^32: "-12ab" gives 4294967284, which is -12 as an INT,
// and "4294967297" gives 1. Blanks are not skipped, so a quoted value that starts with one gives
// 0.
UINT ParseInt(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - u'0');
    }
    return negative ? 0u - value : value;
}

// Splits a zero-separated, double-zero-ended list.
std::vector<std::u16string> SplitList(LPCWSTR entries) {
    // The empty string is the end mark, so an empty item cannot occur inside the list. The pointer
    // must not be null; the caller handles that case.
    std::vector<std::u16string> out;
    for (LPCWSTR p = entries; *p;) {
        std::u16string_view item(p);
        out.emplace_back(item);
        p += item.size() + 1;
    }
    return out;
}

std::u16string_view FirstLine(std::u16string_view value) {
    size_t cut = value.find_first_of(u"\r\n");
    return cut == std::u16string_view::npos ? value : value.substr(0, cut);
}

} // namespace

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR fileName) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    StringAnswer a = ReadString(section, key, defaultValue, fileName);
    DWORD error = GetLastError();
    DWORD n = a.isList ? CopyList<char16_t>(a.list, buffer, size)
                       : CopyValue<char16_t>(a.value, buffer, size);
    SetLastError(error);
    return n;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // These strings must outlive the read, which gets pointers into them. A null section, key or
    // file name is passed on as null, while a null default may become empty because both give an
    // empty default.
    std::u16string s = WideFrom(section), k = WideFrom(key), d = WideFrom(defaultValue),
                   f = WideFrom(fileName);
    StringAnswer a = ReadString(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, d.c_str(),
                                fileName ? f.c_str() : nullptr);
    // The conversions below may set the last error themselves, so the one from the read is kept
    // and put back at the end.
    DWORD error = GetLastError();
    DWORD n;
    if (a.isList) {
        std::vector<std::string> list;
        // Items are converted before the copy, so that the size and the result count ANSI
        // characters rather than UTF-16 units.
        for (const auto& item : a.list) {
            list.push_back(AnsiFrom(item));
        }
        n = CopyList<char>(list, buffer, size);
    } else {
        std::string value = AnsiFrom(a.value);
        n = CopyValue<char>(value, buffer, size);
    }
    SetLastError(error);
    return n;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    // ReadString would take a null here as a request for a list, which has no number in it.
    if (!section || !key) {
        return static_cast<UINT>(defaultValue);
    }
    // With an empty default, an absent key and an empty value look the same, and both lead to the
    // caller's number.
    StringAnswer a = ReadString(section, key, u"", fileName);
    if (a.value.empty()) {
        return static_cast<UINT>(defaultValue);
    }
    return ParseInt(a.value);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    if (!section || !key) {
        return static_cast<UINT>(defaultValue);
    }
    std::u16string s = WideFrom(section), k = WideFrom(key), f = WideFrom(fileName);
    return GetPrivateProfileIntW(s.c_str(), k.c_str(), defaultValue,
                                 fileName ? f.c_str() : nullptr);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
    if (!section) {
        if (!key && !value) {
            return TRUE; // flush: every write is in the file already
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s(section);
    if (!IniDocument::IsValidSectionName(s) || (key && !IniDocument::IsValidKeyName(key))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (tDeferDepth > 0) {
        std::string path;
        if (!ResolveIniPath(fileName, path)) {
            return FALSE;
        }
        HeldFile* held = &HoldFile(path, fileName);
        HeldWrite w;
        // The two flags keep null apart from empty: a null value deletes the key, while an empty
        // one sets it to nothing.
        w.section = s;
        w.hasKey = key != nullptr;
        if (key) {
            w.key = key;
        }
        w.hasValue = value != nullptr;
        if (value) {
            w.value = FirstLine(value);
        }
        held->writes.push_back(std::move(w));
        return TRUE;
    }
    return ModifyFile(fileName,
                      [&](IniDocument& doc) {
                          // The key is tested first, so a null key deletes the section even when a
                          // value is given.
                          if (!key) {
                              return doc.DeleteSection(s);
                          }
                          if (!value) {
                              return doc.DeleteKey(s, key);
                          }
                          return doc.SetValue(s, key, FirstLine(value));
                      })
               ? TRUE
               : FALSE;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    std::u16string s = WideFrom(section), k = WideFrom(key), v = WideFrom(value),
                   f = WideFrom(fileName);
    return WritePrivateProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr,
                                      value ? v.c_str() : nullptr, fileName ? f.c_str() : nullptr);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    if (!buffer || size == 0 || !section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Stays empty when the path does not resolve or the section is missing, and the caller then
    // still gets a properly ended empty list.
    std::vector<std::u16string> entries;
    std::string path;
    bool found = false;
    if (ResolveIniPath(fileName, path)) {
        bool exists = false;
        found = LoadForRead(path, exists)->Entries(section, entries);
    }
    DWORD n = CopyList<char16_t>(entries, buffer, size);
    SetLastError(found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return n;
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR fileName) {
    if (!section || !IniDocument::IsValidSectionName(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s(section);
    if (!entries) {
        return ModifyFile(fileName, [&](IniDocument& doc) { return doc.DeleteSection(s); }) ? TRUE
                                                                                            : FALSE;
    }
    std::vector<std::u16string> lines = SplitList(entries);
    // Every line is cut and checked before the file is touched. One string can so give one line
    // only, and a line that starts with '[' after blanks is refused because it would read back as
    // a header and split the section.
    for (auto& line : lines) {
        line = std::u16string(FirstLine(line));
        size_t first = line.find_first_not_of(u" \t");
        if (first != std::u16string::npos && line[first] == u'[') {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    return ModifyFile(fileName, [&](IniDocument& doc) { return doc.ReplaceSection(s, lines); })
               ? TRUE
               : FALSE;
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, fileName);
}
}
