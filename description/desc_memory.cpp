/*
 * Hands out fixed blocks of the Windows global heap. Both allocators first ask a shared countdown,
 * so a test can force one failure. A request for zero bytes becomes one byte. Text copies use the
 * zeroing allocator, whose extra last byte ends the string.
 */
#include "description/desc_memory.h"

#include "platform/kernel/memory.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<long> g_failCountdown{-1};

// False when the failure countdown says this allocation fails.
bool AllocationAllowed() {
    long countdown = g_failCountdown.load(std::memory_order_relaxed);
    if (countdown >= 0) {
        // Starting from 2, allocations pass at 2 and 1, the third fails at 0, and -1 then lets
        // later ones through.
        g_failCountdown.store(countdown - 1, std::memory_order_relaxed);
        if (countdown == 0)
            return false;
    }
    return true;
}

} // namespace

void* DscAllocZeroed(std::size_t size) {
    return AllocationAllowed() ? GlobalAlloc(GPTR, size == 0 ? 1 : size) : nullptr;
}

void* DscAllocUnfilled(std::size_t size) {
    return AllocationAllowed() ? GlobalAlloc(GMEM_FIXED, size == 0 ? 1 : size) : nullptr;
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

void DscSetAllocFailureCountdown(long count) {
    g_failCountdown.store(count < 0 ? -1 : count, std::memory_order_relaxed);
}
