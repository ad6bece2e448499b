// Character sets of GDI fonts and the ANSI code pages they stand for.
#pragma once

#include "platform/kernel/types.h"

// Font character sets.
#define ANSI_CHARSET 0u
#define DEFAULT_CHARSET 1u
#define SYMBOL_CHARSET 2u
#define MAC_CHARSET 77u
#define SHIFTJIS_CHARSET 128u
#define HANGEUL_CHARSET 129u
#define HANGUL_CHARSET 129u
#define JOHAB_CHARSET 130u
#define GB2312_CHARSET 134u
#define CHINESEBIG5_CHARSET 136u
#define GREEK_CHARSET 161u
#define TURKISH_CHARSET 162u
#define VIETNAMESE_CHARSET 163u
#define HEBREW_CHARSET 177u
#define ARABIC_CHARSET 178u
#define BALTIC_CHARSET 186u
#define RUSSIAN_CHARSET 204u
#define THAI_CHARSET 222u
#define EASTEUROPE_CHARSET 238u
#define OEM_CHARSET 255u

// What the source of TranslateCharsetInfo holds.
#define TCI_SRCCHARSET 1u
#define TCI_SRCCODEPAGE 2u
#define TCI_SRCFONTSIG 3u
#define TCI_SRCLOCALE 0x1000u

// Unicode subset bits (fsUsb) and code-page bits (fsCsb) of a font.
struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};

struct CHARSETINFO {
    UINT ciCharset;
    UINT ciACP;
    FONTSIGNATURE fs;
};
using LPCHARSETINFO = CHARSETINFO*;

extern "C" {

// Translates a character set, an ANSI code page, a code-page bit of a font
// signature or a locale into the matching CHARSETINFO (the character set,
// its ANSI code page and the one code-page bit in fs.fsCsb[0]; fsUsb and
// fsCsb[1] stay zero).  For TCI_SRCFONTSIG src points at the fsCsb pair;
// for the other flags the source is the value of the pointer itself.
// FALSE with ERROR_INVALID_PARAMETER for a null output, an unknown flag or
// a source that names no known character set.
ZELP_PLATFORM_API BOOL TranslateCharsetInfo(DWORD* src, LPCHARSETINFO cs, DWORD flags);
}
