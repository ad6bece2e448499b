// The printer-driver interface between the spooler (and GDI) and a printer
// driver's interface library: the records and codes of its entry points,
// laid out as on 64-bit Windows, and the spooler's calls into the driver.
#pragma once

#include "platform/spooler/spooler.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// fMode bits of DocumentPropertiesW and DrvDocumentProperties.
#define DM_UPDATE 0x00000001u
#define DM_COPY 0x00000002u
#define DM_PROMPT 0x00000004u
#define DM_MODIFY 0x00000008u
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY
#define DM_ADVANCED 0x00000010u
#define DM_NOPERMISSION 0x00000020u
#define DM_USER_DEFAULT 0x00000040u

// DrvConvertDevMode modes.
#ifndef CDM_CONVERT
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04
#endif

// DrvPrinterEvent events.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001u

// DrvDocumentEvent escapes and answers.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

// Device capabilities.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33
#define DCTT_BITMAP 0x00000001
#define DCTT_DOWNLOAD 0x00000002
#define DCTT_SUBDEV 0x00000004
#define PRINTRATEUNIT_PPM 1

// Form flags of FORM_INFO_1W.
#define FORM_USER 0x00000000u
#define FORM_BUILTIN 0x00000001u
#define FORM_PRINTER 0x00000002u

// Flags of DEVICEPROPERTYHEADER.
#define DPS_NOPERMISSION 0x0001

struct FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;          // thousandths of a millimetre
    RECTL ImageableArea; // thousandths of a millimetre
};

struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};

struct DRIVER_UPGRADE_INFO_1W {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};

struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};

struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};

static_assert(sizeof(SIZEL) == 8 && sizeof(RECTL) == 16);
static_assert(sizeof(FORM_INFO_1W) == 40 && offsetof(FORM_INFO_1W, pName) == 8);
static_assert(offsetof(FORM_INFO_1W, Size) == 16 && offsetof(FORM_INFO_1W, ImageableArea) == 24);
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40 && offsetof(DEVQUERYPRINT_INFO, hPrinter) == 8);
static_assert(offsetof(DEVQUERYPRINT_INFO, pDevMode) == 16);
static_assert(offsetof(DEVQUERYPRINT_INFO, cchErrorStr) == 32);
static_assert(offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36);
static_assert(sizeof(DRIVER_UPGRADE_INFO_1W) == 16);
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 &&
              offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 && offsetof(DEVICEPROPERTYHEADER, hPrinter) == 8);

// The entry points of a driver's interface library, as the spooler and GDI
// call them.
using PFN_DrvDocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);
using PFN_DrvUpgradePrinter = BOOL (*)(DWORD, LPBYTE);
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
using PFN_DevQueryPrintEx = BOOL (*)(DEVQUERYPRINT_INFO*);
using PFN_DrvDocumentEvent = INT (*)(HANDLE, HDC, INT, ULONG, void*, ULONG, void*);

