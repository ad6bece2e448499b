// Resources of modules: string tables, dialog templates, bitmaps, icons and
// cursors kept in resource modules, and the functions that find and load
// them by type, name and language.
//
// A resource module is a file of this system's own layout
// (platform/kernel/module_layout.h), installed under a Windows library name
// (a language module "ZL186RUS.DLL", say).  LoadLibraryW maps such a file
// for reading like a resource-only library (no code runs); LoadLibraryExW
// with LOAD_LIBRARY_AS_DATAFILE maps any file, and the resource functions
// serve the ones that carry this layout.  Code libraries (ELF objects) and
// the executable have no resources here.
#pragma once

#include "platform/kernel/module.h"
#include "platform/kernel/module_layout.h"

#include <cstddef>
#include <string>

struct HRSRC__;
using HRSRC = HRSRC__*;

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#endif
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define LANG_USER_DEFAULT 0x0400u

namespace zelp::platform {

// One entry of a resource module's table.
struct ResourceEntry {
    WORD type = 0;
    WORD name = 0;
    WORD language = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
};

} // namespace zelp::platform

extern "C" {

// The resource of that type and name: with FindResourceW the neutral
// language first, then US English, then the module's first language; with
// FindResourceExW exactly the language given (0: as FindResourceW), else one
// of the same primary language.  Null with ERROR_RESOURCE_DATA_NOT_FOUND
// (a module without resources), ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_LANG_NOT_FOUND.  A null
// module is the executable.
ZELP_PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
ZELP_PLATFORM_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The data of a found resource (valid while the module stays loaded).
ZELP_PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
ZELP_PLATFORM_API LPVOID LockResource(HGLOBAL resource);
ZELP_PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
ZELP_PLATFORM_API BOOL FreeResource(HGLOBAL resource);

// String `id` of the module's string table: copies at most capacity - 1
// characters and a terminator and answers how many were copied; with
// capacity 0 the buffer receives a read-only pointer to the string in the
// module (not terminated) and the answer is its length.  0 for a missing or
// empty string (the buffer then holds an empty text) or a bad argument.
ZELP_PLATFORM_API INT LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, INT capacity);

// The text of a system error code from the system's message table, with
// "\r\n" at its end and inserts left as they stand
// (FORMAT_MESSAGE_FROM_SYSTEM; other sources are not kept).  With
// FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer receives a LocalAlloc block the
// caller frees with LocalFree.  0 with ERROR_MR_MID_NOT_FOUND for a code the
// table does not describe.
ZELP_PLATFORM_API DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId,
                                       DWORD languageId, LPWSTR buffer, DWORD size,
                                       void* arguments);
}
