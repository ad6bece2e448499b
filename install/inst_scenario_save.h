// A scenario saved whole, the one way both the settings-file dialog and
// outside programs save one: the chosen file, the scenario's folder and
// the list file beside the chosen file, and the scenario that list named
// before replaced.  A chosen file whose list file would be another's is
// refused before anything is written.
//
// A save holds the settings mutex throughout and keeps a "being written"
// mark (<printer work folder>\zelp\<folder name>.writing, with copies of
// the files it replaces) until it is done.  The list file is written last:
// once it names the new folder, the save stands.  A save that ended
// mid-way (a process killed) is finished (its list was written) or undone
// (the folder removed, the chosen file put back) by the user's next save,
// delete or opening of the settings-file dialog; a folder no mark names is
// never touched, since a driver package may use a scenario's main file
// alone, nor what another user's mark names.
#pragma once

#include "install/inst_scenario.h"
#include "settings/setting_context.h"

#include <functional>
#include <vector>

// Why a scenario cannot be saved with a chosen file.
enum class InstScenarioRefusal : BYTE {
    kNone,
    kListIsChosen,  // the chosen file's extension is lst: it would be its own list
    kListOfAnother, // the list names the scenario saved with another file, still there
    kNotAList,      // a file of the list's name that is no scenario's list
    kCodePage,      // characters the machine's code page cannot hold: the files that
                    // name one another are text of that code page
};

// The steps of a save, for a caller that shows its progress.
enum class InstScenarioStep : BYTE { kFolder, kMainFile, kCopies, kChosenFile };

struct InstScenarioSave {
    InstScenarioRefusal refusal = InstScenarioRefusal::kNone;
    WCHAR list[MAX_PATH + 1] = {};      // the list file; "" for a file without extension
    WCHAR listed[MAX_PATH + 1] = {};    // the main file the list named before the save
    WCHAR savedWith[MAX_PATH + 1] = {}; // the file that scenario was saved with
    WCHAR main[MAX_PATH + 1] = {};      // the new scenario's main file
    bool begun = false;                 // the files to replace were kept aside: the save went on
    bool folders = false;               // the scenario's folder was made
    bool mainSaved = false;             // its main file took the settings
    bool exported = false;     // the presets, qualities, custom sizes and stamps were copied
    bool whole = false;        // every file written, the list naming the new folder
    bool chosenSaved = false;  // the chosen file was saved
    bool replaced = false;     // the list named another scenario's folder before
    bool replacedGone = false; // and that folder was deleted
    bool removed = false;      // a save that was not whole removed its folder
    DWORD error = 0;           // the last error of what failed
    std::vector<InstScenarioLeftOut> leftOut; // the list entries the scenario leaves out
};

// The refusal of a chosen file, with the list file, the scenario it names
// and the file that scenario was saved with.
InstScenarioRefusal InstCheckScenarioChoice(const WCHAR* chosen, InstScenarioSave* save,
                                            SettingContext* ctx);

// Saves the printer's settings into the chosen file and, as a scenario,
// into a new folder and the list file.  0 when refused (nothing written),
// when the files to replace cannot be kept aside (nothing written, error
// set), or when the chosen file could not be saved; the save's fields
// tell the rest: a scenario that is not whole leaves no folder, and the
// chosen file is saved all the same.
BOOL InstSaveScenario(HANDLE printer, const WCHAR* chosen, InstScenarioSave* save,
                      SettingContext* ctx,
                      const std::function<void(InstScenarioStep)>& progress = {});

// Finishes or undoes the saves of the printer's scenarios that ended
// mid-way, those of the user's own (an administrator's: those of the
// administrators); 0 when another user's mark is left for them.
BOOL InstFinishScenarioSaves(SettingContext* ctx);

// Two spellings of one path of the machine ("C:/a/../b.zst", "c:\b.zst").
BOOL InstIsSameFile(const WCHAR* a, const WCHAR* b);
