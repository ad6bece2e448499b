// The three font lists of a printer: the fonts resident in the printer, the
// fonts of installed option cartridges, and the font-substitution table
// that maps TrueType faces to device fonts.  In printer data each is a
// counted array of fixed records (the table split into numbered pairs of
// values); in a context, a count item and a reference item holding a block.
#pragma once

#include "description/node_queries.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Flags of the list writers.
constexpr DWORD kFontWriteFromDescription = 0x1; // the description's list, not the context's
constexpr DWORD kFontWriteIfChanged = 0x2;       // only when it differs from the baseline
constexpr DWORD kFontWriteFactory = 0x100;       // the table: the factory names

// Count and reference items of the lists.
constexpr SettingItem kItemFontTableNum = SettingItem::zdmFontTableNum;
constexpr SettingItem kItemDeviceFontNum = SettingItem::zdmDeviceFontNum;
constexpr SettingItem kItemOptionFontNum = SettingItem::zdmOptionFontNum;

// Each 1 when the list is loaded; 0 when the device-font or option-font
// list ended up empty or could not be read, or when the table could not be
// read (an empty table loads as 1).  A missing count value first creates
// the list from the printer description.
BOOL CfgLoadDeviceFontList(HANDLE printer, SettingContext* ctx);
BOOL CfgLoadOptionFontList(HANDLE printer, SettingContext* ctx);
BOOL CfgLoadFontTable(HANDLE printer, SettingContext* ctx);
// All three in this order; 1 when all gave 1.
BOOL CfgLoadFontLists(HANDLE printer, SettingContext* ctx);
// Replaces the context's table by the factory table ("DefFontTableNum");
// without one the table is empty and the answer 1.
BOOL CfgLoadDefaultFontTable(HANDLE printer, SettingContext* ctx);

// 1 written (or nothing to write for the table), 0 when a value could not
// be written or, for the font lists, when there is no list.
BOOL CfgWriteDeviceFontList(HANDLE printer, SettingContext* ctx, DWORD flags);
BOOL CfgWriteOptionFontList(HANDLE printer, SettingContext* ctx, DWORD flags);
BOOL CfgWriteFontTable(HANDLE printer, SettingContext* ctx, DWORD flags);
// The three writers with kFontWriteIfChanged, or kFontWriteFromDescription; 1.
BOOL CfgSaveChangedFontLists(HANDLE printer, SettingContext* ctx);
BOOL CfgWriteDescriptionFonts(HANDLE printer, SettingContext* ctx);
// Writes the description's table as the factory table unless one exists.
BOOL CfgInitDefaultFontTable(HANDLE printer, SettingContext* ctx);
// Frees the three blocks (items 10007, 10009, 10005) and clears their
// references; the counts stay.  1.
BOOL CfgFreeFontLists(SettingContext* ctx);

// The numbered values below the table: "TTFontTable%d"/"DevFontTable%d"
// (or the factory "TTFontDefTable%d"/"DevFontDefTable%d" with
// kFontWriteFactory), counted from 1.
// Writes count records (deleting the pairs of the last write first for the
// normal table) and the count value; 1, 0 when a write failed or without
// records.
BOOL CfgWriteFontTableEntries(HANDLE printer, const FontSubstitutionRecord* records, DWORD count,
                              DWORD flags);
// 0 when every value was read; else the error of the last failed read
// (that pair is left empty); 8 without an output block.
DWORD CfgReadFontTableEntries(HANDLE printer, FontSubstitutionRecord* records, DWORD count,
                              DWORD flags);
// Deletes the pairs 1 to "LastFontTableNum".
BOOL CfgDeleteFontTableEntries(HANDLE printer);
// The 64-byte halves of count records, and back.
void CfgSplitFontTable(const FontSubstitutionRecord* records, WCHAR (*trueType)[32],
                       WCHAR (*device)[32], DWORD count);
void CfgJoinFontTable(FontSubstitutionRecord* records, const WCHAR (*trueType)[32],
                      const WCHAR (*device)[32], DWORD count);
