// Enumeration of the installed font families, as fontconfig lists them:
// TrueType and OpenType faces are TrueType fonts, others are device-less
// raster or vector faces of no particular type.
#include "platform/gdi_freetype.h"
#include "platform/gdi_user.h"
#include "platform/machine.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

// Answers font family enumeration straight from fontconfig's list, without an intermediate table.
// EnumFontFamiliesW puts a requested name into the fontconfig pattern, so the library does the
// filtering, and then calls back in list order with only the face name and font type filled in.
// FontTypeOf supplies that type from the listed pattern, which must still be alive, and yields 0
// for a missing or other format.
DWORD FontTypeOf(FcPattern* font) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch || format == nullptr) {
        return 0;
    }
    const std::string f = reinterpret_cast<const char*>(format);
    return f == "TrueType" || f == "CFF" ? TRUETYPE_FONTTYPE : 0;
}

} // namespace

extern "C" INT EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
    if (proc == nullptr || !zelp::platform::gdi::FontconfigReady()) {
        return 0;
    }
    FcPattern* pattern = FcPatternCreate();
    std::string wanted;
    if (family != nullptr && family[0] != 0) {
        std::u16string_view name(family);
        if (!zelp::platform::Utf16ToUtf8(name, wanted)) {
            FcPatternDestroy(pattern);
            return 0;
        }
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    }
    // FcFontList merges entries that agree in all requested properties; asking for the style keeps
    // the regular and bold faces of a family apart.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_STYLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (set == nullptr) {
        return 0;
    }
    INT last = 0;
    std::set<std::u16string> seen;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch ||
            name == nullptr) {
            continue;
        }
        std::u16string face;
        if (!zelp::platform::Utf8ToUtf16(reinterpret_cast<const char*>(name), face)) {
            continue;
        }
        // Only a null family reports a name once; an empty string also lists everything, but
        // repeats a name for its several faces.
        if (family == nullptr && !seen.insert(face).second) {
            continue;
        }
        LOGFONTW font{};
        const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
        std::memcpy(font.lfFaceName, face.data(), n * sizeof(WCHAR));
        TEXTMETRICW metrics{};
        last = proc(&font, &metrics, FontTypeOf(set->fonts[i]), lParam);
        if (last == 0) {
            break;
        }
    }
    // Freed only after the loop, since the name and format strings point into the set; a stop by
    // the callback also passes here.
    FcFontSetDestroy(set);
    return last;
}
