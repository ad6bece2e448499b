// Opening and releasing a settings context, and the small helpers around it:
// the printer's name, the language section and the caller's account.
#pragma once

#include "platform/spooler/spooler.h"
#include "settings/library_memory.h"
#include "settings/setting_context.h"

// The four ways to open a context; each returns the context or null.  The
// pointer argument is not used.
SettingContext* StgOpenContext(HANDLE printer, HANDLE driverPrinter, void* unused, DWORD kind);
SettingContext* StgOpenContextLoadMode(HANDLE printer, HANDLE driverPrinter, void* unused,
                                       WORD modeWord, DWORD kind);
SettingContext* StgOpenDocPropsContext(HANDLE printer, HANDLE driverPrinter, void* unused,
                                       DWORD kind, INT docPropsMode);
SettingContext* StgOpenContextWithPrinterInfo(HANDLE printer, HANDLE driverPrinter, void* unused,
                                              DWORD kind, const PRINTER_INFO_2W* printerInfo);
// The builder behind the four: a parked context that matches, else a new one.
SettingContext* StgCreateContext(HANDLE printer, HANDLE driverPrinter, void* unused, WORD modeWord,
                                 DWORD kind, INT docPropsMode, const PRINTER_INFO_2W* printerInfo);

// Releases: close type 0 (may park), or the given type (see kClose...).
void StgCloseContext(SettingContext* ctx);
void StgCloseContextKind(SettingContext* ctx, DWORD type);
void StgFreeContext(SettingContext* ctx, DWORD type);
// Frees a context at once, parked or not (type 1 keeps the font lists).
void StgDestroyContext(SettingContext* ctx, DWORD type);

// Installs what the units beneath ask of the units above them: the
// language module's strings and the message boxes (uicommon/), the choice
// of an item's value list (description/), the stored custom sizes
// (config/), the store's calls of the set-up (install/) and the set-up's
// opening of a context (this unit).  Done when this unit is linked, and
// again by the library's set-up and each opening of a context.
void StgConnectUnits();

// The cached printer name.
WCHAR* StgGetPrinterName(SettingContext* ctx);
WCHAR* StgGetPrinterNameAlt(void* unused, SettingContext* ctx);
// The name of a printer handle into a caller buffer (left as it was when the
// name does not fit).
WCHAR* StgCopyPrinterName(HANDLE printer, WCHAR* buffer, DWORD size);
// A fresh copy of the printer's name (DscFreeMemory), or null.
WCHAR* StgQueryPrinterName(HANDLE printer);
// The two-letter code of the interface language (item 169), kept in the
// work area; it names the language sections of the ini files.
WCHAR* StgGetLanguageSection(SettingContext* ctx);
WCHAR* StgGetLanguageSectionName(SettingContext* ctx);

// The SID of the calling thread's account (its impersonation token, else the
// process token) into sid (68 bytes); length 0 when it cannot be read.
void StgCallerSid(BYTE* sid, DWORD* length);
