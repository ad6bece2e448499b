// FreeType as the engine uses it: one library for the process, and the
// rasterisation of outlines into spans of pixels.
#pragma once

#include "platform/gdi/gdi_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_STROKER_H

#include <cstdint>
#include <string>
#include <vector>

namespace zelp::platform::gdi {

// The process's FreeType library (null when it cannot start); calls that
// use it hold FreeTypeMutex.
FT_Library FreeType();
std::mutex& FreeTypeMutex();

// The pixels an outline (26.6 device coordinates) covers at least half,
// inside clip, as spans.
bool RasterizeOutline(FT_Outline* outline, const RECTL& clip, std::vector<Span>& spans);

// A face of the machine's font folder that a logical font is drawn with:
// its file and face index, and the name the machine shows it under (a
// stand-in's Windows face name; empty for the face's own family name).
struct FaceMatch {
    std::string file;
    int index = 0;
    std::u16string shownFamily;
};

// The face of the current machine's font folder for a logical font (face
// name, weight, italic, character set, family kind and pitch): the named
// face when the folder has it, else its stand-in from the substitution
// table, else the stand-in of its language, family kind and pitch.  Only
// the folder's faces are seen, whatever the host has installed.  Matches
// are remembered per process and machine root.  false without a machine
// root or a face.
bool MatchFace(const LOGFONTW& lf, FaceMatch& match);

// A family the current machine lists: the folder's own families and the
// Windows faces the substitution table gives stand-ins for, one entry per
// style of the face.
struct MachineFace {
    std::u16string family;
    bool outline = true; // TrueType or CFF outlines
    LONG weight = FW_NORMAL;
    bool italic = false;
    bool fixed = false;
};
// Sorted by family name (then by style); empty without a machine root.
std::vector<MachineFace> MachineFaces();

// Moves on whenever the machine root the fonts are taken from changes, so
// that caches keyed on a match can tell a stale one.
std::uint64_t MachineFontsGeneration();

// The FreeType face of a file and face index, opened once per process and
// shared by every font made with it (each font sizes it with its own
// FT_Size); null when it cannot be opened.  The caller holds FreeTypeMutex
// and releases what it acquired, also under it.  A released face stays
// open for the next font while the machine root stays the same.
FT_Face AcquireFace(const std::string& file, int index);
void ReleaseFace(FT_Face face);

// The most points one FreeType outline holds.
constexpr int OutlinePointLimit = 32767;

} // namespace zelp::platform::gdi
