// The print spooler of the machine: printers, printer drivers, printer data
// and connections to the printers of print servers.  Printers and drivers
// are kept under the machine hive of the registry, as on Windows:
//   SYSTEM\CurrentControlSet\Control\Print\Printers\<printer>[\PrinterDriverData]
//   SYSTEM\CurrentControlSet\Control\Print\Environments\Windows x64\Drivers\Version-3\<driver>
// A print server "\\NAME" has a machine hive of its own in the same store;
// a user's connections to its printers are listed under the user hive's
// "Printers\Connections".  Driver files live in the machine root under
// C:\Windows\System32\spool\drivers\x64\3.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <string>

using LPHANDLE = HANDLE*;
using PSECURITY_DESCRIPTOR = void*;

// Printer access rights.
#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ACCESS_ENUMERATE 0x00000002u
#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040u
#define PRINTER_ALL_ACCESS 0x000F000Cu
#define PRINTER_READ 0x00020008u
#define PRINTER_WRITE 0x00020008u
#define PRINTER_EXECUTE 0x00020008u
#define SERVER_ALL_ACCESS 0x000F0003u

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080u
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100u
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200u
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400u
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800u
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000u

// Printer status bits and the commands of SetPrinterW level 0.
#define PRINTER_STATUS_PAUSED 0x00000001u
#define PRINTER_CONTROL_PAUSE 1u
#define PRINTER_CONTROL_RESUME 2u
#define PRINTER_CONTROL_PURGE 3u
#define PRINTER_CONTROL_SET_STATUS 4u

// Directory-service actions of PRINTER_INFO_7W.
#define DSPRINT_PUBLISH 0x00000001u
#define DSPRINT_UPDATE 0x00000002u
#define DSPRINT_UNPUBLISH 0x00000004u
#define DSPRINT_REPUBLISH 0x00000008u
#define DSPRINT_PENDING 0x80000000u

// EnumPrintersW flags.
#define PRINTER_ENUM_DEFAULT 0x00000001u
#define PRINTER_ENUM_LOCAL 0x00000002u
#define PRINTER_ENUM_CONNECTIONS 0x00000004u
#define PRINTER_ENUM_NAME 0x00000008u

// AddPrinterDriverExW file-copy flags.
#define APD_STRICT_UPGRADE 0x00000001u
#define APD_STRICT_DOWNGRADE 0x00000002u
#define APD_COPY_ALL_FILES 0x00000004u
#define APD_COPY_NEW_FILES 0x00000008u
#define APD_COPY_FROM_DIRECTORY 0x00000010u

// The only environment and driver version of this machine.
#define ZELP_SPOOL_ENVIRONMENT u"Windows x64"
#define ZELP_DRIVER_VERSION 3u

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    ACCESS_MASK DesiredAccess;
};
using LPPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

struct PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
};

struct PRINTER_INFO_7W {
    LPWSTR pszObjectGUID;
    DWORD dwAction;
};

// The user's own default device mode of a printer (level 9): the printer
// folder's Printing Preferences keep it for the user who pressed OK; none
// when the user kept no defaults of their own.
struct PRINTER_INFO_9W {
    LPDEVMODEW pDevMode;
};

struct DRIVER_INFO_1W {
    LPWSTR pName;
};

struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};

struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles; // double-zero-terminated list
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
};

struct PRINTER_ENUM_VALUESW {
    LPWSTR pValueName;
    DWORD cbValueName;
    DWORD dwType;
    LPBYTE pData;
    DWORD cbData;
};

static_assert(sizeof(PRINTER_DEFAULTSW) == 24 && offsetof(PRINTER_DEFAULTSW, DesiredAccess) == 16);
static_assert(sizeof(PRINTER_INFO_2W) == 136);
static_assert(offsetof(PRINTER_INFO_2W, pDevMode) == 56);
static_assert(offsetof(PRINTER_INFO_2W, pSecurityDescriptor) == 96);
static_assert(offsetof(PRINTER_INFO_2W, Attributes) == 104);
static_assert(offsetof(PRINTER_INFO_2W, AveragePPM) == 132);
static_assert(sizeof(PRINTER_INFO_4W) == 24 && offsetof(PRINTER_INFO_4W, Attributes) == 16);
static_assert(sizeof(PRINTER_INFO_7W) == 16 && offsetof(PRINTER_INFO_7W, dwAction) == 8);
static_assert(sizeof(PRINTER_INFO_9W) == 8 && offsetof(PRINTER_INFO_9W, pDevMode) == 0);
static_assert(sizeof(DRIVER_INFO_2W) == 48 && offsetof(DRIVER_INFO_2W, pName) == 8);
static_assert(sizeof(DRIVER_INFO_3W) == 80);
static_assert(offsetof(DRIVER_INFO_3W, pDriverPath) == 24);
static_assert(offsetof(DRIVER_INFO_3W, pHelpFile) == 48);
static_assert(offsetof(DRIVER_INFO_3W, pDefaultDataType) == 72);
static_assert(sizeof(PRINTER_ENUM_VALUESW) == 32 && offsetof(PRINTER_ENUM_VALUESW, pData) == 16);

// Job status bits.
#define JOB_STATUS_PAUSED 0x00000001u
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_COMPLETE 0x00001000u

// SetJobW commands.
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_DELETE 5

struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};

struct JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};

struct JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;
    LPWSTR pStatus;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};
