// The user ini "KVUSERCD.ini" of the printer work folder: the display
// language, default paper and unit a new user of the printer starts with,
// and the job-log user code, per printer (the section is the printer-name
// slot of the work area).  Missing values are derived from the user's
// locale.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

inline constexpr const WCHAR* kCfgUserIniName = u"KVUSERCD.ini";
// "ZelpInstDone" and "DispLang" read as this when they are missing.
constexpr INT kCfgUserIniMissing = 0x7FFF;

// Setting items the user defaults go to.
constexpr SettingItem kItemPaperSize = SettingItem::dmPaperSize;
constexpr SettingItem kItemFormName = SettingItem::dmFormName;
constexpr SettingItem kItemLanguageId = SettingItem::zdmLanguageID;
constexpr SettingItem kItemDisplayLanguageId = SettingItem::zdmDspLanguageID;
constexpr SettingItem kItemDisplayUnit = SettingItem::zdmDspUnit;
constexpr SettingItem kItemLocaleId = SettingItem::zdmLocaleID;
constexpr SettingItem kItemLogCodeUse = SettingItem::zdmLogCodeUse;
constexpr SettingItem kItemLogCode = SettingItem::zdmLogCode;

// The path of the user ini into a buffer of capacity characters (empty when
// the work folder is not known).
WCHAR* CfgMakeUserIniPath(WCHAR* buffer, DWORD capacity, SettingContext* ctx);

// Applies the user ini when it is pending ("ZelpInstDone" 0), otherwise
// derives the defaults and writes them; then follows the help file's
// language and the model variant, and sets items 169, 170, 171, 172 and 8.
// The printer name argument is not used (the printer-name slot is).
void CfgLoadUserDefaults(const WCHAR* printerName, SettingContext* ctx);
// 1 when the file was pending and applied (the work area's user-default
// fields filled, "ZelpInstDone" set to 1), else 0.
BOOL CfgReadUserIni(const WCHAR* printerName, SettingContext* ctx);
// The defaults of the user's locale into the work area; 1.
BOOL CfgDeriveUserDefaults(const WCHAR* printerName, SettingContext* ctx);
// Writes the current settings as the defaults of the file and applies
// them again; 1, 0 when there is no path.
BOOL CfgSaveUserDefaults(const WCHAR* printerName, SettingContext* ctx);

// 1, 2 or 5 when the user's country code begins with that digit, else 0.
DWORD CfgGetLocaleCountryDigit(SettingContext* ctx);
// localeCountry, defUnit and defPaper from the locale; item 172 := the
// country digit.  1.
BOOL CfgSetLocaleCountry(SettingContext* ctx);
