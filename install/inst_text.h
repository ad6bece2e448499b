// Small text helpers the installation's files share: decimal numbers as
// UTF-16 text, the ASCII upper case of a character, a drive path.
#pragma once

#include "platform/kernel/types.h"

#include <string>

// The decimal text of a number, e.g. u"42".
inline std::u16string InstDecimalText(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// The upper case of an ASCII letter; any other character as it is.
inline WCHAR InstUpperAscii(WCHAR c) {
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - (u'a' - u'A')) : c;
}

// 1 when the path starts with a drive letter and a colon ("C:...").
inline bool InstIsDrivePath(const WCHAR* path) {
    return path != nullptr && path[0] != 0 && path[1] == u':';
}

// Whether a text is missing or empty.
inline bool InstIsEmptyText(const WCHAR* text) {
    return text == nullptr || text[0] == 0;
}
