// The printer information of the model ini copied into the driver ini, and
// the version check of settings files.
#pragma once

#include "config/cfg_model_ini.h"
#include "settings/setting_context.h"

// The version a model ini without one reads as.
inline constexpr UINT kInstMissingVersion = kCfgMissingZstVersion;

// Variant 1 copies "ZstVersion", variant 0 migrates the stored lists; both
// then copy [PrinterInformation] "KAVOLINFO" and the default custom sizes.
// 1, or 0 when the paths cannot be had.
BOOL InstCopyPrinterInformation(HANDLE printer, INT ignored, INT variant, SettingContext* ctx);
BOOL InstUpdatePrinterInformation(HANDLE printer, INT ignored, INT variant, SettingContext* ctx);
// Non-zero when the key was read with a non-empty value.
BOOL InstReadIniStringChecked(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key,
                              WCHAR* output);
