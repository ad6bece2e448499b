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

// The last large block freed on a thread, kept for the next allocation it
// fits: the record buffer takes and gives back a chunk of about 1 MiB for
// every megabyte it sends, and fresh memory costs a page fault a page.
constexpr SIZE_T kKeptBlockMin = 256 * 1024;
struct KeptBlock {
    void* raw = nullptr;
    SIZE_T size = 0;
    ~KeptBlock() {
        if (raw != nullptr) {
            GlobalFree(raw);
        }
    }
};
thread_local KeptBlock kept;

void* TakeKept(SIZE_T bytes) {
    // A block at most twice the size asked for, so that small requests do
    // not hold a large block.
    if (kept.raw == nullptr || kept.size < bytes || kept.size / 2 > bytes) {
        return nullptr;
    }
    void* raw = kept.raw;
    kept.raw = nullptr;
    kept.size = 0;
    return raw;
}

void Release(void* raw) {
    const SIZE_T size = GlobalSize(raw);
    if (size < kKeptBlockMin) {
        GlobalFree(raw);
        return;
    }
    if (kept.raw != nullptr) {
        GlobalFree(kept.raw);
    }
    kept.raw = raw;
    kept.size = size;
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
    void* reused = TakeKept(size + sizeof(void*));
    auto* raw = static_cast<void**>(
        reused != nullptr ? reused : GlobalAlloc(GMEM_FIXED, size + sizeof(void*)));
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
            Release(static_cast<void**>(current) - 1);
            --liveBlocks;
            return;
        }
        link = &LinkOf(current);
    }
}
