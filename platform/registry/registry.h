// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER of the machine,
// kept in the machine root's database and shared by every process of it.
// Key and value names compare without case; enumeration gives the names as
// they were first created.
#pragma once

#include "platform/kernel/types.h"

using LSTATUS = LONG;
using PFILETIME = FILETIME*;

// Predefined keys (sign-extended 32-bit values, as on 64-bit Windows).
#define HKEY_CURRENT_USER                                                                          \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001))))
// The cast to LONG makes the value negative before it is widened: with a 64-bit ULONG_PTR the
// handle becomes 0xFFFFFFFF80000002. Widening the unsigned constant directly would give
// 0x0000000080000002, which compares unequal to it.
#define HKEY_LOCAL_MACHINE                                                                         \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002))))

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
// Same number as REG_DWORD, so a switch cannot have a case for both.
#define REG_DWORD_LITTLE_ENDIAN 4u
// The type decides how the four bytes are read: 00 00 00 01 is 1 here, but 0x01000000 as a
// REG_DWORD.
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Standard and generic access rights.
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define WRITE_DAC 0x00040000u
#define WRITE_OWNER 0x00080000u
#define SYNCHRONIZE 0x00100000u
// DELETE, READ_CONTROL, WRITE_DAC and WRITE_OWNER together; SYNCHRONIZE is left out and comes in
// only with STANDARD_RIGHTS_ALL.
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
// This and the next two are the same bit, so they cannot tell a read request from a write request.
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000u
#define MAXIMUM_ALLOWED 0x02000000u
// The generic rights share no bit with the KEY_ rights: GENERIC_WRITE & KEY_SET_VALUE is 0, so a
// mask must be mapped to key rights before such a test.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

// Key access rights.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
// Both WOW64 bits lie outside KEY_ALL_ACCESS, so a caller adds them to the mask separately.
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
// READ_CONTROL with query, enumerate and notify: 0x20000 + 0x1 + 0x8 + 0x10.
#define KEY_READ 0x00020019u
// READ_CONTROL with set value and create subkey. KEY_READ holds READ_CONTROL too, so a nonzero
// "mask & KEY_WRITE" does not prove write access; test the single bits.
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE 0x00020019u
// STANDARD_RIGHTS_REQUIRED plus the six low key rights, whose sum is 0x3F.
#define KEY_ALL_ACCESS 0x000F003Fu

// Options and dispositions of RegCreateKeyExW.
#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_OPTION_VOLATILE 0x1u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// Longest key name component and value name, in characters.
#define ZELP_REG_MAX_KEY_NAME 255u
#define ZELP_REG_MAX_VALUE_NAME 16383u

extern "C" {
// Inside a RegistryChange success is provisional: a key created here is gone again if the change
// ends without Commit().
ZELP_PLATFORM_API LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved,
                                          LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                          const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                                          PHKEY phkResult, LPDWORD lpdwDisposition);
// Has no disposition, so the caller cannot learn whether the key was created or already there.
ZELP_PLATFORM_API LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
ZELP_PLATFORM_API LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions,
                                        REGSAM samDesired, PHKEY phkResult);
ZELP_PLATFORM_API LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
ZELP_PLATFORM_API LSTATUS RegCloseKey(HKEY hKey);
ZELP_PLATFORM_API LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                           LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// cbData counts bytes, terminator included for strings: u"abc" is 8.
ZELP_PLATFORM_API LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved,
                                         DWORD dwType, const BYTE* lpData, DWORD cbData);
ZELP_PLATFORM_API LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
ZELP_PLATFORM_API LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// lpcchName is both capacity and result, so set it again before each call. dwIndex is a position:
// deleting keys while it rises can skip some.
ZELP_PLATFORM_API LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime);
// The name's length is in characters, the data's in bytes.
ZELP_PLATFORM_API LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                        LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                                        LPBYTE lpData, LPDWORD lpcbData);
ZELP_PLATFORM_API LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass,
                                           LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                           LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime);

// ANSI forms: names in the machine's code page.  Lengths of RegQueryInfoKeyA
// are in bytes of the code page, so that they size RegEnumKeyExA's buffers.
ZELP_PLATFORM_API LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime);
// Lengths from the wide form would be too small here: three characters of two bytes each need 6
// bytes plus the terminator, not 4.
ZELP_PLATFORM_API LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass,
                                           LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                           LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime);
}
