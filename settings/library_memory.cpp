// The zeroing allocator, with the failure hook of the tests.
#include "settings/library_memory.h"

#include "platform/kernel/memory.h"
#include "settings/context_test_hooks.h"

#include <atomic>

namespace {

std::atomic<long> gAllocationsLeft{-1};

} // namespace

void StgFailAllocationsAfter(long n) {
    gAllocationsLeft.store(n);
}

void* StgAllocZeroed(SIZE_T n) {
    if (gAllocationsLeft.load(std::memory_order_relaxed) >= 0 &&
        gAllocationsLeft.fetch_sub(1) <= 0) {
        gAllocationsLeft.store(0);
        return nullptr;
    }
    return GlobalAlloc(GPTR, n == 0 ? 1 : n);
}
