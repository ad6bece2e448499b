// Text conversion between the machine's code pages and UTF-16, and the wide
// string helpers the system uses on char16_t text.
#pragma once

#include "platform/kernel/types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define WC_ERR_INVALID_CHARS 0x00000080u

extern "C" {

// Converts cbMultiByte bytes of src (-1: up to and including the terminator)
// to UTF-16.  With cchWideChar 0 answers the size needed; otherwise the
// number of characters written, or 0 with ERROR_INSUFFICIENT_BUFFER,
// ERROR_NO_UNICODE_TRANSLATION (MB_ERR_INVALID_CHARS) or
// ERROR_INVALID_PARAMETER.  Undecodable bytes become U+FFFD (single-byte
// code pages keep their byte value, as the system's code pages do).
ZELP_PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte,
                                          LPWSTR dst, int cchWideChar);

// The reverse; characters the code page lacks become defaultChar (or '?')
// and set *usedDefaultChar.
ZELP_PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar,
                                          LPSTR dst, int cbMultiByte, LPCSTR defaultChar,
                                          LPBOOL usedDefaultChar);

ZELP_PLATFORM_API UINT GetACP();
ZELP_PLATFORM_API UINT GetOEMCP();
ZELP_PLATFORM_API BOOL IsDBCSLeadByte(BYTE testChar);
ZELP_PLATFORM_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);
ZELP_PLATFORM_API BOOL IsValidCodePage(UINT codePage);

ZELP_PLATFORM_API int lstrlenW(LPCWSTR s);
ZELP_PLATFORM_API int lstrlenA(LPCSTR s);
ZELP_PLATFORM_API LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
ZELP_PLATFORM_API LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxChars);
ZELP_PLATFORM_API LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
ZELP_PLATFORM_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
ZELP_PLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
ZELP_PLATFORM_API LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int maxChars);
ZELP_PLATFORM_API int lstrcmpiA(LPCSTR a, LPCSTR b);
}
