// The commit of an applied property sheet: the job values go to the
// job-control component, the stored items to printer data and the driver
// ini, the device items and font lists for the device sheets, and the
// caller's output device mode is filled.  The sheet's state is the work
// area's PropertySheetState, which the interface keeps.
#pragma once

#include "settings/setting_context.h"

// Caller modes of the sheet state (the fMode bits of the request).
constexpr DWORD kCallerUpdate = 0x1; // DM_UPDATE: the printer's default
constexpr DWORD kCallerCopy = 0x2;   // DM_COPY: the output device mode

// Items no device mode that leaves the driver carries: the job items of
// the job-control component and the two stored print passwords.
constexpr DWORD kCfgJobItemsMask = 14495;

// The commit of an Apply in either sheet: 1 when the settings were stored,
// 0 when the store refused them (nothing is reported to the host then).
BOOL CfgCommitDeviceSettingsPage(SettingContext* ctx);
// The part that depends on the sheet kind.
BOOL CfgCommitSettingsCore(SettingContext* ctx);
// A document sheet's end: derived settings in mode 3, the output device
// mode, the stored items of areas 3 and 1 but the print type, which stays
// the printer's.
BOOL CfgCommitPrinterDefaults(SettingContext* ctx);
// The print type of the settings becomes the printer's, the one every
// user's documents start from (where the printer's default device mode is
// stored); 0 when the driver ini refused it.
BOOL CfgStorePrintersPrintType(SettingContext* ctx);
// Derived settings in mode 3, the device items (area 2) and the font lists.
BOOL CfgCommitDeviceItems(SettingContext* ctx);
// Derived settings in the mode, then CfgOutputAndSaveSettings.
BOOL CfgRefreshAndSaveSettings(SettingContext* ctx, INT mode);
// The output device mode, then the stored items of areas 3 and 1; 0 when
// the store refused them.
BOOL CfgOutputAndSaveSettings(SettingContext* ctx);
// Fills the caller's output device mode by the caller's mode; 1.
BOOL CfgUpdateOutputDevmode(SettingContext* ctx);
