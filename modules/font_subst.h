// The font-substitution module: the device-font lists and the table that
// maps TrueType faces to the printer's device fonts (items 10004 to 10009),
// and the pages 1009 and 4004 that edit the table.
#pragma once

#include "description/node_queries.h"
#include "platform/gdi/gdi_user.h"
#include "settings/setting_context.h"

// Device fonts first, then the option (cartridge) fonts.
INT FmCountDeviceFonts(SettingContext* ctx);
// The name of font index n; the empty text when n is not below the count.
const WCHAR* FmGetDeviceFontName(SettingContext* ctx, INT index);
// Replaces the table by count records (owned by the settings from now on);
// without records, by the factory table.  The table the first replacement
// displaced is kept for a rollback of the settings history.
void FmSetFontSubstTable(SettingContext* ctx, INT count, FontSubstitutionRecord* records);
// The device font of the first record whose face equals the name (case
// counts), else the name of font 0.
const WCHAR* FmFindFontSubstitute(SettingContext* ctx, const WCHAR* face);

// The font-family enumeration callback of list 2385 and of the watermark
// module's font combos; lParam is an FmFontEnumParam.  Always 1.
struct FmFontEnumParam {
    SettingContext* ctx;
    ControlRecord* control;
    WCHAR* buffer; // room for a display row (kFmFontRowChars)
};

// A display row of list 2385: the face padded with blanks to 31
// characters, " > ", then the device font.
inline constexpr INT kFmFontFaceChars = 31;
inline constexpr INT kFmFontDevicePart = 34; // where the device font starts
inline constexpr INT kFmFontRowChars = 128;
// Pixels of a row of list 2385 that its face column takes (its line drawn at
// the last of them): half the row, or more so that the widest face of the
// list, measured in the font selected into dc, fits with a gap after it, as
// long as the widest device font still fits after that.
inline constexpr INT kFmFontCellGap = 4;
