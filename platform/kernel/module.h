// Loading of libraries: a library is the ELF shared object stored in the
// machine under its Windows file name (a ".DLL" in the driver directory is an
// ELF .so), loaded with dlopen.  A module handle is the load address of the
// object, as on Windows, so code can find its own module from any address.
#pragma once

#include "platform/kernel/types.h"

#include <string>

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020u
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040u
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200u
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

namespace zelp::platform {

// Tells the platform the Windows path of a library (or of the executable)
// that was loaded from outside the machine root, given any address inside
// it: GetModuleFileNameW then reports that path and LoadLibraryW and
// GetModuleHandleW find the module by its file name.  False when the address
// lies in no loaded object.
ZELP_PLATFORM_API bool RegisterModulePath(const void* anyAddressInModule, std::u16string winPath);

// The host file of a module (a library, a data-file module or a registered
// one); false with ERROR_MOD_NOT_FOUND.
ZELP_PLATFORM_API bool ModuleHostPath(HMODULE module, std::string& hostPath);

// The bytes of a module loaded as a data file (LOAD_LIBRARY_AS_DATAFILE) or
// of a resource module; false for anything else.
ZELP_PLATFORM_API bool ModuleDataImage(HMODULE module, const void*& data, std::size_t& size);
// The same bytes, and whether they hold a sound resource table
// (CheckResourceModule), checked on the first call for as long as the
// module stays loaded.
ZELP_PLATFORM_API bool ModuleResourceImage(HMODULE module, const void*& data, std::size_t& size,
                                           bool& sound);

// An exported function as its real type (GetProcAddress answers FARPROC).
template <class F> F ProcAs(FARPROC proc) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

} // namespace zelp::platform

extern "C" {

// Loads a library by Windows path, or by bare name from the loaded modules,
// the system directory and the Windows directory (".dll" is added to a name
// without extension).  Null with ERROR_MOD_NOT_FOUND for a missing file or a
// missing dependency, ERROR_BAD_EXE_FORMAT for a file that is no library of
// this machine.  LOAD_LIBRARY_AS_DATAFILE (and the image-resource flags) map
// the file for reading without running it; the handle has its low bit set.
// A resource module (module_resource.h) is mapped the same way by a plain
// load, as a library without code; a damaged one is ERROR_BAD_EXE_FORMAT.
ZELP_PLATFORM_API HMODULE LoadLibraryW(LPCWSTR fileName);
ZELP_PLATFORM_API HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
// LoadLibraryW of a path in the system code page.
ZELP_PLATFORM_API HMODULE LoadLibraryA(LPCSTR fileName);
// An export of the module itself by name; null with ERROR_PROC_NOT_FOUND
// (ordinals are not supported), ERROR_MOD_NOT_FOUND for a bad module.
ZELP_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
ZELP_PLATFORM_API BOOL FreeLibrary(HMODULE module);
ZELP_PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
ZELP_PLATFORM_API BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
// The Windows path of a module (null: the executable).  A library loaded
// through LoadLibraryW reports the path it was loaded by; a registered one
// its registered path; another object inside the machine root its path
// there; any other object "C:\Windows\System32\" and its host file name (the
// executable with ".exe" added when its name has no extension).  A small
// buffer receives the cut path with ERROR_INSUFFICIENT_BUFFER and the result
// is size.
ZELP_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
}
