// The font matching's tables (generated from platform/gdi/data): the faces
// that stand in for a Windows machine's faces and other names, and the
// faces that stand in by language, family kind and pitch when a logical
// font names no face the machine has.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstddef>
#include <iterator>

namespace zelp::platform::gdi {

// A face name drawn with a stand-in family of the machine's font folder;
// an installed one is a face of a Windows machine, listed and reported
// under its own name, else the fonts carry the stand-in's name.
struct FontStandIn {
    const char16_t* face;
    const char16_t* family;
    bool installed;
};

// Family kinds beyond FF_ROMAN, FF_SWISS and FF_MODERN, and the wildcards.
constexpr BYTE kFamilyScript = 0x40;
constexpr BYTE kFamilyDecorative = 0x50;
constexpr BYTE kAnyKind = 0xFF;
constexpr BYTE kAnyPitch = 0xFF;

// The stand-in of a logical font in language (empty: any), family kind
// (lfPitchAndFamily & 0xF0) and pitch (lfPitchAndFamily & 3).
struct FontFallback {
    const char* language;
    BYTE kind;
    BYTE pitch;
    const char16_t* family;
};

extern const FontStandIn kFontStandIns[];
extern const size_t kFontStandInCount;
extern const FontFallback kFontFallbacks[];
extern const size_t kFontFallbackCount;

} // namespace zelp::platform::gdi
