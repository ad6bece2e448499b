// The hook of the settings-file dialogs: completes names with the kind's
// extension, refuses unusable names with the driver's messages, asks before
// overwriting or deleting, check-loads settings files before accepting
// them, runs the Save, Load and Delete buttons of the combined dialog and
// lets the folder of intermediate job files be picked; and the test of
// whether a settings file is one of the printer's registered presets or
// qualities.
#pragma once

#include "install/inst_scenario_save.h"
#include "platform/user/window.h"
#include "settings/setting_context.h"

// Paths of 259 characters or more are refused.
constexpr DWORD kFileDialogPathLimit = 259;

// 1 when the message is handled and the dialog must not act on it.
UINT_PTR UiFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows why a scenario cannot be saved with the chosen file (the refusal
// the save's check found), over owner; 0 when nothing refuses it.
BOOL UiShowScenarioRefusal(SettingContext* ctx, HWND owner, const WCHAR* chosen,
                           const InstScenarioSave& save);

// 1 when the file is one of the printer's registered preset or quality
// files (compared by full path, ignoring case); nothing is written.
BOOL UiIsSettingsFileInUse(SettingContext* ctx, const WCHAR* path);

// --- Names and paths (no windows) --------------------------------------------------
// 1 when the name may be saved, loaded or deleted by a button: not empty,
// and the last "." or "\" in it is neither its first character, nor a "\",
// nor directly after a "\".
BOOL UiIsUsableButtonName(const WCHAR* name);
// 1 when the part after the last "\" holds a ".".
BOOL UiNameHasExtension(const WCHAR* name);
// The full path of a typed name in the current folder (which ends with
// "\"): a name with a drive (":" second) as it is, a name starting with "\"
// on the folder's drive, any other after the folder; the extension (".zst")
// appended when the leaf has none.  The length, or 0 (out emptied) when it
// does not fit capacity characters with its terminator.
DWORD UiBuildFileDialogPath(const WCHAR* folder, const WCHAR* name, const WCHAR* extension,
                            WCHAR* out, DWORD capacity);
// The name with its extension replaced by the extension's letters (text
// after the last "." when a "." follows the first character), else the
// extension appended.  The length, or 0 (out emptied) when it does not fit.
DWORD UiReplaceFileExtension(const WCHAR* name, const WCHAR* extension, WCHAR* out, DWORD capacity);
