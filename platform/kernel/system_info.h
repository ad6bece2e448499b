// Facts of the machine as the system asks for them: version, user and
// computer names, locales and environment variables, all from the machine
// facts (platform/kernel/machine.h).
#pragma once

#include "platform/kernel/types.h"

#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u
#define VER_NT_WORKSTATION 1u
#define VER_NT_DOMAIN_CONTROLLER 2u
#define VER_NT_SERVER 3u
#define VER_SUITE_TERMINAL 0x0010u
#define VER_SUITE_SINGLEUSERTS 0x0100u

// Type bits of VerifyVersionInfoW
#define VER_MINORVERSION 0x0000001u
#define VER_MAJORVERSION 0x0000002u
#define VER_BUILDNUMBER 0x0000004u
#define VER_PLATFORMID 0x0000008u
#define VER_SERVICEPACKMINOR 0x0000010u
#define VER_SERVICEPACKMAJOR 0x0000020u
#define VER_SUITENAME 0x0000040u
#define VER_PRODUCT_TYPE 0x0000080u
// Conditions
#define VER_EQUAL 1u
#define VER_GREATER 2u
#define VER_GREATER_EQUAL 3u
#define VER_LESS 4u
#define VER_LESS_EQUAL 5u
#define VER_AND 6u
#define VER_OR 7u

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(offsetof(OSVERSIONINFOEXW, szCSDVersion) == 20);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276);
static_assert(offsetof(OSVERSIONINFOEXW, wSuiteMask) == 280);
static_assert(offsetof(OSVERSIONINFOEXW, wProductType) == 282);

// Locale ids and information types
#define LOCALE_NEUTRAL 0x0000u
#define LOCALE_INVARIANT 0x007Fu
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_CUSTOM_DEFAULT 0x0C00u
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u
#define LOCALE_RETURN_NUMBER 0x20000000u
#define LOCALE_ILANGUAGE 0x0001u
#define LOCALE_SLANGUAGE 0x0002u
#define LOCALE_SABBREVLANGNAME 0x0003u
#define LOCALE_SNATIVELANGNAME 0x0004u
#define LOCALE_ICOUNTRY 0x0005u
#define LOCALE_SCOUNTRY 0x0006u
#define LOCALE_SABBREVCTRYNAME 0x0007u
#define LOCALE_SNATIVECTRYNAME 0x0008u
#define LOCALE_IDEFAULTLANGUAGE 0x0009u
#define LOCALE_IDEFAULTCOUNTRY 0x000Au
#define LOCALE_IDEFAULTCODEPAGE 0x000Bu
#define LOCALE_SLIST 0x000Cu
#define LOCALE_IMEASURE 0x000Du
#define LOCALE_SDECIMAL 0x000Eu
#define LOCALE_STHOUSAND 0x000Fu
#define LOCALE_SISO639LANGNAME 0x0059u
#define LOCALE_SISO3166CTRYNAME 0x005Au
#define LOCALE_SNAME 0x005Cu
#define LOCALE_SENGLANGUAGE 0x1001u
#define LOCALE_SENGCOUNTRY 0x1002u
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004u
#define LOCALE_IPAPERSIZE 0x100Au
#define LOCALE_IDEFAULTMACCODEPAGE 0x1011u

extern "C" {

// Fills an OSVERSIONINFOW (276 bytes) or OSVERSIONINFOEXW (284 bytes) as
// dwOSVersionInfoSize says; other sizes fail with ERROR_INSUFFICIENT_BUFFER.
// The product type is workstation; the suite mask holds VER_SUITE_TERMINAL
// on a terminal server and VER_SUITE_SINGLEUSERTS otherwise.
ZELP_PLATFORM_API BOOL GetVersionExW(LPOSVERSIONINFOW info);
ZELP_PLATFORM_API BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask,
                                          ULONGLONG conditionMask);
ZELP_PLATFORM_API ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask,
                                                BYTE condition);

// size in characters with the terminator; too small: ERROR_INSUFFICIENT_BUFFER
// and *size the characters needed.
ZELP_PLATFORM_API BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// Too small: ERROR_BUFFER_OVERFLOW and *size the characters needed; on
// success *size is the length without the terminator.
ZELP_PLATFORM_API BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

ZELP_PLATFORM_API LCID GetUserDefaultLCID();
ZELP_PLATFORM_API LCID GetSystemDefaultLCID();
ZELP_PLATFORM_API LANGID GetUserDefaultLangID();
ZELP_PLATFORM_API LANGID GetSystemDefaultLangID();
ZELP_PLATFORM_API LANGID GetUserDefaultUILanguage();
ZELP_PLATFORM_API LANGID GetSystemDefaultUILanguage();
// The characters written (with the terminator), or the size needed when
// size is 0; 0 with ERROR_INVALID_PARAMETER for an unknown locale or type and
// ERROR_INSUFFICIENT_BUFFER for a small buffer.
ZELP_PLATFORM_API int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR buffer, int size);

// The machine's environment: SystemRoot, windir, SystemDrive, ProgramFiles,
// ProgramData, ALLUSERSPROFILE, USERPROFILE, TEMP, TMP, USERNAME,
// COMPUTERNAME, OS, PROCESSOR_ARCHITECTURE and Path (names without regard to
// case), and the variables the process set.
// The length, or the size needed with the terminator; 0 with
// ERROR_ENVVAR_NOT_FOUND.
ZELP_PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// Sets (or, with a null value, removes) a variable of this process; PATH
// starts as the machine's "C:\Windows\System32;C:\Windows".
ZELP_PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
}
