// The allocator every block of the settings library comes from: zeroed (or,
// for a block filled whole at once, unfilled) global memory, released with
// DscFreeMemory, which does nothing for null.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

// n bytes of zeroed global memory, or null.
void* StgAllocZeroed(SIZE_T n);

// The same memory for the description compiler and its readers.
void* DscAllocZeroed(std::size_t size);
void DscFreeMemory(void* block);

// A heap block left as the allocator hands it out, for callers that fill
// every byte at once (a file read whole); released with DscFreeMemory.
void* DscAllocUnfilled(std::size_t size);

// Heap copy of a NUL-terminated ANSI text, or null without memory.
char* DscDuplicateText(const char* text, std::size_t length);

// Test hook of the compiler's allocations: makes the allocation after
// `count` more succeed-calls fail (count 0 fails the next one); a negative
// count switches failures off.  (The context code's hook, which fails every
// allocation after n, is StgFailAllocationsAfter in context_test_hooks.h.)
void DscSetAllocFailureCountdown(long count);
