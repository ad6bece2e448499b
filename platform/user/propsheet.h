// Property sheets without a display: a modal sheet window with a tab row, the
// pages and real OK, Cancel, Apply and Help buttons.  A page's window is made
// at its first activation; the notifications and sheet messages follow the
// property-sheet protocol.  Layouts match 64-bit Windows byte for byte.
#pragma once

#include "platform/user/window.h"

#include <cstddef>

struct PROPSHEETPAGEW;
struct PropSheetPage;
using HPROPSHEETPAGE = PropSheetPage*;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);
using PFNPROPSHEETCALLBACK = INT (*)(HWND, UINT, LPARAM);

// Page flags.
#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u
#define PSP_USEHICON 0x00000002u
#define PSP_USEICONID 0x00000004u
#define PSP_USETITLE 0x00000008u
#define PSP_RTLREADING 0x00000010u
#define PSP_HASHELP 0x00000020u
#define PSP_USEREFPARENT 0x00000040u
#define PSP_USECALLBACK 0x00000080u
#define PSP_PREMATURE 0x00000400u
#define PSPCB_ADDREF 0u
#define PSPCB_RELEASE 1u
#define PSPCB_CREATE 2u

// Sheet flags.
#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u
#define PSH_USEHICON 0x00000002u
#define PSH_USEICONID 0x00000004u
#define PSH_PROPSHEETPAGE 0x00000008u
#define PSH_WIZARDHASFINISH 0x00000010u
#define PSH_WIZARD 0x00000020u
#define PSH_USEPSTARTPAGE 0x00000040u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_USECALLBACK 0x00000100u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u
#define PSH_RTLREADING 0x00000800u
#define PSH_NOCONTEXTHELP 0x02000000u
#define PSCB_INITIALIZED 1u
#define PSCB_PRECREATE 2u

// Notifications a page receives (WM_NOTIFY with a PSHNOTIFY).
#define PSN_FIRST (-200)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// Ids of the sheet's own windows.
#define IDHELP 9
#define ID_APPLY_NOW 0x3021
#define ID_SHEET_TABCONTROL 0x3020

struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATEW pResource;
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
};
static_assert(sizeof(PROPSHEETPAGEW) == 96);
static_assert(offsetof(PROPSHEETPAGEW, pfnDlgProc) == 40);
static_assert(offsetof(PROPSHEETPAGEW, lParam) == 48);
// The first page layout: up to pcRefParent.
#define PROPSHEETPAGEW_V1_SIZE 72u

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        const PROPSHEETPAGEW* ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    union {
        HBITMAP hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    HANDLE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
static_assert(sizeof(PROPSHEETHEADERW) == 96);
static_assert(offsetof(PROPSHEETHEADERW, nPages) == 40);
static_assert(offsetof(PROPSHEETHEADERW, phpage) == 56);
#define PROPSHEETHEADERW_V1_SIZE 72u

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 32);

extern "C" {

// Copies the page description (dwSize bytes, with whatever the caller keeps
// after it); null with ERROR_INVALID_PARAMETER for a bad size.
ZELP_PLATFORM_API HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
ZELP_PLATFORM_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Runs a modal sheet: 1 when it closed with OK (ID_PSRESTARTWINDOWS or
// ID_PSREBOOTSYSTEM when a page asked for that), 0 when cancelled, -1 when it
// cannot be shown.  The page handles given are destroyed afterwards.
ZELP_PLATFORM_API INT_PTR PropertySheetW(const PROPSHEETHEADERW* header);
}
