// Default presets and qualities: the files a default settings file lists
// ("Deficonfiles<n>", "Defqualityfiles<n>" of its language section) turned
// into per-printer working copies and registered in the printer's preset
// and quality lists, and the later reconcile of the preset list with the
// current default list.
#pragma once

#include "settings/setting_context.h"

// Import flag word.
constexpr DWORD kInstImportRegister = 0x1;    // register the listed files (list cleared first)
constexpr DWORD kInstImportInstall = 0x2;     // install them and make or refresh working copies
constexpr DWORD kInstImportConvert = 0x10;    // convert each into its working copy
constexpr DWORD kInstImportDelete = 0x20;     // delete the working copy
constexpr DWORD kInstImportTested = 0x40;     // presets: only enabled files whose rules hold
constexpr DWORD kInstImportOnlyNew = 0x80;    // presets: only files not in the old list
constexpr DWORD kInstImportDoneMark = 0x100;  // mark the default file; retry a failed copy
constexpr DWORD kInstImportKeepCopy = 0x1000; // do not refresh an existing working copy

constexpr INT kInstMaxPresets = 16;

// One current preset, as the reconcile sees it.
struct InstPresetRecord {
    WCHAR zsdPath[MAX_PATH];
    WCHAR filePath[MAX_PATH];
    WCHAR name[513];
    WCHAR comment[513];
    WORD drop;
};

// What an import did with each listed file, for a caller that reports it.
enum InstImportOutcome : INT {
    kInstRegistered = 0,
    kInstNotRegistered = 1, // disabled for the driver, or its rules do not hold
    kInstListFull = 2,      // the preset list holds 16 presets
    kInstMissing = 3,       // listed but absent, or its path cannot be expanded
};
using InstImportObserver = void (*)(void* user, BOOL preset, const WCHAR* listed, const WCHAR* name,
                                    INT outcome);
void InstSetImportObserver(InstImportObserver observer, void* user);

BOOL InstImportDefaultLists(const WCHAR* defaultFile, const WCHAR* section, DWORD flags,
                            SettingContext* ctx);
// 1 on success (also for an empty list); 0 when the driver ini path is not
// absolute or memory runs out.
BOOL InstImportDefaultPresets(const WCHAR* defaultFile, const WCHAR* section, DWORD flags,
                              SettingContext* ctx, INT oldCount, const InstPresetRecord* old);
BOOL InstImportDefaultQualities(const WCHAR* defaultFile, const WCHAR* section, DWORD flags,
                                SettingContext* ctx);
// 1 when the preset list was rebuilt; 0 when the default list cannot be read
// whole or the user declined (nothing changed).
BOOL InstReconcileBatchPresets(SettingContext* ctx, BOOL ask);
// 1 when the preset file loads and leaves the preset choice without alert.
BOOL InstIsPresetFileUsable(const WCHAR* path, SettingContext* ctx);
// 1 when a record's file name matches the path's in its first 8 characters
// (any case); index gets the record.
BOOL InstFindPresetInList(const WCHAR* path, INT count, const InstPresetRecord* records,
                          INT* index);
// "DefaultZst" of the printer's section of the driver ini (260 characters).
BOOL InstReadDriverIniDefaultZst(WCHAR* output, SettingContext* ctx);
BOOL InstRefreshBatchPresets(SettingContext* ctx, INT mode);
// The document sheet's opening: when the refresh is due, asks as mode 0
// does (message 7004 and the dialog page) and answers what the sheet owes:
// 0 nothing, else what it hands InstMakeBatchPresetRefresh as it closes
// with OK.  Nothing is written until then, so that a sheet cancelled
// writes nothing and is asked again at its next opening.
DWORD InstAskBatchPresetRefresh(SettingContext* ctx);
// Makes the refresh an opening asked for (with the dialog page's stored
// items when it was confirmed there); 1 also when nothing is owed.
BOOL InstMakeBatchPresetRefresh(SettingContext* ctx, DWORD held);
// The device sheet's opening: when the refresh of the preset list is due,
// tells the user it comes (message 7004) and answers 1; the sheet makes it
// (InstRefreshBatchPresets mode 1) as it closes, with the settings its OK
// keeps or alone when it is cancelled, so that an OK that cannot be kept
// keeps nothing.
BOOL InstAnnounceBatchPresetRefresh(SettingContext* ctx);
