// The common property-sheet host's interface ("compstui.dll" in the machine's
// System32): CommonPropertySheetUIW calls the caller's sheet function for
// each stage of a sheet's life and offers it the host's own function for
// adding pages and setting the result.  Layouts match 64-bit Windows.
#pragma once

#include "platform/user/propsheet.h"

#include <string>

struct PROPSHEETUI_INFO;
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT function, LPARAM lParam1,
                                     LPARAM lParam2);
using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);
using PFNCOMMONPROPERTYSHEETUIW = LONG (*)(HWND owner, PFNPROPSHEETUI sheet, LPARAM lParam,
                                           DWORD* result);

#define PROPSHEETUI_INFO_VERSION 0x0100
#define PSUIINFO_UNICODE 0x0001

#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4

#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

// Functions of the host's PFNCOMPROPSHEET.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9

// Answers of CommonPropertySheetUIW and results of a sheet.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3
#define ERR_CPSUI_GETLASTERROR (-1)

struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
static_assert(sizeof(PROPSHEETUI_INFO) == 48);
static_assert(offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8);
static_assert(offsetof(PROPSHEETUI_INFO, Result) == 40);

struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    union {
        HICON hIcon;
        ULONG_PTR IconID;
    };
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8);

struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};
static_assert(sizeof(SETRESULT_INFO) == 24);
static_assert(offsetof(SETRESULT_INFO, Result) == 16);

namespace zelp::platform {

// Installs the host library of this build into the System32 folder of the
// machine root `root`, as the machine's set-up does; the library is found
// beside the platform library.  False with a reason.
ZELP_PLATFORM_API bool InstallPropertySheetHost(const std::string& root, std::string* why);
// Installs a library of this build (found beside the platform library) by
// its file name into the System32 folder of the machine root `root`.
ZELP_PLATFORM_API bool InstallBuildLibrary(const std::string& root, const std::string& name,
                                           std::string* why);

} // namespace zelp::platform