namespace zelp::platform {
// The printer's interface library (its driver's configuration file),
// loaded; null when the printer or its driver is unknown or the file is no
// library of this machine.  Free it with FreeLibrary.
ZELP_PLATFORM_API HMODULE SpoolLoadDriverInterface(HANDLE printer);
// Raises a printer event in the printer's interface library, as the spooler
// does when a printer is initialised or deleted or a connection is added or
// deleted.  False when the library cannot be loaded or lacks the entry
// point (ERROR_PROC_NOT_FOUND), else the driver's answer.
ZELP_PLATFORM_API BOOL SpoolRaisePrinterEvent(LPCWSTR printerName, INT event, DWORD flags);
// The calling user's own default device mode of an open printer (level 9:
// what that user's Printing Preferences kept), whole; false when the user
// kept none.  DocumentPropertiesW starts from it when the caller hands in no
// device mode, and GDI when an application creates a printer DC without one.
ZELP_PLATFORM_API bool SpoolUserDefaultDevmode(HANDLE printer, std::vector<BYTE>& devmode);
// The driver's default device mode (DrvConvertDevMode, CDM_DRIVER_DEFAULT)
// stored as the printer's default device mode.
ZELP_PLATFORM_API BOOL SpoolStoreDriverDefault(LPCWSTR printerName);
// What the spooler does after a printer was added on this machine: (without
// a device mode of the caller's) the driver's default device mode stored,
// then the initialise event; and after a connection was added:
// its event.  Failures of the driver leave the printer as added.
ZELP_PLATFORM_API void SpoolPrinterAdded(LPCWSTR printerName, bool needsDefault);
ZELP_PLATFORM_API void SpoolConnectionAdded(LPCWSTR connectionName);
// A printer or connection about to go: its event (PRINTER_EVENT_DELETE or
// PRINTER_EVENT_DELETE_CONNECTION); the deletion goes on whatever the
// driver answers.
ZELP_PLATFORM_API void SpoolPrinterDeleting(LPCWSTR printerName, INT event);
// Tells the driver of a printer that its files were replaced
// (DrvUpgradePrinter, level 1).
ZELP_PLATFORM_API BOOL SpoolUpgradePrinter(LPCWSTR printerName);
// The impersonation calls of this thread, in order: "revert" and
// "impersonate" (or "impersonate-null" for a call without a token).  The
// spooler's printer-event callers read it.
ZELP_PLATFORM_API std::u16string SpoolImpersonationLog();
ZELP_PLATFORM_API void SpoolClearImpersonationLog();
// A device context of a printer device whose escapes go to handler (the
// graphics driver's DrvEscape on its surface, as GDI routes ExtEscape).
using EscapeHandler = std::function<ULONG(ULONG escape, ULONG inputSize, void* input,
                                          ULONG outputSize, void* output)>;
ZELP_PLATFORM_API HDC CreateEscapeDC(EscapeHandler handler);
ZELP_PLATFORM_API void DeleteEscapeDC(HDC dc);
} // namespace zelp::platform

extern "C" {
// The spooler's impersonation around driver code run for a client: the
// token of the client the thread impersonated (null when it impersonated
// none), and the return to that client.
ZELP_PLATFORM_API HANDLE RevertToPrinterSelf();
ZELP_PLATFORM_API BOOL ImpersonatePrinterClient(HANDLE token);

// Document properties of a printer through its driver: fMode 0 answers the
// device-mode size; DM_PROMPT shows the driver's dialog.  Without a device
// mode handed in (no input or no DM_IN_BUFFER) the driver is handed the
// user's own defaults, when the user kept some.
ZELP_PLATFORM_API LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName,
                                           DEVMODEW* output, DEVMODEW* input, DWORD mode);
// A capability of a printer (opened by name) through its driver; -1 when
// the printer or its driver cannot be reached.
ZELP_PLATFORM_API INT DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability,
                                          LPWSTR output, const DEVMODEW* devmode);
// The forms of the printer's server: the built-in forms in their fixed
// order (the paper numbers 1 to n of device modes) and the forms added
// with AddFormW.  Level 1.  A null or short buffer fails with
// ERROR_INSUFFICIENT_BUFFER and the needed size.
ZELP_PLATFORM_API BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size,
                                  LPDWORD needed, LPDWORD returned);
// One form of the printer's server by name (case-insensitive), level 1;
// ERROR_INVALID_FORM_NAME when the server has none of that name.
ZELP_PLATFORM_API BOOL GetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form,
                                DWORD size, LPDWORD needed);
// Adds a user form (level 1; its Flags are not read) to the printer's
// server; the caller needs the server's administer right.  A name of 1 to
// 31 characters that no form has (else ERROR_FILE_EXISTS), a size above 0
// and an imageable area inside it (else ERROR_INVALID_FORM_SIZE).
ZELP_PLATFORM_API BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form);
// Deletes a user form of the printer's server (administer right); the
// built-in forms cannot be deleted (ERROR_INVALID_PARAMETER).
ZELP_PLATFORM_API BOOL DeleteFormW(HANDLE printer, LPWSTR formName);
// A printer escape through a device context made by CreateEscapeDC; 0 for
// any other device context.
ZELP_PLATFORM_API INT ExtEscape(HDC dc, INT escape, INT inputSize, LPCSTR input, INT outputSize,
                                LPSTR output);
}
