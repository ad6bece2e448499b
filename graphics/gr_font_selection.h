// The description of the current font that the font-select steps fill and
// the font-select records carry.
#pragma once

#include "platform/kernel/types.h"

// TextRenderKind.
constexpr signed char kRenderDeviceText = 2;
constexpr signed char kRenderOutlines = 4;
constexpr signed char kRenderGlyphs = 5;
// GlyphCodeKind.
constexpr BYTE kCodeCharacters = 2;
constexpr BYTE kCodeGlyphIndices = 3;

struct FontSelection {
    BYTE italic;
    BYTE bold;
    signed char renderKind;
    BYTE vertical;
    BYTE underline;
    BYTE charSet;
    BYTE pitchAndFamily;
    BYTE boldCopy;
    WORD weight;
    SHORT escapement; // whole degrees, 0 to 359, counter-clockwise
    WORD emHeight;
    WORD emWidth;
    WORD averageWidth;
    char familyName[260]; // multibyte, NUL-terminated, rest zero
    char faceName[260];
    SHORT internalLeading;
    WORD defaultChar;
    DWORD fontId;
    WORD cacheGeneration;
    BYTE codeKind;
};
