// Global and local memory: the allocators every subsystem of the system uses
// (blocks are fixed; the handle of a block is its address).
#pragma once

#include "platform/kernel/types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

extern "C" {

// A block of bytes (zeroed with GMEM_ZEROINIT), or null with
// ERROR_NOT_ENOUGH_MEMORY.  Moveable blocks are fixed too: GlobalLock gives
// back the handle itself.
ZELP_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Frees a block; null on success (also for null), the block itself with
// ERROR_INVALID_HANDLE when it is not a live block of these allocators.
ZELP_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
// The size asked for at allocation; 0 with ERROR_INVALID_HANDLE.
ZELP_PLATFORM_API SIZE_T GlobalSize(HGLOBAL block);
// A new size for a block (the tail zeroed with GMEM_ZEROINIT); null on failure
// with the old block left as it was.
ZELP_PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
ZELP_PLATFORM_API LPVOID GlobalLock(HGLOBAL block);
ZELP_PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);

ZELP_PLATFORM_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
ZELP_PLATFORM_API HLOCAL LocalFree(HLOCAL block);
ZELP_PLATFORM_API SIZE_T LocalSize(HLOCAL block);
ZELP_PLATFORM_API HLOCAL LocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags);
}
