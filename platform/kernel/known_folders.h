// Known folders, the user profile folder and the task allocator, and the
// table of system modules that the platform itself provides.
//
// The machine has one user (machine fact userName) whose profile is
// C:\Users\<userName>; its folders (AppData\Local, AppData\LocalLow,
// AppData\Roaming, Documents) exist from the first query on, as on a machine
// where the user has logged on.
//
// Callers load these functions by name: "shell32.dll" (SHGetKnownFolderPath,
// SHGetFolderPathW), "ole32.dll" (CoTaskMemAlloc, CoTaskMemFree) and
// "UserEnv.dll" (GetUserProfileDirectoryW) are built-in system modules,
// found through FindBuiltinModule and FindBuiltinExport.
#pragma once

#include "platform/kernel/types.h"

#include <initializer_list>
#include <string_view>

#ifndef ZELP_GUID_DEFINED
#define ZELP_GUID_DEFINED
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
#endif
using KNOWNFOLDERID = GUID;
using REFKNOWNFOLDERID = const KNOWNFOLDERID&;
using PWSTR = WCHAR*;

#ifndef S_OK
#define S_OK static_cast<HRESULT>(0)
#endif
#ifndef S_FALSE
#define S_FALSE static_cast<HRESULT>(1)
#endif
#ifndef E_FAIL
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#endif
#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x)                                                                      \
    (static_cast<HRESULT>(x) <= 0                                                                  \
         ? static_cast<HRESULT>(x)                                                                 \
         : static_cast<HRESULT>((static_cast<DWORD>(x) & 0x0000FFFFu) | 0x80070000u))
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

// Flags of SHGetKnownFolderPath.
#define KF_FLAG_DEFAULT 0x00000000u
#define KF_FLAG_DONT_VERIFY 0x00004000u
#define KF_FLAG_CREATE 0x00008000u

// CSIDL values of SHGetFolderPathW.
#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

inline constexpr KNOWNFOLDERID FOLDERID_LocalAppDataLow = {
    0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
inline constexpr KNOWNFOLDERID FOLDERID_RoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
inline constexpr KNOWNFOLDERID FOLDERID_ProgramData = {
    0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
inline constexpr KNOWNFOLDERID FOLDERID_Profile = {
    0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
inline constexpr KNOWNFOLDERID FOLDERID_Documents = {
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
inline constexpr KNOWNFOLDERID FOLDERID_Windows = {
    0xF38BF404, 0x1D43, 0x42F2, {0x93, 0x05, 0x67, 0xDE, 0x0B, 0x28, 0xFC, 0x23}};
inline constexpr KNOWNFOLDERID FOLDERID_System = {
    0x1AC14E77, 0x02E7, 0x4E5D, {0xB7, 0x44, 0x2E, 0xB1, 0xAE, 0x51, 0x98, 0xB7}};

// Function types of the by-name loads.
using PFN_SHGetKnownFolderPath = HRESULT (*)(REFKNOWNFOLDERID id, DWORD flags, HANDLE token,
                                             PWSTR* path);
using PFN_SHGetFolderPathW = HRESULT (*)(HWND owner, int csidl, HANDLE token, DWORD flags,
                                         LPWSTR path);
using PFN_CoTaskMemFree = void (*)(LPVOID block);
using PFN_GetUserProfileDirectoryW = BOOL (*)(HANDLE token, LPWSTR dir, LPDWORD size);

extern "C" {

// The path of a known folder, allocated with CoTaskMemAlloc (the caller frees
// it with CoTaskMemFree; *path is null on failure).  token: null or a token
// of the machine's user.
ZELP_PLATFORM_API HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token,
                                               PWSTR* path);
// The same by CSIDL into a 260-character buffer.
ZELP_PLATFORM_API HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags,
                                           LPWSTR path);
ZELP_PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T size);
ZELP_PLATFORM_API void CoTaskMemFree(LPVOID block);
// The profile folder of the token's user.  *size is the capacity in
// characters; when it is too small: FALSE, ERROR_INSUFFICIENT_BUFFER and the
// characters needed (with the terminator) in *size.
ZELP_PLATFORM_API BOOL GetUserProfileDirectoryW(HANDLE token, LPWSTR dir, LPDWORD size);
}

namespace zelp::platform {

struct BuiltinExport {
    const char* name;
    FARPROC address;
};

// Adds a system module that the platform provides itself (name with its
// extension, e.g. u"shell32.dll").  A later registration of the same name
// replaces the exports.
ZELP_PLATFORM_API void RegisterBuiltinModule(std::u16string_view name,
                                             std::initializer_list<BuiltinExport> exports);
// The module handle of a built-in module named by a bare file name or a path
// whose last component is that name (compared without regard to case; a name
// without an extension gets ".dll"); null when there is none.
ZELP_PLATFORM_API HMODULE FindBuiltinModule(std::u16string_view nameOrPath);
// An export of a built-in module by name; null when the handle is not a
// built-in module or has no such export.
ZELP_PLATFORM_API FARPROC FindBuiltinExport(HMODULE module, const char* name);
ZELP_PLATFORM_API bool IsBuiltinModule(HMODULE module);

} // namespace zelp::platform
