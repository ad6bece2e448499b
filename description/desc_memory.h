// Heap blocks of the description compiler: zero-initialised global memory,
// released with DscFreeMemory (which does nothing for null), the release
// function of the whole system.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

void* DscAllocZeroed(std::size_t size);
void DscFreeMemory(void* block);

// A heap block left as the allocator hands it out, for callers that fill
// every byte at once (a file read whole); released with DscFreeMemory.
void* DscAllocUnfilled(std::size_t size);

// Heap copy of a NUL-terminated ANSI text, or null without memory.
char* DscDuplicateText(const char* text, std::size_t length);

// Test hook: makes the allocation after `count` more succeed-calls fail
// (count 0 fails the next one); a negative count switches failures off.
void DscSetAllocFailureCountdown(long count);
