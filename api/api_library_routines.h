// Library routines that only the application-interface library has, or
// that behave differently there: path and preset helpers, the language
// section of a session's context, small lookups over the printer
// description for the caps and status items, the value-range readers and
// the device query of a session.
#pragma once

#include "settings/setting_context.h"

// --- Paths, presets, context ---------------------------------------------------
// 1 when the path begins with a drive letter, ':' and '\', or with "\\".
BOOL ApiIsAbsolutePath(const WCHAR* path);
// Loads the settings file named under the key in the printer's section of
// the driver ini (the file of "PresetList0" when that key is empty), keeps
// the watermark choice valid, stores the preset cache slot of the key and
// raises the settings-loaded notice.  No cache restore, no fallback with a
// warning, no name or comment.  FALSE without a context or key.
BOOL ApiLoadPresetByKey(SettingContext* ctx, const WCHAR* key);
// "PresetList<slot>" for slots 0 to 15; other slots load nothing.
void ApiLoadPresetSlot(SettingContext* ctx, INT slot);
// The stored settings of storage area 3, in mode 2.
BOOL ApiWriteArea3Items(SettingContext* ctx);
// The language code of the printer's help file into the work area's
// language section; the section, or null without a context.
WCHAR* ApiInitLanguageSection(SettingContext* ctx);

// --- Description lookups ---------------------------------------------------------
// The value check against the item's effective node before any mapping:
// 0 refused, 1 allowed, 4 a constraint excludes the option, 5 hidden.
INT ApiCheckItemValue(ItemRecord* record, SettingItem item, LONG_PTR value, SettingContext* ctx);
// 1 when the item has an effective description node.
BOOL ApiHasItemNode(SettingContext* ctx, void* unused, DWORD item);
// The hidden condition of the option on the item's own node: 1 hidden, 0
// not, -1 without a node.
INT ApiEvalHiddenCondition(DWORD item, WORD option, SettingContext* ctx);
// The constraint / hidden condition of the option on the Exclusive record of
// a symbol: 1 holds, 0 not, -1 without such a record.
INT ApiEvalConstraintBySymbol(WORD symbol, WORD option, SettingContext* ctx);
INT ApiEvalHiddenBySymbol(WORD symbol, WORD option, SettingContext* ctx);
// The maximum of dmCopies' Numeric node, else the model's maximum copies.
INT ApiGetMaxCopies(SettingContext* ctx);
// Resolution codes, one per entry (StgEnumResolutions mode 1).
INT ApiListResolutionCodes(SettingContext* ctx, INT* out);
// The names of the allowed values of the item's built-in conditional value
// list, each with its NUL, then one more NUL.  *outSize := 0, then the whole
// size when any name is allowed.  1 size reported and nothing copied (no
// buffer or too small), 0 copied or nothing to list, -1 out of memory.
INT ApiListAllowedValueNames(SettingContext* ctx, DWORD item, DWORD bufferSize, char* buffer,
                             DWORD* outSize);

// --- Ranges of Numeric nodes (1 with the asked outputs filled; 0 when every
// output is null or a needed node is missing or not Numeric) ----------------
BOOL ApiGetScaleRanges(SettingContext* ctx, SHORT* minimums, SHORT* maximums);
BOOL ApiGetMarginRanges(SettingContext* ctx, INT* min1, INT* max1, INT* min2, INT* max2);
BOOL ApiGetShiftRanges(SettingContext* ctx, INT* min1, INT* max1, INT* min2, INT* max2);
BOOL ApiGetCreepRanges(SettingContext* ctx, INT* min1, INT* max1, INT* min2, INT* max2);

// --- Device query --------------------------------------------------------------------
// The device-information state of a session: from the stored bidirectional
// flag (printer data in server-client mode or without a device cache entry,
// else the device cache); without it, a silent query when allowed, else
// zdmBiDirect := 0 and 0.
BOOL ApiQueryDeviceForSession(SettingContext* ctx, BOOL queryAllowed);
