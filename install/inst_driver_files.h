// The files of a driver package: the model ini, the files it lists
// ("Installfiles<n>"), its default settings file ("DefaultZst") with the
// default preset and quality files, and the rule and settings sections the
// master files of those lists hand to each listed file.
#pragma once

#include "settings/setting_context.h"

// A count key of a listing that is absent, and the most entries a listing
// is read for.
inline constexpr UINT kInstMissingCount = 0xFFFF;
inline constexpr UINT kInstMaxListed = 65534;

// What an install did with each file, for a caller that reports it.
enum InstFileOutcome : INT {
    kInstFileCopied = 0,
    kInstFileUpToDate = 1, // already there and as new as the driver's file
    kInstFileFailed = 2,
    kInstFileUnusable = 3, // its path could not be expanded
};
using InstFileObserver = void (*)(void* user, const WCHAR* path, INT outcome);
void InstSetFileObserver(InstFileObserver observer, void* user);
// Tells the observer what an install copy (a CfgCopyResult) did.
void InstReportFile(const WCHAR* path, INT copyResult);

// Set-up (flags 0) and upgrade (0x1000): 1, or 0 when memory runs out.
BOOL InstInstallDriverFiles(SettingContext* ctx, DWORD flags);
// The files an ini lists in a section ("NumInstallfiles", "Installfiles<n>"),
// each copied from the driver directory when missing or older.  1.
BOOL InstInstallListedFiles(const WCHAR* iniPath, const WCHAR* section, SettingContext* ctx);
// The sections "condition<name>", "disable<name>" and "<language><name>" of
// the master files into each listed file.  1, or 0 when memory runs out.
BOOL InstSpreadDefaultFileSections(SettingContext* ctx);
// The model ini's path (installed to an absolute name when it has one).
BOOL InstResolveModelIni(WCHAR* output, SettingContext* ctx);
