// UTF-16 and UTF-8: the one conversion of the platform and the host (a
// character outside the basic plane is a surrogate pair in UTF-16 and four
// bytes in UTF-8).  The strict forms, for names, are Utf16ToUtf8 and
// Utf8ToUtf16 of machine.h: they answer false on unpaired surrogates or bad
// UTF-8 (overlong forms, encoded surrogates, past U+10FFFF, cut short).
#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <string_view>

namespace zelp::platform {

// For texts shown to people: what cannot be converted becomes U+FFFD
// instead of failing the whole text.
ZELP_PLATFORM_API std::string Utf8Shown(std::u16string_view in);
ZELP_PLATFORM_API std::u16string Utf16Shown(std::string_view in);

// Appends the UTF-8 bytes of one code point (U+0000 to U+10FFFF).
ZELP_PLATFORM_API void AppendUtf8(char32_t code, std::string& out);

} // namespace zelp::platform
