#include "graphics/gr_pool.h"

#include "graphics/gr_fault.h"
#include "platform/kernel/memory.h"

#include <atomic>

namespace {

std::atomic<LONG> failAt{0};
std::atomic<LONG> liveBlocks{0};
std::atomic<LONG> livePalettes{0};

// The link word in front of each user address.
void*& LinkOf(void* block) {
    return *(static_cast<void**>(block) - 1);
}

} // namespace

void GrFailStep(LONG n) {
    failAt = n;
}

bool GrStepFails() {
    LONG n = failAt.load();
    if (n <= 0) {
        return false;
    }
    failAt = n - 1;
    return n == 1;
}

LONG GrLiveBlocks() {
    return liveBlocks;
}
LONG GrLivePalettes() {
    return livePalettes;
}
void GrCountPalette(LONG delta) {
    livePalettes += delta;
}

MemoryPool* GrCreatePool() {
    if (GrStepFails()) {
        return nullptr;
    }
    auto* pool = static_cast<MemoryPool*>(GlobalAlloc(GMEM_FIXED, sizeof(MemoryPool)));
    if (pool != nullptr) {
        pool->newest = nullptr;
        ++liveBlocks;
    }
    return pool;
}

void GrDestroyPool(MemoryPool* pool) {
    if (pool == nullptr) {
        return;
    }
    while (pool->newest != nullptr) {
        void* block = pool->newest;
        pool->newest = LinkOf(block);
        GlobalFree(static_cast<void**>(block) - 1);
        --liveBlocks;
    }
    GlobalFree(pool);
    --liveBlocks;
}

void* GrPoolAlloc(MemoryPool* pool, SIZE_T size) {
    if (pool == nullptr || size > static_cast<SIZE_T>(-1) - sizeof(void*) || GrStepFails()) {
        return nullptr;
    }
    auto* raw = static_cast<void**>(GlobalAlloc(GMEM_FIXED, size + sizeof(void*)));
    if (raw == nullptr) {
        return nullptr;
    }
    void* block = raw + 1;
    LinkOf(block) = pool->newest;
    pool->newest = block;
    ++liveBlocks;
    return block;
}

void GrPoolFree(MemoryPool* pool, void* block) {
    if (pool == nullptr || block == nullptr) {
        return;
    }
    void** link = &pool->newest;
    while (*link != nullptr) {
        void* current = *link;
        if (current == block) {
            *link = LinkOf(current);
            GlobalFree(static_cast<void**>(current) - 1);
            --liveBlocks;
            return;
        }
        link = &LinkOf(current);
    }
}
