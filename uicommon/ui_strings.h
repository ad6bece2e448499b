// The interface's resource modules and strings: the language module
// (strings, dialog templates) and the common-bitmap module of a context,
// strings loaded by id with their live decorations, numbers as text in the
// language's decimal style, and the bounded formatter of message texts.
//
// These functions hold no windows: the graphics library links them too.
#pragma once

#include "settings/setting_context.h"
#include "settings/text_ids.h"

#include <cstddef>
#include <optional>

// Capacity of a control's or a string's text buffer, terminator included.
inline constexpr INT kUiTextChars = 1025;

// The language resource module of the context (loaded on first use from
// CfgGetResourceDllPath and kept in the context), or null.
HMODULE UiGetLanguageResources(SettingContext* ctx);
// The common-bitmap resource module (CfgGetNeutralResourceDllPath), or null.
HMODULE UiGetCommonResources(SettingContext* ctx);

// Decorates a loaded string in place with the live values its id calls for
// (tray names, custom sizes, units, ranges); ids without a decoration stay.
void UiDecorateString(SettingContext* ctx, TextId id, WCHAR* buffer, INT capacity);

// value / divisor as text with one decimal for each power of ten of the
// divisor (divisor 100: "12.34"), with a decimal comma in the languages that
// use one; buffer of capacity characters (at least 32 are always enough).
void UiFormatFixedPoint(WCHAR* buffer, INT capacity, INT divisor, LONG value, SettingContext* ctx);

// One argument of UiFormatText: a text or a number.
struct UiFormatArg {
    const WCHAR* text; // null: the number
    long long number;
};

// Formats like swprintf into buffer (capacity characters, always
// terminated, cut when full): %s %d %i %u %x %X %c and %% with an optional
// '-' or '0' flag, a width and the l, h or ll sizes; arguments are used in
// order, a text where a number is asked shows as its digits and a number
// where a text is asked shows as its digits, and a conversion without an
// argument left shows nothing.  Answers the length written.
std::size_t UiFormatText(WCHAR* buffer, std::size_t capacity, const WCHAR* format,
                         const UiFormatArg* args, std::size_t count);

// Test hook: a range function that takes the place of the custom-size
// module's (FmGetFreeSizeRange) while set; null puts the module's back.
using UiFreeSizeRangeHook = BOOL (*)(SettingContext* ctx, INT tray, INT orientation, INT* maximum,
                                     INT* minimum, INT dimension);
void UiSetFreeSizeRangeHook(UiFreeSizeRangeHook hook);
// Empties the buffer, then loads the string of the id from the language
// resource DLL (at most capacity characters, terminator included); built in
// uicommon/ui_strings.cpp, which every driver library links.  An id from a
// number read from outside comes through TextIdFromNumber
// (settings/text_ids.h): an empty id, a number no string has, loads the
// empty text.
void UiLoadString(SettingContext* ctx, std::optional<TextId> stringId, WCHAR* buffer, INT capacity,
                  BOOL decorate);
void UiFreeResourceDlls(SettingContext* ctx);
// Installs the strings and message boxes of this unit for the units beneath
// it (settings/language_texts.h); done when the unit is linked, and again
// by the library's set-up and the opening of a context.
void UiInstallLanguageTexts();
