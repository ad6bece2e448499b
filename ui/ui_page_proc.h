// The one dialog procedure of every page of the interface: property pages
// reach it through the property-page procedure, modal sub-dialogs use it
// directly with the context as their init parameter.
#pragma once

#include "platform/user/window.h"
#include "settings/setting_context.h"

// The command id of a page's Close button (IDCLOSE).
inline constexpr WORD kCommandClose = 8;

// Engine messages and commands.
constexpr UINT kUiLayoutPage = WM_APP + 6;
constexpr UINT kUiTellHandedIn = WM_APP + 9; // the first page is up: tell what the open took
constexpr WORD kUiPressSheetOk = 32771;
constexpr WORD kUiSaveNewPreset = 11111;
constexpr WORD kUiOverwritePreset = 22222;

// Change-word bits of the preset-editing sheet.
constexpr DWORD kUiChangeNewPreset = 0x80000000;
constexpr DWORD kUiChangeOverwritePreset = 0x40000000;
constexpr DWORD kUiChangeSavingNew = 0x10000000;
constexpr DWORD kUiChangePresetSavePending = 0x00800000;
constexpr DWORD kUiChangeCustomSizes = 0x04000000;

// Stored presets kept in the driver ini: index 0 is the fixed first one.
constexpr INT kUiStoredPresetLimit = 16;
// FmFindDuplicatePresetName (modules/preset.h); a duplicate is also posted
// to the dialog as kFmDuplicatePresetName with its row.
INT FmCheckDuplicatePresetName(SettingContext* ctx, HWND dialog, INT start);

// The pfnDlgProc of every property-sheet page the system creates; the
// page's lParam is the settings context.
INT_PTR UiPropertyPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog procedure of modal sub-dialogs and the body of the above.
INT_PTR UiPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Scales a page whose children reach past its client area, shows the
// children that are not controls, enables the page and runs the first full
// refresh.
void UiLayoutPage(SettingContext* ctx, HWND window);
// Ends a rule-opened sub-dialog's guard on closing commands, PSN_APPLY and
// PSN_RESET, or always with force = 1.
void UiClearPendingResolution(SettingContext* ctx, UINT message, WPARAM wParam, LPARAM lParam,
                              INT force);
// Called at the end of every WM_INITDIALOG; does nothing.
void UiDialogInitDoneHook(SettingContext* ctx);
