// Functions of other modules that the configuration store calls (see
// cfg_peer_stubs.cpp for the stand-ins used until those modules exist).
#pragma once

#include "settings/predicates_input.h"

#include "settings/setting_context.h"

// The two letters of the interface language (setting item 169), e.g. "us".
const WCHAR* StgGetLanguageCode(SettingContext* ctx);
// The language letters of the driver's help file and of the printer-data
// value "HelpFileName"; "us" when nothing is found.
const WCHAR* StgGetHelpFileLanguageCode(SettingContext* ctx);
const WCHAR* StgGetPrinterHelpLanguageCode(SettingContext* ctx);
// The description's UIResDLLName, or null.
const WCHAR* DscGetUiResDllName(SettingContext* ctx);
// "HelpFileName" of printer data into the buffer (size in bytes); 0 when it
// is missing or does not fit.
BOOL CfgReadHelpFileName(WCHAR* buffer, DWORD size, SettingContext* ctx);
// Status of the last settings-file transfer.
// Empties both context caches.
void StgResetContextCaches();

// Values the stand-ins answer (tests only; null name: none, null code: "us").
void CfgSetPeerStubValuesForTest(const WCHAR* uiResDllName, const WCHAR* languageCode);
