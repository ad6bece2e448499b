// The settings block of a new context: the printer's own stored device mode
// when the spooler holds one of this driver and layout, otherwise the
// built-in defaults (every item's description default, the environment
// bytes, languages and charsets), over which an exact stored device mode
// is laid.  Also the derived-settings step that recomputes what follows
// from other values (resolution and quality, paper geometry, three
// environment bytes).
//
// A device mode read from the spooler is read only within its own dmSize
// and dmDriverExtra, and the access bytes (administrator, terminal server,
// no permission, print-type lock) always stay the context's own.
#pragma once

#include "settings/fm_events.h"
#include "settings/setting_context.h"

// A new settings block for a load mode (the caller installs it), or null:
// mode 3 forces the defaults, mode 1 recomputes the derived settings of an
// adopted device mode.
SettingsBlock* StgBuildSettingsBlock(SettingContext* ctx, INT mode);

// Overwrites the context's block with the built-in defaults.
void StgResetToDefaults(SettingContext* ctx);
// The item step of the defaults: the stamp, every item's description
// default, languages, font names, charsets and the driver id.
void StgApplyItemDefaults(SettingContext* ctx);
// Area-3 items above 722 take their description defaults; then the driver
// version text.
void StgApplyWorkItemDefaults(SettingContext* ctx);
// wdmDriverVersion := the model's expected driver version text.
void StgSetDriverVersionText(SettingContext* ctx);
// Copies the printer's stored device mode over the block when it is exact
// (same sizes, driver version, model and version); the access bytes stay.
void StgAdoptExactPrinterDevmode(SettingContext* ctx);
// The environment bytes of the private part.
void StgStampEnvironment(SettingContext* ctx);
// Mode 1: the public fields' validate step; mode 2: item defaults and the
// exact stored device mode first; other modes: the public field defaults.
void StgApplyPublicDefaults(SettingsBlock* block, INT mode, SettingContext* ctx);
// The validation pass in the reset mode, the derived settings, the header
// texts of the private part.
void StgFinishDefaults(SettingsBlock* block, SettingContext* ctx);
void StgWritePrivateHeaderTexts(SettingContext* ctx);
// The values that follow others; the refresh adds dmDuplex and dmMediaType.
void StgComputeDerivedSettings(SettingsBlock* block, SettingContext* ctx, INT mode);
void StgRefreshDerivedSettings(SettingsBlock* block, SettingContext* ctx, INT mode);

// Module event raised when the derived settings were computed.
constexpr DWORD kEventDerivedSettings = kFmEventDefaultsBuilt;
