// Printer and driver information: the spooler's answers about the printer a
// context works for, cached in the context's work area.
#pragma once

#include "platform/spooler/spooler.h"
#include "settings/setting_context.h"

// ModelRecord text slots read by the configuration store.
constexpr int kModelSlotDriverIni = 2;          // "ZLSETTNG.ini"
constexpr int kModelSlotFallbackDriver = 49;    // "US"
constexpr int kModelSlotModelIni = 51;          // "ZLMODEL1.ini"
constexpr int kModelSlotInstallerIni = 63;      // "PKGSET.INI"
constexpr int kModelSlotDriverVersionText = 57; // the driver's version as text
constexpr int kModelSlotFileVersion = 58;       // the settings files' version

// The UTF-16 text of a ModelRecord slot of the context (65 slots of 64 bits);
// with a null context or model, the value of the static model record.
// Never null (empty for a slot without text).
const WCHAR* CfgModelText(const SettingContext* ctx, int slot);

// The printer (GetPrinterW) or driver (GetPrinterDriverW, this environment)
// record of a level in a zero-initialised global-memory block that the
// caller frees with GlobalFree; null on failure.
void* CfgGetPrinterInfo(HANDLE printer, DWORD level);
void* CfgGetPrinterDriverInfo(HANDLE printer, DWORD level);

// Fills the empty cache fields of the work area from a level-2 record.
void CfgCachePrinterInfo(const PRINTER_INFO_2W* info, SettingContext* ctx);

// The cached printer name (empty when it cannot be had; asked again on the
// next call).
WCHAR* CfgGetPrinterName(SettingContext* ctx);
// The buffer, holding the printer name when it is shorter than capacity
// (characters); otherwise the buffer is left as it was.
WCHAR* CfgGetPrinterNameByHandle(HANDLE printer, WCHAR* buffer, DWORD capacity);
WCHAR* CfgCopyPrinterName(void* unused, WCHAR* buffer, DWORD capacity, const PRINTER_INFO_2W* info);
// The cached driver name, or the model's fallback name ("US").
WCHAR* CfgGetDriverName(SettingContext* ctx);
// The driver name into a buffer of size characters (fallback name when the
// query fails or the name does not fit).
WCHAR* CfgGetDriverNameByHandle(HANDLE printer, WCHAR* buffer, DWORD size);

const WCHAR* CfgGetLanguageCode(SettingContext* ctx);
// languageSection, refreshed from item 169 at every call.
WCHAR* CfgGetLanguageSection(SettingContext* ctx);
// languageSection as set when the context is created.
WCHAR* CfgInitLanguageSection(SettingContext* ctx);

BOOL CfgIsBidiEnabled(SettingContext* ctx);
BOOL CfgTestPrinterAttribute(DWORD mask, SettingContext* ctx);

// 1 when the printer is a connection to a print server's printer.  A known
// answer is cached for the context's life; a failed query answers 0 and is
// asked again next time.
BOOL CfgIsClientConnection(SettingContext* ctx);
BOOL CfgQueryClientConnection(SettingContext* ctx);
BOOL CfgIsClientConnectionByHandle(HANDLE printer);
BOOL CfgHasServerNameByHandle(HANDLE printer);
BOOL CfgIsLocalPrinterByHandle(HANDLE printer);
BOOL CfgIsClientConnectionInfo(const PRINTER_INFO_2W* info);
BOOL CfgInfoHasServerName(const PRINTER_INFO_2W* info);
