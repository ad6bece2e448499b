// The zeroing allocator every block of the settings library comes from.
#pragma once

#include "platform/kernel/types.h"

// n bytes of zeroed global memory, or null.  Every block of the library
// comes from here (or the compiler's DscAllocZeroed, the same memory) and goes
// back with DscFreeMemory, which does nothing for null.
void* StgAllocZeroed(SIZE_T n);
