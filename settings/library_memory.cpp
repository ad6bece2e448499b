// The library's allocator, with the failure hooks of the tests.
#include "settings/library_memory.h"

#include "platform/kernel/memory.h"
#include "settings/context_test_hooks.h"

#include <atomic>
#include <cstring>

namespace {

// StgFailAllocationsAfter: successes left before every allocation fails.
std::atomic<long> gAllocationsLeft{-1};
// DscSetAllocFailureCountdown: successes left before one allocation fails.
std::atomic<long> gFailCountdown{-1};

bool StickyFailureAllows() {
    if (gAllocationsLeft.load(std::memory_order_relaxed) >= 0 &&
        gAllocationsLeft.fetch_sub(1) <= 0) {
        gAllocationsLeft.store(0);
        return false;
    }
    return true;
}

bool CountdownAllows() {
    long countdown = gFailCountdown.load(std::memory_order_relaxed);
    if (countdown >= 0) {
        gFailCountdown.store(countdown - 1, std::memory_order_relaxed);
        if (countdown == 0)
            return false;
    }
    return true;
}

void* GlobalBlock(UINT flags, std::size_t size) {
    return GlobalAlloc(flags, size == 0 ? 1 : size);
}

} // namespace

void StgFailAllocationsAfter(long n) {
    gAllocationsLeft.store(n);
}

void DscSetAllocFailureCountdown(long count) {
    gFailCountdown.store(count < 0 ? -1 : count, std::memory_order_relaxed);
}

void* StgAllocZeroed(SIZE_T n) {
    return StickyFailureAllows() ? GlobalBlock(GPTR, n) : nullptr;
}

void* DscAllocZeroed(std::size_t size) {
    return CountdownAllows() ? GlobalBlock(GPTR, size) : nullptr;
}

void* DscAllocUnfilled(std::size_t size) {
    return CountdownAllows() ? GlobalBlock(GMEM_FIXED, size) : nullptr;
}

void DscFreeMemory(void* block) {
    if (block != nullptr)
        GlobalFree(block);
}

char* DscDuplicateText(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(DscAllocZeroed(length + 1));
    if (copy != nullptr && length != 0)
        std::memcpy(copy, text, length);
    return copy;
}
