// The classic (not Explorer) common file dialogs over the machine root's
// folders: GetOpenFileNameW and GetSaveFileNameW with a hook procedure and a
// dialog template, multi-select and CommDlgExtendedError.  The dialog's
// controls keep their classic ids: file-name edit 1152, file list 1120,
// folder list 1121, file-type combo box 1136, drive combo box 1137.
// Layouts match 64-bit Windows byte for byte.
#pragma once

#include "platform/user/window.h"

#include <cstddef>

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_SHOWHELP 0x00000010u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_ENABLETEMPLATE 0x00000040u
#define OFN_ENABLETEMPLATEHANDLE 0x00000080u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_NOLONGNAMES 0x00040000u
#define OFN_EXPLORER 0x00080000u

// Extended errors.
#define CDERR_DIALOGFAILURE 0xFFFFu
#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define CDERR_NOTEMPLATE 0x0003u
#define CDERR_FINDRESFAILURE 0x0006u
#define CDERR_NOHOOK 0x000Bu
#define FNERR_INVALIDFILENAME 0x3002u
#define FNERR_BUFFERTOOSMALL 0x3003u

// Control ids of the classic dialog.
#define pshHelp 0x040E
#define chx1 0x0410
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460
#define lst2 0x0461
#define cmb1 0x0470
#define cmb2 0x0471
#define edt1 0x0480

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);
static_assert(offsetof(OPENFILENAMEW, Flags) == 96);
static_assert(offsetof(OPENFILENAMEW, lpfnHook) == 120);
// The layout before the last three fields.
#define OPENFILENAME_SIZE_VERSION_400W 136u

extern "C" {

// TRUE with the chosen file (or folder and names) in lpstrFile; FALSE when
// cancelled (CommDlgExtendedError 0) or failed (its code).
ZELP_PLATFORM_API BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
ZELP_PLATFORM_API BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
ZELP_PLATFORM_API DWORD CommDlgExtendedError();
}
