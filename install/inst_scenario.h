// Scenario files: a deployable copy of a printer's settings.  Besides the
// settings file the user chose, a scenario is a main file with all device
// settings, custom sizes and stamps, one file per preset and per quality,
// all in a time-stamped folder "<printer work folder>\zelp\<T><name>", and a
// list file beside the chosen file that names them.  The main file can later
// serve as the default file of a driver package or of a batch install.
#pragma once

#include <vector>

#include "settings/fm_events.h"
#include "settings/setting_context.h"

#include <functional>

inline constexpr const WCHAR* kInstScenarioSection = u"ScenarioInstallData";

// Module events raised after the preset and the quality files were written
// while an administrator lock is set: the record holds the main path.
using FmScenarioEvent = FmScenarioArgs;

// --- Scenario codes ---------------------------------------------------------------
// Seconds since 1970 of a local time that counts every month as 31 days and
// every year as 12 such months, in 32 bits with wrap-around.
DWORD InstScenarioTimeSeconds(const SYSTEMTIME* time);
// Six base-36 characters ("0"-"9", "A"-"Z", most significant first) of the
// number modulo 36^6 and a terminator into out (7 characters).
void InstFormatBase36(DWORD number, WCHAR* out);
// The six characters at name as a base-36 number, plus or minus one with
// carry ("Z" + 1 = "0" and a carry; "000000" - 1 = "ZZZZZZ").
void InstIncrementBase36Name(WCHAR* name);
void InstDecrementBase36Name(WCHAR* name);
// The local time of the machine (the clock scenario folders are named by).
void InstGetLocalTime(SYSTEMTIME* time);

// --- Paths ------------------------------------------------------------------------
// The list file of a chosen file: the extension of its leaf replaced by
// "lst"; 0 (output emptied) when the leaf has no extension or it does not
// fit capacity characters.
BOOL InstMakeScenarioListPath(WCHAR* output, const WCHAR* chosen, DWORD capacity);
// Creates the work folder, its "zelp" folder and the scenario's folder, and
// writes the main file's path (260 characters) into mainPath; 1 when all
// three exist, else 0 with mainPath empty.  The scenario's folder is made
// new: when one of the name and the second exists (another export in the
// same second), the next second that has none names it and its code.
BOOL InstMakeScenarioPath(const WCHAR* chosen, WCHAR* mainPath, SettingContext* ctx);
// The same, calling beforeFolder with the main path of a free folder before
// that folder is created; its FALSE creates nothing and answers 0.
BOOL InstMakeScenarioPathAfter(const WCHAR* chosen, WCHAR* mainPath, SettingContext* ctx,
                               const std::function<BOOL(const WCHAR* main)>& beforeFolder);
// 1 when the path names a file "Z<code>1.zsb" in a folder
// "<printer work folder>\zelp\<14 digits><name>" of the context's printer.
// requireMain: the file must also exist.
BOOL InstIsScenarioMainPath(const WCHAR* mainPath, BOOL requireMain, SettingContext* ctx);

// --- Export and delete --------------------------------------------------------------
// The [ScenarioInstallData] header (driver type, file version, driver
// version and driver name) into a file.
BOOL InstWriteScenarioHeader(const WCHAR* path, SettingContext* ctx);
// An entry of the printer's preset or quality list that an export leaves
// out: one whose file the user may not read (a preset another user keeps to
// themselves, which is neither named nor counted as this user's; the
// scenario takes the others, numbered on without a gap), or the one whose
// file could not be copied (missing, or holding no settings of the
// printer), which ends the export.
struct InstScenarioLeftOut {
    bool preset = true;   // a preset, else a quality
    INT slot = 0;         // its place in the printer's list
    bool another = false; // another user's own; else the entry that ended the export
};

// Writes the lists, device items, custom sizes and stamps into the main file
// (already saved with the settings), the preset and quality files and the
// list file; 1 on success.
BOOL InstExportScenario(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx);
// The same without the list file, and its list file alone: a save that
// writes the list last lets the list's naming of the folder say that the
// rest is whole.
BOOL InstExportScenarioFiles(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx,
                             std::vector<InstScenarioLeftOut>* leftOut = nullptr);
BOOL InstWriteScenarioList(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx);
// Deletes every file of the main path's folder and the folder, only when
// the path lies in a scenario folder of the printer; non-zero when the
// folder was removed.
BOOL InstDeleteScenarioFolder(const WCHAR* mainPath, SettingContext* ctx);
// After the chosen file was deleted: when its list file names a main file of
// one of the printer's own scenario folders, that folder and the list file
// are deleted; a list file naming anything else deletes nothing.  1.
BOOL InstDeleteScenario(const WCHAR* chosen, SettingContext* ctx);
// The scenario the list file beside a chosen file names now: 1 when that
// list file names a main file of one of the printer's own scenario folders
// (its path into main), with the file that scenario was saved with into
// savedWith (empty when the main file names none); both MAX_PATH + 1
// characters.  Files of one name and another extension share that list
// file: an export to one replaces the list of the other.
BOOL InstFindListedScenario(const WCHAR* chosen, WCHAR* main, WCHAR* savedWith,
                            SettingContext* ctx);
