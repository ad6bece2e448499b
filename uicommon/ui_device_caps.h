// The device-capabilities lists: papers with their names and sizes, bins
// with their names, resolutions, the paper extents, the landscape angle and
// the colour capability, answered from the description nodes of the paper,
// source and resolution items, the option constants and the model limits.
//
// The queries only read the settings: no item is written or marked
// changed.  They may refresh the context's table of custom paper sizes.
#pragma once

#include "settings/fm_events.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Items of the lists.
constexpr SettingItem kCapsPaperItem = SettingItem::dmPaperSize;
constexpr SettingItem kCapsSourceItem = SettingItem::dmDefaultSource;
constexpr SettingItem kCapsResolutionItem = SettingItem::zdmDstResolutionW;
constexpr SettingItem kCapsResolutionBoth = SettingItem::zdmDstResolutionBoth;
constexpr SettingItem kCapsCustomWidthItem = SettingItem::wdmFreeSizeWidth; // the custom-size width
constexpr SettingItem kCapsCustomLengthItem = SettingItem::wdmFreeSizeLength;

// Entry lengths (UTF-16 characters, zero-filled) of the name lists.
constexpr INT kCapsPaperNameChars = 64;
constexpr INT kCapsBinNameChars = 24;

// The extent codes of StgGetPaperExtent.
constexpr DWORD kCapsMinExtent = 4;
constexpr DWORD kCapsMaxExtent = 5;

// Module events offered before the bin and resolution lists; a module that
// answers (a non-zero answer) lists every option, the rules' exclusions
// left aside.
constexpr DWORD kEventListAllResolutions = kFmEventListAllResolutions;
constexpr DWORD kEventListAllBins = kFmEventListAllBins;
using StgCapsListEvent = FmAnswerArgs;

// Model slots read here.
constexpr DWORD kModelSlotLandscapeAngle = 8;
constexpr DWORD kModelSlotFallbackResolution = 9;
// The number in a slot of the context's model record (the template's for
// a null context); 0 for a slot outside the record.
DWORD StgCapsModelNumber(SettingContext* ctx, DWORD slot);

// --- Papers (the paper item's PickPage node) --------------------------------------
// The public paper ids of the options the rules do not exclude, into out
// (may be null); the count.  -1 without a usable node, for an option
// without a named constant, or when no paper is listed.
INT StgGetPaperIds(SettingContext* ctx, WORD* out, DWORD item);
// Their names, entryLength characters each: the custom size's name for a
// custom paper (384 to 393), else the string of the option value.  The
// count, or -1.
INT StgGetPaperNames(SettingContext* ctx, WCHAR* out, INT entryLength, DWORD item);
// Their sizes as {width, length} pairs in 0.1 mm: the custom size's for a
// custom or user-defined paper, else the option's own.  The count, or -1.
INT StgGetPaperSizes(SettingContext* ctx, INT* out, DWORD item);

// --- Bins (the source item's PickSlot node) ---------------------------------------
// The public bin ids, after module event 33; the count, or -1.
INT StgGetBins(SettingContext* ctx, WORD* out, DWORD item);
// Their names, entryLength characters each (the string of the option
// value); the count, or -1.
INT StgGetBinNames(SettingContext* ctx, WCHAR* out, INT entryLength, DWORD item);

// --- Resolutions, extents and the rest ------------------------------------------------
// {x dpi, y dpi} pairs into out (may be null); the number of pairs.  When
// no list can be made, the one pair of the model's fallback resolution.
INT StgGetResolutions(SettingContext* ctx, INT* out);
// Mode 0: StgGetResolutions.  Mode 1: one resolution code per allowed
// option of item 38 (the code of its square dpi), or of item 152 (its
// public value) while 38 is a number; when no such list can be made, the
// one entry of item 38's value or the model's fallback resolution in dpi.
// The number of entries (pairs in mode 0); out may be null.
INT StgEnumResolutions(SettingContext* ctx, INT* out, INT mode);
// The landscape angle of the model (90).
DWORD StgGetLandscapeAngle(SettingContext* ctx);
// The smallest (code 4) or largest (any other code, 5 by the callers)
// custom paper in 0.1 mm, within the custom-size range: {width, length}
// into out (may be null); the answer is length << 16 | width.  Called on
// the context template, whose display unit is millimetres.
DWORD StgGetPaperExtent(SettingContext* ctx, WORD* out, DWORD code);
// The range of the custom width (item 916) or length (917) in the display
// unit, rounded inward; FALSE for other items.
BOOL StgGetCustomRange(SettingContext* ctx, DWORD item, LONG* minimum, LONG* maximum);
// 1 when the device mode's machine prints colour (bit 0 of its machine-type
// byte), unless bit 0 of flags is set and the device mode asks for
// monochrome; else 0.  devmode holds at least the 1236-byte device mode.
BOOL StgIsColorDevice(DWORD flags, const void* devmode);
// Bit n of the low byte of value.
BOOL StgTestBit(DWORD value, DWORD n);
// 1 when the printer has its duplex unit (item 10014).
BOOL StgHasDuplexSourceOption(SettingContext* ctx);
