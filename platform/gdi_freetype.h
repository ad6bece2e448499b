// FreeType as the engine uses it: one library for the process, and the
// rasterisation of outlines into spans of pixels.
#pragma once

#include "platform/gdi_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <string>

namespace zelp::platform::gdi {

// The process's FreeType library (null when it cannot start); calls that
// use it hold FreeTypeMutex.
FT_Library FreeType();
std::mutex& FreeTypeMutex();

// The pixels an outline (26.6 device coordinates) covers at least half,
// inside clip, as spans.
bool RasterizeOutline(FT_Outline* outline, const RECTL& clip, std::vector<Span>& spans);

// fontconfig started for the process (once; released at its end).
bool FontconfigReady();

// The file and face index fontconfig matches for a logical font (face
// name, weight, italic, character set, family kind).
bool MatchFace(const LOGFONTW& lf, std::string& file, int& index);
// fontconfig set up for the process (released when it ends); false when it
// cannot be.
bool FontconfigReady();

// The most points one FreeType outline holds.
constexpr int OutlinePointLimit = 32767;

} // namespace zelp::platform::gdi
