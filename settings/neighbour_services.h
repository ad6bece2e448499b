// What the settings library calls in the installation, interface and
// feature-module subsystems.  The installation calls are built in install/
// and config/, the interface calls in ui/ and uicommon/, the feature-module
// calls in modules/.  neighbour_services.cpp defines the few that every
// driver library shares: the sub-dialog runner the interface library
// installs (without it the answer is IDCANCEL), the rules' built-in actions
// and the set-up flag.
#pragma once

#include "settings/setting_context.h"
#include "settings/settings_history.h"

// --- Installation and device information -----------------------------------
// 1 when "DrvInstSet" of the section of the ini file is a non-zero integer.
BOOL InstIsDrvInstSet(const WCHAR* iniPath, const WCHAR* section);
BOOL InstWriteDrvInstSet(const WCHAR* iniPath, const WCHAR* section, INT value);
// Silent device query: 1 refreshed or no query possible (zdmBiDirect := 0),
// 0 failed (the device-answer texts 10271 and 10272 are cleared).
BOOL InstQueryDeviceSilent(SettingContext* ctx);
// Systems before NT 5: the device cache ini of the work folder, made when
// missing (one empty line) and given the work folder's shared access list
// (config/cfg_device_config_cache.cpp).
void InstCreateDeviceCacheIni(SettingContext* ctx);
// "DefaultZst" of the model ini's language section, or of the printer's
// section of the system install ini, into a 260-character buffer.
BOOL InstGetModelIniDefaultZst(WCHAR* output, SettingContext* ctx);
BOOL InstGetBatchDefaultZst(WCHAR* output, SettingContext* ctx);
// Non-zero when the key was read with a non-empty value.
BOOL InstReadIniStringChecked(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key,
                              WCHAR* output);
BOOL InstSaveUserCodeIni(const WCHAR* printerName, INT mode, SettingContext* ctx);
// 1 when "ZstVersion" is of the build's version series; a missing value sets
// *missing and answers 1.
BOOL InstIsZstVersionCompatible(const WCHAR* iniPath, const WCHAR* secondPath, INT* missing,
                                SettingContext* ctx);
BOOL InstCanStoreBidiInPrinterData(SettingContext* ctx);
BOOL InstLoadDeviceCache(SettingContext* ctx);
BOOL InstClearDeviceCache(SettingContext* ctx);
BOOL InstIsDeviceCacheValid(SettingContext* ctx);
BOOL InstPullServerPrinterData(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer,
                               DWORD requested, DWORD* size, DWORD registryType, void* connection);
// Expands a leading "%SYSTEMDRIVE%" or "%SYSTEMROOT%" in place; an absolute
// path (second character ':') stays as it is.
BOOL InstExpandSystemPath(WCHAR* path, INT capacity, SettingContext* ctx);
BOOL InstRefreshBatchPresets(SettingContext* ctx, INT mode);

// --- Interface framework ---------------------------------------------------
// Empties the buffer, then loads the string of the id from the language
// resource DLL (at most capacity characters, terminator included); built in
// uicommon/ui_strings.cpp, which every driver library links.
void UiLoadString(SettingContext* ctx, DWORD stringId, WCHAR* buffer, INT capacity, BOOL decorate);
void UiFreeResourceDlls(SettingContext* ctx);
// Built-in function codes raised by the rules: 2 raises the pending change
// flag 0x10000000; codes other than 1 to 4 go to the feature modules.
void UiRaiseAction(SettingContext* ctx, WORD code);
// Runs page pageId as a sub-dialog (mode 4 a modal dialog box, mode bits
// 0x00F0 a property sheet, file pages their file dialog) between a push and
// a pop of the settings history, as the interface library's runner does;
// without the interface (the graphics and application libraries) nothing
// can be shown and the answer is IDCANCEL.
INT UiRunSubDialog(SettingContext* ctx, WORD mode, WORD pageId, HWND owner);
using UiSubDialogRunner = INT (*)(SettingContext* ctx, WORD mode, WORD pageId, HWND owner);
// The interface library installs its runner here when it is loaded.
void UiSetSubDialogRunner(UiSubDialogRunner runner);
// Control binding: uicommon/ui_control_binding.h.
// Set while the interface converts a device mode, adds a connection or
// initialises a printer.
extern INT setupInProgress;

// --- Feature modules ---------------------------------------------------------
// The module table and its walks: modules/fm_table.h; the build switches:
// modules/fm_build_switches.h.
#include "modules/fm_build_switches.h"
#include "modules/fm_table.h"
// Presets and custom sizes: modules/preset.cpp and modules/custom_size_range.cpp.
BOOL FmGetFreeSizeControlRange(SettingContext* ctx, const ControlRecord* control, INT* maximum,
                               INT* minimum);
BOOL FmAppendPreset(SettingContext* ctx, const WCHAR* path, const WCHAR* name,
                    const WCHAR* comment);
// "Count" := 0 in the printer's section of the driver ini.
BOOL FmClearPresetList(SettingContext* ctx);
