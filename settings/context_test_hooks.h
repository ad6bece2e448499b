// Hooks through which tests reach into the context code.
#pragma once

// After n more successful allocations of the zeroing allocator, every
// allocation fails; -1 turns the failure off.
void StgFailAllocationsAfter(long n);
