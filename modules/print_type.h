// The print type and authentication module: how a job is kept and released
// at the printer (print type, user ID, job and stored passwords, document,
// owner and merge file names), how the user authenticates (user name,
// password, network key), the user code, the hidden-function and
// disk-limit dialogs, and the module's hooks on the paper, finishing,
// initial-settings, tray-name and version pages.  Its actions, rule
// condition and events run in every driver library; its dialogs
// (print_type_dlg.cpp, print_type_pages_dlg.cpp) only in the interface
// library.
//
// The passwords and the network key are typed twice; what the user typed
// is compared in buffers that are wiped after use, and is never shown in a
// message or written anywhere but the items that carry it to the job.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <cstddef>

// Posted to the print-type dialog once it is laid out and in sight: it closes
// up around the controls its print type shows.
constexpr UINT kFmFitPrintTypeDialog = WM_APP + 8;

// Pages of the module.
constexpr UiPage kFmPrintTypePage = UiPage::ZPD_IDD_DIALOG_PRINTTYPE;
constexpr UiPage kFmPasswordInputPage = UiPage::ZPD_IDD_DIALOG_PASSWORD_INPUT;
constexpr UiPage kFmUserCodeInputPage = UiPage::ZPD_IDD_DIALOG_USERCODE_INPUT;
constexpr UiPage kFmUserCodeConfirmPage = UiPage::ZPD_IDD_DIALOG_USERCODE_CONFIRMATION;
constexpr UiPage kFmAuthenticationPage = UiPage::ZPD_IDD_DIALOG_AUTHENTICATION;
constexpr UiPage kFmAuthPasswordInputPage = UiPage::ZPD_IDD_DIALOG_ATPASSWORD_INPUT;
constexpr UiPage kFmNetworkKeyInputPage = UiPage::ZPD_IDD_DIALOG_NETWORK_KEY_INPUT;
constexpr UiPage kFmAdvancedPage = UiPage::ZPD_IDD_ADVANCED;
constexpr UiPage kFmHiddenFunctionPage = UiPage::ZPD_IDD_DIALOG_HIDDEN_FUNC;
constexpr UiPage kFmDiskLimitPage = UiPage::ZPD_IDD_DIALOG_DISKLIMIT;

// Print types (option values of zdmPrnMethod, item 209).
constexpr LONG_PTR kFmPrintNormal = 0;
constexpr LONG_PTR kFmPrintLocked = 1;
constexpr LONG_PTR kFmPrintProof = 2;
constexpr LONG_PTR kFmPrintStored = 3;
constexpr LONG_PTR kFmPrintMerge = 5;
constexpr LONG_PTR kFmPrintOverlay = 7;
constexpr LONG_PTR kFmPrintHold = 8;
constexpr LONG_PTR kFmPrintSave = 9;
constexpr LONG_PTR kFmPrintAndSave = 10;

// Pending change bits of the work area the module uses.
constexpr DWORD kFmPendingPasswordUnconfirmed = 0x8000000;
constexpr DWORD kFmPendingNetworkKeyFocused = 0x400000;

// --- The module's callbacks ----------------------------------------------------
INT FmPrintTypeOnAction(SettingContext* ctx, WORD action, void* data);
INT FmPrintTypeOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
// Rule conditions 1403 to 1418: 1403 is FmIsCopiesBelowSeparationCycle,
// the others 0.
DWORD FmEvalPrintTypeCondition(SettingContext* ctx, DWORD conditionId);

// 1 when dmCopies < zdmSeparationSheetCycle (both signed 16-bit).
BOOL FmIsCopiesBelowSeparationCycle(SettingContext* ctx);
// zdmSeparationSheetCycle := dmCopies when dmCopies > 0.
void FmSetSeparationCycleFromCopies(SettingContext* ctx);
// A sub-dialog of a sub-sheet page was cancelled: the colour-matching
// choices the colour-profile module remembered are put back, event 36 is
// raised, a selected user quality slot is saved, then event 35 clears the
// remembered choices.
void FmRestoreColorMatchingChoice(SettingContext* ctx, const PageRecord* page);

// Action 324 needs the page engine: the interface library installs its
// handler when it is loaded (elsewhere the action does nothing).
using FmPrintTypeWindowAction = void (*)(SettingContext* ctx, WORD action);
void FmSetPrintTypeWindowAction(FmPrintTypeWindowAction handler);

// --- Input checks ---------------------------------------------------------------
// The password control of the print type: 2245 for locked print, 2533 for
// stored, 3060 for save, 3108 for every other type.
WORD FmPrintTypePasswordControl(LONG_PTR printType);
BOOL FmIsPrintTypePasswordControl(WORD controlId);

// What a paste into a text field may hold.  The clipboard text is read as
// the clipboard hands it out (ANSI, size bytes of a block that normally ends
// with a terminator), up to limit bytes and never past a terminator.
enum FmPasteRule : INT {
    kFmPasteUserId = 0,   // ASCII letters and digits only, no double-byte character
    kFmPasteName = 1,     // no double quote outside double-byte characters
    kFmPasteAuthUser = 2, // no double-byte character, only characters of text kind 1
};
BOOL FmIsPasteRefused(const char* text, std::size_t size, FmPasteRule rule, std::size_t limit);
// Reads the clipboard's CF_TEXT and applies the rule: 1 when the paste is
// to be swallowed (an empty or missing clipboard is let through).
BOOL FmIsClipboardPasteRefused(FmPasteRule rule, std::size_t limit);
// A character the network key edits take: 0x20 to 0x7E and backspace.
BOOL FmIsNetworkKeyChar(WPARAM character);

// The merge folder of a "DrvDefJobMergePath" value: "<OS>" stands for the
// Windows directory, "<OSDRIVE>" for its drive (its first two characters);
// other values are taken as they are.  Into a buffer of capacity
// characters, always terminated; 0 when the folder does not fit.
BOOL FmExpandMergeFolder(const WCHAR* value, const WCHAR* windowsDirectory, WCHAR* folder,
                         std::size_t capacity);
// 1 when the merge file name holds one of \ / : ; , * ? " < > |.
BOOL FmIsMergeNameInvalid(const WCHAR* name);
// folder "\" name "." extension into the buffer; 0 when it does not fit.
BOOL FmBuildMergeFilePath(const WCHAR* folder, const WCHAR* name, const WCHAR* extension,
                          WCHAR* path, std::size_t capacity);

// The substitute driver version of the version dialogs: "DummyVersion" of
// section "common" of the model ini, at most 8 characters, into ANSI; 0
// when it is empty.
BOOL FmReadDummyVersion(SettingContext* ctx, WCHAR (&version)[9]);
// The version dialog opens: with a substitute, the real version is kept in
// the work area and the substitute shown; without, the kept copy is
// emptied.  The dialog's OK puts a kept version back.
void FmBeginVersionDialog(SettingContext* ctx);
void FmEndVersionDialog(SettingContext* ctx);

// Overwrites a buffer that held a secret.
void FmWipe(void* buffer, std::size_t size);
