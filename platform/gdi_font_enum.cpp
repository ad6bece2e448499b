// The installed font families, from fontconfig.
#include "platform/gdi_charset.h"
#include "platform/gdi_freetype.h"
#include "platform/gdi_user.h"
#include "platform/machine.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <string>

using namespace zelp::platform::gdi;
using zelp::platform::Utf8ToUtf16;

namespace {

// Enumerates installed font families by turning fontconfig's list into GDI structures for a
// caller's callback. ListFaces reads the list into a multimap sorted by family name, which puts
// equal names next to each other. EnumFontFamiliesW builds that map anew per call, filters it by
// name or collapses the runs, and reports what is left until the callback returns 0.
struct Face {
    std::u16string family;
    DWORD type;
    LONG weight;
    BYTE italic;
    BYTE fixed;
};

bool IsOutlineFormat(const char* format) {
    return format != nullptr &&
           (std::string_view(format) == "TrueType" || std::string_view(format) == "CFF");
}

// Every face, keyed by family name (the first name fontconfig gives).
std::multimap<std::u16string, Face> ListFaces() {
    std::multimap<std::u16string, Face> faces;
    if (!FontconfigReady())
        return faces;
    FcPattern* pattern = FcPatternCreate();
    // FcFontList returns only the properties named here, so a property read in the loop below has
    // to be in this list.
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
    FcFontSet* set =
        pattern != nullptr && objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr)
            continue;
        Face face{};
        if (!Utf8ToUtf16(reinterpret_cast<const char*>(family), face.family) || face.family.empty())
            continue;
        // Cut before the name becomes the map key; the copy into lfFaceName relies on this limit
        // to fit and to leave the terminating zero.
        face.family.resize(std::min<size_t>(face.family.size(), LF_FACESIZE - 1));
        FcChar8* format = nullptr;
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format);
        face.type = IsOutlineFormat(reinterpret_cast<const char*>(format)) ? TRUETYPE_FONTTYPE
                                                                           : RASTER_FONTTYPE;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        // Fontconfig has its own weight scale: 80 (regular) becomes 400, 200 (bold) becomes 700.
        face.weight = static_cast<LONG>(FcWeightToOpenType(weight));
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        face.italic = slant != FC_SLANT_ROMAN ? 1 : 0;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        face.fixed = spacing == FC_MONO ? 1 : 0;
        faces.emplace(face.family, face);
    }
    if (set != nullptr)
        FcFontSetDestroy(set);
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    return faces;
}

} // namespace

INT EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
    if (proc == nullptr)
        return 0;
    const std::multimap<std::u16string, Face> faces = ListFaces();
    const std::u16string wanted = family != nullptr ? std::u16string(family) : std::u16string();
    // Stays 1 when no face matches, so 0 from here on means that the callback stopped the
    // enumeration.
    INT answer = 1;
    const std::u16string* last = nullptr;
    for (const auto& [name, face] : faces) {
        // With a name, all its faces pass; without one, only the first of each run, so A, A, B
        // reports A and B.
        if (family != nullptr ? name != wanted : (last != nullptr && *last == name))
            continue;
        last = &name;
        LOGFONTW lf{};
        lf.lfWeight = face.weight;
        lf.lfItalic = face.italic;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfPitchAndFamily = static_cast<BYTE>(face.fixed != 0 ? FIXED_PITCH : VARIABLE_PITCH);
        std::copy(name.begin(), name.end(), lf.lfFaceName);
        TEXTMETRICW tm{};
        tm.tmWeight = face.weight;
        tm.tmItalic = face.italic;
        tm.tmCharSet = ANSI_CHARSET;
        // The low bit set means variable pitch, despite its Windows name TMPF_FIXED_PITCH: a fixed
        // TrueType face gives 4, a proportional one 5.
        tm.tmPitchAndFamily = static_cast<BYTE>(
            (face.fixed != 0 ? 0 : 1) | (face.type == TRUETYPE_FONTTYPE ? TMPF_TRUETYPE : 0));
        answer = proc(&lf, &tm, face.type, lParam);
        if (answer == 0)
            break;
    }
    return answer;
}
