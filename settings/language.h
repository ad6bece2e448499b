// Interface languages: the driver's language codes, Windows language ids and
// the two-letter codes that name resource libraries, help files and the
// language sections of the ini files.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"
#include "settings/item_ids.h"

struct SettingContext;

struct LanguageRecord {
    std::uint16_t code;        // driver language code; 0xFFFF ends the table
    std::uint16_t primary;     // primary language id
    std::uint16_t sublanguage; // 0 = any
    std::uint16_t languageClass;
    char16_t code2[3]; // two letters and a terminator
};

inline constexpr std::uint16_t kLanguageDefault = 1; // "us"
inline constexpr std::uint16_t kLanguageNotFound = 0xFFFF;
// The setting item that holds a context's interface language code.
inline constexpr SettingItem kLanguageItem = SettingItem::zdmLanguageID;

const LanguageRecord* StgGetLanguageTable();

std::uint16_t StgLanguageFromCode2(const char16_t* text);
const char16_t* StgLanguageToCode2(std::uint32_t code);
const char16_t* StgNormalizeCode2(const char16_t* text);
BOOL StgIsKnownLanguage(std::uint32_t code);
std::uint16_t StgLanguageFromLangId(std::uint32_t primary, std::uint32_t sublanguage);
std::uint16_t StgLanguageFromLcid(LCID lcid);
std::uint16_t StgGetUserLanguage();
std::uint16_t StgLanguageToLangIdEx(std::uint32_t code, std::uint16_t* sublanguage);
std::uint16_t StgLanguageToLangId(std::uint32_t code);

// Language of a file name: the two characters right before the last '.' of
// the name's last path component. A missing name, a component without a '.'
// or with fewer than two characters before it gives the default.
std::uint16_t StgLanguageFromFileName(const char16_t* name);
const char16_t* StgCode2FromFileName(const char16_t* name);