static_assert(sizeof(DOC_INFO_1W) == 24);
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, Status) == 56);
static_assert(offsetof(JOB_INFO_1W, Submitted) == 76);
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, Status) == 104);
static_assert(offsetof(JOB_INFO_2W, Size) == 128 && offsetof(JOB_INFO_2W, Submitted) == 132);
static_assert(offsetof(JOB_INFO_2W, PagesPrinted) == 152);

namespace zelp::platform {
// The Windows path of a job's spool file in the machine's spool folder
// ("C:\Windows\System32\spool\PRINTERS\00012.SPL"): it exists once the job
// was ended whole.  While the job is written its bytes are in the same name
// with ".TMP" in place of ".SPL".
ZELP_PLATFORM_API std::u16string JobSpoolFile(DWORD jobId);
} // namespace zelp::platform

extern "C" {
// Opens a printer by name ("Name" on this machine, "\\SERVER\Name" on a
// print server).  Without defaults the handle has PRINTER_ACCESS_USE; only a
// handle with PRINTER_ACCESS_ADMINISTER may change the printer or its data,
// and only an administrator gets one.
ZELP_PLATFORM_API BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter,
                                    LPPRINTER_DEFAULTSW pDefault);
ZELP_PLATFORM_API BOOL ClosePrinter(HANDLE hPrinter);

// Levels 2, 4, 7 and 9.  Size query: a null or short buffer fails with
// ERROR_INSUFFICIENT_BUFFER and the needed size in *pcbNeeded.
ZELP_PLATFORM_API BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded);
// Levels 2 and 7 (Command 0), and level 0 with a PRINTER_CONTROL_ command,
// for a handle with the right to administer the printer; level 9 (the
// user's own default device mode; a null one forgets it) for any handle.
ZELP_PLATFORM_API BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// Levels 1, 2 and 3 of the printer's driver as installed on this machine.
ZELP_PLATFORM_API BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level,
                                         LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded);
ZELP_PLATFORM_API BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf,
                                                  LPDWORD pcbNeeded);
// Levels 2 and 4; PRINTER_ENUM_LOCAL and PRINTER_ENUM_CONNECTIONS.
ZELP_PLATFORM_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum,
                                     DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// Printer data.  Results are error codes: ERROR_MORE_DATA with the needed
// size when the buffer is short, ERROR_FILE_NOT_FOUND for a missing value,
// ERROR_ACCESS_DENIED for a change through a handle without administer access.
ZELP_PLATFORM_API DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
ZELP_PLATFORM_API DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                          LPDWORD pType, LPBYTE pData, DWORD nSize,
                                          LPDWORD pcbNeeded);
ZELP_PLATFORM_API DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type,
                                        LPBYTE pData, DWORD cbData);
ZELP_PLATFORM_API DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                          DWORD Type, LPBYTE pData, DWORD cbData);
ZELP_PLATFORM_API DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
ZELP_PLATFORM_API DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
ZELP_PLATFORM_API DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues,
                                           DWORD cbEnumValues, LPDWORD pcbEnumValues,
                                           LPDWORD pnEnumValues);

// Installation (administrators only).  pName is null for this machine or
// "\\SERVER" for a print server.  Driver files are Windows paths of this
// machine (a bare name is looked for in the driver directory); they are
// copied into the version directory.  A server's driver is recorded with
// its file names only: its files are the client's copies.
ZELP_PLATFORM_API BOOL AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo,
                                           DWORD dwFileCopyFlags);
// Level 2; returns a handle with PRINTER_ALL_ACCESS, or null.
ZELP_PLATFORM_API HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
// Adds the current user's connection to "\\SERVER\Name".
ZELP_PLATFORM_API BOOL AddPrinterConnectionW(LPWSTR pName);
// Deletes a printer (a handle with administer access) with its data, and
// the current user's connection to "\\SERVER\Name"; the printer's driver
// hears of each first.
ZELP_PLATFORM_API BOOL DeletePrinter(HANDLE hPrinter);
ZELP_PLATFORM_API BOOL DeletePrinterConnectionW(LPWSTR pName);

// Jobs.  A document started on a printer handle is a job of the spooler: its
// record (document, user, pages, size, status) is kept under the printer for
// GetJobW, and its bytes go to a spool file named by the job id.  Only a
// job ended whole becomes its spool file: a write that failed makes
// EndDocPrinter fail, and a failed or aborted job leaves no spool file.
// StartDocPrinterW: level 1; the job id, or 0.
ZELP_PLATFORM_API DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
ZELP_PLATFORM_API BOOL StartPagePrinter(HANDLE hPrinter);
ZELP_PLATFORM_API BOOL EndPagePrinter(HANDLE hPrinter);
ZELP_PLATFORM_API BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
ZELP_PLATFORM_API BOOL EndDocPrinter(HANDLE hPrinter);
ZELP_PLATFORM_API BOOL AbortPrinter(HANDLE hPrinter);
// Levels 1 and 2 of a job of the printer.
ZELP_PLATFORM_API BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                               LPDWORD pcbNeeded);
// Levels 1 and 2 of the printer's jobs in the order they were started,
// NoJobs of them from the FirstJob-th (0 the first); size query as GetJobW.
ZELP_PLATFORM_API BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level,
                                 LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
// Level 0 with JOB_CONTROL_CANCEL or JOB_CONTROL_DELETE: the job's record
// and its spool file go.  Only the user who started the job or an
// administrator may; a job still being written is refused.
ZELP_PLATFORM_API BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob,
                               DWORD Command);
}
