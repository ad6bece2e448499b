// Loads and saves of settings files as the stored lists call them, ahead of
// the settings-file engine (config/cfg_settings_file.h, whose names these
// are); cfg_settings_file_pending.cpp holds the least transfer of the list
// groups.  Both go when that engine lands: the lists then include its
// header instead.
#pragma once

#include "settings/setting_context.h"

// Mode words of the transfers the lists make (the load adds 0x1, the save
// 0x2).
constexpr DWORD kCfgSfLanguageSection = 0x2000;    // read: the language-code section
constexpr DWORD kCfgSfPresetFile = 0x4;            // preset-marked items
constexpr DWORD kCfgSfPresetFileQuiet = 0x8004;    // the same, no header warning
constexpr DWORD kCfgSfQualityFile = 0x10;          // quality-marked items
constexpr DWORD kCfgSfQualityWorkCopy = 0x2010;    // quality items of the language section
constexpr DWORD kCfgSfStampEntry = 0x20;           // stamp-marked items
constexpr DWORD kCfgSfFreeSizeEntry = 0x80;        // items 915 to 919
constexpr DWORD kCfgSfSourceFreeSizeEntry = 0x200; // items 920 to 924

// 1 transferred (or the header was not accepted: status 1), 0 failed; the
// context's settings-file status tells which (0 loaded, 1 header not
// accepted, 2 unreadable).  The section is the context's printer-name slot
// (the language code for modes with 0x2000).
BOOL CfgLoadSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx);
BOOL CfgSaveSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx);

// Raises module event 11 (the settings were loaded); 1.
BOOL StgNotifySettingsLoaded(SettingContext* ctx);

// A name without a drive letter and colon becomes the driver directory
// followed by it (path holds 260 characters); the same path.
WCHAR* CfgMakeAbsoluteInDriverDir(WCHAR* path, DWORD capacity, SettingContext* ctx);
