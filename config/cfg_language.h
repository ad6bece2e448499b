// The interface language the configuration store asks for, and the calls of
// its neighbours that go with it (help-file language, resource DLL name,
// settings-file transfer status, the context caches).
#pragma once

#include "settings/predicates_input.h"

#include "settings/setting_context.h"

// The two letters of the interface language (setting item 169), e.g. "us".
const WCHAR* StgGetLanguageCode(SettingContext* ctx);
// The language codes and letters of file names (StgLanguageFromFileName).
#include "settings/language.h"
// The description's UIResDLLName, or null.
#include "description/desc_cache.h"
// "HelpFileName" of printer data (CfgReadHelpFileName).
#include "config/cfg_setup_values.h"
// Status of the last settings-file transfer (StgSetFileLoadStatus).
#include "settings/predicates_input.h"

// The language code StgGetLanguageCode answers whatever the context (tests
// only; null: the context's language).
void CfgSetLanguageCodeForTest(const WCHAR* languageCode);

// The language of the driver's help file (its leaf) and of the printer-data
// value "HelpFileName", as a code or as the table's two letters; the default
// when the name cannot be read.  The name passes through the context's text
// buffer.
std::uint16_t StgGetHelpFileLanguage(SettingContext* ctx);
const char16_t* StgGetHelpFileLanguageCode(SettingContext* ctx);
std::uint16_t StgGetPrinterHelpLanguage(SettingContext* ctx);
const char16_t* StgGetPrinterHelpLanguageCode(SettingContext* ctx);
