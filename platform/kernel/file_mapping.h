// File mappings: sections over open files (or over memory) and views of them
// mapped into the process.  Section names are not supported.
#pragma once

#include "platform/kernel/types.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define SEC_COMMIT 0x08000000u

#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

extern "C" {

// A section over an open file (INVALID_HANDLE_VALUE: over fresh zeroed
// memory of the given size).  A size of 0 takes the file's size; a larger
// size extends a file mapped PAGE_READWRITE and is refused
// (ERROR_NOT_ENOUGH_MEMORY) for PAGE_READONLY.  An empty file cannot be
// mapped (ERROR_FILE_INVALID).  The file handle may be closed afterwards.
ZELP_PLATFORM_API HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security,
                                            DWORD protect, DWORD maxSizeHigh, DWORD maxSizeLow,
                                            LPCWSTR name);
// Maps bytes (0: to the end) of a section from an offset that is a multiple
// of 64 KiB (ERROR_MAPPED_ALIGNMENT otherwise); a range beyond the section
// gives ERROR_ACCESS_DENIED.  The view keeps the section alive.
ZELP_PLATFORM_API LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh,
                                       DWORD offsetLow, SIZE_T bytes);
// base must be the address MapViewOfFile returned (ERROR_INVALID_ADDRESS).
ZELP_PLATFORM_API BOOL UnmapViewOfFile(LPCVOID base);
ZELP_PLATFORM_API BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes);
}
