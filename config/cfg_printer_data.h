// Printer data and the driver's machine registry key.
#pragma once

#include "settings/setting_context.h"

// The machine key of the driver, under HKEY_LOCAL_MACHINE.
inline constexpr const WCHAR* kCfgDriverRegistryKey = u"SOFTWARE\\KAVOL\\ZelpDrv";

// GetPrinterDataW into the buffer; 1 on success, 0 on failure or when the
// buffer, size or name is null or 0.
BOOL CfgGetPrinterData(HANDLE printer, void* buffer, DWORD size, const WCHAR* name);
// A string value of printer data into a buffer of capacity characters,
// always terminated (the stored bytes need not end with a terminator); 1
// when the value was read, 0 otherwise (buffer empty).
BOOL CfgGetPrinterDataString(HANDLE printer, WCHAR* buffer, DWORD capacity, const WCHAR* name);
// SetPrinterDataW with REG_BINARY, the given type, or REG_SZ (size in bytes,
// (characters + 1) * 2 for text); 1 on success; 0 without calling the
// spooler when the data, size or name is null or 0.
BOOL CfgSetPrinterDataBinary(HANDLE printer, const void* data, DWORD size, const WCHAR* name);
BOOL CfgSetPrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD type,
                            const WCHAR* name);
BOOL CfgSetPrinterDataString(HANDLE printer, const WCHAR* text, DWORD size, const WCHAR* name);
// Copies "DriverEDFileName" of [DriversFileName] of the model ini (at most 25
// characters) into printer data.
BOOL CfgStoreDriverEdFileName(SettingContext* ctx);
// A REG_SZ value of the driver's machine key (created when missing).
BOOL CfgWriteDriverRegistry(const WCHAR* name, const WCHAR* data, DWORD size);
// A string value of the driver's machine key into the buffer (size in
// bytes); only string types are accepted and the text is always terminated
// within the buffer.
BOOL CfgReadDriverRegistry(const WCHAR* name, WCHAR* buffer, DWORD size);
// 1 when printer data "AdminChange" could be read and is not 0.
BOOL CfgReadAdminChange(HANDLE printer, DWORD* value);
// Printer data "AuthenticationMode" (4 bytes); 1 when read.
BOOL CfgReadAuthenticationMode(HANDLE printer, DWORD* mode);
