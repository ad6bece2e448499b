// The printer information of the model ini copied into the driver ini, and
// the version check of settings files.
#pragma once

#include "settings/setting_context.h"

// The version a model ini without one reads as.
inline constexpr UINT kInstMissingVersion = 0xFFFF;

// Variant 1 copies "ZstVersion", variant 0 migrates the stored lists; both
// then copy [PrinterInformation] "KAVOLINFO" and the default custom sizes.
// 1, or 0 when the paths cannot be had.
BOOL InstCopyPrinterInformation(HANDLE printer, INT ignored, INT variant, SettingContext* ctx);
BOOL InstUpdatePrinterInformation(HANDLE printer, INT ignored, INT variant, SettingContext* ctx);
// "DefaultZst" of the model ini's language section, or of the printer's
// section of the system install ini, into a 260-character buffer.
BOOL InstGetModelIniDefaultZst(WCHAR* output, SettingContext* ctx);
// Non-zero when the key was read with a non-empty value.
BOOL InstReadIniStringChecked(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key,
                              WCHAR* output);
// 1 when "ZstVersion" is of the build's version series; a missing value sets
// *missing and answers 1.
BOOL InstIsZstVersionCompatible(const WCHAR* iniPath, const WCHAR* secondPath, INT* missing,
                                SettingContext* ctx);
// Expands a leading "%SYSTEMDRIVE%" or "%SYSTEMROOT%" in place; an absolute
// path (second character ':') stays as it is.
BOOL InstExpandSystemPath(WCHAR* path, INT capacity, SettingContext* ctx);
